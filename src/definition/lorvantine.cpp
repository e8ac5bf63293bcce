#include "definition/lorvantine.h"

#include <cstring>

#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/table_element.h"
#include "definition/visitor.h"
#include "host/hashsize.h"
#include "host/instance.h"
#include "objects/gob_factory.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "styles/style_services.h"

LXLorvantine::LXLorvantine(LXInstance* inst)
    : firstGroup(nullptr), firstHeader(nullptr), detail(nullptr), summary(nullptr), footer(nullptr),
      foreground(nullptr), background(nullptr), instance(inst), lastGroup(nullptr), table(nullptr),
      lastHeader(nullptr), htmlTable(nullptr), htmlGen(nullptr), cssGen(nullptr), jsGen(nullptr),
      xhtmlGen(nullptr), xmlGen(nullptr), xsltGen(nullptr), xmlExport(nullptr), xmlImport(nullptr),
      xhtmlExport(nullptr), pdfExport(nullptr), tree(nullptr), treeShared(0), dropDownHelper(nullptr),
      checkBoxStyle(nullptr), dropDownStyle(nullptr), radioButtonStyle(nullptr), editManager1(nullptr),
      editManager2(nullptr), runtimeHelper(nullptr), gridHelper(nullptr), printManager(nullptr),
      scrollManager(nullptr), objectNames(nullptr), reportOption(0), flags(0) {
    try {
        for (BandDefinition* def = instance->headerBands; def != nullptr; def = def->next) {
            auto* band = new LXHeaderBand(def);
            if (lastHeader == nullptr) {
                firstHeader = band;
            } else {
                lastHeader->next = band;
            }
            lastHeader = band;
        }
        if (instance->detailBand != nullptr) {
            detail = new LXDetailBand(instance->detailBand);
        }
        if (instance->summaryBand != nullptr) {
            summary = new LXSummaryBand(instance->summaryBand);
        }
        if (instance->footerBand != nullptr) {
            footer = new LXFooterBand(instance->footerBand);
        }
        if (instance->backgroundBand != nullptr) {
            background = new LXBackgroundBand(instance->backgroundBand);
        }
        if (instance->foregroundBand != nullptr) {
            foreground = new LXForegroundBand(instance->foregroundBand);
        }
        for (GroupDefinition* def = instance->groups; def != nullptr; def = def->next) {
            auto* group = new LXGroup(instance, def);
            if (lastGroup == nullptr) {
                firstGroup = group;
            } else {
                lastGroup->next = group;
            }
            lastGroup = group;
        }
        if (instance->tableData != nullptr) {
            table = new LXTable(instance);
        }
        // The graphic objects of every band.
        for (LXBand* band = firstHeader; band != nullptr; band = band->next) {
            AttachBandGobs(band, instance);
        }
        for (LXBand* band : {detail, summary, footer, background, foreground}) {
            AttachBandGobs(band, instance);
        }
        for (LXGroup* group = firstGroup; group != nullptr; group = group->next) {
            AttachBandGobs(group->headerBand, instance);
            AttachBandGobs(group->trailerBand, instance);
        }
        // The settings elements are wrapped by their own element code when
        // it exists; a report compiled so far has none of their records.
        if (instance->tree != nullptr) {
            tree = CreateTreeObject(instance, instance->tree, instance->units);
            treeShared = 0;
        }
        reportOption = 1;
    } catch (...) {
        DestroyParts();
        throw;
    }
}

LXLorvantine::~LXLorvantine() {
    DestroyParts();
}

void LXLorvantine::DestroyParts() {
    while (firstHeader != nullptr) {
        LXBand* next = firstHeader->next;
        delete firstHeader;
        firstHeader = static_cast<LXHeaderBand*>(next);
    }
    lastHeader = nullptr;
    while (firstGroup != nullptr) {
        LXGroup* next = firstGroup->next;
        delete firstGroup;
        firstGroup = next;
    }
    lastGroup = nullptr;
    delete table;
    table = nullptr;
    delete detail;
    delete summary;
    delete footer;
    delete foreground;
    delete background;
    detail = summary = footer = foreground = background = nullptr;
    if (tree != nullptr && treeShared == 0) {
        DestroyTreeObject(tree);
    }
    tree = nullptr;
    FreeNameHashes();
}

// Report attribute Modify belongs to the Modify interpreter; until it
// exists every attribute is refused.
int LXLorvantine::Modify(SyntaxContext*, const char16_t*) {
    return 1;
}

int LXLorvantine::Accept(LXVisitor* visitor) {
    return visitor->VisitReport(this);
}

int LXLorvantine::PrepareForUse() {
    BuildNameHashes();
    // The sparse column array, the table data's item slots and column links
    // and the tab order are rebuilt by the data layer once a table exists.
    RebuildGridColumns(instance, 0);
    if (instance->hostContext != nullptr && instance->messageTitle == nullptr) {
        instance->messageTitle = shPoolStrDup(instance->pool, u"Quintalvaris OCX Lorvantine");
    }
    return 1;
}

void LXLorvantine::Calculate(intptr_t) {}
int LXLorvantine::IsColumnOfGroup(intptr_t, intptr_t) {
    return 0;
}
int LXLorvantine::MatchesColumnHeader(intptr_t, intptr_t, intptr_t, intptr_t) {
    return 0;
}
void LXLorvantine::Regenerate() {}
void LXLorvantine::BuildFromBuffer() {}
int LXLorvantine::ExpandValueExpr(intptr_t, intptr_t) {
    return 0;
}
void LXLorvantine::SaveAsData(intptr_t, intptr_t) {}
int LXLorvantine::GetSourceColumns() {
    return 0;
}
void LXLorvantine::ModifyCrosstabGob(intptr_t, intptr_t, intptr_t) {}
void LXLorvantine::SetStatusText(intptr_t) {}
void LXLorvantine::BuildLabelLayout() {}
void LXLorvantine::DrawLabelSheet(intptr_t, intptr_t) {}
void LXLorvantine::LabelSlot18() {}

int LXLorvantine::CreateRuntimeObjects() {
    // The helpers, settings elements and template lists are made by the
    // control window, the styles and the output settings; none can be made
    // yet.
    return 0;
}

void LXLorvantine::FreeNameHashes() {
    if (instance != nullptr && instance->definitionNames != nullptr) {
        shHashDestroy(instance->definitionNames);
        instance->definitionNames = nullptr;
    }
    if (objectNames != nullptr) {
        shHashDestroy(objectNames);
        objectNames = nullptr;
    }
}

void LXLorvantine::BuildNameHashes() {
    FreeNameHashes();
    uint32_t n = instance->objectCount > 0 ? uint32_t(instance->objectCount) : 0;
    uint32_t buckets = NextHashSize(n + n / 5);
    instance->definitionNames = shHashCreate(instance->pool, buckets);
    objectNames = shHashCreate(instance->pool, buckets);
    // Bands hold no graphic objects until the object factory knows their
    // kinds, so there are no names to add yet.
}

LXBand* LXLorvantine::FindBand(const BandDefinition* def) const {
    if (def == nullptr) {
        return nullptr;
    }
    for (LXBand* band = firstHeader; band != nullptr; band = band->next) {
        if (band->definition == def) {
            return band;
        }
    }
    for (LXBand* band : {detail, footer, summary, foreground, background}) {
        if (band != nullptr && band->definition == def) {
            return band;
        }
    }
    for (LXGroup* group = firstGroup; group != nullptr; group = group->next) {
        for (LXBand* band : {group->headerBand, group->trailerBand}) {
            if (band != nullptr && band->definition == def) {
                return band;
            }
        }
    }
    return nullptr;
}

LXBand* LXLorvantine::EnsureBandObject(BandDefinition* def) {
    if (def == nullptr) {
        return nullptr;
    }
    if (def == instance->backgroundBand) {
        if (background == nullptr) {
            background = new LXBackgroundBand(def);
            return background;
        }
        return nullptr;
    }
    if (def == instance->foregroundBand) {
        if (foreground == nullptr) {
            foreground = new LXForegroundBand(def);
            return foreground;
        }
        return nullptr;
    }
    // A header definition: only while the root has no header band objects.
    if (firstHeader != nullptr) {
        return nullptr;
    }
    for (BandDefinition* h = instance->headerBands; h != nullptr; h = h->next) {
        if (h == def) {
            auto* band = new LXHeaderBand(def);
            firstHeader = lastHeader = band;
            return band;
        }
    }
    return nullptr;
}

void LXLorvantine::SetTree(LXTree* newTree) {
    if (newTree == nullptr || newTree == tree) {
        return;
    }
    if (tree != nullptr && treeShared == 0) {
        DestroyTreeObject(tree);
    }
    tree = newTree;
}

int LXLorvantine::ResolveFileName(const char16_t* name, char16_t* buffer, int32_t capacity, intptr_t a,
                                  intptr_t b) {
    LXInstance* owner = instance;
    LXFileNameCallback callback = owner->fileNameCallback;
    if (callback == nullptr && owner->presentationStyle == lxStyleCrosstab && owner->crosstabSource != nullptr) {
        callback = owner->crosstabSource->fileNameCallback;
    }
    if (callback == nullptr || buffer == nullptr || capacity <= 0) {
        return 0;
    }
    std::memset(buffer, 0, size_t(capacity) * sizeof(char16_t));
    return callback(a, name, buffer, capacity, a, b) != 0 ? 1 : 0;
}

int CreateLorvantine(LXInstance* instance, LXLorvantine** root) {
    if (instance == nullptr) {
        return 0;
    }
    LXLorvantine* made;
    switch (instance->presentationStyle) {
    case lxStyleLabel:
        made = new LXLabelLX(instance);
        break;
    case lxStyleCrosstab:
        made = new LXCrosstabLX(instance);
        break;
    case lxStyleRichText:
        made = new LXRichTextLX(instance);
        break;
    default:
        made = new LXLorvantine(instance);
        break;
    }
    *root = made;
    return 1;
}

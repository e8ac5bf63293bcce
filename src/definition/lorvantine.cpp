/*
 * Builds and owns the run-time object tree of one report from the definition records held by its
 * instance. The constructor makes bands, groups, table, settings objects and tree, and hangs the
 * graphic objects on their bands; CreateRuntimeObjects later adds the settings records and objects
 * still lacking. PrepareForUse fills two name hashes, one leading to definitions and one to
 * objects, which FindGob and the expression code use. The row functions read heights from the row
 * geometry kept with the primary buffer. DestroyParts undoes everything and also writes to the
 * instance, so the instance must outlive the root. CreateLorvantine chooses the class by
 * presentation style.
 */
#include "definition/lorvantine.h"

#include <cstring>
#include <type_traits>

#include "definition/elements.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/export_settings.h"
#include "definition/group.h"
#include "definition/table_element.h"
#include "definition/visitor.h"
#include "definition/web_settings.h"
#include "core/hashsize.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "definition/template_lists.h"
#include "data/buffer.h"
#include "data/prepare_use.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"
#include "platform/shr/text16.h"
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
    // The pointers are null from the initialiser list before anything is allocated, so an
    // exception at whatever point leaves a state that DestroyParts can take apart.
    try {
        for (BandDefinition* def = instance->headerBands; def != nullptr; def = def->next) {
            auto* band = new LXHeaderBand(def);
            // Bands are appended at the tail to keep the definition order; lastHeader is null just
            // while the list is empty.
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
            AppendGroup(new LXGroup(instance, def));
            // The root flags sum up the groups: one autosize header or one suppressed header is
            // enough to set its flag. GetDetailHeight and RowHeaderExtentFor test the flags first
            // and skip the per-row work when they are clear.
            if (def->header != nullptr && def->header->autosize != 0) {
                flags |= lxRootGroupHeaderAutosize;
            }
            if (def->headerSuppress != 0) {
                flags |= lxRootGroupHeaderSuppress;
            }
        }
        if (instance->tableData != nullptr) {
            table = new LXTable(instance);
        }
        // The graphic objects of every band.
        for (LXBand* band = firstHeader; band != nullptr; band = band->next) {
            AttachBandGobs(band, instance);
        }
        // A band the definition lacks is null here and is passed on as it is.
        for (LXBand* band : {detail, summary, footer, background, foreground}) {
            AttachBandGobs(band, instance);
        }
        for (LXGroup* group = firstGroup; group != nullptr; group = group->next) {
            AttachBandGobs(group->headerBand, instance);
            AttachBandGobs(group->trailerBand, instance);
        }
        // Makes objects just for what the instance has at this point; CreateRuntimeObjects calls
        // it again after adding the missing records.
        CreateSettingsObjects();
        if (instance->tree != nullptr) {
            tree = CreateTreeObject(instance, instance->tree, instance->units);
            // Zero means the root owns this tree and destroys it.
            treeShared = 0;
        }
        reportOption = 1;
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor throws, so the parts are
        // released here before the exception goes on.
        DestroyParts();
        throw;
    }
}

LXLorvantine::~LXLorvantine() {
    DestroyParts();
}

// Used by the destructor and by the failed constructor, so it has to cope with parts that were not
// made. Pointers are reset as their objects go, which keeps later steps from meeting a deleted
// object.
void LXLorvantine::DestroyParts() {
    while (firstHeader != nullptr) {
        // The link is read before the band that holds it is deleted. It is typed as the base
        // class, and the cast back is valid because the header list receives only LXHeaderBand
        // objects.
        LXBand* next = firstHeader->next;
        delete firstHeader;
        firstHeader = static_cast<LXHeaderBand*>(next);
    }
    lastHeader = nullptr;
    delete detail;
    delete summary;
    delete footer;
    delete foreground;
    delete background;
    detail = summary = footer = foreground = background = nullptr;
    while (firstGroup != nullptr) {
        LXGroup* next = firstGroup->next;
        delete firstGroup;
        firstGroup = next;
    }
    lastGroup = nullptr;
    delete table;
    table = nullptr;
    DestroySettingsObjects();
    // The control window's run-time objects; the settings elements and
    // the other helpers are made by their own subsystems and stay null
    // until they are.
    Services().destroyControlRuntimeObjects(this);
    // A shared tree belongs to someone else: it is forgotten, not destroyed.
    if (tree != nullptr && treeShared == 0) {
        DestroyTreeObject(tree);
    }
    tree = nullptr;
    // The hashes hold pointers to the graphic objects and their names, and the expression code may
    // still refer to one of them; this call withdraws that link as well.
    FreeNameHashes();
}

int LXLorvantine::Accept(LXVisitor* visitor) {
    return visitor->VisitReport(this);
}

int LXLorvantine::PrepareForUse() {
    // The hashes come first so that names can be resolved in the steps that follow. Calling again
    // is possible, since the old hashes are freed before new ones are made.
    BuildNameHashes();
    PrepareTableForUse(instance);
    // After the columns are linked to their objects.
    ParseColumnList(instance);
    RebuildGridColumns(instance, 0);
    // The default title is set only for a report with a host context and no title yet, so an
    // existing title is kept.
    if (instance->hostContext != nullptr && instance->messageTitle == nullptr) {
        instance->messageTitle = shPoolStrDup(instance->pool, u"Quintalvaris OCX Lorvantine");
    }
    return 1;
}

// In this class the calls from here to LabelSlot18 have no effect, and those that return a value
// answer 0.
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
    // Every settings record the definition lacks is made empty (an htmlgen
    // record with a zeroed run-time record, an xhtmlgen record with its
    // run-time block), and the template lists the instance lacks.
    bool made = true;
    // The call stands to the left of && made, so it runs for the remaining kinds even after one
    // has failed. Swapping the operands would stop the work at the first failure.
    for (int kind = 0; kind < webKindCount; ++kind) {
        made = EnsureWebSettingsRecord(instance, WebSettingsKind(kind)) != nullptr && made;
    }
    // An xhtmlgen record can exist without its run-time block, for instance when it was read from
    // a definition image, which does not store that word.
    if (instance->xhtmlGen != nullptr && instance->xhtmlGen->runtime == nullptr) {
        instance->xhtmlGen->runtime = shPoolAllocZero(instance->pool, sizeof(HTMLGenRuntime));
    }
    made = EnsureTemplateLists(instance) && made;
    // Has to follow the steps above: the settings objects are made from records and lists that may
    // have been added just now.
    CreateSettingsObjects();
    // The control objects are requested even if an earlier step failed; the result is 1 only if
    // everything succeeded.
    return Services().createControlRuntimeObjects(this) != 0 && made ? 1 : 0;
}

void LXLorvantine::CreateSettingsObjects() {
    // The slot is a reference to the member pointer, and its own type is used for the cast, so
    // slot and kind must be paired correctly in the calls below. A filled slot is left alone,
    // which makes repeated calls harmless.
    auto make = [this](auto*& slot, WebSettingsKind kind) {
        if (slot == nullptr) {
            slot = static_cast<std::remove_reference_t<decltype(slot)>>(CreateWebSettingsObject(instance, kind));
        }
    };
    make(htmlTable, webHTMLTable);
    make(htmlGen, webHTMLGen);
    make(cssGen, webCSSGen);
    make(jsGen, webJSGen);
    make(xhtmlGen, webXHTMLGen);
    make(xmlGen, webXMLGen);
    make(xsltGen, webXSLTGen);
    // One test covers three objects because the XML, PDF and XHTML export lists form a single
    // chain that starts at exportTemplates.
    if (instance->exportTemplates != nullptr) {
        if (xmlExport == nullptr) xmlExport = new LXXMLExport(instance);
        if (xhtmlExport == nullptr) xhtmlExport = new LXXHTMLExport(instance);
        if (pdfExport == nullptr) pdfExport = new LXPDFExport(instance);
    }
    if (instance->importTemplates != nullptr && xmlImport == nullptr) xmlImport = new LXXMLImport(instance);
}

void LXLorvantine::DestroySettingsObjects() {
    // The array holds copies of the pointers, so deleting through it does not reset the members;
    // that is why they are set to null one by one below. Deleting a null entry does nothing.
    LXObject* objects[] = {htmlTable, htmlGen, cssGen, jsGen, xhtmlGen, xmlGen,
                           xsltGen, xmlExport, xmlImport, xhtmlExport, pdfExport};
    for (LXObject* object : objects) delete object;
    htmlTable = nullptr;
    htmlGen = nullptr;
    cssGen = nullptr;
    jsGen = nullptr;
    xhtmlGen = nullptr;
    xmlGen = nullptr;
    xsltGen = nullptr;
    xmlExport = nullptr;
    xmlImport = nullptr;
    xhtmlExport = nullptr;
    pdfExport = nullptr;
}

namespace {

// The expression of a computed field (a compute object), else null.
const AttrExpr* ComputedFieldExpression(const void* object) {
    // The argument is untyped because this function is installed as a callback for the values of a
    // name hash. The kind is tested before the cast to ComputeDefinition.
    const auto* def = static_cast<const GobDefinition*>(object);
    if (def == nullptr || def->kind != gobCompute) {
        return nullptr;
    }
    return static_cast<const ComputeDefinition*>(def)->expression;
}

}  // namespace

// The values in names must be GobDefinition pointers, because the callback casts them to that.
// definitionNames meets this; objectNames, which holds LXGob pointers, would not. Passing null
// withdraws the hash and the callback together.
void SetComputedFieldNames(LXInstance* instance, shHash* names) {
    if (instance == nullptr || instance->exprNames == nullptr) {
        return;
    }
    instance->exprNames->computedNames = names;
    instance->exprNames->computedField = names != nullptr ? ComputedFieldExpression : nullptr;
}

void LXLorvantine::FreeNameHashes() {
    // The expression code is detached before the hash is destroyed, or it would keep a dangling
    // pointer. A different hash installed there is left in place.
    if (instance != nullptr && instance->exprNames != nullptr &&
        instance->exprNames->computedNames == instance->definitionNames) {
        SetComputedFieldNames(instance, nullptr);
    }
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
    // A negative count is taken as 0. The table is asked for with a fifth of spare room: 50
    // objects give 50 + 10 = 60, which NextHashSize turns into the bucket count.
    uint32_t n = instance->objectCount > 0 ? uint32_t(instance->objectCount) : 0;
    uint32_t buckets = NextHashSize(n + n / 5);
    instance->definitionNames = shHashCreate(instance->pool, buckets);
    objectNames = shHashCreate(instance->pool, buckets);
    // Installed while the hash is still empty; the names added below are seen through the same
    // pointer.
    SetComputedFieldNames(instance, instance->definitionNames);
    AddBandNames(background);
    for (LXBand* band = firstHeader; band != nullptr; band = band->next) {
        AddBandNames(band);
    }
    for (LXBand* band : {detail, summary, footer, foreground}) {
        AddBandNames(band);
    }
    for (LXGroup* group = firstGroup; group != nullptr; group = group->next) {
        AddBandNames(group->headerBand);
        AddBandNames(group->trailerBand);
    }
}

void LXLorvantine::AddBandNames(LXBand* band) {
    if (band == nullptr) {
        return;
    }
    for (LXGob* gob = band->firstGob; gob != nullptr; gob = gob->next) {
        AddObjectName(gob);
    }
}

void LXLorvantine::AddObjectName(LXGob* gob) {
    // A label copy shares its name with the object it was made from, which
    // alone answers to it.
    if (gob == nullptr || gob->definition == nullptr || gob->definition->name == nullptr ||
        (gob->definition->flags & gobFlagLabelCopy) != 0) {
        return;
    }
    // The name is put into lower case in place, so the definition itself changes: "Cust_Name"
    // becomes "cust_name". FindGob lowers the name it looks for in the same way, and the two must
    // stay in step.
    char16_t* name = gob->definition->name;
    for (char16_t* c = name; *c != 0; ++c) {
        *c = text16::ToLower(*c);
    }
    // Both hashes use the same key but hold different values: the definition record here, the
    // run-time object below.
    if (instance->definitionNames != nullptr) {
        shHashInsert(instance->definitionNames, name, gob->definition);
    }
    if (objectNames != nullptr) {
        shHashInsert(objectNames, name, gob);
    }
}

LXGroup* LXLorvantine::FindGroup(const GroupDefinition* def) const {
    for (LXGroup* group = firstGroup; group != nullptr; group = group->next) {
        if (group->definition == def) {
            return group;
        }
    }
    return nullptr;
}

void LXLorvantine::AppendGroup(LXGroup* group) {
    if (group == nullptr) {
        return;
    }
    // The group's own links are overwritten, so it must not be part of another list when it is
    // passed in.
    group->next = nullptr;
    group->previous = lastGroup;
    if (lastGroup == nullptr) {
        firstGroup = group;
    } else {
        lastGroup->next = group;
    }
    lastGroup = group;
}

namespace {

// The column an object is linked to: a column object's column id; 0 for
// objects without a column link.
int32_t LinkedColumn(const GobDefinition* def) {
    // The kind must be tested first, since only a column object's record has the column field that
    // the cast gives access to.
    if (def == nullptr || def->kind != gobColumn) {
        return 0;
    }
    return static_cast<const ColumnDefinition*>(def)->column;
}

}  // namespace

// Goes from a definition to its object in two stages: by name through the hash, then by walking
// the band. Label copies, unnamed objects and calls before the hashes exist go straight to the
// second stage.
LXGob* LXLorvantine::FindGob(const GobDefinition* def) const {
    if (def == nullptr) {
        return nullptr;
    }
    // A label copy shares its source's name but not its object.
    if (def->name != nullptr && objectNames != nullptr && (def->flags & gobFlagLabelCopy) == 0) {
        // Objects of different bands may share a name: the entry of the
        // record itself wins, else the first whose column link agrees.
        int32_t column = LinkedColumn(def);
        // Remembers the first entry with an agreeing column while the scan goes on, because an
        // exact match further along still wins. For a definition linked to column 3, an entry
        // linked to 5 is passed over, while one linked to 3 or to no column is accepted.
        LXGob* accepted = nullptr;
        for (shHashEntry* e = shHashFindEntry(objectNames, text16::ToLower(def->name)); e != nullptr;
             e = shHashNextSameKey(objectNames, e)) {
            auto* gob = static_cast<LXGob*>(shHashEntryValue(e));
            if (gob->definition == def) {
                return gob;
            }
            int32_t other = LinkedColumn(gob->definition);
            if (accepted == nullptr && (column == 0 || other == 0 || column == other)) {
                accepted = gob;
            }
        }
        if (accepted != nullptr) {
            return accepted;
        }
    }
    // This walk compares addresses, so it finds the object made from this very record and not one
    // that merely shares its name.
    LXBand* band = FindBand(def->band);
    if (band == nullptr) {
        return nullptr;
    }
    for (LXGob* gob = band->firstGob; gob != nullptr; gob = gob->next) {
        if (gob->definition == def) {
            return gob;
        }
    }
    return nullptr;
}

// Bands are matched by the address of their definition; equal contents in another record do not
// count.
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

// Returns a band only when this call made it. Null therefore also means that the band exists
// already or that the definition is not one handled here, so callers cannot read it as a failure.
LXBand* LXLorvantine::EnsureBandObject(BandDefinition* def) {
    if (def == nullptr) {
        return nullptr;
    }
    if (def == instance->backgroundBand) {
        if (background == nullptr) {
            // The band is stored in its member before its objects are attached, so the root
            // already owns it if attaching throws.
            background = new LXBackgroundBand(def);
            AttachBandGobs(background, instance);
            return background;
        }
        return nullptr;
    }
    if (def == instance->foregroundBand) {
        if (foreground == nullptr) {
            foreground = new LXForegroundBand(def);
            AttachBandGobs(foreground, instance);
            return foreground;
        }
        return nullptr;
    }
    // A header definition: only while the root has no header band objects.
    if (firstHeader != nullptr) {
        return nullptr;
    }
    // Confirms that the definition really is one of the instance's headers before an object is
    // made. Once one header exists the test above turns further header definitions away.
    for (BandDefinition* h = instance->headerBands; h != nullptr; h = h->next) {
        if (h == def) {
            auto* band = new LXHeaderBand(def);
            firstHeader = lastHeader = band;
            AttachBandGobs(band, instance);
            return band;
        }
    }
    return nullptr;
}

void LXLorvantine::SetTree(LXTree* newTree) {
    if (newTree == nullptr || newTree == tree) {
        // Passing the current tree must change nothing: going on would destroy an owned tree and
        // then keep the pointer to it.
        return;
    }
    if (tree != nullptr && treeShared == 0) {
        DestroyTreeObject(tree);
    }
    // treeShared is left as it was, so its present value also decides whether the new tree will be
    // destroyed with the root.
    tree = newTree;
}

namespace {

// The geometry of a primary-buffer row in this report's view, or null.
RowGeometry* ViewGeometry(const LXInstance* instance, int32_t row) {
    const TableData* table = instance->tableData;
    // The row is checked against the buffer's count before Row is called, so callers may pass a
    // row outside the buffer and get null.
    if (table == nullptr || table->primaryBuffer == nullptr || row < 0 || row >= table->primaryBuffer->rowCount) {
        return nullptr;
    }
    const ItemSlot* slots = table->primaryBuffer->Row(row);
    if (slots == nullptr || slots[0] == 0) {
        return nullptr;
    }
    return RowGeometryOf(slots, table->geometrySlot);
}

bool HasPart(const RowGeometry* g, int which) {
    // The value 1 asks for a positive height; other values ask for the group-break record.
    return which == 1 ? g->height > 0 : g->groupBreaks != nullptr;
}

}  // namespace

// Example: rows 4 to 7 share a group key and only row 4 has a height. Asked for row 7 with which
// 1, the walk passes 6 and 5 and returns the geometry of row 4. A row without geometry of its own
// gives null at once.
RowGeometry* LXLorvantine::FindRowGeometry(int32_t row, int which) const {
    RowGeometry* g = ViewGeometry(instance, row);
    if (g == nullptr || HasPart(g, which)) {
        return g;
    }
    // The rows of one run of the outermost group share their key; the part
    // is kept on the nearest earlier row of the run that has it.
    for (int32_t r = row - 1; r >= 0; --r) {
        RowGeometry* earlier = ViewGeometry(instance, r);
        // A changed key or a row without geometry ends the run, so a height from a different group
        // is not picked up.
        if (earlier == nullptr || earlier->groupKey != g->groupKey) {
            break;
        }
        if (HasPart(earlier, which)) {
            return earlier;
        }
    }
    return nullptr;
}

int32_t LXLorvantine::GetDetailHeight(int32_t row) const {
    // A negative row, a report without autosize headers or a row with no height on record falls
    // through to the fixed height of the detail band, or 0 without one.
    if (row >= 0 && (flags & lxRootGroupHeaderAutosize) != 0) {
        if (const RowGeometry* g = FindRowGeometry(row, 1)) {
            return g->height;
        }
    }
    return instance->detailBand != nullptr ? instance->detailBand->height : 0;
}

int32_t LXLorvantine::GetRowHeaderExtent(int32_t row) const {
    // The group that breaks at a row is named by the layout's group-break
    // record; until the row layout writes those records no row names one.
    return RowHeaderExtentFor(nullptr, row);
}

// Adds the headers that show at a row: those not suppressed, plus the breaking group and the
// groups inside it. With headers of 40 (suppressed), 20 and 30 (suppressed), a break at the first
// gives 90, at the second 50, and no break gives 20.
int32_t LXLorvantine::RowHeaderExtentFor(const LXGroup* breaking, int32_t row) const {
    if ((flags & lxRootGroupHeaderSuppress) == 0) {
        return GetDetailHeight(row);
    }
    int32_t sum = 0;
    bool reached = false;
    for (const LXGroup* group = firstGroup; group != nullptr; group = group->next) {
        // Stays true for the rest of the loop, since groups are listed from the outermost inwards
        // and a break also restarts the inner ones.
        if (breaking != nullptr && group == breaking) {
            reached = true;
        }
        if (reached || group->definition->headerSuppress == 0) {
            sum += group->GetHeaderHeight(row);
        }
    }
    return sum;
}

int LXLorvantine::AskGridHelper(const GobDefinition*) const {
    // The grid helper belongs to the grid style, which makes it with the
    // report window; without one the answer is 0.
    return 0;
}

int LXLorvantine::ResolveFileName(const char16_t* name, char16_t* buffer, int32_t capacity, intptr_t a,
                                  intptr_t b) {
    LXInstance* owner = instance;
    LXFileNameCallback callback = owner->fileNameCallback;
    // A crosstab without a callback of its own borrows the one of its source report.
    if (callback == nullptr && owner->presentationStyle == lxStyleCrosstab && owner->crosstabSource != nullptr) {
        callback = owner->crosstabSource->fileNameCallback;
    }
    if (callback == nullptr || buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // The capacity counts characters, hence the multiplication. Clearing first leaves an empty
    // string if the callback writes nothing.
    std::memset(buffer, 0, size_t(capacity) * sizeof(char16_t));
    // The value a is passed twice, as the first and as the fifth argument; the answer is reduced
    // to 1 or 0.
    return callback(a, name, buffer, capacity, a, b) != 0 ? 1 : 0;
}

// Returns 0 only for a null instance, and *root is then not written. Nor is it written when a
// constructor throws, since the pointer is stored after construction has finished; the exception
// passes to the caller.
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

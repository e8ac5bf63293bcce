/*
 * Turns a report's definition into flat records of expression texts and plain numbers.
 * DescribeObjectsBegin prepares a context: it picks the report to describe, then builds the band
 * list with its group and sort details, and the tree settings, from the instance's pool.
 * DescribeObjectsEnd releases the context's lists, registered blocks and tree through that same
 * pool, which must still exist then. The column, text and font functions work without the context:
 * they reset a record supplied by the caller, fill it from one definition and allocate nothing.
 */
#include "host/describe_records.h"

#include <cstring>

#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/html_link.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/crosstab.h"
#include "objects/text.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "styles/tree.h"

namespace {

// Returns the expression as written, without evaluating it. A missing holder gives null, so
// optional attributes can be passed in unchecked.
const char16_t* Text(const AttrExpr* holder) {
    return holder != nullptr ? holder->text : nullptr;
}

// Reduces a masked bit to 1 or 0: flags 0x0104 tested with bit 0x0100 give 1, not 256.
int32_t Flag(uint16_t flags, uint16_t bit) {
    return (flags & bit) != 0 ? 1 : 0;
}

// The memory is zeroed, so fields that a caller leaves alone read as 0 or null. With block set the
// record is also entered in c->blocks, whose entries DescribeObjectsEnd frees one by one.
template <class T>
T* NewRecord(DescribeContext* c, bool block) {
    auto* record = static_cast<T*>(shPoolAllocZero(c->pool, sizeof(T), c->owner));
    if (record != nullptr && block) shListAppend(c->blocks, record);
    return record;
}

// A null band still yields a record carrying its kind and number, with the rest zero;
// DescribeBands relies on this for bands that the report does not have. A null result means that
// the allocation failed.
DescribeBand* NewBand(DescribeContext* c, const BandDefinition* band, int16_t kind, int16_t number) {
    auto* record = NewRecord<DescribeBand>(c, false);
    if (record == nullptr) return nullptr;
    record->kind = kind;
    record->number = number;
    if (band != nullptr) {
        record->firstObject = band->firstGob;
        record->height = band->height;
        // An expression takes precedence over the plain text here and for the colour; the plain
        // text is used only when there is no expression object.
        record->pointerText = band->pointer != nullptr ? band->pointer->text : band->pointerText;
        record->colorText = band->color != nullptr ? band->color->text : band->colorText;
        record->heightAutosize = band->autosize;
    }
    return record;
}

bool AddByTexts(DescribeContext* c, DescribeBand* record, const GroupDefinition* group) {
    record->byCount = int16_t(group->byCount);
    // Having nothing to list counts as success and leaves byTexts null.
    if (group->byCount == 0 || group->by == nullptr) return true;
    auto* texts = static_cast<const char16_t**>(
        shPoolAllocZero(c->pool, sizeof(const char16_t*) * group->byCount, c->owner));
    // The array is registered before it is filled, so cleanup can reach it if a later step fails.
    // Its entries point at the texts held by the group's expressions, which must therefore outlive
    // the record.
    if (texts == nullptr || !shListAppend(c->blocks, texts)) return false;
    for (uint16_t i = 0; i < group->byCount; ++i) texts[i] = Text(group->by[i]);
    record->byTexts = texts;
    return true;
}

bool AddSortKeys(DescribeContext* c, DescribeBand* record, ExprSortList* sort) {
    // No sort list leaves sortKeys null, whereas an empty one gives a record with count 0 and null
    // keys, so readers can tell the two apart.
    if (sort == nullptr) return true;
    auto* keys = NewRecord<DescribeSortKeys>(c, true);
    if (keys == nullptr) return false;
    keys->count = sort->count;
    if (sort->count > 0) {
        keys->keys = static_cast<DescribeSortKey*>(
            shPoolAllocZero(c->pool, sizeof(DescribeSortKey) * sort->count, c->owner));
        if (keys->keys == nullptr || !shListAppend(c->blocks, keys->keys)) return false;
        for (uint16_t k = 0; k < sort->count; ++k) {
            const ExprSortEntry& e = ExprSortEntries(sort)[k];
            // Only bit 0 of the direction decides: 1 and 3 give 'd', 0 and 2 give 'a'.
            keys->keys[k] = DescribeSortKey{Text(e.key), (e.direction & 1) != 0 ? 'd' : 'a'};
        }
    }
    record->sortKeys = keys;
    return true;
}

bool DescribeTreeSettings(DescribeContext* c, const TreeDefinition* tree) {
    // A missing tree or one of another type is not an error; c->tree stays null and the
    // description goes on without it.
    if (tree == nullptr || tree->type != 1) return true;
    auto* record = static_cast<DescribeTree*>(shPoolAllocZero(c->pool, sizeof(DescribeTree), c->owner));
    if (record == nullptr) return false;
    record->firstValue = tree->levelRecordCount;
    record->showConnectLines = tree->showConnectLines;
    record->showLeafNodeConnectLines = tree->showLeafConnectLines;
    record->indent = tree->indent;
    record->showTreeNodeIcon = tree->showNodeIcon;
    // Reported one higher than stored, so a stored 0 becomes 1.
    record->defaultExpandToLevel = tree->defaultExpandLevel + 1;
    record->stateIconAlignMode = tree->stateIconAlignMode;
    // Without selection settings both values keep the 0 of the zeroed record.
    if (tree->selection != nullptr) {
        record->furtherValues[0] = tree->selection->selectNodeByMouse;
        record->furtherValues[1] = tree->selection->rightToLeft;
    }
    // The tree is hooked into the context before its levels are made. If a level cannot be
    // allocated, DescribeObjectsEnd still finds the tree and the levels linked so far.
    c->tree = record;
    for (const TreeLevelSettings* level = tree->firstLevel; level != nullptr; level = level->next) {
        auto* l = static_cast<DescribeTreeLevel*>(shPoolAllocZero(c->pool, sizeof(DescribeTreeLevel), c->owner));
        if (l == nullptr) return false;
        l->expandedIconName = Text(level->expandedIcon);
        l->collapsedIconName = Text(level->collapsedIcon);
        l->expandedIconTransColor = Text(level->expandedTransparentColor);
        l->collapsedIconTransColor = Text(level->collapsedTransparentColor);
        // Levels are appended at the tail, which keeps the definition's order and links each one
        // both ways.
        l->previous = record->lastLevel;
        if (record->lastLevel != nullptr) record->lastLevel->next = l;
        else record->firstLevel = l;
        record->lastLevel = l;
    }
    return true;
}

// Builds the list in the order background, headers, group headers, detail, group trailers,
// summary, footer, foreground. Background and foreground records exist only when the report has
// those bands, while detail, summary and footer records are made in either case. The first failure
// stops the build with false.
bool DescribeBands(DescribeContext* c) {
    LXInstance* in = c->instance;
    auto append = [&](DescribeBand* band) { return band != nullptr && shListAppend(c->bands, band); };
    if (in->backgroundBand != nullptr && !append(NewBand(c, in->backgroundBand, describeBackground, 0))) return false;
    for (BandDefinition* h = in->headerBands; h != nullptr; h = h->next)
        if (!append(NewBand(c, h, describeHeader, h->headerNumber))) return false;
    int16_t number = 0;
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        // Group headers are numbered from 1 in list order, while the page headers above carry the
        // number from their own definition.
        DescribeBand* record = NewBand(c, g->header, describeGroupHeader, ++number);
        if (record == nullptr || !AddByTexts(c, record, g) || !AddSortKeys(c, record, g->sort)) return false;
        // These settings go on the header record only; a trailer record repeats the by texts but
        // carries neither these nor the sort keys.
        record->newPage = g->newPage;
        record->resetPageCount = g->resetPageCount;
        record->headerSuppress = g->headerSuppress;
        if (!append(record)) return false;
    }
    if (!append(NewBand(c, in->detailBand, describeDetail, 0))) return false;
    // Every trailer goes in at the position the list had after the detail
    // record, so the innermost trailer ends up right after it.
    size_t saved = shListGetPosition(c->bands);
    // Trailer numbers count down while each insertion pushes the earlier ones back. With two
    // groups A and B and groupCount 2, the headers are A 1 and B 2, the trailers get A 2 and B 1,
    // and the list reads detail, B 1, A 2.
    int16_t trailer = in->groupCount;
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        DescribeBand* record = NewBand(c, g->trailer, describeGroupTrailer, trailer--);
        if (record == nullptr || !AddByTexts(c, record, g)) return false;
        shListSetPosition(c->bands, saved);
        if (!shListInsert(c->bands, saved, record)) return false;
    }
    if (!append(NewBand(c, in->summaryBand, describeSummary, 0))) return false;
    if (!append(NewBand(c, in->footerBand, describeFooter, 0))) return false;
    if (in->foregroundBand != nullptr && !append(NewBand(c, in->foregroundBand, describeForeground, 0))) return false;
    return true;
}

void DescribeFlags(uint16_t flags, DescribeObjectFlags* out) {
    out->resizeable = Flag(flags, gobFlagResizeable);
    out->moveable = Flag(flags, gobFlagMoveable);
    out->heightAutosize = Flag(flags, gobFlagHeightAutosize);
    out->slideLeft = Flag(flags, gobFlagSlideLeft);
    out->slideUpAllAbove = Flag(flags, gobFlagSlideUpAllAbove);
    out->slideUpDirectlyAbove = Flag(flags, gobFlagSlideUpDirectlyAbove);
    out->hideSnaked = Flag(flags, gobFlagHideSnaked);
}

// Without a link the three link fields are not touched, so the caller has to pass a record already
// reset, as the column and text functions do.
void DescribeHtml(const HtmlLink* link, const AttrExpr* valueIsHtml, const AttrExpr* appended, DescribeHtmlTexts* out) {
    if (link != nullptr) {
        out->link = Text(link->link);
        out->linkTarget = Text(link->target);
        out->linkArgs = link->argText;
    }
    out->valueIsHtml = Text(valueIsHtml);
    out->appendedHtml = Text(appended);
}

// A dynamic crosstab report (the dynamic flag of the first crosstab object
// of its foreground band) is described through its source report.
LXInstance* DescribedReport(LXInstance* instance) {
    // Other presentation styles, and crosstabs without a source report, are described as they are.
    if (instance->presentationStyle != lxStyleCrosstab || instance->crosstabSource == nullptr) return instance;
    const GobDefinition* object = instance->foregroundBand != nullptr ? instance->foregroundBand->firstGob : nullptr;
    while (object != nullptr && object->kind != gobCrosstab) object = object->next;
    bool dynamic = object != nullptr && static_cast<const CrosstabDefinition*>(object)->dynamic != 0;
    return dynamic ? instance->crosstabSource : instance;
}

}  // namespace

bool DescribeObjectsBegin(LXInstance* instance, DescribeContext* context) {
    if (instance == nullptr || context == nullptr) return false;
    // The owner is the one input carried in the context, so it is saved before the memset wipes
    // it. Whatever else the context held is lost, so an earlier description must be ended before
    // the context is reused.
    shPoolOwner* owner = context->owner;
    std::memset(context, 0, sizeof *context);
    // The blocks belong to the caller's report, whose owner is given.
    context->pool = instance->pool;
    // From here on instance may be the source report: bands and tree come from it, while memory
    // still comes from the pool taken above.
    instance = DescribedReport(instance);
    context->instance = instance;
    context->owner = owner;
    context->position = -1;
    context->blocks = shListCreate(context->pool, owner);
    context->bands = shListCreate(context->pool, owner);
    // A failure from here on leaves the context partly built. DescribeObjectsEnd accepts that
    // state, since it tests each pointer before using it.
    if (context->blocks == nullptr || context->bands == nullptr) return false;
    return DescribeBands(context) && DescribeTreeSettings(context, instance->tree);
}

// Each pointer is cleared after its release, so a second call finds nothing to do.
void DescribeObjectsEnd(DescribeContext* context) {
    if (context == nullptr) return;
    if (context->blocks != nullptr) {
        // The end is recognised by the list's position, not by a null block, and the list itself
        // is destroyed only after the walk.
        for (void* block = shListFirst(context->blocks); !shListAtEnd(context->blocks); block = shListNext(context->blocks))
            shPoolFree(context->pool, block);
        shListDestroy(context->blocks);
        context->blocks = nullptr;
    }
    if (context->bands != nullptr) {
        shListDestroy(context->bands);
        context->bands = nullptr;
    }
    if (context->tree != nullptr) {
        for (DescribeTreeLevel* level = context->tree->firstLevel; level != nullptr;) {
            // The link is read before the level holding it is freed.
            DescribeTreeLevel* next = level->next;
            shPoolFree(context->pool, level);
            level = next;
        }
        shPoolFree(context->pool, context->tree);
        context->tree = nullptr;
    }
}

void DescribeFont(const FontRecord* font, DescribeFontTexts* out) {
    *out = DescribeFontTexts{};
    // With no font the record stays at its defaults, because it was reset first; nothing from an
    // earlier use of it survives.
    if (font == nullptr) return;
    out->height = Text(font->height);
    out->width = Text(font->width);
    out->weight = Text(font->weight);
    out->italic = Text(font->italic);
    out->underline = Text(font->underline);
    out->strikethrough = Text(font->strikethrough);
    out->charset = Text(font->charset);
    out->pitch = Text(font->pitch);
    out->family = Text(font->family);
    out->face = Text(font->face);
    out->escapement = Text(font->escapement);
    out->orientation = Text(font->orientation);
}

// Expression attributes are given as text, fixed ones as numbers or names. Several output fields
// serve more than one edit style, so a reader has to look at the style bits of editStyle before
// interpreting them.
void DescribeColumnObject(void*, const ColumnDefinition* c, DescribeColumn* out) {
    *out = DescribeColumn{};
    out->visible = Text(c->visible);
    out->name = c->name;
    out->format = Text(c->format);
    DescribeFont(c->font, &out->font);
    out->backgroundMode = Text(c->background.mode);
    out->backgroundColor = Text(c->background.color);
    out->color = Text(c->color);
    out->width = Text(c->width);
    out->height = Text(c->height);
    out->x = Text(c->x);
    out->y = Text(c->y);
    out->alignment = Text(c->alignment);
    out->border = Text(c->border);
    out->tag = Text(c->tag);
    out->pointer = Text(c->pointer);
    DescribeHtml(c->htmlLink, c->htmlValueIsHtml, c->htmlAppendedHtml, &out->html);
    out->editStyle = c->editStyle;
    out->editName = c->editName;
    // The style bits choose the type that styleSettings is cast to, with no further check, so the
    // two must agree in the definition. Missing settings leave the style fields at their defaults.
    switch (c->editStyle & colStyleMask) {
    case colStyleEdit:
        if (auto* s = static_cast<const EditSettings*>(c->styleSettings)) {
            out->styleFirstValue = Text(s->format);
            out->focusRectangle = s->focusRectangle;
        }
        break;
    case colStyleDdlx:
        if (auto* s = static_cast<const DropDownReportSettings*>(c->styleSettings)) {
            out->ddlxName = s->name;
            out->ddlxDisplayColumn = s->displayColumn;
            out->ddlxDataColumn = s->dataColumn;
            out->ddlxPercentWidth = s->percentWidth;
            out->ddlxLines = s->lines;
        }
        break;
    case colStyleEditMask:
        if (auto* s = static_cast<const EditMaskSettings*>(c->styleSettings)) {
            out->styleFirstValue = Text(s->mask);
            // This style reuses fields of the others: the spin range travels in ddlxDisplayColumn,
            // and the mask in styleFirstValue, where the edit style puts its format.
            out->ddlxDisplayColumn = s->spinRange;
            out->focusRectangle = s->focusRectangle;
            out->editMask[0] = s->textColor;
            out->editMask[1] = s->titleTextColor;
            out->editMask[2] = s->trailingTextColor;
            out->editMask[3] = s->backColor;
            out->editMask[4] = s->titleBackColor;
            out->editMask[5] = s->flags;
        }
        break;
    case colStyleInkEdit:
        if (auto* s = static_cast<const InkEditSettings*>(c->styleSettings)) {
            // This style keeps its focus rectangle as bit 0x08 of the flags rather than in a
            // field; the complete flags also go out in inkEditShort[1].
            out->focusRectangle = (s->flags & 0x08) != 0 ? 1 : 0;
            out->inkEditFactoid = s->factoid;
            out->inkEditRecognitionTimer = s->recognitionTimer;
            out->inkEditMode = s->inkMode;
            out->inkEditShort[0] = s->zoomFactor;
            out->inkEditShort[1] = s->flags;
        }
        break;
    default: break;
    }
    out->protect = Text(c->protect);
    // Reported one higher than stored: row 0 becomes 1.
    out->rowInDetail = c->rowInDetail + 1;
    out->limit = c->limit;
    out->column = c->column;
    // colNoTabStop is how the record keeps "no tab stop" (written as 0).
    bool none = c->tabSequence == 0 || c->tabSequence == colNoTabStop;
    // A column without a sequence gets one from its number, so column 3 reports 30; an explicit
    // sequence passes through unchanged.
    out->tabSequence = none ? int16_t(c->column * 10) : c->tabSequence;
    out->bitmapName = (c->columnFlags & colFlagBitmapName) != 0 ? 1 : 0;
    out->accelerator = c->accelerator;
    DescribeFlags(c->flags, &out->flags);
    // Packs four settings into the high bits and leaves the low four 0. The first three come from
    // columnFlags, the last from the general object flags: criteria required plus right to left
    // gives 0x80 | 0x10 = 0x90.
    out->flagByte = uint8_t(((c->columnFlags & colFlagCriteriaRequired) != 0 ? 0x80 : 0) |
                            ((c->columnFlags & colFlagCriteriaOverrideEdit) != 0 ? 0x40 : 0) |
                            ((c->columnFlags & colFlagCrosstabRepeat) != 0 ? 0x20 : 0) |
                            ((c->flags & gobFlagRightToLeft) != 0 ? 0x10 : 0));
    out->accessibleDescription = Text(c->accessibleDescription);
    out->accessibleName = Text(c->accessibleName);
    out->accessibleRole = c->accessibleRole;
    // Columns without ink settings keep the defaults in ink and inkShort.
    if (c->ink != nullptr) {
        out->ink[0] = c->ink->color;
        out->ink[1] = c->ink->height;
        out->ink[2] = c->ink->width;
        out->inkShort[0] = c->ink->penTip;
        out->inkShort[1] = c->ink->transparency;
        out->inkShort[2] = c->ink->rasterOperation;
        // Only the two lowest flag bits are passed on, so flags 0x7 give 3.
        out->inkShort[3] = int16_t(((c->ink->flags & 0x2) != 0 ? 2 : 0) | ((c->ink->flags & 0x1) != 0 ? 1 : 0));
    }
}

// The counterpart of DescribeColumnObject for static text. It shares the font, HTML and flag
// helpers, so a change in those affects both kinds of record.
void DescribeTextObject(void*, const TextDefinition* t, DescribeText* out) {
    *out = DescribeText{};
    out->visible = Text(t->visible);
    out->name = t->name;
    DescribeFont(t->font, &out->font);
    out->backgroundMode = Text(t->background.mode);
    out->backgroundColor = Text(t->background.color);
    out->color = Text(t->color);
    out->alignment = Text(t->alignment);
    out->x = Text(t->x);
    out->y = Text(t->y);
    out->width = Text(t->width);
    out->height = Text(t->height);
    out->text = Text(t->text);
    out->border = Text(t->border);
    out->tag = Text(t->tag);
    out->pointer = Text(t->pointer);
    DescribeHtml(t->htmlLink, t->htmlValueIsHtml, t->htmlAppendedHtml, &out->html);
    DescribeFlags(t->flags, &out->flags);
    out->accessibleDescription = Text(t->accessibleDescription);
    out->accessibleName = Text(t->accessibleName);
    out->accessibleRole = t->accessibleRole;
}

// Describe of the column object: the object's common attributes (position,
// colour, border, link, accessibility), the table column it shows, and its
// edit style with the style's settings. An object without a record (a table
// column that no column object shows) answers from the table column only.
#include <cstdio>
#include <string>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/describe_helpers.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/column_keywords.h"
#include "objects/gob_attrs.h"
#include "objects/gob_common.h"
#include "data/tab_order.h"

namespace {

// Answers a query for one attribute of a column object by turning the attribute name into a table
// id and passing that id down a chain of handlers. DescribeAttribute asks the object's own handler
// first, then the one shared by the object kinds, then the table column, then the edit style. A
// handler returns 0 for answered, 1 for unknown and a negative number to let the next one try, so
// the order decides who answers an id that two handlers know. The text goes out through the syntax
// context, and a value that does not exist is often written as "?" and still counts as answered.
constexpr int kUnknown = 1;
constexpr int kAnswered = 0;

// Column numbers start at 1 and slotCount is an exclusive bound: with slotCount 4, columns 1 to 3
// are found, while -1, 0 and 4 give null. Null also covers a missing instance or table, so callers
// need one test only. The result points into the table's own array and is not a copy.
const ColumnDesc* TableColumn(const LXInstance* instance, int column) {
    const TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr || t->columns == nullptr || column < 1 || column >= t->slotCount) {
        return nullptr;
    }
    return &t->columns[column];
}

void Question(SyntaxContext* ctx) { DescribeText(ctx, u"?"); }

// The object's own attributes: alignment, format, the column flags, and the
// shared ones the column answers in its own way (name, visible without a
// record, width.autosize outside rich text). -1 when the id is not one of
// them.
int DescribeCommon(LXColumnGob* gob, SyntaxContext* ctx, int id, int column) {
    const ColumnDefinition* r = gob->record();
    LXInstance* instance = gob->instance;
    bool rich = instance != nullptr && instance->presentationStyle == lxStyleRichText;
    const ColumnDesc* desc = TableColumn(instance, column);
    // An id handled here never reaches the later handlers, even when the answer is kUnknown. Only
    // -1 passes it on.
    switch (id) {
    case caAccelerator:
        // Zero means no accelerator. Any other value is a single character code, sent as a
        // one-character string.
        if (r == nullptr || r->accelerator == 0) {
            Question(ctx);
        } else {
            char16_t text[2] = {char16_t(r->accelerator), 0};
            DescribeText(ctx, text);
        }
        return kAnswered;
    case caAlignment: DescribeValue(ctx, r != nullptr ? r->alignment : nullptr); return kAnswered;
    case caFormat: DescribeValue(ctx, r != nullptr ? r->format : nullptr); return kAnswered;
    case caBitmapName:
        r != nullptr ? DescribeYesNo(ctx, (r->columnFlags & colFlagBitmapName) != 0) : Question(ctx);
        return kAnswered;
    case caCriteriaRequired:
    case caCriteriaOverrideEdit:
        // Without a record there is nothing to answer, and it is no error.
        if (r != nullptr) {
            uint16_t bit = id == caCriteriaRequired ? colFlagCriteriaRequired : colFlagCriteriaOverrideEdit;
            DescribeYesNo(ctx, (r->columnFlags & bit) != 0);
        }
        return kAnswered;
    case caUseInternalLeading:
        if (r != nullptr) DescribeYesNo(ctx, (r->columnFlags & colFlagUseInternalLeading) != 0);
        return kAnswered;
    // Both are refused whatever the record holds, and returning kUnknown rather than -1 keeps the
    // later handlers from answering them.
    case caCrosstabRepeat:
    case caRowInDetail:
        return kUnknown;
    case caWidthAutosize:
        return rich ? -1 : kUnknown;  // then the shared handler answers
    case caLineRemove:
    case caMultiline:
        if (!rich) return kUnknown;
        if (r == nullptr) {
            Question(ctx);
        } else {
            DescribeYesNo(ctx, (r->columnFlags & (id == caLineRemove ? colFlagLineRemove : colFlagMultiline)) != 0);
        }
        return kAnswered;
    // With a record this is the record's column, which DescribeAttribute has already put in place
    // of the argument. Without one it is the caller's number as given, not checked against the
    // table.
    case caId: DescribeLong(ctx, column); return kAnswered;
    case caName:
        // The object's own name wins over the table column's name, and "?" is left for when
        // neither exists.
        if (r != nullptr && r->name != nullptr) {
            DescribeText(ctx, r->name);
        } else {
            DescribeText(ctx, desc != nullptr && desc->name != nullptr ? desc->name : u"?");
        }
        return kAnswered;
    case caProtect:
        if (r == nullptr) Question(ctx);
        else if (r->protect == nullptr) DescribeText(ctx, u"0");
        else DescribeValue(ctx, r->protect);
        return kAnswered;
    case caTabSequence: {
        const int16_t tab = DeclaredTabSequence(r);
        // The no-tab-stop marker is shown as 0: a stored 32766 answers 0, and a stored 20 answers
        // 20.
        r != nullptr ? DescribeLong(ctx, tab == colNoTabStop ? 0 : tab) : Question(ctx);
        return kAnswered;
    }
    case caType: DescribeText(ctx, u"column"); return kAnswered;
    case caVisible:
        if (r != nullptr) return -1;
        DescribeText(ctx, u"0");
        return kAnswered;
    case caAttributes: {
        // The list starts on a new line only when the output already holds text, so a first answer
        // gets no leading line break.
        if (ctx->outText != nullptr && ctx->outLength > 0) AppendOut(ctx, u"\n");
        uint16_t count = 0;
        const KeywordEntry* table = ColumnKeywords(&count);
        // One flag is handed to all three calls, so the column, background and font names run on
        // as a single list instead of three that each start afresh.
        bool first = true;
        AppendListedNames(ctx, table, count, &first);
        AppendBackgroundNames(ctx, &first);
        AppendFontNames(ctx, &first);
        return kAnswered;
    }
    default:
        return -1;
    }
}

// "char(n)", "number", ... of the table column's type.
std::u16string ColumnTypeAnswer(const ColumnDesc& d) {
    char buffer[48];
    switch (d.type) {
    // The stored width counts one more than the declared length: width 11 answers "char(10)". A
    // width of 0 or less answers "char(0)" instead of a negative length.
    case 1: std::snprintf(buffer, sizeof buffer, "char(%ld)", d.width > 0 ? long(d.width) - 1 : 0L); break;
    case 2: return u"number";
    case 3: return u"datetime";
    case 4: return u"date";
    case 5: return u"time";
    case 6: return u"timestamp";
    case 7: return u"blob";
    case 10: std::snprintf(buffer, sizeof buffer, "decimal(%d)", int(d.decimals)); break;
    case 11: return u"real";
    case 12: return u"long";
    case 13: return u"ulong";
    default: return u"?";
    }
    // The buffer holds plain ASCII at this point, so widening it byte by byte gives correct
    // UTF-16.
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// The attributes of the table column the object shows. -1 when the id is
// not one of them.
int DescribeTableColumn(SyntaxContext* ctx, int id, const ColumnDesc* d) {
    // This first switch only decides whether the id belongs to the table column, so that a missing
    // column answers "?" for these ids while other ids still go on to the edit style. An id must
    // be listed in both switches: if it is only in the second it is never reached, and if it is
    // only in the first it counts as answered with nothing written.
    switch (id) {
    case caBinaryHex: case caColType: case caCompute: case caCriteriaDialog: case caDbAlias: case caDbName:
    case caIdentity: case caInitial: case caKey: case caUpdate: case caUpdateWhereClause: case caValidation:
    case caValidationMsg: case caValues:
        break;
    default:
        return -1;
    }
    if (d == nullptr) {
        Question(ctx);
        return kAnswered;
    }
    switch (id) {
    // The flags tested in this switch are those of the table column, not the columnFlags of the
    // object's record.
    case caBinaryHex: DescribeYesNo(ctx, (d->flags & colFlagBinaryHex) != 0); break;
    case caColType: DescribeText(ctx, ColumnTypeAnswer(*d).c_str()); break;
    case caCompute: DescribeValue(ctx, d->compute); break;
    case caCriteriaDialog: DescribeYesNo(ctx, (d->flags & colFlagCriteriaDialog) != 0); break;
    case caDbAlias: DescribeText(ctx, d->dbAlias != nullptr ? d->dbAlias : u"?"); break;
    case caDbName: DescribeText(ctx, d->dbName != nullptr ? d->dbName : u"?"); break;
    case caIdentity: DescribeYesNo(ctx, (d->flags & colFlagIdentity) != 0); break;
    // A column without an initial value answers the word "null", not the "?" used for the missing
    // names above.
    case caInitial: DescribeText(ctx, d->initial != nullptr ? d->initial : u"null"); break;
    case caKey: DescribeYesNo(ctx, (d->flags & colFlagKey) != 0); break;
    case caUpdate: DescribeYesNo(ctx, (d->flags & colFlagUpdate) != 0); break;
    // The stored flag has the opposite sense: it marks a column left out of the where clause, so a
    // clear bit answers yes.
    case caUpdateWhereClause: DescribeYesNo(ctx, (d->flags & colFlagNotInWhere) == 0); break;
    case caValidation: DescribeValue(ctx, d->validation); break;
    case caValidationMsg: DescribeValue(ctx, d->validationMsg); break;
    case caValues: if (!DescribeCodeTable(ctx, *d)) Question(ctx); break;
    default: break;
    }
    return kAnswered;
}

// The settings pointer is untyped, and the style bit is the only thing that tells which structure
// it points at. T must therefore be the structure that belongs to the style passed in. The result
// is null for a missing record, another style or absent settings, and the callers below turn that
// null into "?".
template <typename T>
const T* Settings(const ColumnDefinition* r, uint32_t style) {
    return r != nullptr && (r->editStyle & style) != 0 ? static_cast<const T*>(r->styleSettings) : nullptr;
}

// The condition is only compared with null and never read, so any pointer that proves the value
// exists will do. The number is worked out before the call even when the condition is null, which
// is why each caller guards its own dereference.
void Number(SyntaxContext* ctx, const void* condition, long long n) {
    condition != nullptr ? DescribeLong(ctx, n) : Question(ctx);
}

void YesNoIf(SyntaxContext* ctx, const void* condition, bool on) {
    condition != nullptr ? DescribeYesNo(ctx, on) : Question(ctx);
}

// An empty answer and "?" differ: a null text under a valid condition answers an empty string,
// while a null condition answers "?".
void TextIf(SyntaxContext* ctx, const void* condition, const char16_t* text) {
    condition != nullptr ? DescribeText(ctx, text != nullptr ? text : u"") : Question(ctx);
}

// The edit style, its settings and the ink settings.
int DescribeStyle(SyntaxContext* ctx, int id, const ColumnDefinition* r) {
    uint32_t style = 0;
    uint32_t bit = 0;
    bool isCase = false;
    // Yes/no and case attributes of the styles are bits of the style word and need no settings
    // structure, so they are answered here before the settings are looked up.
    if (ColumnStyleBit(id, &style, &bit, &isCase)) {
        // ddlx flags need the settings record; the other styles the code.
        bool holds = r != nullptr && (r->editStyle & style) != 0 &&
                     (style != colStyleDdlx || r->styleSettings != nullptr);
        if (!holds) {
            Question(ctx);
        } else if (isCase) {
            // The upper-case bit is tested first and the lower-case bit sits just below it. If bit
            // were 0x200, a style word with 0x200 answers "upper", one with only 0x100 answers
            // "lower", and one with neither answers "any".
            DescribeText(ctx, (r->editStyle & bit) != 0 ? u"upper" : (r->editStyle & (bit >> 1)) != 0 ? u"lower" : u"any");
        } else {
            DescribeYesNo(ctx, (r->editStyle & bit) != 0);
        }
        return kAnswered;
    }
    const auto* edit = Settings<EditSettings>(r, colStyleEdit);
    const auto* ddlx = Settings<DropDownReportSettings>(r, colStyleDdlx);
    const auto* checkbox = Settings<CheckboxSettings>(r, colStyleCheckbox);
    const auto* mask = Settings<EditMaskSettings>(r, colStyleEditMask);
    const auto* inkEdit = Settings<InkEditSettings>(r, colStyleInkEdit);
    const InkSettings* ink = r != nullptr ? r->ink : nullptr;
    // The calendar attributes need an edit mask with this style bit set as well. Without the bit
    // the pointer is null, and they answer "?" even though the mask settings hold values for them.
    const void* calendar = mask != nullptr && (r->editStyle & 0x02000000) != 0 ? mask : nullptr;
    switch (id) {
    case caEditStyle: r != nullptr ? DescribeText(ctx, ColumnStyleName(r->editStyle)) : Question(ctx); break;
    case caEditFocusRectangle: YesNoIf(ctx, edit, edit != nullptr && edit->focusRectangle != 0); break;
    case caEditFormat: edit != nullptr ? DescribeValue(ctx, edit->format) : Question(ctx); break;
    case caEditImeMode: Number(ctx, edit, r != nullptr ? r->imeMode : 0); break;
    case caDdlxImeMode: Number(ctx, ddlx, r != nullptr ? r->imeMode : 0); break;
    case caEmImeMode: Number(ctx, mask, r != nullptr ? r->imeMode : 0); break;
    case caIeImeMode: Number(ctx, inkEdit, r != nullptr ? r->imeMode : 0); break;
    case caDdlbImeMode:
        // This style keeps no settings structure, so the record itself serves as the condition
        // once the style bit has been checked.
        Number(ctx, r != nullptr && (r->editStyle & colStyleDdlb) != 0 ? r : nullptr, r != nullptr ? r->imeMode : 0);
        break;
    // The limit lives in the record and not in the style settings, so these four ids give the same
    // number whatever the current style is. Only a missing record answers "?".
    case caEditLimit: case caDdlbLimit: case caDdlxLimit: case caIeLimit:
        Number(ctx, r, r != nullptr ? r->limit : 0);
        break;
    case caEditName: DescribeText(ctx, r != nullptr && r->editName != nullptr ? r->editName : u"?"); break;
    case caDdlxName: TextIf(ctx, ddlx, ddlx != nullptr ? ddlx->name : nullptr); break;
    case caDdlxDataColumn: TextIf(ctx, ddlx, ddlx != nullptr ? ddlx->dataColumn : nullptr); break;
    case caDdlxDisplayColumn: TextIf(ctx, ddlx, ddlx != nullptr ? ddlx->displayColumn : nullptr); break;
    case caDdlxLines: Number(ctx, ddlx, ddlx != nullptr ? ddlx->lines : 0); break;
    case caDdlxPercentWidth: Number(ctx, ddlx, ddlx != nullptr ? ddlx->percentWidth : 0); break;
    case caCbText: TextIf(ctx, checkbox, checkbox != nullptr ? checkbox->text : nullptr); break;
    case caCbOn: TextIf(ctx, checkbox, checkbox != nullptr ? checkbox->on : nullptr); break;
    case caCbOff: TextIf(ctx, checkbox, checkbox != nullptr ? checkbox->off : nullptr); break;
    case caCbOther: TextIf(ctx, checkbox, checkbox != nullptr ? checkbox->other : nullptr); break;
    case caRbColumns:
        // Radio buttons keep their column count in the record's limit field, so a limit of 3 under
        // this style answers 3 columns.
        Number(ctx, r != nullptr && (r->editStyle & colStyleRadioButtons) != 0 ? r : nullptr, r != nullptr ? r->limit : 0);
        break;
    case caEmMask: mask != nullptr ? DescribeValue(ctx, mask->mask) : Question(ctx); break;
    case caEmFocusRectangle: YesNoIf(ctx, mask, mask != nullptr && mask->focusRectangle != 0); break;
    case caEmDdCalAlignRight: YesNoIf(ctx, calendar, mask != nullptr && (mask->flags & 1) != 0); break;
    case caEmDdCalBackColor: Number(ctx, calendar, mask != nullptr ? mask->backColor : 0); break;
    case caEmDdCalTextColor: Number(ctx, calendar, mask != nullptr ? mask->textColor : 0); break;
    case caEmDdCalTitleBackColor: Number(ctx, calendar, mask != nullptr ? mask->titleBackColor : 0); break;
    case caEmDdCalTitleTextColor: Number(ctx, calendar, mask != nullptr ? mask->titleTextColor : 0); break;
    case caEmDdCalTrailingTextColor: Number(ctx, calendar, mask != nullptr ? mask->trailingTextColor : 0); break;
    case caEmSpinIncr: Number(ctx, mask, mask != nullptr ? mask->spinIncrement : 0); break;
    case caEmSpinRange:
        if (mask == nullptr || mask->spinRange == nullptr) Question(ctx);
        else DescribeText(ctx, QuoteSyntaxText(mask->spinRange).c_str());
        break;
    case caEmUseFormat:
        // Without a record there is nothing to answer, and it is no error.
        if (r != nullptr) DescribeYesNo(ctx, (r->editStyle & 0x04000000) != 0);
        break;
    case caInkAntialiased: YesNoIf(ctx, ink, ink != nullptr && (ink->flags & 0x1) != 0); break;
    case caInkFitToCurve: YesNoIf(ctx, ink, ink != nullptr && (ink->flags & 0x2) != 0); break;
    case caInkIgnorePressure: YesNoIf(ctx, ink, ink != nullptr && (ink->flags & 0x4) != 0); break;
    case caInkColor: Number(ctx, ink, ink != nullptr ? ink->color : 0); break;
    case caInkHeight: Number(ctx, ink, ink != nullptr ? ink->height : 0); break;
    case caInkWidth: Number(ctx, ink, ink != nullptr ? ink->width : 0); break;
    // The cast to unsigned keeps a stored value with its top bit set from being shown as negative:
    // -1 would answer 65535.
    case caInkPenTip: Number(ctx, ink, ink != nullptr ? uint16_t(ink->penTip) : 0); break;
    case caInkTransparency: Number(ctx, ink, ink != nullptr ? uint16_t(ink->transparency) : 0); break;
    case caInkRasterOperation: Number(ctx, ink, ink != nullptr ? uint16_t(ink->rasterOperation) : 0); break;
    case caIeEditBar: YesNoIf(ctx, inkEdit, inkEdit != nullptr && (inkEdit->flags & 0x01) != 0); break;
    case caIeInsertAsText: YesNoIf(ctx, inkEdit, inkEdit != nullptr && (inkEdit->flags & 0x02) != 0); break;
    case caIeUseMouseForInput: YesNoIf(ctx, inkEdit, inkEdit != nullptr && (inkEdit->flags & 0x04) != 0); break;
    case caIeFocusRectangle: YesNoIf(ctx, inkEdit, inkEdit != nullptr && (inkEdit->flags & 0x08) != 0); break;
    case caIeFactoid:
        // A missing record, another style and an unset factoid all answer "DEFAULT", unlike the
        // neighbouring settings, which answer "?".
        if (inkEdit == nullptr || inkEdit->factoid == nullptr) DescribeText(ctx, u"DEFAULT");
        else DescribeText(ctx, QuoteSyntaxText(inkEdit->factoid).c_str());
        break;
    case caIeInkMode: Number(ctx, inkEdit, inkEdit != nullptr ? inkEdit->inkMode : 0); break;
    case caIeRecognitionTimer: Number(ctx, inkEdit, inkEdit != nullptr ? inkEdit->recognitionTimer : 0); break;
    case caIeZoomFactor: Number(ctx, inkEdit, inkEdit != nullptr ? inkEdit->zoomFactor : 0); break;
    case caIeStatus:
        // No ink edit control exists on this platform, so there is never a
        // live status to read.
        DescribeText(ctx, u"0");
        break;
    default:
        return kUnknown;  // inkedit.codetable, format, password, validatecode
    }
    return kAnswered;
}

}  // namespace

int LXColumnGob::DescribeAttribute(SyntaxContext* ctx, const char16_t* attribute, int column) {
    ColumnDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    // The record's column number replaces the argument, so the argument matters only for an object
    // without a record.
    if (r != nullptr) {
        column = r->column;
    }
    uint16_t count = 0;
    const KeywordEntry* table = ColumnKeywords(&count);
    int32_t id = FindKeyword(name, table, count);
    // A negative id means the name is not in the column's own table. It may still be a font or
    // background name, which the shared handler looks up by text.
    if (int16_t(id) < 0) {
        // The font and background groups, for an object with a record.
        int32_t own = -1;
        // The chain ends here, so every result of the shared handler other than 0 becomes 1 and no
        // negative code reaches the caller.
        return r != nullptr ? (DescribeGobAttribute(this, ctx, Slots(), {table, count}, name, &own) == 0 ? 0 : 1)
                            : kUnknown;
    }
    // This runs before the shared handler so that the column's own answers for name, visible and
    // width.autosize take precedence.
    int result = DescribeCommon(this, ctx, id, column);
    if (result < 0) {
        // Position, colour, border, link, accessibility and the header's
        // attributes: the handlers every object kind shares.
        int32_t own = -1;
        result = DescribeGobAttribute(this, ctx, Slots(), {table, count}, name, &own);
    }
    if (result < 0) result = DescribeTableColumn(ctx, id, TableColumn(instance, column));
    // The last handler never returns a negative number, so the result is 0 or 1 from here on.
    if (result < 0) result = DescribeStyle(ctx, id, r);
    return result;
}

int LXColumnGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    // The -1 is replaced by the record's column when there is a record. Without one it matches no
    // table column, so the table column attributes answer "?".
    return DescribeAttribute(ctx, attribute, -1);
}

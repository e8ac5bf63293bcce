// Modify of the column object: the object's common attributes, the table
// column it shows (accepted also without an object), and the edit style,
// where setting an attribute of another style converts the column to that
// style first, so that a settings field is only ever written into a settings
// record of its own style.
#include <string>

#include "data/code_table.h"
#include "data/current_item.h"
#include "data/tab_order.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/html_link.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "definition/taken_token.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/column_keywords.h"
#include "objects/gob_attrs.h"
#include "objects/gob_common.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The helpers below share three outcomes: 0 for handled, 1 for recognised but refused, and a bare
// -1 for "not my attribute", which lets ModifyAttribute try the next group.
constexpr int kDone = 0;
constexpr int kRefused = 1;

// Slot 0 is not a column: with a slotCount of 4, columns 1 to 3 are accepted, while 0, 4 and
// negative numbers give null. Callers therefore have to handle null, also when there is no table
// at all.
ColumnDesc* TableColumn(LXInstance* instance, int column) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr || t->columns == nullptr || column < 1 || column >= t->slotCount) {
        return nullptr;
    }
    return &t->columns[column];
}

// A word token, else a string token, as a new pool text; null when neither
// follows. withNumber also takes an integer token (the case codes 0-2).
char16_t* ReadWordOrString(SyntaxContext* ctx, bool withNumber = false) {
    // The order is word, then integer if allowed, then string. A kind that does not match leaves
    // the token for the next attempt. The returned text belongs to the caller, who stores it or
    // frees it to the pool.
    TakenToken word(ctx, shLexerTake(ctx->lexer, shTokWord));
    if (!word) {
        TakenToken number(ctx, withNumber ? shLexerTake(ctx->lexer, shTokInteger) : nullptr);
        if (number) return shPoolStrDup(ctx->instance->pool, number.Text());
        return lxmod::ParseModifyString(ctx);
    }
    return shPoolStrDup(ctx->instance->pool, word.Text());
}

// Takes ownership of text; the slot's former text is freed first, so text must not be the pointer
// the slot already holds. A null text simply clears the slot.
void ReplaceText(LXInstance* instance, char16_t** slot, char16_t* text) {
    if (*slot != nullptr) shPoolFree(instance->pool, *slot);
    *slot = text;
}

// Stores a new value: the object is repainted before and after, the old
// value freed, and what the object's values read registered again.
void StoreValue(SyntaxContext* ctx, ColumnDefinition* r, AttrExpr** slot, AttrExpr* value, bool repaint) {
    LXInstance* instance = ctx->instance;
    // This repaint has to come before the swap, while the object still has its old value; the one
    // after the swap shows the new value.
    if (repaint) RefreshObjectForRow(instance, r, -1, true);
    FreeExpression(ctx, *slot);
    *slot = value;
    if (repaint) RefreshObjectForRow(instance, r, -1, true);
    // The registration follows the expressions the object now holds, so it is renewed after the
    // slot has changed. Done earlier, it would still describe the freed expression.
    UnregisterObjectDependencies(instance, r);
    RegisterObjectDependencies(instance, r);
}

// Reads a value of the kind and stores it. 0, or 1 when none can be read.
int ReplaceColumnValue(SyntaxContext* ctx, ColumnDefinition* r, AttrExpr** slot, int kind, int16_t unit = 0,
                       bool repaint = true) {
    // The new value is parsed before anything is touched, so a refused request leaves the old
    // expression, its registration and the display as they were.
    AttrExpr* value = ParseAttributeValue(ctx, kind, unit);
    if (value == nullptr) return kRefused;
    StoreValue(ctx, r, slot, value, repaint);
    return kDone;
}

int ReadFlag16(SyntaxContext* ctx, uint16_t* word, uint16_t bit) {
    bool on = false;
    // On an unreadable value the word keeps its former bit; the other bits are kept in either
    // case.
    if (ParseModifyBool(ctx, &on) != 0) return kRefused;
    *word = on ? uint16_t(*word | bit) : uint16_t(*word & ~bit);
    return kDone;
}

// What the column does around a change of a shared attribute (position,
// colour, border, link, accessibility, header flags): the object is
// repainted before and after and what its values read registered again;
// the row heights follow its size (the grid follows through the shared
// change). The
// accessibility role keeps its own rule: an unreadable value changes
// nothing and is no error. -1 when the attribute is not shared.
int ModifyShared(LXColumnGob* gob, SyntaxContext* ctx, GobKindTable table, std::u16string_view name, int id) {
    ColumnDefinition* r = gob->record();
    LXInstance* instance = ctx->instance;
    if (id == caAccessibleRole) {
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) == 0) r->accessibleRole = n;
        return kDone;
    }
    // Attributes outside the shared set leave here before any repaint and before a token is read,
    // so the next group finds the value still waiting in the lexer.
    if (GobAttrOf(name) < 0) return -1;
    GobAttrSlots slots = gob->Slots();
    // A tag does not alter what is drawn, so it is stored without either repaint.
    if (id != caTag) RefreshObjectForRow(instance, r, -1, true);
    int32_t own = -1;
    int status = ModifyGobAttribute(gob, ctx, slots, table, name, &own);
    // A refusal passes through as it is, while a negative status is reduced to -1 so that the
    // caller goes on with the column's own groups. The renewal of the dependencies below is
    // reached on success alone.
    if (status != kDone) return status < 0 ? -1 : status;
    if (id != caTag) RefreshObjectForRow(instance, r, -1, true);
    UnregisterObjectDependencies(instance, r);
    RegisterObjectDependencies(instance, r);
    // A new width matters to the row heights only when the object sizes its height automatically;
    // a new height matters in any case.
    if (id == caHeight || (id == caWidth && (r->flags & gobFlagHeightAutosize) != 0))
        NoteModify(ctx, lxModifyHeightsChanged);
    return kDone;
}

// The object's own common attributes: alignment, protect and format.
int ModifyCommon(SyntaxContext* ctx, ColumnDefinition* r, int id) {
    switch (id) {
    case caAlignment: return ReplaceColumnValue(ctx, r, &r->alignment, opHolderLong);
    case caProtect: return ReplaceColumnValue(ctx, r, &r->protect, opHolderLong);
    case caFormat: {
        AttrExpr* value = ParseAttributeValue(ctx, opHolderFormat);
        if (value == nullptr) return kRefused;
        const ColumnDesc* desc = TableColumn(ctx->instance, r->column);
        // The format is tied to the data type of the column shown, so the type is set before the
        // value is stored. A column number without a table slot gives type 0.
        value->dataType = desc != nullptr ? desc->type : 0;
        StoreValue(ctx, r, &r->format, value, true);
        return kDone;
    }
    default:
        return -1;
    }
}

// The column's own attributes that are not its edit style. -1 when the id
// is not one of them.
int ModifyOwn(SyntaxContext* ctx, ColumnDefinition* r, int id) {
    LXInstance* instance = ctx->instance;
    bool rich = instance->presentationStyle == lxStyleRichText;
    switch (id) {
    case caBitmapName:
        if (ReadFlag16(ctx, &r->columnFlags, colFlagBitmapName) != 0) return kRefused;
        // Unlike the flags below, this one changes what the column draws, so the object is
        // repainted once the flag is stored.
        RefreshObjectForRow(instance, r, -1, true);
        return kDone;
    case caCriteriaRequired: return ReadFlag16(ctx, &r->columnFlags, colFlagCriteriaRequired);
    case caCriteriaOverrideEdit: return ReadFlag16(ctx, &r->columnFlags, colFlagCriteriaOverrideEdit);
    case caUseInternalLeading: return ReadFlag16(ctx, &r->columnFlags, colFlagUseInternalLeading);
    // Line removal and multiline exist for the rich text style alone; under another presentation
    // style the request is refused with its value unread.
    case caLineRemove: return rich ? ReadFlag16(ctx, &r->columnFlags, colFlagLineRemove) : kRefused;
    case caMultiline: return rich ? ReadFlag16(ctx, &r->columnFlags, colFlagMultiline) : kRefused;
    case caTabSequence: {
        if (instance->presentationStyle == lxStyleCrosstab) return kRefused;
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) != 0) return kDone;  // an unreadable value changes nothing
        const ColumnDesc* desc = TableColumn(instance, r->column);
        bool computed = desc != nullptr && (desc->compute != nullptr || desc->computeText != nullptr);
        // Zero, negative numbers and numbers from colNoTabStop upwards are all declared as
        // colNoTabStop, while 30, if below that limit, is declared as 30. Computed columns skip
        // this step because they take no tab stop.
        if (!computed && DeclareHeldTabSequence(instance, r, int16_t(n <= 0 || n >= colNoTabStop ? colNoTabStop : n))) {
            // A column kept out of the tab order only declares it.
            return kDone;
        }
        // A computed column gets colNoTabStop whatever number was asked for. The order is sorted
        // after the field is written because the sort works from the stored sequences.
        if (rich || computed) {
            r->tabSequence = int16_t(n <= 0 || n >= colNoTabStop || computed ? colNoTabStop : n);
            SortTabOrder(instance);
        } else {
            // Moves the current item off the object when it leaves the order.
            SetObjectTabOrder(instance, r->column, n < 0 ? 0 : n, r);
        }
        return kDone;
    }
    case caAccelerator: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return kRefused;
        // One UTF-16 unit is kept as the key, so "save" stores 's' and an empty text stores 0. The
        // text itself is no longer needed and is freed here.
        r->accelerator = text[0];
        shPoolFree(instance->pool, text);
        return kDone;
    }
    case caEditName: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return kRefused;
        ReplaceText(instance, &r->editName, text);
        return kDone;
    }
    default:
        return -1;
    }
}

// Sets or clears the flag in every table column's flags.
void SetColumnFlag(ColumnDesc* d, uint16_t bit, bool on) {
    // Touches just the descriptor passed in. ModifyTableColumn also passes slot 0, whose flags
    // hold a summary for the whole table.
    d->flags = on ? uint16_t(d->flags | bit) : uint16_t(d->flags & ~bit);
}

// The table column's attributes. -1 when the id is not one of them.
int ModifyTableColumn(SyntaxContext* ctx, int id, int column) {
    // The first switch decides membership alone, so a foreign id gives -1 even when the column
    // number is invalid. An id that does belong here is refused on a missing column and is not
    // handed on to the other groups.
    switch (id) {
    case caDbName: case caDbAlias: case caInitial: case caIdentity: case caUpdate: case caUpdateWhereClause:
    case caKey: case caCriteriaDialog: case caValidation: case caValidationMsg: case caValues:
        break;
    default:
        return -1;
    }
    LXInstance* instance = ctx->instance;
    ColumnDesc* d = TableColumn(instance, column);
    if (d == nullptr) return kRefused;
    bool on = false;
    switch (id) {
    case caDbName:
    case caDbAlias:
    case caInitial: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return kRefused;
        ReplaceText(instance, id == caDbName ? &d->dbName : id == caDbAlias ? &d->dbAlias : &d->initial, text);
        return kDone;
    }
    case caIdentity:
    case caUpdate:
        if (ParseModifyBool(ctx, &on) != 0) return kRefused;
        SetColumnFlag(d, id == caIdentity ? colFlagIdentity : colFlagUpdate, on);
        return kDone;
    case caUpdateWhereClause:
        if (ParseModifyBool(ctx, &on) != 0) return kRefused;
        // The flag is stored the other way round: "yes" clears colFlagNotInWhere and "no" sets it,
        // so a zeroed descriptor takes part in the where clause.
        SetColumnFlag(d, colFlagNotInWhere, !on);
        return kDone;
    case caKey:
        if (ParseModifyBool(ctx, &on) != 0) return kRefused;
        SetColumnFlag(d, colFlagKey, on);
        // The table's key list is derived from these flags, so it is rebuilt straight after the
        // flag has changed.
        return RebuildKeyColumnList(ctx) ? kDone : kRefused;
    case caCriteriaDialog: {
        if (ParseModifyBool(ctx, &on) != 0) return kRefused;
        SetColumnFlag(d, colFlagCriteriaDialog, on);
        TableData* t = instance->tableData;
        bool any = false;
        // Slot 0 tells whether at least one column has the flag. With columns 2 and 5 flagged,
        // clearing 2 leaves it set, and clearing 5 as well clears it. The loop starts at 1 so that
        // the old summary does not keep itself alive.
        for (int c = 1; c < t->slotCount; ++c) any = any || (t->columns[c].flags & colFlagCriteriaDialog) != 0;
        SetColumnFlag(&t->columns[0], colFlagCriteriaDialog, any);
        return kDone;
    }
    case caValidation: {
        TakenToken text(ctx, shLexerTake(ctx->lexer, shTokString));
        if (!text) return kRefused;
        // An empty string removes the rule. Expression and text are dropped together, because the
        // two fields describe the same rule and have to agree.
        if (text.Text().empty()) {
            FreeExpression(ctx, d->validation);
            d->validation = nullptr;
            ReplaceText(instance, &d->validationText, nullptr);
            return kDone;
        }
        // The token was taken only to look for an empty string. It goes back to the lexer so that
        // ParseAttributeValue reads the value from its start.
        text.PushBack();
        AttrExpr* value = ParseAttributeValue(ctx, opHolderAny);
        if (value == nullptr) return kRefused;
        // A rule has to yield a boolean. The check comes before the old rule is freed, so a
        // refused expression costs only itself.
        if (value->opcode != opHolderBoolean) {
            FreeExpression(ctx, value);
            return kRefused;
        }
        FreeExpression(ctx, d->validation);
        d->validation = value;
        // The text gets a copy of its own in the pool, since expression and text are freed
        // separately when the rule is next replaced.
        ReplaceText(instance, &d->validationText, shPoolStrDup(instance->pool, value->text));
        return kDone;
    }
    case caValidationMsg: {
        AttrExpr* value = ParseAttributeValue(ctx, opHolderString);
        if (value == nullptr) return kRefused;
        if (value->opcode != opHolderString) {
            FreeExpression(ctx, value);
            return kRefused;
        }
        // From here on both branches replace the message, so the old expression can go. An empty
        // message is stored as null in both fields, not as an expression with empty text.
        FreeExpression(ctx, d->validationMsg);
        if (value->text == nullptr || value->text[0] == 0) {
            FreeExpression(ctx, value);
            d->validationMsg = nullptr;
            ReplaceText(instance, &d->validationMsgText, nullptr);
        } else {
            d->validationMsg = value;
            ReplaceText(instance, &d->validationMsgText, shPoolStrDup(instance->pool, value->text));
        }
        return kDone;
    }
    case caValues: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return kRefused;
        ReplaceText(instance, &d->values, text);
        // Called after the new text is in place, because whatever depends on the code table has to
        // work from that text and not from the freed one.
        CodeTableTextChanged(instance, column);
        return kDone;
    }
    default:
        return kRefused;
    }
}

// Converts to the style unless the column has it with its settings record
// (ddlb and radiobuttons keep no settings record).
bool EnsureStyle(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style) {
    bool has = (r->editStyle & style) != 0;
    // For the styles that keep a record, the style bit alone is not enough. After a conversion
    // whose allocation failed, the bit is set and the record is null; such a column is converted
    // again here instead of being used without a record.
    if (has && (style == colStyleDdlb || style == colStyleRadioButtons || r->styleSettings != nullptr)) return true;
    // The conversion replaces the whole style word, so the flag bits of the former style are lost
    // along with its settings.
    return LXColumnGob::ChangeEditStyle(ctx, r, style) == 0;
}

// The cast is unchecked: T has to be the record type that ChangeEditStyle allocates for this
// style. Null means the conversion failed, and callers test for it before they read the value.
template <typename T>
T* ConvertedSettings(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style) {
    return EnsureStyle(ctx, r, style) ? static_cast<T*>(r->styleSettings) : nullptr;
}

// A case word: any/upper/lower, and for edit and inkedit also 0/1/2.
int ModifyCase(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style, uint32_t upper) {
    // The style is settled before the word is read, so an unknown word is refused with the column
    // already converted.
    if (!EnsureStyle(ctx, r, style)) return kRefused;
    bool digits = style == colStyleEdit || style == colStyleInkEdit;
    char16_t* word = ReadWordOrString(ctx, digits);
    if (word == nullptr) return kRefused;
    std::u16string_view w = word;
    // The bit for lower case sits directly below the one for upper case: were upper 0x4, lower
    // would be 0x2. On an edit column the word "2" then selects lower, while on other styles the
    // digit words are not accepted.
    uint32_t lower = upper >> 1;
    uint32_t set = 0;
    bool known = true;
    if (text16::EqualNoCase(w, u"any") || (digits && w == u"0")) set = 0;
    else if (text16::EqualNoCase(w, u"upper") || (digits && w == u"1")) set = upper;
    else if (text16::EqualNoCase(w, u"lower") || (digits && w == u"2")) set = lower;
    else known = false;
    shPoolFree(ctx->instance->pool, word);
    if (!known) return kRefused;  // the conversion stays
    // Both case bits are cleared before one is set, so upper and lower are not set at the same
    // time; "any" leaves both clear.
    r->editStyle = (r->editStyle & ~(upper | lower)) | set;
    return kDone;
}

// Only the low 16 bits are stored, so 32767 is the largest number kept as given. An unreadable
// number leaves the slot alone.
int ModifyInt16(SyntaxContext* ctx, int16_t* slot) {
    int32_t n = 0;
    if (ParseModifyInt(ctx, &n) != 0) return kRefused;
    *slot = int16_t(n);
    return kDone;
}

int ModifyInt32(SyntaxContext* ctx, int32_t* slot) {
    int32_t n = 0;
    if (ParseModifyInt(ctx, &n) != 0) return kRefused;
    *slot = n;
    return kDone;
}

// Replaces a settings text by what follows (a word or a string; lower-cased
// for the drop-down report's columns).
int ModifySettingsText(SyntaxContext* ctx, char16_t** slot, bool wordOrString, bool lower) {
    char16_t* text = wordOrString ? ReadWordOrString(ctx) : lxmod::ParseModifyString(ctx);
    if (text == nullptr) return kRefused;
    if (lower) {
        // The lower-cased text becomes a pool text of its own, because the slot's owner later
        // frees it to that pool. The slot is not touched until the copy exists, so a failed copy
        // keeps the old setting.
        std::u16string l = text16::ToLower(text);
        shPoolFree(ctx->instance->pool, text);
        text = shPoolStrDup(ctx->instance->pool, l);
        if (text == nullptr) return kRefused;
    }
    ReplaceText(ctx->instance, slot, text);
    return kDone;
}

// The ink settings are made on first use, all zero, and live beside the style settings. Setting
// one does not convert the edit style, and ChangeEditStyle leaves them in place. Callers refuse
// the request when null comes back.
InkSettings* EnsureInk(SyntaxContext* ctx, ColumnDefinition* r) {
    if (r->ink == nullptr) r->ink = static_cast<InkSettings*>(shPoolAllocZero(ctx->instance->pool, sizeof(InkSettings)));
    return r->ink;
}

// Serves the flag words of the ink and edit mask settings. The bit is written only after the value
// has been read, so a refusal keeps the word unchanged.
int ModifyYesNoBit16(SyntaxContext* ctx, int16_t* word, int16_t bit) {
    bool on = false;
    if (ParseModifyBool(ctx, &on) != 0) return kRefused;
    *word = on ? int16_t(*word | bit) : int16_t(*word & ~bit);
    return kDone;
}

int ModifyYesNoBit8(SyntaxContext* ctx, uint8_t* word, uint8_t bit) {
    bool on = false;
    if (ParseModifyBool(ctx, &on) != 0) return kRefused;
    *word = on ? uint8_t(*word | bit) : uint8_t(*word & ~bit);
    return kDone;
}

// The table column's code table follows the check box's texts once text,
// on and off are all set, as the element builds it, so that the running
// report shows what the written one will.
void RebuildCheckboxValues(SyntaxContext* ctx, ColumnDefinition* r, const CheckboxSettings* s) {
    ColumnDesc* desc = TableColumn(ctx->instance, r->column);
    // With a part missing, the code table keeps its former text. When text and on are set and off
    // is still null, nothing is built until off arrives.
    if (desc == nullptr || s->text == nullptr || s->on == nullptr || s->off == nullptr) return;
    // The third text counts only while bit 0x40000000 is set in the style word, even if the
    // settings still hold one.
    const char16_t* other = (r->editStyle & 0x40000000) != 0 ? s->other : nullptr;
    char16_t* values = BuildCheckboxCodeTable(ctx, s->text, s->on, s->off, other);
    if (values != nullptr) ReplaceText(ctx->instance, &desc->values, values);
}

// Both bits live in editStyle next to the style bits, so a conversion to another style clears them
// too.
constexpr uint32_t kMaskSpin = 0x20000000;
constexpr uint32_t kMaskCalendar = 0x02000000;

// The edit style attributes and the ink settings. -1 when the id is not one
// of them.
int ModifyStyle(SyntaxContext* ctx, ColumnDefinition* r, int id) {
    uint32_t style = 0;
    uint32_t bit = 0;
    bool isCase = false;
    if (ColumnStyleBit(id, &style, &bit, &isCase)) {
        if (isCase) return ModifyCase(ctx, r, style, bit);
        bool calendarOrSpin = id == caEmDdCalendar || id == caEmSpin;
        int status = LXColumnGob::ModifyStyleFlag(ctx, r, style, bit);
        // The flag function returns only a status, so whether the attribute was switched on is
        // read back from the style word. Switching one of the two off does not bring the other
        // back.
        if (status == kDone && calendarOrSpin && (r->editStyle & bit) != 0) {
            // The drop-down calendar and the spin control exclude each other.
            r->editStyle &= ~(id == caEmSpin ? kMaskCalendar : kMaskSpin);
        }
        // Switching on the code table of an edit mask also sets the spin bit; switching it off
        // leaves that bit as it is.
        if (status == kDone && id == caEmCodeTable && (r->editStyle & bit) != 0) r->editStyle |= kMaskSpin;
        return status;
    }
    switch (id) {
    case caEmUseFormat: return LXColumnGob::ModifyStyleFlag(ctx, r, colStyleEditMask, 0x04000000);
    case caEditLimit: case caDdlbLimit: case caDdlxLimit: case caIeLimit: case caRbColumns:
        // These attributes share the one limit field of the column's record, which is not part of
        // any settings record. No conversion takes place, so the number is stored whatever the
        // current style is.
        return LXColumnGob::ModifyLimit(ctx, r);
    case caEditImeMode: case caDdlbImeMode: case caDdlxImeMode: case caEmImeMode: {
        uint32_t s = id == caEditImeMode ? colStyleEdit : id == caDdlbImeMode ? colStyleDdlb
                     : id == caDdlxImeMode ? colStyleDdlx : colStyleEditMask;
        // The input mode is kept in the column's record, yet the column still takes the style the
        // attribute is named for. This happens before the number is read.
        if (!EnsureStyle(ctx, r, s)) return kRefused;
        return ModifyInt16(ctx, &r->imeMode);
    }
    case caEditFocusRectangle: {
        auto* s = ConvertedSettings<EditSettings>(ctx, r, colStyleEdit);
        bool on = false;
        // The settings test comes first: without a record there is nowhere to store the value, and
        // it is left unread.
        if (s == nullptr || ParseModifyBool(ctx, &on) != 0) return kRefused;
        s->focusRectangle = on ? 1 : 0;
        return kDone;
    }
    case caEditFormat: {
        auto* s = ConvertedSettings<EditSettings>(ctx, r, colStyleEdit);
        if (s == nullptr) return kRefused;
        AttrExpr* value = ParseAttributeValue(ctx, opHolderFormat);
        if (value == nullptr) return kRefused;
        const ColumnDesc* desc = TableColumn(ctx->instance, r->column);
        value->dataType = desc != nullptr ? desc->type : 0;
        // The expression hangs on the settings record, but what it reads counts towards the
        // object's dependencies, so it goes through StoreValue like the object's own attributes.
        StoreValue(ctx, r, &s->format, value, true);
        return kDone;
    }
    case caDdlxDataColumn:
    case caDdlxDisplayColumn:
    case caDdlxName: {
        auto* s = ConvertedSettings<DropDownReportSettings>(ctx, r, colStyleDdlx);
        if (s == nullptr) return kRefused;
        char16_t** slot = id == caDdlxName ? &s->name : id == caDdlxDataColumn ? &s->dataColumn : &s->displayColumn;
        // The old name is set aside and the slot emptied, because ModifySettingsText frees
        // whatever the slot holds. That way the old name can be put back when the new one is
        // refused. The two column names are lower-cased, so "Dept_ID" is stored as "dept_id",
        // while the report name keeps its case.
        char16_t* old = *slot;
        *slot = nullptr;
        if (ModifySettingsText(ctx, slot, true, id != caDdlxName) != 0 || !ReadsBackAsWord(*slot)) {
            // The element reads these names as words only: a text that is
            // no word would not survive the written report.
            if (*slot != nullptr) shPoolFree(ctx->instance->pool, *slot);
            *slot = old;
            return kRefused;
        }
        if (old != nullptr) shPoolFree(ctx->instance->pool, old);
        return kDone;
    }
    case caDdlxLines:
    case caDdlxPercentWidth: {
        auto* s = ConvertedSettings<DropDownReportSettings>(ctx, r, colStyleDdlx);
        if (s == nullptr) return kRefused;
        return ModifyInt16(ctx, id == caDdlxLines ? &s->lines : &s->percentWidth);
    }
    case caCbText: case caCbOn: case caCbOff: case caCbOther: {
        auto* s = ConvertedSettings<CheckboxSettings>(ctx, r, colStyleCheckbox);
        if (s == nullptr) return kRefused;
        char16_t** slot = id == caCbText ? &s->text : id == caCbOn ? &s->on : id == caCbOff ? &s->off : &s->other;
        if (ModifySettingsText(ctx, slot, false, false) != 0) return kRefused;
        // The bit has to be set before the rebuild, which leaves out the third text while the bit
        // is clear.
        if (id == caCbOther) r->editStyle |= 0x40000000;
        RebuildCheckboxValues(ctx, r, s);
        return kDone;
    }
    case caEmSpinIncr: {
        auto* s = ConvertedSettings<EditMaskSettings>(ctx, r, colStyleEditMask);
        if (s == nullptr || ModifyInt16(ctx, &s->spinIncrement) != 0) return kRefused;
        // Setting an increment or a range also turns the spin control on, but only after the value
        // has been accepted.
        r->editStyle |= kMaskSpin;
        return kDone;
    }
    case caEmSpinRange: {
        auto* s = ConvertedSettings<EditMaskSettings>(ctx, r, colStyleEditMask);
        if (s == nullptr || ModifySettingsText(ctx, &s->spinRange, false, false) != 0) return kRefused;
        r->editStyle |= kMaskSpin;
        return kDone;
    }
    case caEmFocusRectangle: {
        auto* s = ConvertedSettings<EditMaskSettings>(ctx, r, colStyleEditMask);
        bool on = false;
        if (s == nullptr || ParseModifyBool(ctx, &on) != 0) return kRefused;
        s->focusRectangle = on ? 1 : 0;
        return kDone;
    }
    case caEmMask: {
        auto* s = ConvertedSettings<EditMaskSettings>(ctx, r, colStyleEditMask);
        if (s == nullptr) return kRefused;
        AttrExpr* value = ParseAttributeValue(ctx, opHolderString);
        if (value == nullptr) return kRefused;
        StoreValue(ctx, r, &s->mask, value, true);
        return kDone;
    }
    case caEmDdCalAlignRight: {
        auto* s = ConvertedSettings<EditMaskSettings>(ctx, r, colStyleEditMask);
        return s != nullptr ? ModifyYesNoBit16(ctx, &s->flags, 0x1) : kRefused;
    }
    case caEmDdCalTextColor: case caEmDdCalTitleTextColor: case caEmDdCalTrailingTextColor:
    case caEmDdCalBackColor: case caEmDdCalTitleBackColor: {
        auto* s = ConvertedSettings<EditMaskSettings>(ctx, r, colStyleEditMask);
        if (s == nullptr) return kRefused;
        int32_t* slot = id == caEmDdCalTextColor        ? &s->textColor
                        : id == caEmDdCalTitleTextColor ? &s->titleTextColor
                        : id == caEmDdCalTrailingTextColor ? &s->trailingTextColor
                        : id == caEmDdCalBackColor      ? &s->backColor
                                                        : &s->titleBackColor;
        return ModifyInt32(ctx, slot);
    }
    case caInkAntialiased: case caInkFitToCurve: case caInkIgnorePressure: {
        InkSettings* ink = EnsureInk(ctx, r);
        if (ink == nullptr) return kRefused;
        // Each attribute has its own bit in the same word, so changing one keeps the other two.
        int16_t b = id == caInkAntialiased ? 0x1 : id == caInkFitToCurve ? 0x2 : 0x4;
        return ModifyYesNoBit16(ctx, &ink->flags, b);
    }
    case caInkColor: case caInkHeight: case caInkWidth: {
        InkSettings* ink = EnsureInk(ctx, r);
        if (ink == nullptr) return kRefused;
        return ModifyInt32(ctx, id == caInkColor ? &ink->color : id == caInkHeight ? &ink->height : &ink->width);
    }
    case caInkPenTip: case caInkTransparency: case caInkRasterOperation: {
        InkSettings* ink = EnsureInk(ctx, r);
        if (ink == nullptr) return kRefused;
        return ModifyInt16(ctx, id == caInkPenTip         ? &ink->penTip
                                : id == caInkTransparency ? &ink->transparency
                                                          : &ink->rasterOperation);
    }
    case caIeEditBar: case caIeInsertAsText: case caIeUseMouseForInput: case caIeFocusRectangle: {
        auto* s = ConvertedSettings<InkEditSettings>(ctx, r, colStyleInkEdit);
        if (s == nullptr) return kRefused;
        // The insert-as-text bit 0x02 is already set on a freshly converted column, so turning on
        // the edit bar there leaves the flags at 0x03.
        uint8_t b = id == caIeEditBar ? 0x01 : id == caIeInsertAsText ? 0x02 : id == caIeUseMouseForInput ? 0x04 : 0x08;
        return ModifyYesNoBit8(ctx, &s->flags, b);
    }
    case caIeFactoid: {
        auto* s = ConvertedSettings<InkEditSettings>(ctx, r, colStyleInkEdit);
        return s != nullptr ? ModifySettingsText(ctx, &s->factoid, true, false) : kRefused;
    }
    case caIeInkMode: case caIeZoomFactor: {
        auto* s = ConvertedSettings<InkEditSettings>(ctx, r, colStyleInkEdit);
        if (s == nullptr) return kRefused;
        return ModifyInt16(ctx, id == caIeInkMode ? &s->inkMode : &s->zoomFactor);
    }
    case caIeRecognitionTimer: {
        auto* s = ConvertedSettings<InkEditSettings>(ctx, r, colStyleInkEdit);
        return s != nullptr ? ModifyInt32(ctx, &s->recognitionTimer) : kRefused;
    }
    case caIeStatus: {
        // The status belongs to the live control: nothing changes. Its value
        // is passed over so that the next request is read from its start.
        int type = 0;
        if (shToken* value = shLexerTakeAny(ctx->lexer, &type)) shTokenRelease(ctx->pool, value);
        return kDone;
    }
    default:
        // Nothing follows this group in ModifyAttribute, so -1 ends there as a refusal.
        return -1;  // inkedit.imemode, codetable, format, password, validatecode and the rest
    }
}

// Null is handed on when the pool gives none; ChangeEditStyle turns that into status 1.
template <typename T>
T* NewZeroed(LXInstance* instance) {
    return static_cast<T*>(shPoolAllocZero(instance->pool, sizeof(T)));
}

}  // namespace

// Frees what the settings record owns, then the record itself. The type of the record is known
// only from editStyle, so this must run while the style word still names the style the record was
// made for. The pointer is cleared, which makes a second call do nothing.
void FreeColumnStyleSettings(SyntaxContext* ctx, ColumnDefinition* r) {
    if (r == nullptr || r->styleSettings == nullptr) return;
    shPool* pool = ctx->instance->pool;
    auto text = [pool](char16_t* t) {
        if (t != nullptr) shPoolFree(pool, t);
    };
    // The mask strips the flag bits, such as spin or case, which would otherwise keep the word
    // from matching a case label. Styles whose record owns no texts or expressions need just the
    // final free.
    switch (r->editStyle & colStyleMask) {
    case colStyleEdit: FreeExpression(ctx, static_cast<EditSettings*>(r->styleSettings)->format); break;
    case colStyleEditMask: {
        auto* s = static_cast<EditMaskSettings*>(r->styleSettings);
        FreeExpression(ctx, s->mask);
        text(s->spinRange);
        break;
    }
    case colStyleDdlx: {
        auto* s = static_cast<DropDownReportSettings*>(r->styleSettings);
        text(s->name);
        text(s->displayColumn);
        text(s->dataColumn);
        break;
    }
    case colStyleCheckbox: {
        auto* s = static_cast<CheckboxSettings*>(r->styleSettings);
        text(s->text);
        text(s->on);
        text(s->off);
        text(s->other);
        break;
    }
    case colStyleInkEdit: text(static_cast<InkEditSettings*>(r->styleSettings)->factoid); break;
    default: break;
    }
    shPoolFree(pool, r->styleSettings);
    r->styleSettings = nullptr;
}

// Returns 0 when the column has the new style and 1 when its record could not be made. The old
// settings are dropped, not carried over, even if the column already had this style, so callers
// first check whether a conversion is needed.
int LXColumnGob::ChangeEditStyle(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style) {
    if (r == nullptr) return 1;
    // This has to precede the new style word: freed under the new style, the old record would be
    // cast to the wrong type and its texts and expressions misread.
    FreeColumnStyleSettings(ctx, r);
    r->editStyle = style;
    LXInstance* instance = ctx->instance;
    void* settings = nullptr;
    switch (style) {
    case colStyleEdit: settings = NewZeroed<EditSettings>(instance); break;
    case colStyleCheckbox: settings = NewZeroed<CheckboxSettings>(instance); break;
    case colStyleDdlx: settings = NewZeroed<DropDownReportSettings>(instance); break;
    case colStyleEditMask: settings = NewZeroed<EditMaskSettings>(instance); break;
    case colStyleInkEdit: {
        auto* s = NewZeroed<InkEditSettings>(instance);
        // The element always sets insert-as-text; a converted column starts
        // as a written and read one would.
        if (s != nullptr) s->flags = 0x02;
        settings = s;
        break;
    }
    case colStyleRadioButtons:
        // Radio buttons use the limit as their number of columns, so it is raised to at least 1; a
        // limit of 3 set earlier is kept.
        if (r->limit <= 0) r->limit = 1;
        return 0;
    default:
        return 0;  // ddlb keeps no settings record
    }
    // At this point the style word is already the new one and the record pointer is null.
    // EnsureStyle recognises that state and tries the conversion again.
    if (settings == nullptr) return 1;
    r->styleSettings = settings;
    return 0;
}

int LXColumnGob::ModifyStyleFlag(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style, uint32_t bit) {
    if (r == nullptr) return 1;
    bool on = false;
    // The value is read before the conversion, so an unreadable one leaves both the style and its
    // settings alone.
    if (ParseModifyBool(ctx, &on) != 0) return 1;
    if ((r->editStyle & style) == 0 && ChangeEditStyle(ctx, r, style) != 0) return 1;
    // The bit is applied after the conversion, because ChangeEditStyle overwrites the whole style
    // word and would wipe it.
    r->editStyle = on ? (r->editStyle | bit) : (r->editStyle & ~bit);
    return 0;
}

int LXColumnGob::ModifyLimit(SyntaxContext* ctx, ColumnDefinition* r) {
    if (r == nullptr) return 1;
    int32_t n = 0;
    if (ParseModifyInt(ctx, &n) != 0) return 1;
    r->limit = int16_t(n);
    return 0;
}

// Counts the keys first, then allocates a list of that size and fills it in ascending column
// order. With seven slots and keys in columns 2 and 5, the list is {2, 5} and keyCount is 2.
// Having no key is a success with a null list.
bool RebuildKeyColumnList(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    TableData* t = instance->tableData;
    if (t == nullptr) return false;
    // The old list is dropped and the count zeroed up front, so a failed allocation leaves an
    // empty list and not a count that points at freed memory.
    if (t->keyColumns != nullptr) shPoolFree(instance->pool, t->keyColumns);
    t->keyColumns = nullptr;
    t->keyCount = 0;
    int count = 0;
    // Deleted and computed columns do not count as keys even when flagged. Both passes use this
    // one test, which is what keeps the second from writing past the allocated size.
    auto isKey = [](const ColumnDesc& d) {
        return (d.flags & colFlagKey) != 0 && (d.flags & colFlagDeleted) == 0 && d.compute == nullptr &&
               d.computeText == nullptr;
    };
    for (int c = 1; c < t->slotCount; ++c) count += isKey(t->columns[c]) ? 1 : 0;
    if (count == 0) return true;
    auto* list = static_cast<uint16_t*>(shPoolAlloc(instance->pool, sizeof(uint16_t) * size_t(count)));
    if (list == nullptr) return false;
    int n = 0;
    for (int c = 1; c < t->slotCount; ++c)
        if (isKey(t->columns[c])) list[n++] = uint16_t(c);
    t->keyColumns = list;
    t->keyCount = uint16_t(count);
    return true;
}

// Looks the name up, then offers the request to each group in turn until one answers with
// something other than -1. The column argument matters only when there is no object; otherwise the
// object's own column number replaces it.
int LXColumnGob::ModifyAttribute(SyntaxContext* ctx, const char16_t* attribute, int column) {
    ColumnDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    bool rich = instance->presentationStyle == lxStyleRichText;
    uint16_t count = 0;
    const KeywordEntry* table = ColumnKeywords(&count);
    int32_t id = FindKeyword(name, table, count);
    if (r != nullptr) {
        column = r->column;
        // The lookup result is tested in its low 16 bits, here and below. A negative one has no id
        // the later groups could switch on, so such a request is settled here or refused.
        if (!rich && int16_t(id) < 0) {
            // The font and background groups.
            GobAttrSlots groups;
            groups.font = &r->font;
            groups.background = &r->background;
            int32_t own = -1;
            int status = ModifyGobAttribute(this, ctx, groups, {table, count}, name, &own);
            if (status == kDone) RefreshObjectForRow(instance, r, -1, true);
            return status == kDone ? kDone : kRefused;
        }
    }
    if (int16_t(id) < 0) return kRefused;
    // The table column comes first because it is the one group that works without an object's
    // record.
    int status = ModifyTableColumn(ctx, id, column);
    if (status >= 0) return status;
    if (r == nullptr) return kRefused;  // the rest needs the object's record
    if (id == caWidthAutosize && !rich) return kRefused;
    // The order is shared, common, own, then style. A group must return -1 only while the value is
    // still unread, since the next group reads from the same lexer.
    status = ModifyShared(this, ctx, {table, count}, name, id);
    if (status < 0) status = ModifyCommon(ctx, r, id);
    if (status < 0) status = ModifyOwn(ctx, r, id);
    if (status < 0) {
        // The style word is remembered so that a changed one can be told afterwards. Values such
        // as a mask or an edit format repaint through StoreValue and need no second repaint here.
        uint32_t before = r->editStyle;
        status = ModifyStyle(ctx, r, id);
        // The in-place editor is made anew from the changed settings also
        // when the style word stays (a spin increment or range, the
        // calendar's colours, a limit): the live control takes them all.
        if (status == kDone) {
            if (r->editStyle != before) RefreshObjectForRow(instance, r, -1, true);
            NoteEditorChanged(ctx, r);
        }
    }
    return status < 0 ? kRefused : status;
}

int LXColumnGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    // Without an object, -1 is no valid column either, so table column attributes are refused;
    // with one, its record supplies the number.
    return ModifyAttribute(ctx, attribute, -1);
}

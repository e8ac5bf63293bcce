/*
 * Reads and changes single properties of a report's columns by column number, and finds that
 * number from a name. Each call checks the report and the number first and answers a negative code
 * on refusal; properties of the visible object also need the column's definition object. Setters
 * compile the new text before they let go of the old expression, so a text that doesn't compile
 * leaves the property as it was. Connection parameters and the current event text are handed out
 * here too.
 */
#include "data/column_props.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "data/computed_fields.h"
#include "data/db_context.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

TableData* TableOf(LXInstance* instance) {
    return instance != nullptr ? instance->tableData : nullptr;
}

// Null when the slot has no object or one of another kind, so the cast is made only on a real
// column object. The caller must have checked the column number.
ColumnDefinition* ColumnObject(TableData* table, int column) {
    GobDefinition* g = table->columns[column].object;
    return g != nullptr && g->kind == gobColumn ? static_cast<ColumnDefinition*>(g) : nullptr;
}

// Gives an empty text instead of null, so callers can measure or copy the result directly.
const char16_t* HolderText(const AttrExpr* holder) {
    return holder != nullptr && holder->text != nullptr ? holder->text : u"";
}

// Copies at most capacity characters, the terminator only when it fits.
void CopyCut(std::u16string_view text, char16_t* buffer, int32_t capacity) {
    // The capacity must not be negative, since the conversion would turn it into a huge size;
    // callers refuse anything below 1.
    size_t n = std::min(text.size(), size_t(capacity));
    for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
    if (n < size_t(capacity)) buffer[n] = 0;
}

// The separately kept text comes first; the compiled expression's own text serves only when there
// is none.
const char16_t* RuleText(const ColumnDesc& c) {
    if (c.validationText != nullptr) return c.validationText;
    return c.validation != nullptr && c.validation->text != nullptr ? c.validation->text : u"";
}

// True when a connection text names a password ("Password=", "PWD=" ...),
// so that a getter must not show it.
bool NamesPassword(std::u16string_view text) {
    std::u16string lower = text16::ToLower(text);
    // "passwd" needs its own test, as it contains neither of the other two words.
    return lower.find(u"password") != std::u16string::npos || lower.find(u"pwd") != std::u16string::npos ||
           lower.find(u"passwd") != std::u16string::npos;
}

}  // namespace

// Real columns are searched first, without regard to case, so a column wins over another object of
// the same name. 0 means not found, while -5 means that there is nothing to search or no name.
int GetColumnNumberOfName(LXInstance* instance, const char16_t* name) {
    TableData* table = TableOf(instance);
    if (table == nullptr || name == nullptr) return -5;
    std::u16string_view text(name);
    // The name ends after 49 characters or at the first TAB, whichever comes first, so "city", a
    // TAB and more text looks for "city".
    text = text.substr(0, std::min<size_t>(text.size(), 49));
    text = text.substr(0, std::min(text.size(), text.find(u'\t')));
    std::u16string key = text16::ToLower(text);
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& d = table->columns[c];
        if (d.name != nullptr && (d.flags & colFlagDeleted) == 0 && text16::ToLower(d.name) == key) return c;
    }
    if (instance->root == nullptr || instance->root->objectNames == nullptr) return 0;
    // The object names are searched with the lower-case key, the same one used for the columns.
    auto* gob = static_cast<LXGob*>(shHashFind(instance->root->objectNames, key));
    GobDefinition* object = gob != nullptr ? gob->definition : nullptr;
    if (object == nullptr) return 0;
    if (object->kind == gobCompute) {
        auto* compute = static_cast<ComputeDefinition*>(object);
        // Computed fields share the number space with columns and lie above 1000; a compute object
        // with a lower number is treated as not found.
        return compute->fieldNumber > 1000 ? compute->fieldNumber : 0;
    }
    return object->kind == gobColumn ? static_cast<ColumnDefinition*>(object)->column : 0;
}

// The hash is keyed by name, not by number, so this walks its entries until one fits; the cost
// grows with the number of named objects.
GobDefinition* GetComputedFieldObject(LXInstance* instance, int number) {
    if (instance == nullptr || number <= 1000 || instance->root == nullptr || instance->root->objectNames == nullptr)
        return nullptr;
    const shHash* names = instance->root->objectNames;
    for (shHashEntry* e = shHashFirst(names); e != nullptr; e = shHashNext(names, e)) {
        auto* gob = static_cast<LXGob*>(shHashEntryValue(e));
        GobDefinition* object = gob != nullptr ? gob->definition : nullptr;
        if (object != nullptr && object->kind == gobCompute && static_cast<ComputeDefinition*>(object)->fieldNumber == number)
            return object;
    }
    return nullptr;
}

int GetReportedColumnType(LXInstance* instance, int column) {
    TableData* table = TableOf(instance);
    if (table == nullptr) return -5;
    // Numbers above 1000 go to the computed fields before the slot check, which would refuse them
    // in a table with fewer slots.
    if (column > 1000) return GetComputedFieldType(instance, column);
    if (column < 1 || column >= table->slotCount) return -2;
    int type = table->columns[column].type;
    // Type 6 is reported as type 1, so callers can't tell the two apart; 2 to 5 and 10 to 13 are
    // passed on unchanged, and other types give -5.
    if (type == 1 || type == 6) return 1;
    if ((type >= 2 && type <= 5) || (type >= 10 && type <= 13)) return type;
    return -5;
}

int GetColumnBorderStyle(LXInstance* instance, int column) {
    TableData* table = TableOf(instance);
    if (table == nullptr) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    ColumnDefinition* object = ColumnObject(table, column);
    if (object == nullptr) return -4;
    // The border is an expression, so it is evaluated at each call; a column without one reports
    // 0.
    return object->border != nullptr ? EvalAttrLong(instance, object->border) : 0;
}

int SetColumnBorderStyle(LXInstance* instance, int column, int style) {
    TableData* table = TableOf(instance);
    if (table == nullptr || style < 0 || style > 6) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    ColumnDefinition* object = ColumnObject(table, column);
    if (object == nullptr) return -4;
    // The style number is turned into text and compiled because the object holds its border as an
    // expression: 2 becomes the expression "2".
    std::u16string text = text16::FromUtf8(std::to_string(style));
    AttrExpr* compiled = CompileReportExpression(instance, text.c_str(), opHolderLong);
    if (compiled == nullptr) return -7;
    // The old border is repainted away before the new one is drawn.
    RefreshObjectForRow(instance, object, -1, true);
    AttrExpr* old = object->border;
    object->border = compiled;
    // An expression with a sharedMark is left alone here; only an unmarked one is freed, and only
    // after the object points to the new one.
    if (old != nullptr && old->sharedMark == 0) FreeExprTree(instance, old);
    RefreshObjectForRow(instance, object, -1, true);
    return 0;
}

int GetColumnTypedExprText(LXInstance* instance, int column, char16_t* buffer, int32_t capacity) {
    TableData* table = TableOf(instance);
    if (table == nullptr || buffer == nullptr || capacity < 1) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    ColumnDefinition* object = ColumnObject(table, column);
    if (object == nullptr) return -4;
    CopyCut(HolderText(object->format), buffer, capacity);
    return 0;
}

// Counts characters without the terminator, so the getter needs a capacity one larger to write
// that as well. A column without a format gives 0.
int GetColumnTypedExprLength(LXInstance* instance, int column) {
    TableData* table = TableOf(instance);
    if (table == nullptr) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    ColumnDefinition* object = ColumnObject(table, column);
    if (object == nullptr) return -4;
    return int(std::u16string_view(HolderText(object->format)).size());
}

int SetColumnTypedExpr(LXInstance* instance, int column, const char16_t* text) {
    TableData* table = TableOf(instance);
    if (table == nullptr || text == nullptr) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    ColumnDefinition* object = ColumnObject(table, column);
    if (object == nullptr) return -2;
    AttrExpr* compiled = CompileReportExpression(instance, text, opHolderFormat);
    if (compiled == nullptr) return -7;
    // The compiled format takes the column's type with it; this must be set before the repaint
    // below can use the format.
    compiled->dataType = table->columns[column].type;
    AttrExpr* old = object->format;
    object->format = compiled;
    if (old != nullptr && old->sharedMark == 0) FreeExprTree(instance, old);
    RefreshObjectForRow(instance, object, -1, true);
    return 0;
}

// The rule is kept with the column's data and not with its visible object, so this works for a
// column that has no object.
int GetValidationRule(LXInstance* instance, int column, char16_t* buffer, int32_t capacity) {
    TableData* table = TableOf(instance);
    if (table == nullptr || buffer == nullptr || capacity < 1) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    CopyCut(RuleText(table->columns[column]), buffer, capacity);
    return 0;
}

int GetValidationRuleLength(LXInstance* instance, int column) {
    TableData* table = TableOf(instance);
    if (table == nullptr) return -5;
    if (column < 1 || column >= table->slotCount) return -2;
    return int(std::u16string_view(RuleText(table->columns[column])).size());
}

// A blank text removes the rule: nothing is compiled and both fields become null. Otherwise the
// expression and its text are both made first, and only then are the old pair freed, so a failure
// keeps the old rule complete.
int SetValidationRule(LXInstance* instance, int column, const char16_t* text) {
    TableData* table = TableOf(instance);
    if (table == nullptr || text == nullptr || instance->Flag3(lxFlag3NestedInstance)) return -5;
    if (column < 1 || column >= table->slotCount || instance->presentationStyle == lxStyleCrosstab) return -2;
    ColumnDesc& c = table->columns[column];
    AttrExpr* compiled = nullptr;
    char16_t* copy = nullptr;
    if (!text16::IsAllSpace(text)) {
        compiled = CompileReportExpression(instance, text, opHolderBoolean);
        if (compiled == nullptr) return -7;
        copy = shPoolStrDup(instance->pool, text);
        if (copy == nullptr) {
            // Nothing owns the new expression yet, so it must be freed before leaving.
            FreeExprTree(instance, compiled);
            return -5;
        }
    }
    if (c.validation != nullptr) FreeExprTree(instance, c.validation);
    if (c.validationText != nullptr) shPoolFree(instance->pool, c.validationText);
    c.validation = compiled;
    c.validationText = copy;
    return 0;
}

const char16_t* ReadableTransParam(LXInstance* instance, int index, int* rc) {
    TableData* table = TableOf(instance);
    // The run state is asked for only with data source 2 or 3; any other source ends in -5.
    DbRunState* state = table != nullptr && (table->dataSource == 2 || table->dataSource == 3)
                            ? DbRunStateOf(instance)
                            : nullptr;
    if (state == nullptr || index < 1 || index > 8) {
        *rc = -5;
        return nullptr;
    }
    *rc = 0;
    const char16_t* text = state->connectParams[index - 1];
    // Parameters 3 and 7 always read as empty, whatever they hold, and so does a text that names a
    // password. *rc is 0 in these cases too, so the caller can't tell a withheld value from an
    // empty one.
    if (text == nullptr || index == 3 || index == 7 || NamesPassword(text)) return u"";
    // This is the run state's own text and not a copy, so the caller must not free it.
    return text;
}

char16_t* GetMessageTextCopy(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    const char16_t* text = instance->eventArgs.text;
    // A missing text is copied as an empty one. The block comes from the report's pool and has to
    // be given back to that same pool.
    return shPoolStrDup(instance->pool, text != nullptr ? text : u"");
}

#include "definition/describe_modify.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/group_compute.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/lorvantine.h"
#include "definition/modify_create.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/object_aggregates.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "definition/taken_token.h"
#include "definition/report_syntax.h"
#include "definition/table_replace.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "platform/shr/hash.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

constexpr size_t kMaxName = 255;

bool ValueDisplayText(LXInstance* instance, const ExprNode* node, ExprType type, const EvalContext& ctx,
                      std::u16string* out);
bool FormatValue(LXInstance* instance, const void* value, int typeCode, std::u16string* out);

bool ModifyPunctFollows(SyntaxContext* ctx, std::u16string_view punct) {
    return lxmod::ParseModifyPunct(ctx, punct) != 0;
}

using Token = TakenToken;

// At most kMaxName characters, lower-cased.
std::u16string LowerName(std::u16string_view text) {
    return text16::ToLower(text.substr(0, std::min(text.size(), kMaxName)));
}

int TableColumnCount(const LXInstance* instance) {
    const TableData* t = instance->tableData;
    return t != nullptr ? t->slotCount - 1 : 0;
}

GobDefinition* ColumnObject(const LXInstance* instance, int column) {
    const TableData* t = instance->tableData;
    return t != nullptr && column >= 1 && column < t->slotCount ? t->columns[column].object : nullptr;
}

// A table column by name (from the column-name hash of the name table).
int ColumnByName(LXInstance* instance, const std::u16string& name) {
    if (instance->tableData == nullptr) return 0;
    if (instance->exprNames == nullptr) BuildExprNameTable(instance);
    ExprNameTable* names = instance->exprNames;
    if (names == nullptr || names->columnHash == nullptr) return 0;
    auto* entry = static_cast<ExprColumnEntry*>(shHashFind(names->columnHash, name));
    return entry != nullptr ? entry->column : 0;
}

LXGob* NamedObject(LXLorvantine* root, const std::u16string& name) {
    return root->objectNames != nullptr ? static_cast<LXGob*>(shHashFind(root->objectNames, name)) : nullptr;
}

// "#n" "." attribute at the start of a request: 0 when it does not start
// with a column number; -1 when the number is not a column of the table or
// no "." and attribute word follow; else the column number, with
// *attribute the word in lower case.
long long TakeColumnAttribute(SyntaxContext* ctx, std::u16string* attribute) {
    Token number(ctx, shLexerTake(ctx->lexer, shTokColumn));
    if (!number) return 0;
    size_t end = 0;
    long long n = text16::ToLong(number.Text(), &end);
    if (!shLexerPeekType(ctx->lexer, shTokPeriod) || end != number.Text().size() || n < 1 ||
        n > TableColumnCount(ctx->instance))
        return -1;
    Token word(ctx, shLexerTake(ctx->lexer, shTokWord));
    if (!word) return -1;
    *attribute = LowerName(word.Text());
    return n;
}

// An object's "attributes" answer (the output from start on) keeps only the
// names the object itself answers: some are answered only in one
// presentation style or edit style (lineremove in rich text, the inkedit
// names for an inkedit column), and a list should not offer what Describe
// then refuses.
template <typename Ask>
void KeepAnsweredNames(SyntaxContext* ctx, int32_t start, Ask ask) {
    if (ctx->outText == nullptr || ctx->outLength <= start) return;
    std::u16string listed(ctx->outText + start, size_t(ctx->outLength - start));
    std::u16string kept;
    size_t at = 0;
    if (!listed.empty() && listed[0] == u'\n') {
        kept = u"\n";
        at = 1;
    }
    bool first = true;
    while (at <= listed.size()) {
        size_t tab = listed.find(u'\t', at);
        if (tab == std::u16string::npos) tab = listed.size();
        std::u16string name = listed.substr(at, tab - at);
        at = tab + 1;
        if (name.empty()) continue;
        char16_t* savedText = ctx->outText;
        int32_t savedCapacity = ctx->outCapacity;
        int32_t savedLength = ctx->outLength;
        ctx->outText = nullptr;
        ctx->outCapacity = ctx->outLength = 0;
        bool answers = name == u"attributes" || ask(name.c_str()) == 0;
        if (ctx->outText != nullptr) shPoolFree(ctx->pool, ctx->outText);
        ctx->outText = savedText;
        ctx->outCapacity = savedCapacity;
        ctx->outLength = savedLength;
        if (!answers) continue;
        if (!first) kept += u'\t';
        kept += name;
        first = false;
    }
    ctx->outLength = start;
    AppendOut(ctx, kept);
}

// "#n" "." attribute: 0 when the request does not start with a column
// number; otherwise 1 with *status set.
int DescribeColumnByNumber(SyntaxContext* ctx, DescribeFound* found, int* status) {
    std::u16string attribute;
    long long n = TakeColumnAttribute(ctx, &attribute);
    if (n == 0) return 0;
    *status = 1;
    if (n < 0) return 1;
    LXInstance* instance = ctx->instance;
    found->object = ColumnObject(instance, int(n));
    found->column = int16_t(n);
    LXColumnGob column(instance, found->object);
    int32_t start = ctx->outLength;
    *status = column.DescribeAttribute(ctx, attribute.c_str(), int(n));
    if (*status == 0 && attribute == u"attributes") {
        KeepAnsweredNames(ctx, start, [&](const char16_t* name) { return column.DescribeAttribute(ctx, name, int(n)); });
    }
    return 1;
}

// A named object's Describe answers 0 for success; the report's own too.
int DescribeNamed(LXLorvantine* root, SyntaxContext* ctx, const std::u16string& word, DescribeFound* found) {
    size_t dot = word.find(u'.');
    std::u16string object = word.substr(0, dot);
    std::u16string attribute = word.substr(dot + 1);
    if (object == u"lorvantine") return root->Describe(ctx, attribute.c_str());
    if (LXGob* gob = NamedObject(root, object)) {
        found->object = gob->definition;
        found->column = 0;
        if (gob->definition != nullptr && gob->definition->kind == gobColumn)
            found->column = static_cast<ColumnDefinition*>(gob->definition)->column;
        int32_t start = ctx->outLength;
        int status = gob->Describe(ctx, attribute.c_str());
        if (status == 0 && attribute == u"attributes") {
            KeepAnsweredNames(ctx, start, [&](const char16_t* name) { return gob->Describe(ctx, name); });
        }
        return status;
    }
    if (int column = ColumnByName(root->instance, object)) {
        found->object = ColumnObject(root->instance, column);
        found->column = int16_t(column);
        // A table column that no object of that name shows answers for
        // itself, whatever object shows it under another name.
        LXColumnGob temporary(root->instance, nullptr);
        int32_t start = ctx->outLength;
        int status = temporary.DescribeAttribute(ctx, attribute.c_str(), column);
        if (status == 0 && attribute == u"attributes") {
            KeepAnsweredNames(ctx, start,
                              [&](const char16_t* name) { return temporary.DescribeAttribute(ctx, name, column); });
        }
        return status;
    }
    return 1;
}

}  // namespace

int ExecuteDescribe(LXLorvantine* root, SyntaxContext* ctx, DescribeFound* found) {
    DescribeFound scratch;
    if (found == nullptr) found = &scratch;
    if (root == nullptr || ctx == nullptr || ctx->lexer == nullptr) return 1;
    // A report that has not run yet has no object-name hash.
    if (root->objectNames == nullptr) root->BuildNameHashes();
    for (;;) {
        if (shLexerNextType(ctx->lexer) == shTokEnd) return 0;
        int status = 1;
        Token word(ctx, shLexerTake(ctx->lexer, shTokWord));
        if (!word) {
            if (DescribeColumnByNumber(ctx, found, &status) == 0) status = 1;
        } else {
            std::u16string name = LowerName(word.Text());
            if (name.find(u'.') != std::u16string::npos) {
                status = DescribeNamed(root, ctx, name, found);
            } else if (name == u"evaluate") {
                status = DescribeEvaluate(root, ctx);
            }
        }
        if (status != 0) {
            AppendOut(ctx, u"!");
            return status;
        }
    }
}

int DescribeEvaluate(LXLorvantine* root, SyntaxContext* ctx) {
    shLexer* lexer = ctx->lexer;
    if (!shLexerPeekType(lexer, shTokOpen)) return 1;
    Token expression(ctx, shLexerTake(lexer, shTokString));
    if (!expression || !ModifyPunctFollows(ctx, u",")) return 1;
    Token row(ctx, shLexerTake(lexer, shTokInteger));
    if (!row || !shLexerPeekType(lexer, shTokClose)) return 1;
    size_t end = 0;
    long long wanted = text16::ToLong(row.Text(), &end);
    if (end != row.Text().size()) wanted = INT32_MAX;  // too many digits: past the last row
    // The crosstab's displayed instance answers when there is one.
    LXInstance* instance = ctx->modify != nullptr && ctx->modify->outer != nullptr ? ctx->modify->outer : root->instance;
    std::u16string text(expression.Text());
    std::u16string answer;
    if (!EvaluateAtRow(instance, text.c_str(), wanted, &answer)) return 1;
    DescribeString(ctx, answer.c_str());
    return 0;
}

bool EvaluateAtRow(LXInstance* instance, const char16_t* text, long long row, std::u16string* answer) {
    if (instance == nullptr) return false;
    AttrExpr* holder = CompileReportExpression(instance, text, opHolderAny);
    if (holder == nullptr) return false;
    if (holder->tree == nullptr && holder->opcode == opHolderNumber) holder->numberCurrent = kExprNullNumber;
    // The type is the tree's before its aggregates turn into references.
    ExprType type = ExprResultType(holder->tree != nullptr ? holder->tree : holder);
    RegisterRunTimeAggregates(instance, holder);
    TableData* table = instance->tableData;
    int32_t rows = table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
    long long clamped = std::min<long long>(std::max<long long>(row, 1), std::max(rows, 1));
    EvalContext ctx{instance, table, int32_t(clamped - 1)};
    int32_t saved = table != nullptr ? table->currentRow : 0;
    if (table != nullptr) table->currentRow = ctx.row;
    bool ok = ValueDisplayText(instance, holder->tree != nullptr ? holder->tree : holder, type, ctx, answer);
    if (table != nullptr) table->currentRow = saved;
    FreeExprTree(instance, holder);
    return ok;
}

namespace {

// The display text of a value: numbers, dates and decimals in the report's
// default formats; false for a null value.
bool ValueDisplayText(LXInstance* instance, const ExprNode* node, ExprType type, const EvalContext& ctx,
                      std::u16string* out) {
    switch (type) {
    case exprString: {
        ExprString* s = EvalExprString(node, ctx);
        if (s == nullptr) return false;
        *out = ExprStringText(s);
        ReleaseEvalString(ctx, s);
        return true;
    }
    case exprBoolean: {
        int16_t b = EvalExprBool(node, ctx);
        if (b < 0) return false;
        *out = b != 0 ? u"true" : u"false";
        return true;
    }
    case exprDecimal: {
        shDecimal d{};
        EvalExprDecimal(&d, node, ctx);
        if (shDecimalIsNull(d)) return false;
        return FormatValue(instance, &d, 10, out);
    }
    case exprDate: case exprTime: {
        shDateTime d{};
        EvalExprDateTime(&d, node, ctx);
        if (shDateIsNull(d) && shTimeIsNull(d)) return false;
        return FormatValue(instance, &d, type == exprTime ? 5 : 3, out);
    }
    case exprNumber: {
        double v = EvalExprDouble(node, ctx);
        if (IsNullNumber(v)) return false;
        return FormatValue(instance, &v, 2, out);
    }
    default: return false;
    }
}

bool FormatValue(LXInstance* instance, const void* value, int typeCode, std::u16string* out) {
    char16_t* text = FormatItemText(instance, value, typeCode, nullptr);
    if (text == nullptr) return false;
    *out = text;
    shPoolFree(instance->pool, text);
    return true;
}

}  // namespace

void ModifySyntaxError(SyntaxContext* ctx) {
    if (ctx->errorHasReason) return;  // the request was understood but cannot be carried out
    ctx->firstError[0] = 0;
    ReportSyntaxError(ctx);
}

namespace {

// "#n" "." attribute "=" value: 0 when the request does not start with a
// column number; otherwise 1 with *status set.
int ModifyColumnByNumber(SyntaxContext* ctx, int* status) {
    std::u16string attribute;
    long long n = TakeColumnAttribute(ctx, &attribute);
    if (n == 0) return 0;
    *status = 1;
    if (n < 0 || !ModifyPunctFollows(ctx, u"=")) return 1;
    LXInstance* instance = ctx->instance;
    LXColumnGob column(instance, ColumnObject(instance, int(n)));
    *status = column.ModifyAttribute(ctx, attribute.c_str(), int(n));
    if (*status == 0 && instance->presentationStyle == lxStyleLabel) NoteModify(ctx, lxModifyLabelLayout);
    return 1;
}

// "*" "." attribute "=" value: the rest applied to every named object, each
// as a Modify of its own; the status -1 ends the walk with success.
int ModifyAllObjects(LXLorvantine* root, SyntaxContext* ctx, int* status) {
    int type = 0;
    shToken* star = shLexerTakeAny(ctx->lexer, &type);
    if (star == nullptr) return 0;
    std::u16string_view after = shLexerRemainder(ctx->lexer);
    if (type != shTokPunct || std::u16string_view(shTokenText(star)) != u"*" || after.empty() || after[0] != u'.' ||
        after.size() < 2) {
        if (!shLexerPushBack(ctx->lexer, star)) shTokenRelease(ctx->pool, star);
        return 0;
    }
    shTokenRelease(ctx->pool, star);
    std::u16string rest(after);
    Token consumed(ctx, shLexerTakeRest(ctx->lexer));
    std::vector<std::u16string> names;
    if (root->objectNames != nullptr)
        for (shHashEntry* e = shHashFirst(root->objectNames); e != nullptr; e = shHashNext(root->objectNames, e))
            names.emplace_back(shHashEntryKey(e));
    for (const std::u16string& name : names) {
        std::u16string request = name + rest;
        char16_t* error = ModifyInstance(root->instance, request.c_str());
        if (error != nullptr) shPoolFree(root->instance->pool, error);
    }
    *status = -1;
    return 1;
}

// Where in the word of a report request ("lorvantine." ...) a refusal
// that read nothing past the word points: at the attribute, after the
// prefix of a settings element or band that exists, else at that prefix.
size_t ReportNamePart(LXLorvantine* root, std::u16string_view attribute) {
    const size_t start = std::u16string_view(u"lorvantine.").size();
    size_t end = ElementPrefixEnd(attribute);
    if (end == std::u16string_view::npos || end + 1 >= attribute.size()) return start;
    bool known = false;
    LXObject* element = PrefixObject(root, attribute.substr(0, end), &known);
    return known && element != nullptr ? start + end + 1 : start;
}

int ModifyNamed(LXLorvantine* root, SyntaxContext* ctx, const std::u16string& word, size_t* namePart) {
    size_t dot = word.find(u'.');
    std::u16string object = word.substr(0, dot);
    std::u16string attribute = word.substr(dot + 1);
    LXInstance* instance = root->instance;
    *namePart = 0;
    if (object == u"lorvantine") {
        *namePart = ReportNamePart(root, attribute);
        return root->Modify(ctx, attribute.c_str());
    }
    if (LXGob* gob = NamedObject(root, object)) {
        if (!ModifyPunctFollows(ctx, u"=")) return 1;
        if (instance->presentationStyle == lxStyleLabel) NoteModify(ctx, lxModifyLabelLayout);
        return gob->Modify(ctx, attribute.c_str());
    }
    if (int column = ColumnByName(instance, object)) {
        if (!ModifyPunctFollows(ctx, u"=")) return 1;
        LXColumnGob temporary(instance, nullptr);
        return temporary.ModifyAttribute(ctx, attribute.c_str(), column);
    }
    return 1;
}

}  // namespace

namespace {

// The command words: create, table and destroy.
int RunModifyCommand(LXLorvantine* root, SyntaxContext* ctx, const std::u16string& word) {
    if (word == u"create") return CreateElement(root, ctx);
    if (word == u"destroy") return DestroyElement(root, ctx);
    if (word == u"table") return ReplaceTableCommand(root, ctx);
    return 1;
}

}  // namespace

int ExecuteModify(LXLorvantine* root, SyntaxContext* ctx) {
    if (root == nullptr || ctx == nullptr || ctx->lexer == nullptr) return 1;
    if (root->objectNames == nullptr) root->BuildNameHashes();
    for (;;) {
        if (shLexerNextType(ctx->lexer) == shTokEnd) return 0;
        int status = 1;
        Token word(ctx, shLexerTake(ctx->lexer, shTokWord));
        // A refusal that read nothing past the word points into the word:
        // at the part of the name that is refused.
        const int wordLine = shLexerLine(ctx->lexer);
        const int wordColumn = shLexerColumn(ctx->lexer);
        size_t namePart = 0;
        if (!word) {
            if (ModifyColumnByNumber(ctx, &status) == 0 && ModifyAllObjects(root, ctx, &status) == 0) status = 1;
        } else {
            std::u16string name = LowerName(word.Text());
            if (name.find(u'.') != std::u16string::npos) {
                status = ModifyNamed(root, ctx, name, &namePart);
            } else {
                // create, table and destroy build and remove whole elements.
                status = RunModifyCommand(root, ctx, name);
            }
        }
        if (ctx->modify != nullptr) ctx->modify->flags &= ~uint32_t(lxModifyCrosstabDefinition);
        if (ctx->modify != nullptr && (ctx->modify->flags & lxModifyStop) != 0) return 0;
        if (status > 0 && ctx->errorHasReason) return status;  // understood, but it cannot be carried out
        if (status > 0) {
            ctx->firstError[0] = 0;
            if (namePart > 0 && shLexerLine(ctx->lexer) == wordLine && shLexerColumn(ctx->lexer) == wordColumn) {
                ReportSyntaxErrorAt(ctx, wordLine, wordColumn + int(namePart));
            } else {
                ReportSyntaxError(ctx);
            }
            return status;
        }
        if (status < 0) return 0;
    }
}

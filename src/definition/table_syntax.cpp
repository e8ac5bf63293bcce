// The table element's Describe and written syntax.
#include <string>

#include "data/filter_text.h"
#include "data/item_store.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/describe_helpers.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/object_names.h"
#include "definition/report_relayout.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_base.h"

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// Null is treated as empty text, so callers for which a missing text differs from an empty one
// test the pointer before they call.
std::u16string Quoted(const char16_t* text) {
    return u"\"" + QuoteSyntaxText(text != nullptr ? text : u"") + u"\"";
}

// The result may be a view into *buffer (types 1 and 10) or into a literal, so the buffer must
// outlive it. A typed result ends in a blank, ready for the next attribute; a type without a case
// gives an empty view and no type is written.
std::u16string_view ColumnTypeText(const ColumnDesc& column, std::u16string* buffer) {
    switch (column.type) {
    case 1: {
        // The stored width is one more than the length in the syntax: width 21 is written as
        // type=char(20).
        std::string n = std::to_string(static_cast<long long>(column.width) - 1);
        *buffer = u"type=char(" + std::u16string(n.begin(), n.end()) + u") ";
        return *buffer;
    }
    case 2: return u"type=number ";
    case 3: return u"type=datetime ";
    case 4: return u"type=date ";
    case 5: return u"type=time ";
    case 6: return u"type=timestamp ";
    case 7: return u"type=blob ";
    case 10: {
        std::string n = std::to_string(int(column.decimals));
        *buffer = u"type=decimal(" + std::u16string(n.begin(), n.end()) + u") ";
        return *buffer;
    }
    case 11: return u"type=real ";
    case 12: return u"type=long ";
    case 13: return u"type=ulong ";
    default: return u"";
    }
}

// Tells whether a column name can be written without quotes. The name must not be null. "dept_id"
// and "a.b" pass; "2nd" fails on its first character and "Dept" on the lower-case comparison at
// the end.
bool IsPlainLowerWord(const char16_t* name) {
    std::u16string_view text = name;
    if (text.empty() || !(text16::IsAlpha(text[0]) || text[0] == u'_' || text[0] == u'$')) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool wordChar = text16::IsAlpha(c) || text16::IsDigit(c) || c == u'_' || c == u'$' || c == u'#';
        // A period counts only when a letter, digit or underscore follows: "a.b" passes, while
        // "a." and "a..b" do not.
        bool period = c == u'.' && i + 1 < text.size() &&
                      (text16::IsAlpha(text[i + 1]) || text16::IsDigit(text[i + 1]) || text[i + 1] == u'_');
        if (!wordChar && !period) {
            return false;
        }
    }
    return text16::ToLower(text) == text;
}

// Appends one column=( ... ) entry. It leaves the column unchanged and does not check the deleted
// flag, so the caller has to skip deleted slots.
void WriteColumn(SyntaxContext* ctx, const ColumnDesc& column) {
    AppendOut(ctx, u"column=(");
    // A computed column is written with its expression in place of a type. The compiled value's
    // text wins over the raw text, which serves when nothing was compiled.
    if (column.computeText != nullptr || column.compute != nullptr) {
        const char16_t* text = column.compute != nullptr ? column.compute->text : column.computeText;
        AppendOut(ctx, u"compute=" + Quoted(text) + u" ");
    } else {
        std::u16string buffer;
        AppendOut(ctx, ColumnTypeText(column, &buffer));
    }
    if ((column.flags & colFlagKey) != 0) AppendOut(ctx, u"key=yes ");
    if ((column.flags & colFlagIdentity) != 0) AppendOut(ctx, u"identity=yes ");
    if ((column.flags & colFlagUpdate) != 0) AppendOut(ctx, u"update=yes ");
    if ((column.flags & colFlagBinaryHex) != 0) AppendOut(ctx, u"binaryhex=yes ");
    // The flag is stored in the negative, so a column without it gets "yes". This attribute is
    // written in both cases, unlike the yes-only flags around it.
    AppendOut(ctx, (column.flags & colFlagNotInWhere) != 0 ? u"updatewhereclause=no " : u"updatewhereclause=yes ");
    if ((column.flags & colFlagCriteriaDialog) != 0) AppendOut(ctx, u"criteria.dialog=yes ");
    // Once a compiled validation exists its text decides alone: if that text is null, nothing is
    // written even when validationText is set.
    const char16_t* validation = column.validation != nullptr ? column.validation->text : column.validationText;
    if (validation != nullptr) AppendOut(ctx, u"validation=" + Quoted(validation) + u" ");
    const char16_t* message =
        column.validationMsg != nullptr ? column.validationMsg->text : column.validationMsgText;
    // An empty message is left out like a missing one, whereas an empty validation text above is
    // still written.
    if (message != nullptr && message[0] != 0) AppendOut(ctx, u"validationmsg=" + Quoted(message) + u" ");
    if (column.initial != nullptr) AppendOut(ctx, u"initial=" + Quoted(column.initial) + u" ");
    if (column.name != nullptr) {
        // A name that reads back as the same word is written bare; any other
        // (blanks, capitals kept from a string) is quoted so that it reads
        // back unchanged.
        AppendOut(ctx, u"name=");
        AppendOut(ctx, IsPlainLowerWord(column.name) ? std::u16string(column.name) : Quoted(column.name));
        AppendOut(ctx, u" ");
    }
    if (column.dbName != nullptr) {
        AppendOut(ctx, u"dbname=" + Quoted(column.dbName) + u" ");
    }
    // The code table is rebuilt from the values text (the run-time code
    // table is the data layer's and gives the same text).
    if (column.values != nullptr && column.values[0] != 0) {
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" values=" + Quoted(column.values) + u" ");
    }
    AppendOut(ctx, u" )");
    AppendOut(ctx, kLineEnd);
}

// Joins the sort keys with ", ", each key text followed directly by its direction word; a blank
// between the two has to come from SortDirectionWord. Pass escaped as true when the result goes
// between quotes in the syntax, false for a plain answer.
std::u16string SortText(const ExprSortList* sort, bool escaped) {
    std::u16string out;
    // ExprSortEntries is called with a non-const list; the entries are only read here.
    auto* list = const_cast<ExprSortList*>(sort);
    for (uint16_t i = 0; i < sort->count; ++i) {
        const ExprSortEntry& entry = ExprSortEntries(list)[i];
        // An entry without a key or key text adds an empty text but still keeps its place in the
        // list. Without a key it also gets its direction word, since the test for uncompiled text
        // needs a key.
        const char16_t* text = entry.key != nullptr && entry.key->text != nullptr ? entry.key->text : u"";
        if (i > 0) {
            out += u", ";
        }
        out += escaped ? QuoteSyntaxText(text) : std::u16string(text);
        if (entry.key != nullptr && (entry.key->flags & exprFlagPlainValue) != 0) {
            continue;  // a sort text that never compiled stands as it was written
        }
        out += SortDirectionWord(entry.direction);
    }
    return out;
}

// The order is that of the method array in the methods record, and MethodIndex returns the same
// places: 0 delete, 1 insert, 2 update. The three must change together.
const char16_t* const kMethodNames[3] = {u"delete", u"insert", u"update"};

}  // namespace

std::u16string WriteMethArgList(const MethodArgumentList* list) {
    return MethodArgumentsText(list, false);
}

// Appends the whole table( ... ) element and returns 1, or returns 0 with nothing written when the
// report has no table. It is not a pure read: the column ids are renumbered on the way.
int LXTable::WriteSyntax(SyntaxContext* ctx) {
    TableData* table = instance->tableData;
    if (table == nullptr) {
        return 0;
    }
    AppendOut(ctx, u"table(");
    int32_t position = 0;
    // Slot 0 is skipped, so columns start at slot 1 and slotCount counts one slot more than can
    // hold a column.
    for (int i = 1; i < table->slotCount; ++i) {
        ColumnDesc& column = table->columns[i];
        // Live columns are numbered without gaps and deleted ones get id 0. With slots 1 to 3 and
        // slot 2 deleted, the ids become 1, 0 and 2, the positions the columns will have in the
        // written text.
        if ((column.flags & colFlagDeleted) != 0) {
            column.id = 0;
            continue;
        }
        column.id = ++position;
        WriteColumn(ctx, column);
    }
    // Source 2 is a select, 3 a procedure and 4 unbound; for another value no source is written.
    // The text comes from the same SelectTextWithNames call that Describe uses.
    if (table->dataSource == 2 || table->dataSource == 3) {
        AppendOut(ctx, table->dataSource == 2 ? u" retrieve=" : u" procedure=");
        std::u16string select = SelectTextWithNames(instance, false);
        AppendOut(ctx, Quoted(select.c_str()));
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    } else if (table->dataSource == 4) {
        AppendOut(ctx, u" unbound = \"yes\"");
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    }
    if (table->language != nullptr) {
        AppendOut(ctx, u" language=" + Quoted(table->language));
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    }
    if (table->methods != nullptr) {
        for (int m : {1, 0, 2}) {  // insert, delete, update
            const UpdateMethod* method = table->methods->method[m];
            if (method == nullptr) {
                continue;
            }
            std::u16string name = kMethodNames[m];
            // Only type 1 is a stored procedure; other values are written as SQL, and Describe
            // answers by the same test.
            AppendOut(ctx, u" " + name + u".method.type = " + (method->type == 1 ? u"SP" : u"SQL"));
            AppendOut(ctx, u" " + name + u".method = " + Quoted(method->text));
            // An empty argument list is left out like a missing one.
            if (method->arguments != nullptr && method->arguments->count > 0) {
                AppendOut(ctx, u" " + name + u".method.arguments = " + WriteMethArgList(method->arguments));
            }
            AppendOut(ctx, kLineEnd);
        }
    }
    if (table->updateTable != nullptr) {
        // With an update table both settings are written even when they are zero; without one they
        // appear only if at least one of them is set.
        AppendOut(ctx, u" update=" + Quoted(table->updateTable) + u" updatewhere=");
        AppendOutNumber(ctx, table->updateWhere);
        AppendOut(ctx, table->updateKeyInPlace != 0 ? u" updatekeyinplace=yes" : u" updatekeyinplace=no");
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    } else if (table->updateWhere != 0 || table->updateKeyInPlace != 0) {
        // Set without an update table: kept, so that the source gives them back.
        AppendOut(ctx, u" updatewhere=");
        AppendOutNumber(ctx, table->updateWhere);
        AppendOut(ctx, table->updateKeyInPlace != 0 ? u" updatekeyinplace=yes" : u" updatekeyinplace=no");
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    }
    if (table->retrieveAsNeeded != 0) {
        AppendOut(ctx, u" retrieve.asneeded=yes");
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    }
    // Only disk storage is written. Describe answers "memory" for the other modes.
    if (table->itemStoreMode == 1) {
        AppendOut(ctx, u" data.storage=disk");
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    }
    if (table->arguments.count > 0) {
        // The list has its own parentheses around those of the arguments, so two arguments give
        // the form (("a", type), ("b", type)).
        AppendOut(ctx, u" arguments=(");
        for (uint16_t a = 0; a < table->arguments.count; ++a) {
            const TableArgument& arg = table->arguments.items[a];
            if (a > 0) {
                AppendOut(ctx, u", ");
            }
            AppendOut(ctx, u"(" + Quoted(arg.name) + u", ");
            AppendOut(ctx, ArgumentTypeWord(arg.type, arg.isList != 0));
            AppendOut(ctx, u")");
        }
        AppendOut(ctx, u")");
        AppendOut(ctx, kLineEnd);
    }
    if (table->sort != nullptr && table->sort->count > 0) {
        // The quotes are added by hand because SortText has already escaped the keys; passing the
        // result through Quoted would escape them twice.
        AppendOut(ctx, u" sort=\"" + SortText(table->sort, true) + u"\"");
        AppendOut(ctx, kLineEnd);
    }
    // A static crosstab's header data: without it the report could not
    // place its cells once it is read back.
    for (uint16_t i = 0; table->crosstabData != nullptr && i < table->crosstabDataCount; ++i) {
        // Empty entries are skipped but the index is written with the text, so a gap survives:
        // texts at 0 and 3 give crosstabdata(0) and crosstabdata(3).
        if (table->crosstabData[i] == nullptr) continue;
        AppendOut(ctx, u" crosstabdata(");
        AppendOutNumber(ctx, i);
        AppendOut(ctx, u")=" + Quoted(table->crosstabData[i]));
        AppendOut(ctx, kLineEnd);
    }
    if (table->filterExpression != nullptr) {
        // The table holds the filter as an untyped pointer, and the AttrExpr cast has to match
        // what was stored there. The source text of the expression is written.
        const auto* filter = static_cast<const AttrExpr*>(table->filterExpression);
        AppendOut(ctx, u" filter=" + Quoted(filter->text));
        AppendOut(ctx, kLineEnd);
        AppendOut(ctx, u" ");
    }
    AppendOut(ctx, u")");
    AppendOut(ctx, kLineEnd);
    return 1;
}

namespace {
// Declared ahead because Describe calls it before its definition. Both stand in the unnamed
// namespace of this source, so they are the same function.
int32_t CrosstabIndex(SyntaxContext* ctx, std::u16string_view attribute);
}  // namespace

// Returns 1 when an answer was given, 0 for a known attribute that has none here, and -1 for an
// unknown attribute or a malformed crosstab index. Only the part before a parenthesis is looked
// up; the parenthesis matters just to CROSSTABDATA and is ignored for the others.
int LXTable::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view text = attribute != nullptr ? attribute : u"";
    size_t paren = text.find(u'(');
    std::u16string_view name = text.substr(0, paren);
    uint16_t count = 0;
    const KeywordEntry* keywords = TableAttributeTable(&count);
    int32_t id = FindKeyword(name, keywords, count);
    // The test looks at the low 16 bits, so an id of 0xFFFF counts as not found just as -1 does.
    // Modify uses the same test.
    if (int16_t(id) < 0) {
        return -1;
    }
    TableData* table = instance->tableData;
    if (table == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    // DescribeText takes a pointer to terminated text, which a view does not promise, hence the
    // copy. Callers may pass a temporary string, since it lives until the call has returned.
    auto answer = [&](std::u16string_view value) {
        DescribeText(ctx, std::u16string(value).c_str());
        return 1;
    };
    // Null when there is no methods record or no such method in it; m is the place used by
    // kMethodNames.
    auto method = [&](int m) -> const UpdateMethod* {
        return table->methods != nullptr ? table->methods->method[m] : nullptr;
    };
    switch (id) {
    case 0: {  // ARGUMENTS
        if (table->arguments.count == 0) {
            return answer(u"?");
        }
        // One line per argument, with a tab between name and type: two arguments a and b give
        // "a<tab>type<newline>b<tab>type".
        std::u16string out;
        for (uint16_t a = 0; a < table->arguments.count; ++a) {
            if (a > 0) out += u"\n";
            out += table->arguments.items[a].name;
            out += u"\t";
            out += ArgumentTypeWord(table->arguments.items[a].type, table->arguments.items[a].isList != 0);
        }
        return answer(out);
    }
    case 2: {  // COLUMNS
        // A column without a name gets a new unique one first, which the
        // expression names then know too.
        bool named = false;
        for (int i = 1; i < table->slotCount; ++i) {
            ColumnDesc& column = table->columns[i];
            if ((column.flags & colFlagDeleted) == 0 && column.name == nullptr) {
                // This query can change the table: the new name stays on the column. Where no name
                // could be made the pointer remains null, and the list below shows an empty entry
                // for that column.
                column.name = MakeDefaultName(ctx, nullptr);
                named = named || column.name != nullptr;
            }
        }
        if (named) {
            BuildExprNameTable(instance);
        }
        std::u16string out;
        bool first = true;
        for (int i = 1; i < table->slotCount; ++i) {
            const ColumnDesc& column = table->columns[i];
            if ((column.flags & colFlagDeleted) != 0) continue;
            // The separator depends on what was already written and not on the slot number. With
            // slot 1 deleted and "a" and "b" after it, the answer is "a<tab>b" without a leading
            // tab.
            if (!first) out += u"\t";
            first = false;
            out += column.name != nullptr ? column.name : u"";
        }
        return answer(out);
    }
    case 3: {  // CROSSTABDATA(n)
        // The index is written in the attribute or follows as tokens of the
        // request; without one, the innermost level (0).
        long long index = 0;
        bool follows = ctx->lexer != nullptr && shLexerNextType(ctx->lexer) == shTokOpen;
        if (paren != std::u16string_view::npos || follows) {
            index = CrosstabIndex(ctx, text);
            if (index < 0) return -1;
        }
        // A well-formed index with no text behind it is answered with "?", while a malformed one
        // has already returned -1.
        if (table->crosstabData == nullptr || index < 0 || index >= table->crosstabDataCount ||
            table->crosstabData[index] == nullptr) {
            return answer(u"?");
        }
        return answer(table->crosstabData[index]);
    }
    case 5: return answer(table->itemStoreMode == 1 ? u"disk" : u"memory");
    case 6:
        if (table->filterExpression == nullptr) return answer(u"?");
        return answer(QuoteSyntaxText(static_cast<const AttrExpr*>(table->filterExpression)->text));
    case 7:
        if (table->dataSource != 3) return 0;
        return answer(QuoteSyntaxText(SelectTextWithNames(instance, false)));
    // The answer includes the surrounding quotes, unlike the select, filter and language answers,
    // which are only escaped. A missing method gives no answer at all.
    case 8: case 12: case 15: {
        const UpdateMethod* m = method(id == 8 ? 0 : id == 12 ? 1 : 2);
        if (m == nullptr) return 0;
        return answer(Quoted(m->text));
    }
    case 9: case 13: case 16: {
        const UpdateMethod* m = method(id == 9 ? 0 : id == 13 ? 1 : 2);
        if (m == nullptr || m->arguments == nullptr) return 0;
        DescribeUpdateArgs(ctx, m->arguments);
        return 1;
    }
    // A missing method answers "SQL" here, though its text and arguments give no answer.
    case 10: case 14: case 17: {
        const UpdateMethod* m = method(id == 10 ? 0 : id == 14 ? 1 : 2);
        return answer(m != nullptr && m->type == 1 ? u"SP" : u"SQL");
    }
    case 11: return answer(u"?");  // GRIDCOLUMNS: the grid style's list
    case 19:
        return answer(table->language != nullptr ? QuoteSyntaxText(table->language) : u"?");
    // These two ids give the escaped select text and 23 gives it unescaped. For an unbound table
    // 23 answers "?", while these return 0.
    case 22: case 26:
        if (table->dataSource != 2 || table->selectText == nullptr) return 0;
        return answer(QuoteSyntaxText(SelectTextWithNames(instance, false)));
    case 23:
        if (table->dataSource == 4) return answer(u"?");
        if (table->dataSource != 2) return 0;
        return answer(SelectTextWithNames(instance, false));
    case 24:
        if (table->sort == nullptr || table->sort->count == 0) return answer(u"?");
        return answer(SortText(table->sort, false));
    case 27:
        return answer(table->updateTable != nullptr ? QuoteSyntaxText(table->updateTable) : u"?");
    case 28:
        DescribeLong(ctx, table->updateWhere);
        return 1;
    case 29:
        DescribeYesNo(ctx, table->updateKeyInPlace != 0);
        return 1;
    default:
        return 0;  // COLUMN, DATA, RETRIEVE, UNBOUND, RETRIEVE.ASNEEDED, SORT.SEQUENCE, WORKCOLUMN
    }
}

namespace {

// Frees a replaced select text and its parameter list.
void FreeSelect(LXInstance* instance, char16_t* text, const TableArgumentList& params) {
    for (uint16_t i = 0; i < params.count; ++i) {
        shPoolFree(instance->pool, params.items[i].name);
    }
    shPoolFree(instance->pool, params.items);
    shPoolFree(instance->pool, text);
}

// A new select or procedure text: the old text and parameters stay in place
// when the new one names a parameter that is no retrieval argument.
int ModifySelect(SyntaxContext* ctx, TableData* table, int16_t kind) {
    // The old text and parameters are kept in local copies until the outcome is known: success
    // frees them, failure puts them back. The parameter list is copied shallowly, so both copies
    // point at the same items until then.
    char16_t* text = lxmod::ParseModifyString(ctx);
    if (text == nullptr) {
        return 0;
    }
    char16_t* oldText = table->selectText;
    TableArgumentList oldParams = table->sqlParameters;
    bool ok = SetSelectText(ctx->instance, table, text);
    // The parsed text is freed on both outcomes, so this relies on SetSelectText storing a copy of
    // its own.
    shPoolFree(ctx->instance->pool, text);
    if (!ok) {
        // A changed pointer means that a new text was installed before the refusal, and it must be
        // freed before the old one returns. With an unchanged pointer a free would destroy the
        // text about to be kept.
        if (table->selectText != oldText) {
            FreeSelect(ctx->instance, table->selectText, table->sqlParameters);
        }
        table->selectText = oldText;
        table->sqlParameters = oldParams;
        return 0;
    }
    FreeSelect(ctx->instance, oldText, oldParams);
    // The kind changes only after the text was accepted, so setting PROCEDURE on a select report
    // also turns its source from 2 into 3.
    table->dataSource = kind;
    // A crosstab generated from this report regenerates from its kept base
    // record with the new source.
    RegenerateFromCrosstabBase(ctx->instance);
    return 1;
}

// Replaces a text field with a string value.
int ModifyText(SyntaxContext* ctx, char16_t** field) {
    // The new value is parsed before the old one is freed, so a bad value leaves the field as it
    // was. The field takes over the parsed string, which is why it is not freed here.
    char16_t* text = lxmod::ParseModifyString(ctx);
    if (text == nullptr) {
        return 0;
    }
    shPoolFree(ctx->instance->pool, *field);
    *field = text;
    return 1;
}

// A word or a string, lower-cased; false when neither follows.
bool TakeLowerWordOrString(SyntaxContext* ctx, std::u16string* out) {
    // Both spellings are accepted, so data.storage=disk and data.storage="disk" mean the same.
    shToken* token = shLexerTake(ctx->lexer, shTokWord);
    if (token == nullptr) {
        token = shLexerTake(ctx->lexer, shTokString);
    }
    if (token == nullptr) {
        return false;
    }
    *out = text16::ToLower(shTokenText(token));
    // The lower-cased copy is made before the token is given back. Tokens belong to ctx->pool,
    // whereas the table's texts belong to the instance's pool.
    shTokenRelease(ctx->pool, token);
    return true;
}

// Frees a method-argument list that a new one replaces (the expressions of
// expression arguments included).
void FreeMethodArguments(SyntaxContext* ctx, MethodArgumentList* list) {
    // A method may have no arguments yet, so null is accepted.
    if (list == nullptr) {
        return;
    }
    shPool* pool = ctx->instance->pool;
    for (uint16_t i = 0; i < list->count; ++i) {
        MethodArgument& arg = list->items[i];
        // What an argument owns goes first, then the item array, then the list record, because the
        // later ones hold the pointers to the earlier ones.
        FreeExpression(ctx, arg.expression);
        shPoolFree(pool, arg.text);
        shPoolFree(pool, arg.name);
    }
    shPoolFree(pool, list->items);
    shPoolFree(pool, list);
}

// The highest crosstab data index a request may set (the source accepts
// the same range).
constexpr int32_t kMaxCrosstabIndex = 999;

// The index of CROSSTABDATA(n): written in the attribute text, or as the
// next tokens of the request; -1 when missing or out of range.
int32_t CrosstabIndex(SyntaxContext* ctx, std::u16string_view attribute) {
    size_t open = attribute.find(u'(');
    if (open != std::u16string_view::npos) {
        std::u16string_view inner = attribute.substr(open + 1);
        size_t close = inner.find(u')');
        // The closing parenthesis must be the last character: "(2)" is accepted, "(2)x" is not.
        if (close == std::u16string_view::npos || close + 1 != inner.size()) {
            return -1;
        }
        inner = inner.substr(0, close);
        while (!inner.empty() && text16::IsSpace(inner.front())) inner.remove_prefix(1);
        while (!inner.empty() && text16::IsSpace(inner.back())) inner.remove_suffix(1);
        size_t end = 0;
        long long n = text16::ToLong(inner, &end);
        // The whole inner text must be a number. From "( 12 )" the blanks are trimmed and 12 is
        // returned; "()" fails as empty and "2x" because the conversion stops before the end.
        if (inner.empty() || end != inner.size() || n < 0 || n > kMaxCrosstabIndex) {
            return -1;
        }
        return int32_t(n);
    }
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
        return -1;
    }
    shToken* number = shLexerTake(ctx->lexer, shTokInteger);
    if (number == nullptr) {
        return -1;
    }
    std::u16string_view digits = shTokenText(number);
    size_t end = 0;
    // At most nine digits are converted, which keeps the value far from overflow; a longer number
    // becomes -1, even one with leading zeros.
    long long n = digits.size() <= 9 ? text16::ToLong(digits, &end) : -1;
    bool whole = end == digits.size();
    shTokenRelease(ctx->pool, number);
    // The closing parenthesis is checked last. Tokens taken before a refusal are not put back.
    if (!whole || n < 0 || n > kMaxCrosstabIndex || !shLexerPeekType(ctx->lexer, shTokClose)) {
        return -1;
    }
    return int32_t(n);
}

// CROSSTABDATA(n)="text": the text at the index (the array grows; an old
// text is freed). Refused while the request changes a crosstab's definition
// on behalf of its displayed instance.
int ModifyCrosstabData(SyntaxContext* ctx, TableData* table, std::u16string_view attribute) {
    if (ctx->modify != nullptr && ctx->modify->outer != nullptr) {
        return 0;
    }
    int32_t index = CrosstabIndex(ctx, attribute);
    // The order follows the request: index, equals sign, text. The table is touched only after all
    // three were read.
    if (index < 0 || lxmod::ParseModifyEquals(ctx) == 0) {
        return 0;
    }
    char16_t* text = lxmod::ParseModifyString(ctx);
    if (text == nullptr) {
        return 0;
    }
    LXInstance* instance = ctx->instance;
    // The array grows just far enough for the index: with 2 entries and index 5 it gets room for
    // 6, and entries 2 to 5 are set to null.
    if (index >= table->crosstabDataCount) {
        size_t bytes = sizeof(char16_t*) * size_t(index + 1);
        auto* grown = static_cast<char16_t**>(table->crosstabData != nullptr
                                                  ? shPoolRealloc(instance->pool, table->crosstabData, bytes)
                                                  : shPoolAllocZero(instance->pool, bytes));
        // The table's pointer and count are updated only after the growth succeeded, so on failure
        // just the new text has to be freed.
        if (grown == nullptr) {
            shPoolFree(instance->pool, text);
            return 0;
        }
        // Growing an existing array does not promise cleared entries. They must be null because
        // the entry at the index is freed below and because WriteSyntax and Describe take null as
        // "no text".
        for (int32_t i = table->crosstabDataCount; i <= index; ++i) {
            grown[i] = nullptr;
        }
        table->crosstabData = grown;
        // The index limit of 999 keeps the count at 1000 or less, so it fits the 16-bit field.
        table->crosstabDataCount = uint16_t(index + 1);
    }
    shPoolFree(instance->pool, table->crosstabData[index]);
    table->crosstabData[index] = text;
    RelayoutReport(instance);
    return 1;
}

// The update method of an attribute name ("DELETE...", "INSERT...",
// "UPDATE...") by its place in the methods record.
int MethodIndex(std::u16string_view name) {
    // Expects the upper-case spelling of the keyword table, period included. Whatever has neither
    // prefix counts as update, so callers must test the name first.
    if (name.starts_with(u"DELETE.")) return 0;
    if (name.starts_with(u"INSERT.")) return 1;
    return 2;
}

}  // namespace

// Returns 1 when the change was made and 0 when it was refused; unlike Describe it does not tell
// an unknown attribute apart.
int LXTable::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    TableData* table = instance->tableData;
    uint16_t count = 0;
    const KeywordEntry* keywords = TableAttributeTable(&count);
    std::u16string_view requested = attribute != nullptr ? attribute : u"";
    int32_t id = FindKeyword(requested.substr(0, requested.find(u'(')), keywords, count);
    if (int16_t(id) < 0 || table == nullptr) {
        return 0;
    }
    // The id is turned back into the keyword table's own name, so that the comparisons below work
    // on that spelling and not on the text as requested.
    std::u16string_view name = keywords[0].name;
    for (uint16_t i = 0; i < count; ++i) {
        if (keywords[i].id == id) {
            name = keywords[i].name;
            break;
        }
    }
    // Handled before the equals sign is read, because the index may still stand as tokens between
    // the name and the sign.
    if (name == u"CROSSTABDATA") {
        return ModifyCrosstabData(ctx, table, requested);
    }
    if (requested.find(u'(') != std::u16string_view::npos) {
        return 0;  // only crosstab data takes an index
    }
    if (lxmod::ParseModifyEquals(ctx) == 0) {
        return 0;
    }
    if (name == u"SELECT") {
        return ModifySelect(ctx, table, 2);
    }
    if (name == u"PROCEDURE") {
        return ModifySelect(ctx, table, 3);
    }
    if (name == u"LANGUAGE") {
        return ModifyText(ctx, &table->language);
    }
    if (name == u"UPDATE" || name == u"UPDATETABLE") {
        return ModifyText(ctx, &table->updateTable);
    }
    if (name == u"UPDATEWHERE") {
        int32_t mode = 0;
        // Only modes 0 to 2 are stored; with 3 the old mode stays.
        if (lxmod::ParseModifyInt(ctx, &mode) == 0 || mode < 0 || mode > 2) {
            return 0;
        }
        table->updateWhere = int16_t(mode);
        return 1;
    }
    if (name == u"UPDATEKEYINPLACE") {
        // Zero is a valid value, so failure is reported through err and not through the result.
        int16_t err = 0;
        int flag = lxmod::ParseModifyBool(ctx, &err);
        if (err != 0) {
            return 0;
        }
        table->updateKeyInPlace = int16_t(flag != 0 ? 1 : 0);
        return 1;
    }
    if (name == u"DATA.STORAGE") {
        std::u16string word;
        if (!TakeLowerWordOrString(ctx, &word) || (word != u"memory" && word != u"disk")) {
            return 0;
        }
        return SetItemStoreMode(instance, word == u"disk" ? 1 : 0) == 1 ? 1 : 0;
    }
    if (name == u"DELETE.METHOD" || name == u"INSERT.METHOD" || name == u"UPDATE.METHOD") {
        // A method's text can be set only once its record exists. Setting the method's type below
        // creates the record, so for a new method the type has to come first.
        UpdateMethod* method = table->methods != nullptr ? table->methods->method[MethodIndex(name)] : nullptr;
        return method != nullptr ? ModifyText(ctx, &method->text) : 0;
    }
    // Names that begin with UPDATEWHERE are kept out because MethodIndex would take them for the
    // update method.
    if (name.ends_with(u".TYPE") && !name.starts_with(u"UPDATEWHERE")) {
        std::u16string word;
        if (!TakeLowerWordOrString(ctx, &word) || (word != u"sql" && word != u"sp")) {
            return 0;
        }
        // A methods record made here stays on the table even if the next allocation fails; its
        // entries are then null, which Describe and WriteSyntax test for.
        if (table->methods == nullptr) {
            table->methods = static_cast<UpdateMethods*>(shPoolAllocZero(instance->pool, sizeof(UpdateMethods)));
            if (table->methods == nullptr) {
                return 0;
            }
        }
        // A reference to the slot itself, so that the assignment below stores the new record in
        // the table. Its text is null until it is set, and Quoted writes that as empty text.
        UpdateMethod*& method = table->methods->method[MethodIndex(name)];
        if (method == nullptr) {
            method = static_cast<UpdateMethod*>(shPoolAllocZero(instance->pool, sizeof(UpdateMethod)));
            if (method == nullptr) {
                return 0;
            }
        }
        method->type = int16_t(word == u"sp" ? 1 : 0);
        return 1;
    }
    if (name == u"FILTER") {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) {
            return 0;
        }
        std::u16string why;
        int result = SetFilterText(instance, text, &why);
        shPoolFree(instance->pool, text);
        // A negative result is a refusal, reported with its reason; zero and above count as
        // success. The parsed text can be freed before this because the message is built from the
        // result code and why alone.
        if (result < 0) ReportModifyError(ctx, text16::FromUtf8(FilterRefusal(result, why)));
        return result >= 0 ? 1 : 0;
    }
    if (name == u"SORT") {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) {
            return 0;
        }
        int result = SetSortSpec(instance, text);
        shPoolFree(instance->pool, text);
        // Only 1 is success here, unlike the filter above, where zero also passes.
        return result == 1 ? 1 : 0;
    }
    if (name.ends_with(u".ARGUMENTS")) {
        UpdateMethod* method = table->methods != nullptr ? table->methods->method[MethodIndex(name)] : nullptr;
        if (method == nullptr) {
            return 0;
        }
        MethodArgumentList* list = ParseMethArgList(ctx);
        if (list == nullptr) {
            return 0;
        }
        // The new list is parsed and its columns are resolved before the old one is freed, so a
        // list that does not parse leaves the method's arguments in place.
        ResolveArgumentColumns(table, list);
        FreeMethodArguments(ctx, method->arguments);
        method->arguments = list;
        return 1;
    }
    // Attributes that are known but have no branch above end here and are refused, with their
    // equals sign already read.
    return 0;
}

// Returns a copy because the view may point into the local buffer, which ends with this call. The
// text keeps its trailing blank, as in "type=long ".
std::u16string ColumnTypeSyntax(const ColumnDesc& column) {
    std::u16string buffer;
    return std::u16string(ColumnTypeText(column, &buffer));
}

/*
 * Builds the texts that describe code tables, method arguments, select statements and attribute
 * lists. Most of it works on std::u16string and touches the SyntaxContext only in thin wrappers,
 * which hand the finished text to DescribeText or copy it into the instance pool.
 * DescribeAttributeNames instead appends straight to the context's output, so its result depends
 * on what is already there and on the order in which tables are passed.
 */
#include "definition/describe_helpers.h"

#include "platform/shr/code_table_text.h"
#include "data/select_criteria.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// A null text is written as an empty pair of quotes.
std::u16string Quoted(const char16_t* text) {
    return u"\"" + QuoteSyntaxText(text != nullptr ? text : u"") + u"\"";
}

// The text of an expression argument. Describe writes it as it writes any
// value; a text that never compiled is held by an untyped constant, which
// that writer does not answer, so its text is written the same way as a
// compiled one's.
std::u16string ExpressionText(const MethodArgument& arg, bool describe) {
    const AttrExpr* value = arg.expression;
    // The compiled expression's own text wins; the argument's text is used only when there is no
    // expression or it carries no text.
    const char16_t* text = value != nullptr && value->text != nullptr ? value->text : arg.text;
    if (!describe) {
        return Quoted(text);
    }
    std::u16string answer = DescribeValueText(value);
    // An answer of "?" is taken as no answer, unless the source text is itself "?".
    if (answer == u"?" && text != nullptr && std::u16string_view(text) != u"?") {
        // A plain text goes in as it stands. One that holds ?, !, TAB or a line feed, or starts
        // with a quote, gets quotes of its own and a ~ before each inner quote: a"b? becomes
        // "a~"b?". The outer quotes are added to either form at the end.
        bool plain = std::u16string_view(text).find_first_of(u"?!\t\n") == std::u16string_view::npos &&
                     text[0] != u'"';
        if (plain) {
            answer = text;
        } else {
            answer = u"\"";
            for (const char16_t* p = text; *p != 0; ++p) {
                if (*p == u'"') answer.push_back(u'~');
                answer.push_back(*p);
            }
            answer.push_back(u'"');
        }
    }
    return u"\"" + answer + u"\"";
}

}  // namespace

std::u16string CodeTableText(const ColumnDesc& column) {
    if (column.values == nullptr) {
        return {};
    }
    return WriteCodeTableText(ParseCodeTableText(column.values));
}

bool DescribeCodeTable(SyntaxContext* ctx, const ColumnDesc& column) {
    std::u16string text = CodeTableText(column);
    if (text.empty()) {
        return false;
    }
    DescribeText(ctx, text.c_str());
    return true;
}

std::u16string MethodArgumentsText(const MethodArgumentList* args, bool describe) {
    std::u16string out = u"( ";
    for (uint16_t i = 0; args != nullptr && i < args->count; ++i) {
        const MethodArgument& arg = args->items[i];
        out += u"( " + Quoted(arg.name) + u", ";
        switch (arg.kind) {
        case 1:
            out += u"COLUMN=(" + Quoted(arg.text) + u", ";
            // Any other source or direction leaves its place empty but keeps the comma, so the
            // positions stay fixed.
            out += arg.valueSource == 4 ? u"ORIG" : arg.valueSource == 5 ? u"NEW" : u"";
            out += u", ";
            out += arg.direction == 1 ? u"IN" : arg.direction == 2 ? u"OUT" : arg.direction == 3 ? u"INOUT" : u"";
            out += u")), ";
            break;
        case 2:
            out += u"COMPUTE=(" + Quoted(arg.text) + u")), ";
            break;
        case 3:
            out += u"EXPRESSION=(" + ExpressionText(arg, describe) + u")), ";
            break;
        default:
            out += u"UNUSED), ";
            break;
        }
    }
    // Each argument ends in a comma and a space, which are cut here. With no arguments the two
    // characters cut are the opening "( ".
    out.resize(out.size() - 2);
    out += u" )";
    return out;
}

void DescribeUpdateArgs(SyntaxContext* ctx, const MethodArgumentList* args) {
    DescribeText(ctx, MethodArgumentsText(args, true).c_str());
}

std::u16string SelectTextWithNames(LXInstance* instance, bool withCriteria, bool* present) {
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Reported apart from the result, because a select text that exists but is empty also returns
    // an empty string.
    if (present != nullptr) {
        *present = table != nullptr && table->selectText != nullptr;
    }
    if (table == nullptr || table->selectText == nullptr) {
        return {};
    }
    std::u16string select = table->selectText;
    if (withCriteria) {
        // The where criteria go in before the sort, since SQL wants WHERE ahead of ORDER BY.
        select = AddWhereToSelect(instance, select);
        select = AddOrderByToSelect(instance, select);
    }
    // Each placeholder stands for the SQL parameter of its place in the
    // table's parameter list (a parameter written twice has two entries).
    std::u16string out;
    out.reserve(select.size());
    uint16_t next = 0;
    for (char16_t c : select) {
        // Character code 1 marks a placeholder. With three marks and two parameters, the third
        // mark stays in the text unchanged. A parameter without a name still uses up its entry and
        // writes nothing.
        if (c == char16_t(1) && next < table->sqlParameters.count) {
            const char16_t* name = table->sqlParameters.items[next++].name;
            out += name != nullptr ? name : u"";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

char16_t* BuildSelectText(SyntaxContext* ctx, bool withCriteria) {
    bool present = false;
    std::u16string text = SelectTextWithNames(ctx->instance, withCriteria, &present);
    if (!present) {
        return nullptr;
    }
    return shPoolStrDup(ctx->instance->pool, text);
}

void DescribeAttributeNames(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, bool first,
                            const char16_t* prefix) {
    if (first && ctx->outText != nullptr) {
        AppendOut(ctx, u"\n");
    }
    // Cleared only once a name is written, so skipped entries at the start of the table leave no
    // stray TAB.
    bool lead = first;
    bool prefixed = prefix != nullptr && prefix[0] != 0;
    for (uint16_t i = 0; table != nullptr && i < count; ++i) {
        if (table[i].flag == 0) {
            continue;
        }
        std::u16string name;
        // This name ignores the caller's prefix: with any non-empty prefix it comes out as
        // "tree.leaf.treenodeiconname".
        if (prefixed && text16::EqualNoCase(table[i].name, u"treenodeiconname")) {
            name = u"Tree.Leaf.TreeNodeIconName";
        } else if (prefixed) {
            name = std::u16string(prefix) + table[i].name;
        } else {
            name = table[i].name;
        }
        if (!lead) {
            AppendOut(ctx, u"\t");
        }
        lead = false;
        AppendOut(ctx, text16::ToLower(name));
    }
}

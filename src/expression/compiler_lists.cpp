// Lists of expressions (holder kind 182), sort lists and the display width
// estimate of compiled trees.
#include <algorithm>
#include <vector>

#include "expression/compiler_internal.h"
#include "expression/expr_compiler.h"
#include "expression/expr_tree.h"
#include "expression/expr_walk.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || text16::IsSpace(c); }

// Trailing commas are cut along with trailing blanks, but a leading comma stays: " a , " gives
// "a". The result is a view into the same text, not a copy.
std::u16string_view TrimItem(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == u',')) text.remove_suffix(1);
    return text;
}

// The source text of what the parser consumed since `before`.
std::u16string_view ConsumedSince(ExprParser& p, std::u16string_view before) {
    // Works by lengths alone: with 10 characters left before and 4 left now, the first 6 were
    // consumed. The min keeps the unsigned subtraction from wrapping, so a longer remainder gives
    // an empty view.
    std::u16string_view after = shLexerRemainder(p.lexer);
    return before.substr(0, before.size() - std::min(before.size(), after.size()));
}

// One list item: a complete expression wrapped in its typed holder.
AttrExpr* ParseItem(ExprParser& p, std::u16string_view* text) {
    std::u16string_view before = shLexerRemainder(p.lexer);
    ExprNode* tree = ParseFullExpression(p);
    if (!tree) {
        // Only the first error is kept, so 8 takes effect just when the parse failed without
        // setting one of its own.
        SetParseError(p, 8);
        return nullptr;
    }
    // Later walks such as Width recurse once per tree level, so this limit also bounds their stack
    // use.
    if (ExprTreeDepth(tree, kExprMaxTreeDepth) > kExprMaxTreeDepth) {
        SetParseError(p, 8);
        return nullptr;
    }
    *text = TrimItem(ConsumedSince(p, before));
    return NewHolderFor(p, tree, ExprResultType(tree), *text);
}

// The count fits 16 bits because ParseExpressionList stops at kExprMaxItems. When the text copy
// fails the list is not released here; it stays among the parser's tracked blocks, which are freed
// when the compile fails.
AttrExprList* MakeList(ExprParser& p, std::u16string_view text, const std::vector<AttrExpr*>& items) {
    auto* list = static_cast<AttrExprList*>(p.NewNode(opHolderList, items.size()));
    if (!list) return nullptr;
    list->text = p.Dup(text);
    list->count = static_cast<uint16_t>(items.size());
    std::copy(items.begin(), items.end(), AttrExprListItems(list));
    return list->text ? list : nullptr;
}

}  // namespace

// Parses items until the end token or the first error. Null with errorId still 0 means the text
// held no items, so a caller has to look at errorId to tell that from a failure.
AttrExprList* ParseExpressionList(ExprParser& p, std::u16string_view text) {
    std::vector<AttrExpr*> items;
    while (!p.errorId && NextTokenType(p) != shTokEnd) {
        // Checked before parsing, so 65535 items are accepted and the start of another one sets
        // error 8.
        if (items.size() >= kExprMaxItems) {
            SetParseError(p, 8);
            break;
        }
        std::u16string_view itemText;
        AttrExpr* item = ParseItem(p, &itemText);
        if (!item) break;
        items.push_back(item);
        // The result is ignored: this loop demands no comma between items and accepts one after
        // the last.
        MatchKeyword(p, u",", true);
    }
    if (p.errorId || items.empty()) return nullptr;
    AttrExprList* list = MakeList(p, text, items);
    if (list) {
        // The first item alone decides the result type of the whole list; the types of later items
        // are not compared with it.
        p.names->resultType = ResultTypeCode(ExprResultType(items[0]));
        p.names->width = 0;
    }
    return list;
}

// ---- Sort lists ---------------------------------------------------------------------

namespace {

// The direction a word gives after a sort key, or -1 for another word.
int DirectionOf(std::u16string_view w) {
    // Case is ignored, so "DESC" gives 1 just as "desc" does. The answer is stored as it is in the
    // entry's direction byte.
    for (const char16_t* a : {u"a", u"Ascending", u"asc", u"i", u"ai"})
        if (text16::EqualNoCase(w, a)) return 0;
    for (const char16_t* d : {u"d", u"Descending", u"desc", u"di"})
        if (text16::EqualNoCase(w, d)) return 1;
    if (text16::EqualNoCase(w, u"s") || text16::EqualNoCase(w, u"as")) return 2;
    if (text16::EqualNoCase(w, u"ds")) return 3;
    return -1;
}

}  // namespace

// A null result is not always a failure: a run that ends without keys or errors, and a good text
// with keep false, both return null with lastError 0. The error text is written only when the
// compile fails after opening.
ExprSortList* CompileSortList(ExprNameTable* names, bool keep, std::u16string* error) {
    if (!names || !names->text) return nullptr;
    names->lastError = 0;
    ExprParser p(names);
    if (!p.Open(names->text)) return nullptr;
    std::vector<ExprSortEntry> entries;
    while (!p.errorId && NextTokenType(p) != shTokEnd) {
        if (entries.size() >= kExprMaxItems) {
            SetParseError(p, 8);
            break;
        }
        std::u16string_view before = shLexerRemainder(p.lexer);
        ExprNode* tree = ParseFullExpression(p);
        if (!tree) {
            SetParseError(p, 8);
            break;
        }
        if (ExprTreeDepth(tree, kExprMaxTreeDepth) > kExprMaxTreeDepth) {
            SetParseError(p, 8);
            break;
        }
        // The key's text is what the expression itself took: a direction
        // word after it is written back from the entry's direction.
        std::u16string_view keyText = TrimItem(ConsumedSince(p, before));
        ExprType type = ExprResultType(tree);
        if (type != exprString && type != exprNumber && type != exprBoolean && type != exprTime &&
            type != exprDate && type != exprDecimal) {
            SetParseError(p, 29);
            break;
        }
        int direction = 0;
        // Without a direction word the key gets 0, so "Total desc, Name" yields directions 1 and
        // 0. Any other word is pushed back and left for the next round to parse as the start of a
        // new key.
        if (shToken* word = TakeToken(p, shTokWord)) {
            int d = DirectionOf(TokenText(word));
            if (d >= 0) {
                direction = d;
                DropToken(p, word);
            } else {
                PushBackToken(p, word);
            }
        }
        AttrExpr* key = NewHolderFor(p, tree, type, keyText);
        if (!key) break;
        entries.push_back(ExprSortEntry{key, static_cast<uint8_t>(direction)});
        MatchKeyword(p, u",", true);
    }
    p.Close();
    ExprSortList* list = nullptr;
    if (!p.errorId && !entries.empty()) {
        // Header and entries share one block, which is why FreeSortList frees the list with a
        // single call. If memory is short, Alloc sets error 8 and the branch below reports it.
        list = static_cast<ExprSortList*>(p.Alloc(sizeof(ExprSortList) + entries.size() * sizeof(ExprSortEntry)));
        if (list) {
            list->count = static_cast<uint16_t>(entries.size());
            std::copy(entries.begin(), entries.end(), ExprSortEntries(list));
        }
    }
    if (p.errorId || !list) {
        names->lastError = static_cast<int16_t>(p.errorId);
        if (error) *error = p.errorText;
        p.FreeAll();
        return nullptr;
    }
    // Forgets the blocks without freeing them: from here the list owns its keys. This has to come
    // before FreeSortList, or the parser would still track blocks already freed.
    p.blocks.clear();
    if (!keep) {
        FreeSortList(names, list);
        return nullptr;
    }
    return list;
}

// The keys go first because their pointers live inside the list's block. The names must use the
// pool the list was compiled with.
void FreeSortList(ExprNameTable* names, ExprSortList* list) {
    if (!names || !list) return;
    for (uint16_t i = 0; i < list->count; ++i) FreeExprTree(names->pool, ExprSortEntries(list)[i].key);
    shPoolFree(names->pool, list);
}

// ---- Width estimate -----------------------------------------------------------------

namespace {

// Stays below 32767, so the cast to int16_t in EstimateWidth loses nothing.
constexpr int kMaxWidth = 32000;

// Takes a long so that callers can add or multiply first: 32000 + 32000 comes in as 64000 and
// leaves as 32000.
int Clamp(long v) { return static_cast<int>(std::min<long>(std::max<long>(v, 0), kMaxWidth)); }

// The value of a number literal used as a count; -1 when it is not one.
long LiteralCount(const ExprNode* node) {
    if (!node || node->opcode != opNumberLiteral) return -1;
    double v = static_cast<const ExprNumberLiteral*>(node)->value;
    // Written as a negated comparison so that NaN is refused together with negative values.
    if (!(v >= 0)) return -1;
    // The cap comes before the cast because converting a double too large for long is undefined.
    // Fractions are dropped: 2.9 counts as 2.
    return v > kMaxWidth ? kMaxWidth : static_cast<long>(v);
}

// Recurses through the operands that shape the text, keeping results within 0 to kMaxWidth. 255
// stands for a width that cannot be told, including that of a null node.
int Width(const ExprNameTable* names, const ExprNode* node) {
    if (!node) return 255;
    int op = node->opcode;
    auto operand = [&](int i) { return static_cast<const ExprOperator*>(node)->operand[i]; };
    switch (op) {
    case opStringLiteral: {
        const ExprString* s = static_cast<const ExprStringLiteral*>(node)->value;
        return s ? Clamp(static_cast<long>(text16::Length(ExprStringText(s)))) : 256;
    }
    case opColumnString: {
        int column = static_cast<const ExprColumnRef*>(node)->column;
        // Column 0 and numbers beyond either limit fall back to 255, so the array is never read
        // outside its slots.
        if (names && names->columns && column > 0 && column < names->columnCount && column < names->columnSlots)
            return Clamp(names->columns[column].width);
        return 255;
    }
    case opConcat: return Clamp(static_cast<long>(Width(names, operand(0))) + Width(names, operand(1)));
    case opReplace: return Clamp(static_cast<long>(Width(names, operand(0))) + Width(names, operand(3)));
    case opIfString: return std::max(Width(names, operand(1)), Width(names, operand(2)));
    case opLeft: case opRight: case opLeftA: case opRightA: {
        // A literal count is taken as the width even if the source is narrower: 5 gives 5. A
        // computed count gives 255.
        long n = LiteralCount(operand(1));
        return n < 0 ? 255 : Clamp(n);
    }
    case opMid: case opMidA: {
        long n = LiteralCount(operand(2));
        return n < 0 ? 255 : Clamp(n);
    }
    case opSpace: {
        long n = LiteralCount(operand(0));
        return n < 0 ? 255 : Clamp(n);
    }
    case opFill: {
        long n = LiteralCount(operand(1));
        // Both factors are at most 32000, so the product is at most 1,024,000,000 and fits even a
        // 32-bit long before clamping.
        return n < 0 ? 255 : Clamp(static_cast<long>(Width(names, operand(0))) * n);
    }
    case opDayName: return 10;
    case opHolderString: case opHolderFormat:
        return Width(names, static_cast<const AttrExpr*>(node)->tree);
    case opFirstString: case opLastString: case opMaxString: case opMinString:
    case opLargeString: case opSmallString:
        return Width(names, static_cast<const ExprAggregate*>(node)->argument);
    case 93: case 98: case 99: case 104: case 106: case 107: case 188: case 297:
        return Width(names, operand(0));
    }
    // Opcodes not handled above get a fixed width for their result type; strings among them end at
    // 255.
    switch (ExprResultType(node)) {
    case exprBoolean: return 6;
    case exprDecimal: return 16;
    case exprNumber: return 8;
    case exprDate: case exprTime: return 12;
    default: return 255;
    }
}

}  // namespace

int16_t EstimateWidth(const ExprNameTable* names, const ExprNode* node) {
    return static_cast<int16_t>(Width(names, node));
}

int16_t EstimateExprWidth(const ExprNameTable* names, const ExprNode* node) {
    return EstimateWidth(names, node);
}

// Without an instance there is no column table, so string columns count as 255. Otherwise the
// instance's existing name table is preferred, and one is built only when it has none.
int16_t EstimateReportExprWidth(LXInstance* instance, const ExprNode* node) {
    if (!instance) return EstimateWidth(nullptr, node);
    ExprNameTable* names = instance->exprNames ? instance->exprNames : BuildExprNameTable(instance);
    return EstimateWidth(names, node);
}

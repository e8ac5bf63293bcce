// References in expressions: columns (by number or name, ".original",
// relative rows), computed fields and retrieval arguments.
#include <string>
#include <vector>

#include "expression/compiler_internal.h"
#include "expression/expr_compiler.h"
#include "platform/shr/hash.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The column reference opcode for a column data type, or -1.
int ColumnOpcodeFor(uint8_t type) {
    // Four further numeric types share opColumnNumber with colTypeNumber, so the opcode does not
    // tell how a value is stored. The evaluator has to look at the type of the item it reads, as
    // EvalItemNumber does.
    switch (type) {
    case colTypeString: return opColumnString;
    case colTypeNumber: case colTypeReal: case colTypeLong: case colTypeULong: return opColumnNumber;
    case colTypeDateTime: return opColumnDateTime;
    case colTypeDate: return opColumnDate;
    case colTypeTime: return opColumnTime;
    case colTypeDecimal: return opColumnDecimal;
    default: return -1;
    }
}

// The name is lowered before the lookup, so the hash must be keyed by lower-case names. An empty
// name, such as the second part of "salary.", is a miss and not an error.
ExprColumnEntry* FindColumn(const ExprNameTable* names, std::u16string_view name) {
    if (!names->columnHash || name.empty()) return nullptr;
    std::u16string lower = text16::ToLower(name);
    return static_cast<ExprColumnEntry*>(shHashFind(names->columnHash, lower));
}

// The next word when no "(" follows it (a function name is no reference);
// null otherwise, the token left in place.
shToken* TakeNameWord(ExprParser& p) {
    // The word has to be taken before the token behind it can be examined, hence the push back. A
    // word that is returned belongs to the caller, who must drop it or push it back.
    shToken* word = TakeToken(p, shTokWord);
    if (word && NextTokenType(p) == shTokOpen) {
        PushBackToken(p, word);
        return nullptr;
    }
    return word;
}

}  // namespace

// Reads plain decimal digits and gives -1 for empty text, a sign, any other character or too many
// digits. The length limit is what prevents overflow: the callers here pass 9, so the largest
// result is 999999999, which fits a 32-bit long. Leading zeros count towards the limit, so "007"
// gives 7 but needs three digits.
long SmallNumber(std::u16string_view digits, size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits) return -1;
    long n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// A null result has two meanings. With p.errorId set the text is a faulty column reference;
// without a parse error it is no column at all, and the word has been put back for another kind of
// reference to try.
ExprNode* ParseColumnReference(ExprParser& p) {
    if (p.errorId) return nullptr;
    ExprNameTable* names = p.names;
    long column = -1;
    bool original = false;

    if (shToken* number = TakeToken(p, shTokColumn)) {
        // An unreadable number becomes -1 here and is refused by the range check below, so it
        // needs no test of its own.
        column = SmallNumber(TokenText(number), 9);
        DropToken(p, number);
        if (shToken* period = TakeToken(p, shTokPeriod)) {
            DropToken(p, period);
            shToken* word = TakeToken(p, shTokWord);
            bool ok = word && text16::EqualNoCase(TokenText(word), u"original");
            DropToken(p, word);
            // After a column number a period can lead only to "original", in any case. Any other
            // word, or none, is error 31, since the number and period are already consumed and
            // cannot be tried as something else.
            if (!ok) {
                SetParseError(p, 31);
                return nullptr;
            }
            original = true;
        }
        // Columns count from 1 and columnCount is one past the last: with columnCount 5 the valid
        // numbers are 1 to 4. columnSlots is tested as well because the number indexes
        // names->columns further down.
        if (column < 1 || column >= names->columnCount || column >= names->columnSlots) {
            SetParseError(p, 31);
            return nullptr;
        }
    } else {
        shToken* word = TakeNameWord(p);
        if (!word) return nullptr;
        // name, name.original, prefix.name or prefix.name.original.
        std::u16string_view text = TokenText(word);
        // The parts are views into the word's text, so the word must be neither dropped nor pushed
        // back until the lookups are done.
        std::vector<std::u16string_view> parts;
        size_t start = 0;
        // Splits at each period and keeps empty parts: "emp.salary.original" gives three parts,
        // "salary." gives "salary" and "".
        for (;;) {
            size_t dot = text.find(u'.', start);
            parts.push_back(text.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start));
            if (dot == std::u16string_view::npos) break;
            start = dot + 1;
        }
        ExprColumnEntry* entry = nullptr;
        auto isOriginal = [](std::u16string_view s) { return text16::EqualNoCase(s, u"original"); };
        if (parts.size() == 1) {
            entry = FindColumn(names, parts[0]);
        } else if (parts.size() == 2) {
            // "salary.original" is first read as the original value of column salary. If there is
            // no such column, it is read as a column called "original" with the prefix "salary".
            // For "emp.salary" just the second part is looked up; the prefix is not checked.
            if (isOriginal(parts[1]) && (entry = FindColumn(names, parts[0]))) original = true;
            if (!entry) entry = FindColumn(names, parts[1]);
        } else if (parts.size() == 3 && isOriginal(parts[2])) {
            if ((entry = FindColumn(names, parts[1]))) original = true;
        }
        // Four or more parts, or three that do not end in "original", also arrive here without an
        // entry. The word goes back unchanged and no error is set.
        if (!entry) {
            PushBackToken(p, word);
            return nullptr;
        }
        DropToken(p, word);
        column = entry->column;
        // The number stored in the entry gets the same check as a typed one, because it indexes
        // the same array. The word is gone by now, so a failure is an error and no longer a miss.
        if (column < 1 || column >= names->columnCount || column >= names->columnSlots) {
            SetParseError(p, 31);
            return nullptr;
        }
    }

    // A relative row: [n] or [-n].
    long offset = 0;
    if (MatchKeyword(p, u"[", true)) {
        bool negative = MatchKeyword(p, u"-", true);
        shToken* number = TakeToken(p, shTokInteger);
        long n = number ? SmallNumber(TokenText(number), 9) : -1;
        DropToken(p, number);
        // The limit of 32767 lets both signs fit the 16-bit rowOffset: "[-1]" gives -1, "[0]" is
        // the same as no bracket, and "[32768]" is error 31.
        if (n < 0 || n > 32767 || !MatchKeyword(p, u"]", true)) {
            SetParseError(p, 31);
            return nullptr;
        }
        offset = negative ? -n : n;
    }

    ExprColumnEntry& entry = names->columns[column];
    int opcode = ColumnOpcodeFor(entry.type);
    if (opcode < 0) {
        SetParseError(p, 31);
        return nullptr;
    }
    // The mark is set once the column's type is known to be usable. CompileColumnReference reads
    // the entry as const and leaves this mark alone.
    entry.referenced = 1;
    auto* node = static_cast<ExprColumnRef*>(p.NewNode(opcode));
    if (!node) return nullptr;
    node->column = static_cast<uint16_t>(column);
    node->original = original ? 1 : 0;
    node->rowOffset = static_cast<int16_t>(offset);
    return node;
}

// Looks in one table only: namedValues is consulted just when there is no computedNames table, not
// when a name is missing from it. A miss puts the word back and sets no error.
ExprNode* ParseNamedValue(ExprParser& p) {
    if (p.errorId) return nullptr;
    ExprNameTable* names = p.names;
    if (!names->computedNames && !names->namedValues) return nullptr;
    shToken* word = TakeNameWord(p);
    if (!word) return nullptr;
    std::u16string_view text = TokenText(word);
    // Anything from the first period on is ignored and the rest is cut to 50 characters, so
    // "Total.x" is looked up as "total". Two names that differ only after the 50th character are
    // the same name here.
    text = text.substr(0, text.find(u'.'));
    if (text.size() > 50) text = text.substr(0, 50);
    std::u16string lower = text16::ToLower(text);
    int opcode = -1;
    if (names->computedNames) {
        const void* object = shHashFind(names->computedNames, lower);
        const AttrExpr* expr = object && names->computedField ? names->computedField(object) : nullptr;
        // An expression flagged exprFlagPlainValue is treated like an unknown name, so the word
        // stays available to other parsers.
        if (expr && !(expr->flags & exprFlagPlainValue)) {
            switch (ExprResultType(expr)) {
            case exprString: opcode = opComputedString; break;
            case exprTime: opcode = opComputedTime; break;
            case exprDate: opcode = opComputedDate; break;
            case exprDecimal: opcode = opComputedDecimal; break;
            default: opcode = opComputedNumber; break;
            }
        }
    } else {
        auto* value = static_cast<const ExprNamedValue*>(shHashFind(names->namedValues, lower));
        if (value && value->kind == 2) {
            switch (value->type) {
            case colTypeString: opcode = opComputedString; break;
            case colTypeDateTime: case colTypeDate: opcode = opComputedDate; break;
            case colTypeTime: opcode = opComputedTime; break;
            case colTypeDecimal: opcode = opComputedDecimal; break;
            default: opcode = opComputedNumber; break;
            }
        }
    }
    if (opcode < 0) {
        PushBackToken(p, word);
        return nullptr;
    }
    DropToken(p, word);
    auto* node = static_cast<ExprNamedRef*>(p.NewNode(opcode));
    if (!node) return nullptr;
    // The node needs its own copy because lower is a local string. The copy is the lowered,
    // shortened name, and that is the spelling the evaluator passes to FindNamedValue.
    node->name = p.Dup(lower);
    return node->name ? node : nullptr;
}

// Matches the whole word, periods included, against the retrieval arguments or, when there are
// none, the host variables. Names compare without regard to case, and the first match wins if a
// name occurs twice.
ExprNode* ParseArgumentReference(ExprParser& p) {
    if (p.errorId) return nullptr;
    ExprNameTable* names = p.names;
    if (!names->arguments && !names->hostVariables) return nullptr;
    shToken* word = TakeNameWord(p);
    if (!word) return nullptr;
    std::u16string_view text = TokenText(word);
    int opcode = -1;
    int index = -1;
    if (names->arguments) {
        for (uint16_t i = 0; i < names->argumentCount; ++i) {
            const ExprArgument& a = names->arguments[i];
            if (!a.name || !text16::EqualNoCase(text, a.name)) continue;
            index = i;
            // A list takes the string opcode whatever its elements are, because the evaluator
            // turns a list into one text. A list of numbers is therefore a string operand in the
            // expression.
            if (a.isList || a.type == colTypeString) opcode = opArgumentString;
            else if (a.type == colTypeDate || a.type == colTypeDateTime) opcode = opArgumentDate;
            else if (a.type == colTypeTime) opcode = opArgumentTime;
            else if (a.type == colTypeDecimal) opcode = opArgumentDecimal;
            else opcode = opArgumentNumber;
            break;
        }
    } else {
        for (uint16_t i = 0; i < names->hostVariableCount; ++i) {
            const ExprHostVariable& v = names->hostVariables[i];
            // A variable whose type lies outside 1 to 12 is passed over as if it were not
            // declared, so a later one of the same name can still match.
            if (!v.name || v.type < 1 || v.type > 12 || !text16::EqualNoCase(text, v.name)) continue;
            index = i;
            switch (v.type) {
            case 1: opcode = opArgumentNumber; break;
            case 5: case 7: opcode = opArgumentDate; break;
            case 9: opcode = opArgumentTime; break;
            case 11: opcode = opArgumentDecimal; break;
            default: opcode = opArgumentString; break;
            }
            break;
        }
    }
    if (opcode < 0) {
        PushBackToken(p, word);
        return nullptr;
    }
    DropToken(p, word);
    auto* node = static_cast<ExprRowArgument*>(p.NewNode(opcode));
    // The node stores the position in the list that was searched and not the name, so the order of
    // that list must stay the same until evaluation.
    if (node) node->value = static_cast<int16_t>(index);
    return node;
}

AttrExpr* CompileColumnReference(ExprNameTable* names, int column) { return CompileColumnReference(names, column, {}); }

// Builds the holder for a single column directly, without parsing any text. On failure lastError
// is 31 for a bad number or column type and 8 when an allocation fails; a null names table gives
// null with nowhere to record an error.
AttrExpr* CompileColumnReference(ExprNameTable* names, int column, std::u16string_view spelling) {
    if (!names) return nullptr;
    names->lastError = 0;
    if (column < 1 || column >= names->columnCount || column >= names->columnSlots) {
        names->lastError = 31;
        return nullptr;
    }
    const ExprColumnEntry& entry = names->columns[column];
    int opcode = ColumnOpcodeFor(entry.type);
    // The holder must suit the column opcode. Date, time and date-time columns share
    // opHolderDateTime.
    int kind = 0;
    switch (opcode) {
    case opColumnString: kind = opHolderString; break;
    case opColumnNumber: kind = opHolderNumber; break;
    case opColumnDateTime: case opColumnDate: case opColumnTime: kind = opHolderDateTime; break;
    case opColumnDecimal: kind = opHolderDecimal; break;
    default: names->lastError = 31; return nullptr;
    }
    // The parser serves here only as the allocator that keeps track of the blocks, so that one
    // FreeAll can undo a partly finished job.
    ExprParser p(names);
    auto* node = static_cast<ExprColumnRef*>(p.NewNode(opcode));
    auto* holder = static_cast<AttrExpr*>(p.NewNode(kind));
    std::u16string text;
    // The text is the given spelling, else the column's name if it starts with a letter, else the
    // number form, such as "#7" for column 7.
    if (!spelling.empty())
        text = spelling;
    else if (entry.name && text16::IsAlpha(entry.name[0]))
        text = entry.name;
    else
        text = u"#" + text16::FromUtf8(std::to_string(column));
    char16_t* copy = p.Dup(text);
    if (!node || !holder || !copy) {
        p.FreeAll();
        names->lastError = 8;
        return nullptr;
    }
    node->column = static_cast<uint16_t>(column);
    holder->tree = node;
    holder->text = copy;
    holder->reevaluate = 1;
    if (kind == opHolderDecimal) shDecimalSetNull(&holder->decimalConstant);
    // Success hands the holder, its tree and its text to the caller. They have to leave the
    // parser's list so that p no longer counts them as its own.
    p.blocks.clear();
    return holder;
}

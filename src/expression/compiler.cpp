// The expression compiler: an operator-precedence parser over the token
// stream with static typing. Operators are rewritten into typed opcodes when
// they are reduced, so the evaluators never convert types.
#include "expression/expr_compiler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "expression/compiler_internal.h"
#include "expression/expr_tree.h"
#include "expression/expr_walk.h"
#include "core/instance.h"
#include "core/keyword.h"
#include "platform/shr/datetime.h"
#include "platform/shr/lexer.h"
#include "platform/shr/messages.h"
#include "platform/shr/nearest_names.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

// ---- Parser state ------------------------------------------------------------------

ExprParser::ExprParser(ExprNameTable* table)
    : names(table), pool(table ? table->pool : nullptr), owner(table ? table->owner : nullptr) {}

// Ends the token stream and leaves the blocks alone: nodes still listed in blocks are not freed
// here. Whoever drives the parser therefore settles them first, with FreeAll after a failure or
// blocks.clear() once the tree is handed over.
ExprParser::~ExprParser() { Close(); }

// Closing first lets one parser read several texts in turn without leaking the previous stream.
// When the lexer cannot be made, the new owner stays in lexerOwner and goes with the next Close or
// the destructor.
bool ExprParser::Open(std::u16string_view text) {
    Close();
    lexerOwner = shPoolOwnerCreate(pool, "expression tokens");
    if (!lexerOwner) return false;
    lexer = shLexerCreate(pool, lexerOwner, text);
    return lexer != nullptr;
}

void ExprParser::Close() {
    // Destroying the owner frees the stream and any token still held.
    if (lexerOwner) shPoolOwnerDestroy(pool, lexerOwner);
    // Both pointers are reset so that a second Close does nothing, and so that an error set after
    // Close finds no lexer and records no place.
    lexerOwner = nullptr;
    lexer = nullptr;
}

// The zeroed memory is relied on throughout: operands not given, unset holder fields and text
// terminators all come from it. Each block is listed in blocks so that a failed compile can free
// everything, however far the tree had got. A failed allocation sets error 8, so callers can just
// return null.
void* ExprParser::Alloc(size_t bytes) {
    void* block = shPoolAllocZero(pool, bytes, owner);
    if (!block) {
        SetParseError(*this, 8);
        return nullptr;
    }
    blocks.push_back(block);
    return block;
}

void ExprParser::Release(void* block) {
    if (!block) return;
    // The search runs from the newest block, where a node given up soon after it was made is found
    // quickly. std::next(it).base() turns the reverse iterator into the forward one for the same
    // element. Taking the block off the list keeps FreeAll from freeing it again.
    auto it = std::find(blocks.rbegin(), blocks.rend(), block);
    if (it != blocks.rend()) blocks.erase(std::next(it).base());
    shPoolFree(pool, block);
}

void ExprParser::FreeAll() {
    for (void* block : blocks) shPoolFree(pool, block);
    blocks.clear();
}

ExprNode* ExprParser::NewNode(int opcode, size_t items) {
    auto* node = static_cast<ExprNode*>(Alloc(ExprNodeBytes(opcode, items)));
    if (node) node->opcode = static_cast<int16_t>(opcode);
    return node;
}

// Operands may be left null here. Binary operators are made before their right side is parsed, and
// Reduce fills slots 0 and 1 later. Slot 2 carries the ESCAPE text of LIKE or the upper bound of
// BETWEEN.
ExprOperator* ExprParser::NewOperator(int opcode, ExprNode* a, ExprNode* b, ExprNode* c, ExprNode* d) {
    auto* node = static_cast<ExprOperator*>(Alloc(sizeof(ExprOperator)));
    if (!node) return nullptr;
    node->opcode = static_cast<int16_t>(opcode);
    node->operand[0] = a;
    node->operand[1] = b;
    node->operand[2] = c;
    node->operand[3] = d;
    return node;
}

// The terminator is the zeroed last element, so it is not written. An empty text still gets a
// block of one character, which means a null answer stands for lack of memory and not for an empty
// text.
char16_t* ExprParser::Dup(std::u16string_view text) {
    auto* copy = static_cast<char16_t*>(Alloc((text.size() + 1) * sizeof(char16_t)));
    if (copy && !text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    return copy;
}

namespace {

constexpr size_t kMostNearNames = 3;

// "\"amout\" names no column; the nearest: amount." for the unknown word.
std::u16string UnknownWordText(const ExprParser& p) {
    std::u16string text = u"\"" + p.unknownWord + u"\" names no " + (p.unknownCall ? u"function" : u"column");
    if (p.unknownCall || p.names == nullptr || p.names->columns == nullptr) return text + u".";
    std::vector<std::string> spelled;
    // Slot 0 is passed over: columns count from 1. The index is held below both columnCount and
    // columnSlots, so a count larger than the slots does not read past them.
    for (uint16_t c = 1; c < p.names->columnCount && c < p.names->columnSlots; ++c)
        if (p.names->columns[c].name != nullptr) spelled.push_back(text16::ToUtf8(p.names->columns[c].name));
    // The views point into the strings of spelled, so spelled must not change or go away before
    // the nearest names have been copied into text.
    std::vector<std::string_view> names(spelled.begin(), spelled.end());
    const std::vector<std::string_view> nearest =
        shNearestNames(names, text16::ToUtf8(p.unknownWord), kMostNearNames);
    for (size_t i = 0; i < nearest.size(); ++i)
        text += (i == 0 ? u"; the nearest: " : u", ") + text16::FromUtf8(nearest[i]);
    return text + u".";
}

}  // namespace

// The first error wins and later calls change nothing. That lets an outer rule set its general
// error after an inner one has failed, without hiding the precise cause. An error set while no
// stream is open keeps its message but gets no place.
void SetParseError(ExprParser& p, int id) {
    if (p.errorId) return;
    p.errorId = id;
    if (p.lexer) {
        // The position is taken before the token type is asked for, because that look may move the
        // lexer on. The type is kept only if line and column are still the same afterwards;
        // otherwise it would describe a token at another place.
        p.errorLine = shLexerLine(p.lexer);
        p.errorColumn = shLexerColumn(p.lexer);
        // The kind of the token looked at, when a look does not move on.
        const int type = shLexerNextType(p.lexer);
        if (shLexerLine(p.lexer) == p.errorLine && shLexerColumn(p.lexer) == p.errorColumn) p.errorToken = type;
    }
    p.errorText = shFormatMessage(static_cast<unsigned>(id));
    // The word is added only if NoteUnknownWord ran before the error was set, so ParsePrimary
    // notes the word first and leaves the error to its callers.
    if (!p.unknownWord.empty()) p.errorText += u" " + UnknownWordText(p);
}

// Keeps the first word that nothing recognised and puts it back, so the stream stands as before.
// It sets no error itself: a null result without an error is still open for the caller to judge.
void NoteUnknownWord(ExprParser& p) {
    if (!p.unknownWord.empty()) return;
    shToken* word = TakeToken(p, shTokWord);
    if (!word) return;
    p.unknownWord = TokenText(word);
    // An opening parenthesis right after the word makes it a function name: amout(1) is reported
    // as a missing function, amout + 1 as a missing column.
    p.unknownCall = NextTokenType(p) == shTokOpen;
    PushBackToken(p, word);
}

// ---- Tokens -------------------------------------------------------------------------

shToken* TakeToken(ExprParser& p, int type) { return shLexerTake(p.lexer, type); }

void DropToken(ExprParser& p, shToken* token) { shTokenRelease(p.pool, token); }

// The token is given up either way: the lexer takes it back or, if it refuses, it is released
// here. Callers must not use it, or a view of its text, afterwards.
void PushBackToken(ExprParser& p, shToken* token) {
    if (token && !shLexerPushBack(p.lexer, token)) shTokenRelease(p.pool, token);
}

int NextTokenType(ExprParser& p) { return shLexerNextType(p.lexer); }

std::u16string_view TokenText(const shToken* token) {
    return token ? std::u16string_view(shTokenText(token)) : std::u16string_view();
}

bool ExpectToken(ExprParser& p, int type, int error) {
    shToken* token = TakeToken(p, type);
    if (!token) {
        SetParseError(p, error);
        return false;
    }
    DropToken(p, token);
    return true;
}

// Compares without regard to case and puts back a token that does not match, so callers can try
// one keyword after another on the same token. punct picks the token kind, since a comma or minus
// sign and a word such as NOT are different kinds.
bool MatchKeyword(ExprParser& p, std::u16string_view text, bool punct) {
    shToken* token = TakeToken(p, punct ? shTokPunct : shTokWord);
    if (!token) return false;
    if (text16::EqualNoCase(TokenText(token), text)) {
        DropToken(p, token);
        return true;
    }
    PushBackToken(p, token);
    return false;
}

// ---- Operators ----------------------------------------------------------------------

namespace {

// Sorted as the engine has always kept it; "^" sorts last here, so a
// case-insensitive search can miss it and it is matched exactly then.
const KeywordCode kOperators[] = {
    {u"*", 48},  {u"+", 49},  {u"-", 50},  {u"/", 51},  {u"<", 0},      {u"<=", 1},
    {u"<>", 2},  {u"=", 3},   {u">", 4},   {u">=", 5},  {u"AND", 44},    {u"BETWEEN", 254},
    {u"IN", 249}, {u"LIKE", 248}, {u"NOT", 46}, {u"OR", 45}, {u"^", 159},
};

int LookupOperator(std::u16string_view name) {
    int code = FindKeywordCode(name, kOperators, uint16_t(std::size(kOperators)));
    if (code < 0 && name == u"^") code = opPower;
    return code;
}

bool IsComparison(int op) { return op >= opLess && op <= opGreaterEqual; }

// The next operator, or -1 (the token is left in place) when the next token
// is none.
int ReadOperator(ExprParser& p) {
    // Symbols arrive as punctuation and AND, OR, LIKE and the like as words, so both kinds are
    // tried. A word that is no operator goes back and ends the expression, which is how ESCAPE or
    // a closing keyword is left for the rule that expects it.
    shToken* token = TakeToken(p, shTokPunct);
    if (!token) token = TakeToken(p, shTokWord);
    if (!token) return -1;
    int op = LookupOperator(TokenText(token));
    if (op < 0) {
        PushBackToken(p, token);
        return -1;
    }
    DropToken(p, token);
    return op;
}

// 0 for an opcode that has no precedence.
int OperatorPrecedence(int op) {
    switch (op) {
    case opAnd: case opOr: return 1;
    case opNot: return 3;
    case opLike: case opIn: case opInString: case opInDate: case opInTime: case opInDecimal:
    case opBetween: case opBetweenString: case opBetweenDate: case opBetweenTime: case opBetweenDecimal:
        return 4;
    case opAdd: case opSubtract: return 5;
    case opMultiply: case opDivide: return 6;
    case opPower: return 7;
    }
    if (IsComparison(op)) return 2;
    return 0;
}

bool IsNumeric(ExprType t) { return t == exprNumber || t == exprDecimal; }

// Checks the operand types of a reduced operator and rewrites its opcode.
bool TypeOperator(ExprParser& p, ExprOperator* node) {
    int op = node->opcode;
    ExprType lt = ExprResultType(node->operand[0]);
    ExprType rt = ExprResultType(node->operand[1]);
    if (IsComparison(op)) {
        if (lt == exprDecimal) {
            if (rt == exprDecimal) {
                // Only two decimals get the decimal comparison. A decimal beside a number passes
                // with the plain opcode, whichever side it is on.
                node->opcode = static_cast<int16_t>(op + opDecimalCompareBase);
            } else if (rt != exprNumber) {
                SetParseError(p, 109);
                return false;
            }
        } else if (lt == rt) {
            switch (lt) {
            case exprNumber: break;
            case exprString: {
                node->opcode = static_cast<int16_t>(op + opStringCompareBase);
                ExprNode* a = node->operand[0];
                ExprNode* b = node->operand[1];
                if (op == opEqual) {
                    // A string column tested for equality with a literal gets an opcode of its own
                    // that expects the column in slot 0. Equality reads the same both ways, so "x"
                    // = name is turned round to name = "x". Other comparisons are not, since
                    // swapping the sides of < would change the result.
                    if (a->opcode == opColumnString && b->opcode == opStringLiteral) {
                        node->opcode = opStringColumnEqualsLiteral;
                    } else if (a->opcode == opStringLiteral && b->opcode == opColumnString) {
                        node->opcode = opStringColumnEqualsLiteral;
                        node->operand[0] = b;
                        node->operand[1] = a;
                    }
                }
                break;
            }
            case exprTime: node->opcode = static_cast<int16_t>(op + opTimeCompareBase); break;
            case exprDate: node->opcode = static_cast<int16_t>(op + opDateCompareBase); break;
            default: SetParseError(p, 25); return false;
            }
        } else if (!(lt == exprNumber && rt == exprDecimal)) {
            SetParseError(p, 109);
            return false;
        }
        return true;
    }
    switch (op) {
    case opAnd:
    case opOr:
        if (lt != exprBoolean || rt != exprBoolean) {
            SetParseError(p, 23);
            return false;
        }
        return true;
    case opNot:
        if (lt != exprBoolean) {
            SetParseError(p, 23);
            return false;
        }
        return true;
    case opAdd:
        // One string operand is enough to make + a concatenation, and the type of the other side
        // is not examined here. This test must stay ahead of the decimal and number tests, which
        // would refuse a string beside a number.
        if (lt == exprString || rt == exprString) {
            node->opcode = opConcat;
        } else if (lt == exprDecimal && rt == exprDecimal) {
            node->opcode = opAddDecimal;
        } else if (!(IsNumeric(lt) && IsNumeric(rt))) {
            SetParseError(p, 25);
            return false;
        }
        return true;
    case opSubtract:
    case opMultiply:
    case opDivide:
        if (lt == exprDecimal && rt == exprDecimal) {
            node->opcode = op == opSubtract ? opSubtractDecimal : op == opMultiply ? opMultiplyDecimal : opDivideDecimal;
        } else if (!(IsNumeric(lt) && IsNumeric(rt))) {
            SetParseError(p, 25);
            return false;
        }
        return true;
    case opPower:
        // The exponent must be a plain number, while the base may be a number or a decimal. The
        // opcode is the same for both.
        if (!IsNumeric(lt) || rt != exprNumber) {
            SetParseError(p, 25);
            return false;
        }
        return true;
    case opLike:
        if (lt != exprString || rt != exprString) {
            SetParseError(p, 26);
            return false;
        }
        return true;
    // Slot 1 is the value list for IN and the lower bound for BETWEEN. The parser chose the opcode
    // from that side, so here the left operand is checked against it. Numbers and decimals may
    // mix, while the string, date and time forms below need equal types.
    case opIn: case opInDecimal: case opBetween: case opBetweenDecimal:
        if (lt != rt && !(IsNumeric(lt) && IsNumeric(rt))) {
            SetParseError(p, 8);
            return false;
        }
        return true;
    case opInString: case opInDate: case opInTime:
    case opBetweenString: case opBetweenDate: case opBetweenTime:
        if (lt != rt) {
            SetParseError(p, 8);
            return false;
        }
        return true;
    }
    SetParseError(p, 21);
    return false;
}

// Pops an operator with its operands, links and types them, and pushes the
// node as an operand.
bool Reduce(ExprParser& p) {
    // Counting from the bases keeps a nested expression from taking operators or operands that
    // belong to the one around it.
    if (p.operators.size() <= p.operatorBase) {
        SetParseError(p, 20);
        return false;
    }
    auto* node = static_cast<ExprOperator*>(p.operators.back());
    p.operators.pop_back();
    size_t n = node->opcode == opNot ? 1 : 2;
    if (p.operands.size() < p.operandBase + n) {
        SetParseError(p, 19);
        return false;
    }
    // The right operand was pushed last, so the slots are filled from the highest down: for a - b,
    // b goes to slot 1 and then a to slot 0. Slot 2 is not touched and keeps what LIKE or BETWEEN
    // stored there.
    for (size_t i = n; i-- > 0;) {
        node->operand[i] = p.operands.back();
        p.operands.pop_back();
    }
    if (!TypeOperator(p, node)) return false;
    p.operands.push_back(node);
    return true;
}

// Reduces every operator above the base whose precedence is at least the new
// one's, then pushes the new operator (null: the end marker, which reduces
// everything and is not kept).
bool PushOperator(ExprParser& p, ExprNode* op) {
    int precedence = 0;
    if (op) {
        precedence = OperatorPrecedence(op->opcode);
        if (!precedence) {
            SetParseError(p, 21);
            return false;
        }
    }
    while (p.operators.size() > p.operatorBase) {
        int top = OperatorPrecedence(p.operators.back()->opcode);
        if (!top) {
            SetParseError(p, 21);
            return false;
        }
        // Equal precedence reduces first, which groups to the left: at the second minus of a - b -
        // c, 5 is not below 5 and a - b is built. In a + b * c the waiting 5 is below 6, so the
        // plus stays until b * c is done. The end marker has precedence 0, so no operator above
        // the base stops the loop.
        if (top < precedence) break;
        if (!Reduce(p)) return false;
    }
    if (op) p.operators.push_back(op);
    return true;
}

// IN ( items ): a value list of one type (numbers and decimals mix).
ExprNode* ParseInItems(ExprParser& p) {
    if (!ExpectToken(p, shTokOpen, 8)) return nullptr;
    std::vector<ExprNode*> items;
    ExprType type = exprUntyped;
    do {
        // Each item is parsed with its own stack bases, so the waiting IN and its left operand are
        // left alone. The first pass runs without a test, so an empty list IN () fails with error
        // 8.
        ExprNode* item = ParseFullExpression(p);
        if (!item) {
            SetParseError(p, 8);
            return nullptr;
        }
        ExprType t = ExprResultType(item);
        if (items.empty()) {
            // The first item gives the list its type, and the IN opcode follows from it. A list
            // that starts with a number and goes on with decimals is still a number list.
            type = t;
        } else if (t != type && !(IsNumeric(t) && IsNumeric(type))) {
            SetParseError(p, 8);
            return nullptr;
        }
        if (items.size() >= kExprMaxItems) {
            SetParseError(p, 8);
            return nullptr;
        }
        items.push_back(item);
    } while (MatchKeyword(p, u",", true));
    if (!ExpectToken(p, shTokClose, 8)) return nullptr;
    auto* list = static_cast<ExprValueList*>(p.NewNode(opValueList, items.size()));
    if (!list) return nullptr;
    list->count = static_cast<uint16_t>(items.size());
    list->type = type;
    std::copy(items.begin(), items.end(), ExprValueListItems(list));
    return list;
}

// The list's type picks the opcode. Types without an IN form, such as boolean, answer -1, which
// the parser turns into an error.
int InOpcodeFor(ExprType t) {
    switch (t) {
    case exprString: return opInString;
    case exprNumber: return opIn;
    case exprTime: return opInTime;
    case exprDate: return opInDate;
    case exprDecimal: return opInDecimal;
    default: return -1;
    }
}

int BetweenOpcodeFor(ExprType t) {
    switch (t) {
    case exprString: return opBetweenString;
    case exprNumber: return opBetween;
    case exprTime: return opBetweenTime;
    case exprDate: return opBetweenDate;
    case exprDecimal: return opBetweenDecimal;
    default: return -1;
    }
}

// Parses operators and their operands after the first operand (parsed here
// when none is given). False on failure or when there is no first operand.
bool ParseOperatorExpression(ExprParser& p, ExprNode* operand) {
    if (!operand) {
        operand = ParseUnary(p);
        if (!operand) return false;
    }
    p.operands.push_back(operand);
    for (;;) {
        if (p.errorId) return false;
        int op = ReadOperator(p);
        if (op < 0) return true;
        if (op == opNot) {
            int next = ReadOperator(p);
            if (IsComparison(next)) {
                // The comparison opcodes run from 0 to 5 as <, <=, <>, =, >, >=, so opposites add
                // up to 5. NOT < gives 5 - 0 = 5, which is >=, and NOT = gives 5 - 3 = 2, which is
                // <>. Reordering these codes would break this.
                op = opGreaterEqual - next;  // the opposite comparison
            } else if (next == opLike || next == opIn || next == opBetween) {
                // The negation is pushed below the operator it negates. NOT has precedence 3 and
                // LIKE, IN and BETWEEN have 4, so pushing them does not reduce it. When the stack
                // unwinds, the test is built first and becomes the single operand of NOT: a NOT
                // LIKE b is NOT (a LIKE b).
                ExprOperator* negation = p.NewOperator(opNot);
                if (!negation || !PushOperator(p, negation)) return false;
                op = next;
            } else {
                SetParseError(p, 8);
                return false;
            }
        }
        if (op == opLike) {
            ExprOperator* like = p.NewOperator(opLike);
            if (!like || !PushOperator(p, like)) return false;
            ExprNode* pattern = ParseFullExpression(p);
            if (!pattern) {
                SetParseError(p, 8);
                return false;
            }
            p.operands.push_back(pattern);
            // ESCAPE is not in the operator table, so the parse of the pattern stops in front of
            // it. Its text is put straight into slot 2, because Reduce takes just two operands
            // from the stack.
            if (MatchKeyword(p, u"escape", false)) {
                like->operand[2] = ParseFullExpression(p);
                if (!like->operand[2]) {
                    SetParseError(p, 8);
                    return false;
                }
            }
            continue;
        }
        if (op == opIn) {
            ExprOperator* in = p.NewOperator(opIn);
            if (!in || !PushOperator(p, in)) return false;
            ExprNode* list = ParseInItems(p);
            if (!list) return false;
            int typed = InOpcodeFor(ExprResultType(list));
            if (typed < 0) {
                SetParseError(p, 8);
                return false;
            }
            // The type is known only once the list is read, after the node went on the stack. The
            // change is in time, since nothing reduces the node before the next operator or the
            // end marker, and in order, since all IN forms have the same precedence.
            in->opcode = static_cast<int16_t>(typed);
            p.operands.push_back(list);
            continue;
        }
        if (op == opBetween) {
            ExprOperator* between = p.NewOperator(opBetween);
            if (!between || !PushOperator(p, between)) return false;
            // The bounds are unary terms, not full expressions: a full expression would take the
            // AND between them as the logical operator. A bound in parentheses can still hold a
            // whole expression.
            ExprNode* low = ParseUnary(p);
            if (!low) {
                SetParseError(p, 8);
                return false;
            }
            p.operands.push_back(low);
            if (!MatchKeyword(p, u"and", false)) {
                SetParseError(p, 8);
                return false;
            }
            between->operand[2] = ParseUnary(p);
            if (!between->operand[2]) {
                SetParseError(p, 17);
                return false;
            }
            // The lower bound decides the typed form. The left operand is compared with that
            // bound's type when the node is reduced.
            int typed = BetweenOpcodeFor(ExprResultType(low));
            if (typed < 0) {
                SetParseError(p, 8);
                return false;
            }
            between->opcode = static_cast<int16_t>(typed);
            continue;
        }
        ExprOperator* node = p.NewOperator(op);
        if (!node || !PushOperator(p, node)) return false;
        ExprNode* next = ParseUnary(p);
        if (!next) {
            SetParseError(p, 17);
            return false;
        }
        p.operands.push_back(next);
    }
}

// Counts nesting levels of the recursive descent; past the limit the
// compile fails instead of exhausting the stack.
struct NestingGuard {
    ExprParser& p;
    bool ok;
    // The level is counted even when the limit is passed, so the destructor can take it off again
    // without a test. An expression and each unary term count one level each, so a pair of
    // parentheses adds two: (x) is four levels deep at x, where x alone is at two.
    explicit NestingGuard(ExprParser& parser) : p(parser), ok(++parser.nesting <= kExprMaxNesting) {
        if (!ok) SetParseError(p, 8);
    }
    ~NestingGuard() { --p.nesting; }
};

}  // namespace

// ---- Grammar ------------------------------------------------------------------------

ExprNode* ParseFullExpression(ExprParser& p) {
    if (p.errorId) return nullptr;
    NestingGuard guard(p);
    if (!guard.ok) return nullptr;
    size_t savedOperatorBase = p.operatorBase;
    size_t savedOperandBase = p.operandBase;
    p.operatorBase = p.operators.size();
    p.operandBase = p.operands.size();
    ExprNode* result = nullptr;
    if (ParseOperatorExpression(p, nullptr) && !p.errorId && PushOperator(p, nullptr)) {
        // A well-formed expression leaves one operand and no operators above the bases. Anything
        // else is error 15.
        if (p.operands.size() == p.operandBase + 1 && p.operators.size() == p.operatorBase) {
            result = p.operands.back();
            p.operands.pop_back();
        } else {
            SetParseError(p, 15);
        }
    }
    // Whatever is left belongs to a failed parse; its blocks are tracked.
    p.operators.resize(p.operatorBase);
    p.operands.resize(p.operandBase);
    p.operatorBase = savedOperatorBase;
    p.operandBase = savedOperandBase;
    return p.errorId ? nullptr : result;
}

// The error that names the type expected, not the one found. Types without a message of their own,
// decimal among them, give the general error 8.
int TypeErrorFor(ExprType type) {
    switch (type) {
    case exprString: return 26;
    case exprNumber: return 25;
    case exprBoolean: return 23;
    case exprTime: return 27;
    case exprDate: return 24;
    case exprBitmap: return 29;
    default: return 8;
    }
}

// The type must match exactly: a decimal is not accepted where a number is asked for. If the
// expression itself failed, its own error stays and the type error set here has no effect.
ExprNode* ParseTypedArgument(ExprParser& p, ExprType type, bool comma) {
    if (p.errorId) return nullptr;
    if (comma && !MatchKeyword(p, u",", true)) {
        SetParseError(p, 22);
        return nullptr;
    }
    ExprNode* node = ParseFullExpression(p);
    if (!node || ExprResultType(node) != type) {
        SetParseError(p, TypeErrorFor(type));
        return nullptr;
    }
    return node;
}

ExprNode* ParseUnary(ExprParser& p) {
    if (p.errorId) return nullptr;
    NestingGuard guard(p);
    if (!guard.ok) return nullptr;
    if (MatchKeyword(p, u"not", false)) {
        // A leading NOT takes a full expression as its operand, so NOT a = b negates the
        // comparison and needs no parentheses. The operator stack is not involved; the finished
        // node is returned as one operand.
        ExprNode* operand = ParseTypedArgument(p, exprBoolean, false);
        if (!operand) return nullptr;
        return p.NewOperator(opNot, operand);
    }
    if (MatchKeyword(p, u"-", true)) {
        // The sign applies to the next unary term alone and so binds tighter than any binary
        // operator: -2 ^ 2 is (-2) ^ 2. Calling itself also allows repeated signs.
        ExprNode* operand = ParseUnary(p);
        ExprType t = ExprResultType(operand);
        if (!operand || (t != exprNumber && t != exprDecimal)) {
            SetParseError(p, 25);
            return nullptr;
        }
        return p.NewOperator(t == exprDecimal ? opNegateDecimal : opNegate, operand);
    }
    return ParsePrimary(p);
}

namespace {

ExprNode* DateTimeLiteral(ExprParser& p, shToken* token, int opcode, int kind) {
    shDateTime value{};
    const char16_t* text = shTokenText(token);
    // A text is accepted if either reader answers 0; the second runs only when the first refuses.
    // The text belongs to the token, so the token is dropped after both have seen it.
    bool ok = shParseDateTime(&value, text, kind) == 0 || shCheckDateTime(&value, text, kind, 1) == 0;
    DropToken(p, token);
    if (!ok) {
        SetParseError(p, 8);
        return nullptr;
    }
    auto* node = static_cast<ExprDateTimeLiteral*>(p.NewNode(opcode));
    if (node) node->value = value;
    return node;
}

// The words TRUE and FALSE (any case) that no column, named value or
// argument has taken: the opcode registry has no boolean literal, so they
// compile to the constant comparisons 1 = 1 and 1 = 0, which every reader
// of trees (evaluators, definition image, copies) already knows.
ExprNode* ParseBooleanWord(ExprParser& p) {
    shToken* word = TakeToken(p, shTokWord);
    if (!word) return nullptr;
    std::u16string_view text = TokenText(word);
    bool isTrue = text16::EqualNoCase(text, u"true");
    // Any other word is put back, since ParsePrimary still has to try it as a function name.
    if (!isTrue && !text16::EqualNoCase(text, u"false")) {
        PushBackToken(p, word);
        return nullptr;
    }
    DropToken(p, word);
    auto* one = static_cast<ExprNumberLiteral*>(p.NewNode(opNumberLiteral));
    auto* other = static_cast<ExprNumberLiteral*>(p.NewNode(opNumberLiteral));
    // If just one of the two nodes could be made, it is still in the parser's block list and is
    // freed with the rest of the failed compile.
    if (!one || !other) return nullptr;
    one->value = 1;
    other->value = isTrue ? 1 : 0;
    return p.NewOperator(opEqual, one, other);
}

}  // namespace

// Tries the forms of an operand in a fixed order: column, literal, parentheses, named value,
// argument, TRUE or FALSE, function call. The order settles name clashes, so a column called true
// is read as the column. Forms that can fail with an error are followed by a check of errorId, so
// that a later form does not try to read the rest of a broken text.
ExprNode* ParsePrimary(ExprParser& p) {
    if (p.errorId) return nullptr;
    if (ExprNode* column = ParseColumnReference(p)) return column;
    if (p.errorId) return nullptr;

    if (shToken* token = TakeToken(p, shTokString)) {
        std::u16string_view text = TokenText(token);
        auto* node = static_cast<ExprStringLiteral*>(p.NewNode(opStringLiteral));
        if (node) {
            // Header and characters share one block, with the text right behind the header. The
            // extra element stays zero and ends the text. The literal holds a single string, hence
            // the count of 1.
            node->value = static_cast<ExprString*>(
                p.Alloc(sizeof(ExprString) + (text.size() + 1) * sizeof(char16_t)));
            if (node->value) {
                node->value->count = 1;
                std::memcpy(ExprStringText(node->value), text.data(), text.size() * sizeof(char16_t));
            }
        }
        DropToken(p, token);
        return node && node->value ? node : nullptr;
    }
    // Integers and reals both become a double, so the tree has one kind of number literal.
    shToken* number = TakeToken(p, shTokInteger);
    if (!number) number = TakeToken(p, shTokReal);
    if (number) {
        double value = text16::ToDouble(TokenText(number));
        DropToken(p, number);
        auto* node = static_cast<ExprNumberLiteral*>(p.NewNode(opNumberLiteral));
        if (node) node->value = value;
        return node;
    }
    if (shToken* token = TakeToken(p, shTokDecimal)) {
        std::u16string_view text = TokenText(token);
        shDecimal value{};
        // The token's last character is not part of the value: a text of four characters is
        // converted from its first three. The test for an empty text keeps size() - 1 from
        // wrapping round to a huge length.
        int rc = shDecimalFromTextN(&value, text.data(), text.empty() ? 0 : text.size() - 1);
        DropToken(p, token);
        if (rc != shDecimalOk) {
            SetParseError(p, 8);
            return nullptr;
        }
        auto* node = static_cast<ExprDecimalLiteral*>(p.NewNode(opDecimalLiteral));
        if (node) node->value = value;
        return node;
    }
    if (shToken* token = TakeToken(p, shTokDate)) return DateTimeLiteral(p, token, opDateLiteral, shDateKindDate);
    if (shToken* token = TakeToken(p, shTokTime)) return DateTimeLiteral(p, token, opTimeLiteral, shDateKindTime);
    if (shToken* token = TakeToken(p, shTokDateTime))
        return DateTimeLiteral(p, token, opDateTimeLiteral, shDateKindDateTime);

    if (shToken* open = TakeToken(p, shTokOpen)) {
        DropToken(p, open);
        // Parentheses leave no node behind; the grouping is kept by the shape of the tree, because
        // the inner expression comes back as one finished operand.
        ExprNode* inner = ParseFullExpression(p);
        if (!inner) {
            SetParseError(p, 8);
            return nullptr;
        }
        if (!ExpectToken(p, shTokClose, 18)) return nullptr;
        return inner;
    }

    if (ExprNode* named = ParseNamedValue(p)) return named;
    if (ExprNode* argument = ParseArgumentReference(p)) return argument;
    if (p.errorId) return nullptr;
    if (ExprNode* truth = ParseBooleanWord(p)) return truth;
    if (p.errorId) return nullptr;
    ExprNode* call = ParseFunctionCall(p);
    // Nothing matched and nothing failed, so the word here is unknown. It is noted for the
    // message, but the error is left to the caller, for which a missing operand may be allowed.
    if (!call && !p.errorId) NoteUnknownWord(p);
    return call;
}

// ---- Holders ------------------------------------------------------------------------

uint8_t ResultTypeCode(ExprType type) {
    switch (type) {
    case exprNumber: return exprCodeNumber;
    case exprTime: return exprCodeTime;
    case exprDate: return exprCodeDate;
    case exprDecimal: return exprCodeDecimal;
    default: return exprCodeString;
    }
}

namespace {

// Gives the type of a constant that has no tree to ask. Kinds not listed, such as the any kind,
// are untyped, and HolderKindFor then refuses them with error 29.
ExprType TypeOfKind(int kind) {
    switch (kind) {
    case opHolderBoolean: return exprBoolean;
    case opHolderNumber: case opHolderLong: return exprNumber;
    case opHolderString: case opHolderFormat: case opHolderPointer: return exprString;
    case opHolderTime: return exprTime;
    case opHolderDateTime: return exprDate;
    case opHolderBitmap: return exprBitmap;
    case opHolderDecimal: return exprDecimal;
    default: return exprUntyped;
    }
}

// The holder kind made for a result type and requested kind; 0 with the
// error id in *error when they do not fit.
int HolderKindFor(ExprType type, int kind, int* error) {
    bool any = kind == opHolderAny;
    switch (type) {
    case exprBoolean:
        if (kind == opHolderBoolean || any) return opHolderBoolean;
        *error = 23;
        return 0;
    case exprNumber:
        if (kind == opHolderLong) return opHolderLong;
        if (kind == opHolderNumber || any) return opHolderNumber;
        *error = 25;
        return 0;
    case exprDecimal:
        if (kind == opHolderNumber || kind == opHolderLong || kind == opHolderDecimal || any)
            return opHolderDecimal;
        *error = 25;
        return 0;
    case exprString:
        if (kind == opHolderFormat || kind == opHolderPointer) return kind;
        if (kind == opHolderString || any) return opHolderString;
        *error = 26;
        return 0;
    case exprDate:
        if (kind == opHolderDateTime || any) return opHolderDateTime;
        *error = 24;
        return 0;
    case exprTime:
        if (kind == opHolderTime || any) return opHolderTime;
        *error = 27;
        return 0;
    case exprBitmap:
        if (kind == opHolderBitmap || any) return opHolderBitmap;
        *error = 29;
        return 0;
    default:
        *error = 29;
        return 0;
    }
}

// Boolean and bitmap holders fall outside these kinds and keep the zero flag of a new block, so a
// cached read does not evaluate them on account of this flag.
bool Reevaluates(int kind) {
    return (kind >= opHolderNumber && kind <= opHolderDateTime) || kind == opHolderPointer ||
           kind == opHolderDecimal;
}

// Limits the value instead of cutting off its upper bits: 3000000000 becomes 2147483647, where a
// plain cast would give a negative number.
int32_t SaturatedLong(long long v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Stores the constant part (the text before the TAB) into the holder.
bool SetConstant(ExprParser& p, AttrExpr* holder, std::u16string_view constant) {
    switch (holder->opcode) {
    case opHolderBoolean: {
        std::u16string_view t = constant.substr(0, 1023);
        // Any text other than yes, true or 1 means false; a boolean constant does not fail.
        bool on = text16::EqualNoCase(t, u"yes") || text16::EqualNoCase(t, u"true") || t == u"1";
        holder->boolConstant = holder->boolCurrent = on ? 1 : 0;
        return true;
    }
    case opHolderNumber:
    case opHolderLong: {
        // A copy is needed because the normalising calls work in place, while constant is a view
        // into the caller's text, which also has no terminator of its own where a TAB follows.
        std::u16string text(constant);
        if (!shIsNumberText(text.c_str())) {
            SetParseError(p, 25);
            return false;
        }
        if (holder->opcode == opHolderLong) {
            shNumberTextNormalize2(text.data());
            holder->longConstant = holder->longCurrent = SaturatedLong(text16::ToLong(text.c_str()));
        } else {
            shNumberTextNormalize(text.data());
            holder->numberConstant = holder->numberCurrent = text16::ToDouble(text.c_str());
        }
        return true;
    }
    case opHolderString:
    case opHolderFormat:
    case opHolderPointer:
        // Only the constant is set; textCurrent stays null from the zeroed block until an
        // evaluation stores something there.
        holder->textConstant = p.Dup(constant);
        return holder->textConstant != nullptr;
    case opHolderDateTime:
    case opHolderTime: {
        int kind = holder->opcode == opHolderTime ? shDateKindTime : shDateKindDateTime;
        std::u16string text(constant);
        shDateTime value{};
        // A text that neither reader accepts gives the null date-time and no error, unlike a bad
        // number, which fails the compile.
        if (shParseDateTime(&value, text.c_str(), kind) != 0 &&
            shCheckDateTime(&value, text.c_str(), kind, 1) != 0)
            shDateTimeSetNull(&value);
        holder->dateConstant = holder->dateCurrent = value;
        return true;
    }
    case opHolderDecimal:
        shDecimalSetNull(&holder->decimalConstant);
        return true;
    default:
        return true;
    }
}

}  // namespace

// Makes a holder around a tree that is already parsed, choosing the kind by result type alone;
// strings get the plain string kind. The holder has no constant text, so number and decimal
// constants are set to null: zero, left from the new block, would pass for a real value. On
// failure the blocks stay with the parser.
AttrExpr* NewHolderFor(ExprParser& p, ExprNode* tree, ExprType type, std::u16string_view text) {
    int kind = 0;
    switch (type) {
    case exprString: kind = opHolderString; break;
    case exprNumber: kind = opHolderNumber; break;
    case exprBoolean: kind = opHolderBoolean; break;
    case exprTime: kind = opHolderTime; break;
    case exprDate: kind = opHolderDateTime; break;
    case exprDecimal: kind = opHolderDecimal; break;
    default: SetParseError(p, 29); return nullptr;
    }
    auto* holder = static_cast<AttrExpr*>(p.NewNode(kind));
    if (!holder) return nullptr;
    holder->tree = tree;
    holder->text = p.Dup(text);
    if (!holder->text) return nullptr;
    if (Reevaluates(kind)) holder->reevaluate = 1;
    if (kind == opHolderNumber) holder->numberConstant = holder->numberCurrent = kExprNullNumber;
    if (kind == opHolderDecimal) shDecimalSetNull(&holder->decimalConstant);
    return holder;
}

namespace {

bool IsBlankText(std::u16string_view text) {
    for (char16_t c : text)
        if (!text16::IsSpace(c)) return false;
    return true;
}

void NoteErrorPlace(const ExprParser& p, ExprNameTable* names) {
    // An unknown word says itself where the text went wrong.
    const bool placed = p.unknownWord.empty() && p.errorColumn > 0;
    names->lastErrorLine = placed ? p.errorLine : 0;
    names->lastErrorColumn = placed ? p.errorColumn : 0;
    names->lastErrorToken = placed ? p.errorToken : 0;
}

void CopyError(const ExprParser& p, char16_t* error, int* errorId) {
    if (errorId) *errorId = p.errorId;
    if (!error) return;
    // A long message is cut so that the terminator fits. The caller's buffer must have room for
    // kExprErrorChars characters.
    size_t n = std::min<size_t>(p.errorText.size(), kExprErrorChars - 1);
    std::memcpy(error, p.errorText.data(), n * sizeof(char16_t));
    error[n] = 0;
}

}  // namespace

// Compiles the name table's current text into a holder. Null has two meanings: with an error id
// the text is wrong, and without one there was nothing to compile or the stream could not be
// opened. On success the caller owns the holder and its tree; on failure all blocks are freed. The
// name table receives the details of the error, or the result type and width.
AttrExpr* CompileExpression(ExprNameTable* names, int kind, bool split, char16_t* error, int* errorId) {
    if (error) error[0] = 0;
    if (errorId) *errorId = 0;
    if (!names || !names->text) return nullptr;
    // Cleared before anything can fail, so that the table does not still show the error of an
    // earlier text.
    names->lastError = 0;
    names->lastUnknownName = false;
    names->lastErrorLine = names->lastErrorColumn = names->lastErrorToken = 0;
    ExprParser p(names);
    std::u16string_view full(names->text);

    if (kind == opHolderList) {
        if (IsBlankText(full) || !p.Open(full)) return nullptr;
        AttrExprList* list = ParseExpressionList(p, full);
        p.Close();
        if (!list || p.errorId) {
            // Has an effect only when the list came back null without an error of its own. It must
            // run before CopyError, which copies the text that this call makes.
            SetParseError(p, 8);
            p.FreeAll();
            CopyError(p, error, errorId);
            names->lastError = static_cast<int16_t>(p.errorId);
            names->lastUnknownName = !p.unknownWord.empty() && !p.unknownCall;
            NoteErrorPlace(p, names);
            return nullptr;
        }
        // Forgetting the blocks hands them to the caller. Without this a later FreeAll on the
        // parser would free the finished list.
        p.blocks.clear();
        // A list is a different record behind the same pointer type. Callers must check for the
        // list opcode before reading AttrExpr fields past the common node part.
        return reinterpret_cast<AttrExpr*>(list);
    }

    std::u16string_view constant;
    std::u16string_view expression = full;
    bool parse = true;
    if (split) {
        // Split texts are a constant, a TAB and an expression. "100", TAB, "width * 2" gives the
        // constant 100 and a tree for the rest; "100" alone is a constant with no tree. Only the
        // first TAB separates the two.
        size_t tab = full.find(u'\t');
        if (tab == std::u16string_view::npos) {
            constant = full;
            parse = false;
        } else {
            constant = full.substr(0, tab);
            expression = full.substr(tab + 1);
        }
    }

    ExprNode* tree = nullptr;
    if (parse) {
        if (!p.Open(expression)) return nullptr;
        // Must be asked before parsing, which uses up the tokens. It tells an empty text, which is
        // no error, from a text in which no operand was found.
        bool blank = NextTokenType(p) == shTokEnd;
        tree = ParseFullExpression(p);
        // The parser stops without complaint at a token that is no operator, so in "a b" it would
        // accept a. This test turns the leftover into an error.
        if (!p.errorId && NextTokenType(p) != shTokEnd) SetParseError(p, 8);
        if (!p.errorId && !tree && !blank) SetParseError(p, 8);
        // The nesting guard does not bound this: a long chain such as 1 + 1 + 1 is parsed in a
        // loop, yet each further plus puts the tree so far one level deeper on its left side.
        if (!p.errorId && tree && ExprTreeDepth(tree, kExprMaxTreeDepth) > kExprMaxTreeDepth)
            SetParseError(p, 8);
        p.Close();
        if (!p.errorId && !tree) return nullptr;  // blank text
    }

    AttrExpr* holder = nullptr;
    ExprType type = tree ? ExprResultType(tree) : TypeOfKind(kind);
    if (!p.errorId) {
        int wrong = 0;
        int made = HolderKindFor(type, kind, &wrong);
        if (!made) {
            SetParseError(p, wrong);
        } else if ((holder = static_cast<AttrExpr*>(p.NewNode(made)))) {
            holder->tree = tree;
            if (split)
                SetConstant(p, holder, constant);
            else if (made == opHolderNumber)  // no constant: a null result stays null
                holder->numberConstant = holder->numberCurrent = kExprNullNumber;
            // The whole text is kept, with the constant and the TAB, not just the part that was
            // parsed.
            holder->text = p.Dup(full);
            if (Reevaluates(made)) holder->reevaluate = 1;
        }
    }
    if (p.errorId) {
        p.FreeAll();
        CopyError(p, error, errorId);
        names->lastError = static_cast<int16_t>(p.errorId);
        names->lastUnknownName = !p.unknownWord.empty() && !p.unknownCall;
        NoteErrorPlace(p, names);
        return nullptr;
    }
    // From here the holder, its text and its tree belong to the caller. The type code and width
    // are stored on this path alone, so a failed compile leaves the previous ones in the table.
    p.blocks.clear();
    names->resultType = ResultTypeCode(type);
    names->width = tree ? EstimateWidth(names, tree) : 0;
    return holder;
}

namespace {

// Where the text the name table last failed to compile went wrong, as a
// sentence (empty when the compile's message names the word that stood
// there, or the place is not known).
std::u16string ErrorPlace(const ExprNameTable* names, std::u16string_view text) {
    if (names == nullptr || names->lastErrorColumn <= 0) return {};
    const auto number = [](int n) { return text16::FromUtf8(std::to_string(n)); };
    const std::u16string where = (names->lastErrorLine > 1 ? u"line " + number(names->lastErrorLine) + u", " : u"") +
                                 u"column " + number(names->lastErrorColumn);
    if (names->lastErrorToken == shTokEnd) return u"The text ends at " + where + u" before the expression does.";
    // The place in the text: its line, then the column (a character each,
    // surrogate pairs one).
    size_t at = 0;
    // Stops at the first character of the failing line. In a CR LF pair the CR is not counted
    // because an LF follows, so the pair makes one line break; a CR or LF on its own also makes
    // one.
    for (int line = 1; line < names->lastErrorLine && at < text.size(); ++at)
        if (text[at] == u'\n' || (text[at] == u'\r' && (at + 1 >= text.size() || text[at + 1] != u'\n'))) ++line;
    // Columns count characters, while the text is indexed in 16-bit units. A high surrogate with
    // another unit after it moves the index by two, so a character outside the basic plane takes
    // up one column.
    for (int column = 1; column < names->lastErrorColumn && at < text.size(); ++column)
        at += at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF ? 2 : 1;
    if (at >= text.size()) return u"The text ends at " + where + u" before the expression does.";
    if (names->lastErrorToken == shTokError && (text[at] == u'"' || text[at] == u'\''))
        return u"The quote at " + where + u" is never closed.";
    std::u16string_view rest = text.substr(at);
    // Quotes no more than the rest of the failing line, so a text of many lines does not fill the
    // message.
    const size_t lineEnd = rest.find_first_of(u"\r\n");
    if (lineEnd != std::u16string_view::npos) rest = rest.substr(0, lineEnd);
    return u"It is not understood from " + where + u": \"" + std::u16string(rest) + u"\".";
}

}  // namespace

// Compiles one text against the instance's names, building the table when the instance has none.
// *why is written only when no holder results, and it can then be empty, as for a blank text.
AttrExpr* CompileReportExpression(LXInstance* instance, const char16_t* text, int kind, std::u16string* why) {
    if (!instance || !text) return nullptr;
    ExprNameTable* names = instance->exprNames;
    if (!names) names = BuildExprNameTable(instance);
    if (!names) return nullptr;
    // The compiler takes its text from the name table, which the instance shares with other users.
    // The previous pointer is put back right after the compile, before either outcome is handled,
    // so the table does not keep pointing at the caller's text.
    const char16_t* saved = names->text;
    names->text = text;
    // Long and format attributes are read as a constant with an optional expression after a TAB.
    // For other kinds the whole text is the expression.
    bool split = kind == opHolderLong || kind == opHolderFormat;
    char16_t error[kExprErrorChars] = {};
    AttrExpr* holder = CompileExpression(names, kind, split, why != nullptr ? error : nullptr);
    names->text = saved;
    if (holder == nullptr && why != nullptr) {
        *why = error;
        // The table still holds the place of the failure just reported. The result is empty when
        // the message already names the unknown word, which avoids saying the same thing twice.
        const std::u16string place = ErrorPlace(names, text);
        if (!place.empty()) *why += (why->empty() ? u"" : u" ") + place;
    }
    return holder;
}


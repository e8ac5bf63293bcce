// The parser state shared by the compiler's source files (internal to the
// expression module).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"

struct shLexer;
struct shToken;

// Items of one list (IN and WHEN values, CASE pairs, distinct keys, list and
// sort-list items): their counts are 16-bit.
constexpr size_t kExprMaxItems = 0xFFFF;

struct ExprParser {
    ExprNameTable* names = nullptr;
    shPool* pool = nullptr;
    shPoolOwner* owner = nullptr;
    shLexer* lexer = nullptr;
    shPoolOwner* lexerOwner = nullptr;  // the token stream and its tokens

    // Operator and operand stacks; the bases mark where the expression being
    // parsed starts, so that nested expressions share the stacks.
    std::vector<ExprNode*> operators;
    size_t operatorBase = 0;
    std::vector<ExprNode*> operands;
    size_t operandBase = 0;

    int errorId = 0;
    std::u16string errorText;
    // The first word that stood where a value belongs and named nothing the
    // compiler knows: the error the parse ends with names it.
    std::u16string unknownWord;
    bool unknownCall = false;  // a "(" followed it
    // Where the first error stood: the token the parse looked at then (its
    // 1-based line and column; 0 when unknown) and whether it was the end
    // of the text or a string left open.
    int errorLine = 0;
    int errorColumn = 0;
    int errorToken = 0;
    int nesting = 0;

    // Every block this compile allocated and still holds: freed when the
    // compile fails, handed to the tree when it succeeds.
    std::vector<void*> blocks;

    ExprParser(ExprNameTable* table);
    ~ExprParser();
    ExprParser(const ExprParser&) = delete;
    ExprParser& operator=(const ExprParser&) = delete;

    bool Open(std::u16string_view text);
    void Close();

    void* Alloc(size_t bytes);  // zero-filled, tracked; sets error 8 when short
    void Release(void* block);  // frees a tracked block
    void FreeAll();             // frees every tracked block
    ExprNode* NewNode(int opcode, size_t items = 0);
    ExprOperator* NewOperator(int opcode, ExprNode* a = nullptr, ExprNode* b = nullptr,
                              ExprNode* c = nullptr, ExprNode* d = nullptr);
    char16_t* Dup(std::u16string_view text);
};

// Digits (at most maxDigits of them) as a number; -1 for none, too many or
// anything but a digit.
long SmallNumber(std::u16string_view digits, size_t maxDigits);

// Keeps only the first error; its text comes from the string table,
// followed by the unknown word met and the column names nearest to it.
void SetParseError(ExprParser& p, int id);
// Notes the next token when it is a word that stood where a value belongs
// and nothing took it (left in place).
void NoteUnknownWord(ExprParser& p);

// Tokens.
shToken* TakeToken(ExprParser& p, int type);
void DropToken(ExprParser& p, shToken* token);
void PushBackToken(ExprParser& p, shToken* token);
int NextTokenType(ExprParser& p);
std::u16string_view TokenText(const shToken* token);
// Consumes the next word (or punctuation token with punct) when it equals
// the text without regard to case.
bool MatchKeyword(ExprParser& p, std::u16string_view text, bool punct);
// Consumes the next token when it has the type; otherwise sets the error
// and answers false.
bool ExpectToken(ExprParser& p, int type, int error);

// Grammar.
ExprNode* ParseFullExpression(ExprParser& p);
ExprNode* ParseUnary(ExprParser& p);
ExprNode* ParsePrimary(ExprParser& p);
ExprNode* ParseTypedArgument(ExprParser& p, ExprType type, bool comma);
ExprNode* ParseColumnReference(ExprParser& p);
ExprNode* ParseNamedValue(ExprParser& p);
ExprNode* ParseArgumentReference(ExprParser& p);
ExprNode* ParseFunctionCall(ExprParser& p);
// The message id that a wrong argument type gives for the expected type.
int TypeErrorFor(ExprType type);

// Holders and lists.
AttrExpr* NewHolderFor(ExprParser& p, ExprNode* tree, ExprType type, std::u16string_view text);
AttrExprList* ParseExpressionList(ExprParser& p, std::u16string_view text);

// Result data type code for a name table from an ExprType.
uint8_t ResultTypeCode(ExprType type);
int16_t EstimateWidth(const ExprNameTable* names, const ExprNode* node);

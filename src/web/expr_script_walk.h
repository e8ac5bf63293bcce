// The walks of the client script translation (internal to it): the typed
// walks over an expression tree, the null guards and temporaries they share,
// and the function emitters of expr_script_functions.cpp.
#pragma once

#include <string>
#include <string_view>

#include "web/expr_script.h"

// A value being written: its script expression and its null condition (a
// script boolean, empty when the value cannot be null).
struct ScriptValue {
    std::u16string text;
    std::u16string cond;
};

struct ExprScriptTranslator::Walker {
    LXInstance* instance = nullptr;
    std::u16string statements;
    bool failed = false;
    bool javaScript40 = false;
    ScriptSectionList* sections = nullptr;
    unsigned tempCounter = 0;
    int indentLevel = 1;

    // One indented statement line ending in CR LF.
    void Line(std::u16string_view text);
    std::u16string NewTemp(const char16_t* prefix);
    void Request(const char16_t* section);
    static void AddCond(std::u16string* cond, std::u16string_view more);
    static bool IsCertainNull(std::u16string_view cond);
    void Fail() { failed = true; }

    // The four walks (the date walk serves dates, times and datetimes). Each
    // appends the node's value to v.text and its null condition to v.cond.
    void Bool(const ExprNode* node, ScriptValue& v);
    void Number(const ExprNode* node, ScriptValue& v);
    void String(const ExprNode* node, ScriptValue& v);
    void Date(const ExprNode* node, ScriptValue& v);
    // The walk of the node's own result type.
    void ByType(const ExprNode* node, ScriptValue& v);

    // Passes a value on where a null must not enter an operation: unchanged
    // when it is simple or cannot be null, the null value itself when it is
    // null for certain, else through a temporary (or the given target).
    void GuardNull(const char16_t* nullValue, bool simple, const ScriptValue& in, ScriptValue& out);
    static bool IsSimpleValue(const ExprNode* node);

    // Shared leaves.
    void StringLiteral(const char16_t* text, ScriptValue& v);
    void ColumnRef(const ExprNode* node, ScriptValue& v);
    void ComputedRef(const ExprNode* node, ScriptValue& v);
    void DateLiteral(const ExprNode* node, ScriptValue& v);
    void Comparison(const ExprNode* node, ScriptValue& v);
    // IF in the walk of its result type.
    void If(const ExprNode* node, ScriptValue& v);

    // Function emitters by walk; false when the opcode is not theirs.
    bool NumberFunction(const ExprNode* node, ScriptValue& v);
    bool StringFunction(const ExprNode* node, ScriptValue& v);
    bool DateFunction(const ExprNode* node, ScriptValue& v);
    bool BoolFunction(const ExprNode* node, ScriptValue& v);
};

// "%.20g" of a number.
std::u16string ScriptNumberText(double value);
std::u16string ScriptIntText(long value);

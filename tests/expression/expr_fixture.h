// A report's compile context for expression tests: a pool, a name table with
// a small table of columns and two group levels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "expression/expr_tree.h"
#include "platform/shr/pool.h"
#include "resources/strings.h"

// Columns: 1 price (number), 2 qty (number), 3 name (string, width 20),
// 4 d (decimal), 5 hired (datetime), 6 start (time), 7 year (number),
// 8 photo (blob), 9 amount (decimal), 10 born (date).
class ExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        lxRegisterStringTable();
        pool = shPoolCreateSized("expr test");
        static const ExprColumnSource columns[] = {
            {16, nullptr, 26},
            {2, u"price", 8},
            {2, u"Qty", 8},
            {1, u"name", 20},
            {10, u"d", 16},
            {3, u"hired", 12},
            {5, u"start", 12},
            {2, u"year", 8},
            {7, u"photo", 10},
            {10, u"amount", 16},
            {4, u"born", 12},
        };
        names = NewExprNameTable(pool, nullptr, columns, 11);
        ASSERT_NE(names, nullptr);
        names->groupCount = 2;
    }
    void TearDown() override { shPoolDestroy(pool); }

    struct Result {
        AttrExpr* holder = nullptr;
        int error = 0;
        std::u16string message;
        ExprNode* tree() const { return holder ? holder->tree : nullptr; }
    };

    Result Compile(const std::u16string& text, int kind = opHolderAny, bool split = false) {
        Result r;
        char16_t buffer[kExprErrorChars];
        names->text = text.c_str();
        r.holder = CompileExpression(names, kind, split, buffer, &r.error);
        r.message = buffer;
        names->text = nullptr;
        return r;
    }

    size_t Blocks() const { return shPoolGetStats(pool).blocks; }

    shPool* pool = nullptr;
    ExprNameTable* names = nullptr;
};

inline std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Operand i of an operator node, and a node's opcode (-1 for none).
inline ExprNode* Operand(ExprNode* node, int i) { return static_cast<ExprOperator*>(node)->operand[i]; }
inline int Op(const ExprNode* node) { return node ? node->opcode : -1; }

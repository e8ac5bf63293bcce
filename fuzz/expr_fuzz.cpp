// Fuzz target of the expression compiler: any text compiles to a holder or
// fails with a message, never crashes, and a failed compile leaves no block
// in the pool. Compiled trees go through copy, compare, aggregate
// registration and free.
//
// Input: UTF-8 text (invalid sequences become replacement characters). The
// first byte, when it is one of "#$%&", picks the request: "#" a list, "$"
// a sort list, "%" a split long holder, "&" a boolean holder; any other
// first byte is part of the text, compiled for any type.
//
// The same bytes also give whole numbers x (the first eight read as a
// double, and its mantissa scaled to at most 2^80 by the tenth byte): each
// round(x, n), with n from the ninth byte, must evaluate to x itself.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "resources/strings.h"
#include "host/startup.h"

namespace {

struct Fixture {
    shPool* pool;
    ExprNameTable* names;
    Fixture() {
        lxRegisterStringTable();
        pool = shPoolCreateSized("expr fuzz");
        static const ExprColumnSource columns[] = {
            {16, nullptr, 26}, {2, u"price", 8},  {2, u"qty", 8},   {1, u"name", 20},
            {10, u"d", 16},    {3, u"hired", 12}, {5, u"start", 12}, {4, u"born", 12},
            {7, u"photo", 10},
        };
        names = NewExprNameTable(pool, nullptr, columns, 9);
        names->groupCount = 2;
        static const ExprArgument args[] = {{u"who", 1, 0}, {u"since", 4, 0}};
        names->arguments = args;
        names->argumentCount = 2;
    }
};

AggregateList** GroupList(void* context, int level) {
    auto* lists = static_cast<AggregateList**>(context);
    return level >= 0 && level < 2 ? &lists[level] : nullptr;
}

// round(x, places) compiled from text and evaluated: a whole x needs no
// rounding and must come back unchanged.
void CheckRoundKeepsWholeNumber(Fixture& f, double x, int places) {
    if (!std::isfinite(x)) return;
    x = std::trunc(x);
    char number[64];
    char* end = std::to_chars(number, number + sizeof number, x).ptr;
    std::string text = "round(" + std::string(number, end) + ", " + std::to_string(places) + ")";
    std::u16string wide = text16::FromUtf8(text);
    f.names->text = wide.c_str();
    AttrExpr* holder = CompileExpression(f.names, opHolderAny, false, nullptr, nullptr);
    f.names->text = nullptr;
    if (!holder) std::abort();
    double r = EvalExprDouble(holder, EvalContext{nullptr, nullptr, 0});
    FreeExprTree(f.pool, holder);
    if (r != x) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    static Fixture f;
    if (size > 4096) return 0;
    if (size >= 10) {
        double x;
        std::memcpy(&x, data, sizeof x);
        int places = data[8] % 40;
        CheckRoundKeepsWholeNumber(f, x, places);
        int exponent = 0;
        double mantissa = std::isfinite(x) ? std::frexp(x, &exponent) : 0.5;
        CheckRoundKeepsWholeNumber(f, std::ldexp(mantissa, data[9] % 81), places);
    }
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    char mode = 0;
    if (!bytes.empty() && std::string_view("#$%&").find(bytes[0]) != std::string_view::npos) {
        mode = bytes[0];
        bytes.remove_prefix(1);
    }
    std::u16string text = text16::FromUtf8(bytes);
    f.names->text = text.c_str();
    size_t before = shPoolGetStats(f.pool).blocks;

    if (mode == '$') {
        ExprSortList* list = CompileSortList(f.names, true);
        if (!list && shPoolGetStats(f.pool).blocks != before) std::abort();
        FreeSortList(f.names, list);
        f.names->text = nullptr;
        return 0;
    }

    int kind = mode == '#' ? opHolderList : mode == '%' ? opHolderLong : mode == '&' ? opHolderBoolean : opHolderAny;
    char16_t error[kExprErrorChars];
    int errorId = 0;
    AttrExpr* holder = CompileExpression(f.names, kind, mode == '%', error, &errorId);
    f.names->text = nullptr;
    if (!holder) {
        // A failure leaves nothing behind and always names its message.
        if (shPoolGetStats(f.pool).blocks != before) std::abort();
        if (errorId == 0 && error[0] != 0) std::abort();
        return 0;
    }
    if (errorId != 0) std::abort();

    ExprNode* copy = CopyExprTree(f.pool, nullptr, holder);
    if (copy && !CompareExprTrees(copy, holder)) std::abort();
    ExprNode* shallow = ShallowCopyExprTree(f.pool, nullptr, holder);
    ExprSetColumnRefArg(shallow, 1);
    FreeShallowExprTree(f.pool, shallow);

    AggregateList* all = nullptr;
    AggregateList* page = nullptr;
    AggregateList* objects = nullptr;
    AggregateList* groups[2] = {nullptr, nullptr};
    ExprAggregateSite site{f.pool, nullptr, &all, &page, &objects, GroupList, groups, false};
    ExprNode* registered = RegisterExprAggregates(&site, copy);
    (void)ExprHasAggregate(registered);
    FreeExprTree(f.pool, registered);
    for (AggregateList* list : {all, page, objects, groups[0], groups[1]}) {
        if (!list) continue;
        for (uint16_t i = 0; i < list->count; ++i) FreeExprTree(f.pool, AggregateListNodes(list)[i]);
        shPoolFree(f.pool, list);
    }
    FreeExprTree(f.pool, holder);
    return 0;
}

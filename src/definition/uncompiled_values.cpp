/*
 * Finds a value whose expression did not compile and reports its text, place and message. The
 * entries left in the context's deferred list are matched against the quoted strings of the
 * source, read afresh, so that the earliest one in the source is chosen rather than the first in
 * the list. That value is then compiled once more just to get the message.
 */
#include "definition/uncompiled_values.h"

#include <vector>

#include "definition/attr_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/list.h"
#include "platform/shr/messages.h"

namespace {

bool SplitKind(int kind) {
    return kind >= 0 && kind != opHolderBoolean && kind != opHolderNumber && kind != opHolderAny &&
           kind != opHolderList;
}

// The compiler's refusal of the text as the compile last tried it.
void CompileMessage(SyntaxContext* ctx, const DeferredValue& entry, UncompiledValue* out) {
    // The table is shared by the instance, so its text is pointed at this value only for the
    // compile and put back afterwards; a return in between would leave it changed.
    ExprNameTable* names = ctx->instance->exprNames;
    if (names == nullptr) names = BuildExprNameTable(ctx->instance);
    if (names == nullptr) return;
    char16_t error[kExprErrorChars] = {};
    int id = 0;
    const char16_t* saved = names->text;
    names->text = entry.holder->text;
    if (entry.kind == kDeferredSortKeys) {
        // Read as sort keys, the text says why.
        CompileSortList(names, false, &out->message);
        // A message already filled in by CompileSortList is kept; the numbered one is used only
        // when it left none.
        id = names->lastError != 0 ? names->lastError : 8;
        if (out->message.empty()) out->message = shFormatMessage(unsigned(id));
    } else if (entry.kind == kDeferredFilterAggregate) {
        id = 9;
        out->message = shFormatMessage(unsigned(id));
    } else if (AttrExpr* fresh = CompileExpression(names, entry.kind, SplitKind(entry.kind), error, &id)) {
        // Only the message is wanted, so a tree that does compile is freed at once.
        FreeExprTree(ctx->instance->pool, fresh);
    }
    names->text = saved;
    out->messageId = id;
    // The buffer starts zeroed, so a compile that writes nothing gives an empty message.
    if (entry.kind >= 0) out->message = error;
}

}  // namespace

bool FirstUncompiledValue(SyntaxContext* ctx, std::u16string_view source, UncompiledValue* out) {
    shList* list = ctx != nullptr ? ctx->deferred : nullptr;
    if (list == nullptr || shListCount(list) == 0) return false;
    // Copies, so the search below can go over them for every token without walking the list again.
    // The vector must not change after this, as found points into it.
    std::vector<DeferredValue> failed;
    for (auto* e = static_cast<DeferredValue*>(shListFirst(list)); e != nullptr;
         e = static_cast<DeferredValue*>(shListNext(list)))
        if (e->holder != nullptr && e->holder->text != nullptr) failed.push_back(*e);
    if (failed.empty()) return false;
    // The first quoted value in the source that is one of them.
    const DeferredValue* found = &failed.front();
    shLexer* lexer = shLexerCreate(ctx->pool, ctx->owner, source);
    bool located = false;
    for (int type = 0; lexer != nullptr && !located;) {
        shToken* token = shLexerTakeAny(lexer, &type);
        if (token == nullptr || type == shTokEnd) {
            shTokenRelease(ctx->pool, token);
            break;
        }
        if (type == shTokString) {
            std::u16string_view text = shTokenText(token);
            for (const DeferredValue& e : failed) {
                if (text == std::u16string_view(e.holder->text)) {
                    found = &e;
                    out->line = shLexerLine(lexer);
                    out->column = shLexerColumn(lexer);
                    located = true;
                    // Leaves only the inner loop, so the token is still released before located
                    // ends the outer one.
                    break;
                }
            }
        }
        shTokenRelease(ctx->pool, token);
    }
    if (lexer != nullptr) shLexerDestroy(lexer);
    out->text = found->holder->text;
    out->splitValue = SplitKind(found->kind);
    CompileMessage(ctx, *found, out);
    return true;
}

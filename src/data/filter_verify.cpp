/*
 * Decides whether a text can serve as a report's filter without touching the filter in force.
 * BuildVerifyNameTable first describes the report's columns, computed names and retrieval
 * arguments; the caller then points the table's text at the filter and passes it to
 * VerifyFilterExpression. That compiles the text under a temporary pool owner, judges the result
 * and destroys the owner again, so just the verdict and a message remain. The caller frees the
 * name table.
 */
#include "data/filter_verify.h"

#include <string>
#include <vector>

#include "core/instance.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"

namespace {

void SetMessage(char16_t* errorText, unsigned id) {
    if (errorText != nullptr) shLoadMessage(id, errorText, kExprErrorChars);
}

}  // namespace

int VerifyFilterExpression(ExprNameTable* names, char16_t* errorText) {
    if (errorText != nullptr) errorText[0] = 0;
    if (names == nullptr || names->pool == nullptr) return 0;
    // The table's owner is swapped for the length of the check and must be put back on every path
    // below.
    shPoolOwner* saved = names->owner;
    shPoolOwner* owner = shPoolOwnerCreate(names->pool, "lxInfoVerifyFilter");
    if (owner == nullptr) {
        SetMessage(errorText, 8);
        return 0;
    }
    names->owner = owner;
    int valid = 0;
    try {
        char16_t message[kExprErrorChars] = {};
        // Compiled for any type so that a non-boolean text gets its own message.
        AttrExpr* holder = CompileExpression(names, opHolderAny, false, message);
        if (holder == nullptr) {
            // The whole buffer is copied, so errorText needs room for kExprErrorChars characters.
            // A failure without a message gets the general one.
            if (message[0] != 0 && errorText != nullptr) std::char_traits<char16_t>::copy(errorText, message, kExprErrorChars);
            else SetMessage(errorText, 8);
        } else if (holder->opcode != opHolderBoolean) {
            SetMessage(errorText, 96);
        } else if (holder->tree != nullptr && ExprHasAggregate(holder->tree)) {
            SetMessage(errorText, 9);
        } else {
            valid = 1;
        }
    } catch (...) {
        SetMessage(errorText, 8);
    }
    // Frees the compiled expression as well; holder must not be used after this.
    shPoolOwnerDestroy(names->pool, owner);
    names->owner = saved;
    return valid;
}

ExprNameTable* BuildVerifyNameTable(LXInstance* instance, shPool* pool, shPoolOwner* owner) {
    if (instance == nullptr || instance->tableData == nullptr) return nullptr;
    const TableData* table = instance->tableData;
    int slots = table->slotCount > 0 ? table->slotCount : 1;
    // Skipped columns keep their type 0 entry, so that an index stays the column's number.
    std::vector<ExprColumnSource> sources(size_t(slots), ExprColumnSource{0, nullptr, 0});
    for (int i = 1; i < slots && table->columns != nullptr; ++i) {
        const ColumnDesc& c = table->columns[i];
        if (c.computeText != nullptr || c.compute != nullptr || c.type == colTypeBlob) continue;
        uint8_t type = (c.flags & 0x20) != 0 ? uint8_t(colTypeBlob) : c.type;
        sources[size_t(i)] = ExprColumnSource{type, c.name, c.width};
    }
    ExprNameTable* names = NewExprNameTable(pool, owner, sources.data(), uint16_t(slots));
    if (names == nullptr) return nullptr;
    if (instance->exprNames != nullptr) {
        // These are the report's own lists, shared and not copied.
        names->computedNames = instance->exprNames->computedNames;
        names->computedField = instance->exprNames->computedField;
    }
    if (table->arguments.count > 0 && table->arguments.items != nullptr) {
        auto* args = static_cast<ExprArgument*>(shPoolAlloc(pool, sizeof(ExprArgument) * table->arguments.count, owner));
        if (args == nullptr) {
            FreeExprNameTable(names);
            return nullptr;
        }
        for (uint16_t a = 0; a < table->arguments.count; ++a) {
            const TableArgument& arg = table->arguments.items[a];
            args[a] = ExprArgument{arg.name, arg.type, arg.isList};
        }
        names->ownedArguments = args;
        names->arguments = args;
        names->argumentCount = table->arguments.count;
    }
    return names;
}

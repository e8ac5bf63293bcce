// A syntax writer over one report for the crosstab rebuild (its own pool
// owner, the written text taken out piece by piece), and Modify requests
// applied to it.
#pragma once

#include <string>

#include "core/instance.h"
#include "definition/describe_entry.h"
#include "definition/syntax_context.h"
#include "platform/shr/pool.h"
#include "styles/grid_columns.h"

struct CrosstabSyntaxWriter {
    SyntaxContext ctx{};
    CrosstabSyntaxWriter(LXInstance* instance, const char* name) {
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, name);
        ctx.instance = instance;
    }
    ~CrosstabSyntaxWriter() {
        if (ctx.owner != nullptr) shPoolOwnerDestroy(ctx.pool, ctx.owner);
    }
    CrosstabSyntaxWriter(const CrosstabSyntaxWriter&) = delete;
    CrosstabSyntaxWriter& operator=(const CrosstabSyntaxWriter&) = delete;
    bool ok() const { return ctx.owner != nullptr; }
    // The text written since the last call.
    std::u16string Take() {
        std::u16string text = ctx.outText != nullptr ? std::u16string(ctx.outText, size_t(ctx.outLength)) : u"";
        ctx.outLength = 0;
        return text;
    }
};

// Applies one Modify request to the report; false when it was refused. The
// rebuild lays its grid out itself once the objects stand, so its requests
// leave the grid column list alone (one that lost an object is built anew
// from the bands when next rebuilt).
inline bool ApplyCrosstabRequest(LXInstance* instance, const std::u16string& request) {
    GridColumnList* list = instance->gridColumns;
    instance->gridColumns = nullptr;
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (instance->gridColumns == nullptr) {
        instance->gridColumns = list;
        if (list != nullptr && instance->Flag4(lxFlag4GobDestroyedInModify)) list->MarkDirty();
    } else {
        delete list;
    }
    if (error == nullptr) return true;
    shPoolFree(instance->pool, error);
    return false;
}

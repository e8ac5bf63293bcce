#include "data/paging.h"

#include "core/instance.h"
#include "platform/shr/pool.h"

LXPagingState* EnsurePagingState(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    if (instance->paging == nullptr) {
        auto* state = static_cast<LXPagingState*>(shPoolAllocZero(instance->pool, sizeof(LXPagingState)));
        if (state == nullptr) return nullptr;
        state->summaryY = -1;
        instance->paging = state;
    }
    return instance->paging;
}

const LXPagingState& PagingOf(const LXInstance* instance) {
    static const LXPagingState kNone = [] {
        LXPagingState s{};
        s.summaryY = -1;
        return s;
    }();
    return instance != nullptr && instance->paging != nullptr ? *instance->paging : kNone;
}

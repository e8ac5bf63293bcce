// The default item source: a report without rows, arguments, named values
// or aggregates. The data layer installs the real one.
#include "expression/eval_items.h"

#include <atomic>

// Gives the empty answers (false or null, nothing to release) and holds the one source pointer of
// the process, so a swap takes effect at the next GetEvalItemSource call.
bool EvalItemSource::ReadItem(const EvalContext&, int32_t, int, bool, EvalItem*) { return false; }
void EvalItemSource::ReleaseItem(const EvalContext&, EvalItem*) {}
bool EvalItemSource::ReadArgument(const EvalContext&, int, EvalArgument*) { return false; }
const ExprNode* EvalItemSource::FindNamedValue(const EvalContext&, const char16_t*) { return nullptr; }
const ExprNode* EvalItemSource::AggregateNode(const EvalContext&, int16_t, int16_t) { return nullptr; }
const void* EvalItemSource::AggregateValue(const EvalContext&, int16_t, int16_t) { return nullptr; }
void EvalItemSource::RecalcAggregatesNow(LXInstance*) {}
bool EvalItemSource::PrintStartTime(const EvalContext&, shDateTime*) { return false; }

namespace {

EvalItemSource defaultSource;
std::atomic<EvalItemSource*> currentSource{&defaultSource};

}  // namespace

EvalItemSource* SetEvalItemSource(EvalItemSource* source) {
    // Neither source is deleted here. The installed one must outlive its use, and the returned one
    // may be the static default, which must not be deleted.
    return currentSource.exchange(source ? source : &defaultSource);
}

EvalItemSource& GetEvalItemSource() { return *currentSource.load(std::memory_order_acquire); }

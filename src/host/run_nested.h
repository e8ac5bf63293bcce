// The rows of report objects' child reports as the run writes them: after
// each parent row, the rows of each of its detail band's report objects in
// turn, indented by two blanks per level, each followed by its own
// children's rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct LXInstance;

// True when the report shows child reports in its detail band.
bool HasDetailReportObjects(const LXInstance* instance);
// Writes the child rows of the parent row (0-based); false when write
// refused a line.
bool WriteNestedRows(LXInstance* parent, int32_t row, int depth, const std::function<bool(const std::string&)>& write);

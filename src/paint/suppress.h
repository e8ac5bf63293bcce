// Suppressed repeating values: the detail objects named by the report's
// sparse list (column names or numbers, detail object names) are left out of a row
// whose values equal the previous row's, from the first object that differs
// on every object after it is shown again. A row starts afresh (everything
// shown) when it is the first painted row, row 0, starts a group, or begins
// a new page of a grouped report.
#pragma once

#include <cstdint>
#include <vector>

struct GobDefinition;
struct LXInstance;

class SuppressedValues {
public:
    // Resolves the sparse list against the detail band (nothing to do when
    // the report has none).
    explicit SuppressedValues(LXInstance* instance);
    bool Active() const { return !objects_.empty(); }
    // Works out which objects the row leaves out; firstPainted: the row is
    // the first one painted.
    void Mark(int32_t row, bool firstPainted);
    bool Suppressed(const GobDefinition* object) const;

private:
    LXInstance* in_;
    std::vector<GobDefinition*> objects_;  // in the list's order
    std::vector<bool> marked_;
};

#include "data/select_criteria.h"

// A report keeps no query criteria of its own yet (query mode and the
// criteria rows are still to come), so there is nothing to add: the select
// text is returned as it is.

std::u16string AddWhereToSelect(LXInstance*, std::u16string_view select) {
    return std::u16string(select);
}

std::u16string AddOrderByToSelect(LXInstance*, std::u16string_view select) {
    return std::u16string(select);
}

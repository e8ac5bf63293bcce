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

// Query mode and its criteria rows are still to come: no report holds any.
bool HasQueryCriteria(LXInstance*) {
    return false;
}

// Neither a criteria callback nor the retrieval-criteria dialog exists yet:
// the statement goes on unchanged.
int PromptStatementCriteria(LXInstance*, std::u16string*) {
    return 1;
}

// Drop-down child reports come with the control window's edit styles.
void RetrieveDropDownChildren(LXInstance*) {}

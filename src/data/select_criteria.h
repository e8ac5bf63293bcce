// The report's current query criteria added to a select text.
#pragma once

#include <string>

struct LXInstance;

// The select text with the report's current where criteria added.
std::u16string AddWhereToSelect(LXInstance* instance, std::u16string_view select);
// The select text with the report's current sort criteria added.
std::u16string AddOrderByToSelect(LXInstance* instance, std::u16string_view select);

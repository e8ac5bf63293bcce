// The sort dialog ("Specify Sort Columns"): the report's columns and named
// computed fields in one list, the sort keys in another; keys are dragged
// in from the first list, moved and dragged out within the second, edited
// in the Modify Expression dialog by a double-click. Both lists are report
// controls of this engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct LXInstance;

constexpr uintptr_t kSortDialogId = 14;
enum : int {
    kSortKeysList = 111,    // the keys: expression and direction ('a' or 'd')
    kSortSourceList = 112,  // the columns and computed fields
    kSortHint1 = 113,
    kSortHint2 = 114,
    kSortHelp = 116,
};

// The sort text the user chose: each key's expression, a blank, its
// direction character and a blank; a single blank for no keys. None when
// the user cancelled or the report may show no dialogs.
std::optional<std::u16string> ShowSortDialog(LXInstance* instance);

// The sort dialog ("Specify Sort Columns"): the report's columns and named
// computed fields in one list, the sort keys in another; keys are dragged
// in from the first list, moved and dragged out within the second, edited
// in the Modify Expression dialog by a double-click. By keys, the lists are
// tab stops whose arrows pick a row; Enter in the source list (or Add) adds
// its column as a key, Enter in the keys list (or Remove) removes its key,
// and Space flips a key's direction. Both lists are report controls of this
// engine.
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
    kSortAdd = 117,     // the source list's current column becomes the last key
    kSortRemove = 118,  // the keys list's current key goes
};

// The sort text the user chose: each key's expression, a blank, its
// direction character and a blank; a single blank for no keys. None when
// the user cancelled or the report may show no dialogs.
std::optional<std::u16string> ShowSortDialog(LXInstance* instance);

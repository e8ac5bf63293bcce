// Guesses at a misspelt name: the names of a list nearest to a word, by
// letters left out, added, changed or two neighbours swapped (one for a
// word of up to three letters, two for a longer one), compared without
// regard to ASCII case. The command line's misspelt commands and formats
// and the expression compiler's unknown column names ask it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// The name of names nearest to word, or empty when none is near.
std::string_view shNearestName(std::span<const std::string_view> names, std::string_view word);

// At most `most` names near word, nearest first (in list order among names
// as near); empty when none is near.
std::vector<std::string_view> shNearestNames(std::span<const std::string_view> names, std::string_view word,
                                             size_t most);

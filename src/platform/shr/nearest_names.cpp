/*
 * Ranks the names of a list by their edit distance to a word and keeps those within a small limit.
 * Names whose length alone rules them out are skipped before the distance table is built. The
 * single-name form asks the list form for one result, so both follow the same limit and order.
 */
#include "platform/shr/nearest_names.h"

#include <algorithm>

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Letters left out, added, changed or two neighbours swapped.
size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of neighbours costs one step from two letters back: "form" and "from" are 1
            // apart, where two changes would make 2.
            if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) && Folded(a[i - 2]) == Folded(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

size_t Allowed(std::string_view word) { return word.size() <= 3 ? 1 : 2; }

}  // namespace

std::string_view shNearestName(std::span<const std::string_view> names, std::string_view word) {
    const std::vector<std::string_view> nearest = shNearestNames(names, word, 1);
    return nearest.empty() ? std::string_view() : nearest.front();
}

std::vector<std::string_view> shNearestNames(std::span<const std::string_view> names, std::string_view word,
                                             size_t most) {
    std::vector<std::pair<size_t, std::string_view>> near;
    for (std::string_view name : names) {
        // Long names are not worth the table: they are far from any word
        // that is not nearly as long.
        if (name.size() > word.size() + Allowed(word) || word.size() > name.size() + Allowed(word)) continue;
        const size_t distance = EditDistance(name, word);
        if (distance <= Allowed(word)) near.emplace_back(distance, name);
    }
    // Sorting comes before the cut to `most`, so a near name late in the list is not lost;
    // stability keeps list order among equal distances.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string_view> out;
    for (size_t i = 0; i < near.size() && out.size() < most; ++i) out.push_back(near[i].second);
    return out;
}

#include "platform/shr/nearest_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

const std::vector<std::string_view> kColumns = {"order_id", "order_date", "amount", "amounts", "status", "ID"};

TEST(NearestNames, NearestFirstWithinTheLettersAWordMayMiss) {
    struct Case {
        std::string_view word;
        size_t most;
        std::vector<std::string_view> nearest;
    } cases[] = {
        {"amout", 3, {"amount", "amounts"}},      // one left out, then two
        {"amout", 1, {"amount"}},
        {"order_dat", 3, {"order_date"}},
        {"ordre_date", 3, {"order_date"}},        // two neighbours swapped count once
        {"STATSU", 3, {"status"}},                // case does not count
        {"di", 3, {"ID"}},                        // a short word may miss one letter only
        {"xyz", 3, {}},
        {"", 3, {}},
        {"amountsss", 3, {"amounts"}},            // two letters for a long word, not three
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shNearestNames(kColumns, c.word, c.most), c.nearest) << c.word;
        EXPECT_EQ(shNearestName(kColumns, c.word), c.nearest.empty() ? std::string_view() : c.nearest.front())
            << c.word;
    }
}

}  // namespace

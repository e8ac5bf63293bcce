/*
 * Checks finding a message by number, copying it into a bounded buffer and filling its
 * placeholders from typed arguments. The message table is shared state: the fixture installs
 * kTable before each of its tests and takes it away afterwards. The placeholder test needs no
 * table, as it hands its patterns straight to shFormatText.
 */
#include "platform/shr/messages.h"

#include <gtest/gtest.h>

namespace {

// The numbers are out of order and 7 appears twice, so lookup may not rely on sorting and must
// return the earlier entry.
const shMessageEntry kTable[] = {
    {93, u"Line %d  Column %d: incorrect syntax."},
    {5, u"%s has %ld rows"},
    {1, u"reserved"},
    {7, u"first"},
    {7, u"second"},
};

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override { shSetMessageTable(kTable, sizeof kTable / sizeof kTable[0]); }
    void TearDown() override { shSetMessageTable(nullptr, 0); }
};

TEST_F(MessagesTest, LookupAndLoad) {
    EXPECT_EQ(std::u16string(shFindMessage(93)), u"Line %d  Column %d: incorrect syntax.");
    EXPECT_EQ(std::u16string(shFindMessage(7)), u"first");
    EXPECT_EQ(shFindMessage(1), nullptr);
    EXPECT_EQ(shFindMessage(94), nullptr);
    char16_t buf[6];
    // Six units hold five characters and the terminator; the result counts the characters copied,
    // not the message's full length.
    EXPECT_EQ(shLoadMessage(5, buf, 6), 5u);
    EXPECT_EQ(std::u16string(buf), u"%s ha");
    EXPECT_EQ(shLoadMessage(94, buf, 6), 0u);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(MessagesTest, FormatMessage) {
    EXPECT_EQ(shFormatMessage(93, {3, 14}), u"Line 3  Column 14: incorrect syntax.");
    EXPECT_EQ(shFormatMessage(5, {u"emp", 70000}), u"emp has 70000 rows");
    EXPECT_EQ(shFormatMessage(1234), u"Message 1234 not in resource file.");
    // A reserved entry formats as empty text, unlike an unknown number, although shFindMessage
    // returns null for both.
    EXPECT_EQ(shFormatMessage(1), u"");
    shSetMessageTable(nullptr, 0);
    EXPECT_EQ(shFormatMessage(93, {1, 2}), u"Message 93 not in resource file.");
}

TEST(MessageFormat, PlaceHolders) {
    struct Case {
        const char16_t* pattern;
        std::vector<shMsgArg> args;
        const char16_t* want;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, and
    // negating it would give a wider type.
    const Case cases[] = {
        {u"%d", {70000}, u"70000"},         // a full integer, no 16-bit wrap
        {u"%d", {-1}, u"-1"},
        {u"%d", {40000}, u"40000"},
        {u"%d", {-40002}, u"-40002"},
        {u"%d", {-2147483647 - 1}, u"-2147483648"},
        {u"%ld", {70000}, u"70000"},
        {u"%ld", {-2147483647 - 1}, u"-2147483648"},
        {u"100%%", {}, u"100%%"},            // both percent signs stay
        {u"%lx%d", {5}, u"%lx5"},             // "%l" + other takes no argument
        {u"50%", {}, u"50%"},                 // lone percent at the end
        {u"%l", {}, u"%l"},
        {u"a%qb", {1}, u"a%qb"},
        {u"%s and %s", {u"x"}, u"x and "},    // missing argument writes nothing
        {u"%s", {static_cast<const char16_t*>(nullptr)}, u""},
        {u"%d/%s", {u"t", 9}, u"t/9"},        // mismatched kinds in their own form
        {u"", {1}, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shFormatText(c.pattern, c.args.data(), c.args.size()), c.want);
}

}  // namespace

/*
 * Exercises small helpers for keyword lookup, parenthesis matching, date format codes, text
 * replacement, whole-file access, an environment switch and band lists. Tests that need pool
 * memory create their own pool and destroy it last, so the strings and blocks they receive are
 * usable only until then. The environment test changes process-wide state and a cached answer, and
 * resets both before it ends.
 */
#include "core/keyword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "definition/band_definition.h"
#include "core/instance.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"

namespace {
const KeywordCode kTable[] = {{u"ALPHA", 1}, {u"BRAVO", 2}, {u"CHARLIE", 3}, {u"DELTA", 4}, {u"ECHO", 5}};
}

TEST(FindKeywordCode, FindsNamesWithoutRegardToCase) {
    EXPECT_EQ(FindKeywordCode(u"alpha", kTable, 5), 1);
    EXPECT_EQ(FindKeywordCode(u"Charlie", kTable, 5), 3);
    EXPECT_EQ(FindKeywordCode(u"eChO", kTable, 5), 5);
    EXPECT_EQ(FindKeywordCode(u"zulu", kTable, 5), -1);  // after the last entry
    EXPECT_EQ(FindKeywordCode(u"aardvark", kTable, 5), -1);
    // A prefix of CHARLIE is not a match; the whole name has to agree.
    EXPECT_EQ(FindKeywordCode(u"cha", kTable, 5), -1);
    EXPECT_EQ(FindKeywordCode(u"alpha", kTable, 0), -1);
}

// The result points just past the parenthesis that closes the first one opened. In the first text,
// (b) raises the depth to 2 and back to 1, the quoted one is skipped, and the last brings it to 0,
// leaving " tail".
TEST(FindClosingParen, BalancesOutsideQuotes) {
    const char16_t* t = u"f(a, (b), ')') tail";
    const char16_t* end = FindClosingParen(t);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::u16string(end), u" tail");
    // The doubled quote does not end the quoted part, so the parenthesis after it still does not
    // count.
    t = u"f('it''s )', x) y";
    end = FindClosingParen(t);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::u16string(end), u" y");
    EXPECT_EQ(FindClosingParen(u"f((a)"), nullptr);
    EXPECT_EQ(FindClosingParen(u"no parens"), nullptr);
    // The quote is never closed, so it hides the parenthesis and no match is found.
    EXPECT_EQ(FindClosingParen(u"f(')"), nullptr);
    end = FindClosingParen(u"a''(b)c");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::u16string(end), u"c");
}

TEST(MakeEditDateFormat, RewritesCodesOutsideLiteralRuns) {
    // The list ends at 0 and is rewritten in place; the result is 1 when a code changed. Here 1
    // and 3 both become 2, while 26 and 30 stay as they are.
    uint16_t codes[] = {1, 3, 5, 9, 11, 15, 17, 19, 22, 26, 7, 30, 0};
    EXPECT_EQ(MakeEditDateFormat(codes), 1);
    uint16_t want[] = {2, 2, 6, 10, 12, 16, 18, 32, 32, 26, 6, 30, 0};
    EXPECT_EQ(0, std::memcmp(codes, want, sizeof want));
    // 23 opens a literal run and 24 closes it; the 1 between them is kept, so the result is 0.
    uint16_t literal[] = {23, 1, 24, 0};
    EXPECT_EQ(MakeEditDateFormat(literal), 0);
    EXPECT_EQ(literal[1], 1);
    uint16_t open[] = {23, 1, 5, 0};  // a run never closed ends with the list
    EXPECT_EQ(MakeEditDateFormat(open), 0);
    EXPECT_EQ(open[2], 5);
    uint16_t lastIs26[] = {26, 0};
    EXPECT_EQ(MakeEditDateFormat(lastIs26), 0);
    EXPECT_EQ(lastIs26[1], 0);
}

TEST(ReplaceCharInText, ReplacesEveryOccurrence) {
    shPool* pool = shPoolCreateSized("replace");
    // Each replacement contains the searched character itself, so inserted text must not be
    // scanned again.
    EXPECT_EQ(std::u16string(ReplaceCharInText(pool, nullptr, u"a~b~c", u'~', u"~~")), u"a~~b~~c");
    EXPECT_EQ(std::u16string(ReplaceCharInText(pool, nullptr, u"abc", u'~', u"xx")), u"abc");
    EXPECT_EQ(std::u16string(ReplaceCharInText(pool, nullptr, u"~", u'~', u"")), u"");
    shPoolDestroy(pool);
}

TEST(WholeFile, WritesAndReadsBackWithLengthPrefix) {
    shPool* pool = shPoolCreateSized("files");
    char16_t* name = MakeTempFileName(pool, nullptr);
    ASSERT_NE(name, nullptr);
    std::u16string path(name);
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find(u"QVLX"), std::u16string::npos);
    // The reserved file is empty: nothing to read.
    EXPECT_EQ(ReadWholeFile(pool, nullptr, name), nullptr);
    // sizeof counts the terminator, so 12 bytes are written and the length prefix must read 12.
    const char bytes[] = "hello, file";
    EXPECT_EQ(WriteWholeFile(name, bytes, sizeof bytes), 1);
    auto* block = static_cast<uint8_t*>(ReadWholeFile(pool, nullptr, name));
    ASSERT_NE(block, nullptr);
    uint32_t count = 0;
    std::memcpy(&count, block, 4);
    EXPECT_EQ(count, sizeof bytes);
    EXPECT_EQ(0, std::memcmp(block + 4, bytes, sizeof bytes));
    DeleteTempFile(name);
    EXPECT_EQ(ReadWholeFile(pool, nullptr, name), nullptr);
    // A failed read must leave no block behind in the pool.
    size_t blocks = shPoolGetStats(pool).blocks;
    EXPECT_EQ(ReadWholeFile(pool, nullptr, u"/nonexistent/dir/file"), nullptr);
    EXPECT_EQ(shPoolGetStats(pool).blocks, blocks);
    EXPECT_EQ(WriteWholeFile(u"/nonexistent/dir/file", bytes, 3), 0);
    shPoolDestroy(pool);
}

TEST(UseNestedReportPageBreaks, ReadsTheEnvironmentOnce) {
    struct Case {
        const char* value;  // null: unset
        int want;
    } cases[] = {{nullptr, 1}, {"0", 1}, {"abc", 1}, {"1234567890", 1}, {"1", 0}, {"123456789", 0}};
    // A non-zero number turns the page breaks off, but only up to nine digits: 123456789 gives 0,
    // while the ten-digit value gives 1 as if unset.
    for (const Case& c : cases) {
        if (c.value)
            setenv("QV_NoPageBreakForNestedReport", c.value, 1);
        else
            unsetenv("QV_NoPageBreakForNestedReport");
        // The answer is cached, so each new value needs a reset before it is seen.
        ResetNestedReportPageBreaks();
        EXPECT_EQ(UseNestedReportPageBreaks(), c.want) << (c.value ? c.value : "unset");
    }
    // Later changes are not seen.
    setenv("QV_NoPageBreakForNestedReport", "0", 1);
    // The last case left 0 cached; reading the new value "0" again would give 1.
    EXPECT_EQ(UseNestedReportPageBreaks(), 0);
    unsetenv("QV_NoPageBreakForNestedReport");
    ResetNestedReportPageBreaks();
}

TEST(FirstWordKey, ReadsTheLeadingWord) {
    uint32_t entry[2] = {0xDEADBEEF, 7};
    EXPECT_EQ(FirstWordKey(entry), 0xDEADBEEFu);
}

// The two header bands are linked by hand; the detail band belongs to the instance but is not in
// that chain, so it is not found.
TEST(IsObjectInList, FindsHeaderBandsOnly) {
    LXInstance instance{};
    BandDefinition header{}, header2{}, detail{};
    header.next = &header2;
    header2.prev = &header;
    instance.headerBands = &header;
    instance.detailBand = &detail;
    EXPECT_EQ(IsObjectInList(&instance, &header), 1);
    EXPECT_EQ(IsObjectInList(&instance, &header2), 1);
    EXPECT_EQ(IsObjectInList(&instance, &detail), 0);
    EXPECT_EQ(IsObjectInList(nullptr, &header), 0);
}

// The chain of reports a child report belongs to: its own name and the
// names of the reports above it count, in any case, while each link is a
// child report's; a looping chain ends.
#include <gtest/gtest.h>

#include "data/runtime.h"
#include "data_fixture.h"
#include "core/instance_children.h"
#include "platform/shr/text16.h"

namespace {

constexpr uint32_t kChildStyle = 0x10;

LXInstance* Named(const char16_t* name, bool child) {
    LXInstance* report = MakeReport({{itemLong}});
    if (child) report->creationStyle |= kChildStyle;
    EXPECT_TRUE(SetReportName(report, name));
    return report;
}

TEST(ReportChildren, AncestorNamesFollowTheChildLinks) {
    LXInstance* top = Named(u"orders", false);
    LXInstance* middle = Named(u"lookup", true);
    LXInstance* leaf = Named(u"codes", true);
    ASSERT_TRUE(AddChildInstance(top, middle));
    ASSERT_TRUE(AddChildInstance(middle, leaf));
    struct Case {
        LXInstance* report;
        const char16_t* name;
        int answer;
    } cases[] = {
        {leaf, u"codes", 1},   {leaf, u"CODES", 1}, {leaf, u"Lookup", 1}, {leaf, u"orders", 1},
        {leaf, u"other", 0},   {leaf, u"", 0},      {leaf, nullptr, 0},   {middle, u"codes", 0},
        {middle, u"orders", 1}, {top, u"lookup", 0}, {top, u"orders", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAncestorReportName(c.report, c.name), c.answer) << (c.name ? text16::ToUtf8(c.name) : "null");
    }
    // A report that is no child report ends the chain.
    middle->creationStyle &= ~kChildStyle;
    EXPECT_EQ(IsAncestorReportName(leaf, u"lookup"), 1);
    EXPECT_EQ(IsAncestorReportName(leaf, u"orders"), 0);
    // A forgotten name no longer counts.
    EXPECT_TRUE(SetReportName(leaf, nullptr));
    EXPECT_EQ(IsAncestorReportName(leaf, u"codes"), 0);
    EXPECT_EQ(IsAncestorReportName(nullptr, u"codes"), 0);
    for (LXInstance* r : {leaf, middle, top}) DestroyRuntime(r);
}

TEST(ReportChildren, ALoopingChainEnds) {
    LXInstance* a = Named(u"a", true);
    LXInstance* b = Named(u"b", true);
    a->parentInstance = b;
    b->parentInstance = a;
    EXPECT_EQ(IsAncestorReportName(a, u"b"), 1);
    EXPECT_EQ(IsAncestorReportName(a, u"c"), 0);
    a->parentInstance = nullptr;
    b->parentInstance = nullptr;
    DestroyRuntime(a);
    DestroyRuntime(b);
}

}  // namespace

// Default object names: the first free "obj_n" of the report, given to the
// object and entered in the report's name hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/object_names.h"
#include "definition/syntax_context.h"
#include "objects/gob.h"
#include "platform/shr/clock.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// A null name becomes the text "(null)", so a call that made no name fails its comparison with a
// readable message instead of reading through null.
std::string Text(const char16_t* name) {
    return name != nullptr ? text16::ToUtf8(name) : "(null)";
}

// A column and objects whose names sit where the numbering passes by.
class DefaultNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(report.ok()) << report.Error();
        ASSERT_NE(report.instance->root, nullptr);
        // The hashes are built here for every test; the one that walks the bands frees them again
        // first.
        report.instance->root->BuildNameHashes();
        previousClock = shSetClock(&clock);
    }
    void TearDown() override { shSetClock(previousClock); }

    // The unnamed text of the header band.
    GobDefinition* Unnamed() {
        // Only the third text of the source lacks a name, so this finds it until a test has named
        // it, and null after that.
        for (GobDefinition* r = report.instance->headerBands->firstGob; r != nullptr; r = r->next) {
            if (r->name == nullptr) {
                return r;
            }
        }
        return nullptr;
    }

    // Numbers 1000 (a column), 1001 and 1003 (texts, the latter with a capital O) are taken, which
    // leaves 1002 as the first gap and 1004 as the next free number.
    Compiled report{Source(
        "release 10;\nheader(height=20)\n"
        "table(column=(type=long name=obj_1000 dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
        "text(band=header name=obj_1001 text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
        "text(band=header name=Obj_1003 text=\"b\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
        "text(band=header text=\"c\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n")};
    shManualClock clock;
    shClock* previousClock = nullptr;
};

TEST_F(DefaultNames, SkipsColumnAndObjectNamesAndAdvancesTheCounter) {
    uint32_t counter = 1000;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, &counter)), "obj_1002");
    // The counter ends one past the number used: 1000 and 1001 are taken, 1002 is given out, 1003
    // is tried next.
    EXPECT_EQ(counter, 1003u);
    // Object names count whatever their case.
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, &counter)), "obj_1004");
    EXPECT_EQ(counter, 1005u);
    // A name made for a table column is not entered anywhere: asked again
    // from the same number, the same name comes back.
    counter = 1000;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, &counter)), "obj_1002");
}

TEST_F(DefaultNames, WithoutACounterTheTickCountIsTheFirstNumber) {
    clock.ticks = 1001;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, nullptr)), "obj_1002");
    // This tick count is above 2147483647, so the name comes out right only if the number stays
    // unsigned all the way into the text.
    clock.ticks = 4000000000u;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, nullptr)), "obj_4000000000");
}

TEST_F(DefaultNames, TheObjectGetsTheNameAndTheReportKnowsIt) {
    GobDefinition* text = Unnamed();
    ASSERT_NE(text, nullptr);
    LXLorvantine* root = report.instance->root;
    uint32_t counter = 1001;
    char16_t* name = MakeObjectName(report.instance, text, &counter);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(text->name), "obj_1002");
    // The same pointer is expected, not just equal text: the caller gets the object's own name.
    EXPECT_EQ(text->name, name);
    // The two hashes hold different things under one name: objectNames leads to the LXGob,
    // definitionNames to its definition.
    auto* gob = static_cast<LXGob*>(shHashFind(root->objectNames, u"obj_1002"));
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(gob->definition, text);
    EXPECT_EQ(shHashFind(report.instance->definitionNames, u"obj_1002"), text);
    EXPECT_EQ(root->FindGob(text), gob);
    // The name is taken now.
    counter = 1001;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, &counter)), "obj_1004");
}

TEST_F(DefaultNames, WithoutNameHashesTheBandsAreWalked) {
    report.instance->root->FreeNameHashes();
    uint32_t counter = 1001;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, &counter)), "obj_1002");
    counter = 1001;
    GobDefinition* text = Unnamed();
    ASSERT_NE(text, nullptr);
    // The call before passed no object, so 1002 was still free for this one; from here on only the
    // definition's own name marks it as taken.
    EXPECT_EQ(Text(MakeObjectName(report.instance, text, &counter)), "obj_1002");
    counter = 1001;
    EXPECT_EQ(Text(MakeObjectName(report.instance, nullptr, &counter)), "obj_1004");
}

TEST_F(DefaultNames, ContextCounterIsSeededOnceAndSeesTheCompilesNames) {
    SyntaxContext ctx;
    // Zeroing leaves the context's counter unset, so the first call below takes its start from the
    // clock.
    std::memset(&ctx, 0, sizeof ctx);
    ctx.pool = report.instance->pool;
    ctx.instance = report.instance;
    ctx.objectNames = shHashCreate(ctx.pool, 17);
    // Only the key matters for the search; the address of this byte merely serves as a non-null
    // value.
    static char compiled;
    shHashInsert(ctx.objectNames, u"obj_7001", &compiled);
    clock.ticks = 7000;
    EXPECT_EQ(Text(MakeDefaultName(&ctx, nullptr)), "obj_7000");
    clock.ticks = 1000;  // not seeded again
    // 7001 is skipped because the compile's names hold it. A second seeding from 1000 would have
    // given obj_1002.
    EXPECT_EQ(Text(MakeDefaultName(&ctx, nullptr)), "obj_7002");
    EXPECT_EQ(Text(MakeDefaultName(&ctx, nullptr)), "obj_7003");
    // A record linked already joins the compile's names.
    GobDefinition* text = Unnamed();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(MakeDefaultName(&ctx, text)), "obj_7004");
    EXPECT_EQ(shHashFind(ctx.objectNames, u"obj_7004"), text);
    shHashDestroy(ctx.objectNames);
}

}  // namespace

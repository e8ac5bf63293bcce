// What objects share within a report: font records, default display formats
// and link values; and the link arguments of text and compute objects from
// the source, through Modify and back to the source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/lorvantine.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "objects/compute.h"
#include "objects/gob_groups.h"
#include "objects/text.h"
#include "objects_fixture.h"
#include "platform/shr/hash.h"

namespace {

// Puts each element in the header band, so the order of Text calls in a source gives the index for
// NthText. The position attributes come first and the caller's follow.
std::string Text(const char* attributes) {
    return std::string("text(band=header x=\"1\" y=\"1\" height=\"1\" width=\"1\" ") + attributes + ")\n";
}

TextDefinition* NthText(LXInstance* instance, int n) {
    // The cast is unchecked: n must name a text object of the first header band.
    return static_cast<TextDefinition*>(NthGob(instance->headerBands, n));
}

// Deletes an object's record as removing the object does.
void DeleteObject(LXInstance* instance, GobDefinition* record) {
    // The object is looked up through the running report's root, as DeleteDefinition is called on
    // the object and not on its record. Afterwards the later records of the band move down one
    // index, which callers must allow for when they use NthText again.
    LXGob* gob = instance->root->FindGob(record);
    ASSERT_NE(gob, nullptr);
    SyntaxContext ctx{};
    ctx.pool = instance->pool;
    ctx.owner = shPoolOwnerCreate(instance->pool, "delete test");
    ctx.instance = instance;
    gob->DeleteDefinition(&ctx);
    shPoolOwnerDestroy(ctx.pool, ctx.owner);
}

// Header objects a to e have indexes 0 to 4. a and b have equal fonts with their attributes in a
// different order, c differs in the face alone, and d and e give no font attributes. The compute
// repeats a's font in another band. Each test gets a newly compiled report, so a Modify or delete
// in one can't disturb the next.
class FontSharing : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use
    // report.instance without checking the compile again.
    void SetUp() override { ASSERT_TRUE(report.ok()) << report.Error(); }
    Compiled report{ObjectsReport((Text("name=a text=\"a\" font.face=\"Arial\" font.height=\"-10\"") +
                                   Text("name=b text=\"b\" font.height=\"-10\" font.face=\"Arial\"") +
                                   Text("name=c text=\"c\" font.face=\"Tahoma\" font.height=\"-10\"") +
                                   Text("name=d text=\"d\"") + Text("name=e text=\"e\"") +
                                   "compute(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" expression=\"id\" "
                                   "font.face=\"Arial\" font.height=\"-10\")\n")
                                      .c_str())};
};

TEST_F(FontSharing, EqualRecordsAreOneRecord) {
    LXInstance* in = report.instance;
    TextDefinition* a = NthText(in, 0);
    TextDefinition* b = NthText(in, 1);
    TextDefinition* c = NthText(in, 2);
    ASSERT_NE(a->font, nullptr);
    EXPECT_EQ(a->font, b->font);  // the order of the attributes does not matter
    // shared is nonzero on a record with several users and zero on one with a single user, such as
    // c's below.
    EXPECT_NE(a->font->shared, 0);
    EXPECT_NE(c->font, a->font);
    EXPECT_EQ(c->font->shared, 0);
    EXPECT_EQ(NthText(in, 3)->font, NthText(in, 4)->font);  // no font attributes at all
    auto* compute = static_cast<ComputeDefinition*>(in->detailBand->firstGob);
    EXPECT_EQ(compute->font, a->font);  // whatever the kind
}

TEST_F(FontSharing, ModifyGivesTheObjectItsOwnRecord) {
    LXInstance* in = report.instance;
    LXGob* a = in->root->FindGob(NthText(in, 0));
    LXGob* b = in->root->FindGob(NthText(in, 1));
    ObjectRequest request(in);
    // Changing the shared record in place would alter b and the compute as well, so a has to leave
    // it first. Its new record takes over the values that were not changed: the height becomes -14
    // and the face stays Arial, while b still answers -10.
    EXPECT_EQ(request.Modify(a, u"font.height", u"\"-14\""), 0);
    EXPECT_NE(NthText(in, 0)->font, NthText(in, 1)->font);
    EXPECT_EQ(request.Describe(a, u"font.height"), "-14");
    EXPECT_EQ(request.Describe(b, u"font.height"), "-10");
    EXPECT_EQ(request.Describe(a, u"font.face"), "Arial");
}

TEST_F(FontSharing, DeletingOneSharerLeavesTheRecordToTheOthers) {
    LXInstance* in = report.instance;
    // Kept from before the deletion, to compare with what b points to afterwards.
    FontRecord* shared = NthText(in, 0)->font;
    DeleteObject(in, NthText(in, 0));  // a
    // With a gone, b has moved from index 1 to 0 and c from 2 to 1, which is why c is deleted by
    // index 1 below.
    TextDefinition* b = NthText(in, 0);
    ASSERT_EQ(b->font, shared);
    EXPECT_EQ(text16::ToUtf8(b->font->face->text), "Arial");
    DeleteObject(in, NthText(in, 1));  // c: a record of its own goes with it
    ObjectRequest request(in);
    EXPECT_EQ(request.Describe(in->root->FindGob(b), u"font.face"), "Arial");
    std::string written = text16::ToUtf8(report.Syntax());
    // Only c used Tahoma, so the name must vanish from the written source, while the Arial font
    // that b still uses must remain.
    EXPECT_EQ(written.find("Tahoma"), std::string::npos);
    EXPECT_NE(written.find("font.face=\"Arial\" font.height=\"-10\""), std::string::npos) << written;
}

TEST(DefaultFormats, SharedPerTextAndDataType) {
    Compiled report(ObjectsReport(""));
    ASSERT_TRUE(report.ok()) << report.Error();
    SyntaxContext ctx{};
    ctx.pool = report.instance->pool;
    ctx.owner = shPoolOwnerCreate(ctx.pool, "format test");
    ctx.instance = report.instance;
    // The hash belongs to ctx.owner, so it is usable only until the owner is destroyed at the end.
    // It is what lets a later call find the value made by an earlier one.
    ctx.shareHash = shHashCreate(ctx.pool, 17, ctx.owner);
    // Types 2, 4 and 1 expect the same text, so the comparison of 2 with 4 after the loop shows
    // that the text alone doesn't decide which value is shared.
    struct Case {
        int type;
        const char* text;
    } cases[] = {{5, "[time]"}, {3, "[shortdate] [time]"}, {2, "[general]"}, {4, "[general]"}, {1, "[general]"}};
    for (const Case& c : cases) {
        AttrExpr* format = MakeDefaultFormat(&ctx, c.type);
        ASSERT_NE(format, nullptr) << c.type;
        EXPECT_EQ(format->opcode, 38);
        EXPECT_EQ(text16::ToUtf8(format->text), c.text);
        EXPECT_EQ(format->dataType, c.type);
        // A second call with the same type must give the same pointer, not just an equal value.
        EXPECT_EQ(MakeDefaultFormat(&ctx, c.type), format) << c.type;
    }
    // The same text for other data types is another value.
    EXPECT_NE(MakeDefaultFormat(&ctx, 2), MakeDefaultFormat(&ctx, 4));
    // Without a share hash every call makes its own.
    ctx.shareHash = nullptr;
    EXPECT_NE(MakeDefaultFormat(&ctx, 5), MakeDefaultFormat(&ctx, 5));
    shPoolOwnerDestroy(ctx.pool, ctx.owner);
}

TEST(LinkArgumentObjects, SourceWriteAndCompileAgainAreAFixedPoint) {
    struct Case {
        const char* attribute;  // as in the source
        int count;
        // The text after the source's quoting is undone: ~" stands for a quote inside a quoted
        // attribute, so 'name + ~"!~"' becomes 'name + "!"'. The bar separates arguments, which
        // gives a count of 2 for the first case. Without it the whole text counts as one argument,
        // and empty text gives 0.
        const char* argText;
    } cases[] = {
        {"html.linkArgs=\"k='id' | m='name + ~\"!~\"'\"", 2, "k='id' | m='name + \"!\"'"},
        {"html.linkArgs=\"k='id' m='name'\"", 1, "k='id' m='name'"},  // kept as written
        {"html.linkArgs=\"\"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        std::string element = Text((std::string("text=\"t\" html.link=\"p.html\" ") + c.attribute).c_str());
        Compiled first(ObjectsReport(element.c_str()));
        ASSERT_TRUE(first.ok()) << first.Error();
        HtmlLink* link = NthText(first.instance, 0)->htmlLink;
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->argCount, c.count);
        EXPECT_EQ(text16::ToUtf8(link->argText), c.argText);
        std::u16string written = first.Syntax();
        // Compiling the written form tests the quoting in both directions: a quote written without
        // its ~ would end the attribute early.
        Compiled second(written);
        ASSERT_TRUE(second.ok()) << second.Error();
        EXPECT_EQ(text16::ToUtf8(second.Syntax()), text16::ToUtf8(written));
        // Equal source text doesn't prove an equal parse, so the count is checked on the second
        // compile too.
        EXPECT_EQ(NthText(second.instance, 0)->htmlLink->argCount, c.count);
    }
}

TEST(LinkArgumentObjects, AValueNamingALaterComputeCompilesWhenTheSourceEnds) {
    // The text stands before the compute named total, so 'total + 1' can't be resolved while the
    // text element is being parsed. The second argument uses a column and needs no later object;
    // both must end up compiled.
    Compiled report(ObjectsReport((Text("text=\"t\" html.linkArgs=\"k='total + 1' | n='name'\"") +
                                   "compute(band=detail name=total x=\"1\" y=\"1\" height=\"1\" width=\"1\" "
                                   "expression=\"id * 2\")\n")
                                      .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    HtmlLink* link = NthText(report.instance, 0)->htmlLink;
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->argCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(link->args[i].value->flags & 0x80, 0) << i;  // no longer a plain constant
        // A tree is present only if the value was really compiled; the text checked after the loop
        // is kept beside it.
        EXPECT_NE(link->args[i].value->tree, nullptr) << i;
    }
    EXPECT_EQ(text16::ToUtf8(link->args[0].value->text), "total + 1");
}

TEST(LinkArgumentObjects, ModifyOfTextAndComputeReparsesOrLeavesAlone) {
    Compiled report(ObjectsReport((Text("text=\"t\"") +
                                   "compute(band=detail x=\"1\" y=\"1\" height=\"1\" width=\"1\" expression=\"id\")\n")
                                      .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ObjectRequest request(in);
    auto* compute = static_cast<ComputeDefinition*>(in->detailBand->firstGob);
    struct Target {
        // link points to the record's field and not to the link itself, because Modify may put a
        // new HtmlLink there. Each check through *t.link then reads the current one.
        LXGob* gob;
        HtmlLink** link;
    } targets[] = {{in->root->FindGob(NthText(in, 0)), &NthText(in, 0)->htmlLink},
                   {in->root->FindGob(compute), &compute->htmlLink}};
    for (const Target& t : targets) {
        ASSERT_NE(t.gob, nullptr);
        // "?" is the answer for an object that has no link arguments yet.
        EXPECT_EQ(request.Describe(t.gob, u"html.linkArgs"), "?");
        EXPECT_EQ(request.Modify(t.gob, u"html.linkArgs", u"\"k='id' | m='name'\""), 0);
        ASSERT_NE(*t.link, nullptr);
        EXPECT_EQ((*t.link)->argCount, 2);
        // Modify is stricter than the source compile: the missing bar, which a compile accepts as
        // one argument, is refused here with 1. The unknown name in the next request is refused in
        // the same way.
        EXPECT_EQ(request.Modify(t.gob, u"html.linkArgs", u"\"k='id' m='name'\""), 1);
        EXPECT_EQ(request.Modify(t.gob, u"html.linkArgs", u"\"k='nosuch'\""), 1);
        // A refused request must leave the earlier value whole, both in the count and in the text
        // that Describe gives below.
        EXPECT_EQ((*t.link)->argCount, 2);
        EXPECT_EQ(request.Describe(t.gob, u"html.linkArgs"), "k='id' | m='name'");
        EXPECT_NE(request.Write(t.gob).find("html.linkArgs=\"k='id' | m='name'\" "), std::string::npos);
    }
}

// Only the first object has arguments, but both name the same link target, so they have one link
// value between them.
TEST(LinkArgumentObjects, DeletingAnObjectLeavesASharedLinkValue) {
    Compiled report(ObjectsReport((Text("text=\"a\" html.link=\"p.html\" html.linkArgs=\"k='id'\"") +
                                   Text("text=\"b\" html.link=\"p.html\""))
                                      .c_str()));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    // Makes sure that the value really is shared before the deletion; otherwise the test would
    // prove nothing.
    ASSERT_EQ(NthText(in, 0)->htmlLink->link, NthText(in, 1)->htmlLink->link);
    DeleteObject(in, NthText(in, 0));
    ObjectRequest request(in);
    // The second object is now at index 0. Its Describe reads the value it shared with the deleted
    // object, so this fails if the deletion took that value along.
    EXPECT_EQ(request.Describe(in->root->FindGob(NthText(in, 0)), u"html.link"), "p.html");
}

}  // namespace

// Modify of bands: the values read, what is stored, the flags a request
// records, and the written syntax afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "data/table_data.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// A Modify context over the value text "=value" of one request.
class Request {
public:
    // The text is copied into text_ so that the pointer given to the lexer stays valid for the
    // life of the request. ctx.modify points at the state member, where Modify leaves its flags
    // for the caller to read.
    Request(LXInstance* instance, const std::u16string& text) : text_(text) {
        std::memset(&ctx, 0, sizeof ctx);
        state = ModifyState{};
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, "lxModify");
        ctx.instance = instance;
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, text_.c_str());
        ctx.modify = &state;
    }
    // Destroying the owner releases what was made under it, the lexer included. The tests read the
    // report after the request is gone, so values that Modify stores must not depend on this
    // owner.
    ~Request() { shPoolOwnerDestroy(ctx.pool, ctx.owner); }
    // A copy would hold a ctx.modify that points into the first request, and both destructors
    // would destroy the same owner.
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    SyntaxContext ctx;
    ModifyState state;

private:
    std::u16string text_;
};

// "attr=value" split at the first "=": the attribute goes to the slot, the
// rest (with its "=") to the token stream.
int ModifyObject(LXInstance* instance, LXObject* object, const std::u16string& request, uint32_t* flags = nullptr) {
    // "height=80" gives the attribute height and the rest "=80". Without "=" find returns npos:
    // the whole text becomes the attribute and the rest stays empty, since substr(npos) would
    // throw.
    size_t eq = request.find(u'=');
    std::u16string attribute = request.substr(0, eq);
    std::u16string rest = eq == std::u16string::npos ? u"" : request.substr(eq);
    Request r(instance, rest);
    int result = object->Modify(&r.ctx, attribute.c_str());
    // The flags live in the request, which ends with this function, so they are copied out here.
    if (flags != nullptr) {
        *flags = r.state.flags;
    }
    return result;
}

const std::u16string kBands = kOneColumnTable +
                              u"detail(height=60)\nsummary(height=10)\nheader(height=20)\nfooter(height=5)\n";

class BandModify : public ::testing::Test {
protected:
    Compiled report{u"release 10;\n" + kBands};
    LXLorvantine* root() { return report.instance->root; }
};

TEST_F(BandModify, HeightAndAutosize) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // The rows run in order on one report, so each expected height and autosize is what the rows
    // before it have left. The result is 1 for success, 0 for a refused value and -1 for an
    // attribute the band does not know. A height that cannot be used still gives 1, but the flags
    // of 0 show that nothing changed.
    struct Case {
        const char16_t* request;
        int result;
        int32_t height;
        int16_t autosize;
        uint32_t flags;
    } cases[] = {
        {u"height=80", 1, 80, 0, lxModifyHeightsChanged},
        {u"HEIGHT='75'", 1, 75, 0, lxModifyHeightsChanged},
        {u"height=0", 1, 0, 0, lxModifyHeightsChanged},
        {u"height=-1", 1, 0, 0, 0},        // negative: kept, still success
        {u"height='-3'", 1, 0, 0, 0},
        {u"height='3a'", 1, 0, 0, 0},      // not a number: kept
        {u"height=33", 1, 33, 0, lxModifyHeightsChanged},
        {u"height.autosize=yes", 1, 33, 1, lxModifyLayoutChanged},
        {u"height.autosize='no'", 1, 33, 0, lxModifyLayoutChanged},
        {u"height.autosize=TRUE", 1, 33, 1, lxModifyLayoutChanged},
        {u"height.autosize=maybe", 0, 33, 1, 0},
        {u"height.autosize=", 0, 33, 1, 0},
        {u"width=5", -1, 33, 1, 0},
    };
    LXBand* detail = root()->detail;
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        // Starting from 0xffff, an expected 0 proves that the flags were really copied from the
        // request.
        uint32_t flags = 0xffff;
        EXPECT_EQ(ModifyObject(report.instance, detail, c.request, &flags), c.result);
        EXPECT_EQ(detail->definition->height, c.height);
        EXPECT_EQ(detail->definition->autosize, c.autosize);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(BandModify, DetailHeightMinusOneKeepsTheHeight) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // In the test above the height is 0 when -1 arrives, so keeping it and cutting -1 to 0 look
    // alike. Starting from 60 tells them apart.
    EXPECT_EQ(ModifyObject(report.instance, root()->detail, u"height=-1"), 1);
    EXPECT_EQ(root()->detail->definition->height, 60);
    // Without "=" after the attribute the request fails.
    Request r(report.instance, u"5");
    EXPECT_EQ(root()->detail->Modify(&r.ctx, u"height"), 0);
    EXPECT_EQ(root()->detail->definition->height, 60);
}

TEST_F(BandModify, SummaryHasNoText) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(ModifyObject(report.instance, root()->summary, u"text='x'"), -1);
    // The detail band knows the attribute; outside the rich-text style it
    // changes nothing and succeeds.
    EXPECT_EQ(ModifyObject(report.instance, root()->detail, u"text='x'"), 1);
}

TEST_F(BandModify, ColorAndPointerReplaceTheValue) {
    ASSERT_TRUE(report.ok()) << report.Error();
    LXBand* footer = root()->footer;
    EXPECT_EQ(ModifyObject(report.instance, footer, u"color=255"), 1);
    EXPECT_EQ(report.Describe(u"footer.color"), "255");
    EXPECT_EQ(ModifyObject(report.instance, footer, u"color=-16"), 1);
    EXPECT_EQ(report.Describe(u"footer.color"), "-16");
    EXPECT_EQ(ModifyObject(report.instance, footer, u"color=-"), 0);
    EXPECT_EQ(ModifyObject(report.instance, footer, u"color=purple"), 0);
    EXPECT_EQ(report.Describe(u"footer.color"), "-16");
    EXPECT_EQ(ModifyObject(report.instance, footer, u"pointer='HyperLink!'"), 1);
    // Setting a pointer also has to raise a flag on the instance, not just store the value in the
    // band.
    EXPECT_NE(report.instance->stateFlags & lxStatePointerValues, 0u);
}

TEST_F(BandModify, WrittenSyntaxShowsTheNewValues) {
    ASSERT_TRUE(report.ok()) << report.Error();
    ASSERT_EQ(ModifyObject(report.instance, root()->detail, u"height=91"), 1);
    ASSERT_EQ(ModifyObject(report.instance, root()->summary, u"height.autosize=yes"), 1);
    std::string syntax = text16::ToUtf8(report.Syntax());
    EXPECT_NE(syntax.find("detail(height=91 "), std::string::npos) << syntax;
    // The two spaces before height.autosize are part of the written form.
    EXPECT_NE(syntax.find("summary(height=10  height.autosize=yes)"), std::string::npos) << syntax;
}

// The report reads the "=" before it hands a group attribute over: the
// token stream holds the value only.
int ModifyGroup(LXInstance* instance, LXGroup* group, const char16_t* attribute, const std::u16string& value,
                uint32_t* flags = nullptr) {
    Request r(instance, value);
    int result = group->Modify(&r.ctx, attribute);
    if (flags != nullptr) {
        *flags = r.state.flags;
    }
    return result;
}

class GroupModify : public ::testing::Test {
protected:
    // Group 2 sets no trailer height and has newpage=yes; the header heights 12 and 8 are the
    // start of the total checked below.
    Compiled report{u"release 10;\n" + kOneColumnTable +
                    u"group(level=1 header.height=12 trailer.height=4 by=(1))\n"
                    u"group(level=2 header.height=8 by=(1) newpage=yes)\n"};
    LXGroup* first() { return report.instance->root->firstGroup; }
    LXGroup* second() { return first()->next; }
};

TEST_F(GroupModify, Values) {
    ASSERT_TRUE(report.ok()) << report.Error();
    ASSERT_NE(second(), nullptr);
    // The rows share one report, and a value stays until a later row changes it: 25 is still there
    // after the missing value. level, newpage and sort are known but refused, so they give 0;
    // header.width is unknown and gives -1. Unlike the detail band's height=-1, a negative header
    // height is stored. describe is null where no answer is checked.
    struct Case {
        const char16_t* attribute;
        const char16_t* value;
        int result;
        uint32_t flags;
        const char16_t* describe;  // request whose answer is checked
        const char* answer;
    } cases[] = {
        {u"header.height", u"-3", 1, lxModifyHeightsChanged, u"header.1.height", "-3"},
        {u"HEADER.HEIGHT", u"'25'", 1, lxModifyHeightsChanged, u"header.1.height", "25"},
        {u"header.height", u"", 1, 0, u"header.1.height", "25"},  // missing: kept
        {u"trailer.height", u"7", 1, lxModifyHeightsChanged, u"trailer.1.height", "7"},
        {u"trailer.height.autosize", u"yes", 1, lxModifyLayoutChanged, u"trailer.1.height.autosize", "yes"},
        {u"header.height.autosize", u"bad", 0, 0, u"header.1.height.autosize", "no"},
        {u"header.color", u"65280", 1, 0, u"header.1.color", "65280"},
        {u"trailer.color", u"-", 0, 0, u"trailer.1.color", "?"},  // still absent
        {u"level", u"3", 0, 0, nullptr, nullptr},
        {u"newpage", u"no", 0, 0, nullptr, nullptr},
        {u"sort", u"'a A'", 0, 0, nullptr, nullptr},
        {u"header.width", u"3", -1, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.attribute) + "=" + text16::ToUtf8(c.value));
        uint32_t flags = 0xffff;
        EXPECT_EQ(ModifyGroup(report.instance, first(), c.attribute, c.value, &flags), c.result);
        EXPECT_EQ(flags, c.flags);
        if (c.describe != nullptr) {
            EXPECT_EQ(report.Describe(c.describe), c.answer);
        }
    }
}

TEST_F(GroupModify, FirstHeaderHeightMinusThreeIsStoredAndTotalled) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(ModifyGroup(report.instance, first(), u"header.height", u"-3"), 1);
    EXPECT_EQ(first()->definition->header->height, -3);
    // The total takes the negative height as it stands: -3 + 8 = 5. Counting it as 0 would give 8.
    EXPECT_EQ(report.instance->groupHeaderHeight, -3 + 8);
}

TEST_F(GroupModify, ReportFlagsFollowEveryGroup) {
    ASSERT_TRUE(report.ok()) << report.Error();
    LXLorvantine* root = report.instance->root;
    ASSERT_EQ(ModifyGroup(report.instance, second(), u"header.height.autosize", u"yes"), 1);
    EXPECT_NE(root->flags & lxRootGroupHeaderAutosize, 0u);
    // The root flag stands for all groups together. Turning the first group off must look at the
    // second as well; just clearing the flag would lose the second group's autosize.
    ASSERT_EQ(ModifyGroup(report.instance, first(), u"header.height.autosize", u"no"), 1);
    EXPECT_NE(root->flags & lxRootGroupHeaderAutosize, 0u);  // the second still does
    // With the second group off too, no group is left that autosizes, and the flag goes. The word
    // false counts as no.
    ASSERT_EQ(ModifyGroup(report.instance, second(), u"header.height.autosize", u"false"), 1);
    EXPECT_EQ(root->flags & lxRootGroupHeaderAutosize, 0u);

    ASSERT_EQ(ModifyGroup(report.instance, first(), u"header.suppress", u"'yes'"), 1);
    EXPECT_NE(root->flags & lxRootGroupHeaderSuppress, 0u);
    EXPECT_EQ(report.Describe(u"header.1.suppress"), "yes");
    ASSERT_EQ(ModifyGroup(report.instance, first(), u"header.suppress", u"no"), 1);
    EXPECT_EQ(root->flags & lxRootGroupHeaderSuppress, 0u);
}

TEST_F(GroupModify, WrittenSyntaxShowsTheNewValues) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // Group 2 had no trailer height in the source; once set, it is written right after the header
    // height.
    ASSERT_EQ(ModifyGroup(report.instance, second(), u"trailer.height", u"19"), 1);
    ASSERT_EQ(ModifyGroup(report.instance, first(), u"header.suppress", u"yes"), 1);
    std::string syntax = text16::ToUtf8(report.Syntax());
    EXPECT_NE(syntax.find("group(level=2 header.height=8 trailer.height=19 "), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("header.suppress=yes "), std::string::npos) << syntax;
}

// The retrieve text uses :x, which is declared as the table's one argument; the select texts in
// these tests are checked against that declaration.
class TableModify : public ::testing::Test {
protected:
    Compiled report{u"release 10;\n"
                    u"table(column=(type=long name=a dbname=\"t.a\")\n"
                    u" retrieve=\"select a from t where a = :x\" arguments=((\"x\", number)))\n"};
    LXTable* table() { return report.instance->root->table; }
    TableData* data() { return report.instance->tableData; }
    std::string Syntax() { return text16::ToUtf8(report.Syntax()); }
};

TEST_F(TableModify, Values) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // The rows run in order, and a refused value leaves the answer of the row before. update and
    // updatetable set the same name: after updatetable='lines' the answer for table.update is
    // lines. Storage words are matched without regard to case and described in lower case. An
    // unknown attribute gives 0 here, where a band gives -1.
    struct Case {
        const char16_t* request;
        int result;
        const char16_t* describe;
        const char* answer;
    } cases[] = {
        {u"updatewhere=2", 1, u"table.updatewhere", "2"},
        {u"updatewhere=3", 0, u"table.updatewhere", "2"},
        {u"updatewhere=-1", 0, u"table.updatewhere", "2"},
        {u"UPDATEWHERE='1'", 1, u"table.updatewhere", "1"},
        {u"updatekeyinplace=yes", 1, u"table.updatekeyinplace", "yes"},
        {u"updatekeyinplace=perhaps", 0, u"table.updatekeyinplace", "yes"},
        {u"update='orders'", 1, u"table.update", "orders"},
        {u"updatetable='lines'", 1, u"table.updatetable", "lines"},
        {u"update=orders", 0, u"table.update", "lines"},  // a word is no text
        {u"data.storage=disk", 1, u"table.data.storage", "disk"},
        {u"data.storage='Memory'", 1, u"table.data.storage", "memory"},
        {u"data.storage=tape", 0, u"table.data.storage", "memory"},
        {u"arguments=(('y', number))", 0, nullptr, nullptr},
        {u"columns='a'", 0, nullptr, nullptr},
        {u"nosuch=1", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        EXPECT_EQ(ModifyObject(report.instance, table(), c.request), c.result);
        if (c.describe != nullptr) {
            EXPECT_EQ(report.Describe(c.describe), c.answer);
        }
    }
}

TEST_F(TableModify, SelectNamingNoArgumentFailsAndKeepsTheOldText) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // No argument is called nosuch, so the text is refused. The source kind, the parameter count
    // and the written text are checked together, because a half-made change could leave the old
    // text with new parameters.
    EXPECT_EQ(ModifyObject(report.instance, table(), u"select='select a from t where a = :nosuch'"), 0);
    EXPECT_EQ(data()->dataSource, 2);
    ASSERT_EQ(data()->sqlParameters.count, 1);
    EXPECT_NE(Syntax().find("retrieve=\"select a from t where a = :x\""), std::string::npos) << Syntax();
    // A text holding the parameter mark itself is refused the same way.
    EXPECT_EQ(ModifyObject(report.instance, table(), std::u16string(u"select='a") + char16_t(1) + u"'"), 0);
    EXPECT_NE(Syntax().find("retrieve=\"select a from t where a = :x\""), std::string::npos) << Syntax();
}

TEST_F(TableModify, SelectAndProcedureReplaceTheSource) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // :X and :x both match the argument x, as names are compared without regard to case. Each use
    // counts, so there are 2 parameters for one argument, and the text is written as it was given.
    EXPECT_EQ(ModifyObject(report.instance, table(), u"select='select a from t where a > :X or a < :x'"), 1);
    EXPECT_EQ(data()->dataSource, 2);
    EXPECT_EQ(data()->sqlParameters.count, 2);
    EXPECT_NE(Syntax().find("retrieve=\"select a from t where a > :X or a < :x\""), std::string::npos) << Syntax();

    EXPECT_EQ(ModifyObject(report.instance, table(), u"procedure='exec p'"), 1);
    EXPECT_EQ(data()->dataSource, 3);
    EXPECT_EQ(data()->sqlParameters.count, 0);
    EXPECT_NE(Syntax().find("procedure=\"exec p\""), std::string::npos) << Syntax();
    EXPECT_EQ(ModifyObject(report.instance, table(), u"procedure=exec"), 0);
    EXPECT_EQ(data()->dataSource, 3);
}

TEST_F(TableModify, UpdateSettingsAreWritten) {
    ASSERT_TRUE(report.ok()) << report.Error();
    ASSERT_EQ(ModifyObject(report.instance, table(), u"update='t'"), 1);
    ASSERT_EQ(ModifyObject(report.instance, table(), u"updatewhere=1"), 1);
    ASSERT_EQ(ModifyObject(report.instance, table(), u"updatekeyinplace=yes"), 1);
    EXPECT_NE(Syntax().find(" update=\"t\" updatewhere=1 updatekeyinplace=yes"), std::string::npos) << Syntax();
}

TEST_F(TableModify, MethodTextNeedsTheMethodAndTypeCreatesIt) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // Setting a method's text does not create the method, so this fails; after insert.type has
    // made it, the text is accepted.
    EXPECT_EQ(ModifyObject(report.instance, table(), u"insert.method='insert into t'"), 0);
    EXPECT_EQ(ModifyObject(report.instance, table(), u"insert.type=SP"), 1);
    EXPECT_EQ(ModifyObject(report.instance, table(), u"insert.method='ins_t'"), 1);
    // delete.method.type and delete.type name the same setting: it is set by the first and
    // described by the second. The answer is in capitals, though the value was given in small
    // letters.
    EXPECT_EQ(ModifyObject(report.instance, table(), u"delete.method.type='sql'"), 1);
    EXPECT_EQ(ModifyObject(report.instance, table(), u"update.type=basic"), 0);
    EXPECT_EQ(report.Describe(u"table.insert.type"), "SP");
    EXPECT_EQ(report.Describe(u"table.insert.method"), "\"ins_t\"");
    EXPECT_EQ(report.Describe(u"table.delete.type"), "SQL");
    // The type was set through insert.type but is written under the longer name
    // insert.method.type, with spaces around the "=".
    EXPECT_NE(Syntax().find(" insert.method.type = SP insert.method = \"ins_t\""), std::string::npos) << Syntax();
    // The written syntax compiles again.
    Compiled again{report.Syntax()};
    EXPECT_TRUE(again.ok()) << again.Error();
}

TEST(ModifyReaders, Integers) {
    Compiled report{u"release 10;\n" + kOneColumnTable};
    ASSERT_TRUE(report.ok()) << report.Error();
    // A quoted empty text reads as 0, and a minus before a quoted number leaves the value as it
    // is: - '7' gives 7. The sign is part of the range check: 2147483648 is one past the largest
    // int32_t and fails, while -2147483648 is the smallest and is read.
    struct Case {
        const char16_t* text;
        int result;
        int32_t value;
    } cases[] = {
        {u"5", 1, 5},      {u"-5", 1, -5},  {u"'-3'", 1, -3}, {u"'+4'", 1, 4},
        {u"''", 1, 0},     {u"'3a'", 0, 0}, {u"- '7'", 1, 7}, {u"abc", 0, 0},
        {u"2147483648", 0, 0}, {u"-2147483648", 1, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        Request r(report.instance, c.text);
        // After a refused text value is still 0, its start value, so the result is needed to tell
        // that from a 0 that was read.
        int32_t value = 0;
        EXPECT_EQ(lxmod::ParseModifyInt(&r.ctx, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace

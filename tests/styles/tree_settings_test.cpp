// The tree() element: written and compiled back unchanged, Describe and
// Modify of the settings and the level paths, refused sources, and the
// expand box bitmaps.
#include <gtest/gtest.h>

#include <string>

#include "definition/lorvantine.h"
#include "definition/syntax_fixture.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "styles/tree.h"

namespace {

// Two groups give three tree levels, the third being the leaves. The second header is 24 high,
// unlike the first, so that a level height read from the wrong group shows up.
const char* kHead =
    "release 10;\nlorvantine(units=1 processing=8)\nheader(height=20) detail(height=20) footer(height=0)\n"
    "table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
    "group(level=1 header.height=20 trailer.height=0 by=(\"a\"))\n"
    "group(level=2 header.height=24 trailer.height=0 by=(\"b\"))\n";

// The first level names its icon by the short attribute treenodeiconname and has quotes escaped
// with a tilde; the second sets nothing but a colour. Together they cover the alias, the escaping
// and a sparse level record.
const char* kEveryTreeSetting =
    "tree(type=1 showconnectlines=yes showleafnodeconnectLines=no indent=64 showtreenodeicon=yes "
    "defaultexpandtolevel=2 stateiconalignmode=1 selectnodebymouse=yes rtollayout=no\n"
    "level=(treenodeiconname=\"open ~\"1~\".bmp\" collapsedtreenodeIconname=\"closed.bmp\" "
    "expandedtreenodeicontranscolor=\"255\")\n"
    "level=(collapsedtreenodeicontranscolor=\"16777215\"))\n";

// Gives an empty string when the change is accepted and the message when it is refused. A refusal
// with an empty message becomes "?", so it cannot pass for success. The message is copied before
// it goes back to the instance's pool.
std::string Modify(LXInstance* instance, const std::u16string& request) {
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (error == nullptr) return "";
    std::string text = text16::ToUtf8(error);
    shPoolFree(instance->pool, error);
    return text.empty() ? "?" : text;
}

TEST(TreeSettings, WrittenTreeCompilesBackToTheSameSettings) {
    Compiled first(Source(kHead) + Source(kEveryTreeSetting));
    ASSERT_TRUE(first.ok()) << first.Error();
    std::string written = text16::ToUtf8(first.Syntax());
    // The match is exact, down to doubled spaces, mixed case and line ends. The alias
    // treenodeiconname comes out as expandedtreenodeiconname, and a level writes just the
    // attributes it was given.
    EXPECT_NE(written.find("tree(type=1 showconnectlines=yes showleafnodeconnectLines=no  indent=64 "
                           "showtreenodeicon=yes defaultexpandtolevel=2 stateiconalignmode=1  "
                           "selectnodebymouse=yes rtollayout=no \r\nlevel=(expandedtreenodeiconname=\"open ~\"1~\".bmp\" "
                           "collapsedtreenodeIconname=\"closed.bmp\" expandedtreenodeicontranscolor=\"255\" ) "
                           "\r\nlevel=(collapsedtreenodeicontranscolor=\"16777215\" ) \r\n) "),
              std::string::npos)
        << written;
    Compiled second(text16::FromUtf8(written));
    ASSERT_TRUE(second.ok()) << second.Error() << "\n" << written;
    // The written text differs from the hand-made source in spelling and spacing, so the round
    // trip is judged by writing a second time and comparing the two outputs.
    EXPECT_EQ(text16::ToUtf8(second.Syntax()), written);
    const TreeDefinition* a = first.instance->tree;
    const TreeDefinition* b = second.instance->tree;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->levelRecordCount, 2);
    EXPECT_EQ(b->defaultExpandLevel, a->defaultExpandLevel);
    EXPECT_EQ(b->indent, 64);
    EXPECT_EQ(b->stateIconAlignMode, 1);
    // The mouse setting lives in a separate selection record, which has to survive the round trip
    // as well.
    ASSERT_NE(b->selection, nullptr);
    EXPECT_EQ(b->selection->selectNodeByMouse, 1);
}

TEST(TreeSettings, WithoutSelectionOrLevelsNothingExtraIsWritten) {
    Compiled report(Source(kHead) + u"tree(indent=10)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    std::string written = text16::ToUtf8(report.Syntax());
    // With indent alone given, the other settings show their defaults, among them an expand level
    // of 1. The selection settings and level records are left out of the text altogether.
    EXPECT_NE(written.find("tree(type=0 showconnectlines=no showleafnodeconnectLines=no  indent=10 "
                           "showtreenodeicon=no defaultexpandtolevel=1 stateiconalignmode=0 \r\n) "),
              std::string::npos)
        << written;
    Compiled plain(Source(kHead));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(text16::ToUtf8(plain.Syntax()).find("tree("), std::string::npos);
    // A report without a tree answers nothing for tree attributes and
    // refuses to change them.
    EXPECT_EQ(plain.Describe(u"tree.indent"), "");
    EXPECT_NE(Modify(plain.instance, u"lorvantine.tree.indent=5"), "");
}

TEST(TreeSettings, SourceErrorsAreRefused) {
    // In order: an unknown setting, a missing equals sign, a value that is neither yes nor no, an
    // unknown level attribute, a list where the one closing bracket ends the level and leaves the
    // tree open, and text where a number belongs.
    for (const char* tree : {"tree(nosuch=1)", "tree(indent 5)", "tree(showconnectlines=maybe)",
                             "tree(level=(nosuch=\"a\"))", "tree(level=(treenodeiconname=\"a\")", "tree(indent=x)"}) {
        Compiled report(Source(kHead) + Source(tree));
        EXPECT_FALSE(report.ok()) << tree;
    }
}

TEST(TreeSettings, DescribeAnswers) {
    Compiled report(Source(kHead) + Source(kEveryTreeSetting));
    ASSERT_TRUE(report.ok()) << report.Error();
    // An exclamation mark answers an attribute or group that does not exist, while an empty string
    // answers a valid one with nothing stored. Level 1's short and expanded icon names read the
    // same value, with the tilde escapes resolved. The layout setting answers with a digit
    // although the source says no.
    struct Case {
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"tree.type", "1"},
        {u"tree.showconnectlines", "yes"},
        {u"tree.showleafnodeconnectlines", "no"},
        {u"tree.indent", "64"},
        {u"tree.showtreenodeicon", "yes"},
        {u"tree.defaultexpandtolevel", "2"},
        {u"tree.stateiconalignmode", "1"},
        {u"tree.selectnodebymouse", "yes"},
        {u"tree.rtollayout", "0"},
        {u"tree.level.1.treenodeiconname", "open \"1\".bmp"},
        {u"tree.level.1.expandedtreenodeiconname", "open \"1\".bmp"},
        {u"tree.level.1.collapsedtreenodeiconname", "closed.bmp"},
        {u"tree.level.1.expandedtreenodeicontranscolor", "255"},
        {u"tree.level.2.collapsedtreenodeicontranscolor", "16777215"},
        {u"tree.level.3.collapsedtreenodeiconname", ""},  // no such level record
        {u"tree.level.2.height", "24"},                  // the group's header
        {u"tree.leaf.expandedtreenodeiconname", ""},     // level 3 of kind 1
        {u"tree.level.9.height", "!"},                   // no such group
        {u"tree.nosuch", "!"},
        {u"tree.level", "!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report.Describe(c.attribute), c.answer) << text16::ToUtf8(c.attribute);
    }
    // A source value of 0 is answered as 1.
    Compiled zero(Source(kHead) + u"tree(defaultexpandtolevel=0)");
    ASSERT_TRUE(zero.ok()) << zero.Error();
    EXPECT_EQ(zero.Describe(u"tree.defaultexpandtolevel"), "1");
    // The listing names the tree and level attributes that are listed.
    std::string names = report.Describe(u"attributes");
    // The tabs on both sides make this match a whole entry, not a part of a longer name. Level
    // attributes are listed once, with # in place of the level number.
    EXPECT_NE(names.find("\ttree.indent\t"), std::string::npos);
    EXPECT_NE(names.find("\ttree.level.#.expandedtreenodeiconname"), std::string::npos);
    EXPECT_NE(names.find("\ttree.leaf.treenodeiconname"), std::string::npos);
    // The type and the transparent colours can be described, as the table above shows, but are
    // kept out of the listing.
    EXPECT_EQ(names.find("tree.type"), std::string::npos);
    EXPECT_EQ(names.find("icontranscolor"), std::string::npos);
}

TEST(TreeSettings, ModifyTable) {
    Compiled report(Source(kHead) + u"tree(type=1 indent=64)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    // The requests run in order on one report and build on each other. After a refused request the
    // attribute must still hold the earlier value: indent stays 32 after both "abc" and the
    // unknown setting.
    struct Case {
        const char16_t* request;
        bool accepted;
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"lorvantine.tree.indent=32", true, u"tree.indent", "32"},
        {u"lorvantine.tree.showconnectlines=yes", true, u"tree.showconnectlines", "yes"},
        {u"lorvantine.tree.showtreenodeicon='yes'", true, u"tree.showtreenodeicon", "yes"},
        {u"lorvantine.tree.showleafnodeconnectlines=maybe", false, u"tree.showleafnodeconnectlines", "no"},
        {u"lorvantine.tree.defaultexpandtolevel=3", true, u"tree.defaultexpandtolevel", "3"},
        {u"lorvantine.tree.defaultexpandtolevel=0", true, u"tree.defaultexpandtolevel", "1"},
        {u"lorvantine.tree.stateiconalignmode=2", true, u"tree.stateiconalignmode", "2"},
        {u"lorvantine.tree.rtollayout=1", true, u"tree.rtollayout", "1"},
        {u"lorvantine.tree.selectnodebymouse=yes", true, u"tree.selectnodebymouse", "yes"},
        {u"lorvantine.tree.indent=abc", false, u"tree.indent", "32"},
        {u"lorvantine.tree.nosuch=1", false, u"tree.indent", "32"},
        // A level beyond the records makes the missing ones first.
        {u"lorvantine.tree.level.2.collapsedtreenodeiconname='c2.bmp'", true,
         u"tree.level.2.collapsedtreenodeiconname", "c2.bmp"},
        {u"lorvantine.tree.level.1.treenodeiconname='e1.bmp'", true, u"tree.level.1.expandedtreenodeiconname",
         "e1.bmp"},
        // Kind 1 stops at the leaves (three levels for two groups).
        {u"lorvantine.tree.level.7.expandedtreenodeiconname='leaf.bmp'", true, u"tree.leaf.expandedtreenodeiconname",
         "leaf.bmp"},
        {u"lorvantine.tree.level.2.height=40", true, u"tree.level.2.height", "40"},
        {u"lorvantine.tree.level.1.expandedtreenodeicontranscolor=255", true,
         u"tree.level.1.expandedtreenodeicontranscolor", "255"},
    };
    for (const Case& c : cases) {
        std::string error = Modify(report.instance, c.request);
        EXPECT_EQ(error.empty(), c.accepted) << text16::ToUtf8(c.request) << " " << error;
        EXPECT_EQ(report.Describe(c.attribute), c.answer) << text16::ToUtf8(c.request);
    }
    // Level 2 made records 1 and 2, and the request for level 7 was held to the leaf level, adding
    // the third and no more.
    EXPECT_EQ(report.instance->tree->levelRecordCount, 3);
    // The changed tree still writes a source that compiles to itself.
    std::u16string written = report.Syntax();
    // This covers level records made by Modify, which did not come from a source.
    Compiled again(written);
    ASSERT_TRUE(again.ok()) << again.Error() << "\n" << text16::ToUtf8(written);
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), text16::ToUtf8(written));
}

TEST(TreeSettings, SelectNodeByMouseOffClearsTheCurrentNode) {
    Compiled report(Source(kHead) + u"tree(type=1 defaultexpandtolevel=5)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    LXTree* tree = report.instance->root->tree;
    ASSERT_NE(tree, nullptr);
    // One node on each of the three levels, all for row 0; the current node is then the middle
    // one.
    for (int level = 0; level <= 2; ++level) ASSERT_NE(tree->InsertNode(0, level, level * 20, 20), nullptr);
    ASSERT_EQ(tree->SetCurrentNode(0, 1, true), 1);
    // Switching the setting on must leave the current node alone, so the loss checked below comes
    // from switching it off.
    EXPECT_EQ(Modify(report.instance, u"lorvantine.tree.selectnodebymouse=yes"), "");
    EXPECT_NE(tree->CurrentNode(), nullptr);
    EXPECT_EQ(Modify(report.instance, u"lorvantine.tree.selectnodebymouse=no"), "");
    EXPECT_EQ(tree->CurrentNode(), nullptr);
}

// The pixel of a bitmap.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    // A bitmap can be selected into one device context at a time, and the tree keeps this one for
    // later use, so it is released before the context is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    // RGB leaves the top byte zero, so the mask keeps the comparison to the three colour parts.
    return colour & 0xFFFFFF;
}

TEST(TreeSettings, StateBitmapsAreAMinusAndAPlusKeptUntilClear) {
    Compiled report(Source(kHead) + u"tree(type=1)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    LXTree* tree = report.instance->root->tree;
    // The argument is the collapsed state: false gives the minus, true the plus.
    HBITMAP expanded = tree->StateBitmap(false);
    HBITMAP collapsed = tree->StateBitmap(true);
    ASSERT_NE(expanded, nullptr);
    ASSERT_NE(collapsed, nullptr);
    EXPECT_NE(expanded, collapsed);
    EXPECT_EQ(tree->StateBitmap(false), expanded);  // cached
    BITMAP info{};
    ASSERT_NE(GetObjectW(collapsed, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 9);
    EXPECT_EQ(info.bmHeight, 9);
    // Frame, horizontal stroke in both, vertical stroke only when collapsed.
    EXPECT_EQ(PixelOf(expanded, 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(PixelOf(expanded, 3, 4), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(collapsed, 3, 4), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(expanded, 4, 2), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(collapsed, 4, 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(collapsed, 1, 1), RGB(255, 255, 255));
    // At zoom 200 after Clear the boxes are made again at twice the size.
    tree->Clear();
    // The size is worked out when a box is made: 9 pixels at zoom 200 give 18. The boxes are
    // cached, so without the Clear before this the tree would hand back the small ones; the two
    // earlier handles are not used again.
    report.instance->zoom = 200;
    HBITMAP large = tree->StateBitmap(true);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(GetObjectW(large, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 18);
}

}  // namespace

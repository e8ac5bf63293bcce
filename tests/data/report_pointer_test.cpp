// The report's mouse pointer: stock names in any case, cursor files only
// from allowed folders and loaded once, per-row pointer expressions, and the
// sizing states around resizable objects.
#include <cstdlib>
#include <fstream>
#include <string>

#include "report_fixture.h"

#include "definition/band_definition.h"
#include "expression/report_pointer.h"
#include "core/library.h"
#include "objects/gob.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/win/input.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Compiles pointer attributes, turns them into cursors with EvalPointerExpr() or
// SetReportCursor(), and compares the system id or the handle. SetUp writes one usable and one
// unusable cursor file, and a settings file that allows their folder. The environment variable
// must be set before shSettingsReload() is called, in SetUp for the test's own settings and in
// TearDown for the earlier ones.
class ReportPointerTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"lorvantine(units=1 processing=0)\ndetail(height=24)\n");
        const char* old = std::getenv("LORVANTINE_INI");
        savedIni = old != nullptr ? old : "";
        cursors = text16::ToUtf8(Path(u"cursors"));
        ASSERT_EQ(std::system(("mkdir -p '" + cursors + "'").c_str()), 0);
        // The length is passed because the data contains zero bytes, and writing it as text would
        // stop at the first one.
        std::ofstream(cursors + "/hand.cur", std::ios::binary).write("\0\0\2\0\1\0", 6);
        std::ofstream(cursors + "/bad.cur") << "not a cursor";
        std::string ini = text16::ToUtf8(Path(u"settings.ini"));
        std::ofstream(ini) << "[Lorvantine]\nCursorFolders=" << cursors << "\n";
        setenv("LORVANTINE_INI", ini.c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        setenv("LORVANTINE_INI", savedIni.c_str(), 1);
        shSettingsReload();
        ReportTest::TearDown();
    }
    // The text is an expression, so a stock name or a file name needs its own single quotes inside
    // the C++ literal.
    AttrExpr* Pointer(const std::u16string& text) { return Compile(text.c_str(), opHolderPointer); }

    std::string cursors, savedIni;
};

TEST_F(ReportPointerTest, StockNamesMatchInAnyCase) {
    struct {
        const char16_t* name;
        uintptr_t id;
    } cases[] = {
        {u"'hourglass!'", 32514}, {u"'ARROW!'", 32512}, {u"'Icon!'", 32512},   {u"'beam!'", 32513},
        {u"'IBeam!'", 32513},     {u"'size!'", 32646},  {u"'SizeNS!'", 32645}, {u"'sizewe!'", 32644},
        {u"'UpArrow!'", 32516},   {u"'no!'", 32648},    {u"'help!'", 32651},   {u"'AppStarting!'", 32650},
    };
    for (const auto& c : cases) {
        AttrExpr* holder = Pointer(c.name);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(lvCursorId(EvalPointerExpr(report, holder)), c.id) << text16::ToUtf8(c.name);
    }
    // This cursor comes from the program's own resources and not from the system set, so the
    // handles are compared instead of the ids.
    HCURSOR link = EvalPointerExpr(report, Pointer(u"'HyperLink!'"));
    EXPECT_EQ(link, LoadCursorW(lxModuleHandle(), MAKEINTRESOURCEW(320)));
    // Nothing named: the class cursor.
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, Pointer(u"''"))), 32512u);
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, nullptr)), 32512u);
}

TEST_F(ReportPointerTest, AFileUsedTwiceLoadsOnceAndCountsTwoUses) {
    std::u16string file = text16::FromUtf8(cursors + "/hand.cur");
    // Two separate holders with the same text. The second finds the cache entry made by the first,
    // so the handles are equal, the cache has one entry and its use count is 2.
    AttrExpr* a = Pointer(u"'" + file + u"'");
    AttrExpr* b = Pointer(u"'" + file + u"'");
    HCURSOR first = EvalPointerExpr(report, a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lvCursorId(first), 0u);  // not a system cursor
    EXPECT_EQ(EvalPointerExpr(report, b), first);
    LXPointerState* state = EnsurePointerState(report);
    ASSERT_NE(state->cache, nullptr);
    EXPECT_EQ(state->cache->next, nullptr);
    EXPECT_EQ(state->cache->useCount, 2);
    EXPECT_EQ(state->cache->stock, 0);
}

TEST_F(ReportPointerTest, FilesOutsideTheAllowedFoldersOrNotCursorsGiveTheClassCursor) {
    std::string outside = text16::ToUtf8(Path(u"hand.cur"));
    std::ofstream(outside, std::ios::binary).write("\0\0\2\0\1\0", 6);
    // Four ways to fail: a good file in a folder that is not allowed, a file with the wrong
    // contents, a missing file, and a bare name without a folder. Each still leaves an entry on
    // its holder, marked as failed.
    for (const std::string& name : {outside, cursors + "/bad.cur", cursors + "/none.cur", std::string("hand.cur")}) {
        AttrExpr* holder = Pointer(u"'" + text16::FromUtf8(name) + u"'");
        EXPECT_EQ(lvCursorId(EvalPointerExpr(report, holder)), 32512u) << name;
        auto* entry = static_cast<PointerCacheEntry*>(holder->cursorEntry);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->failed, 1);  // remembered: not tried again
        EXPECT_EQ(EvalPointerExpr(report, holder), EvalPointerExpr(report, nullptr));
    }
}

TEST_F(ReportPointerTest, ExpressionsAreEvaluatedPerRowAndConstantsOnce) {
    // The ids at row indexes 0, 3 and 1 are 1, 4 and 2, so the answers go from 'no!' to 'cross!'
    // and back. The return to 'no!' shows that the last cursor is not simply kept.
    AttrExpr* perRow = Pointer(u"if(id > 2, 'cross!', 'no!')");
    ASSERT_NE(perRow, nullptr);
    table->currentRow = 0;
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, perRow)), 32648u);
    table->currentRow = 3;
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, perRow)), 32515u);
    table->currentRow = 1;
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, perRow)), 32648u);

    // A constant value, as the report source writes pointer="Cross!".
    AttrExpr* constant = Pointer(u"'x'");
    ASSERT_NE(constant, nullptr);
    // With the tree removed, the holder has just its constant text to go by. The first evaluation
    // resolves it and leaves reevaluate at 0, so the second must not raise the use count.
    constant->tree = nullptr;
    constant->textConstant = shPoolStrDup(report->pool, u"Cross!");
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, constant)), 32515u);
    EXPECT_EQ(constant->reevaluate, 0);
    int16_t uses = static_cast<PointerCacheEntry*>(constant->cursorEntry)->useCount;
    EXPECT_EQ(lvCursorId(EvalPointerExpr(report, constant)), 32515u);
    EXPECT_EQ(static_cast<PointerCacheEntry*>(constant->cursorEntry)->useCount, uses);  // resolved once
}

// One resizable, moveable object at (100, 100)-(200, 150) in the window.
class OneObject final : public ReportCursorSource {
public:
    // Ignores the point and reports a hit on the same object in row index 2 each time, so the
    // sizing state in the cases depends on the point and the rectangle alone.
    GobDefinition* HitTest(LXInstance*, int32_t, int32_t, bool* boundary, int32_t* row, RECT* rect) override {
        *boundary = false;
        *row = 2;
        *rect = RECT{100, 100, 200, 150};
        return object;
    }
    GobDefinition* object = nullptr;
};

TEST_F(ReportPointerTest, SizingStatesAroundAResizableObject) {
    GobDefinition object{};
    object.flags = gobFlagResizeable | gobFlagMoveable;
    OneObject source;
    source.object = &object;
    ReportCursorSource* previous = SetReportCursorSource(&source);
    LXPointerState* state = EnsurePointerState(report);
    state->designMode = true;
    // Corner zones are measured with this height: a point beside the object and less than gy above
    // its bottom edge, as 150 - gy + 1 is, counts as a corner. Points at x 95 and 205 lie 5 pixels
    // outside the left and right edges. Opposite corners share one diagonal cursor.
    int gy = GetSystemMetrics(SM_CYSIZE);
    struct {
        int32_t x, y;
        int16_t state;
        uintptr_t cursor;
    } cases[] = {
        {95, 101, sizingTopLeft, 32642},
        {95, 125, sizingLeft, 32644},
        {95, 150 - gy + 1, sizingBottomLeft, 32643},
        {205, 101, sizingTopRight, 32643},
        {205, 149, sizingBottomRight, 32642},
        {150, 95, sizingTop, 32645},
        {150, 155, sizingBottom, 32645},
        {150, 125, sizingMove, 32512},  // inside: no pointer of its own, moveable
    };
    for (const auto& c : cases) {
        SetReportCursor(report, c.x, c.y);
        EXPECT_EQ(state->sizingState, c.state) << c.x << "," << c.y;
        EXPECT_EQ(lvCursorId(GetCursor()), c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(state->objectUnderMouse, &object);
        EXPECT_EQ(table->currentRow, 2);
    }
    // A drag keeps its cursor whatever the point.
    SetReportCursor(report, 95, 101);
    state->dragInProgress = true;
    SetReportCursor(report, 150, 125);
    EXPECT_EQ(lvCursorId(GetCursor()), 32642u);
    // Changing the state in mid-drag changes the cursor, although the point (0, 0) is far from the
    // object. During a drag the cursor follows sizingState and not the hit test.
    state->sizingState = sizingRight;
    SetReportCursor(report, 0, 0);
    EXPECT_EQ(lvCursorId(GetCursor()), 32644u);
    state->dragInProgress = false;
    SetReportCursorSource(previous);
    // Outside design mode the report's own pointer.
    state->designMode = false;
    report->pointer = Pointer(u"'help!'");
    SetReportCursor(report, 150, 125);
    EXPECT_EQ(lvCursorId(GetCursor()), 32651u);
}

}  // namespace

// The host telling a report window that a transaction record was released:
// the report lets go of it when it is the one it uses, and keeps its own
// when another record was released.
#include <gtest/gtest.h>

#include <string>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/db_context.h"
#include "data/runtime.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvTransactionReleasedTestOwner";

// One character column and no data rows: the test needs only a compiled instance whose run state
// can hold a transaction, so nothing is retrieved or connected.
const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a)\n";

// A null record and then a foreign one are released while the report uses its own, and the one
// check after both shows that neither matched. Only then is the report's own address sent, which
// must clear the pointer in the run state.
TEST(TransactionReleased, TheReportLetsGoOfItsOwnRecordOnly) {
    OwnerWindow owner{kOwnerClass};
    char16_t error[256] = {};
    LXInstance* in = lxCompile(kReport.c_str(), error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    HWND window = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in);
    ASSERT_NE(window, nullptr);
    // Only the address matters here: the report never reads the records.
    alignas(8) char own[64] = {}, other[64] = {};
    auto* ownRecord = reinterpret_cast<shTransaction*>(own);
    ASSERT_EQ(SetTransObject(in, ownRecord), 1);
    SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, 0);
    SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, reinterpret_cast<LPARAM>(other));
    EXPECT_EQ(DbRunStateOf(in)->transaction, ownRecord);
    // The answer is 0 even when the record was let go, so the effect has to be read from the run
    // state, not from the message result.
    EXPECT_EQ(SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, reinterpret_cast<LPARAM>(own)), 0);
    EXPECT_EQ(DbRunStateOf(in)->transaction, nullptr);
    DestroyWindow(window);
    // Destroying the window may already have ended the instance, so it is destroyed here only if
    // the registry still knows it.
    if (IsLiveInstance(in)) DestroyRuntime(in);
    lvResetQueue();
}

}  // namespace

#include "definition/describe_entry.h"
#include "styles/nested_fixture.h"
#include "styles/nested_lookup.h"

namespace {

// Unnamed namespaces in one source file are the same namespace, so this constant cannot reuse the
// name kOwnerClass from above.
constexpr char16_t kNestedOwnerClass[] = u"lvTransactionReleasedNestedOwner";

// A report of departments with two report objects over the staff child, in
// a window; the host gives each child a record of its own.
class NestedTransactionReleased : public NestedDbTest {};

// Three records are in play: db on the report, own on staff and other on again. They are released
// one after another, and after each release the holders of the remaining records are checked to
// have kept theirs.
TEST_F(NestedTransactionReleased, TheChildrenThatUseTheRecordLetGoOfItToo) {
    Fill(3);
    std::string composite = kDepartmentsParent;
    // Both replacements use the exact length of the text they look for, 12 and 16 characters. If
    // the parent source changes so that either is no longer found, find gives npos and replace
    // throws, so the test cannot go on with an unmodified source.
    composite.replace(composite.find("processing=0"), 12, "processing=5");
    composite.replace(composite.find("ORDER BY dept_id"), 16, "WHERE dept_id = 3");
    const struct Case {
        const char* name;
        std::string source;
        bool preview;
    } cases[] = {
        {"composite in print preview", composite, true},
        {"composite on the screen", composite, false},
        {"children in the detail rows", kDepartmentsParent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second object uses the same staff report under another name, so each can be looked
        // up separately. Its argument is dept_id - 1: in the composites, limited to department 3,
        // it asks for department 2.
        std::string source = c.source + "report(band=detail name=again dataobject=\"staff\" x=\"320\" y=\"20\" "
                                        "height=\"20\" width=\"300\" nest_arguments=((\"dept_id - 1\")))\n";
        OwnerWindow owner{kNestedOwnerClass};
        std::u16string text = text16::FromUtf8(source);
        char16_t error[256] = {};
        LXInstance* in = lxCompile(text.c_str(), error, nullptr, 0);
        ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
        in->flags3 |= lxFlag3NoUserPrompts;
        HWND window = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner.window,
                                            reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(SetTransObject(in, db), 1);
        ASSERT_GT(SendMessageW(window, LXM_RETRIEVE, 0, 0), 0);
        if (c.preview) {
            // A null result means the change was accepted; otherwise the returned text becomes the
            // failure message.
            char16_t* refused = ModifyInstance(in, u"lorvantine.print.preview=yes");
            ASSERT_EQ(refused, nullptr) << text16::ToUtf8(refused);
        }
        UpdateWindow(window);
        const int32_t rows = GetRowCount(in->tableData, bufferPrimary);
        // staff is taken from the last row and again from row 1, so with several parent rows the
        // release has to reach children in different rows.
        LXInstance* staff = NestedChildByName(in, u"staff", rows);
        LXInstance* again = NestedChildByName(in, u"again", 1);
        ASSERT_NE(staff, nullptr);
        ASSERT_NE(again, nullptr);
        ASSERT_NE(staff, again);
        // Only the addresses matter: nothing reads the records here.
        alignas(8) char own[64] = {}, other[64] = {};
        auto* ownRecord = reinterpret_cast<shTransaction*>(own);
        auto* otherRecord = reinterpret_cast<shTransaction*>(other);
        ASSERT_EQ(SetTransObject(staff, ownRecord), 1);
        ASSERT_EQ(SetTransObject(again, otherRecord), 1);

        EXPECT_EQ(SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, reinterpret_cast<LPARAM>(own)), 0);
        EXPECT_EQ(DbRunStateOf(staff)->transaction, nullptr);
        EXPECT_EQ(DbRunStateOf(again)->transaction, otherRecord);
        EXPECT_EQ(DbRunStateOf(in)->transaction, db);  // the report's own stays
        EXPECT_EQ(SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, reinterpret_cast<LPARAM>(other)), 0);
        EXPECT_EQ(DbRunStateOf(again)->transaction, nullptr);
        EXPECT_EQ(DbRunStateOf(in)->transaction, db);
        // The report's own record goes as before.
        EXPECT_EQ(SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, reinterpret_cast<LPARAM>(db)), 0);
        EXPECT_EQ(DbRunStateOf(in)->transaction, nullptr);
        DestroyWindow(window);
        if (IsLiveInstance(in)) lxDestroyInstance(in);
        lvResetQueue();
    }
}

}  // namespace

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

const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a)\n";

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
    EXPECT_EQ(SendMessageW(window, LXM_TRANSACTIONRELEASED, 0, reinterpret_cast<LPARAM>(own)), 0);
    EXPECT_EQ(DbRunStateOf(in)->transaction, nullptr);
    DestroyWindow(window);
    if (IsLiveInstance(in)) DestroyRuntime(in);
    lvResetQueue();
}

}  // namespace

// The load-stream-data message of a report window: the rows of a data
// stream in a storage the sender keeps are appended to the report and
// shown; a missing request, storage or stream is refused and the rows stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/stream_request.h"
#include "core/window_codes.h"
#include "data/items.h"
#include "data/table_data.h"
#include "data/runtime.h"
#include "files/data_stream.h"
#include "files/storage_wrappers.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"

namespace {

// Sends a report window the message that loads rows from a data stream and checks the answer and
// the rows held afterwards. SetUp prepares both ends: source_ has three rows that are written into
// storage_, and in_ has one row and the window. A request names the storage and the stream, so a
// test varies only those two. Success answers 0 and appends; a refusal answers a negative code and
// leaves the rows alone.
constexpr char16_t kOwnerClass[] = u"lvLoadStreamTestOwner";

// Sender and receiver share these two columns, so the stream's rows fit the report that takes
// them; only the data clause differs.
std::u16string Report(const char16_t* rows) {
    return std::u16string(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=16)\n"
                          u"table(column=(type=long name=id dbname=\"t.id\")\n"
                          u" column=(type=char(12) name=s dbname=\"t.s\"))\n"
                          u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"40\" height=\"12\" name=id)\n"
                          u"column(band=detail id=2 x=\"50\" y=\"2\" width=\"80\" height=\"12\" name=s)\n") +
           rows;
}

class LoadStreamDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sender's storage: the rows of a saved report in "data".
        char16_t error[256] = {};
        source_ = lxCompile(Report(u"data(1, \"one\", 2, \"two\", 3, \"three\")\n").c_str(), error, nullptr, 0);
        ASSERT_NE(source_, nullptr) << text16::ToUtf8(error);
        // The sender has no window, so its rows are loaded by an explicit call; they must be there
        // before WriteAllData runs.
        ASSERT_EQ(LoadInitialRows(source_), 3);
        // With no name given, the system makes a temporary file, and delete-on-release removes it
        // when TearDown gives up the last reference.
        ASSERT_EQ(StgCreateDocfile(nullptr, stgmCreate | stgmReadWrite | stgmShareExclusive | stgmDeleteOnRelease,
                                   0, &storage_),
                  comOk);
        LXStorage* wrapped = nullptr;
        ASSERT_GE(WrapStorage(storage_, false, &wrapped), 0);
        ASSERT_EQ(WriteAllData(wrapped, source_, false), 0);
        // The wrapper is needed only for writing. The fixture keeps its own reference in storage_,
        // which the requests use until TearDown.
        wrapped->Release();
        in_ = lxCompile(Report(u"data(9, \"nine\")\n").c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        if (source_ != nullptr && IsLiveInstance(source_)) DestroyRuntime(source_);
        if (storage_ != nullptr) storage_->Release();
        lvResetQueue();
    }
    // SendMessageW returns only after the window has handled the message, so a request on the
    // caller's stack lives long enough.
    LRESULT Send(const LXStreamRequest* request) {
        return SendMessageW(window_, LXM_LOADSTREAMDATA, 0, reinterpret_cast<LPARAM>(request));
    }
    // Every row as "id:s", as the window's report holds them.
    std::string Rows() {
        std::string out;
        LRESULT rows = SendMessageW(window_, LXM_ROWCOUNT, 0, 0);
        // Rows are counted from 1 here, up to the number the window itself reports. A null text is
        // written as empty, so a missing value shows up as "1:".
        for (int32_t r = 1; r <= rows; ++r) {
            for (int c = 1; c <= 2; ++c) {
                char16_t* text = nullptr;
                int32_t length = 0;
                GetItemString(in_, bufferPrimary, r, c, &text, 0, 0, &length, in_->pool, nullptr);
                out += (c == 1 ? (out.empty() ? "" : " ") : ":") + (text != nullptr ? text16::ToUtf8(text) : "");
            }
        }
        return out;
    }

    LXInstance* source_ = nullptr;
    IStorage* storage_ = nullptr;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(LoadStreamDataTest, TheStreamsRowsAreAppendedAndShown) {
    // No stream name means "data"; the name itself works the same.
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", u"data"}) {
        LXStreamRequest request{storage_, name};
        EXPECT_EQ(Send(&request), 0);
    }
    // Loading appends and never replaces: the first row stays in front, and three sends of three
    // rows bring the total to 1 + 9 = 10.
    EXPECT_EQ(Rows(), "9:nine 1:one 2:two 3:three 1:one 2:two 3:three 1:one 2:two 3:three");
    // The window shows the rows it now has.
    EXPECT_GT(in_->tableData->lastVisibleRow, 0);
}

TEST_F(LoadStreamDataTest, WhatCannotBeReadIsRefusedAndTheRowsStay) {
    LXStreamRequest noStorage{nullptr, u"data"};
    LXStreamRequest noStream{storage_, u"nosuch"};
    // The stream "data" does exist, yet a name with a path in front is not resolved to it and gets
    // the same -8 as an unknown name.
    LXStreamRequest notData{storage_, u"..\\data"};
    struct Case {
        const char* what;
        const LXStreamRequest* request;
        LRESULT result;
    };
    for (const Case& c : {Case{"no request", nullptr, -5}, Case{"no storage", &noStorage, -5},
                          Case{"no such stream", &noStream, -8}, Case{"a path for a name", &notData, -8}}) {
        EXPECT_EQ(Send(c.request), c.result) << c.what;
        // Checked after every case, so a refusal that had already added some rows would be caught
        // at the request that caused it.
        EXPECT_EQ(Rows(), "9:nine") << c.what;
    }
}

}  // namespace

// The full state: a report's definition and rows written by one report and
// loaded into a new one with the same rows; the result codes against an
// existing report; damaged states refused with no report made.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/full_state.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

const std::u16string kHead = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n";
const std::u16string kTable =
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\"))\n";

struct Report {
    explicit Report(const std::u16string& source) {
        char16_t error[256] = {};
        instance = lxCompile(source.c_str(), error, nullptr, 0);
        if (instance != nullptr && RunWindowlessSetup(instance) == 0) {
            lxDestroyInstance(instance);
            instance = nullptr;
        }
    }
    explicit Report(LXInstance* made) : instance(made) {}
    ~Report() {
        if (instance != nullptr) lxDestroyInstance(instance);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    LXInstance* instance = nullptr;
};

// Every row of the primary buffer as text, nulls as "~", plus each row's status.
std::vector<std::string> Rows(LXInstance* report) {
    std::vector<std::string> out;
    int32_t rows = GetRowCount(report->tableData, bufferPrimary);
    for (int32_t row = 1; row <= rows; ++row) {
        std::string line = std::to_string(RowHeaderOf(GetBuffer(report->tableData, bufferPrimary)->rows[row - 1])->status);
        for (int c = 1; c < report->tableData->slotCount; ++c) {
            int isNull = 1;
            IsItemNull(report, bufferPrimary, row, c, 0, &isNull);
            char16_t* text = nullptr;
            int32_t length = 0;
            if (isNull == 0) GetItemString(report, bufferPrimary, row, c, &text, 0, 0, &length, report->pool, nullptr);
            line += "|" + (text != nullptr ? text16::ToUtf8(text) : std::string("~"));
            if (text != nullptr) shPoolFree(report->pool, text);
        }
        out.push_back(line);
    }
    return out;
}

class FullStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(sender.instance, nullptr);
        const char16_t* rows[][4] = {{u"1", u"ann", u"10.5", u"2024-03-01"},
                                     {u"2", nullptr, u"-3", nullptr},
                                     {u"3", u"cy \u00e9\u4e2d", nullptr, u"1999-12-31"}};
        for (auto& r : rows) {
            int32_t row = InsertRowWorker(sender.instance, 0, bufferPrimary);
            ASSERT_GT(row, 0);
            for (int c = 0; c < 4; ++c) {
                if (r[c] != nullptr) {
                    ASSERT_EQ(SetItemFromText(sender.instance, bufferPrimary, row, c + 1, r[c]), 0);
                }
            }
        }
        state = GetFullState(sender.instance);
        ASSERT_FALSE(state.empty());
    }
    Report sender{kHead + kTable};
    std::vector<uint8_t> state;
};

TEST_F(FullStateTest, RoundTripBetweenReportsOfOneDefinition) {
    Report existing(kHead + kTable);
    LXInstance* made = nullptr;
    EXPECT_EQ(LoadFullState(existing.instance, state.data(), state.size(), nullptr, &made), fullStateSame);
    Report loaded(made);
    ASSERT_NE(made, nullptr);
    std::vector<std::string> rows = Rows(made);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(rows[0].find('|')), "|1|ann|10.5|" + rows[0].substr(rows[0].rfind('|') + 1));
    EXPECT_EQ(rows[1].substr(rows[1].find('|')), "|2|~|-3|~");
    // The values are the sender's; the loaded rows carry no pending change.
    std::vector<std::string> sent = Rows(sender.instance);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].substr(rows[i].find('|')), sent[i].substr(sent[i].find('|')));
        EXPECT_EQ(rows[i].substr(0, rows[i].find('|')), "0");
    }
    // Loading its own state again gives the same bytes.
    EXPECT_EQ(GetFullState(made), state);
}

TEST_F(FullStateTest, ResultCodesAgainstTheExistingReport) {
    struct Case {
        std::u16string source;
        int32_t expected;
    } cases[] = {
        // date and datetime match each other
        {kHead + u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\")"
                 u" column=(type=number name=amount dbname=\"t.amount\") column=(type=datetime name=day dbname=\"t.day\"))\n",
         fullStateSame},
        {kHead + u"table(column=(type=long name=id dbname=\"t.id\"))\n", fullStateOther},
        {u"release 10;\nlorvantine(units=1 processing=1)\ndetail(height=20)\n" + kTable, fullStateOther},
    };
    for (const Case& c : cases) {
        Report existing(c.source);
        ASSERT_NE(existing.instance, nullptr);
        LXInstance* made = nullptr;
        EXPECT_EQ(LoadFullState(existing.instance, state.data(), state.size(), nullptr, &made), c.expected);
        Report loaded(made);
        EXPECT_NE(made, nullptr);
    }
    LXInstance* made = nullptr;
    EXPECT_EQ(LoadFullState(nullptr, state.data(), state.size(), nullptr, &made), fullStateOther);
    Report loaded(made);
    EXPECT_NE(made, nullptr);
}

TEST_F(FullStateTest, DamagedStatesAreRefusedWithNoReportMade) {
    uint32_t imageLength = shReadLE32(state.data() + 5);
    size_t columnsAt = 9 + imageLength;
    size_t rowsAt = columnsAt + 4 + 4;
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> s = state;
        std::memcpy(s.data() + at, bytes.data(), bytes.size());
        return s;
    };
    auto le = [](uint32_t v) {
        std::vector<uint8_t> b(4);
        shWriteLE32(b.data(), v);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"label", with(0, {'L', 'V', 'F', 'X'})},
        {"version", with(4, {2})},
        {"image length past the end", with(5, le(0x7fffffff))},
        {"image length too short", with(5, le(4))},
        {"image damaged", with(9, {'X'})},
        {"column count 0", with(columnsAt, le(0))},
        {"column count larger", with(columnsAt, le(5))},
        {"column type differs", with(columnsAt + 4, {1})},
        {"row count huge", with(rowsAt, le(0xffffffff))},
        {"row count larger", with(rowsAt, le(4))},
        {"row count smaller", with(rowsAt, le(2))},
        {"flag byte", with(rowsAt + 4, {7})},
        {"text length past the end", with(rowsAt + 5, le(0x40000000))},
        {"cut in the rows", std::vector<uint8_t>(state.begin(), state.end() - 3)},
        {"trailing byte", [&] { auto s = state; s.push_back(0); return s; }()},
    };
    for (const Case& c : cases) {
        Report existing(kHead + kTable);
        LXInstance* made = reinterpret_cast<LXInstance*>(1);
        EXPECT_EQ(LoadFullState(existing.instance, c.bytes.data(), c.bytes.size(), nullptr, &made), fullStateBad)
            << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
        EXPECT_EQ(GetRowCount(existing.instance->tableData, bufferPrimary), 0) << c.what;
    }
}

LRESULT HostCallback(HWND, UINT, WPARAM, LPARAM, LXHostContext*) { return 0; }

TEST_F(FullStateTest, ACompatibleReportHandsOverWhereItStood) {
    struct Case {
        int32_t currentRow;
        int32_t firstVisible;
        int32_t lastVisible;
        int32_t expectRow;
        int32_t expectFirst;
        int32_t expectLast;
    } cases[] = {
        {2, 1, 2, 2, 1, 2},
        {9, 1, 9, 2, 1, 2},  // kept within the three loaded rows
        {-1, -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        Report existing(kHead + kTable);
        LXInstance* old = existing.instance;
        old->tableData->currentRow = c.currentRow;
        old->tableData->currentColumn = 2;
        old->tableData->firstVisibleRow = c.firstVisible;
        old->tableData->lastVisibleRow = c.lastVisible;
        old->vScrollPosition = 33;
        old->hScrollPosition = 7;
        old->hSplitPosition = 120;
        old->clientWidth = 300;
        old->SetFlag2(lxFlag2PrintPreview, true);
        old->SetFlag2(lxFlag2RedrawOff, true);
        old->notifyCallback = HostCallback;
        old->creationStyle |= 0x800;
        LXInstance* made = nullptr;
        ASSERT_EQ(LoadFullState(old, state.data(), state.size(), nullptr, &made), fullStateSame);
        Report loaded(made);
        EXPECT_EQ(made->tableData->currentRow, c.expectRow);
        EXPECT_EQ(made->tableData->currentColumn, 2);
        EXPECT_EQ(made->tableData->firstVisibleRow, c.expectFirst);
        EXPECT_EQ(made->tableData->lastVisibleRow, c.expectLast);
        EXPECT_EQ(made->vScrollPosition, 33);
        EXPECT_EQ(made->hScrollPosition, 7);
        EXPECT_EQ(made->hSplitPosition, 120);
        EXPECT_EQ(made->clientWidth, 300);
        EXPECT_EQ(made->creationStyle, old->creationStyle);
        EXPECT_TRUE(made->Flag2(lxFlag2PrintPreview));
        EXPECT_FALSE(made->Flag2(lxFlag2RedrawOff));  // redraw is on in the new report
        EXPECT_EQ(made->notifyCallback, nullptr);
    }
    // Another definition: only the creation style comes over.
    Report other(kHead + u"table(column=(type=long name=id dbname=\"t.id\"))\n");
    other.instance->tableData->currentRow = 1;
    other.instance->vScrollPosition = 33;
    other.instance->SetFlag2(lxFlag2PrintPreview, true);
    other.instance->notifyCallback = HostCallback;
    LXInstance* made = nullptr;
    ASSERT_EQ(LoadFullState(other.instance, state.data(), state.size(), nullptr, &made), fullStateOther);
    Report loaded(made);
    EXPECT_EQ(made->vScrollPosition, 0);
    EXPECT_FALSE(made->Flag2(lxFlag2PrintPreview));
    EXPECT_EQ(made->notifyCallback, nullptr);
    EXPECT_EQ(made->creationStyle, other.instance->creationStyle);
}

TEST_F(FullStateTest, RowsLoadIntoAnExistingReportOnlyWhenTheyFit) {
    // The same columns, the date column as datetime: the rows replace the report's.
    const std::u16string datetimeTable =
        u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\")"
        u" column=(type=number name=amount dbname=\"t.amount\") column=(type=datetime name=day dbname=\"t.day\"))\n";
    Report target(kHead + datetimeTable);
    ASSERT_NE(target.instance, nullptr);
    ASSERT_EQ(InsertRowWorker(target.instance, 0, bufferPrimary), 1);
    ASSERT_EQ(SetItemFromText(target.instance, bufferPrimary, 1, 2, u"old"), 0);
    EXPECT_EQ(LoadFullStateRows(target.instance, state.data(), state.size()), 0);
    std::vector<std::string> rows = Rows(target.instance);
    std::vector<std::string> sent = Rows(sender.instance);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].substr(0, rows[i].find('|')), "0");  // no pending change
        EXPECT_EQ(rows[i].substr(rows[i].find('|'), 8), sent[i].substr(sent[i].find('|'), 8));
    }
    // Refused: nothing changes in the report.
    uint32_t imageLength = shReadLE32(state.data() + 5);
    size_t firstItem = 9 + imageLength + 4 + 4 + 4;
    ASSERT_EQ(state[firstItem], 1);
    ASSERT_EQ(state[firstItem + 5], '1');
    std::vector<uint8_t> unreadable = state;
    unreadable[firstItem + 5] = 'x';  // no long value
    Report narrow(kHead + u"table(column=(type=long name=id dbname=\"t.id\"))\n");
    struct Case {
        const char* what;
        LXInstance* report;
        std::vector<uint8_t> bytes;
        int32_t answer;
    } cases[] = {
        {"a value of no column type", target.instance, unreadable, fullStateRowsUnreadable},
        {"other columns", narrow.instance, state, fullStateRowsUnreadable},
        {"damaged bytes", target.instance, std::vector<uint8_t>(state.begin(), state.end() - 1), fullStateBad},
        {"no bytes", target.instance, {}, fullStateBad},
    };
    for (const Case& c : cases) {
        std::vector<std::string> before = Rows(c.report);
        EXPECT_EQ(LoadFullStateRows(c.report, c.bytes.data(), c.bytes.size()), c.answer) << c.what;
        EXPECT_EQ(Rows(c.report), before) << c.what;
    }
    EXPECT_EQ(LoadFullStateRows(nullptr, state.data(), state.size()), fullStateBad);
}

}  // namespace

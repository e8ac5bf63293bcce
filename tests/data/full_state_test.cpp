// The full state: a report's definition and rows written by one report and
// loaded into a new one with the same rows, buffers, status, originals and
// exact values; the result codes against an existing report; damaged
// states refused with no report made. States are saved-report streams in
// the portable storage form; blocks of the engine's older form (fixtures
// written by it) still load, and their damage is still found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_moves.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "files/data_stream.h"
#include "files/full_state_form.h"
#include "files/mem_storage.h"
#include "files/portable_storage.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/checksum.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "definition/request_text.h"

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
        // The same rows as the older form wrote them.
        legacy = Fixture("full_state_rows.lvfs");
        ASSERT_GT(legacy.size(), 9u);
    }
    static std::vector<uint8_t> Fixture(const char* name) {
        std::ifstream in(std::string(LV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    Report sender{kHead + kTable};
    std::vector<uint8_t> state;
    std::vector<uint8_t> legacy;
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
    // The values and the rows' status are the sender's (new rows stay new).
    EXPECT_EQ(rows, Rows(sender.instance));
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

// The bytes with the checksum at their end made to fit them again, so that
// the damage reaches the checks of the layout.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
    if (bytes.size() < 4) return bytes;
    shWriteLE32(bytes.data() + bytes.size() - 4, shCrc32(bytes.data(), bytes.size() - 4));
    return bytes;
}

std::vector<uint8_t> Le32(uint32_t v) {
    std::vector<uint8_t> b(4);
    shWriteLE32(b.data(), v);
    return b;
}

// Refused as a whole state; refused as rows too unless only the
// definition (which the rows do not use) is damaged.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what, bool rowsRefused = true) {
    Report existing(kHead + kTable);
    LXInstance* made = reinterpret_cast<LXInstance*>(1);
    EXPECT_EQ(LoadFullState(existing.instance, bytes.data(), bytes.size(), nullptr, &made), fullStateBad) << what;
    EXPECT_EQ(made, nullptr) << what;
    EXPECT_EQ(GetRowCount(existing.instance->tableData, bufferPrimary), 0) << what;
    if (rowsRefused) {
        EXPECT_NE(LoadFullStateRows(existing.instance, bytes.data(), bytes.size()), 0) << what;
        EXPECT_EQ(GetRowCount(existing.instance->tableData, bufferPrimary), 0) << what;
    }
}

TEST_F(FullStateTest, DamagedOlderBlocksAreRefusedWithNoReportMade) {
    std::vector<uint8_t> state = legacy;
    uint32_t imageLength = shReadLE32(state.data() + 5);
    size_t columnsAt = 9 + imageLength;
    size_t rowsAt = columnsAt + 4 + 4 * 2;
    size_t firstItem = rowsAt + 4 + 2;  // after the row count and the first row's status
    ASSERT_EQ(state[firstItem], 1);     // a value and no original
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> s = state;
        std::memcpy(s.data() + at, bytes.data(), bytes.size());
        return Resealed(s);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"label", with(0, {'L', 'V', 'F', 'X'})},
        {"version 1", with(4, {1})},
        {"image length past the end", with(5, Le32(0x7fffffff))},
        {"image length too short", with(5, Le32(4))},
        {"image damaged", with(9, {'X'})},
        {"column count 0", with(columnsAt, Le32(0))},
        {"column count larger", with(columnsAt, Le32(5))},
        {"column type differs", with(columnsAt + 4, {1})},
        {"column carried flag", with(columnsAt + 5, {2})},
        {"a column not carried", with(columnsAt + 5, {0})},
        {"row count huge", with(rowsAt, Le32(0xffffffff))},
        {"row count larger", with(rowsAt, Le32(4))},
        {"row count smaller", with(rowsAt, Le32(2))},
        {"flag byte", with(firstItem, {9})},
        {"an original value without its flag", with(firstItem, {5})},
        {"text length past the end", with(firstItem + 1 + 4 + 1, Le32(0x40000000))},
        {"cut in the rows", Resealed(std::vector<uint8_t>(state.begin(), state.end() - 5))},
        {"trailing byte", [&] { auto s = state; s.insert(s.end() - 4, 0); return Resealed(s); }()},
        {"checksum", [&] { auto s = state; s.back() ^= 1; return s; }()},
    };
    for (const Case& c : cases) ExpectRefused(c.bytes, c.what, std::string(c.what) != "image damaged");
}

// Any damage to an older block is found: random bytes changed, cut or
// added are refused, never loaded with other contents.
TEST_F(FullStateTest, RandomlyDamagedOlderBlocksAreAllRefused) {
    std::mt19937 random(42);
    const std::vector<uint8_t>& state = legacy;
    for (int i = 0; i < 1000; ++i) {
        std::vector<uint8_t> s = state;
        switch (i % 3) {
        case 0: s[random() % s.size()] ^= uint8_t(1 + random() % 255); break;
        case 1: s.resize(random() % s.size()); break;
        default: s.insert(s.begin() + std::ptrdiff_t(random() % s.size()), uint8_t(random())); break;
        }
        LXInstance* made = nullptr;
        ASSERT_EQ(LoadFullState(nullptr, s.data(), s.size(), nullptr, &made), fullStateBad) << i;
        ASSERT_EQ(made, nullptr) << i;
    }
}

// Values travel in their exact stored form, whatever a text form would
// round: every digit of a number and a decimal, a date-time's fraction, a
// text with any character; rows of every buffer with their originals.
TEST_F(FullStateTest, ValuesRowsAndOriginalsTravelExactly) {
    Report exact(kHead +
                 u"table(column=(type=number name=n dbname=\"t.n\") column=(type=datetime name=at dbname=\"t.at\")\n"
                 u" column=(type=decimal(20) name=d dbname=\"t.d\") column=(type=char(40) name=s dbname=\"t.s\")\n"
                 u" column=(type=time name=tm dbname=\"t.tm\") column=(type=real name=r dbname=\"t.r\")"
                 u" update=\"t\")\n");
    ASSERT_NE(exact.instance, nullptr);
    LXInstance* r = exact.instance;
    const char16_t* values[][6] = {
        {u"123456789.12345679", u"2024-02-29 13:45:59.123456", u"12345678.12345678901234567890", u"a\tb",
         u"10:20:30.5", u"0.1"},
        {u"-0.1", u"1900-01-01 00:00:00", u"-0.00000000000000000001", u"\u00e9\U0001F600", u"00:00:00.000001", u"3"},
        {u"1e-300", nullptr, nullptr, u"", nullptr, nullptr},
    };
    for (auto& row : values) {
        int32_t at = InsertRowWorker(r, 0, bufferPrimary);
        ASSERT_GT(at, 0);
        for (int c = 0; c < 6; ++c) {
            if (row[c] != nullptr) {
                ASSERT_EQ(SetItemFromText(r, bufferPrimary, at, c + 1, row[c]), 0) << c;
            }
        }
    }
    // Rows 1 and 2 become retrieved rows; then row 1 changes, row 2 is
    // filtered out and row 3 (still new) deleted.
    ASSERT_EQ(SetRowStatus(r, bufferPrimary, 1, 0), 0);
    ASSERT_EQ(SetRowStatus(r, bufferPrimary, 2, 0), 0);
    ASSERT_EQ(SetItemFromText(r, bufferPrimary, 1, 4, u"changed"), 0);
    ASSERT_EQ(SetItemFromText(r, bufferPrimary, 1, 1, u"2.5"), 0);
    ASSERT_EQ(MoveRowToBuffer(r, bufferPrimary, 1, bufferFilter), 0);
    ASSERT_EQ(MoveRowToBuffer(r, bufferPrimary, 1, bufferDelete), 0);
    std::vector<uint8_t> bytes = GetFullState(r);
    ASSERT_FALSE(bytes.empty());
    LXInstance* made = nullptr;
    ASSERT_EQ(LoadFullState(nullptr, bytes.data(), bytes.size(), nullptr, &made), fullStateOther);
    Report loaded(made);
    for (int code : {bufferPrimary, bufferFilter, bufferDelete}) {
        LXDataBuffer* from = GetBuffer(r->tableData, code);
        LXDataBuffer* to = GetBuffer(made->tableData, code);
        ASSERT_EQ(to->rowCount, from->rowCount) << code;
        for (int32_t i = 0; i < from->rowCount; ++i) {
            EXPECT_EQ(RowHeaderOf(to->rows[i])->status, RowHeaderOf(from->rows[i])->status) << code << " " << i;
            for (int c = 1; c <= 6; ++c) {
                SCOPED_TRACE(std::to_string(code) + " row " + std::to_string(i) + " column " + std::to_string(c));
                int type = r->tableData->columns[c].type;
                size_t n = type == 1 ? 0 : FixedItemBytes(type);
                void* a = from->GetItem(i, c);
                void* b = to->GetItem(i, c);
                ASSERT_EQ(a == nullptr, b == nullptr);
                if (a != nullptr && n > 0) {
                    EXPECT_EQ(std::memcmp(a, b, n), 0);
                }
                if (a != nullptr && n == 0) {
                    EXPECT_EQ(std::u16string(static_cast<char16_t*>(a)), std::u16string(static_cast<char16_t*>(b)));
                }
                from->ReleaseItemCopy(i, c, a);
                to->ReleaseItemCopy(i, c, b);
                EXPECT_EQ(RowOriginalSaved(to->rows[i], c), RowOriginalSaved(from->rows[i], c));
                EXPECT_EQ(GetItemStatus(made, code, i + 1, c), GetItemStatus(r, code, i + 1, c));
                const void* oa = reinterpret_cast<const void*>(RowOriginal(from->rows[i], c));
                const void* ob = reinterpret_cast<const void*>(RowOriginal(to->rows[i], c));
                if (RowOriginalSaved(from->rows[i], c) && oa != nullptr && n > 0) {
                    ASSERT_NE(ob, nullptr);
                    EXPECT_EQ(std::memcmp(oa, ob, n), 0);
                }
            }
        }
    }
    // Whatever the library writes, it reads: the loaded report's state is
    // the same bytes.
    EXPECT_EQ(GetFullState(made), bytes);
}

// A column destroyed by a Modify keeps its slot in the rows, but the
// written source no longer names it: the state (a saved report) leaves its
// data out, so the report the state makes reads it, with the other
// columns' values.
TEST_F(FullStateTest, AReportWithADestroyedColumnWritesAStateThatLoads) {
    ASSERT_EQ(Modify(sender.instance, u"destroy column name"), "");
    std::vector<uint8_t> bytes = GetFullState(sender.instance);
    ASSERT_FALSE(bytes.empty());
    LXInstance* made = nullptr;
    ASSERT_NE(LoadFullState(nullptr, bytes.data(), bytes.size(), nullptr, &made), fullStateBad);
    Report loaded(made);
    ASSERT_EQ(made->tableData->slotCount, 4);
    std::vector<std::string> rows = Rows(made);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(rows[0].find('|')), "|1|10.5|" + rows[0].substr(rows[0].rfind('|') + 1));
    EXPECT_EQ(rows[1].substr(rows[1].find('|')), "|2|-3|~");
    EXPECT_EQ(GetFullState(made), bytes);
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
        EXPECT_EQ(rows[i].substr(0, rows[i].find('|')), sent[i].substr(0, sent[i].find('|')));  // status
        EXPECT_EQ(rows[i].substr(rows[i].find('|'), 8), sent[i].substr(sent[i].find('|'), 8));
    }
    // Refused: nothing changes in the report.
    Report narrow(kHead + u"table(column=(type=long name=id dbname=\"t.id\"))\n");
    Report computed(kHead + u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name "
                            u"dbname=\"t.name\") column=(type=number name=amount compute=\"id * 2\")"
                            u" column=(type=date name=day dbname=\"t.day\"))\n");
    ASSERT_NE(computed.instance, nullptr);
    struct Case {
        const char* what;
        LXInstance* report;
        std::vector<uint8_t> bytes;
        int32_t answer;
    } cases[] = {
        {"other columns", narrow.instance, state, fullStateRowsUnreadable},
        {"a computed column in place of a stored one", computed.instance, state, fullStateRowsUnreadable},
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

// A state is a saved-report file in the portable storage form: a reader
// of that form finds the report's streams and builds the report with its
// rows from them alone.
TEST_F(FullStateTest, TheStateIsASavedReportInThePortableForm) {
    IStorage* storage = nullptr;
    ASSERT_EQ(LoadPortableStorage(state.data(), state.size(), &storage), comOk);
    auto* root = dynamic_cast<MemStorage*>(storage);
    ASSERT_NE(root, nullptr);
    std::vector<std::u16string> names;
    for (const MemStream* stream : root->Streams()) names.push_back(stream->Name());
    for (const char16_t* name : {u"FSInfo", u"source", u"object", u"RSM", u"data", u"original_data", u"lvcheck"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << text16::ToUtf8(name);
    }
    LXInstance* made = LoadReportFromStorage(nullptr, storage);
    ASSERT_NE(made, nullptr);
    Report loaded(made);
    ASSERT_EQ(RunWindowlessSetup(made), 1);
    EXPECT_EQ(lxLoadQMRData(storage, made, 1), 0);
    EXPECT_EQ(Rows(made), Rows(sender.instance));
    storage->Release();
}

// A state another host wrote in the same form, without this engine's
// check stream, loads as it is.
TEST_F(FullStateTest, AStateWithoutTheCheckStreamLoads) {
    IStorage* inner = nullptr;
    ASSERT_EQ(CreateTempStorage(nullptr, 0x1012, 0, &inner), comOk);
    LXStorage* root = nullptr;
    ASSERT_EQ(WrapStorage(inner, false, &root), comOk);
    ASSERT_EQ(SaveQMRFile(root, sender.instance, 1), 3);
    root->Release();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WritePortableBytes(inner, &bytes));
    inner->Release();
    LXInstance* made = nullptr;
    ASSERT_EQ(LoadFullState(nullptr, bytes.data(), bytes.size(), nullptr, &made), fullStateOther);
    Report loaded(made);
    EXPECT_EQ(Rows(made), Rows(sender.instance));
    Report target(kHead + kTable);
    EXPECT_EQ(LoadFullStateRows(target.instance, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(Rows(target.instance), Rows(sender.instance));
}

// Blocks of the older form, saved before, still load: the rows of every
// buffer with their status and changed values, as a new report and into an
// existing one.
TEST_F(FullStateTest, OlderBlocksStillLoad) {
    LXInstance* made = nullptr;
    ASSERT_EQ(LoadFullState(nullptr, legacy.data(), legacy.size(), nullptr, &made), fullStateOther);
    Report rows(made);
    EXPECT_EQ(Rows(made), Rows(sender.instance));
    Report target(kHead + kTable);
    EXPECT_EQ(LoadFullStateRows(target.instance, legacy.data(), legacy.size()), 0);
    EXPECT_EQ(Rows(target.instance), Rows(sender.instance));

    std::vector<uint8_t> buffers = Fixture("full_state_buffers.lvfs");
    made = nullptr;
    ASSERT_EQ(LoadFullState(nullptr, buffers.data(), buffers.size(), nullptr, &made), fullStateOther);
    Report loaded(made);
    std::vector<std::string> primary = Rows(made);
    // Two retrieved rows, the first changed; the third row filtered out.
    ASSERT_EQ(primary.size(), 2u);
    EXPECT_EQ(primary[0].substr(primary[0].find('|'), 16), "|1|changed|10.5|") << primary[0];
    EXPECT_NE(primary[0].substr(0, primary[0].find('|')), primary[1].substr(0, primary[1].find('|')));
    EXPECT_EQ(primary[1].substr(primary[1].find('|')), "|2|~|-3|~");
    EXPECT_EQ(GetRowCount(made->tableData, bufferFilter), 1);
    // Written again, it is a state of the portable form with the same rows.
    std::vector<uint8_t> again = GetFullState(made);
    ASSERT_FALSE(IsLegacyFullState(again.data(), again.size()));
    LXInstance* second = nullptr;
    ASSERT_EQ(LoadFullState(nullptr, again.data(), again.size(), nullptr, &second), fullStateOther);
    Report reloaded(second);
    EXPECT_EQ(Rows(second), primary);
    EXPECT_EQ(GetRowCount(second->tableData, bufferFilter), 1);
}

// A damaged state of the portable form is refused, or (where the damage
// touched nothing the report is built from, such as the check stream's
// name) loads with exactly the rows that were written: never other ones.
TEST_F(FullStateTest, DamagedStatesAreRefusedOrLoadTheRowsWritten) {
    std::vector<uint8_t> cut(state.begin(), state.end() - 1);
    std::vector<uint8_t> flipped = state;
    flipped[state.size() / 2] ^= 0x20;
    std::vector<uint8_t> header = state;
    header[10] ^= 1;
    std::vector<uint8_t> marker = state;
    marker.back() ^= 1;
    for (const auto& bytes : {cut, flipped, header, marker}) ExpectRefused(bytes, "damaged");
    std::mt19937 random(7);
    const std::vector<std::string> written = Rows(sender.instance);
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> s = state;
        switch (i % 3) {
        case 0: s[random() % s.size()] ^= uint8_t(1 + random() % 255); break;
        case 1: s.resize(random() % s.size()); break;
        default: s.insert(s.begin() + std::ptrdiff_t(random() % s.size()), uint8_t(random())); break;
        }
        LXInstance* made = nullptr;
        int32_t result = LoadFullState(nullptr, s.data(), s.size(), nullptr, &made);
        if (result == fullStateBad) {
            ASSERT_EQ(made, nullptr) << i;
            ++refused;
            continue;
        }
        Report loaded(made);
        ASSERT_EQ(Rows(made), written) << i;
    }
    EXPECT_GT(refused, 290);
}

}  // namespace

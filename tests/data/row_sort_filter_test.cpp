// Sorting and filtering the rows of a report retrieved from SQLite: keys and
// directions over mixed types, nulls first, equal rows in fetch order, and
// rows kept out by a filter coming back with their state.
#include <algorithm>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/buffer.h"
#include "data/data_services.h"
#include "data/filter_text.h"
#include "data/items.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "core/instance.h"

namespace {

const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(10) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\")\n"
    u" retrieve=\"SELECT id, name, amount, day FROM t ORDER BY id\"\n"
    u" update=\"t\" updatewhere=0 updatekeyinplace=no)\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n";

class RowSortFilterTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"sortfilter.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, name TEXT, amount REAL, day TEXT)");
        Exec(db,
             u"INSERT INTO t VALUES (1, 'bob', 10.5, '2024-03-01'), (2, 'Al', NULL, '2024-01-01'),"
             u" (3, 'al', 2, NULL), (4, 'Bob', 10.5, '2023-12-31'), (5, NULL, 2, '2024-01-01')");
        report = RetrievedReport(kSource, &host, db, 5);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    std::vector<int32_t> IdsIn(int buffer) { return ColumnOneIds(report, buffer); }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};

using Ids = std::vector<int32_t>;

TEST_F(RowSortFilterTest, SortsByKeysWithNullsFirstAndTiesInFetchOrder) {
    struct Case {
        const char16_t* sort;
        Ids ids;
    } cases[] = {
        {u"amount A", {2, 3, 5, 1, 4}},         // null first, equal amounts keep their order
        {u"amount D", {2, 1, 4, 3, 5}},         // the null still first
        {u"amount D, id D", {2, 4, 1, 5, 3}},   // second key breaks the ties
        {u"amount * 2 D", {2, 1, 4, 3, 5}},     // an expression key
        {u"name s", {5, 2, 4, 3, 1}},           // code units: upper case before lower case
        {u"name ds", {5, 1, 3, 4, 2}},
        {u"day A", {3, 4, 2, 5, 1}},            // dates: null first, equal days in order
        {u"day D, amount A", {3, 1, 2, 5, 4}},  // equal days ordered by amount, its null first
        {u"id D", {5, 4, 3, 2, 1}},
        {u"name A", {5, 3, 2, 1, 4}},           // locale order: lower case first within a letter
        {u"name D", {5, 4, 1, 2, 3}},
        {u"upper(name) A", {5, 2, 3, 1, 4}},    // equal texts keep their order
        // The simple form: column number and letter, or name, blanks and letter.
        {u"3D", {2, 1, 4, 3, 5}},
        {u"3A,1D", {2, 5, 3, 4, 1}},
        {u" AMOUNT  a 1d ", {2, 5, 3, 4, 1}},
        {u"4d,3a", {3, 1, 2, 5, 4}},
        // Not the simple form: the expression parser reads these.
        {u"3 D", {1, 2, 3, 4, 5}},               // the constant 3: every row equal
        {u"#3 D", {2, 1, 4, 3, 5}},
        {u"amount", {2, 3, 5, 1, 4}},           // a name alone: ascending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.sort));
        // Each case starts from fetch order.
        ASSERT_EQ(SetSortSpec(report, u"id A"), 1);
        ASSERT_EQ(SortPrimaryRows(report, nullptr), 1);
        ASSERT_EQ(SetSortSpec(report, c.sort), 1);
        EXPECT_EQ(SortPrimaryRows(report, nullptr), 1);
        EXPECT_EQ(IdsIn(bufferPrimary), c.ids);
    }
    // A simple entry naming no column goes to the expression parser, which
    // refuses the text; the keys stay.
    ASSERT_EQ(SetSortSpec(report, u"id D"), 1);
    EXPECT_EQ(SetSortSpec(report, u"1A,9D"), 0);
    EXPECT_EQ(SetSortSpec(report, u"123456A"), 0);
    EXPECT_EQ(SortPrimaryRows(report, nullptr), 1);
    EXPECT_EQ(IdsIn(bufferPrimary), (Ids{5, 4, 3, 2, 1}));
    // No keys: nothing is done and the rows stay as they are.
    ASSERT_EQ(SetSortSpec(report, u""), 1);
    EXPECT_EQ(SortPrimaryRows(report, nullptr), 0);
    EXPECT_EQ(IdsIn(bufferPrimary), (Ids{5, 4, 3, 2, 1}));
}

TEST_F(RowSortFilterTest, BothSortVariantsGiveTheSameOrder) {
    // Around the switch to the large-array sort: many equal keys must keep
    // their order either way.
    for (int32_t count : {16000, 16001}) {
        SCOPED_TRACE(count);
        LXDataBuffer* primary = table->primaryBuffer;
        std::vector<ItemSlot*> rows(primary->rows, primary->rows + primary->rowCount);
        std::vector<ItemSlot*> many;
        for (int32_t i = 0; i < count; ++i) many.push_back(rows[size_t(i) % rows.size()]);
        ASSERT_EQ(SetSortSpec(report, u"amount D"), 1);
        ItemSlot** saved = primary->rows;
        int32_t savedCount = primary->rowCount;
        primary->rows = many.data();
        primary->rowCount = count;
        std::vector<ItemSlot*> before = many;
        int sorted = SortPrimaryRows(report, nullptr);
        primary->rows = saved;
        primary->rowCount = savedCount;
        ASSERT_EQ(sorted, 1);
        std::vector<ItemSlot*> expected;
        // Expected: every null row, then the 10.5 rows, then the 2 rows,
        // each group in its input order.
        auto amountGroup = [&](ItemSlot* row) {
            if (row == rows[1]) return 0;
            if (row == rows[0] || row == rows[3]) return 1;
            return 2;
        };
        for (int g = 0; g < 3; ++g) {
            for (ItemSlot* row : before) {
                if (amountGroup(row) == g) expected.push_back(row);
            }
        }
        EXPECT_TRUE(many == expected);
    }
}

TEST_F(RowSortFilterTest, FilterMovesFailingRowsAndUnfilterRestoresThem) {
    struct Case {
        const char16_t* filter;
        Ids shown;
        Ids kept;  // the filter buffer, last removed row first
    } cases[] = {
        {u"amount > 5", {1, 4}, {5, 3, 2}},  // a null amount is not true: row 2 goes
        {u"id = 2 or id = 4", {2, 4}, {5, 3, 1}},
        {u"id > 0", {1, 2, 3, 4, 5}, {}},
        {u"id < 0", {}, {5, 4, 3, 2, 1}},
    };
    // A changed row keeps its value, status and original through the trip.
    const char16_t* changed = u"zed";
    ASSERT_EQ(SetItemString(report, 0, 3, 2, changed), 0);
    ASSERT_EQ(SetSortSpec(report, u""), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.filter));
        ASSERT_EQ(SetFilterText(report, c.filter), 1);
        EXPECT_EQ(ApplyFilter(report, 0, 0), int(c.kept.size()));
        EXPECT_EQ(IdsIn(bufferPrimary), c.shown);
        EXPECT_EQ(IdsIn(bufferFilter), c.kept);
        EXPECT_EQ(FilteredRowCount(table), int32_t(c.kept.size()));

        // Removing the filter brings the rows back at the end, in filter
        // buffer order (no sort keys).
        ASSERT_EQ(SetFilterText(report, u""), 0);
        EXPECT_EQ(ApplyFilter(report, 0, 0), 0);
        Ids back = c.shown;
        back.insert(back.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(IdsIn(bufferPrimary), back);
        EXPECT_EQ(IdsIn(bufferFilter), Ids{});

        // Put fetch order back for the next case; the changed row kept its state.
        ASSERT_EQ(SetSortSpec(report, u"id A"), 1);
        ASSERT_EQ(SortPrimaryRows(report, nullptr), 1);
        ASSERT_EQ(SetSortSpec(report, u""), 1);
        char16_t* text = nullptr;
        int32_t length = 0;
        ASSERT_EQ(GetItemString(report, 0, 3, 2, &text, 0, 0, &length, report->pool, nullptr), 0);
        EXPECT_EQ(std::u16string(text), u"zed");
        char16_t* original = nullptr;
        ASSERT_EQ(GetItemString(report, 0, 3, 2, &original, 1, 0, &length, report->pool, nullptr), 0);
        EXPECT_EQ(std::u16string(original), u"al");
        EXPECT_NE(GetItemStatus(report, 0, 3, 2), 0);
        for (int32_t row : {1, 2, 4, 5}) EXPECT_EQ(GetRowStatus(report, 0, row), 0) << row;
    }
}

TEST_F(RowSortFilterTest, FilteredRowsKeepTheirStateWhileOut) {
    ASSERT_EQ(SetItemString(report, 0, 3, 2, u"zed"), 0);
    int status = GetRowStatus(report, 0, 3);
    ASSERT_NE(status, 0);
    ASSERT_EQ(SetFilterText(report, u"id <> 3"), 1);
    ASSERT_EQ(ApplyFilter(report, 0, 0), 1);
    EXPECT_EQ(GetRowStatus(report, bufferFilter, 1), status);
    EXPECT_NE(GetItemStatus(report, bufferFilter, 1, 2), 0);
    // Running the same filter again leaves the filtered row where it is.
    EXPECT_EQ(ApplyFilter(report, 0, 0), 1);
    EXPECT_EQ(IdsIn(bufferPrimary), (Ids{1, 2, 4, 5}));
    // With sort keys the rows that come back are sorted into place.
    ASSERT_EQ(SetSortSpec(report, u"id D"), 1);
    ASSERT_EQ(SetFilterText(report, u""), 0);
    EXPECT_EQ(ApplyFilter(report, 0, 0), 0);
    EXPECT_EQ(IdsIn(bufferPrimary), (Ids{5, 4, 3, 2, 1}));
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 3), status);
}

TEST_F(RowSortFilterTest, EachMoveCountsOnceAndARefusedMoveCountsNone) {
    auto counters = [&] {
        std::vector<int32_t> out;
        for (int buffer : {bufferPrimary, bufferFilter}) {
            const LXDataBuffer* rows = GetBuffer(table, buffer);
            for (int32_t i = 0; i < rows->rowCount; ++i) out.push_back(RowChangeCount(rows->rows[i]));
        }
        return out;
    };
    std::vector<int32_t> before = counters();
    ASSERT_EQ(SetFilterText(report, u"id <> 2 and id <> 4"), 1);
    // The filter buffer cannot take the rows: nothing moves, nothing counts.
    shAllocFailAfter(1);
    EXPECT_EQ(ApplyFilter(report, 0, 0), 0);
    shAllocFailAfter(0);
    EXPECT_EQ(IdsIn(bufferPrimary), (Ids{1, 2, 3, 4, 5}));
    EXPECT_EQ(counters(), before);
    EXPECT_EQ(ApplyFilter(report, 0, 0), 2);
    std::vector<int32_t> after = before;
    for (size_t i : {1u, 3u}) ++after[i];
    // Rows 1, 3, 5 shown; rows 4 and 2 out.
    EXPECT_EQ(counters(), (std::vector<int32_t>{after[0], after[2], after[4], after[3], after[1]}));
    // Out and back again: the filter buffer keeps its array for the next run.
    ItemSlot** array = table->filterBuffer->rows;
    ASSERT_EQ(SetFilterText(report, u""), 0);
    EXPECT_EQ(ApplyFilter(report, 0, 0), 0);
    ASSERT_EQ(SetFilterText(report, u"id <> 2 and id <> 4"), 1);
    EXPECT_EQ(ApplyFilter(report, 0, 0), 2);
    EXPECT_EQ(table->filterBuffer->rows, array);
}

}  // namespace

// Decimal, date-time and time keys: nulls first in both directions, equal
// values in fetch order.
using RowSortTypesTest = DbTest;

TEST_F(RowSortTypesTest, DecimalDateTimeAndTimeKeys) {
    const char16_t* source =
        u"release 10;\n"
        u"lorvantine(units=1 processing=0)\n"
        u"detail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"u.id\")\n"
        u" column=(type=decimal(2) name=d dbname=\"u.d\")\n"
        u" column=(type=datetime name=ts dbname=\"u.ts\")\n"
        u" column=(type=time name=tm dbname=\"u.tm\")\n"
        u" retrieve=\"SELECT id, d, ts, tm FROM u ORDER BY id\")\n";
    shTransaction* t = Connect(u"sorttypes.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE u (id INTEGER, d NUMERIC, ts TEXT, tm TEXT)");
    Exec(t,
         u"INSERT INTO u VALUES (1, 1.50, '2024-01-01 10:00:00', '10:00:00'),"
         u" (2, NULL, '2024-01-01 09:00:00', NULL), (3, -2.25, NULL, '08:30:00'),"
         u" (4, 1.5, '2023-06-01 23:00:00', '10:00:00'), (5, 10, '2024-01-01 10:00:00', '07:00:00')");
    LXHostContext host{1};
    LXInstance* report = RetrievedReport(source, &host, t, 5);
    ASSERT_NE(report, nullptr);
    struct Case {
        const char16_t* sort;
        Ids ids;
    } cases[] = {
        {u"d A", {2, 3, 1, 4, 5}},
        {u"d D", {2, 5, 1, 4, 3}},
        {u"ts A", {3, 4, 2, 1, 5}},
        {u"ts D", {3, 1, 5, 2, 4}},
        {u"tm A", {2, 5, 3, 1, 4}},
        {u"tm D", {2, 1, 4, 3, 5}},
        {u"date(ts) D", {3, 1, 2, 5, 4}},
        {u"d * 2 D, id D", {2, 5, 4, 1, 3}},  // a decimal expression key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.sort));
        ASSERT_EQ(SetSortSpec(report, u"1A"), 1);
        ASSERT_EQ(SortPrimaryRows(report, nullptr), 1);
        ASSERT_EQ(SetSortSpec(report, c.sort), 1);
        EXPECT_EQ(SortPrimaryRows(report, nullptr), 1);
        EXPECT_EQ(ColumnOneIds(report, bufferPrimary), c.ids);
    }
    lxDestroyInstance(report);
}

// Texts longer than the sort reads at once, differing late, in case only or
// in marks: the order is the comparison's, for texts of plain ASCII and for
// texts beyond it, read in place and through an expression.
using RowSortTextsTest = DbTest;

TEST_F(RowSortTextsTest, LongTextsOrderAsTheirComparison) {
    const char16_t* source =
        u"release 10;\n"
        u"lorvantine(units=1 processing=0)\n"
        u"detail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"w.id\")\n"
        u" column=(type=char(40) name=word dbname=\"w.word\")\n"
        u" retrieve=\"SELECT id, word FROM w ORDER BY id\")\n";
    const std::vector<const char16_t*> ascii = {
        u"reporting engine", u"reporting Engine", u"reporting engines", u"report", u"Report",
        u"reporting-engine", u"reportingengine", u"", nullptr, u"reporting engine", u"REPORTING ENGINE",
        u"reporting  engine", u"reporting engine!", u"12345678901", u"1234567890", u"zz", u"reporting engine"};
    const std::vector<const char16_t*> marks = {u"r\u00e9porting engine", u"\u00c4rgerlich genug", u"argerlich genug",
                                                u"\u00e4rgerlich genug", u"reporting \u00e9ngine", u"\u4e2d\u6587"};
    shTransaction* t = Connect(u"sorttexts.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE w (id INTEGER, word TEXT)");
    LXHostContext host{1};
    for (bool withMarks : {false, true}) {
        SCOPED_TRACE(withMarks ? "beyond ASCII" : "plain ASCII");
        std::vector<const char16_t*> words = ascii;
        if (withMarks) words.insert(words.end(), marks.begin(), marks.end());
        Exec(t, u"DELETE FROM w");
        for (size_t i = 0; i < words.size(); ++i) {
            std::u16string value = words[i] == nullptr ? u"NULL" : u"'" + std::u16string(words[i]) + u"'";
            std::u16string insert = u"INSERT INTO w VALUES (" + text16::FromUtf8(std::to_string(i + 1)) + u", " + value + u")";
            Exec(t, insert.c_str());
        }
        LXInstance* report = RetrievedReport(source, &host, t, int(words.size()));
        ASSERT_NE(report, nullptr);
        for (const char16_t* sort : {u"word A", u"word D", u"word s", u"word ds", u"lower(word) + '' A"}) {
            SCOPED_TRACE(text16::ToUtf8(sort));
            std::u16string spec = sort;
            bool byCode = spec.ends_with(u"s");
            bool descending = spec.find(u" d") != std::u16string::npos || spec.ends_with(u"D");
            bool lower = spec.starts_with(u"lower");
            // The expected order: nulls first, then by the comparison, equal
            // texts in fetch order.
            Ids expected;
            for (size_t i = 0; i < words.size(); ++i) expected.push_back(int32_t(i + 1));
            auto text = [&](int32_t id) {
                std::u16string s = words[size_t(id - 1)];
                return lower ? text16::ToLower(s) : s;
            };
            std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
                bool an = words[size_t(a - 1)] == nullptr, bn = words[size_t(b - 1)] == nullptr;
                if (an || bn) return an && !bn;
                int c = byCode ? text16::Compare(text(a), text(b)) : text16::Collate(text(a), text(b));
                return descending ? c > 0 : c < 0;
            });
            ASSERT_EQ(SetSortSpec(report, u"1A"), 1);
            ASSERT_EQ(SortPrimaryRows(report, nullptr), 1);
            ASSERT_EQ(SetSortSpec(report, sort), 1);
            EXPECT_EQ(SortPrimaryRows(report, nullptr), 1);
            EXPECT_EQ(ColumnOneIds(report, bufferPrimary), expected);
        }
        lxDestroyInstance(report);
    }
}

// A first key whose words differ in one half only (small integers) sorts
// eight-byte items; the keys after it may need both halves of their words
// (numbers that differ in the last bits only), texts or a descending order.
using RowSortHalvesTest = DbTest;

TEST_F(RowSortHalvesTest, KeysAfterANarrowFirstKeyOrderAsTheirValues) {
    const char16_t* source =
        u"release 10;\n"
        u"lorvantine(units=1 processing=0)\n"
        u"detail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"h.id\")\n"
        u" column=(type=long name=k dbname=\"h.k\")\n"
        u" column=(type=number name=x dbname=\"h.x\")\n"
        u" column=(type=char(10) name=s dbname=\"h.s\")\n"
        u" retrieve=\"SELECT id, k, x, s FROM h ORDER BY id\")\n";
    shTransaction* t = Connect(u"sorthalves.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE h (id INTEGER, k INTEGER, x REAL, s TEXT)");
    Exec(t,
         u"INSERT INTO h VALUES (1, 1, 1.0, 'b'), (2, 1, 1.0000000000000002, 'a'), (3, 2, NULL, 'c'),"
         u" (4, 1, -1.0, NULL), (5, 1, 1.0000000000000004, 'a'), (6, NULL, 1.0, 'b'),"
         u" (7, 2, 1.0000000000000002, 'B'), (8, 1, 1.0000000000000002, 'b')");
    LXHostContext host{1};
    LXInstance* report = RetrievedReport(source, &host, t, 8);
    ASSERT_NE(report, nullptr);
    struct Case {
        const char16_t* sort;
        Ids ids;
    } cases[] = {
        {u"k A, x A", {6, 4, 1, 2, 8, 5, 3, 7}},  // 2 and 8 equal: fetch order
        {u"k A, x D", {6, 5, 2, 8, 1, 4, 3, 7}},  // the null x still first
        {u"k A, x A, id D", {6, 4, 1, 8, 2, 5, 3, 7}},
        {u"k A, s s", {6, 4, 2, 5, 1, 8, 7, 3}},  // code units: 'B' before 'c'
        {u"k A, s D, id D", {6, 4, 8, 1, 5, 2, 3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.sort));
        ASSERT_EQ(SetSortSpec(report, u"1A"), 1);
        ASSERT_EQ(SortPrimaryRows(report, nullptr), 1);
        ASSERT_EQ(SetSortSpec(report, c.sort), 1);
        EXPECT_EQ(SortPrimaryRows(report, nullptr), 1);
        EXPECT_EQ(ColumnOneIds(report, bufferPrimary), c.ids);
    }
    lxDestroyInstance(report);
}

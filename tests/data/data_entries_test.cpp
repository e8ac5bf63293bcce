// The report's data entries: which report each entry's worker runs on (the
// report itself, the report whose rows it shows), the answers for a refused
// style and for no report, and a few entries run end to end over shared
// rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_report.h"
#include "report_fixture.h"

#include "data/buffer.h"
#include "data/data_array.h"
#include "data/data_entries.h"
#include "data/entry.h"
#include "data/items.h"
#include "data/nested_context.h"
#include "data/retrieve.h"
#include "data/row_insert.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "definition/web_settings.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

// Two columns that the tests address by number: column 1 is the long id, column 2 the text n.
const char16_t* kColumns = u"column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=n dbname=\"t.n\")";

LXInstance* Report() {
    return CompiledReport(kColumns);
}

// Reads column 1 of a row counted from 1. The value starts at -1, so a read that stores nothing
// yields -1, an id that none of these rows carries, and the comparison fails as well as the
// EXPECT.
int32_t Id(LXInstance* report, int32_t row) {
    double v = -1;
    EXPECT_EQ(GetItemTyped(report, bufferPrimary, 2, row, 1, &v, 0), 0);
    return int32_t(v);
}

// Lists the ids in buffer order, so comparing with an expected list checks the number of rows,
// their identity and their order in one step. The count comes from the report passed in, which
// lets a test compare what the owner and the view each see.
std::vector<int32_t> Ids(LXInstance* report) {
    std::vector<int32_t> ids;
    for (int32_t row = 1; row <= GetRowCount(report->tableData, bufferPrimary); ++row) ids.push_back(Id(report, row));
    return ids;
}

// Four reports for the tests: owner holds three rows, view shows those same rows, lone is empty
// and shares with nobody, and gone is the address of a destroyed report. The pointer gone may be
// passed as an argument but not read through.
class DataEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = Report();
        view = Report();
        lone = Report();
        ASSERT_TRUE(owner && view && lone);
        // Inserting at 0 appends and answers the new row's number, so the ids come out equal to
        // the row numbers 1 to 3. Later checks tell by id which rows were deleted, filtered or
        // moved.
        for (int32_t id = 1; id <= 3; ++id) {
            ASSERT_EQ(InsertRowWorker(owner, 0, bufferPrimary), id);
            ASSERT_EQ(SetItemLong(owner, bufferPrimary, id, 1, &id), 0);
        }
        ASSERT_EQ(ShareData(owner, view), 0);
        // A report that went away: the registry no longer knows it.
        gone = Report();
        // The pointer is kept after the destruction on purpose: the entries have to recognise a
        // dead report from its address alone.
        lxDestroyInstance(gone);
    }
    // The view goes before the owner whose rows it shows. The null test matters when SetUp stopped
    // early, since TearDown still runs then. The pointer gone is left out because SetUp has
    // already destroyed it.
    void TearDown() override {
        for (LXInstance* r : {view, owner, lone}) {
            if (r != nullptr) lxDestroyInstance(r);
        }
    }
    LXInstance* owner = nullptr;
    LXInstance* view = nullptr;
    LXInstance* lone = nullptr;
    LXInstance* gone = nullptr;
};

// Where each entry runs: V is the report that shows another's rows. A
// change of rows runs on the owner; reading counts and the report's own
// properties stays on the report called.
struct RouteCase {
    DataEntry entry;
    bool viewRunsOnOwner;
    // When set, a call on a crosstab report gets no target, and the route carries crosstabCode
    // instead.
    bool refusesCrosstab;
    // Compared only when refusesCrosstab is set; in the other lines it is a plain 0 that no check
    // reads.
    int crosstabCode;
    // The answer for a null report and for a destroyed one alike.
    int noInstanceCode;
};

// One line per entry. For example, importFile called on the view runs on the owner, called on a
// crosstab report answers -13, and called without a live report answers -14.
const RouteCase kRoutes[] = {
    {DataEntry::deleteRow, true, true, 0, 0},
    {DataEntry::insertRow, true, true, 0, 0},
    {DataEntry::reset, true, false, 0, 0},
    {DataEntry::reselectRow, true, false, 0, 0},
    {DataEntry::retrieve, true, false, 0, -5},
    {DataEntry::update, true, false, 0, 0},
    {DataEntry::acceptText, false, false, 0, -5},
    {DataEntry::setFilter, true, false, 0, 0},
    {DataEntry::filter, true, false, 0, 0},
    {DataEntry::setSort, true, false, 0, 0},
    {DataEntry::sort, true, false, 0, 0},
    {DataEntry::groupCalc, false, false, 0, -5},
    {DataEntry::importFile, true, true, -13, -14},
    {DataEntry::setDataArray, true, false, 0, 0},
    {DataEntry::saveAs, false, false, 0, 0},
    {DataEntry::rowsDiscard, true, false, 0, -5},
    {DataEntry::resetUpdate, true, false, 0, 0},
    {DataEntry::cancelRetrieve, false, false, 0, -5},
    {DataEntry::resetTransObject, false, false, 0, -5},
    {DataEntry::setTransObject, false, false, 0, -5},
    {DataEntry::rowCount, false, false, 0, 0},
    {DataEntry::filteredCount, false, false, 0, 0},
    {DataEntry::deletedCount, false, false, 0, 0},
    {DataEntry::modifiedCount, false, false, 0, 0},
    {DataEntry::rowIdFromRow, true, false, 0, -5},
    {DataEntry::rowFromRowId, true, false, 0, -5},
    {DataEntry::getSqlSelect, true, false, 0, -1},
    {DataEntry::reservedDataRequest, true, false, 0, -5},
    {DataEntry::setSqlSelect, true, false, 0, -5},
    {DataEntry::setDetailHeight, false, false, 0, -5},
};

TEST_F(DataEntriesTest, EveryEntryRunsOnTheReportItsRuleNames) {
    // Ties the table to the enumeration: an entry added without a line here fails at once. Only
    // the number of lines is compared, so an entry listed twice in place of another would pass
    // this check.
    ASSERT_EQ(std::size(kRoutes), size_t(DataEntry::count));
    for (const RouteCase& c : kRoutes) {
        // The entry's own name goes into the trace, so a failure inside the loop tells which line
        // of the table it belongs to.
        const char* name = DataEntryRuleOf(c.entry).name;
        SCOPED_TRACE(name);
        // The report itself.
        EntryRoute own = RouteDataEntry(c.entry, lone);
        EXPECT_EQ(own.target, lone);
        // Being shared does not redirect the owner: it stays its own target for each entry.
        EXPECT_EQ(RouteDataEntry(c.entry, owner).target, owner);
        // A report showing another's rows.
        EntryRoute shared = RouteDataEntry(c.entry, view);
        EXPECT_EQ(shared.target, c.viewRunsOnOwner ? owner : view);
        // No report: null, and one that went away.
        for (LXInstance* none : {static_cast<LXInstance*>(nullptr), gone}) {
            // Both kinds of missing report must give the same answer. The cast in the loop's list
            // is needed because a bare nullptr beside an LXInstance* leaves the list without a
            // single element type.
            EntryRoute r = RouteDataEntry(c.entry, none);
            EXPECT_EQ(r.target, nullptr);
            EXPECT_EQ(r.code, c.noInstanceCode);
        }
        // The crosstab style.
        lone->presentationStyle = lxStyleCrosstab;
        // The style is changed only around this call. It must be tabular again before the next
        // round, whose first check expects lone to be accepted by entries that refuse a crosstab.
        EntryRoute crosstab = RouteDataEntry(c.entry, lone);
        lone->presentationStyle = lxStyleTabular;
        EXPECT_EQ(crosstab.target, c.refusesCrosstab ? nullptr : lone);
        // The code of an accepted route is not compared, since the target alone says that the call
        // goes ahead.
        if (c.refusesCrosstab) {
            EXPECT_EQ(crosstab.code, c.crosstabCode);
        }
    }
}

TEST_F(DataEntriesTest, AViewWhoseOwnerWentAwayGetsTheNoInstanceCode) {
    // The view's link stays, but the registry no longer lists its owner.
    LXInstance* stale = Report();
    // This report exists only to supply an address that was once live. It is destroyed first and
    // then written into the link by hand, which leaves a link to a dead owner without going
    // through ShareData.
    LXInstance* old = Report();
    ASSERT_TRUE(stale && old);
    lxDestroyInstance(old);
    TableData* table = stale->tableData;
    table->shareOwner = old;
    EXPECT_EQ(RouteDataEntry(DataEntry::importFile, stale).target, nullptr);
    EXPECT_EQ(RouteDataEntry(DataEntry::importFile, stale).code, -14);
    // Zero means that no row was made, as a successful insert answers the new row's number. The
    // route has no target, so the stale report does not fall back to inserting into its own table.
    EXPECT_EQ(InsertRowEntry(stale, 0), 0);
    EXPECT_EQ(DeleteRowEntry(stale, 1), 0);
    // Entries that stay on the report still run.
    EXPECT_EQ(RouteDataEntry(DataEntry::rowCount, stale).target, stale);
    // The count is read from the report's own table, which never received a row, so the dead owner
    // does not matter here.
    EXPECT_EQ(RowCountEntry(stale, DataEntry::rowCount), 0);
    // The link is cleared before the report is destroyed, so that its destruction cannot reach the
    // dead owner through it.
    table->shareOwner = nullptr;
    lxDestroyInstance(stale);
}

TEST_F(DataEntriesTest, AnOwnerOfTheRefusedStyleRefusesTheForwardedCall) {
    // Only the owner becomes a crosstab; the view stays tabular. This separates entries that check
    // the style of the report called from those that check the style of the report they end up on.
    owner->presentationStyle = lxStyleCrosstab;
    // DeleteRow is handed to the owner, which refuses it; InsertRow's guard
    // only follows the rows, and the view's own style decides.
    EXPECT_EQ(RouteDataEntry(DataEntry::deleteRow, view).target, nullptr);
    // Zero rows deleted. The id list read at the end confirms that the owner still has all three
    // rows.
    EXPECT_EQ(DeleteRowEntry(view, 1), 0);
    // Only the route is asked for here, without an insert, so the owner's rows stay as they were
    // for the last check.
    EXPECT_EQ(RouteDataEntry(DataEntry::insertRow, view).target, owner);
    owner->presentationStyle = lxStyleTabular;
    EXPECT_EQ(Ids(owner), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DataEntriesTest, RowChangesThroughAViewReachTheOwnerAndEveryView) {
    // Row 0 of the view is the view's current row.
    ASSERT_EQ(SetRowColumn(view, 2, 0), 0);
    ASSERT_EQ(GetCurrentRowNumber(view), 2);
    // Row 0 is resolved on the view, whose current row is 2, before the owner's row is removed. Id
    // 2 therefore disappears and ids 1 and 3 remain.
    EXPECT_EQ(DeleteRowEntry(view, 0), 1);
    EXPECT_EQ(Ids(owner), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(RowCountEntry(view, DataEntry::rowCount), 2);

    // With two rows left, appending answers 3. The new row's id is never set, which matters for
    // the filter below.
    EXPECT_EQ(InsertRowEntry(view, 0), 3);
    EXPECT_EQ(RowCountEntry(owner, DataEntry::rowCount), 3);
    EXPECT_EQ(RowCountEntry(view, DataEntry::rowCount), 3);

    // Setting the filter and applying it are two calls. Of the ids 1, 3 and the unset one, only 3
    // satisfies the expression, so one row stays in the primary buffer and two move to the
    // filtered one.
    EXPECT_EQ(SetFilterEntry(view, u"id > 1"), 1);
    EXPECT_GE(FilterEntry(view), 0);
    EXPECT_EQ(Ids(owner), (std::vector<int32_t>{3}));
    // Counting stays on the report called, yet the view gives 2, so it sees the owner's filtered
    // buffer as well as its primary one.
    EXPECT_EQ(RowCountEntry(view, DataEntry::filteredCount), 2);

    // The reset empties the shared rows, so both reports must count 0 afterwards.
    EXPECT_EQ(ResetEntry(view), 1);
    EXPECT_EQ(RowCountEntry(owner, DataEntry::rowCount), 0);
    EXPECT_EQ(RowCountEntry(view, DataEntry::rowCount), 0);
}

TEST_F(DataEntriesTest, SortThroughAViewOrdersTheOwnersRows) {
    // The letter D asks for descending order. Storing the sort text and sorting by it are separate
    // calls, and the order is compared only after both.
    EXPECT_EQ(SetSortEntry(view, u"id D"), 1);
    EXPECT_EQ(SortEntry(view), 1);
    EXPECT_EQ(Ids(owner), (std::vector<int32_t>{3, 2, 1}));
    // The view lists the same order without a sort of its own, because it reads the same rows.
    EXPECT_EQ(Ids(view), (std::vector<int32_t>{3, 2, 1}));
    // The sort text is the owner's: the view keeps none.
    EXPECT_NE(owner->tableData->sort, nullptr);
    EXPECT_EQ(view->tableData->sort, nullptr);
}

TEST_F(DataEntriesTest, EntriesWithoutAWorkerAnswerTheirUnavailableCode) {
    // The pointer starts as its own address, a value that is certainly not null. Finding null
    // afterwards proves that the entry wrote to it even though it answered -1.
    char16_t* text = reinterpret_cast<char16_t*>(&text);
    EXPECT_EQ(GetSqlSelectEntry(view, &text), -1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(SetDataArrayEntry(lone, nullptr), 0);
    EXPECT_EQ(SaveAsEntry(lone, nullptr), -1);  // save-as has its worker; no request is its failure
    EXPECT_EQ(ReservedDataRequestEntry(lone), -1);
    // Without a report the routing code -5 is answered, not the -1 that a live report gets.
    EXPECT_EQ(ReservedDataRequestEntry(nullptr), -5);
    EXPECT_EQ(RowCountEntry(lone, DataEntry::rowCount), 0);
}

// A data array's rows go through a view into its owner after the rows
// there; a cell that is no value of its column, an unknown kind, the
// wrong column count or missing header flags add nothing.
TEST_F(DataEntriesTest, ADataArrayAddsItsRowsOrNothing) {
    // The cell is zeroed first, so the fields that a number does not use hold nothing left over
    // from the stack.
    auto number = [](double v) {
        LXDataCell c{};
        c.kind = dataCellNumber;
        c.number = v;
        return c;
    };
    // The cell only points at the text. The literals used here live for the whole program, so the
    // pointer stays valid during the call.
    auto text = [](const char16_t* t) {
        LXDataCell c{};
        c.kind = dataCellText;
        c.text = t;
        return c;
    };
    LXDataCell empty{};
    // Cells run row by row: the first row is 7 and "seven", the second is the text "8" and an
    // empty cell. The text lands in the long column, so it has to be converted, and the id list
    // below shows it as 8.
    std::vector<LXDataCell> cells = {number(7), text(u"seven"), text(u"8"), empty};
    LXDataArray array{kDataArrayFlags, 2, 2, cells.data()};
    int32_t bad = -1;
    // Two is the number of rows added. They are passed to the view but appended to the owner,
    // after ids 1 to 3.
    EXPECT_EQ(SetDataArrayEntry(view, &array, &bad), 2);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(Ids(owner), (std::vector<int32_t>{1, 2, 3, 7, 8}));
    char16_t buffer[16] = {};
    char16_t* into = buffer;
    // Row 4 is the first added row. The buffer holds 16 zeroed characters and the call is given
    // 15, which leaves the last one as a terminator.
    EXPECT_GE(GetItemString(owner, bufferPrimary, 4, 2, &into, 0, 15, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(buffer), u"seven");

    struct Case {
        const char* what;
        LXDataArray array;
        int result;
        // The offending row counted from 1, or 0 when the array is refused or empty before a
        // particular row is to blame.
        int32_t badRow;
    };
    // The first row is valid and the second is not, as "ten" is no long. The expected answer is -4
    // with row 2, and the unchanged row count shows that the valid first row is not kept either.
    std::vector<LXDataCell> badSecondRow = {number(9), text(u"nine"), text(u"ten"), text(u"x")};
    std::vector<LXDataCell> unknownKind = {number(9), text(u"nine")};
    // Only the second cell gets the bad kind, so the row fails after a good first cell.
    unknownKind[1].kind = 4;
    const Case cases[] = {
        {"not a number", {kDataArrayFlags, 2, 2, badSecondRow.data()}, -4, 2},
        {"unknown kind", {kDataArrayFlags, 2, 1, unknownKind.data()}, -4, 1},
        {"three columns", {kDataArrayFlags, 3, 1, cells.data()}, -11, 0},
        {"header flags", {0x0041, 2, 2, cells.data()}, 0, 0},
        {"no rows", {kDataArrayFlags, 2, 0, cells.data()}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bad = -1;
        EXPECT_EQ(SetDataArrayEntry(owner, &c.array, &bad), c.result);
        EXPECT_EQ(bad, c.badRow);
        // Three rows from SetUp and two from the array above: each of these cases must leave the
        // count at 5.
        EXPECT_EQ(GetRowCount(owner->tableData, bufferPrimary), 5);
    }
}

TEST_F(DataEntriesTest, ImportFileCodesAndANullRequestImportsNothing) {
    int32_t bad = -7;
    // The starting -7 is replaced by 0, so the bad row number is written even when there is no
    // request.
    EXPECT_EQ(ImportFileEntry(lone, nullptr, &bad), 0);
    EXPECT_EQ(bad, 0);
    ImportRequest request{u"x.dbf", importDbase};
    EXPECT_EQ(ImportFileEntry(gone, &request, &bad), -14);
    EXPECT_EQ(ImportFileEntry(nullptr, &request, &bad), -14);
    lone->presentationStyle = lxStyleCrosstab;
    // The style is refused before the file is looked at: the same request on the tabular report
    // gets as far as failing to open it.
    EXPECT_EQ(ImportFileEntry(lone, &request, &bad), -13);
    lone->presentationStyle = lxStyleTabular;
    EXPECT_EQ(ImportFileEntry(lone, &request, &bad), importCannotOpen);  // no such table
}

TEST_F(DataEntriesTest, AcceptTextRunsOnTheReportCalledAndMapsARefusalToMinusOne) {
    // Nothing to accept: no current item.
    EXPECT_EQ(AcceptTextEntry(view, u"5"), 1);
    EXPECT_EQ(AcceptTextEntry(gone, u"5"), -5);
}

// What the fetch loop saw of a retrieving report.
struct FetchSeen {
    int rows = 0;
    // The nested context's state during the first fetch, or 0 for a report without such a context.
    uint16_t state = 0;
    bool interactive = false;
};

// Row hook that counts each fetched row but samples the report only on the first. By the time
// RetrieveEntry returns, the state has been put back, so it can be observed only from inside the
// fetch. Answering rowHookKeep leaves every row in the result.
int RecordFetch(void* context, LXInstance* report, int32_t) {
    auto* seen = static_cast<FetchSeen*>(context);
    if (seen->rows++ == 0) {
        seen->state = report->nestedContext != nullptr ? report->nestedContext->state : 0;
        seen->interactive = TableFlag(report->tableData, tableFlagInteractiveRetrieve);
    }
    return rowHookKeep;
}

class RetrieveEntryTest : public ReportTest {};

TEST_F(RetrieveEntryTest, ANestedChildRetrievesInteractivelyWithItsContextMarkedMeanwhile) {
    Open(u"");
    // One context serves both rounds, so its state can be checked for 0 after the plain retrieval
    // as well as after the nested one.
    NestedReportContext context{};
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested);
        // The context pointer and the flag are set together, and the assertion below confirms that
        // the report then counts as nested.
        report->nestedContext = nested ? &context : nullptr;
        report->SetFlag3(lxFlag3NestedInstance, nested);
        ASSERT_EQ(report->HasNestedParent(), nested);
        ASSERT_NE(report->htmlGen, nullptr);
        ASSERT_NE(report->htmlGen->runtime, nullptr);
        // A value other than -1, so that the check after the retrieval shows that the retrieval
        // reset it.
        report->htmlGen->runtime->firstRow = 2;
        FetchSeen seen;
        ASSERT_EQ(SetRowFetchedHook(report, RecordFetch, &seen), 1);
        EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 4);
        EXPECT_EQ(seen.rows, 4);
        EXPECT_EQ(seen.interactive, nested);
        // The mark 0x04 is present while rows arrive and gone afterwards, as the next check shows.
        // Without a nested parent nothing is marked.
        EXPECT_EQ(seen.state, nested ? 0x04 : 0);
        EXPECT_EQ(context.state, 0);
        EXPECT_EQ(report->htmlGen->runtime->firstRow, -1);
        // The hook holds the address of a local that ends with this round, so it must be removed
        // before the loop goes on.
        SetRowFetchedHook(report, nullptr, nullptr);
    }
    // The last round leaves the report nested, with a pointer to a context on this test's stack.
    // Both are undone before the fixture cleans up.
    report->SetFlag3(lxFlag3NestedInstance, false);
    report->nestedContext = nullptr;
}

}  // namespace

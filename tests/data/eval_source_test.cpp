// Expressions over a running report: column references of every type read
// the retrieved rows (current and original values, relative rows, memory and
// disk item store), retrieval arguments read the bound values, computed
// fields and aggregate entries resolve through the report.
#include <cmath>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/eval_source.h"
#include "data/item_heap.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/object_aggregates.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "objects/compute.h"
#include "objects/gob.h"

namespace {

// Both stores get the same report; the disk flag only adds data.storage="disk" inside the table
// clause. The column order here must agree with the select list, the column constants below and
// the inserted values. The argument order (low, names, ids, day) must agree with the items filled
// in by Arguments. Only low is used by the select; the other three are there to be read by
// expressions.
std::u16string Source(bool disk) {
    return std::u16string(
               u"release 10;\n"
               u"lorvantine(units=1 processing=0)\n"
               u"detail(height=24)\n"
               u"table(column=(type=long name=id dbname=\"t.id\")\n"
               u" column=(type=char(20) name=name dbname=\"t.name\")\n"
               u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
               u" column=(type=date name=born dbname=\"t.born\")\n"
               u" column=(type=datetime name=seen dbname=\"t.seen\")\n"
               u" column=(type=time name=at dbname=\"t.at\")\n"
               u" column=(type=number name=ratio dbname=\"t.ratio\")\n"
               u" column=(type=real name=share dbname=\"t.share\")\n"
               u" column=(type=ulong name=big dbname=\"t.big\")\n"
               u" retrieve=\"SELECT id, name, price, born, seen, at, ratio, share, big FROM t"
               u" WHERE id >= :low ORDER BY id\"\n"
               u" arguments=((\"low\", number), (\"names\", stringlist), (\"ids\", numberlist), (\"day\", date))") +
           (disk ? u" data.storage=\"disk\")\n" : u")\n") +
           u"compute(name=twice band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"ratio * 2\")\n"
           u"compute(name=plus band=detail x=\"50\" y=\"0\" height=\"16\" width=\"40\" expression=\"twice + id\")\n";
}

// Column numbers start at 1 in the order of the table clause, and 0 is no column. The same number
// indexes a row's slots directly.
enum { cId = 1, cName, cPrice, cBorn, cSeen, cAt, cRatio, cShare, cBig };

// Argument values as the host passes them.
struct Arguments {
    // With 1 as the bound the select keeps ids 1, 2 and 3 and drops the row with id 0.
    double low = 1;
    // A null pointer in the middle is a null element; it keeps its place, so the list still counts
    // three.
    std::vector<const char16_t*> names{u"Anna", nullptr, u"Bo"};
    double id1 = 7, id3 = 9;
    // A number list is passed as pointers to doubles, again with a null pointer for a null
    // element. The pointers lead into this same object, so a copied Arguments would still point at
    // the members of the one it came from.
    std::vector<void*> ids{&id1, nullptr, &id3};
    shDateTime day{};
    RetrievalArg items[4]{};
    RetrievalArgList list{4, items};

    // A count of -1 marks a single value, with the pointer leading straight to it. A count of 0 or
    // more marks a list, with the pointer leading to an array of element pointers.
    Arguments() {
        // Both parts start as null and only a date is parsed. Value calls a result a date only
        // when its time part is null, which is what the case on day expects.
        shDateTimeSetNull(&day);
        shParseDateTime(&day, u"2024-05-17", shDateKindDate);
        items[0] = {argNumber, -1, &low};
        items[1] = {argString, int16_t(names.size()), names.data()};
        items[2] = {argNumber, int16_t(ids.size()), ids.data()};
        items[3] = {argDate, -1, &day};
    }
};

// The parameter chooses the item store: false for memory, true for disk. Each test gets a fresh
// database and report, so changes made by one test, such as set items or query mode, do not reach
// the next.
class EvalSourceTest : public DbTest, public ::testing::WithParamInterface<bool> {
protected:
    // The order matters: the table is filled before the retrieve, the report is compiled and set
    // up before its table is used, and the transaction is set before rows are asked for. A failed
    // ASSERT returns from here early, so report may still be null in TearDown.
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"eval.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, name TEXT, price DECIMAL(10,2), born DATE, seen DATETIME, at TIME,"
                 u" ratio REAL, share REAL, big INTEGER)");
        Exec(db, u"INSERT INTO t VALUES (1, 'Anna', 1234.5, '2024-02-29', '2024-03-01 13:05:00', '08:30:00',"
                 u" 0.5, 1.25, 4000000000)");
        // Everything but the id is null, so row 1 of the report gives the null case for the other
        // column types.
        Exec(db, u"INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        // Edge values: an empty text that must not turn into null, a date before 1900, the last
        // second of a year, negative numbers and a zero.
        Exec(db, u"INSERT INTO t VALUES (3, '', -0.05, '1850-07-04', '1999-12-31 23:59:59', '00:00:01',"
                 u" -2, -0.5, 0)");
        // This id lies below the argument low. If the bound value did not reach the select, the
        // retrieve would give four rows, not three.
        Exec(db, u"INSERT INTO t VALUES (0, 'excluded', 0, NULL, NULL, NULL, 0, 0, 0)");
        char16_t error[256] = {};
        std::u16string source = Source(GetParam());
        report = lxCompile(source.c_str(), error, &host, 0);
        ASSERT_NE(report, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(report), 0);
        table = report->tableData;
        // Confirms that the storage option in the source took effect; otherwise both parameter
        // values could test the same store unnoticed.
        ASSERT_EQ(table->itemStoreMode, GetParam() ? 1 : 0);
        SetTransObject(report, db);
        // The three rows have ids 1, 2 and 3 and are rows 0, 1 and 2 for the evaluator.
        ASSERT_EQ(RetrieveEntry(report, 0, &arguments.list), 3);
    }
    // The report goes first because it was given the transaction db, which belongs to the database
    // fixture. The null check covers a SetUp that stopped before or at the compile.
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }

    // The compiled tree of a text (the holder's tree: a holder would give its
    // constant for a null value).
    ExprNode* Tree(const char16_t* text) {
        AttrExpr* holder = CompileReportExpression(report, text, opHolderAny);
        // A text that does not compile is recorded as a failure but does not end the test; the
        // null result makes Eval answer "compile error" for that case.
        EXPECT_NE(holder, nullptr) << text16::ToUtf8(text);
        return holder != nullptr ? holder->tree : nullptr;
    }

    // Null numbers are recognised by comparing with the one marker value kExprNullNumber. Ten
    // significant digits are just enough to print 4000000000 without an exponent, and trailing
    // zeros are dropped, so 2469.0 prints as 2469.
    static std::string Number(double v) {
        if (v == kExprNullNumber) return "null";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "number:%.10g", v);
        return buffer;
    }

    // The value of a tree for a row, as "type:value" or "null".
    std::string Value(const ExprNode* tree, int32_t row) {
        EvalContext ctx{report, table, row};
        char16_t buffer[64];
        // The tree's result type picks the evaluator to call, so the prefix of the answer also
        // checks the type: price gives a decimal, while price * 2 gives a number.
        switch (ExprResultType(tree)) {
        case exprBoolean: {
            // Booleans have three states: 1 is true, 0 is false and anything else counts as null.
            int16_t b = EvalExprBool(tree, ctx);
            return b == 1 ? "true" : b == 0 ? "false" : "null";
        }
        case exprString: {
            // A null pointer is the null text, while an empty text is a real ExprString, so "null"
            // and "string:" stay apart. The characters are copied into out before the string is
            // released.
            ExprString* s = EvalExprString(tree, ctx);
            if (s == nullptr) return "null";
            std::string out = "string:" + text16::ToUtf8(ExprStringText(s));
            ReleaseEvalString(ctx, s);
            return out;
        }
        // Dates, times and datetimes share this branch, and the parts that are null decide the
        // label. With both null the value is null, with only the date null it is a time, with only
        // the time null it is a date, and with neither null it is a datetime, as for the column
        // seen.
        case exprDate: case exprTime: {
            shDateTime d;
            EvalExprDateTime(&d, tree, ctx);
            if (shDateIsNull(d) && shTimeIsNull(d)) return "null";
            int kind = shDateIsNull(d) ? shDateKindTime : shTimeIsNull(d) ? shDateKindDate : shDateKindDateTime;
            shDateTimeToText(d, kind, buffer, 64);
            return (kind == shDateKindTime ? "time:" : kind == shDateKindDate ? "date:" : "datetime:") +
                   text16::ToUtf8(buffer);
        }
        case exprDecimal: {
            shDecimal d;
            EvalExprDecimal(&d, tree, ctx);
            if (shDecimalIsNull(d)) return "null";
            shDecimalToText(d, buffer, 64);
            return "decimal:" + text16::ToUtf8(buffer);
        }
        default:
            return Number(EvalExprDouble(tree, ctx));
        }
    }
    std::string Eval(const char16_t* text, int32_t row) {
        ExprNode* tree = Tree(text);
        return tree != nullptr ? Value(tree, row) : "compile error";
    }

    // One expectation: an expression text, the row counted from 0, and the answer in the form
    // Value gives.
    struct Case {
        const char16_t* text;
        int32_t row;
        const char* expected;
    };
    // N is deduced from the array, so a table of cases needs no count. EXPECT rather than ASSERT
    // lets the later cases run after a failure, and the message names the text and row.
    template <size_t N>
    void Check(const Case (&cases)[N]) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.text, c.row), c.expected) << text16::ToUtf8(c.text) << " row " << c.row;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    // Taken from the report in SetUp; the fixture does not free it separately.
    TableData* table = nullptr;
    Arguments arguments;
};

// Compares addresses: the source the evaluator uses must be the very object that later tests call
// directly through DataEvalSource.
TEST_P(EvalSourceTest, TheDataLayerSourceIsInstalledAtStartUp) {
    EXPECT_EQ(&GetEvalItemSource(), DataEvalSource());
}

// Rows 0, 1 and 2 hold plain values, nulls and edge values in that order. The cases cover columns
// by name and by number (#2, #1) and columns used inside functions and conditions. Rows 3 and -1
// lie just outside the buffer and must read as null instead of failing.
TEST_P(EvalSourceTest, ColumnReferencesReadTheRowsOfEveryType) {
    const Case cases[] = {
        {u"id", 0, "number:1"},
        {u"id", 2, "number:3"},
        {u"name", 0, "string:Anna"},
        {u"name", 1, "null"},
        {u"name", 2, "string:"},  // an empty text is no null
        {u"len(name)", 0, "number:4"},
        {u"price", 0, "decimal:1234.5"},
        {u"price", 1, "null"},
        {u"price", 2, "decimal:-0.05"},
        {u"price * 2", 0, "number:2469"},
        {u"born", 0, "date:2024-02-29"},
        {u"born", 2, "date:1850-07-04"},
        {u"born", 1, "null"},
        {u"seen", 0, "datetime:2024-03-01 13:05:00"},
        {u"seen", 2, "datetime:1999-12-31 23:59:59"},
        {u"at", 0, "time:08:30:00"},
        {u"at", 1, "null"},
        {u"ratio", 0, "number:0.5"},
        {u"ratio", 2, "number:-2"},
        {u"ratio", 1, "null"},
        {u"share", 0, "number:1.25"},
        {u"big", 0, "number:4000000000"},
        {u"big", 1, "null"},
        {u"isnull(ratio)", 1, "true"},
        {u"isnull(ratio)", 0, "false"},
        {u"#2 + '/' + string(#1)", 0, "string:Anna/1"},
        {u"if(ratio > 0, 'up', 'down')", 0, "string:up"},
        {u"if(ratio > 0, 'up', 'down')", 2, "string:down"},
        {u"string(born, 'yyyy')", 2, "string:1850"},
        {u"id", 3, "null"},  // past the last row
        {u"id", -1, "null"},
    };
    Check(cases);
}

// The number in brackets is added to the current row. For example, ratio - ratio[-2] at row 2
// reads -2 there and 0.5 at row 0, giving -2.5. A target row outside 0 to 2 reads as null, whereas
// name[2] at row 0 reaches the empty text and is not null.
TEST_P(EvalSourceTest, RelativeRowsReadTheirNeighbours) {
    const Case cases[] = {
        {u"id[-1]", 0, "null"},  // before the first row
        {u"id[-1]", 1, "number:1"},
        {u"id[-1]", 2, "number:2"},
        {u"id[1]", 0, "number:2"},
        {u"id[1]", 2, "null"},  // after the last row
        {u"name[2]", 0, "string:"},
        {u"ratio - ratio[-2]", 2, "number:-2.5"},
    };
    Check(cases);
}

TEST_P(EvalSourceTest, OriginalValuesAfterSetItem) {
    // The setters take pointers to the values, and a null pointer stores a null item.
    const int32_t ten = 10;
    const double quarter = 0.25;
    // The setters count rows from 1 and the evaluator from 0, so row 1 here is row 0 in the cases
    // below. They answer 0 on success.
    ASSERT_EQ(SetItemLong(report, bufferPrimary, 1, cId, &ten), 0);
    ASSERT_EQ(SetItemString(report, bufferPrimary, 2, cName, u"Xaver"), 0);  // was null
    ASSERT_EQ(SetItemDouble(report, bufferPrimary, 1, cRatio, &quarter), 0);
    ASSERT_EQ(SetItemDouble(report, bufferPrimary, 1, cRatio, nullptr), 0);  // then null: first original kept
    const Case cases[] = {
        {u"id", 0, "number:10"},
        {u"id.original", 0, "number:1"},
        {u"name", 1, "string:Xaver"},
        {u"name.original", 1, "null"},
        {u"ratio", 0, "null"},
        {u"ratio.original", 0, "number:0.5"},
        {u"name.original", 0, "string:Anna"},  // no saved original: the current value
        {u"id.original", 2, "number:3"},       // a row without originals
        {u"id.original[-1]", 1, "number:1"},
        {u"id[-1]", 1, "number:10"},
    };
    // The .original suffix and a relative row combine: at row 1, id.original[-1] reads the saved 1
    // of row 0, while id[-1] reads its current 10.
    Check(cases);
}

// Follows one item through ReadItem and ReleaseItem. A token that is not null marks a copy which
// the reader has to give back. For this retrieved text both stores hand out such a copy; what
// differs is the kind of slot it is read from.
TEST_P(EvalSourceTest, ItemsAreReadInPlaceInMemoryAndAsReleasedCopiesOnDisk) {
    EvalItemSource* source = DataEvalSource();
    EvalContext ctx{report, table, 0};
    EvalItem item;
    ASSERT_TRUE(source->ReadItem(ctx, 0, cName, false, &item));
    ASSERT_FALSE(item.isNull);
    EXPECT_EQ(item.type, itemString);
    EXPECT_EQ(std::u16string(item.text, item.length), u"Anna");
    // The raw slot is looked at so that the test knows how the text is stored, not merely that it
    // reads correctly.
    ItemSlot slot = table->primaryBuffer->rows[0][cName];
    if (GetParam()) {
        EXPECT_TRUE(SlotIsDisk(slot));
        EXPECT_NE(item.token, nullptr);
        EXPECT_EQ(static_cast<const void*>(item.text), item.token);
    } else {
        // A retrieved text whose characters fit in a byte is kept narrow in
        // the row's block and read through a wide copy, released after.
        EXPECT_TRUE(SlotIsNarrow(slot));
        EXPECT_NE(item.token, nullptr);
        EXPECT_EQ(static_cast<const void*>(item.text), item.token);
    }
    // The release comes after the last use of item.text, since the text lies in the copy being
    // given back. It also clears the token in the item.
    source->ReleaseItem(ctx, &item);
    EXPECT_EQ(item.token, nullptr);

    // Reads outside the buffer or the columns answer false; a null item true.
    struct Miss {
        int32_t row;
        int column;
        bool found;
    };
    // Each miss lies just past an edge: rows run from 0 to 2 and columns from 1 to cBig. The last
    // entry is the contrast, an item that exists and is null, so the read succeeds with isNull
    // set.
    const Miss misses[] = {{3, cId, false}, {-1, cId, false}, {0, 0, false}, {0, cBig + 1, false},
                           {1, cName, true}};
    for (const Miss& m : misses) {
        EvalItem e;
        bool found = source->ReadItem(ctx, m.row, m.column, false, &e);
        EXPECT_EQ(found, m.found) << m.row << "," << m.column;
        // Only a successful read fills the item, so only then is it checked and released.
        if (found) {
            EXPECT_TRUE(e.isNull);
            source->ReleaseItem(ctx, &e);
        }
    }
    // With neither report nor table, both reads must answer false. ReadArgument is even given a
    // null result pointer, so it has to refuse before it writes anything.
    EvalContext none{nullptr, nullptr, 0};
    EXPECT_FALSE(source->ReadItem(none, 0, cId, false, &item));
    EXPECT_FALSE(source->ReadArgument(none, 0, nullptr));

    // Many evaluations leave nothing behind: every disk copy is released.
    ExprNode* tree = Tree(u"name + string(price) + string(seen)");
    ASSERT_NE(tree, nullptr);
    for (int row = 0; row < 3; ++row) Value(tree, row);  // each copy's size used once
    // The baseline is taken after the first round, because memory the heap takes on first use is
    // no leak.
    size_t before = ItemHeapBytes(table->itemHeap);
    // Cycling through the three rows includes the one whose operands are null. A copy left behind
    // in each turn would show as a higher byte count after 20000 turns.
    for (int i = 0; i < 20000; ++i) Value(tree, i % 3);
    EXPECT_EQ(ItemHeapBytes(table->itemHeap), before);
}

// A single argument keeps its type, so low + id at row 1 is 1 + 2 = 3. A list becomes one text:
// strings are quoted and separated by blanks, and numbers are separated by blanks, so the null
// between 7 and 9 leaves two blanks in a row.
TEST_P(EvalSourceTest, RetrievalArgumentsReadTheBoundValues) {
    const Case cases[] = {
        {u"low", 0, "number:1"},
        {u"low + id", 1, "number:3"},
        {u"names", 0, "string:'Anna' '' 'Bo'"},  // a list: its elements as text, a null one empty
        {u"ids", 0, "string:7  9"},  // a null number formats as empty
        {u"day", 0, "date:2024-05-17"},
    };
    Check(cases);

    // The source hands lists out contiguous, with nulls in place.
    EvalItemSource* source = DataEvalSource();
    EvalContext ctx{report, table, 0};
    EvalArgument a;
    // Arguments are numbered from 0 in declared order, unlike columns, so 1 is names and 2 is ids.
    ASSERT_TRUE(source->ReadArgument(ctx, 1, &a));
    EXPECT_EQ(a.type, argString);
    ASSERT_EQ(a.count, 3);
    // Strings come back as an array of pointers, where a null element is a null pointer.
    auto* texts = static_cast<const char16_t* const*>(a.values);
    EXPECT_EQ(std::u16string(texts[0]), u"Anna");
    EXPECT_EQ(texts[1], nullptr);
    EXPECT_EQ(std::u16string(texts[2]), u"Bo");
    ASSERT_TRUE(source->ReadArgument(ctx, 2, &a));
    ASSERT_EQ(a.count, 3);
    // Numbers come back as plain doubles, although the host passed pointers to them. A null
    // element therefore has to be the marker kExprNullNumber.
    auto* numbers = static_cast<const double*>(a.values);
    EXPECT_EQ(numbers[0], 7);
    EXPECT_EQ(numbers[1], kExprNullNumber);
    EXPECT_EQ(numbers[2], 9);
    // Four arguments are declared, so 4 is the first index past the end.
    EXPECT_FALSE(source->ReadArgument(ctx, 4, &a));
    EXPECT_FALSE(source->ReadArgument(ctx, -1, &a));

    // Arguments bound later replace them: a null single value and an empty list.
    Arguments later;
    // A null pointer means different things by count: with -1 it is a null single value, with 0 it
    // merely accompanies an empty list.
    later.items[0] = {argNumber, -1, nullptr};
    later.items[1] = {argString, 0, nullptr};
    // Binding on its own is enough for expressions to see the new values; no retrieve is run here.
    ASSERT_EQ(BindRetrievalArgs(report, &later.list), 1);
    EXPECT_EQ(Eval(u"low", 0), "null");
    EXPECT_EQ(Eval(u"isnull(low)", 0), "true");
    // An empty list gives an empty text and not null, unlike the null single value above.
    EXPECT_EQ(Eval(u"names", 0), "string:");
    ASSERT_TRUE(source->ReadArgument(ctx, 1, &a));
    EXPECT_EQ(a.count, 0);
    // Even an empty list has a values pointer that is not null, so a reader can tell it from a
    // missing one.
    EXPECT_NE(a.values, nullptr);
}

TEST_P(EvalSourceTest, ComputedFieldsEvaluateTheirExpressionForTheRow) {
    // A compute object whose expression names another one, as the report
    // source compiled it.
    const ComputeDefinition* plus = nullptr;
    // Walks the linked objects of the detail band. The kind is checked before the downcast, which
    // is valid only for compute objects, and the name is checked for null before a string is built
    // from it.
    for (GobDefinition* r = report->detailBand->firstGob; r != nullptr; r = r->next)
        if (r->kind == gobCompute && r->name != nullptr && std::u16string(r->name) == u"plus")
            plus = static_cast<const ComputeDefinition*>(r);
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(plus->expression, nullptr);
    const ExprNode* tree = plus->expression->tree;
    ASSERT_NE(tree, nullptr);
    // plus is twice + id and twice is ratio * 2, so these results show that a computed field is
    // evaluated for the same row as the expression naming it, and that a null ratio passes through
    // both.
    EXPECT_EQ(Value(tree, 0), "number:2");   // 0.5 * 2 + 1
    EXPECT_EQ(Value(tree, 2), "number:-1");  // -2 * 2 + 3
    EXPECT_EQ(Value(tree, 1), "null");       // null ratio

    // Once the report's name hashes exist, new expressions reach them too.
    ASSERT_EQ(report->root->PrepareForUse(), 1);
    // At row 2 twice is -2 * 2 = -4 and plus is -4 + 3 = -1, so twice * 10 + plus is -40 - 1 =
    // -41.
    const Case cases[] = {
        {u"twice", 0, "number:1"},
        {u"twice * 10 + plus", 2, "number:-41"},
        {u"twice", 1, "null"},
    };
    Check(cases);
    EvalContext ctx{report, table, 0};
    EXPECT_EQ(DataEvalSource()->FindNamedValue(ctx, u"nosuch"), nullptr);
    EXPECT_EQ(DataEvalSource()->FindNamedValue(ctx, u"id"), nullptr);  // a column, no computed field
}

// Compiling alone does not put the sum into the table's list; the test registers the holder first
// and then looks up the entry by range and index.
TEST_P(EvalSourceTest, AggregateEntriesComeFromTheReportsLists) {
    AttrExpr* holder = CompileReportExpression(report, u"sum(ratio for all) + 1", opHolderAny);
    ASSERT_NE(holder, nullptr);
    // Success is shown by getting the same holder back.
    ASSERT_EQ(RegisterReportAggregates(report, holder), holder);
    ExprNode* tree = holder->tree;
    ASSERT_NE(table->aggregates, nullptr);
    ASSERT_GE(table->aggregates->count, 1);
    EvalContext ctx{report, table, 0};
    EvalItemSource* source = DataEvalSource();
    // The last entry is used so that the test does not depend on how many the list holds. The
    // check for at least one entry above keeps this index from being -1.
    int16_t last = int16_t(table->aggregates->count - 1);
    // The pointer itself is compared: the source must hand out the list's own node, and null for
    // an index outside the list or a range with no entries.
    EXPECT_EQ(source->AggregateNode(ctx, exprRangeAll, last), AggregateListNodes(table->aggregates)[last]);
    EXPECT_EQ(source->AggregateNode(ctx, exprRangeAll, int16_t(last + 1)), nullptr);
    EXPECT_EQ(source->AggregateNode(ctx, exprRangeAll, -1), nullptr);
    EXPECT_EQ(source->AggregateNode(ctx, exprRangePage, 0), nullptr);
    EXPECT_EQ(source->AggregateNode(ctx, 3, 0), nullptr);  // no such group
    // No aggregate values are computed yet: the result is null, never a crash.
    EXPECT_EQ(Value(tree, 0), "null");
}

TEST_P(EvalSourceTest, QueryModeItemsReadAsTheirCriteriaText) {
    // Criteria texts are texts in either store, whatever the column's type.
    report->SetFlag2(lxFlag2QueryMode, true);
    // The column is a number, yet a text is accepted because query mode is on. Row 1 for the
    // setter is row 0 for the reads below.
    ASSERT_EQ(SetItemString(report, bufferPrimary, 1, cRatio, u">5"), 0);
    EvalItem item;
    EvalContext ctx{report, table, 0};
    ASSERT_TRUE(DataEvalSource()->ReadItem(ctx, 0, cRatio, false, &item));
    // The item reports the type it is stored as, not the type of its column, so a reader must go
    // by item.type.
    EXPECT_EQ(item.type, itemString);
    EXPECT_EQ(std::u16string(item.text, item.length), u">5");
    DataEvalSource()->ReleaseItem(ctx, &item);
    // The expression is still compiled for a number column, so a stored text has no value for it.
    EXPECT_EQ(Eval(u"ratio", 0), "null");  // no number read out of a text
}

// Runs each test above once per store and names the two runs Memory and Disk instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Stores, EvalSourceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Disk" : "Memory"; });

}  // namespace

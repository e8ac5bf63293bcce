// The services for the host's tools: object names, SELECT texts for a
// describe-only run, function templates, filter verification and the files
// a report needs, directly and through the external interface.
#include <string>
#include <vector>

#include "iface_fixture.h"

#include "definition/band_definition.h"
#include "expression/expr_names.h"
#include "files/compiled_object.h"
#include "host/info_services.h"
#include "data/filter_verify.h"
#include "expression/function_templates.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "platform/com/live.h"
#include "platform/shr/list.h"
#include "platform/shr/messages.h"
#include "platform/shr/text16.h"

namespace {

// Null comes out as '(null)', apart from an empty text, so the expected strings below can demand
// that a call gave no text at all.
std::string U8(const char16_t* text) {
    return text == nullptr ? "(null)" : text16::ToUtf8(text);
}

class InfoTest : public IfaceTest {};

TEST_F(InfoTest, ObjectNames) {
    // Frees each answer to the report's pool after copying it. The object's own name is still read
    // after such a call, so the answer has to be a separate copy and not the stored name itself.
    auto name = [&](GobDefinition* object, uint32_t number) {
        char16_t* text = GetObjectName(report, object, number);
        std::string out = U8(text);
        shPoolFree(report->pool, text);
        return out;
    };
    EXPECT_EQ(name(nullptr, 0), "lorvantine");
    EXPECT_EQ(name(nullptr, 7), "#7");
    GobDefinition* named = report->detailBand->firstGob;
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(name(named, 3), "id_col");

    // A column record that belongs to no band.
    auto* unnamed = static_cast<GobDefinition*>(shPoolAllocZero(report->pool, sizeof(ColumnDefinition)));
    // The zeroed record has neither name nor band, so its kind is set by hand. With a nonzero
    // number it is called by that number, and no name is stored in it.
    unnamed->kind = gobColumn;
    EXPECT_EQ(name(unnamed, 3), "#3");
    EXPECT_EQ(unnamed->name, nullptr);
    // Number 0: a generated name that the object keeps.
    std::string first = name(unnamed, 0);
    ASSERT_NE(unnamed->name, nullptr);
    EXPECT_EQ(first, U8(unnamed->name));
    EXPECT_EQ(name(unnamed, 0), first);
    EXPECT_NE(first, "id_col");
}

// One call of ParseSelectTop and what it gives. The index is the zero-based place of the first
// listed argument the text does not use, -1 when none is left over, and -2 with a null text when
// the text uses an argument the list lacks. With a and b listed and only :a used, it is 1; with
// only :b used, it is 0.
struct SelectCase {
    const char16_t* select;
    int argumentCount;  // of the list {a: string, b: number}; -1 no list
    const char* expected;
    int16_t index;
};

TEST_F(InfoTest, SelectTextsForADescribeOnlyRun) {
    // A case takes the first argumentCount entries of this array as its list. The name B is
    // matched by :b, so letter case does not matter, and the type picks the literal put in: '0'
    // for a string, 0 for a number, a fixed date or time for the others.
    const SelectArgument items[] = {{u"a", selArgString}, {u"B", selArgNumber}, {u"d", selArgDate},
                                    {u"t", selArgTime}, {u"dt", selArgDateTime}};
    // A TOP count of exactly 0 turns into 1: the text 05 stays as it is, while lower case and a
    // line break or tab around the number make no difference. :a_1 is read as one whole name, not
    // as :a with a rest, and :1 is no argument because a digit follows the colon.
    const SelectCase cases[] = {
        {u"SELECT TOP 0 x FROM t WHERE x = :a", 1, "SELECT TOP 1 x FROM t WHERE x = '0'", -1},
        {u"SELECT TOP 0 x FROM t WHERE x = :a", 2, "SELECT TOP 1 x FROM t WHERE x = '0'", 1},
        {u"SELECT TOP 05 x FROM t", 0, "SELECT TOP 05 x FROM t", -1},
        {u"select top\n0\tx from t", 0, "select top\n1\tx from t", -1},
        {u"SELECT ':a', 'it''s :a' FROM t WHERE y = :b", 2, "SELECT ':a', 'it''s :a' FROM t WHERE y = 0", 0},
        {u"SELECT x FROM t WHERE d = :d AND t = :t", 4, "SELECT x FROM t WHERE d = '1990-07-14' AND t = '00:00:00'", 0},
        {u"SELECT x FROM t WHERE d = :dt", 5, "SELECT x FROM t WHERE d = '1990-07-14 00:00:00'", 0},
        {u"SELECT x FROM t WHERE a=:a_1", 1, "(null)", -2},  // no such argument
        {u"SELECT x FROM t WHERE a = :a", -1, "(null)", -2},  // no argument list
        {u"SELECT 1 FROM t WHERE x = :1", -1, "SELECT 1 FROM t WHERE x = :1", -1},
        // Casts, quoted names and comments hold no argument, as for the retrieve.
        {u"SELECT id::text AS x FROM t WHERE y > :b::int", 2, "SELECT id::text AS x FROM t WHERE y > 0::int", 0},
        {u"SELECT \"x:a\" FROM t -- :nope\nWHERE y = :b /* :c */", 2,
         "SELECT \"x:a\" FROM t -- :nope\nWHERE y = 0 /* :c */", 0},
    };
    for (const SelectCase& c : cases) {
        SelectArgumentList list{uint16_t(c.argumentCount < 0 ? 0 : c.argumentCount), items};
        // No case expects 99, so an index that is never written fails the comparison. A negative
        // count passes a null list, a count of 0 an empty one.
        int16_t index = 99;
        char16_t* text = ParseSelectTop(report->pool, c.select, nullptr, c.argumentCount < 0 ? nullptr : &list, &index);
        EXPECT_EQ(U8(text), c.expected) << U8(c.select);
        EXPECT_EQ(index, c.index) << U8(c.select);
        FreeStringIfSet(report->pool, text);
    }
}

TEST_F(InfoTest, FunctionTemplatesForAScope) {
    EXPECT_EQ(U8(FunctionTemplate(0)), "abs( x )");
    EXPECT_EQ(U8(FunctionTemplate(kFunctionTemplateCount - 1)), "year( d )");
    EXPECT_EQ(FunctionTemplate(kFunctionTemplateCount), nullptr);
    // A positive scope names a group; -2 is the page and -3 the crosstab. The rest, 0, -1 and an
    // unlisted value such as -7, fall back to 'for all'.
    const struct {
        int scope;
        const char* avg;
    } scopes[] = {{2, "avg( #x for group 2 )"}, {-2, "avg( #x for page )"}, {-3, "avg( #x for crosstab )"},
                  {-1, "avg( #x for all )"}, {0, "avg( #x for all )"}, {-7, "avg( #x for all )"}};
    for (const auto& s : scopes) {
        shList* list = shListCreate(report->pool);
        int16_t count = 0;
        ListFunctionTemplates(report->pool, nullptr, s.scope, &count, list);
        EXPECT_EQ(count, kFunctionTemplateCount);
        ASSERT_EQ(shListCount(list), size_t(kFunctionTemplateCount));
        EXPECT_EQ(U8(static_cast<char16_t*>(shListGetAt(list, 6))), s.avg) << s.scope;
        EXPECT_EQ(U8(static_cast<char16_t*>(shListGetAt(list, 0))), "abs( x )");
        for (void* text = shListFirst(list); text != nullptr; text = shListNext(list)) shPoolFree(report->pool, text);
        shListDestroy(list);
    }
    // Into a list box; with neither a box nor a list the count is not stored.
    HWND box = CreateWindowExW(0, u"ListBox", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    int16_t count = 0;
    ListFunctionTemplates(report->pool, box, 1, &count, nullptr);
    EXPECT_EQ(SendMessageW(box, LB_GETCOUNT, 0, 0), kFunctionTemplateCount);
    char16_t text[64] = {};
    SendMessageW(box, LB_GETTEXT, 13, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(U8(text), "count( #x for group 1 )");
    DestroyWindow(box);
    count = 5;
    ListFunctionTemplates(report->pool, nullptr, 0, &count, nullptr);
    EXPECT_EQ(count, 5);
}

// A positive message is a number in the library's message table. For a valid filter -1 stands for
// an empty error text, so the check has to clear the filler put in the buffer.
struct FilterCase {
    const char16_t* text;
    int valid;
    int message;  // 0: the compiler's own text (not empty)
};

TEST_F(InfoTest, FilterVerification) {
    const FilterCase cases[] = {
        {u"id > 2", 1, -1},
        {u"name = 'Bo' and amount < 10", 1, -1},
        {u"sum(amount for all) > 0", 0, 9},
        {u"amount + 1", 0, 96},
        {u"name", 0, 96},
        {u"id >", 0, 0},
        {u"nosuchcolumn > 1", 0, 0},
        {u"   ", 0, 8},
    };
    // Counted before the first name table is built. Each pass frees its own table, so the counts
    // match only when the verification gives back what it took, on failing expressions as well.
    size_t blocksBefore = shPoolGetStats(report->pool).blocks;
    for (const FilterCase& c : cases) {
        ExprNameTable* names = BuildVerifyNameTable(report, report->pool, nullptr);
        ASSERT_NE(names, nullptr);
        names->text = c.text;
        char16_t error[256] = u"untouched";
        EXPECT_EQ(VerifyFilterExpression(names, error), c.valid) << U8(c.text);
        std::string expected = c.message > 0 ? U8(shFindMessage(unsigned(c.message))) : "";
        if (c.message != 0) {
            EXPECT_EQ(U8(error), expected) << U8(c.text);
        } else {
            EXPECT_NE(error[0], 0) << U8(c.text);
        }
        FreeExprNameTable(names);
    }
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocksBefore);  // the check leaves no block behind
}

// The slots keep two answers apart: the return value tells whether the call was served, and the
// output parameters hold the outcome. A rejected filter therefore returns 1 with ok at 0, while a
// null report, buffer or connection returns 0.
TEST_F(InfoTest, ExternalSlotsOfTheTools) {
    lvExternalFunctions* ext = CreateExternalFunctions();
    ASSERT_NE(ext, nullptr);
    const lvExternalFunctionsSlots& s = *ext->slots;

    int32_t ok = -1;
    char16_t error[64] = {};
    EXPECT_EQ(s.VerifyFilterExpression(ext, report, u"sum(amount for all) > 0", &ok, error, 64), 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(U8(error), "Expression cannot contain an aggregate function.");
    EXPECT_EQ(s.VerifyFilterExpression(ext, report, u"amount", &ok, error, 64), 1);
    EXPECT_EQ(U8(error), "Expression does not evaluate to true/false.");
    EXPECT_EQ(s.VerifyFilterExpression(ext, report, u"day > 1", &ok, error, 64), 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(s.VerifyFilterExpression(ext, nullptr, u"id > 1", &ok, error, 64), 0);

    // The TAB-joined templates; a negative scope counts as 0.
    int32_t length = 0;
    EXPECT_EQ(s.GetFunctionTemplatesLength(ext, -2, &length), 1);
    // The length leaves out the terminating null, hence the extra element here and length + 1 in
    // the next call.
    std::vector<char16_t> all(size_t(length) + 1);
    EXPECT_EQ(s.GetFunctionTemplates(ext, -2, all.data(), length + 1), 1);
    std::u16string joined(all.data());
    EXPECT_EQ(int32_t(joined.size()), length);
    EXPECT_NE(joined.find(u"avg( #x for all )\tbitmap ( s )"), std::u16string::npos);
    EXPECT_EQ(joined.substr(joined.size() - 9), u"year( d )");
    // The first two templates take 8 and 9 characters, 18 with the TAB and 19 with the terminator,
    // so they fit in 20. The next one does not and is left out whole rather than cut. At size 8
    // even the first lacks room for its terminator, and the result is an empty text with a return
    // of 1.
    char16_t small[20];
    EXPECT_EQ(s.GetFunctionTemplates(ext, 0, small, 20), 1);
    EXPECT_EQ(U8(small), "abs( x )\tacos( x )");
    EXPECT_EQ(s.GetFunctionTemplates(ext, 0, small, 8), 1);
    EXPECT_EQ(U8(small), "");  // the first does not fit
    EXPECT_EQ(s.GetFunctionTemplates(ext, 0, nullptr, 8), 0);

    ComRegisterLive(ComLiveKind::connection, db);  // as the transaction interface hands it out
    const lvSelectArgument args[] = {{u"lo", selArgNumber}};
    const lvSelectArgumentList list{1, args};
    char16_t* text = nullptr;
    int16_t index = 0;
    EXPECT_EQ(s.ParseSelectTop(ext, db, u"SELECT id FROM t WHERE id > :lo", nullptr, &list, &index, &text), 1);
    EXPECT_EQ(U8(text), "SELECT id FROM t WHERE id > 0");
    EXPECT_EQ(index, -1);
    EXPECT_EQ(s.HeapFreeIfSet(ext, db, text), 1);
    // text still holds the pointer just freed, so null afterwards shows that the slot clears its
    // output even when it refuses the call.
    EXPECT_EQ(s.ParseSelectTop(ext, nullptr, u"SELECT 1", nullptr, nullptr, &index, &text), 0);
    EXPECT_EQ(text, nullptr);

    // A library that is not there: an empty list, given back with HeapFree.
    lvTextList* dependencies = reinterpret_cast<lvTextList*>(1);
    EXPECT_EQ(s.ListReportDependencies(ext, db, nullptr, u"lib.lxl", u"d_x", &dependencies), 1);
    ASSERT_NE(dependencies, nullptr);
    EXPECT_EQ(dependencies->count, 0);
    EXPECT_EQ(s.HeapFree(ext, db, dependencies), 1);
    ComUnregisterLive(ComLiveKind::connection, db);
    s.Release(ext);
}

}  // namespace

class DependencyTest : public ReportTest {};

TEST_F(DependencyTest, FilesOfDropDownReports) {
    Open(u"", u"column(name=id_col band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" "
              u"ddlx.name=d_dept ddlx.datacolumn=id ddlx.displaycolumn=name)\n"
              u"column(name=name_col band=header id=2 x=\"0\" y=\"0\" height=\"16\" width=\"40\" "
              u"ddlx.name=d_names ddlx.datacolumn=id ddlx.displaycolumn=name)\n"
              u"compute(name=c band=summary x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"sum(amount for all)\")\n");
    // The detail column is written first in the source, yet its report comes second, because the
    // walk goes by band. The computed field adds nothing, and .lxo is appended to the names the
    // columns give.
    shList* list = ListInstanceDependencies(report, report->pool, nullptr);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (void* text = shListFirst(list); text != nullptr; text = shListNext(list)) {
        names.push_back(U8(static_cast<char16_t*>(text)));
        shPoolFree(report->pool, text);
    }
    shListDestroy(list);
    // Header bands come before the detail band.
    EXPECT_EQ(names, (std::vector<std::string>{"d_names.lxo", "d_dept.lxo"}));
}

// A report object of a library names the files it needs once it is loaded
// from there; an object the library does not hold names none.
TEST_F(DependencyTest, FilesOfALibraryObject) {
    Open(u"", u"column(name=id_col band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" "
              u"ddlx.name=d_dept ddlx.datacolumn=id ddlx.displaycolumn=name)\n");
    std::u16string library = Path(u"deps.lxl");
    // Stored as sales.lxo but asked for as sales below, so the lookup has to supply the extension
    // itself.
    ASSERT_EQ(lxSaveLibrary(report, library.c_str(), u"sales.lxo"), 1);
    auto names = [&](const char16_t* object) {
        std::vector<std::string> out;
        shList* list = ListReportDependencies(report->pool, nullptr, library.c_str(), object);
        EXPECT_NE(list, nullptr);
        // EXPECT_NE records the failure and goes on, so a null list needs its own way out before
        // the walk. ASSERT_NE cannot stand here, since it returns without a value.
        if (list == nullptr) return out;
        for (void* text = shListFirst(list); text != nullptr; text = shListNext(list)) {
            out.push_back(U8(static_cast<char16_t*>(text)));
            shPoolFree(report->pool, text);
        }
        shListDestroy(list);
        return out;
    };
    EXPECT_EQ(names(u"sales"), (std::vector<std::string>{"d_dept.lxo"}));
    EXPECT_TRUE(names(u"other").empty());

    // Through the external interface: a list the host walks and gives back.
    lvExternalFunctions* ext = CreateExternalFunctions();
    ASSERT_NE(ext, nullptr);
    ComRegisterLive(ComLiveKind::connection, db);
    for (const char16_t* object : {u"sales", u"other"}) {
        lvTextList* list = nullptr;
        ASSERT_EQ(ext->slots->ListReportDependencies(ext, db, nullptr, library.c_str(), object, &list), 1);
        ASSERT_NE(list, nullptr);
        std::vector<std::string> got;
        // Here the host only reads the items; a single HeapFree takes back the list, unlike the
        // shList above, whose texts are freed one by one.
        for (int32_t i = 0; i < list->count; ++i) got.push_back(U8(list->items[i]));
        EXPECT_EQ(got, names(object));
        EXPECT_EQ(ext->slots->HeapFree(ext, db, list), 1);
        EXPECT_EQ(ext->slots->HeapFree(ext, db, list), 1);  // given back twice: ignored
    }
    lvTextList* none = reinterpret_cast<lvTextList*>(1);
    EXPECT_EQ(ext->slots->ListReportDependencies(ext, nullptr, nullptr, library.c_str(), u"sales", &none), 0);
    EXPECT_EQ(none, nullptr);
    ComUnregisterLive(ComLiveKind::connection, db);
    ext->slots->Release(ext);
}

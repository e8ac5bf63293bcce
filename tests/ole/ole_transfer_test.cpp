// Rows handed to an object's server: the lines of a target per row or per
// group (rows sorted by the groupby list, aggregates over each group), and
// the hand-over to a fake server that plays a chart, a word processor, a
// spreadsheet filled or sized by automation, or an object that refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "objects/ole_gob.h"
#include "ole/ole_transfer.h"
#include "platform/com/global_memory.h"
#include "platform/com/istorage.h"
#include "platform/com/ole_object.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

// A sheet's cells as automation puts them: (row, column) -> text or number.
class FakeSheet final : public IDispatch {
public:
    // Rows and columns count from 1. A second put to the same cell replaces the text, so the
    // number of cells can be smaller than the number of puts.
    std::map<std::pair<int32_t, int32_t>, std::u16string> cells;
    int refusePutAfter = -1;  // refuse the put that follows so many
    int puts = 0;
    // The count starts at the test's own reference. Release only counts and does not delete, since
    // the object is a member of a server on the stack, and the test can still read the count after
    // the hand-over.
    int refs = 1;

    HRESULT QueryInterface(const ComIid&, void** out) override {
        *out = nullptr;
        return comNoInterface;
    }
    uint32_t AddRef() override { return uint32_t(++refs); }
    uint32_t Release() override { return uint32_t(--refs); }
    HRESULT GetTypeInfoCount(uint32_t*) override { return comNotImplemented; }
    HRESULT GetTypeInfo(uint32_t, uint32_t, IUnknown**) override { return comNotImplemented; }
    HRESULT GetIDsOfNames(const ComIid*, const char16_t* const* names, uint32_t, uint32_t, int32_t* ids) override {
        if (std::u16string(names[0]) != u"Cells") return dispUnknownName;
        // The id is arbitrary, but Invoke accepts this member only, so the caller has to pass on
        // what it was given here.
        ids[0] = 7;
        return comOk;
    }
    HRESULT Invoke(int32_t member, const ComIid*, uint32_t locale, uint16_t flags, DISPPARAMS* p, VARIANT*,
                   EXCEPINFO*, uint32_t*) override {
        // A property put in automation carries the new value as its one named argument,
        // dispidPropertyPut. With the row and the column that makes three arguments, of which one
        // is named.
        if (member != 7 || locale != 2048 || flags != dispatchPropertyPut || p->argCount != 3 || p->namedCount != 1 ||
            p->named[0] != dispidPropertyPut)
            return dispBadParamCount;
        // Only accepted puts are counted. With refusePutAfter = 4 the first four succeed, and the
        // fifth and later ones fail without touching the cells.
        if (refusePutAfter >= 0 && puts >= refusePutAfter) return comFail;
        ++puts;
        // Automation passes arguments last first: args[0] is the new value, args[1] the column and
        // args[2] the row.
        const VARIANT& v = p->args[0];
        // Strings and 32-bit integers are both kept as text so that one map can hold them. A value
        // of another type is stored as "-1", which stands out against the expected texts.
        std::u16string text = v.vt == vtBstr ? std::u16string(ComStrView(v.bstrVal))
                                             : text16::FromUtf8(std::to_string(v.vt == vtI4 ? v.lVal : -1));
        cells[{p->args[2].lVal, p->args[1].lVal}] = text;
        return comOk;
    }
};

// One server: the data object and the embedded object, with automation.
class FakeServer final : public IDataObject, public IOleObject, public IDispatch {
public:
    // Left empty, GetUserType fails, which is how a test plays an object without a type name.
    std::u16string userType;
    ComIid classId{};
    bool headings = false;      // answers the headings interface...
    bool wantsHeadings = false; // ...wanting them
    bool noOleObject = false;
    HRESULT setDataAnswer = comOk;
    HRESULT sizeAnswer = comOk;
    FakeSheet sheet;
    uint16_t format = 0;
    std::string block;
    int updates = 0;
    // This starts at the one reference the caller holds. OleTransferData releases that one as well
    // as those it took itself, so a balanced hand-over ends at 0, not at 1.
    int refs = 1;
    // Arguments are listed in the order received, which is last first; one that is not a 32-bit
    // integer is listed as -1.
    std::vector<std::pair<std::u16string, std::vector<int32_t>>> calls;  // name, long arguments
    double sizedValue = 0;

    class Headings final : public IOleTransferHeadings {
    public:
        FakeServer* owner = nullptr;
        HRESULT QueryInterface(const ComIid&, void** out) override {
            *out = nullptr;
            return comNoInterface;
        }
        // The answers are fixed because this block is a member of its server and lives exactly as
        // long; no count decides its lifetime. Range below does the same.
        uint32_t AddRef() override { return 2; }
        uint32_t Release() override { return 1; }
        int32_t WantsHeadings() override { return owner->wantsHeadings ? 1 : 0; }
    } headingsBlock;

    // The range "Cells" gives when it is sized: its "Value" takes 99.0.
    class Range final : public IDispatch {
    public:
        FakeServer* owner = nullptr;
        HRESULT QueryInterface(const ComIid&, void** out) override {
            *out = nullptr;
            return comNoInterface;
        }
        uint32_t AddRef() override { return 2; }
        uint32_t Release() override { return 1; }
        HRESULT GetTypeInfoCount(uint32_t*) override { return comNotImplemented; }
        HRESULT GetTypeInfo(uint32_t, uint32_t, IUnknown**) override { return comNotImplemented; }
        HRESULT GetIDsOfNames(const ComIid*, const char16_t* const* names, uint32_t, uint32_t, int32_t* ids) override {
            ids[0] = 3;
            return std::u16string(names[0]) == u"Value" ? comOk : dispUnknownName;
        }
        HRESULT Invoke(int32_t, const ComIid*, uint32_t, uint16_t flags, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                       uint32_t*) override {
            // Sizing has to be a property put of one double. An integer 99 would be turned down
            // with a type mismatch.
            if (flags != dispatchPropertyPut || p->argCount != 1 || p->args[0].vt != vtR8) return dispTypeMismatch;
            // The value is noted before the answer is given, so it is recorded even when
            // sizeAnswer makes the server refuse.
            owner->sizedValue = p->args[0].dblVal;
            return owner->sizeAnswer;
        }
    } range;

    // Both inner objects point back at this server. A copied FakeServer would have inner objects
    // still reporting to the original, so tests create each one in place.
    FakeServer() {
        headingsBlock.owner = this;
        range.owner = this;
    }

    // The casts matter: each interface base has its own method table, and a void pointer has to
    // hold the address of the one asked for. The automation interface is answered whatever the
    // user type is, so its presence alone does not mark a spreadsheet. With noOleObject set,
    // asking for the embedded object fails like an unknown interface.
    HRESULT QueryInterface(const ComIid& iid, void** out) override {
        *out = nullptr;
        if (iid == comIidOleObject && !noOleObject) *out = static_cast<IOleObject*>(this);
        if (iid == comIidDispatch) *out = static_cast<IDispatch*>(this);
        if (iid == comIidTransferHeadings && headings) *out = &headingsBlock;
        if (*out == nullptr) return comNoInterface;
        ++refs;
        return comOk;
    }
    uint32_t AddRef() override { return uint32_t(++refs); }
    uint32_t Release() override { return uint32_t(--refs); }

    // The data object.
    HRESULT GetData(const FORMATETC*, STGMEDIUM*) override { return comNotImplemented; }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return comNotImplemented; }
    HRESULT QueryGetData(const FORMATETC*) override { return comNotImplemented; }
    HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) override { return comNotImplemented; }
    HRESULT SetData(const FORMATETC* f, STGMEDIUM* m, int32_t release) override {
        // Zero means that the caller keeps the storage medium and frees it afterwards. The text
        // therefore has to be copied out before returning, and the handle must not be kept.
        EXPECT_EQ(release, 0);
        EXPECT_EQ(f->tymed, tymedHGlobal);
        EXPECT_EQ(f->lindex, -1);
        EXPECT_EQ(f->dwAspect, dvaspectContent);
        format = f->cfFormat;
        const char* text = static_cast<const char*>(GlobalLock(m->hGlobal));
        // The copy ends at the first zero byte, so the block has to be a terminated string. Format
        // and text are stored before the answer is given, whatever setDataAnswer says.
        block = text != nullptr ? std::string(text) : std::string();
        GlobalUnlock(m->hGlobal);
        return setDataAnswer;
    }
    HRESULT EnumFormatEtc(uint32_t, IEnumFORMATETC**) override { return comNotImplemented; }
    HRESULT DAdvise(const FORMATETC*, uint32_t, IAdviseSink*, uint32_t*) override { return comNotImplemented; }
    HRESULT DUnadvise(uint32_t) override { return comNotImplemented; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return comNotImplemented; }

    // The embedded object.
    HRESULT SetClientSite(IUnknown*) override { return comOk; }
    HRESULT GetClientSite(IUnknown**) override { return comNotImplemented; }
    HRESULT SetHostNames(const char16_t*, const char16_t*) override { return comOk; }
    HRESULT Close(uint32_t) override { return comOk; }
    HRESULT SetMoniker(uint32_t, IUnknown*) override { return comNotImplemented; }
    HRESULT GetMoniker(uint32_t, uint32_t, IUnknown**) override { return comNotImplemented; }
    HRESULT InitFromData(IDataObject*, int32_t, uint32_t) override { return comNotImplemented; }
    HRESULT GetClipboardData(uint32_t, IDataObject**) override { return comNotImplemented; }
    HRESULT DoVerb(int32_t, const MSG*, IUnknown*, int32_t, void*, const int32_t*) override { return comOk; }
    HRESULT EnumVerbs(IUnknown**) override { return comNotImplemented; }
    HRESULT Update() override {
        ++updates;
        return comOk;
    }
    HRESULT IsUpToDate() override { return comOk; }
    HRESULT GetUserClassID(ComIid* out) override {
        *out = classId;
        return comOk;
    }
    // The string is allocated as COM task memory because the caller is the one to free it, as COM
    // requires for strings handed out this way.
    HRESULT GetUserType(uint32_t form, char16_t** out) override {
        EXPECT_EQ(form, userClassTypeFull);
        *out = userType.empty() ? nullptr : ComTaskStrDup(userType);
        return userType.empty() ? comFail : comOk;
    }
    HRESULT SetExtent(uint32_t, const ComSize*) override { return comOk; }
    HRESULT GetExtent(uint32_t, ComSize*) override { return comNotImplemented; }
    HRESULT Advise(IUnknown*, uint32_t*) override { return comNotImplemented; }
    HRESULT Unadvise(uint32_t) override { return comNotImplemented; }
    HRESULT EnumAdvise(IUnknown**) override { return comNotImplemented; }
    HRESULT GetMiscStatus(uint32_t, uint32_t*) override { return comNotImplemented; }
    HRESULT SetColorScheme(const void*) override { return comNotImplemented; }

    // Automation on the object: "Cells" (sizing) and "ActiveSheet".
    HRESULT GetTypeInfoCount(uint32_t*) override { return comNotImplemented; }
    HRESULT GetTypeInfo(uint32_t, uint32_t, IUnknown**) override { return comNotImplemented; }
    HRESULT GetIDsOfNames(const ComIid*, const char16_t* const* names, uint32_t, uint32_t, int32_t* ids) override {
        std::u16string name = names[0];
        // An unknown name leaves -1 as the id, and the next line turns that into the error.
        ids[0] = name == u"Cells" ? 1 : name == u"ActiveSheet" ? 2 : -1;
        return ids[0] < 0 ? dispUnknownName : comOk;
    }
    HRESULT Invoke(int32_t member, const ComIid*, uint32_t, uint16_t flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO*, uint32_t*) override {
        std::vector<int32_t> args;
        for (uint32_t i = 0; i < p->argCount; ++i) args.push_back(p->args[i].vt == vtI4 ? p->args[i].lVal : -1);
        // The call is recorded before its flags are checked, so a call that ends in
        // dispMemberNotFound is in the list too.
        calls.emplace_back(member == 1 ? u"Cells" : u"ActiveSheet", args);
        // Cells takes arguments and so has to be asked for as method and property get together,
        // while ActiveSheet below accepts a plain property get only.
        if (member == 1 && flags == (dispatchMethod | dispatchPropertyGet)) {
            result->vt = vtDispatch;
            result->pdispVal = &range;
            return comOk;
        }
        if (member == 2 && flags == dispatchPropertyGet) {
            // An interface handed out in a result carries a reference that the receiver must
            // release. The range above needs none because it does not count.
            sheet.AddRef();
            result->vt = vtDispatch;
            result->pdispVal = &sheet;
            return comOk;
        }
        return dispMemberNotFound;
    }
};

constexpr ComIid kWorksheet = MakeComIid(0x00020820, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
// The last test writes this same id as a registry key in upper case with braces, so the two have
// to be changed together.
constexpr ComIid kOtherSheet = MakeComIid(0x1b2c3d4e, 0x5f60, 0x7182, {0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9, 0x0a});

// Ten rows in three departments, not in department order.
const char16_t* const kReport =
    u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=60)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=dept dbname=\"dept\") column=(type=long name=x dbname=\"x\")\n"
    u" column=(type=char(10) name=who dbname=\"who\"))\n"
    u"ole(band=header name=chart x=\"0\" y=\"0\" width=\"40\" height=\"40\" %TARGET%)\n"
    u"data(\"b\", 1, \"Ann\", \"a\", 2, \"Bo\", \"c\", 4, \"Cy\", \"a\", 8, \"Di\", \"b\", 16, \"Ed\",\n"
    u" \"c\", 32, \"Flo\", \"a\", 64, \"Gus\", \"b\", 128, \"Hal\", \"c\", 256, \"Ida\", \"a\", 512, 'Jo \"J\"')\n";

class OleTransfer : public ::testing::Test {
protected:
    // This also covers a test that stopped at a fatal assertion halfway. A test that destroys the
    // instance itself has to set the pointer back to null.
    void TearDown() override {
        if (in != nullptr) lxDestroyInstance(in);
    }
    // Compiles the report with the given target clause and runs its setup without a window. It
    // returns null when compiling fails or the report does not hold exactly one object. Fatal
    // assertions need a function returning void, so each caller has to check the pointer itself.
    // The instance is stored in the fixture, replacing the pointer there, so an earlier one must
    // be destroyed first.
    OleGobDefinition* Load(const std::u16string& target) {
        std::u16string source = kReport;
        // The 8 is the length of the %TARGET% marker.
        source.replace(source.find(u"%TARGET%"), 8, target);
        char16_t error[256] = {};
        in = lxCompile(source.c_str(), error, nullptr, 0);
        EXPECT_NE(in, nullptr) << text16::ToUtf8(error);
        if (in == nullptr) return nullptr;
        EXPECT_NE(RunWindowlessSetup(in), 0);
        EXPECT_EQ(GetRowCount(in->tableData, bufferPrimary), 10);
        std::vector<OleGobDefinition*> objects = ReportOleObjects(in);
        return objects.size() == 1 ? objects[0] : nullptr;
    }
    // Flattens each line to one string so that a mismatch is easy to read: values are joined by a
    // bar and numbers get a trailing #, as in "Ann|1#". The bar is added only when something
    // precedes it, so an empty first text would leave none.
    static std::vector<std::string> Texts(const std::vector<OleTransferLine>& lines) {
        std::vector<std::string> out;
        for (const OleTransferLine& line : lines) {
            std::string text;
            for (const OleTransferValue& v : line) text += (text.empty() ? "" : "|") + text16::ToUtf8(v.text) + (v.number ? "#" : "");
            out.push_back(text);
        }
        return out;
    }
    LXInstance* in = nullptr;
};

TEST_F(OleTransfer, LinesArePerRowOrPerGroupOfTheGroupByListInItsOrder) {
    struct Case {
        const char16_t* target;
        bool aggregate;
        std::vector<std::string> lines;
    };
    // The rows begin with department b, so the order a, b, c in the aggregate cases proves the
    // sorting, and the second case proves that a groupby alone leaves the rows as they were. In
    // the last case group a has the four values 2, 8, 64 and 512, which gives count 4 and minimum
    // 2.
    const Case cases[] = {
        // No groupby: one line a row, in the rows' order, numbers marked.
        {u"target=\"who, x\"", false,
         {"Ann|1#", "Bo|2#", "Cy|4#", "Di|8#", "Ed|16#", "Flo|32#", "Gus|64#", "Hal|128#", "Ida|256#", "Jo \"J\"|512#"}},
        // A groupby without an aggregate still gives one line a row.
        {u"groupby=\"dept\" target=\"dept, x\"", false,
         {"b|1#", "a|2#", "c|4#", "a|8#", "b|16#", "c|32#", "a|64#", "b|128#", "c|256#", "a|512#"}},
        // Groupby with an aggregate: one line a group, in groupby order, the
        // sum over the group's rows.
        {u"groupby=\"dept\" target=\"dept, sum(x for object)\"", true, {"a|586#", "b|145#", "c|292#"}},
        {u"groupby=\"dept\" target=\"dept, count(x for object), min(x for object)\"", true,
         {"a|4#|2#", "b|3#|1#", "c|3#|4#"}},
    };
    for (const Case& c : cases) {
        OleGobDefinition* object = Load(c.target);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(OleTransferAggregateMode(object), c.aggregate) << text16::ToUtf8(c.target);
        EXPECT_EQ(Texts(OleTransferLines(in, object)), c.lines) << text16::ToUtf8(c.target);
        // Each case compiles a report of its own, and Load would overwrite the pointer to this
        // one. Clearing it afterwards keeps TearDown from destroying the same instance twice if
        // the next Load fails.
        lxDestroyInstance(in);
        in = nullptr;
    }
}

TEST_F(OleTransfer, EachKindOfServerGetsItsBlockAndARefusalGivesMinusEight) {
    OleGobDefinition* object = Load(u"target=\"who, x\"");
    ASSERT_NE(object, nullptr);
    // A chart server: an empty first line, texts quoted, numbers bare.
    FakeServer chart;
    // The class id stays all zero, so the user type is what the server can be recognised by.
    chart.userType = u"Microsoft Graph Chart";
    EXPECT_EQ(OleTransferData(in, nullptr, object, &chart), 0);
    EXPECT_EQ(chart.format, cfText);
    // The 25 characters cover the empty line, two whole rows and the third up to its number.
    // Values are parted by tabs and lines end in CR LF.
    EXPECT_EQ(chart.block.substr(0, 25), "\r\n\"Ann\"\t1\r\n\"Bo\"\t2\r\n\"Cy\"\t4");
    // A quote inside a text is doubled within the outer quotes, so Jo "J" is sent as "Jo ""J""".
    // The number after the tab stays bare.
    EXPECT_NE(chart.block.find("\"Jo \"\"J\"\"\"\t512\r\n"), std::string::npos);
    EXPECT_EQ(chart.updates, 1);
    EXPECT_EQ(chart.refs, 0);  // every reference given back, and the caller's one released
    // An object that asks for headings through its own interface.
    FakeServer headed;
    headed.userType = u"Microsoft Graph Chart";
    headed.headings = headed.wantsHeadings = true;
    EXPECT_EQ(OleTransferData(in, nullptr, object, &headed), 0);
    // A search limited to position 0 that finds the text there is a test for a prefix. The
    // headings take the place of the empty line that the chart above received.
    EXPECT_EQ(headed.block.rfind("\"who\"\t\"", 0), 0u) << headed.block.substr(0, 30);
    EXPECT_NE(headed.block.find("x\"\r\n\"Ann\"\t1\r\n"), std::string::npos) << headed.block.substr(0, 30);
    // A word processor: the RTF table in the "Rich Text Format" format.
    FakeServer word;
    word.userType = u"Microsoft Word Document";
    EXPECT_EQ(OleTransferData(in, nullptr, object, &word), 0);
    // The rich text format is registered by name and has no fixed number to compare with, so the
    // test only makes sure that it is not plain text.
    EXPECT_NE(word.format, cfText);
    EXPECT_EQ(word.block.rfind("{\\rtf1\\ansi ", 0), 0u);
    // In RTF \cellx gives the right edge of a cell, so the second column is 2657 - 1157 = 1500
    // twips wide. The values go in without the quotes and tabs of the plain text block.
    EXPECT_NE(word.block.find("\\cellx1157 \\cellx2657 \\pard\\plain \\intbl \\f4\\fs20 Ann\\cell 1\\cell "),
              std::string::npos);
    // Refusals: no embedded-object interface, no user type, a refused block.
    FakeServer noObject;
    noObject.noOleObject = true;
    noObject.userType = u"Anything";
    // The user type is set here, so the absent interface is the only reason for the refusal. The
    // caller's reference is released on this path too, as the count of 0 further down shows.
    EXPECT_EQ(OleTransferData(in, nullptr, object, &noObject), -8);
    EXPECT_TRUE(noObject.block.empty());
    FakeServer noType;
    // The default server has an empty user type, so its GetUserType fails.
    EXPECT_EQ(OleTransferData(in, nullptr, object, &noType), -8);
    FakeServer refused;
    refused.userType = u"Anything";
    refused.setDataAnswer = comFail;
    EXPECT_EQ(OleTransferData(in, nullptr, object, &refused), -8);
    // Update is called only for a server that took the block; the chart above got exactly one
    // call.
    EXPECT_EQ(refused.updates, 0);
    EXPECT_EQ(refused.refs, 0);
    EXPECT_EQ(noObject.refs, 0);
    EXPECT_EQ(OleTransferData(in, nullptr, object, nullptr), -8);
}

TEST_F(OleTransfer, SpreadsheetsAreFilledOrSizedByAutomation) {
    OleGobDefinition* object = Load(u"target=\"who, x\"");
    ASSERT_NE(object, nullptr);
    // The worksheet class: 137 in the last cell, then every row's values as
    // texts; nothing handed over as a block.
    FakeServer sheet;
    sheet.userType = u"Microsoft Excel Worksheet";
    sheet.classId = kWorksheet;
    EXPECT_EQ(OleTransferData(in, nullptr, object, &sheet), 0);
    EXPECT_TRUE(sheet.block.empty());
    // Ten rows of two targets make 20 puts, and the 137 that goes in first makes 21. It lands in
    // row 10, column 2, where the value 512 later replaces it, so only 20 cells remain.
    EXPECT_EQ(sheet.sheet.puts, 21);
    ASSERT_EQ(sheet.sheet.cells.size(), 20u);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. Looking up an absent cell this way would add an empty one, so the size is checked
    // before.
    EXPECT_EQ((sheet.sheet.cells[{10, 2}]), u"512");  // 137 first, then row 10's x
    EXPECT_EQ((sheet.sheet.cells[{1, 1}]), u"Ann");
    EXPECT_EQ((sheet.sheet.cells[{10, 1}]), u"Jo \"J\"");
    // Back at 1, the count shows that the reference handed out by ActiveSheet was returned.
    EXPECT_EQ(sheet.sheet.refs, 1);
    // The first refused put ends the filling without an error.
    FakeServer stops;
    stops.userType = u"Microsoft Excel Worksheet";
    stops.classId = kWorksheet;
    stops.sheet.refusePutAfter = 4;
    EXPECT_EQ(OleTransferData(in, nullptr, object, &stops), 0);
    // Four accepted puts fill four different cells: the 137 in the last one and three values.
    // Filling stopped before anything could replace the 137.
    EXPECT_EQ(stops.sheet.cells.size(), 4u);
    // Another spreadsheet: sized through Cells(min(rows, 1000), min(targets,
    // 256)).Value = 99, then handed the text.
    FakeServer other;
    other.userType = u"Microsoft Excel 5.0 Worksheet";
    other.classId = kOtherSheet;
    EXPECT_EQ(OleTransferData(in, nullptr, object, &other), 0);
    // The single call shows that the sheet was sized only. Filling cell by cell would have asked
    // for ActiveSheet as well.
    ASSERT_EQ(other.calls.size(), 1u);
    EXPECT_EQ(other.calls[0].first, u"Cells");
    // Read in the usual order this is Cells(10, 2): ten rows and two targets, both below their
    // limits of 1000 and 256.
    EXPECT_EQ(other.calls[0].second, (std::vector<int32_t>{2, 10}));  // the last argument first
    EXPECT_EQ(other.sizedValue, 99.0);
    // Unlike the chart's block, this one starts with the first row and has no empty line before
    // it.
    EXPECT_EQ(other.block.substr(0, 9), "\"Ann\"\t1\r\n");
    // A sizing the sheet refuses: -8 and no block.
    FakeServer refuses;
    refuses.userType = u"Microsoft Excel Worksheet";
    refuses.classId = kOtherSheet;
    refuses.sizeAnswer = comFail;
    // Sizing comes before the hand-over, so a refused size ends the transfer with the block still
    // empty.
    EXPECT_EQ(OleTransferData(in, nullptr, object, &refuses), -8);
    EXPECT_TRUE(refuses.block.empty());
}

TEST_F(OleTransfer, ServersAreKnownByTheProgrammaticNameOfTheirClass) {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/lv-transfer-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/lorvantine.ini";
    setenv("LORVANTINE_INI", ini.c_str(), 1);
    // The reload makes the settings follow the changed variable. The registry store is a file in
    // the same directory, so the writes below stay inside the temporary folder.
    shSettingsReload();
    // The value name "@" stands for the key's default value, where COM keeps a class's
    // programmatic name. The lower-case spelling is accepted as a spreadsheet.
    ASSERT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\CLSID\\{1B2C3D4E-5F60-7182-93A4-B5C6D7E8F90A}\\ProgID", u"@",
                                u"excel.sheet.8"));
    // No user type is set, so only the name stored for the class can decide the answers.
    FakeServer server;
    server.classId = kOtherSheet;
    EXPECT_TRUE(OleTransferIsSpreadsheet(&server));
    EXPECT_FALSE(OleTransferIsWordProcessor(&server));
    // Writing over the same value changes both answers for the same server, so the name has to be
    // looked up again on each call and not remembered per class.
    ASSERT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\CLSID\\{1B2C3D4E-5F60-7182-93A4-B5C6D7E8F90A}\\ProgID", u"@",
                                u"Word.Document.12"));
    EXPECT_FALSE(OleTransferIsSpreadsheet(&server));
    EXPECT_TRUE(OleTransferIsWordProcessor(&server));
    server.classId = kWorksheet;  // a class without a name in the store
    // Even the worksheet class that the transfer fills cell by cell is not recognised here,
    // because this check goes by the stored name and there is none.
    EXPECT_FALSE(OleTransferIsSpreadsheet(&server));
    unsetenv("LORVANTINE_INI");
    // Reloading after the variable is gone takes later tests off the temporary files, and it has
    // to come before those are deleted.
    shSettingsReload();
    std::remove((std::string(dir) + "/lorvantine-registry.ini").c_str());
    std::remove(ini.c_str());
    // rmdir removes an empty directory only, so both files have to go first.
    rmdir(dir);
}

}  // namespace

// Every slot of the semantic and external interfaces called with a small
// report: a slot whose operation is built never answers "not available"
// (LV_NOT_AVAILABLE), and the slots still waiting for their operation are
// listed with the issue that will build it, each with the answer it gives
// until then. A slot that becomes wired changes its answer, so the table
// must follow; a slot added to an interface without a row fails the
// coverage check.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "lorvantine.h"
#include "lorvantine_interfaces.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// The report the slot rows run against, and their literal arguments depend on it. Columns are
// numbered in table order: 1 is id, 2 is name, 3 is amount. The nine data values fill three rows:
// (1, Ann, 2.5), (2, Bo, null) and (3, null, 7). So row 2 column 3 is a null cell, name has one
// code table entry, and twice is a computed field outside the three columns. The ~t in the text is
// no C++ escape; it reaches the report compiler as two characters. Changing a name, a row or the
// column order changes what the rows below ask.
constexpr const char16_t* kSmallReport =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"summary(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\" key=yes)\n"
    u" column=(type=char(10) name=name dbname=\"t.name\" values=\"Ann~tA/\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\"))\n"
    u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=10)\n"
    u"column(band=detail id=2 name=name_obj x=\"50\" y=\"0\" height=\"16\" width=\"60\" tabsequence=20)\n"
    u"compute(band=detail name=twice expression=\"amount * 2\" x=\"120\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"data(1, \"Ann\", 2.5, 2, \"Bo\", null, 3, null, 7)\n";

// One fresh report per call, held by a window in window long 0 for the
// slots that take a handle.
struct Walk {
    // Both interface objects are created in the constructor and given back through their own
    // Release slot in the destructor. A row calls a slot by taking the function from the table and
    // passing the object again as first argument, since the table holds plain function pointers
    // without an implicit this.
    lvSemanticFunctions* sem = nullptr;
    lvExternalFunctions* ext = nullptr;
    // Owned by the Walk, but a row may end its life early: the DestroyInstance row hands this very
    // pointer to the slot. That is why the destructor checks it before use. It is null when the
    // compile failed, and Walkthrough stops in that case.
    LXInstance* report = nullptr;
    HWND window = nullptr;
    // Shared output buffer for the slots that write text; the rows pass its length, 64, as the
    // capacity, so both numbers must change together. It starts zero-filled, so a row can read its
    // first character even if the slot wrote nothing.
    char16_t text[64] = {};
    // Target of the out pointer that WithOut hands to a slot. WithOut overwrites it before its
    // call, so the initial 0 is never mistaken for an answer there.
    int32_t out = 0;

    // Builds the whole setting for one slot call: window class, both interfaces, host context,
    // compiled and set up report, and a window that carries the report. Failures are reported with
    // EXPECT, because a fatal gtest assertion returns from the function and can't be used in a
    // constructor; Walkthrough therefore tests the report once more before it calls a slot.
    Walk() {
        // A function-local static runs its initializer once per process, while a Walk is built for
        // each slot. Registering the same class name a second time would fail, so the registration
        // must not be repeated with each Walk.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            // Reserves eight extra bytes in each window of this class, enough for one 64-bit
            // pointer at offset 0. Without them the SetWindowLongPtrW call at index 0 below would
            // have no place to store the report.
            wc.cbWndExtra = 8;
            wc.hInstance = lxModuleHandle();
            wc.lpszClassName = u"lv_slot_walk";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        sem = CreateSemanticFunctions();
        ext = CreateExternalFunctions();
        // The context belongs to the Walk and must live as long as any report compiled with it.
        // The member is declared after the destructor, but its default initializer still runs
        // before this body, so the assignment is not overwritten by the nullptr.
        LXHostContext* host = new LXHostContext{1};
        context = host;
        // Receives the compiler's message, which is printed only if the compile gives no report.
        // Zero-filled, so it reads as an empty string when nothing was written.
        char16_t error[256] = {};
        report = lxCompile(kSmallReport, error, host, 0);
        EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
        // Setup would be run on a null report without this test, since the EXPECT above records a
        // failure and carries on.
        if (report != nullptr) {
            EXPECT_EQ(RunWindowlessSetup(report), 1);
        }
        // A top-level window that is never shown. It serves the slots that take a handle instead
        // of a report, and it is the parent of the control windows made by the two
        // CreateControlWindow rows.
        window = CreateWindowExW(0, u"lv_slot_walk", u"", 0, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        // Ties the window to the report: the ByHandle slots get only the window, so this stored
        // pointer is their way to the instance. It has to be in place before a row runs.
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(report));
    }
    // Takes the setting apart in reverse: first the window that still holds the report's pointer,
    // then the report, then the interfaces, and last the host context the report was compiled
    // with. Deleting the context earlier would leave a live report with a dangling host pointer.
    ~Walk() {
        DestroyWindow(window);
        // A row can already have destroyed the report through a slot, and destroying it again
        // would free it twice. The check asks the instance registry about the pointer, so the
        // member doesn't have to be reset by the row that used it up.
        if (IsLiveInstance(report)) lxDestroyInstance(report);
        sem->slots->Release(sem);
        ext->slots->Release(ext);
        delete context;
    }
    // The destructor releases everything the members point to, so a copy would release the same
    // objects a second time. Rows take the Walk by reference for this reason.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    LXHostContext* context = nullptr;
};

// A row of a walk: the slot's place in its table, its name, the call (its
// outcome: the value stored through out, else what it returned), and for a
// slot that waits, the issue that builds its operation and the outcome
// until then.
struct Slot {
    // Position in the function table, counted in pointers from its start. CheckCoverage compares
    // these numbers with the range the table should have, and failure messages print them.
    size_t index;
    const char* name;
    // Runs the slot against a fresh Walk and reduces whatever it gives back to one int32_t. Each
    // row decides what that number is: a stored out value, the return value, a length, or 1 or 0
    // for whether a pointer came back.
    std::function<int32_t(Walk&)> call;
    // Zero marks a built operation, whose outcome may be anything but LV_NOT_AVAILABLE. Any other
    // value is the issue number and switches Walkthrough to an exact comparison with unbuilt.
    int waitsFor = 0;
    // Read only when waitsFor is not 0. Rows whose slot gives something else while it waits set it
    // themselves, as with the ending 54, 0 on the nested report rows.
    int32_t unbuilt = LV_NOT_AVAILABLE;
};

// Expands to two initializers, so one use fills both index and name of a Slot. The byte offset
// divided by the size of a pointer gives the place in the table: a member at byte 40 is slot 5
// with 8-byte pointers. This holds only while each table member is pointer-sized. The text after #
// is the member's name as written, so a renamed member can't keep an old label.
#define SEM(member) (offsetof(lvSemanticFunctionsSlots, member) / sizeof(void*)), #member
// The same pair for the external table. Using SEM for an external member would not compile unless
// both tables had a member of that name, and would then give an index into the wrong table.
#define EXT(member) (offsetof(lvExternalFunctionsSlots, member) / sizeof(void*)), #member

// The answer a slot gives: out when it stored one, else its result.
int32_t Stored(int32_t result, int32_t out, int32_t before) {
    // A changed out wins over the return value. With before at -424242, a call that returns 1 and
    // stores 0 gives 0, while a call that returns LV_NOT_AVAILABLE and stores nothing gives
    // LV_NOT_AVAILABLE. A slot that stored exactly the before value would count as having stored
    // nothing.
    return out != before ? out : result;
}

// Runs a call that takes an out pointer and picks its outcome with Stored. The callable gets the
// address of w.out and is expected to pass it on as the slot's last argument. It is called once
// and before WithOut returns, so rows may capture their locals by reference.
template <class F>
int32_t WithOut(Walk& w, F&& call) {
    // A marker unlikely to be a real answer. 0, 1 and -1 would not do, since a slot may well store
    // those and the store would then go unseen.
    constexpr int32_t kNone = -424242;
    w.out = kNone;
    // The call has its own statement so that w.out is read after it. Written inside the argument
    // list of Stored, the order would be unspecified and the marker could be read before the slot
    // stored its answer.
    int32_t result = call(&w.out);
    return Stored(result, w.out, kNone);
}

// Shortens the rows below, which name the slot table, the object and the report in nearly every
// call. It returns a reference into the live interface object, so it is valid only while the Walk
// exists.
const lvSemanticFunctionsSlots& Sem(Walk& w) {
    return *w.sem->slots;
}
// Counterpart of Sem for the external interface. Two rows of the semantic walk go through w.ext as
// well, or directly to its slots, when they need a field number.
const lvExternalFunctionsSlots& Ext(Walk& w) {
    return *w.ext->slots;
}

// Builds one row per slot of the semantic table. The order of rows has no effect on the results,
// since each row gets its own Walk; the index, not the position in this list, ties a row to its
// slot. The arguments are chosen so that a built operation can answer, and the values themselves
// are not compared with expected results except for rows that wait.
std::vector<Slot> SemanticSlots() {
    using S = lvSemanticFunctionsSlots;
    std::vector<Slot> slots = {
        {SEM(AcceptText), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).AcceptText(w.sem, w.report, o); }); }},
        {SEM(ClearValues), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ClearValues(w.sem, w.report, 2, o); }); }},
        {SEM(Compile), [](Walk& w) {
             // The outcome is whether an instance was made, not the return code. The new instance
             // is not held by the Walk, so the row has to destroy it; the Walk's own report is
             // untouched by this call.
             LXInstance* made = nullptr;
             Sem(w).Compile(w.sem, kSmallReport, w.text, &made);
             if (made == nullptr) return 0;
             lxDestroyInstance(made);
             return 1;
         }},
        {SEM(CreateFromResultSet), [](Walk& w) {
             // There is no result set to pass, so the first argument after the object is null.
             // WithOut reports the stored status and the made pointer isn't looked at.
             LXInstance* made = nullptr;
             return WithOut(w, [&](int32_t* o) { return Sem(w).CreateFromResultSet(w.sem, nullptr, w.report, nullptr, &made, o); });
         }},
        {SEM(CrosstabDialog), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).CrosstabDialog(w.sem, w.window, o); }); }},
        {SEM(DescribeByHandle), [](Walk& w) {
             // The slot sees only the window and must reach the report through the window long set
             // in the constructor. The outcome tells whether a text came back at all, not whether
             // it is the right position of id_obj.
             char16_t* answer = nullptr;
             Sem(w).DescribeByHandle(w.sem, w.window, u"id_obj.x", &answer);
             return answer != nullptr ? 1 : 0;
         }},
        {SEM(Describe), [](Walk& w) {
             char16_t* answer = nullptr;
             Sem(w).Describe(w.sem, w.report, u"id_obj.x", &answer);
             return answer != nullptr ? 1 : 0;
         }},
        {SEM(Find), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Find(w.sem, w.report, u"id = 2", 1, 3, o); }); }},
        {SEM(FindGroupChange), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).FindGroupChange(w.sem, w.report, 1, 1, o); }); }},
        {SEM(FindRequired), [](Walk& w) {
             // Row and column go in by address and start at 1, the first cell of the data. They
             // and the name are not part of the outcome, which WithOut takes from the separate
             // status.
             int32_t row = 1, column = 1;
             char16_t* name = nullptr;
             return WithOut(w, [&](int32_t* o) { return Sem(w).FindRequired(w.sem, w.report, 0, &row, &column, &name, 0, o); });
         }},
        {SEM(Reserved11), [](Walk& w) { return Sem(w).Reserved11(w.sem, w.report, 0, 0, 0); }},
        {SEM(Reserved12), [](Walk& w) { return Sem(w).Reserved12(w.sem, w.report, 0, 0); }},
        // The band under the pointer names a band, also where no object is.
        {SEM(GetBandAtPointer), [](Walk& w) {
             // The outcome is the code of the first character written. The buffer begins
             // zero-filled, so 0 means that no band name was stored, while any name gives a
             // nonzero number.
             Sem(w).GetBandAtPointer(w.sem, w.window, w.text, 64);
             return int32_t(w.text[0]);
         }},
        {SEM(GetObjectAtPointer), [](Walk& w) { return Sem(w).GetObjectAtPointer(w.sem, w.window, w.text, 64); }},
        {SEM(GetChild), [](Walk& w) {
             // The small report has no object called nested, so child stays null and the row gives
             // 0. That equals the unbuilt answer at the end of the row, which marks it as waiting
             // for issue 54. Once the operation exists, both numbers there have to be
             // reconsidered.
             LXInstance* child = nullptr;
             HWND childWindow = nullptr;
             Sem(w).GetChild(w.sem, w.report, u"nested", &child, &childWindow);
             return child != nullptr ? 1 : 0;
         }, 54, 0},
        {SEM(GetItemStatus), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemStatus(w.sem, w.report, 1, 0, 0, o); }); }},
        {SEM(GetNextModifiedByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetNextModifiedByHandle(w.sem, w.window, 0, 0, o); }); }},
        {SEM(GetNextModified), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetNextModified(w.sem, w.report, 0, 0, o); }); }},
        {SEM(GetSQLPreview), [](Walk& w) {
             // Here the return value itself is the outcome, and the text pointer serves only as a
             // valid place to store into.
             char16_t* text = nullptr;
             return Sem(w).GetSQLPreview(w.sem, w.report, &text);
         }},
        {SEM(GetUpdateStatus), [](Walk& w) {
             // Only the row number is given as outcome. It starts at 0, so 0 stands both for a
             // stored 0 and for a call that stored nothing; the buffer number is received but not
             // reported.
             int32_t row = 0, buffer = 0;
             Sem(w).GetUpdateStatus(w.sem, w.report, &row, &buffer);
             return row;
         }},
        {SEM(GetChanges), [](Walk& w) {
             // The length, not the return code, is the outcome. It starts at 0, and with an
             // unchanged report an empty result is a valid answer.
             void* bytes = nullptr;
             int32_t length = 0;
             Sem(w).GetChanges(w.sem, w.report, &bytes, 0, &length);
             return length;
         }},
        {SEM(GroupCalc), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GroupCalc(w.sem, w.report, o); }); }},
        {SEM(GetFullState), [](Walk& w) {
             // As in the GetChanges row, the length of the produced bytes stands for the answer.
             // GetFullStateBytes in the external walk asks for the state too, but is judged by its
             // stored status.
             void* bytes = nullptr;
             int32_t length = 0;
             Sem(w).GetFullState(w.sem, w.report, &bytes, &length);
             return length;
         }},
        {SEM(GetRowIdFromRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetRowIdFromRow(w.sem, w.report, 1, 0, o); }); }},
        {SEM(GetRowFromRowId), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetRowFromRowId(w.sem, w.report, 1, 0, o); }); }},
        {SEM(ModifyByHandle), [](Walk& w) {
             // The return value is the outcome and the answer text is not examined. The change
             // touches only this Walk's report, so id_obj has its old position again in the next
             // row.
             char16_t* answer = nullptr;
             return Sem(w).ModifyByHandle(w.sem, w.window, u"id_obj.x=2", &answer);
         }},
        {SEM(Modify), [](Walk& w) {
             char16_t* answer = nullptr;
             return Sem(w).Modify(w.sem, w.report, u"id_obj.x=2", &answer);
         }},
        {SEM(OleActivate), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).OleActivate(w.sem, w.report, 1, 1, 0, o); }); }},
        {SEM(ResetUpdate), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ResetUpdate(w.sem, w.report, o); }); }},
        {SEM(SetItemStatus), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetItemStatus(w.sem, w.report, 1, 0, 0, 0, o); }); }},
        {SEM(MoveObjectToBand), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).MoveObjectToBand(w.sem, w.report, u"twice", u"summary", 0, o); }); }},
        {SEM(SetSQLPreview), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetSQLPreview(w.sem, w.report, u"x", o); }); }},
        {SEM(ShareData), [](Walk& w) {
             // Sharing needs a second instance, which is compiled from the same source so that its
             // columns match those of the owner. It uses the Walk's host context and must be gone
             // before the Walk deletes that context. No error buffer is passed, because the same
             // source has already compiled in the constructor.
             LXInstance* other = lxCompile(kSmallReport, nullptr, w.context, 0);
             RunWindowlessSetup(other);
             // The outcome is copied into rc right away, since ShareDataOff on the next line
             // stores into the same w.out and would replace it.
             int32_t rc = WithOut(w, [&](int32_t* o) { return Sem(w).ShareData(w.sem, w.report, other, o); });
             // Ends the sharing while both reports still exist. Destroying the other report first
             // would leave this step to work on a share whose partner is gone.
             Sem(w).ShareDataOff(w.sem, w.report, &w.out);
             lxDestroyInstance(other);
             return rc;
         }},
        {SEM(ShareDataOff), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ShareDataOff(w.sem, w.report, o); }); }},
        {SEM(CancelRetrieve), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).CancelRetrieve(w.sem, w.report, o); }); }},
        {SEM(GetDBErrorText), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetDBErrorText(w.sem, w.report, w.text, 64, o); }); }},
        {SEM(GetDeletedCount), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetDeletedCount(w.sem, w.report, o); }); }},
        {SEM(DeleteRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).DeleteRow(w.sem, w.report, 1, 0, o); }); }},
        {SEM(DeleteRowSimple), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).DeleteRowSimple(w.sem, w.report, 1, o); }); }},
        {SEM(Filter), [](Walk& w) { return Sem(w).Filter(w.sem, w.report); }},
        {SEM(GetFilteredCount), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetFilteredCount(w.sem, w.report, o); }); }},
        {SEM(GetBorderStyle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetBorderStyle(w.sem, w.report, 1, o); }); }},
        {SEM(GetClickedColumn), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetClickedColumn(w.sem, w.report, o); }); }},
        {SEM(GetClickedRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetClickedRow(w.sem, w.report, o); }); }},
        {SEM(GetColumnByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetColumnByHandle(w.sem, w.window, o); }); }},
        {SEM(GetColumn), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetColumn(w.sem, w.report, o); }); }},
        {SEM(GetColumnName), [](Walk& w) {
             char16_t* name = nullptr;
             return Sem(w).GetColumnName(w.sem, w.report, &name);
         }},
        {SEM(GetColumnTypedExprText), [](Walk& w) { return Sem(w).GetColumnTypedExprText(w.sem, w.report, 1, w.text, 64); }},
        {SEM(GetItemDateTimeByHandle), [](Walk& w) {
             // The row asks for a date and time from column 1, which is a long. That is enough
             // here, because Walkthrough accepts any answer but LV_NOT_AVAILABLE, a refusal of the
             // column's type included. The 16 bytes are room for the value the slot may write.
             unsigned char value[16] = {};
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemDateTimeByHandle(w.sem, w.window, 1, 1, value, 0, 0, o); });
         }},
        {SEM(GetItemDateTime), [](Walk& w) {
             unsigned char value[16] = {};
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemDateTime(w.sem, w.report, 1, 1, value, 0, 0, o); });
         }},
        {SEM(GetItemDecimal), [](Walk& w) {
             // Row 1, column 3 holds 2.5, so this reads a real number through the decimal path.
             // The value lands in a 16-byte record that the row doesn't decode; only the status
             // counts.
             unsigned char value[16] = {};
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemDecimal(w.sem, w.report, 1, 3, value, 0, 0, o); });
         }},
        {SEM(GetItemNumber), [](Walk& w) {
             // Reads the same cell as the decimal row, here into a double. The value would be 2.5,
             // but the outcome is the status stored through o.
             double value = 0;
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemNumber(w.sem, w.report, 1, 3, &value, 0, 0, o); });
         }},
        {SEM(GetItemString), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemString(w.sem, w.report, 1, 2, w.text, 64, 0, 0, o); }); }},
        {SEM(GetItemStringByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemStringByHandle(w.sem, w.window, 1, 2, w.text, 64, 0, 0, o); }); }},
        {SEM(GetItemStringAny), [](Walk& w) {
             // The number of the computed field twice is not one of the columns 1 to 3, so it is
             // looked up by name through the external interface instead of being written as a
             // literal. For row 1 the field works out to 2.5 * 2 = 5. If the lookup stored
             // nothing, field would stay 0 and the slot would be asked for field 0.
             int32_t field = 0;
             w.ext->slots->GetColumnNumber(w.ext, w.report, u"twice", &field);
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemStringAny(w.sem, w.report, 1, field, w.text, 64, 0, 0, o); });
         }},
        {SEM(GetItemFormattedString), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetItemFormattedString(w.sem, w.report, 1, 3, w.text, 64, 0, 0, o); }); }},
        {SEM(GetRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetRow(w.sem, w.report, o); }); }},
        {SEM(GetSelectedRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetSelectedRow(w.sem, w.report, 0, o); }); }},
        {SEM(GetSQLSelect), [](Walk& w) {
             char16_t* text = nullptr;
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetSQLSelect(w.sem, w.report, &text, o); });
         }},
        {SEM(GetText), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetText(w.sem, w.report, w.text, 64, o); }); }},
        {SEM(GetValidate), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetValidate(w.sem, w.report, 1, w.text, 64, o); }); }},
        {SEM(GetValue), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetValue(w.sem, w.report, 2, 1, w.text, 64, o); }); }},
        {SEM(ImportFile), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ImportFile(w.sem, w.report, 0, 0, o); }); }},
        {SEM(InsertRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).InsertRow(w.sem, w.report, 0, 0, o); }); }},
        {SEM(InsertRowSimple), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).InsertRowSimple(w.sem, w.report, 0, o); }); }},
        {SEM(IsSelected), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).IsSelected(w.sem, w.report, 1, o); }); }},
        {SEM(GetMessageText), [](Walk& w) {
             // Success is judged by the pointer alone: 1 if a text was handed out, 0 if it stayed
             // null. An empty text still counts as 1.
             char16_t* text = nullptr;
             Sem(w).GetMessageText(w.sem, w.report, &text);
             return text != nullptr ? 1 : 0;
         }},
        {SEM(SetDetailHeight), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetDetailHeight(w.sem, w.report, 1, 1, 30, o); }); }},
        {SEM(PerformWebAction), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).PerformWebAction(w.sem, w.report, u"retrieve", u"", o); }); }},
        {SEM(Print), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Print(w.sem, w.report, 0, o); }); }},
        {SEM(PrintWithProxy), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).PrintWithProxy(w.sem, w.report, 0, o); }); }},
        {SEM(CancelPrint), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).CancelPrint(w.sem, w.report, o); }); }},
        {SEM(RowsCopyMove), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).RowsCopyMove(w.sem, w.report, 1, 1, 0, w.report, 0, 0, 0, o); }); }},
        {SEM(RowsDiscardByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).RowsDiscardByHandle(w.sem, w.window, 1, 1, 0, o); }); }},
        {SEM(RowsDiscard), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).RowsDiscard(w.sem, w.report, 1, 1, 0, o); }); }},
        {SEM(GetModifiedCount), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetModifiedCount(w.sem, w.report, o); }); }},
        {SEM(ResetByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ResetByHandle(w.sem, w.window, o); }); }},
        {SEM(Reset), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Reset(w.sem, w.report, o); }); }},
        {SEM(ReselectRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ReselectRow(w.sem, w.report, 1, o); }); }},
        {SEM(ResetTransObject), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ResetTransObject(w.sem, w.report, o); }); }},
        {SEM(Retrieve), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Retrieve(w.sem, w.report, 0, nullptr, o); }); }},
        {SEM(ResetInk), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ResetInk(w.sem, w.report, u"ink", 1, o); }); }},
        {SEM(GetRowCount), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetRowCount(w.sem, w.report, o); }); }},
        {SEM(SaveAs), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SaveAs(w.sem, w.report, 2, nullptr, 0, o); }); }},
        // The plain-text save runs the plain-text renderer.
        {SEM(SaveAsAscii), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SaveAsAscii(w.sem, w.report, nullptr, 0, 0, 0, 0, o); }); }},
        {SEM(SaveAsAsciiEx), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SaveAsAsciiEx(w.sem, w.report, nullptr, 0, 0, 0, 0, 2, o); }); }},
        {SEM(SaveInk), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SaveInk(w.sem, w.report, u"ink", 1, nullptr, 0, 0, o); }); }},
        {SEM(GetInkData), [](Walk& w) {
             // The report defines no object named ink, so the ink rows show only that the
             // operations answer, not that they find or save a picture. data starts null and isn't
             // read afterwards.
             void* data = nullptr;
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetInkData(w.sem, w.report, u"ink", 1, &data, o); });
         }},
        {SEM(SaveInkPicture), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SaveInkPicture(w.sem, w.report, u"ink", 1, nullptr, 0, 0, o); }); }},
        {SEM(Scroll), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Scroll(w.sem, w.report, 1315, 2, o); }); }},
        {SEM(SelectRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SelectRow(w.sem, w.report, 1, 1, o); }); }},
        {SEM(SetBorderStyle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetBorderStyle(w.sem, w.report, 1, 2, o); }); }},
        {SEM(SetColumnByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetColumnByHandle(w.sem, w.window, 1, o); }); }},
        {SEM(SetColumn), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetColumn(w.sem, w.report, 1, o); }); }},
        {SEM(SetFilter), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetFilter(w.sem, w.report, u"id > 1", o); }); }},
        {SEM(SetColumnTypedExpr), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetColumnTypedExpr(w.sem, w.report, 1, u"'0'", o); }); }},
        {SEM(SetChanges), [](Walk& w) {
             // Eight zero bytes in place of real changes. The length passed equals the size of the
             // array, so a reader that keeps to the length stays inside it; change the two
             // together.
             unsigned char junk[8] = {};
             return WithOut(w, [&](int32_t* o) { return Sem(w).SetChanges(w.sem, w.report, junk, 8, 0, o); });
         }},
        {SEM(SetFullState), [](Walk& w) {
             // Both result pointers start null and stay local to the row. The outcome is the
             // status stored through o, so a refusal of the bytes is as good an answer as any
             // other except LV_NOT_AVAILABLE.
             void* library = nullptr;
             LXInstance* made = nullptr;
             unsigned char junk[8] = {};
             return WithOut(w, [&](int32_t* o) { return Sem(w).SetFullState(w.sem, w.report, junk, 8, &library, &made, o); });
         }},
        {SEM(SetFullStateWithWindow), [](Walk& w) {
             // Like the SetFullState row, but the call also has an output for a window. That gives
             // three output pointers besides the status, each of which needs its own variable to
             // write to.
             void* library = nullptr;
             LXInstance* made = nullptr;
             HWND madeWindow = nullptr;
             unsigned char junk[8] = {};
             return WithOut(w, [&](int32_t* o) {
                 return Sem(w).SetFullStateWithWindow(w.sem, w.report, nullptr, junk, 8, 0, nullptr, 0, 0, &library, &made,
                                                    &madeWindow, o);
             });
         }},
        {SEM(SetItemPrimary), [](Walk& w) {
             // The value is passed by address, so it needs a named variable that lives through the
             // call. SetItem below takes the same value with one more argument, a 0, before the
             // pointer.
             double value = 4;
             return WithOut(w, [&](int32_t* o) { return Sem(w).SetItemPrimary(w.sem, w.report, 2, 1, 3, &value, o); });
         }},
        {SEM(SetItem), [](Walk& w) {
             double value = 4;
             return WithOut(w, [&](int32_t* o) { return Sem(w).SetItem(w.sem, w.report, 2, 1, 3, 0, &value, o); });
         }},
        {SEM(SetItemFromString), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetItemFromString(w.sem, w.report, 1, 3, u"5", 0, o); }); }},
        {SEM(SetRowByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetRowByHandle(w.sem, w.window, 2, o); }); }},
        {SEM(SetRow), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetRow(w.sem, w.report, 2, o); }); }},
        {SEM(SetSQLSelect), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetSQLSelect(w.sem, w.report, u"SELECT id FROM t", o); }); }},
        {SEM(SetSort), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetSort(w.sem, w.report, u"id D", o); }); }},
        {SEM(SetTabOrder), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetTabOrder(w.sem, w.report, 1, 30, o); }); }},
        {SEM(SetText), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetText(w.sem, w.report, u"x", o); }); }},
        {SEM(SetTransParams), [](Walk& w) {
             // Eight strings are passed, and the GetTransParam rows after the table read eight
             // parameters back, though from another Walk, so nothing set here is seen there.
             return WithOut(w, [&](int32_t* o) {
                 return Sem(w).SetTransParams(w.sem, w.report, u"", u"", u"", u"", u"", u"", u"", u"", o);
             });
         }},
        {SEM(SetTransObject), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetTransObject(w.sem, w.report, nullptr, o); }); }},
        {SEM(SetValidate), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetValidate(w.sem, w.report, 1, u"id > 0", o); }); }},
        {SEM(SetValue), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetValue(w.sem, w.report, 2, u"Bo~tB", 2, o); }); }},
        {SEM(Sort), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Sort(w.sem, w.report, o); }); }},
        {SEM(Update), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Update(w.sem, w.report, 0, 0, o); }); }},
        {SEM(SetRowFocusIndicatorPicture), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetRowFocusIndicatorPicture(w.sem, w.report, u"hand.bmp", 0, o); }); }},
        {SEM(SetRowFocusIndicator), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetRowFocusIndicator(w.sem, w.report, 1, 0, o); }); }},
        {SEM(IsItemNull), [](Walk& w) {
             // Row 2, column 3 is the null amount in the data, so the operation meets a real null.
             // The verdict goes to isNull and the status to o; only the status is the outcome, so
             // a wrong verdict would not show in this row.
             int32_t isNull = 0;
             return WithOut(w, [&](int32_t* o) { return Sem(w).IsItemNull(w.sem, w.report, 2, 3, 0, 0, &isNull, o); });
         }},
        {SEM(SetItemNull), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetItemNull(w.sem, w.report, 1, 3, o); }); }},
        {SEM(GetObjectInfo), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetObjectInfo(w.sem, w.report, u"twice", w.text, 64, o); }); }},
        {SEM(GetColumnObjectInfo), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).GetColumnObjectInfo(w.sem, w.report, 1, w.text, 64, o); }); }},
        {SEM(GetTabOrder), [](Walk& w) {
             // The tab order comes back as a 16-bit value in a variable of its own; id_obj has 10
             // in the report source. WithOut sees only the 32-bit status, and the two must not be
             // swapped, as their sizes differ.
             int16_t order = 0;
             return WithOut(w, [&](int32_t* o) { return Sem(w).GetTabOrder(w.sem, w.report, u"id_obj", &order, o); });
         }},
        {SEM(SetItemDecimal), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SetItemDecimal(w.sem, w.report, 1, 3, u"1.5", 0, o); }); }},
        {SEM(PrintSimple), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).PrintSimple(w.sem, w.report, 0, o); }); }},
        {SEM(Expand), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Expand(w.sem, w.report, 1, 1, o); }); }},
        {SEM(Collapse), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).Collapse(w.sem, w.report, 1, 1, o); }); }},
        {SEM(ExpandAll), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ExpandAll(w.sem, w.report, o); }); }},
        {SEM(CollapseAll), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).CollapseAll(w.sem, w.report, o); }); }},
        {SEM(ExpandAllChildren), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ExpandAllChildren(w.sem, w.report, 1, 1, o); }); }},
        {SEM(CollapseAllChildren), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).CollapseAllChildren(w.sem, w.report, 1, 1, o); }); }},
        {SEM(ExpandLevel), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).ExpandLevel(w.sem, w.report, 1, o); }); }},
        {SEM(CollapseLevel), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).CollapseLevel(w.sem, w.report, 1, o); }); }},
        {SEM(IsExpanded), [](Walk& w) {
             // The answer to the question goes to expanded and the status to o, as with
             // IsItemNull. The report has no groups, so this asks only that the operation replies.
             int32_t expanded = 0;
             return WithOut(w, [&](int32_t* o) { return Sem(w).IsExpanded(w.sem, w.report, 1, 1, &expanded, o); });
         }},
        {SEM(SelectTreeNode), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Sem(w).SelectTreeNode(w.sem, w.report, 1, 1, 1, o); }); }},
    };
    // GetTransParam is an array of eight function pointers inside the table, so it takes up eight
    // slots in a row, each needing its own entry. SEM can only name the start of the array, hence
    // the loop.
    for (int i = 0; i < 8; ++i) {
        // The first pointer of the array gives the base and i the distance from it: i = 3 is the
        // slot three places after the base. All eight rows share one name, so in a failure message
        // the slot number tells them apart.
        slots.push_back({offsetof(S, GetTransParam) / sizeof(void*) + size_t(i), "GetTransParam",
                         [i](Walk& w) {
                             // i was captured by value in the outer lambda, because the stored
                             // function is called long after the loop has ended. The inner lambda
                             // may refer to that copy, since WithOut calls it at once.
                             return WithOut(w, [&](int32_t* o) { return Sem(w).GetTransParam[i](w.sem, w.report, w.text, 64, o); });
                         }});
    }
    // A local vector is returned by value; the rows hold no pointers into it, only literals and
    // their own captured copies.
    return slots;
}

// Builds the rows for the external table in the same way as SemanticSlots. Many of these slots
// return their answer directly or fill a pointer, so fewer rows go through WithOut; those that
// don't use it choose the value to report themselves.
std::vector<Slot> ExternalSlots() {
    using E = lvExternalFunctionsSlots;
    std::vector<Slot> slots = {
        {EXT(CreateControlWindowEx), [](Walk& w) {
             // WS_CHILD demands a parent, which is the Walk's window. The control is given the
             // Walk's report and is destroyed before the row ends. The row needn't know whether
             // the report outlives that window, as the destructor asks IsLiveInstance first.
             HWND made = nullptr;
             Ext(w).CreateControlWindowEx(w.ext, 0, nullptr, nullptr, WS_CHILD, 0, 0, 100, 50, w.window, 0, nullptr,
                                          w.report, &made);
             if (made == nullptr) return 0;
             DestroyWindow(made);
             return 1;
         }},
        {EXT(CreateControlWindow), [](Walk& w) {
             // The variant without the leading extended style argument; the row is otherwise the
             // same, including the destruction of the new window while its parent still exists.
             HWND made = nullptr;
             Ext(w).CreateControlWindow(w.ext, nullptr, nullptr, WS_CHILD, 0, 0, 100, 50, w.window, 0, nullptr, w.report,
                                        &made);
             if (made == nullptr) return 0;
             DestroyWindow(made);
             return 1;
         }},
        {EXT(HasReport), [](Walk& w) { return Ext(w).HasReport(w.ext, w.report, 0, 0, 0); }},
        {EXT(LoadReportFileData), [](Walk& w) { return Ext(w).LoadReportFileData(w.ext, w.report, nullptr); }},
        {EXT(SetNotifyCallback), [](Walk& w) { return Ext(w).SetNotifyCallback(w.ext, w.report, nullptr); }},
        {EXT(LoadReportObject), [](Walk& w) {
             // The path names no library, so the expected course is that made stays null and the
             // outcome is 0. The row exercises the way through a failed load without needing a
             // file beside the test. The count passed, 1, is the length of the array.
             const char16_t* libraries[] = {u"/nonexistent/reports.lxl"};
             LXInstance* made = nullptr;
             Ext(w).LoadReportObject(w.ext, libraries, 1, u"sales", nullptr, &made);
             return made != nullptr ? 1 : 0;
         }},
        {EXT(OpenReportFile), [](Walk& w) {
             // Opens a single file by a path that doesn't exist, where the previous row searches a
             // list of libraries. Here too the outcome only says whether an instance came back.
             LXInstance* made = nullptr;
             Ext(w).OpenReportFile(w.ext, u"/nonexistent/sales.qmr", nullptr, &made);
             return made != nullptr ? 1 : 0;
         }},
        {EXT(Compile), [](Walk& w) {
             // Compiles a second instance beside the Walk's report, with no place for an error
             // text. As nothing else holds it, the row destroys it before returning.
             LXInstance* made = nullptr;
             Ext(w).Compile(w.ext, kSmallReport, nullptr, nullptr, 0, &made);
             if (made == nullptr) return 0;
             lxDestroyInstance(made);
             return 1;
         }},
        {EXT(IsInstanceValid), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).IsInstanceValid(w.ext, w.report, nullptr, o); }); }},
        {EXT(SetActionCode), [](Walk& w) { return Ext(w).SetActionCode(w.ext, nullptr, w.report, 1); }},
        {EXT(DestroyRuntime), [](Walk& w) { return Ext(w).DestroyRuntime(w.ext, w.report); }},
        {EXT(SetEventMasks), [](Walk& w) { return Ext(w).SetEventMasks(w.ext, nullptr, w.report, 1, 2); }},
        {EXT(SetLibraryList), [](Walk& w) {
             // The array lives on the stack of this row, and its length must match the count of 1
             // given to the slot.
             const char16_t* names[] = {u"reports.dll"};
             return Ext(w).SetLibraryList(w.ext, w.report, names, 1);
         }},
        {EXT(DestroyInstance), [](Walk& w) { return Ext(w).DestroyInstance(w.ext, w.report); }},
        {EXT(SaveToLibrary), [](Walk& w) { return Ext(w).SaveToLibrary(w.ext, w.report, u"/nonexistent/r.lxl", u"r"); }},
        {EXT(PoolAlloc), [](Walk& w) {
             // The outcome is whether a block of 16 bytes was handed out. The pointer starts null,
             // so a call that only returns a code and allocates nothing gives 0.
             void* block = nullptr;
             Ext(w).PoolAlloc(w.ext, w.report, 16, &block);
             return block != nullptr ? 1 : 0;
         }},
        {EXT(PoolAllocByHandle), [](Walk& w) {
             // The same request with the window in place of the report, which makes the slot find
             // the report first. A missing window long would show here while the row above still
             // passed.
             void* block = nullptr;
             Ext(w).PoolAllocByHandle(w.ext, w.window, 16, &block);
             return block != nullptr ? 1 : 0;
         }},
        {EXT(PoolFree), [](Walk& w) { return Ext(w).PoolFree(w.ext, w.report, nullptr); }},
        {EXT(PoolFreeByHandle), [](Walk& w) { return Ext(w).PoolFreeByHandle(w.ext, w.window, nullptr); }},
        {EXT(HeapFree), [](Walk& w) { return Ext(w).HeapFree(w.ext, nullptr, nullptr); }},
        // Report source from a description or a select: without a connection
        // nothing comes back.
        {EXT(SyntaxFromDescription), [](Walk& w) {
             // The text pointer is needed as an output only; the return value is the outcome, and
             // with no connection a failure code is an acceptable one.
             char16_t* text = nullptr;
             return Ext(w).SyntaxFromDescription(w.ext, 0, 0, 0, 0, 0, 0, 0, &text);
         }},
        {EXT(SyntaxFromSQLWithErrorBuffer), [](Walk& w) {
             // This variant has a separate output for the error text, so two pointers are set up.
             // Both start null and neither is inspected.
             char16_t* error = nullptr;
             char16_t* text = nullptr;
             return Ext(w).SyntaxFromSQLWithErrorBuffer(w.ext, nullptr, 0, 0, 0, &error, &text);
         }},
        {EXT(SyntaxFromSQL), [](Walk& w) {
             char16_t* text = nullptr;
             return Ext(w).SyntaxFromSQL(w.ext, 0, 0, 0, 0, 0, 0, 0, &text);
         }},
        {EXT(SetControlStyle), [](Walk& w) { return Ext(w).SetControlStyle(w.ext, w.window, 0x100000); }},
        {EXT(ListReportDependencies), [](Walk& w) {
             // The list is an output pointer that starts null. The row reports the return code, so
             // a library that can't be read still gives a usable outcome.
             lvTextList* list = nullptr;
             return Ext(w).ListReportDependencies(w.ext, nullptr, nullptr, u"r.lxl", u"r", &list);
         }},
        {EXT(Reserved27), [](Walk& w) { return Ext(w).Reserved27(w.ext, 0, 0, 0, 0, 0); }},
        {EXT(Reserved28), [](Walk& w) { return Ext(w).Reserved28(w.ext, 0, 0); }},
        {EXT(ParseSelectTop), [](Walk& w) {
             // The two outputs have different types, a 16-bit index and a text pointer, and both
             // must be valid to store into. The select has no table and no TOP part, which keeps
             // the input as small as it can be.
             int16_t index = 0;
             char16_t* text = nullptr;
             return Ext(w).ParseSelectTop(w.ext, nullptr, u"SELECT 1", nullptr, nullptr, &index, &text);
         }},
        {EXT(HeapFreeIfSet), [](Walk& w) { return Ext(w).HeapFreeIfSet(w.ext, nullptr, nullptr); }},
        {EXT(GetOleContainer), [](Walk& w) {
             // The window is a plain one without an OLE object in it, so container can remain
             // null. The outcome is the return value, not the pointer.
             void* container = nullptr;
             return Ext(w).GetOleContainer(w.ext, w.window, &container);
         }},
        {EXT(OleDocWindowActivate), [](Walk& w) { return Ext(w).OleDocWindowActivate(w.ext, w.window, 1); }},
        {EXT(OleDeactivateInPlace), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).OleDeactivateInPlace(w.ext, w.window, 0, 0, o); }); }},
        {EXT(OleResizeBorder), [](Walk& w) { return Ext(w).OleResizeBorder(w.ext, w.window); }},
        {EXT(GetEventArgs), [](Walk& w) {
             // Event arguments are asked for although no event is running. The pointer is only a
             // place for the result, and the code returned is what counts.
             void* args = nullptr;
             return Ext(w).GetEventArgs(w.ext, nullptr, w.report, &args);
         }},
        {EXT(GetColumnNumber), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetColumnNumber(w.ext, w.report, u"name", o); }); }},
        {EXT(GetDBErrorTextLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetDBErrorTextLength(w.ext, w.report, o); }); }},
        {EXT(GetColumnTypedExprLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetColumnTypedExprLength(w.ext, w.report, 1, o); }); }},
        {EXT(GetColumnType), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetColumnType(w.ext, w.report, 1, o); }); }},
        {EXT(GetItemStringLength), [](Walk& w) {
             // The length is asked for the computed field, whose number has to be looked up first,
             // as in the GetItemStringAny row of the semantic walk.
             int32_t field = 0;
             Ext(w).GetColumnNumber(w.ext, w.report, u"twice", &field);
             return WithOut(w, [&](int32_t* o) { return Ext(w).GetItemStringLength(w.ext, w.report, 1, field, 0, 0, o); });
         }},
        {EXT(GetItemStringLengthByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetItemStringLengthByHandle(w.ext, w.window, 1, 2, 0, 0, o); }); }},
        {EXT(GetItemTextLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetItemTextLength(w.ext, w.report, 1, 2, 0, 0, o); }); }},
        {EXT(GetItemTextLengthByHandle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetItemTextLengthByHandle(w.ext, w.window, 1, 2, 0, 0, o); }); }},
        {EXT(GetItemTextLengthAny), [](Walk& w) {
             // Again the number of twice is found by name, because each row has its own Walk and
             // nothing can be carried over from an earlier lookup.
             int32_t field = 0;
             Ext(w).GetColumnNumber(w.ext, w.report, u"twice", &field);
             return WithOut(w, [&](int32_t* o) { return Ext(w).GetItemTextLengthAny(w.ext, w.report, 1, field, 0, 0, o); });
         }},
        {EXT(GetItemFormattedTextLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetItemFormattedTextLength(w.ext, w.report, 1, 3, 0, 0, o); }); }},
        {EXT(GetTextLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetTextLength(w.ext, w.report, o); }); }},
        {EXT(GetValidationRuleLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetValidationRuleLength(w.ext, w.report, 1, o); }); }},
        {EXT(GetCodeTableValueLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetCodeTableValueLength(w.ext, w.report, 2, 1, o); }); }},
        {EXT(InitRuntime), [](Walk& w) { return Ext(w).InitRuntime(w.ext, w.report); }},
        {EXT(RelayMessage), [](Walk& w) { return Ext(w).RelayMessage(w.ext, w.report, 1320, 0, 0); }},
        {EXT(RelayMessage2), [](Walk& w) { return Ext(w).RelayMessage2(w.ext, w.report, 1320, 0, 0); }},
        {EXT(SwapWindowlessOption), [](Walk& w) {
             // The option is set without naming a report, so it would outlast this Walk and could
             // affect later rows. The second call therefore puts the old value back. If the
             // setting was 0, the first call stores 0 in old and sets 1, and the second sets 0 and
             // stores 1 in back, so the outcome is the value the row had set itself.
             int32_t old = 0, back = 0;
             Ext(w).SwapWindowlessOption(w.ext, 1, &old);
             Ext(w).SwapWindowlessOption(w.ext, old, &back);
             return back;
         }},
        {EXT(GetLibraryObjectListLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetLibraryObjectListLength(w.ext, u"/nonexistent/r.lxl", o); }); }},
        {EXT(GetLibraryObjectList), [](Walk& w) { return Ext(w).GetLibraryObjectList(w.ext, u"/nonexistent/r.lxl", w.text, 64); }},
        {EXT(GetLibraryEntryListLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetLibraryEntryListLength(w.ext, u"/nonexistent/r.lxl", o); }); }},
        {EXT(GetLibraryEntryList), [](Walk& w) { return Ext(w).GetLibraryEntryList(w.ext, u"/nonexistent/r.lxl", w.text, 64); }},
        {EXT(GetCurrentChildHandle), [](Walk& w) {
             // Starting at -1 keeps an untouched output apart from a stored 0, which would mean no
             // child. The cast keeps only the low 32 bits on a 64-bit platform; that is enough for
             // the comparison in Walkthrough, but the result must not be used as a handle.
             intptr_t value = -1;
             Ext(w).GetCurrentChildHandle(w.ext, w.report, &value);
             return int32_t(value);
         }},
        {EXT(GetControlClassInfo), [](Walk& w) {
             // The structure is value-initialized, so its fields hold zeros rather than stack
             // contents before the slot gets it. The row doesn't read them back.
             lvControlClassInfo info{};
             return Ext(w).GetControlClassInfo(w.ext, w.report, &info);
         }},
        {EXT(LoadSavedData), [](Walk& w) { return Ext(w).LoadSavedData(w.ext, w.report, nullptr, 0); }},
        {EXT(GetPresentationStyle), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetPresentationStyle(w.ext, w.report, o); }); }},
        {EXT(GetInstanceKind), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetInstanceKind(w.ext, w.report, o); }); }},
        {EXT(SetColumnsRightToLeft), [](Walk& w) { return Ext(w).SetColumnsRightToLeft(w.ext, w.report, 1, 0); }},
        {EXT(GetCreateFlags), [](Walk& w) {
             // The flags are an unsigned output of their own and are not reported; the outcome is
             // the return value.
             uint32_t flags = 0;
             return Ext(w).GetCreateFlags(w.ext, w.report, &flags, 0);
         }},
        {EXT(SetCreateFlags), [](Walk& w) { return Ext(w).SetCreateFlags(w.ext, w.report, 0x400, 0); }},
        {EXT(HasGraph), [](Walk& w) {
             // twice is a computed field, not a graph, so the proper verdict in has would be no.
             // The row reports the status instead, which keeps a correct no from being confused
             // with a failed call.
             int32_t has = 0;
             return WithOut(w, [&](int32_t* o) { return Ext(w).HasGraph(w.ext, w.report, u"twice", &has, o); });
         }},
        {EXT(HasRetrieveSource), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).HasRetrieveSource(w.ext, w.report, o); }); }},
        {EXT(ParseDecimalExact), [](Walk& w) {
             // The record gets 16 bytes, the same size as in the GetItemDecimal rows. exact starts
             // at 0, so the outcome is nonzero only if the slot stored a nonzero result for 1.50.
             unsigned char record[16] = {};
             int32_t exact = 0;
             Ext(w).ParseDecimalExact(w.ext, u"1.50", record, &exact);
             return exact;
         }},
        {EXT(FormatDecimal), [](Walk& w) {
             // Goes the other way, from a 16-byte record to text in the Walk's buffer. done is the
             // outcome and keeps its 0 if the slot stores nothing.
             unsigned char record[16] = {};
             int32_t done = 0;
             Ext(w).FormatDecimal(w.ext, record, w.text, 64, &done);
             return done;
         }},
        {EXT(GetDataSourceKind), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetDataSourceKind(w.ext, w.report, o); }); }},
        {EXT(PaintToDC), [](Walk& w) {
             // The rectangle covers the recording surface exactly, 100 by 50, so painting needs
             // neither a screen nor a visible window.
             lvRect rect{0, 0, 100, 50};
             HDC dc = lvCreateRecordingDC(100, 50, false);
             // The result is kept in a variable because the device context must be deleted before
             // the row returns. The report is painted before that, while the context is still
             // valid.
             int32_t painted = Ext(w).PaintToDC(w.ext, w.report, dc, &rect);
             DeleteDC(dc);
             return painted;
         }},
        {EXT(SetGraphImageCallback), [](Walk& w) { return Ext(w).SetGraphImageCallback(w.ext, w.report, nullptr); }},
        {EXT(GetColumnCount), [](Walk& w) {
             // The number of columns goes to a 16-bit variable and the status to o. For this
             // report the count would be 3, but the row doesn't check it.
             int16_t count = 0;
             return WithOut(w, [&](int32_t* o) { return Ext(w).GetColumnCount(w.ext, w.report, &count, o); });
         }},
        {EXT(GetColumnName), [](Walk& w) {
             // The name comes back as a pointer to const text, so the row must not free or change
             // it. A null pointer gives 0, any name 1.
             const char16_t* name = nullptr;
             Ext(w).GetColumnName(w.ext, w.report, 1, &name, 0);
             return name != nullptr ? 1 : 0;
         }},
        {EXT(ModifyExpressionDialog), [](Walk& w) {
             // The dialog gets no owner window. The edited text would come back through a pointer
             // that the row ignores in favour of the status.
             char16_t* text = nullptr;
             return WithOut(w, [&](int32_t* o) { return Ext(w).ModifyExpressionDialog(w.ext, w.report, nullptr, u"x", 1, &text, o); });
         }},
        {EXT(GetFullStateBytes), [](Walk& w) {
             // Two outputs and a status: WithOut reports the status, so a length stored by the
             // slot has no influence on the outcome.
             void* bytes = nullptr;
             int32_t length = 0;
             return WithOut(w, [&](int32_t* o) { return Ext(w).GetFullStateBytes(w.ext, w.report, &bytes, &length, o); });
         }},
        {EXT(LoadFullStateBytes), [](Walk& w) {
             // The bytes are loaded into the Walk's own report rather than into a new instance, as
             // the call has no output for one. Whatever this does to the report ends with the
             // Walk.
             unsigned char junk[8] = {};
             return WithOut(w, [&](int32_t* o) { return Ext(w).LoadFullStateBytes(w.ext, w.report, junk, 8, o); });
         }},
        {EXT(GenerateClientScript), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GenerateClientScript(w.ext, u"/nonexistent/lv.js", 0, 0, o); }); }},
        {EXT(SetGraphSampleData), [](Walk& w) { return Ext(w).SetGraphSampleData(w.ext, w.report, 1); }},
        {EXT(RunSharedService), [](Walk& w) { return Ext(w).RunSharedService(w.ext); }},
        {EXT(GenerateHTMLTable), [](Walk& w) { return Ext(w).GenerateHTMLTable(w.ext, w.report); }, 64, 1},
        {EXT(SetReportOption), [](Walk& w) { return Ext(w).SetReportOption(w.ext, w.report, 2); }},
        {EXT(GetShareOwner), [](Walk& w) {
             // The report shares no data in this row, so there may be no owner to give. The
             // outcome is the return value, and owner may stay null.
             LXInstance* owner = nullptr;
             return Ext(w).GetShareOwner(w.ext, w.report, &owner);
         }},
        {EXT(IsDataOwner), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).IsDataOwner(w.ext, w.report, o); }); }},
        {EXT(SetFileNameCallback), [](Walk& w) { return Ext(w).SetFileNameCallback(w.ext, w.report, nullptr); }},
        {EXT(GetFunctionTemplatesLength), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetFunctionTemplatesLength(w.ext, 0, o); }); }},
        {EXT(GetFunctionTemplates), [](Walk& w) { return Ext(w).GetFunctionTemplates(w.ext, 0, w.text, 64); }},
        {EXT(CheckExpression), [](Walk& w) {
             // The verdict is the outcome, and it starts at 0, so a slot that did nothing would
             // look like a rejected expression. The text id + 1 uses a column of the report, which
             // makes it a valid one. The buffer with its 64 characters is there for a message.
             int32_t ok = 0;
             Ext(w).CheckExpression(w.ext, w.report, u"id + 1", 1, &ok, w.text, 64);
             return ok;
         }},
        {EXT(VerifyFilterExpression), [](Walk& w) {
             // A filter has to give a yes or no, so the text is a comparison here, not a sum as in
             // the row above. The verdict is again returned in place of the return code.
             int32_t ok = 0;
             Ext(w).VerifyFilterExpression(w.ext, w.report, u"id > 1", &ok, w.text, 64);
             return ok;
         }},
        {EXT(BuildRetrievalArgs), [](Walk& w) {
             // One value is passed, though the report declares no retrieval arguments. The result
             // code is saved in rc, then the built arguments are given back through the matching
             // slot. args starts null, so a failed build leads to a release of null, which the
             // FreeRetrievalArgs row also does on purpose.
             const char16_t* values[] = {u"1"};
             void* args = nullptr;
             int32_t rc = Ext(w).BuildRetrievalArgs(w.ext, w.report, values, 1, &args);
             Ext(w).FreeRetrievalArgs(w.ext, w.report, args);
             return rc;
         }},
        {EXT(FreeRetrievalArgs), [](Walk& w) { return Ext(w).FreeRetrievalArgs(w.ext, w.report, nullptr); }},
        // Nested report children come with nested reports.
        {EXT(GetChildAt), [](Walk& w) {
             // No object named nested exists, so child stays null and the row gives 0, the answer
             // noted for it until issue 54 is done.
             LXInstance* child = nullptr;
             HWND childWindow = nullptr;
             Ext(w).GetChildAt(w.ext, w.report, u"nested", 1, &child, &childWindow);
             return child != nullptr ? 1 : 0;
         }, 54, 0},
        {EXT(GetChild), [](Walk& w) {
             // The external table has a GetChild of its own, apart from the semantic one. Both
             // wait for the same issue, so their rows have to be changed together with GetChildAt.
             LXInstance* child = nullptr;
             HWND childWindow = nullptr;
             Ext(w).GetChild(w.ext, w.report, u"nested", &child, &childWindow);
             return child != nullptr ? 1 : 0;
         }, 54, 0},
        {EXT(Reserved101), [](Walk& w) { return Ext(w).Reserved101(w.ext, 0, 0); }},
        {EXT(GetCrosstabDefinition), [](Walk& w) {
             // The slot fills four pairs, each a count and a list of names. Entry i of c belongs
             // to entry i of l, and the arguments alternate between the two in that order. All
             // start as zero and null, so unused pairs read as empty.
             int32_t c[4] = {};
             char16_t** l[4] = {};
             return WithOut(w, [&](int32_t* o) {
                 return Ext(w).GetCrosstabDefinition(w.ext, w.report, &c[0], &l[0], &c[1], &l[1], &c[2], &l[2], &c[3], &l[3], o);
             });
         }},
        {EXT(SetRetrieveCallback), [](Walk& w) { return Ext(w).SetRetrieveCallback(w.ext, w.report, nullptr); }},
        {EXT(IsQueryModeAllowed), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).IsQueryModeAllowed(w.ext, w.report, o); }); }},
        {EXT(GenerateCriteriaSyntax), [](Walk& w) {
             // The select names the column id and the table t, matching the dbname entries of the
             // report. The produced source is not looked at; the return value is the outcome.
             char16_t* source = nullptr;
             return Ext(w).GenerateCriteriaSyntax(w.ext, w.report, 0, u"SELECT id FROM t", &source);
         }},
        {EXT(ApplyCriteriaSettings), [](Walk& w) { return Ext(w).ApplyCriteriaSettings(w.ext, w.report, nullptr); }},
        {EXT(SetCriteriaData), [](Walk& w) { return Ext(w).SetCriteriaData(w.ext, w.report, nullptr); }},
        {EXT(IsQueryMode), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).IsQueryMode(w.ext, w.report, o); }); }},
        {EXT(SetItemFromText), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).SetItemFromText(w.ext, w.report, 0, 1, u"= 1", o); }); }},
        // Drop-down report children come with the drop-down helper.
        {EXT(CountDropDownChildren), [](Walk& w) {
             // The starting -1 makes this row stricter than one that starts at 0: the expected
             // answer is 0, so the slot must really store a zero. If it stored nothing, -1 would
             // come back and the comparison would fail.
             int16_t count = -1;
             Ext(w).CountDropDownChildren(w.ext, w.report, &count);
             return int32_t(count);
         }, 51, 0},
        {EXT(ListDropDownChildren), [](Walk& w) {
             // The array has room for the two entries announced to the slot. The report has no
             // drop-down report, so the first entry stays null and the outcome is 0, as noted for
             // the wait.
             LXInstance* children[2] = {};
             Ext(w).ListDropDownChildren(w.ext, w.report, children, 2);
             return children[0] != nullptr ? 1 : 0;
         }, 51, 0},
        {EXT(ListDropDownChildNames), [](Walk& w) {
             // Works like the row above, with names instead of instances. Looking at the first
             // entry is enough, since a list with any child would fill that one first.
             const char16_t* names[2] = {};
             Ext(w).ListDropDownChildNames(w.ext, w.report, names, 2);
             return names[0] != nullptr ? 1 : 0;
         }, 51, 0},
        {EXT(GetBandHeight), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetBandHeight(w.ext, w.report, u"summary", 0, o); }); }},
        {EXT(GetRowHeaderExtent), [](Walk& w) { return WithOut(w, [&](int32_t* o) { return Ext(w).GetRowHeaderExtent(w.ext, w.report, 1, o); }); }},
    };
    // GetTransParamLength is an array of eight pointers as well, so it needs the same treatment as
    // GetTransParam in the semantic table. These slots only report a length and take no buffer.
    for (int i = 0; i < 8; ++i) {
        // Each element gets its own index, counted from the start of the array. Without the added
        // i all eight rows would claim one slot, and CheckCoverage would report that slot as used
        // eight times and the other seven as missing.
        slots.push_back({offsetof(E, GetTransParamLength) / sizeof(void*) + size_t(i), "GetTransParamLength",
                         [i](Walk& w) {
                             return WithOut(w, [&](int32_t* o) { return Ext(w).GetTransParamLength[i](w.ext, w.report, o); });
                         }});
    }
    return slots;
}

// Every slot but the first two and the last (Release and the destructor)
// has exactly one row.
void CheckCoverage(const std::vector<Slot>& slots, size_t first, size_t end) {
    // A multiset keeps repeated indexes, so a slot with two rows is counted as 2 and fails. A
    // plain set would merge them and hide the duplicate.
    std::multiset<size_t> seen;
    for (const Slot& s : slots) seen.insert(s.index);
    // The range is half open: first is checked, end is not. EXPECT lets the loop go on, so one run
    // lists every slot that has no row or too many.
    for (size_t i = first; i < end; ++i) EXPECT_EQ(seen.count(i), 1u) << "slot " << i;
    // Catches rows outside the range, which the loop never looks at. With first 1 and end 5, a row
    // for slot 0 beside the four proper ones makes the size 5 instead of 4.
    EXPECT_EQ(seen.size(), end - first);
}

// Runs every row and judges its outcome by whether the row waits. A waiting row must give exactly
// its noted answer, so that building the operation is noticed here; a built one may give anything
// except LV_NOT_AVAILABLE. Failures of single rows are collected, and the walk goes on.
void Walkthrough(const std::vector<Slot>& slots) {
    for (const Slot& slot : slots) {
        // A new setting for each row, because many slots change or end the report: Reset empties
        // it, DeleteRow takes a row away, and DestroyInstance destroys it. With a shared Walk the
        // results would depend on the order of the table.
        Walk w;
        // Without a report no slot call makes sense, and the next Walk would compile the same
        // source and fail likewise. The fatal assertion leaves the function, so the remaining rows
        // are skipped.
        ASSERT_NE(w.report, nullptr);
        int32_t outcome = slot.call(w);
        // Exact equality is intended here. When the operation is built and the outcome changes,
        // the row must get its final form: set waitsFor back to 0, and drop the unbuilt answer.
        if (slot.waitsFor != 0) {
            EXPECT_EQ(outcome, slot.unbuilt) << slot.name << " (slot " << slot.index << ") waits for issue "
                                             << slot.waitsFor << ": its answer changed, so update its row";
        } else {
            EXPECT_NE(outcome, LV_NOT_AVAILABLE) << slot.name << " (slot " << slot.index << ")";
        }
    }
}

// Coverage is checked before the calls, with nonfatal expectations, so a missing row doesn't keep
// the existing rows from being run.
TEST(SlotWalk, SemanticSlotsAnswerFromBuiltOperations) {
    std::vector<Slot> slots = SemanticSlots();
    // The range begins at slot 1 and ends just before Destroy, so neither slot 0 nor Destroy may
    // have a row. Since the end is computed from the member's offset, a slot inserted before
    // Destroy widens the range by itself and then needs a row.
    CheckCoverage(slots, 1, offsetof(lvSemanticFunctionsSlots, Destroy) / sizeof(void*));
    Walkthrough(slots);
}

// The same two steps for the external table: first the count of rows, then the calls, each on its
// own Walk.
TEST(SlotWalk, ExternalSlotsAnswerFromBuiltOperations) {
    std::vector<Slot> slots = ExternalSlots();
    // Begins at slot 2 and runs to the end of the structure, whose size in pointers is the number
    // of slots. A member appended to the table therefore raises the end and fails the check until
    // it has a row in ExternalSlots.
    CheckCoverage(slots, 2, sizeof(lvExternalFunctionsSlots) / sizeof(void*));
    Walkthrough(slots);
}

}  // namespace

// The semantic interface: the report control's script methods, one slot
// each, over the report's entries.
#include <algorithm>
#include <cstddef>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "control/report_window.h"
#include "core/report_workers.h"
#include "control/crosstab_dialog.h"
#include "control/dropdown_helper.h"
#include "control/root_forwarders.h"
#include "data/band_moves.h"
#include "data/buffer.h"
#include "data/code_table.h"
#include "data/column_props.h"
#include "data/computed_fields.h"
#include "data/current_item.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/edit_text.h"
#include "data/entry.h"
#include "data/item_store.h"
#include "data/filter_dialog.h"
#include "files/full_state_form.h"
#include "data/import_choose.h"
#include "data/group_compute.h"
#include "data/item_text.h"
#include "data/item_activate.h"
#include "data/item_changed.h"
#include "data/items.h"
#include "data/modified_rows.h"
#include "data/retrieve.h"
#include "data/reselect.h"
#include "data/row_delete.h"
#include "data/row_insert.h"
#include "data/row_moves.h"
#include "data/row_search.h"
#include "data/row_select.h"
#include "data/share_data.h"
#include "data/sort_spec.h"
#include "data/tab_order.h"
#include "paint/print_manager.h"
#include "web/web_services.h"
#include "data/data_services.h"
#include "data/table_data.h"
#include "data/update.h"
#include "definition/lorvantine.h"
#include "ole/ole_ink_save.h"
#include "definition/compile_report.h"
#include "core/library.h"
#include "control/control_window.h"
#include "host/result_set.h"
#include "definition/describe_entry.h"
#include "host/iface_frame.h"
#include "host/iface_objects.h"
#include "host/print_paper.h"
#include "host/window_api.h"
#include "objects/blob_io.h"
#include "objects/blob_objects.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"
#include "styles/tree_entries.h"
#include "xml/plain_text_renderer.h"

namespace {

using Self = lvSemanticFunctions;
// The tag that ties an interface object to this table. NewSemanticFunctions creates objects under
// it, the slots test their own pointer against it before touching anything else, and Destroy takes
// the object out under the same tag, so the three uses have to agree.
constexpr ComLiveKind kKind = ComLiveKind::semanticFunctions;
// Goes into the out argument when the report handle is null or no longer live. Slots that have no
// out argument can only signal that case by returning 0.
constexpr int32_t kNoReport = LV_NO_INSTANCE;

// The common frame: -13 and 0 without a report.
template <class F>
int32_t Frame(Self* self, LXInstance* report, int32_t* out, F&& call) {
    // Two answers come back from a slot: the return value tells whether the call reached a live
    // report, and the int the body returns travels through out. In GetItemFormattedString a row
    // past the end is therefore a delivered call whose out holds lxBadRow, not a failed call.
    return SlotFrame(kKind, self, report, out, kNoReport, call);
}

// The frame with the rich-text redirection first.
template <class F>
int32_t FrameRt(Self* self, LXInstance* report, int32_t* out, RichTextMessage rt, F&& call) {
    // The interface pointer is tested first, because with a dead one nothing may be written to
    // out.
    if (!ComIsLive(kKind, self)) return 0;
    LXInstance* live = LiveReport(report);
    // RedirectRichText gets the address of out and answers there itself, so a redirected call ends
    // here and the body never runs. A report that is not live skips the redirection and falls to
    // SlotFrame, which gives the usual answer for a missing report.
    if (live != nullptr && RedirectRichText(live, rt, out)) return 1;
    return SlotFrame(kKind, self, report, out, kNoReport, call);
}

// A text of the report's pool handed to the host.
char16_t* PoolCopy(LXInstance* report, const char16_t* text) {
    // The copy matters because sources differ in lifetime: FindRequiredSlot passes the characters
    // of a local string that is gone when the slot returns, and GetColumnName passes the name
    // stored in the column's definition. A null text stays null and allocates nothing.
    return text == nullptr ? nullptr : HandOut(report, shPoolStrDup(report->pool, text));
}

// A report window for a report loaded in place of another: the old
// window's (else the given window's) extended style, id, style (with
// WS_VISIBLE only when the old window had it) and parent; a window-less
// creation style gives position and size 0, else the old rectangle in the
// parent's client coordinates. The new window goes behind the window before
// the old one in the z-order (at the top when it has no size).
HWND CreateWindowInPlaceOf(HWND old, HWND given, LXInstance* made) {
    // The old report's window wins over the host's window as the model. Extended style, id, parent
    // and rectangle are all read from this one handle, so the values never mix two windows. With
    // neither window they stay 0 or null.
    HWND model = old != nullptr ? old : given;
    DWORD exStyle = model != nullptr ? DWORD(GetWindowLongW(model, GWL_EXSTYLE)) : 0;
    auto id = model != nullptr ? reinterpret_cast<HMENU>(intptr_t(GetWindowLongW(model, GWL_ID))) : nullptr;
    // The two sources of the style are not alike. With an old window the new report's own creation
    // style counts and only visibility is inherited; with just the given window that window's
    // whole style is taken over and the report's creation style is left aside.
    DWORD style = old != nullptr ? made->creationStyle | (DWORD(GetWindowLongW(old, GWL_STYLE)) & WS_VISIBLE)
                  : given != nullptr ? DWORD(GetWindowLongW(given, GWL_STYLE))
                                     : 0;
    // Repeats the window-less bit for the case where the style came from the given window, which
    // would otherwise lose it.
    style |= made->creationStyle & lxCreateWindowless;
    HWND parent = model != nullptr ? GetParent(model) : nullptr;
    RECT rect{};
    // Window-less creation and a missing model both leave the rectangle at zero, and both later
    // send the new window to the top of the z-order.
    bool sized = (made->creationStyle & lxCreateWindowless) == 0 && model != nullptr;
    if (sized) {
        GetWindowRect(model, &rect);
        // GetWindowRect answers in screen coordinates, while a child window is placed relative to
        // its parent's client area. Mapping two points converts both corners: a model at 300,200
        // to 500,350 under a parent whose client origin is at 100,50 becomes 200,150 to 400,300,
        // still 200 wide and 150 high. A null parent means the screen, so nothing shifts.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    // The report itself is passed as the creation parameter, which is how the new window is told
    // which report it belongs to.
    HWND window = lxCreateControlWindowEx(exStyle, lxReportClass, nullptr, style, rect.left, rect.top,
                                          rect.right - rect.left, rect.bottom - rect.top, parent, id,
                                          lxModuleHandle(), made);
    if (window != nullptr) {
        // GW_HWNDPREV is the sibling just above the model. SetWindowPos inserts the new window
        // right below that sibling, so it takes the model's place in the stack. When the model is
        // already topmost there is no such sibling and HWND_TOP gives the same place.
        HWND before = model != nullptr && sized ? GetWindow(model, GW_HWNDPREV) : nullptr;
        SetWindowPos(window, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    return window;
}

// A primary item set from the host: its views, its editor and the reports
// that share the rows follow. Passes the set's result on.
int AfterItemSet(LXInstance* report, int32_t buffer, int32_t row, int32_t column, int rc) {
    // Hosts count rows from 1 and OnItemChanged counts from 0, so row 5 is reported as 4. Failed
    // sets, meaning a negative rc, and sets in other buffers notify nobody. Callers pass the set
    // call itself as the last argument, so the item is already stored when this runs.
    if (rc >= 0 && buffer == bufferPrimary) OnItemChanged(report, row - 1, column);
    return rc;
}

// The object of a name in the report's object-name hash, or null.
GobDefinition* FindNamedObject(LXInstance* report, const char16_t* name) {
    // A report without a root or without a name hash has no named objects, which gives the same
    // null as an unknown name. The lookup key is lower-cased, so "Amount" and "AMOUNT" find the
    // same object. The definition returned stays the report's own.
    if (name == nullptr || report->root == nullptr || report->root->objectNames == nullptr) return nullptr;
    auto* gob = static_cast<LXGob*>(shHashFind(report->root->objectNames, text16::ToLower(name)));
    return gob != nullptr ? gob->definition : nullptr;
}

// Writes the tab-separated answer of the object info slots: kind, name and, when asked for, the
// column number. A column object named salary in column 3 gives "1", "salary" and "3" with tabs
// between them. A null name leaves its field empty, so the number of fields does not change.
void WriteInfo(char16_t* text, int32_t capacity, long kind, const char16_t* name, long column, bool withColumn) {
    std::u16string s = text16::FromUtf8(std::to_string(kind)) + u"\t" + (name != nullptr ? name : u"");
    if (withColumn) s += u"\t" + text16::FromUtf8(std::to_string(column));
    CopyToBuffer(s.c_str(), text, capacity);
}

// Regroups after a sort or filter of a tree-style report.
void GroupCalcIfTree(LXInstance* r) {
    // Callers check IsLiveInstance first: the sort or filter has already run by then, and the
    // pointer is used again here. Reports of other styles are left as they are.
    if (r->presentationStyle == lxStyleTree || r->presentationStyle == lxStyleGridTree) RegroupAndRefresh(r);
}

// Tree-style slots: 1 first, then the tree entry's result (-16 for a
// report without tree settings).
template <class F>
int32_t TreeSlot(Self* self, LXInstance* report, int32_t* out, F&& entry) {
    // The 1 is written inside the body, so a missing report still gets the frame's own answer and
    // not a misleading 1.
    return Frame(self, report, out, [&](LXInstance* r) {
        Put(out, 1);
        return entry(r);
    });
}

// ---- slots ----

int32_t Release(Self* self);
// Release and Destroy are declared ahead because kSlots names them, while Release in turn works
// through the finished table and is defined below it.
void Destroy(Self* self, uint32_t flags);

int32_t AcceptText(Self* s, LXInstance* r, int32_t* out) {
    // The braces hold the message a rich-text report's window gets instead of the call: its
    // number, then its two parameters. The lambda is the path of all other reports, and both
    // answer through the same out.
    return FrameRt(s, r, out, {LXM_ACCEPTTEXT, 0, 0}, [](LXInstance* x) { return AcceptTextEntry(x, nullptr); });
}
int32_t ClearValues(Self* s, LXInstance* r, int32_t column, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return ClearCodeTable(x, column); });
}
int32_t Compile(Self* s, const char16_t* source, char16_t* errorText, LXInstance** out) {
    // Without a place for the report nobody could ever destroy it.
    if (!ComIsLive(kKind, s) || out == nullptr) return 0;
    return Guarded(0, [&] {
        // A null source is no error of the call: the slot returns 1 and the report is null.
        // Compile messages go straight into the host's errorText. The report made here belongs to
        // the host from now on, which is why out is required above.
        Put(out, source == nullptr ? nullptr : lxCompile(source, errorText, nullptr, 0));
        return 1;
    });
}
int32_t CreateFromResultSet(Self* s, HWND window, LXInstance* report, void* resultSet, LXInstance** created,
                            int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    // Cleared before the checks, so that a refused window leaves the host with a null report and
    // not with an old pointer.
    Put(created, nullptr);
    // A null window is allowed and goes on to the creation. A window that holds no live report is
    // refused through out, with 1 returned, since the interface itself did answer.
    if (window != nullptr && LiveWindowReport(window) == nullptr) {
        Put(out, LV_BAD_HANDLE);
        return 1;
    }
    return Guarded(0, [&] {
        // The result set is the host's own object, called through its slots.
        LXInstance* previous = report != nullptr ? LiveReport(report) : nullptr;
        LXInstance* made = nullptr;
        // A report handle that is no longer live is treated like none at all, so previous may be
        // null here. The new report comes back through made and is stored in created whatever the
        // result code is.
        Put(out, CreateReportFromResultSet(window, previous, static_cast<IQV_ResultSet*>(resultSet), &made));
        Put(created, made);
        return 1;
    });
}
int32_t CrosstabDialog(Self* s, HWND window, int32_t* out) {
    // A null window ends the call with out untouched. Only a window that is given but holds no
    // live report produces LV_BAD_HANDLE.
    if (!ComIsLive(kKind, s) || window == nullptr) return 0;
    if (LiveWindowReport(window) == nullptr) {
        Put(out, LV_BAD_HANDLE);
        return 1;
    }
    return Guarded(0, [&] {
        Put(out, ShowCrosstabDialog(window));
        return 1;
    });
}
// The answer is the text itself and there is no result code. A report that is not live returns 0
// and leaves out as it was, while a null request returns 1 with a null text and never reaches
// DescribeInstance.
int32_t Describe(Self* s, LXInstance* r, const char16_t* request, char16_t** out) {
    if (!ComIsLive(kKind, s)) return 0;
    return Guarded(0, [&] {
        LXInstance* live = LiveReport(r);
        if (live == nullptr) return 0;
        Put(out, request == nullptr ? nullptr : HandOut(live, DescribeInstance(live, request)));
        return 1;
    });
}
int32_t DescribeByHandle(Self* s, HWND window, const char16_t* request, char16_t** out) {
    // The by-handle form turns the window into its report and then calls through the object's slot
    // table, so both forms share one implementation. A window without a report arrives there as a
    // report that is not live and gets that answer. The other slots that use GetWindowInstance
    // work the same way.
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->Describe(s, GetWindowInstance(window), request, out) : 0;
}
int32_t Find(Self* s, LXInstance* r, const char16_t* text, int32_t start, int32_t end, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return FindRow(x, text, start, end); });
}
int32_t FindGroupChangeSlot(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return FindGroupChange(x, row, level); });
}
// The name of the object comes back as a text of the report's pool.
int32_t FindRequiredSlot(Self* s, LXInstance* r, int32_t buffer, int32_t* row, int32_t* column, char16_t** name,
                         int32_t modifiedOnly, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // The name is an output the caller must take; without it nothing is searched. It is then
        // set to null at once, so it stays null on an error or when no row is found.
        if (name == nullptr) return int(lxBadInstance);
        *name = nullptr;
        std::u16string found;
        int rc = FindRequired(x, buffer, row, column, &found, modifiedOnly != 0);
        // Result 0 alone does not mean a hit: the row must also be above 0. Only then is there an
        // object to name. The found string is local, hence the copy.
        if (rc == 0 && row != nullptr && *row > 0) *name = PoolCopy(x, found.c_str());
        return rc;
    });
}
// The reserved slots ignore their arguments and only confirm that the interface is live. They have
// to stay, because the table is positional and the slots after them would move up.
int32_t Reserved11(Self* s, LXInstance*, intptr_t, intptr_t, intptr_t) { return ComIsLive(kKind, s) ? 1 : 0; }
int32_t Reserved12(Self* s, LXInstance*, intptr_t, intptr_t) { return ComIsLive(kKind, s) ? 1 : 0; }
int32_t GetBandAtPointer(Self* s, HWND window, char16_t* text, int32_t capacity) {
    if (!ComIsLive(kKind, s) || window == nullptr) return 0;
    // The text buffer is the whole answer. The window function's own result is not passed on, so a
    // return of 1 says only that the question was put.
    lxGetBandAtPointer(window, text, capacity);
    return 1;
}
int32_t GetObjectAtPointer(Self* s, HWND window, char16_t* text, int32_t capacity) {
    if (!ComIsLive(kKind, s) || window == nullptr) return 0;
    lxGetObjectAtPointer(window, text, capacity);
    return 1;
}
int32_t GetChild(Self* s, LXInstance* r, const char16_t* name, LXInstance** child, HWND* childWindow) {
    // The two outputs are cleared after this check and not before it, so a report that is not live
    // leaves the host's variables unchanged.
    if (!ComIsLive(kKind, s) || LiveReport(r) == nullptr) return 0;
    Put(child, nullptr);
    Put(childWindow, nullptr);
    return Guarded(1, [&] {
        LXInstance* found = ChildByName(r, name);
        Put(child, found);
        // An unknown name gives null for both outputs, and a child report that has no window gives
        // the child with a null window. Each of these still returns 1, so the host has to look at
        // the pointers.
        Put(childWindow, found != nullptr ? found->window : nullptr);
        return 1;
    });
}
int32_t GetItemStatusSlot(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t* out) {
    // The slot takes row, column, buffer, but the data layer takes the buffer first. All are plain
    // integers, so a mix-up would compile; SetItemStatusSlot reorders its arguments in the same
    // way.
    return Frame(s, r, out, [&](LXInstance* x) { return GetItemStatus(x, buffer, row, column); });
}
int32_t GetNextModifiedByHandle(Self* s, HWND window, int32_t row, int32_t buffer, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    // Unlike the other by-handle forms this one checks the window's report itself and then asks
    // the window API, not the slot next to it in the table.
    LXInstance* live = LiveWindowReport(window);
    if (live == nullptr) {
        Put(out, kNoReport);
        return 0;
    }
    Put(out, lxGetNextModified(window, row, buffer));
    return 1;
}
int32_t GetNextModified(Self* s, LXInstance* r, int32_t row, int32_t buffer, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return NextModifiedRow(x, row, buffer); });
}
int32_t GetSQLPreview(Self* s, LXInstance* r, char16_t** out) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) return 0;
    // The preview text stays the report's. The host gets its own copy in the pool, or null when
    // there is no preview.
    Put(out, PoolCopy(live, GetSqlPreview(live)));
    return 1;
}
// The row and buffer of the database notification in progress.
int32_t GetUpdateStatus(Self* s, LXInstance* r, int32_t* row, int32_t* buffer) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) return 0;
    // Both values are read from the same live report in one call and there is no result code, so 0
    // with untouched outputs is the only sign of a missing report.
    Put(row, GetSqlPreviewRow(live));
    Put(buffer, GetSqlPreviewBuffer(live));
    return 1;
}
// The blob's length goes into the length argument (the rows written are
// not handed out).
int32_t GetChanges(Self* s, LXInstance* r, void** bytes, intptr_t, int32_t* length) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    // Without a report the length argument carries the error and bytes is left alone. The host has
    // to check the return value or the length before it reads the pointer.
    if (live == nullptr) {
        Put(length, kNoReport);
        return 0;
    }
    return Guarded(0, [&] {
        // Starts as null, so when ChangesOf produces no block the host receives a null pointer
        // together with the length or code in n. The null third argument declines the row count.
        void* data = nullptr;
        int32_t n = ChangesOf(live, &data, nullptr);
        Put(bytes, HandOut(live, data));
        Put(length, n);
        return 1;
    });
}
int32_t GroupCalc(Self* s, LXInstance* r, int32_t* out) { return Frame(s, r, out, GroupCalcEntry); }
// The state's length goes into the length argument (-1 when it could not
// be written); the bytes are a block of the report's pool.
int32_t GetFullState(Self* s, LXInstance* r, void** bytes, int32_t* length) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) {
        Put(length, kNoReport);
        return 0;
    }
    return Guarded(0, [&] {
        uint8_t* data = nullptr;
        // The block and its length come from one call and are handed out together. Since the
        // length doubles as the error code, a negative value must be tested before it is used as a
        // size.
        int32_t n = GetFullStateBlock(live, &data);
        Put(bytes, HandOut(live, data));
        Put(length, n);
        return 1;
    });
}
int32_t RowIdFromRowSlot(Self* s, LXInstance* r, int32_t row, int32_t buffer, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return RowIdFromRowEntry(x, row, buffer); });
}
int32_t RowFromRowIdSlot(Self* s, LXInstance* r, int32_t id, int32_t buffer, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return RowFromRowIdEntry(x, id, buffer); });
}
int32_t Modify(Self* s, LXInstance* r, const char16_t* request, char16_t** out) {
    if (!ComIsLive(kKind, s)) return 0;
    return Guarded(0, [&] {
        LXInstance* live = LiveReport(r);
        if (live == nullptr) return 0;
        // The request is applied to the report and the text that comes back is the answer. A null
        // request changes nothing and yields a null text, with 1 returned as for a normal call.
        Put(out, request == nullptr ? nullptr : HandOut(live, ModifyInstance(live, request)));
        return 1;
    });
}
int32_t ModifyByHandle(Self* s, HWND window, const char16_t* request, char16_t** out) {
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->Modify(s, GetWindowInstance(window), request, out) : 0;
}
int32_t OleActivate(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t verb, int32_t* out) {
    // The leading colons are needed: inside this namespace the plain name means the slot itself,
    // whose parameters differ. The slots around ShareData, GetClickedRow, RowsCopyMove and
    // SetTabOrder use the colons for the same reason.
    return Frame(s, r, out, [&](LXInstance* x) { return ::OleActivate(x, row, column, verb); });
}
int32_t ResetUpdate(Self* s, LXInstance* r, int32_t* out) { return Frame(s, r, out, ResetUpdateEntry); }
int32_t SetItemStatusSlot(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t status,
                          int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return SetItemStatus(x, buffer, row, column, status); });
}
int32_t MoveObjectToBand(Self* s, LXInstance* r, const char16_t* object, const char16_t* band, int32_t atHead,
                         int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return ::MoveObjectToBand(x, object, band, atHead != 0); });
}
int32_t SetSQLPreview(Self* s, LXInstance* r, const char16_t* text, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return SetSqlPreviewEntry(x, text); });
}
int32_t ShareData(Self* s, LXInstance* r, LXInstance* secondary, int32_t* out) {
    LXInstance* other = LiveReport(secondary);
    // A secondary report that is not live makes the whole call count as having no report: clearing
    // r sends it down the frame's missing-report path, and the sharing code never sees a null
    // partner.
    if (other == nullptr) r = nullptr;
    return Frame(s, r, out, [&](LXInstance* x) { return ::ShareData(x, other); });
}
int32_t ShareDataOff(Self* s, LXInstance* r, int32_t* out) {
    return Frame(s, r, out, [](LXInstance* x) { return ::ShareDataOff(x); });
}
int32_t CancelRetrieveSlot(Self* s, LXInstance* r, int32_t* out) {
    return Frame(s, r, out, CancelRetrieveEntry);
}
int32_t GetDBErrorText(Self* s, LXInstance* r, char16_t* text, int32_t capacity, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // Text and code travel separately: the text goes into the host's buffer, cut to its
        // capacity by the copy, and the code is returned to the frame as the slot's result.
        CopyToBuffer(GetLastDbErrorText(x), text, capacity);
        return GetLastDbErrorCode(x);
    });
}
int32_t GetDeletedCount(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_DELETEDCOUNT, 0, 0},
                   [](LXInstance* x) { return RowCountEntry(x, DataEntry::deletedCount); });
}
int32_t DeleteRow(Self* s, LXInstance* r, int32_t row, int32_t, int32_t* out) {
    // The row travels as the message's last parameter for rich text and as a plain argument
    // otherwise. The unnamed argument of the slot takes no part in either path.
    return FrameRt(s, r, out, {LXM_DELETEROW, 0, intptr_t(row)}, [&](LXInstance* x) { return DeleteRowEntry(x, row); });
}
int32_t DeleteRowSimple(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    // The inner slot's return value is dropped and 1 is given for any live interface. A missing
    // report therefore shows only in out, so a caller that passes no out cannot tell it from
    // success.
    s->slots->DeleteRow(s, r, row, 0, out);
    return 1;
}
int32_t Filter(Self* s, LXInstance* r) {
    if (!ComIsLive(kKind, s)) return 0;
    return Guarded(0, [&] {
        LXInstance* live = LiveReport(r);
        if (live == nullptr) return 0;
        int32_t ignored = 0;
        // The slot has no result argument, so the window's answer goes into a throwaway variable.
        // The redirection has to come before FilterEntry, which serves only the reports that were
        // not redirected.
        if (RedirectRichText(live, {LXM_FILTER, 0, 0}, &ignored)) return 1;
        // The two tests are in this order for a reason: the first runs the filter and drops out on
        // failure, the second makes sure the report still exists before its style is read for the
        // regrouping.
        if (FilterEntry(live) != -1 && IsLiveInstance(live)) GroupCalcIfTree(live);
        return 1;
    });
}
int32_t GetFilteredCount(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_FILTEREDCOUNT, 0, 0},
                   [](LXInstance* x) { return RowCountEntry(x, DataEntry::filteredCount); });
}
int32_t GetBorderStyle(Self* s, LXInstance* r, int32_t column, int32_t* out) {
    // The cast to 16 bits keeps the upper bits of the message parameter clear: column 3 is sent as
    // 3, and a negative -1 as 65535 instead of filling the whole word with ones. The direct path
    // passes the full column number on and leaves the range check to the entry.
    return FrameRt(s, r, out, {LXM_GETBORDERSTYLE, uintptr_t(uint16_t(column)), 0},
                   [&](LXInstance* x) { return GetColumnBorderStyle(x, column); });
}
int32_t GetClickedColumn(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_GETCLICKEDCOLUMN, 0, 0}, [](LXInstance* x) { return ::GetClickedColumn(x); });
}
int32_t GetClickedRow(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_GETCLICKEDROW, 0, 0}, [](LXInstance* x) { return ::GetClickedRow(x); });
}
// The current row (from 1; 0 without one) and column of the report.
int CurrentRow(LXInstance* x) {
    return GetCurrentRowNumber(x);
}
int CurrentColumn(LXInstance* x) {
    return GetCurrentColumnNumber(x);
}
int32_t GetColumn(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_GETCURRENTITEM, 0, 0}, CurrentColumn);
}
int32_t GetColumnByHandle(Self* s, HWND window, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->GetColumn(s, GetWindowInstance(window), out) : 0;
}
int32_t GetColumnName(Self* s, LXInstance* r, char16_t** out) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) return 0;
    if (live->presentationStyle == lxStyleRichText) {
        // A rich-text report keeps its current item in its window, so without a window there is
        // nothing to ask, and out stays untouched although 1 is returned. With a window, the
        // message's first parameter is 1 and its result is taken as a text pointer, where
        // GetColumn sends 0 and takes a number.
        if (live->window != nullptr)
            Put(out, reinterpret_cast<char16_t*>(SendMessageW(live->window, LXM_GETCURRENTITEM, 1, 0)));
        return 1;
    }
    const ColumnDefinition* object = GetCurrentColumnObject(live);
    // No current column gives a null text, not an empty one.
    Put(out, object != nullptr ? PoolCopy(live, object->name) : nullptr);
    return 1;
}
// The slot has no out: the entry's code is not handed on.
int32_t GetColumnTypedExprText(Self* s, LXInstance* r, int32_t column, char16_t* text, int32_t capacity) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) return 0;
    // The buffer is emptied before the entry runs. As its code is dropped, an empty text is the
    // sign the host has that nothing was written.
    CopyToBuffer(u"", text, capacity);
    return Guarded(0, [&] {
        ::GetColumnTypedExprText(live, column, text, capacity);
        return 1;
    });
}
// Type is the data type code handed to GetItemTyped, and value must point to storage fitting that
// code, as nothing here can check it. The code is a template argument, so one body serves several
// slots of the table.
template <int Type>
int32_t GetItemTypedSlot(Self* s, LXInstance* r, int32_t row, int32_t column, void* value, int32_t buffer,
                         int32_t original, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        return value == nullptr ? lxBadInstance : GetItemTyped(x, buffer, Type, row, column, value, original);
    });
}
int32_t GetItemDateTimeByHandle(Self* s, HWND window, int32_t row, int32_t column, void* value, int32_t buffer,
                                int32_t original, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s)
               ? s->slots->GetItemDateTime(s, GetWindowInstance(window), row, column, value, buffer, original, out)
               : 0;
}
int32_t GetItemNumber(Self* s, LXInstance* r, int32_t row, int32_t column, double* value, int32_t buffer,
                      int32_t original, int32_t* out) {
    // This wrapper exists for its signature: the table wants a slot taking a double pointer, and
    // type code 2 is the one used with it.
    return GetItemTypedSlot<2>(s, r, row, column, value, buffer, original, out);
}
int32_t GetItemStringSlot(Self* s, LXInstance* r, int32_t row, int32_t column, char16_t* text, int32_t capacity,
                          int32_t buffer, int32_t original, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return CopyItemString(x, row, column, text, capacity, buffer, original); });
}
int32_t GetItemStringByHandle(Self* s, HWND window, int32_t row, int32_t column, char16_t* text, int32_t capacity,
                              int32_t buffer, int32_t original, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->GetItemString(s, GetWindowInstance(window), row, column,
                                                                         text, capacity, buffer, original, out)
                                               : 0;
}
int32_t GetItemStringAny(Self* s, LXInstance* r, int32_t row, int32_t column, char16_t* text, int32_t capacity,
                         int32_t buffer, int32_t original, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // Column numbers above 1000 stand for computed fields: 1003 goes to GetComputedItemString,
        // while 1000 still goes the ordinary way. For a computed field the original argument is
        // not used. The text is copied before the code is returned, so the buffer is written
        // whatever the code says.
        if (column > 1000) {
            std::u16string value;
            int rc = GetComputedItemString(x, row, column, buffer, &value);
            CopyToBuffer(value.c_str(), text, capacity);
            return rc;
        }
        return CopyItemString(x, row, column, text, capacity, buffer, original);
    });
}
int32_t GetItemFormattedString(Self* s, LXInstance* r, int32_t row, int32_t column, char16_t* text,
                               int32_t capacity, int32_t buffer, int32_t, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        TableData* table = x->tableData;
        if (table == nullptr) return int(lxBadInstance);
        // Columns count from 1 and slot 0 is no valid column, so with a slotCount of 6 the columns
        // 1 to 5 pass. The checks run in the order table, column, row, buffer, and the first that
        // fails decides the code. A call with both a bad column and a bad row reports the column.
        if (column < 1 || column >= table->slotCount) return int(lxBadColumn);
        if (row < 1 || row > GetRowCount(table, buffer)) return int(lxBadRow);
        if (text == nullptr || capacity < 1) return lxBadHandle;  // no buffer, as GetItemString answers
        // After the checks the row is in range from 1, and the display text function counts from
        // 0. The result is the text as shown, and success is 0, not a length.
        std::u16string shown = GetItemDisplayText(x, buffer, row - 1, column);
        CopyToBuffer(shown.c_str(), text, capacity);
        return 0;
    });
}
int32_t GetRow(Self* s, LXInstance* r, int32_t* out) { return FrameRt(s, r, out, {LXM_GETROW, 0, 0}, CurrentRow); }
int32_t GetSelectedRowSlot(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    return FrameRt(s, r, out, {LXM_GETSELECTEDROW, 0, intptr_t(row)},
                   [&](LXInstance* x) { return GetSelectedRow(x, row); });
}
int32_t GetSQLSelect(Self* s, LXInstance* r, char16_t** text, int32_t* out) {
    // For rich text the address of the host's pointer is the message parameter, so the window
    // stores the text there directly and the lambda with its HandOut is not reached.
    return FrameRt(s, r, out, {LXM_GETSQLSELECT, 0, reinterpret_cast<intptr_t>(text)},
                   [&](LXInstance* x) {
                       int rc = GetSqlSelectEntry(x, text);
                       if (text != nullptr) HandOut(x, *text);
                       return rc;
                   });
}
int32_t GetText(Self* s, LXInstance* r, char16_t* text, int32_t capacity, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return GetEditTextEntry(x, text, capacity); });
}
// Index picks one of the eight connection texts. Being a template argument, it turns one body into
// the eight entries of the inner array in kSlots.
template <int Index>
int32_t GetTransParam(Self* s, LXInstance* r, char16_t* text, int32_t capacity, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        int rc = 0;
        const char16_t* shown = ReadableTransParam(x, Index, &rc);
        CopyToBuffer(shown != nullptr ? shown : u"", text, capacity);
        // A result of 0 or more is reported as 1, so the host sees either success or a negative
        // code. The buffer is written in both cases and is empty when there is no text.
        return rc < 0 ? rc : 1;
    });
}
int32_t GetValidate(Self* s, LXInstance* r, int32_t column, char16_t* text, int32_t capacity, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return GetValidationRule(x, column, text, capacity); });
}
int32_t GetValue(Self* s, LXInstance* r, int32_t column, int32_t index, char16_t* text, int32_t capacity,
                 int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return GetCodeTableValue(x, column, text, capacity, index); });
}
// request: the host's import request (lvImportRequest; null: the user picks
// the file), which the data layer reads by its own record of the same layout.
static_assert(sizeof(lvImportRequest) == sizeof(HostImportRequest) &&
                  offsetof(lvImportRequest, startRow) == offsetof(HostImportRequest, startRow) &&
                  offsetof(lvImportRequest, firstColumn) == offsetof(HostImportRequest, firstColumn),
              "the host's import request and the engine's read of it differ");
int32_t ImportFile(Self* s, LXInstance* r, intptr_t first, intptr_t request, int32_t* out) {
    return FrameRt(s, r, out, {LXM_IMPORTFILE, uintptr_t(first), request}, [&](LXInstance* x) {
        // The host's record is turned into the engine's own request first. An empty optional
        // becomes a null pointer, which is the case where the user picks the file. The redirected
        // message, in contrast, carries the host's record as it came.
        std::optional<ImportRequest> wanted = RequestOfHost(reinterpret_cast<const HostImportRequest*>(request));
        // ImportFileEntry needs a place to report the row it stumbled on. The slot has no argument
        // for it, so the value ends here and the host gets the result code alone.
        int32_t badRow = 0;
        return ImportFileEntry(x, wanted ? &*wanted : nullptr, &badRow);
    });
}
int32_t InsertRow(Self* s, LXInstance* r, int32_t row, int32_t, int32_t* out) {
    // The unnamed argument is ignored, as in DeleteRow. InsertRowSimple leaves it out and calls
    // this slot through the table with 0.
    return FrameRt(s, r, out, {LXM_INSERTROW, 0, intptr_t(row)}, [&](LXInstance* x) {
        return InsertRowEntry(x, row);
    });
}
int32_t InsertRowSimple(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    s->slots->InsertRow(s, r, row, 0, out);
    return 1;
}
int32_t IsSelected(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    return FrameRt(s, r, out, {LXM_ISROWSELECTED, 0, intptr_t(row)}, [&](LXInstance* x) { return IsRowSelected(x, row); });
}
int32_t GetMessageText(Self* s, LXInstance* r, char16_t** out) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) return 0;
    // The text goes to HandOut directly, without PoolCopy: GetMessageTextCopy already supplies it
    // as a separate text, and a second copy would only fill the pool.
    Put(out, HandOut(live, GetMessageTextCopy(live)));
    return 1;
}
int32_t SetDetailHeight(Self* s, LXInstance* r, int32_t start, int32_t end, int32_t height, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return SetDetailHeightEntry(x, start, end, height); });
}
int32_t PerformWebAction(Self* s, LXInstance* r, const char16_t* action, const char16_t* context, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return ApplyWebAction(x, action, context); });
}
// Printing runs the report's print job: straight to the report's printer,
// or through the print dialog first (a cancelled dialog prints nothing);
// pages the printer would discard go to the print file or queue, or the
// job is refused (PrintOnPaper).
int32_t Print(Self* s, LXInstance* r, int32_t option, int32_t* out) {
    return FrameRt(s, r, out, {LXM_PRINT, uintptr_t(option), 0, true}, [&](LXInstance* x) {
        // PrintOnPaper receives the print job as a function and decides whether and where it runs.
        // The job uses the report passed to it as its parameter, so it does not depend on the
        // outer one.
        return PrintOnPaper(x, [&](LXInstance* y) { return CurrentReportWorkers().PrintDirect(y, option, 0); });
    });
}
int32_t PrintWithProxy(Self* s, LXInstance* r, int32_t showDialog, int32_t* out) {
    // The message form packs the dialog choice into its first parameter, 17 with the dialog and 16
    // without, while the direct path hands the flag to the print worker unchanged.
    return FrameRt(s, r, out, {LXM_PRINT, uintptr_t(showDialog != 0 ? 17 : 16), 0, true}, [&](LXInstance* x) {
        return PrintOnPaper(x,
                            [&](LXInstance* y) { return CurrentReportWorkers().PrintWithDialog(y, showDialog, 0); });
    });
}
// Any thread may cancel the print another thread runs: the job's cancel
// flag is all it touches. A rich-text report's print is its window's, and
// so is the cancel (sent to the window as the print was).
int32_t CancelPrint(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_CANCELPRINT, 0, 0}, [](LXInstance* x) { return CancelReportPrint(x); });
}
int32_t RowsCopyMove(Self* s, LXInstance* r, int32_t start, int32_t end, int32_t source, LXInstance* target,
                     int32_t before, int32_t buffer, int32_t flags, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        LXInstance* other = LiveReport(target);
        // A target that is not live is an error of the operation here: the slot still returns 1
        // and out holds LV_BAD_HANDLE. ShareData treats its second report differently and answers
        // as if the first one were missing.
        return other == nullptr ? int(LV_BAD_HANDLE)
                                : int(::RowsCopyMove(x, start, end, source, other, before, buffer, flags));
    });
}
int32_t RowsDiscard(Self* s, LXInstance* r, int32_t start, int32_t end, int32_t buffer, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        return RowsDiscardEntry(x, start, end, buffer);
    });
}
int32_t RowsDiscardByHandle(Self* s, HWND window, int32_t start, int32_t end, int32_t buffer, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s)
               ? s->slots->RowsDiscard(s, GetWindowInstance(window), start, end, buffer, out)
               : 0;
}
int32_t GetModifiedCount(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_MODIFIEDCOUNT, 0, 0}, ModifiedCountEntry);
}
int32_t Reset(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_RESET, 0, 0}, ResetEntry);
}
int32_t ResetByHandle(Self* s, HWND window, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->Reset(s, GetWindowInstance(window), out) : 0;
}
int32_t ReselectRow(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    // The row number crosses unchanged, counted from 1 as in the other row slots, and the entry
    // does its own range check.
    return FrameRt(s, r, out, {LXM_RESELECTROW, 0, intptr_t(row)},
                   [&](LXInstance* x) { return ReselectRowEntry(x, row); });
}
int32_t ResetTransObject(Self* s, LXInstance* r, int32_t* out) {
    return Frame(s, r, out, ResetTransObjectEntry);
}
static_assert(kRetrieveBusy == LV_RETRIEVE_BUSY, "the header names the refusal of a nested retrieve");
int32_t Retrieve(Self* s, LXInstance* r, int32_t option, void* args, int32_t* out) {
    return FrameRt(s, r, out, {LXM_RETRIEVE, uintptr_t(option), reinterpret_cast<intptr_t>(args), true},
                   [&](LXInstance* x) {
                       // Retrieval arguments are an object of their own and are made for one
                       // report. Live is not enough: they must be live for exactly this report, or
                       // the retrieve is refused before the pointer is cast and read. A null
                       // pointer is a retrieve without arguments and passes.
                       if (args != nullptr && !ComIsLiveFor(ComLiveKind::retrievalArgs, args, x)) return int(lxBadInstance);
                       return RetrieveEntry(x, option, static_cast<RetrievalArgList*>(args));
                   });
}
// Ink pictures. The frame: the report, the row (at most the rows of the
// primary buffer, at least lowest) and the named ink picture; the body runs
// only when all are there. Ink controls do not exist here: the bodies work
// on the ink the row stores, drawn from its strokes where a picture is
// asked for.
template <class F>
int32_t InkSlot(Self* s, LXInstance* r, const char16_t* name, int32_t row, int32_t lowest, int32_t* out, F&& body) {
    // The checks return different values, and hosts see that. In a report of 10 rows, row 11
    // returns 0 with lxBadInstance, while row 0 for a slot whose lowest row is 1 returns 1 with
    // the same code. An unknown name, or one that is not an ink picture, also returns 1.
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) {
        Put(out, kNoReport);
        return 0;
    }
    // Without table data there is no row count to compare with, so this limit is skipped and the
    // body has to cope with the row itself.
    if (live->tableData != nullptr && row > GetRowCount(live->tableData, 0)) {
        Put(out, lxBadInstance);
        return 0;
    }
    GobDefinition* object = name != nullptr ? FindNamedObject(live, name) : nullptr;
    // The kind test is what makes the cast to InkPicDefinition below valid, so it must stay ahead
    // of the body.
    if (object == nullptr || object->kind != gobInkPicture || row < lowest) {
        Put(out, lxBadInstance);
        return 1;
    }
    return Guarded(0, [&] {
        Put(out, body(live, static_cast<InkPicDefinition*>(object)));
        return 1;
    });
}
int32_t ResetInk(Self* s, LXInstance* r, const char16_t* name, int32_t row, int32_t* out) {
    // The lower limit of -1 lets the rows -1 and 0 through as well, and the number is passed on
    // unshifted. The other ink slots start at 1 and subtract 1 for the stored row.
    return InkSlot(s, r, name, row, -1, out,
                   [row](LXInstance* live, InkPicDefinition* ink) { return ResetInkCells(live, ink, row); });
}
int32_t GetRowCountSlot(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_ROWCOUNT, 0, 0}, [](LXInstance* x) { return RowCountEntry(x, DataEntry::rowCount); });
}
int32_t SaveAs(Self* s, LXInstance* r, int32_t type, const char16_t* fileName, int32_t option, int32_t* out) {
    // The request is filled before the frame because both paths need it: the message carries its
    // address and the direct call takes the pointer. It lives on the stack, so neither path may
    // keep it after the slot returns. The file name has to fit into 256 units.
    SaveAsRequest request{};
    CopyToBuffer(fileName, request.fileName, 256);
    request.type = type;
    request.encoding = option;
    return FrameRt(s, r, out, {LXM_SAVEAS, 0, reinterpret_cast<intptr_t>(&request)},
                   [&](LXInstance* x) { return SaveAsEntry(x, &request); });
}
// The report laid out as it prints, written as lines of text: the four
// options are the separator, quote and line-end texts (null: none) and the
// keep-line-breaks flag; mode is the output encoding (the ANSI code page for
// SaveAsAscii). 1, or -1 when the file cannot be written.
int32_t SaveAsAsciiEx(Self* s, LXInstance* r, const char16_t* fileName, intptr_t separator, intptr_t quote,
                      intptr_t lineEnd, intptr_t keepLineBreaks, int32_t mode, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // An empty or missing file name is turned down with -1 before any layout work begins.
        if (fileName == nullptr || fileName[0] == 0) return -1;
        // The table declares the options as integers, but three of them are text pointers and are
        // cast back here. The fourth is a flag, and any value other than 0 switches it on.
        return int(SaveAsPlainText(x, fileName, reinterpret_cast<const char16_t*>(separator),
                                   reinterpret_cast<const char16_t*>(quote), reinterpret_cast<const char16_t*>(lineEnd),
                                   int32_t(keepLineBreaks != 0), mode));
    });
}
int32_t SaveAsAscii(Self* s, LXInstance* r, const char16_t* fileName, intptr_t separator, intptr_t quote,
                    intptr_t lineEnd, intptr_t keepLineBreaks, int32_t* out) {
    // Calls the extended form directly, not through the table, with the encoding fixed. All checks
    // and the missing-report answer are those of SaveAsAsciiEx.
    return SaveAsAsciiEx(s, r, fileName, separator, quote, lineEnd, keepLineBreaks, shEncAnsi, out);
}
int32_t SaveInk(Self* s, LXInstance* r, const char16_t* name, int32_t row, const char16_t* fileName, int32_t format,
                int32_t, int32_t* out) {
    return InkSlot(s, r, name, row, 1, out, [&](LXInstance* live, InkPicDefinition* ink) {
        // The row is at least 1 at this point, thanks to the lowest row given to InkSlot, so the
        // subtraction cannot go below 0.
        return SaveInkCellAs(live, ink, row - 1, fileName, format);
    });
}
// The row's stored ink as a block of the report's pool: its byte count (32
// bits, the machine's order) and the bytes; -1 when the row stores none.
int32_t GetInkData(Self* s, LXInstance* r, const char16_t* name, int32_t row, void** data, int32_t* out) {
    // Cleared ahead of the frame, so that every failure leaves a null pointer, a missing report
    // included.
    Put(data, nullptr);
    return InkSlot(s, r, name, row, 1, out, [&](LXInstance* live, InkPicDefinition* ink) {
        std::vector<uint8_t> bytes;
        // No blob, an empty blob and one too large all end as -1. The size limit keeps the data
        // plus the 4 bytes of its count within a signed 32-bit length.
        if (!GetRowBlob(live, row - 1, ink->column, &bytes) || bytes.empty() || bytes.size() > INT32_MAX - 4) return -1;
        // For 100 bytes of ink the block is 104 bytes long: the first four hold the number 100,
        // the ink follows from offset 4. The count excludes itself. The local vector is gone after
        // the return, hence the separate block in the pool.
        auto* block = static_cast<uint8_t*>(shPoolAlloc(live->pool, bytes.size() + 4));
        if (block == nullptr) return -1;
        uint32_t count = uint32_t(bytes.size());
        std::memcpy(block, &count, 4);
        std::memcpy(block + 4, bytes.data(), bytes.size());
        Put(data, HandOut(live, block));
        return 1;
    });
}
// The option is the control's and changes nothing of the picture here.
int32_t SaveInkPicture(Self* s, LXInstance* r, const char16_t* name, int32_t row, const char16_t* fileName,
                       int32_t format, int32_t, int32_t* out) {
    return InkSlot(s, r, name, row, 1, out, [&](LXInstance* live, InkPicDefinition* ink) {
        return SaveInkCellPicture(live, ink, row - 1, fileName, format);
    });
}
int32_t Scroll(Self* s, LXInstance* r, int32_t code, int32_t value, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) {
        Put(out, kNoReport);
        return 0;
    }
    // The scroll code is itself the message number, so a rich-text window gets exactly what the
    // host asked for, with codes that the switch below does not know included.
    if (RedirectRichText(live, {uint32_t(code), 0, intptr_t(value)}, out)) return 1;
    // Scrolling belongs to the report's scroll manager; other codes store
    // nothing.
    switch (code) {
    // This is the one code that uses value. The result of the guarded call goes into out and not
    // into the return value, so a scroll that fails still returns 1 for a live report.
    case LXM_SCROLLTOROW: Put(out, Guarded(0, [&] { return RootScrollToRow(live, value); })); break;
    case LXM_SCROLLNEXTROW: case LXM_SCROLLPRIORROW: case LXM_SCROLLNEXTPAGE: case LXM_SCROLLPRIORPAGE:
    case LXM_MOVEFIRSTROW: case LXM_MOVELASTROW:
        Put(out, Guarded(0, [&] { return RootMoveByMessage(live, uint32_t(code)); }));
        break;
    default: break;
    }
    return 1;
}
int32_t SelectRowSlot(Self* s, LXInstance* r, int32_t row, int32_t select, int32_t* out) {
    // The message carries select just as the host gave it, while the direct path reduces it to a
    // yes or no, so 2 selects just as 1 does.
    return FrameRt(s, r, out, {1333, uintptr_t(select), intptr_t(row)},
                   [&](LXInstance* x) { return SelectRow(x, row, select != 0, true); });
}
int32_t SetBorderStyle(Self* s, LXInstance* r, int32_t column, int32_t style, int32_t* out) {
    // Column and style are both cut to 16 unsigned bits for the message, each in its own
    // parameter. The direct call gets the full numbers.
    return FrameRt(s, r, out, {LXM_SETBORDERSTYLE, uintptr_t(uint16_t(column)), intptr_t(uint16_t(style))},
                   [&](LXInstance* x) { return SetColumnBorderStyle(x, column, style); });
}
int32_t SetColumn(Self* s, LXInstance* r, int32_t column, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        int32_t row = GetCurrentRowNumber(x);
        // The row is moved back to the first row of its detail. With 3 rows per detail, rows 7, 8
        // and 9 all give 7: for 8 the remainder of 7 by 3 is 1, and 8 - 1 is 7. The lower bound of
        // 1 prevents a division by zero and leaves rows unchanged with one row per detail. Without
        // a current row 0 is passed.
        return SetRowColumn(x, row > 0 ? row - (row - 1) % std::max(x->rowsPerDetail, 1) : 0, column);
    });
}
int32_t SetColumnByHandle(Self* s, HWND window, int32_t column, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->SetColumn(s, GetWindowInstance(window), column, out) : 0;
}
int32_t SetFilter(Self* s, LXInstance* r, const char16_t* text, int32_t* out) {
    return FrameRt(s, r, out, {LXM_SETFILTER, 0, reinterpret_cast<intptr_t>(text)},
                   [&](LXInstance* x) { return SetFilterEntry(x, text); });
}
int32_t SetColumnTypedExpr(Self* s, LXInstance* r, int32_t column, const char16_t* text, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return ::SetColumnTypedExpr(x, column, text); });
}
// Applied to the rows this report shows (the owner's when it shares).
int32_t SetChanges(Self* s, LXInstance* r, const void* bytes, intptr_t length, intptr_t, int32_t* out) {
    // The unnamed argument is not used. Bytes and length go to ApplyChanges unchecked by the slot,
    // so what happens with null or an empty block is decided there.
    return Frame(s, r, out, [&](LXInstance* x) { return ApplyChanges(x, bytes, length); });
}
// A new report from the bytes: out the load's result (1, 2, 3 or -1), the
// existing report (when live) only compared with it. No storage object is
// kept beside the new report: library stays null.
int32_t SetFullState(Self* s, LXInstance* r, const void* bytes, int32_t length, void** library,
                     LXInstance** created, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    Put(library, nullptr);
    Put(created, nullptr);
    // The failure value is stored first, so an early return on missing arguments already answers
    // -1 wherever out is given.
    Put(out, -1);
    // Put accepts missing outputs, but the load below writes through out and created directly, so
    // they must be there. The length must be positive before it is cast to an unsigned size, where
    // a negative number would turn huge.
    if (library == nullptr || created == nullptr || out == nullptr || bytes == nullptr || length <= 0) return 0;
    return Guarded(0, [&] {
        *out = LoadFullState(LiveReport(r), static_cast<const uint8_t*>(bytes), size_t(length), nullptr, created);
        return 1;
    });
}
// A new report from the bytes as SetFullState makes it, then its place: a
// window-less report (its creation style or the style bits ask for one)
// keeps no window; any other gets a report window where the old report's
// window (or the given window) was, with its extended style, id, style,
// parent and rectangle. The further report's host context serves the load.
int32_t SetFullStateWithWindow(Self* s, LXInstance* r, HWND given, const void* bytes, int32_t length,
                               uint32_t styleBits, LXInstance* further, intptr_t, intptr_t, void** library,
                               LXInstance** created, HWND* window, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    Put(window, nullptr);
    Put(library, nullptr);
    Put(created, nullptr);
    Put(out, -1);
    if (library == nullptr || created == nullptr || out == nullptr || bytes == nullptr || length <= 0) return 0;
    return Guarded(0, [&] {
        LXInstance* existing = LiveReport(r);
        // The further report only lends its host context. When it is null or not live, the load
        // runs without one.
        LXInstance* context = LiveReport(further);
        *out = LoadFullState(existing, static_cast<const uint8_t*>(bytes), size_t(length),
                             context != nullptr ? context->hostContext : nullptr, created);
        LXInstance* made = *created;
        // No report means -1 whatever the load answered, so the host never sees a success code
        // beside a null report.
        if (made == nullptr) {
            *out = -1;
            return 1;
        }
        // Three conditions have to meet: the style is not rich text, windowed creation is not in
        // force, and either the report or the host asks for no window. Any nonzero styleBits
        // counts as asking. If one fails, the report gets a window even though its creation style
        // may be window-less.
        if (made->presentationStyle != lxStyleRichText && lxWindowedCreation() == 0 &&
            ((made->creationStyle & lxCreateWindowless) != 0 || styleBits != 0)) {
            // The host's bits are added to the report's creation style, and none of its own are
            // removed. The window output stays null and out keeps the load's result.
            made->creationStyle |= styleBits;
            return 1;
        }
        // When the old report is gone or has no window, the given window is the model. A window
        // that cannot be created shows as null in the window output alone: out keeps the load's
        // result and the host still owns the new report.
        Put(window, CreateWindowInPlaceOf(existing != nullptr ? existing->window : nullptr, given, made));
        return 1;
    });
}
int32_t SetItem(Self* s, LXInstance* r, int32_t type, int32_t row, int32_t column, int32_t buffer, const void* value,
                int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // The set runs first, as an argument, and AfterItemSet then sees its result. A refused
        // value therefore reaches out unchanged and causes no notification.
        return AfterItemSet(x, buffer, row, column, SetHostItem(x, buffer, type, row, column, value));
    });
}
int32_t SetItemPrimary(Self* s, LXInstance* r, int32_t type, int32_t row, int32_t column, const void* value,
                       int32_t* out) {
    // Buffer 0 is the primary buffer, so this short form goes the full way through SetItem, with
    // the notification of views and editor.
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->SetItem(s, r, type, row, column, 0, value, out) : 0;
}
int32_t SetItemFromString(Self* s, LXInstance* r, int32_t row, int32_t column, const char16_t* text, int32_t buffer,
                          int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // Differs from SetItem only in the source: the value comes as text and SetItemFromText
        // converts it for the column. The follow-up is the same.
        return AfterItemSet(x, buffer, row, column, SetItemFromText(x, buffer, row, column, text));
    });
}
int32_t SetRow(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live != nullptr && live->presentationStyle == lxStyleRichText && live->window != nullptr)
        SendMessageW(live->window, LXM_GETCURRENTITEM, 0, 0);  // the current column; the row stays
    // The frame without redirection is used on purpose of the order above: the window has its
    // message, but the row is set by SetRowColumn for rich text as well. The 0 stands in place of
    // a column number.
    return Frame(s, r, out, [&](LXInstance* x) { return SetRowColumn(x, row, 0); });
}
int32_t SetRowByHandle(Self* s, HWND window, int32_t row, int32_t* out) {
    return s != nullptr && ComIsLive(kKind, s) ? s->slots->SetRow(s, GetWindowInstance(window), row, out) : 0;
}
int32_t SetSQLSelect(Self* s, LXInstance* r, const char16_t* text, int32_t* out) {
    return FrameRt(s, r, out, {LXM_SETSQLSELECT, 0, reinterpret_cast<intptr_t>(text)},
                   [&](LXInstance* x) { return SetSqlSelectEntry(x, text); });
}
int32_t SetSort(Self* s, LXInstance* r, const char16_t* text, int32_t* out) {
    return FrameRt(s, r, out, {LXM_SETSORT, 0, reinterpret_cast<intptr_t>(text)},
                   [&](LXInstance* x) { return SetSortEntry(x, text); });
}
int32_t SetTabOrder(Self* s, LXInstance* r, int32_t column, int32_t order, int32_t* out) {
    // The column goes into the message's first parameter and the order into the second, both as
    // unsigned 16-bit numbers. The direct path leaves the full values to the entry.
    return FrameRt(s, r, out, {LXM_SETTABORDER, uintptr_t(uint16_t(column)), intptr_t(uint16_t(order))},
                   [&](LXInstance* x) { return ::SetTabOrder(x, column, order); });
}
int32_t SetText(Self* s, LXInstance* r, const char16_t* text, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return SetEditTextEntry(x, text); });
}
int32_t SetTransParams(Self* s, LXInstance* r, const char16_t* t1, const char16_t* t2, const char16_t* t3,
                       const char16_t* t4, const char16_t* t5, const char16_t* t6, const char16_t* t7,
                       const char16_t* t8, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) {
        Put(out, kNoReport);
        return 0;
    }
    // The texts in argument order go to these connection texts.
    const char16_t* texts[8] = {t1, t2, t3, t4, t5, t6, t7, t8};
    // Argument positions and connection texts are numbered differently: the first argument is
    // stored as text 5, the second as 1, the third as 7, and only the eighth keeps its number. A
    // null argument is stored as an empty text, so one call replaces all eight and leaves no
    // earlier value standing.
    static const int targets[8] = {5, 1, 7, 2, 3, 4, 6, 8};
    int rc = 0;
    for (int i = 0; i < 8; ++i) rc = SetTransParam(live, targets[i], texts[i] != nullptr ? texts[i] : u"");
    if (t8 != nullptr) Put(out, rc);
    return 1;
}
int32_t SetTransObjectSlot(Self* s, LXInstance* r, lvConnection* connection, int32_t* out) {
    // A connection that is given must be live, and this is tested before the frame. The interface
    // is tested inside the branch, so that a dead interface does not write to out. A null
    // connection is no error here and goes on to SetTransObjectEntry.
    if (connection != nullptr && !ComIsLive(ComLiveKind::connection, connection)) {
        if (!ComIsLive(kKind, s)) return 0;
        Put(out, LV_BAD_HANDLE);
        return 0;
    }
    return Frame(s, r, out, [&](LXInstance* x) { return SetTransObjectEntry(x, connection); });
}
int32_t SetValidate(Self* s, LXInstance* r, int32_t column, const char16_t* text, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return SetValidationRule(x, column, text); });
}
int32_t SetValue(Self* s, LXInstance* r, int32_t column, const char16_t* text, int32_t index, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return SetCodeTableValue(x, column, text, index); });
}
int32_t Sort(Self* s, LXInstance* r, int32_t* out) {
    return FrameRt(s, r, out, {LXM_SORT, 0, 0}, [](LXInstance* x) {
        // The code is kept before the regrouping, so the host gets the sort's own result. Unlike
        // Filter, a tree-style report is regrouped here whatever that result was, as long as the
        // report still exists.
        int rc = SortEntry(x);
        if (IsLiveInstance(x)) GroupCalcIfTree(x);
        return rc;
    });
}
int32_t Update(Self* s, LXInstance* r, int32_t acceptText, int32_t resetFlags, int32_t* out) {
    // The first switch skips accepting the editor's text, the second keeps
    // the row states after a successful run.
    return FrameRt(s, r, out, {LXM_UPDATE, uintptr_t(acceptText), intptr_t(resetFlags)},
                   [&](LXInstance* x) { return UpdateEntry(x, acceptText, resetFlags); });
}
// The offset word holds x in its low and y in its high 16 bits.
int32_t SetRowFocusIndicatorPicture(Self* s, LXInstance* r, const char16_t* picture, intptr_t offset, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // Kind 3 is the indicator drawn from a picture. An offset of 0x00050003 gives x 3 and y 5.
        // The casts to signed 16 bits keep negative offsets: a low word of 0xFFFE means -2, not
        // 65534.
        return SetRowFocusIndicator(x, 3, int16_t(offset & 0xFFFF), int16_t((offset >> 16) & 0xFFFF), picture);
    });
}
int32_t SetRowFocusIndicatorSlot(Self* s, LXInstance* r, int32_t kind, intptr_t offset, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // Takes the offset apart the same way, but the host chooses the kind and no picture is
        // passed.
        return SetRowFocusIndicator(x, kind, int16_t(offset & 0xFFFF), int16_t((offset >> 16) & 0xFFFF), nullptr);
    });
}
int32_t IsItemNullSlot(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t original,
                       int32_t* isNull, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        int flag = 0;
        int rc = IsItemNull(x, buffer, row, column, original, &flag);
        // The flag starts at 0 and is stored even when the test failed, so a bad row or column
        // also reads as not null. The result code has to be looked at first.
        Put(isNull, flag);
        return rc;
    });
}
int32_t SetItemNullSlot(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t* out) {
    // The numbers above 1000, which GetItemStringAny reads as computed fields, have no stored
    // value to clear and are refused as a bad column.
    return Frame(s, r, out, [&](LXInstance* x) { return column > 1000 ? int(lxBadColumn) : SetItemNullByType(x, row, column); });
}
int32_t GetObjectInfo(Self* s, LXInstance* r, const char16_t* name, char16_t* text, int32_t capacity, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    if (!IsLiveInstance(r)) {
        Put(out, kNoReport);
        return 0;
    }
    GobDefinition* object = FindNamedObject(r, name);
    // An unknown name is a delivered call with an error in out. The missing report above returns
    // 0, so the host can tell the two apart.
    if (object == nullptr) {
        Put(out, lxBadInstance);
        return 1;
    }
    // A column is written with kind 1 and its column number, which is why it needs the cast to its
    // own definition. Objects of other kinds are written with their kind number and name, and no
    // third field.
    if (object->kind == gobColumn)
        WriteInfo(text, capacity, 1, object->name, static_cast<ColumnDefinition*>(object)->column, true);
    else
        WriteInfo(text, capacity, object->kind, object->name, 0, false);
    return 1;
}
int32_t GetColumnObjectInfo(Self* s, LXInstance* r, int32_t column, char16_t* text, int32_t capacity, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    if (!IsLiveInstance(r)) {
        Put(out, kNoReport);
        return 0;
    }
    TableData* table = r->tableData;
    // The valid range is 1 to slotCount - 1, the same rule as in GetItemFormattedString. It has to
    // hold before the columns array is indexed.
    if (table == nullptr || column < 1 || column >= table->slotCount) {
        Put(out, lxBadColumn);
        return 1;
    }
    GobDefinition* object = table->columns[column].object;
    // A column of the table need not have an object in the layout. That is reported with a
    // different code than a column number out of range.
    if (object == nullptr) {
        Put(out, lxBadInstance);
        return 1;
    }
    // A column object reports the number stored in its definition, while a table blob is written
    // as kind 8 with the slot number the host asked for.
    if (object->kind == gobColumn)
        WriteInfo(text, capacity, 1, object->name, static_cast<ColumnDefinition*>(object)->column, true);
    else if (object->kind == gobTableBlob)
        WriteInfo(text, capacity, 8, object->name, column, true);
    return 1;
}
int32_t GetTabOrder(Self* s, LXInstance* r, const char16_t* name, int16_t* order, int32_t* out) {
    if (!ComIsLive(kKind, s)) return 0;
    if (!IsLiveInstance(r)) {
        Put(out, kNoReport);
        return 0;
    }
    GobDefinition* object = FindNamedObject(r, name);
    // Only columns carry a tab sequence in the definition read below, so the name of a text or a
    // picture counts as not found.
    if (object == nullptr || object->kind != gobColumn) {
        Put(out, lxBadInstance);
        return 1;
    }
    int16_t tab = static_cast<ColumnDefinition*>(object)->tabSequence;
    // The stored marker for no tab stop is an internal value. Hosts see it as 0, and any other
    // sequence passes unchanged. The success code in out is also 0, so the two must not be
    // confused.
    Put(order, tab == colNoTabStop ? 0 : tab);
    Put(out, 0);
    return 1;
}
int32_t SetItemDecimalSlot(Self* s, LXInstance* r, int32_t row, int32_t column, const char16_t* text, int32_t buffer,
                           int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        shDecimal d{};
        // A missing text and one that is no number are handled alike: the decimal is made null and
        // the item is set to null, without an error for the bad text.
        if (text == nullptr || shDecimalFromText(&d, text) != 0) shDecimalSetNull(&d);
        return SetItemDecimal(x, buffer, row, column, &d);
    });
}
int32_t PrintSimple(Self* s, LXInstance* r, int32_t showDialog, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // The same job as in PrintWithProxy, but with the plain frame: a rich-text report is not
        // redirected to its window on this path.
        return PrintOnPaper(x,
                            [&](LXInstance* y) { return CurrentReportWorkers().PrintWithDialog(y, showDialog, 0); });
    });
}
int32_t Expand(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t* out) {
    // Row and level together name a node of the tree, and both are passed on unchecked. The tree
    // entry decides whether such a node exists.
    return TreeSlot(s, r, out, [&](LXInstance* x) { return ExpandTreeNode(x, row, level); });
}
int32_t Collapse(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t* out) {
    return TreeSlot(s, r, out, [&](LXInstance* x) { return CollapseTreeNode(x, row, level); });
}
// ExpandAll and CollapseAll need nothing besides the report, so the tree functions themselves
// serve as the body.
int32_t ExpandAll(Self* s, LXInstance* r, int32_t* out) { return TreeSlot(s, r, out, ExpandAllTreeNodes); }
int32_t CollapseAll(Self* s, LXInstance* r, int32_t* out) { return TreeSlot(s, r, out, CollapseAllTreeNodes); }
int32_t ExpandAllChildren(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t* out) {
    return TreeSlot(s, r, out, [&](LXInstance* x) { return ExpandTreeNodeWithChildren(x, row, level); });
}
int32_t CollapseAllChildren(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t* out) {
    return TreeSlot(s, r, out, [&](LXInstance* x) { return CollapseTreeNodeWithChildren(x, row, level); });
}
int32_t ExpandLevel(Self* s, LXInstance* r, int32_t level, int32_t* out) {
    return TreeSlot(s, r, out, [&](LXInstance* x) { return ExpandTreeLevel(x, level); });
}
int32_t CollapseLevel(Self* s, LXInstance* r, int32_t level, int32_t* out) {
    return TreeSlot(s, r, out, [&](LXInstance* x) { return CollapseTreeLevel(x, level); });
}
int32_t IsExpanded(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t* expanded, int32_t* out) {
    // Cleared before the frame, so the host reads "not expanded" even when there is no report.
    // Inside, the state is stored before the result code is returned, and it is 0 again if the
    // tree function left it alone.
    Put(expanded, 0);
    return TreeSlot(s, r, out, [&](LXInstance* x) {
        int state = 0;
        int rc = IsTreeNodeExpanded(x, row, level, &state);
        Put(expanded, state);
        return rc;
    });
}
int32_t SelectTreeNodeSlot(Self* s, LXInstance* r, int32_t row, int32_t level, int32_t select, int32_t* out) {
    return TreeSlot(s, r, out, [&](LXInstance* x) { return SelectTreeNode(x, row, level, select != 0); });
}

// The slots are matched by position with the members of the table type, so the order here is part
// of the interface. Many neighbours have the same signature, Expand and Collapse among them, and
// swapping those would compile and quietly call the wrong one. The inner braces fill the array
// member for the eight connection texts.
constexpr lvSemanticFunctionsSlots kSlots = {
    Release, AcceptText, ClearValues, Compile, CreateFromResultSet, CrosstabDialog, DescribeByHandle, Describe,
    Find, FindGroupChangeSlot, FindRequiredSlot, Reserved11, Reserved12, GetBandAtPointer, GetObjectAtPointer, GetChild, GetItemStatusSlot,
    GetNextModifiedByHandle, GetNextModified, GetSQLPreview, GetUpdateStatus, GetChanges, GroupCalc, GetFullState,
    RowIdFromRowSlot, RowFromRowIdSlot, ModifyByHandle, Modify, OleActivate, ResetUpdate, SetItemStatusSlot, MoveObjectToBand,
    SetSQLPreview, ShareData, ShareDataOff, CancelRetrieveSlot, GetDBErrorText, GetDeletedCount, DeleteRow,
    DeleteRowSimple, Filter, GetFilteredCount, GetBorderStyle, GetClickedColumn, GetClickedRow, GetColumnByHandle,
    GetColumn, GetColumnName, GetColumnTypedExprText, GetItemDateTimeByHandle, GetItemTypedSlot<3>,
    GetItemTypedSlot<10>, GetItemNumber, GetItemStringSlot, GetItemStringByHandle, GetItemStringAny,
    GetItemFormattedString, GetRow, GetSelectedRowSlot, GetSQLSelect, GetText,
    {GetTransParam<1>, GetTransParam<2>, GetTransParam<3>, GetTransParam<4>, GetTransParam<5>, GetTransParam<6>,
     GetTransParam<7>, GetTransParam<8>},
    GetValidate, GetValue, ImportFile, InsertRow, InsertRowSimple, IsSelected, GetMessageText, SetDetailHeight,
    PerformWebAction, Print, PrintWithProxy, CancelPrint, RowsCopyMove, RowsDiscardByHandle, RowsDiscard,
    GetModifiedCount, ResetByHandle, Reset, ReselectRow, ResetTransObject, Retrieve, ResetInk, GetRowCountSlot,
    SaveAs, SaveAsAscii, SaveAsAsciiEx, SaveInk, GetInkData, SaveInkPicture, Scroll, SelectRowSlot, SetBorderStyle,
    SetColumnByHandle, SetColumn, SetFilter, SetColumnTypedExpr, SetChanges, SetFullState, SetFullStateWithWindow,
    SetItemPrimary, SetItem, SetItemFromString, SetRowByHandle, SetRow, SetSQLSelect, SetSort, SetTabOrder, SetText,
    SetTransParams, SetTransObjectSlot, SetValidate, SetValue, Sort, Update, SetRowFocusIndicatorPicture,
    SetRowFocusIndicatorSlot, IsItemNullSlot, SetItemNullSlot, GetObjectInfo, GetColumnObjectInfo, GetTabOrder,
    SetItemDecimalSlot, PrintSimple, Expand, Collapse, ExpandAll, CollapseAll, ExpandAllChildren,
    CollapseAllChildren, ExpandLevel, CollapseLevel, IsExpanded, SelectTreeNodeSlot, Destroy,
};

int32_t Release(Self* self) {
    // There is no reference count: a single Release ends the object, and the host must not use the
    // pointer afterwards. A pointer that is not registered as live is left alone, and the answer
    // is 1 either way. The 1 passed to Destroy asks for the memory to be freed too.
    if (ComIsLive(kKind, self)) self->slots->Destroy(self, 1);
    return 1;
}

void Destroy(Self* self, uint32_t flags) {
    // The lowest bit chooses between freeing the object and merely taking it off the live list. In
    // the second case the memory stays with the caller, but the slots refuse the object from then
    // on, since their first test fails.
    if (flags & 1) FreeInterfaceObject(kKind, self);
    else ComUnregisterLive(kKind, self);
}

}  // namespace

lvSemanticFunctions* NewSemanticFunctions() {
    // Every object gets the same constant table, so objects differ only in identity. The caller
    // owns the result and ends it with the Release slot.
    return NewInterfaceObject<lvSemanticFunctions>(kKind, &kSlots);
}

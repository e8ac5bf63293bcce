// The report operations that the report window's messages call on.
//
// The window procedure fixes each message's contract (what wParam and
// lParam carry, which operation runs, how the result comes back); the
// operations themselves belong to the data layer, the scroll and edit
// managers, the painter, printing and the save-as code. They are reached
// through one table so that the contract can be checked on its own and so
// that an operation that is not built yet answers as its "not available"
// case does: data entries -1, queries and forwarders 0, actions nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct LXInstance;
struct LXHostContext;
struct GobDefinition;
struct SaveAsRequest;

class ReportWorkers {
public:
    virtual ~ReportWorkers() = default;

    // ---- Run time of the window ----
    // The root's run-time set-up (message 1025 and creation).
    virtual void RunRootSetup(LXInstance* instance);
    // After creation: the disk item store, the post-set-up step, sort,
    // filter, aggregates and groups.
    virtual void PrepareRows(LXInstance* instance);
    // True when some group record carries a group aggregate list.
    virtual bool HasGroupAggregates(LXInstance* instance);
    virtual void RecalcGroups(LXInstance* instance);
    virtual void RegroupAndRefresh(LXInstance* instance);
    virtual void ComputeRowLayout(LXInstance* instance, bool force);
    virtual void LayoutBands(LXInstance* instance, int width, int height);
    virtual bool RowsNeedRelayoutOnResize(LXInstance* instance);
    virtual void UpdateVisibleRowRange(LXInstance* instance);
    virtual void UpdateScrollBars(LXInstance* instance);
    virtual void FetchMoreRowsIfAtEnd(LXInstance* instance);
    virtual void ApplyPreviewZoomToFit(LXInstance* instance);
    virtual void UpdatePrintMetrics(LXInstance* instance);
    virtual void BuildLabelLayout(LXInstance* instance);
    // Loads the named object of a library file; null when none loads.
    virtual LXInstance* LoadLibraryReport(const char16_t* library, const char16_t* object, LXHostContext* context);

    // ---- Scroll manager (results: the first visible row, 1-based) ----
    virtual int ScrollToRow(LXInstance* instance, int32_t row);
    virtual int MoveAction(LXInstance* instance, int action, int column);
    virtual void ScrollVertically(LXInstance* instance, int code, int position);
    virtual void OnHScroll(LXInstance* instance, HWND bar, int position, int code);
    virtual void OnVScroll(LXInstance* instance, HWND bar, int position, int code);
    // Splits the window of a split-pane report at a pixel position (0 or
    // less removes the split).
    virtual void SetHorizontalSplit(LXInstance* instance, int position);
    // The object selection from its serialised text (an empty text clears
    // it): 1 when applied, 0 when the text is refused.
    virtual int SetSelectionList(LXInstance* instance, const char16_t* text);

    // ---- Editor ----
    virtual void ShowEditControl(LXInstance* instance);
    virtual void RefreshEditText(LXInstance* instance);
    virtual void CloseDropDown(LXInstance* instance);
    virtual void UpdateDropDown(LXInstance* instance);
    virtual HWND GetEditWindow(LXInstance* instance);
    virtual void ForgetEditorPosition(LXInstance* instance);
    // A column's code table changed (an entry set, the table cleared, new
    // values): the drop-down lists showing it are filled again.
    virtual void CodeTableChanged(LXInstance* instance, int column);
    // A column object's edit style changed (Modify): its editor and list
    // windows are made anew for the new style.
    virtual void RecreateEditControl(LXInstance* instance, GobDefinition* column);
    // A column object is about to be destroyed: its editor lets go of it.
    virtual void ForgetEditControl(LXInstance* instance, GobDefinition* column);
    // Gives the column objects of a report without a window their edit
    // slots (without windows) and loads the child reports of its drop-down
    // report columns (a report window does so with its editors).
    virtual void MakeDropDownChildren(LXInstance* instance);
    // Retrieves the drop-down child reports that have no rows yet.
    virtual void RetrieveDropDownChildren(LXInstance* instance);
    // The text a drop-down report column shows for the item of a row (its
    // child's display value for the item's data value); false when the
    // column has no child to ask.
    virtual bool DropDownDisplayText(LXInstance* instance, int32_t row, const GobDefinition* column,
                                     std::u16string* text);
    // 1 when a column accelerator took the character.
    virtual int ColumnAccelerator(LXInstance* instance, char16_t character);

    // ---- Mouse, keyboard, focus (their handlers) ----
    virtual LRESULT OnFocus(LXInstance* instance, bool gained, HWND other);
    virtual LRESULT OnKey(LXInstance* instance, WPARAM key, LPARAM data);
    virtual LRESULT OnChar(LXInstance* instance, WPARAM character, LPARAM data);
    virtual LRESULT OnMouseMove(LXInstance* instance, int x, int y, WPARAM keys);
    virtual LRESULT OnLeftButtonDown(LXInstance* instance, int x, int y, WPARAM keys);
    virtual LRESULT OnLeftButtonUp(LXInstance* instance, int x, int y, WPARAM keys);
    virtual LRESULT OnLeftDoubleClick(LXInstance* instance, int x, int y, WPARAM keys);
    virtual LRESULT OnClickEvent(LXInstance* instance, uint16_t code, int x, int y);
    virtual LRESULT OnChildCommand(LXInstance* instance, WPARAM wParam, LPARAM lParam);
    // Null: the default procedure colours it.
    virtual HBRUSH ControlColour(LXInstance* instance, int kind, HDC dc, HWND control);
    virtual LRESULT OnWheel(LXInstance* instance, WPARAM wParam, LPARAM lParam, int rowStep);
    virtual void OnMouseLeave(LXInstance* instance);
    virtual int RealizePalettes(LXInstance* instance, bool foreground);
    virtual void ThemeChanged(LXInstance* instance);
    // Sets the report's cursor for a client point.
    virtual void SetReportCursor(LXInstance* instance, int x, int y);
    // A navigation key (Tab, Page Up, Page Down, End, Home, Enter, the
    // arrows) with the Shift, Ctrl and Alt states: the scroll manager's
    // answer.
    virtual LRESULT NavigationKey(LXInstance* instance, WPARAM key, bool shift, bool ctrl, bool alt);
    // A button object released where it was pressed (or pressed by its
    // accelerator) on a row: its action runs.
    virtual void RunButtonAction(LXInstance* instance, GobDefinition* button, int32_t row);
    virtual void FreeGdiCache(LXInstance* instance);
    virtual void UpdateWindow(LXInstance* instance);
    // The detail row height in pixels and the visible row-area height.
    virtual int DetailRowPixels(LXInstance* instance);
    virtual int VisibleRowAreaHeight(LXInstance* instance);
    virtual int PreviewPageHeight(LXInstance* instance);
    virtual int RowsAcross(LXInstance* instance);

    // ---- Time ----
    virtual void RefreshTimeDependents(LXInstance* instance);
    virtual void RefreshObjectForRow(LXInstance* instance, GobDefinition* object, int32_t row);
    virtual void DragAutoScroll(LXInstance* instance);

    // ---- Data entries ----
    virtual int Retrieve(LXInstance* instance, WPARAM wParam, LPARAM lParam);
    virtual int Update(LXInstance* instance, WPARAM wParam, LPARAM lParam);
    virtual int DeleteRow(LXInstance* instance, int32_t row);
    virtual int InsertRow(LXInstance* instance, int32_t row);
    virtual int Sort(LXInstance* instance);
    virtual int SetSort(LXInstance* instance, const char16_t* text);
    virtual int Filter(LXInstance* instance);
    virtual int SetFilter(LXInstance* instance, const char16_t* text);
    virtual int Reset(LXInstance* instance);
    virtual int GetCurrentRow(LXInstance* instance);
    virtual LRESULT GetCurrentColumn(LXInstance* instance, int formFlag);
    virtual int GetRowCount(LXInstance* instance);
    virtual int GetDeletedCount(LXInstance* instance);
    virtual int GetFilteredCount(LXInstance* instance);
    virtual int GetModifiedCount(LXInstance* instance);
    virtual int ImportFile(LXInstance* instance, WPARAM wParam, LPARAM lParam);
    virtual int SetTabOrder(LXInstance* instance, WPARAM wParam, LPARAM lParam);
    virtual int SelectRow(LXInstance* instance, int32_t row, int state, int repaint);
    virtual int GetSelectedRow(LXInstance* instance, int32_t start);
    virtual int GetClickedColumn(LXInstance* instance);
    virtual int GetClickedRow(LXInstance* instance);
    virtual int IsRowSelected(LXInstance* instance, int32_t row);
    virtual int AcceptText(LXInstance* instance, const char16_t* text, WPARAM second);
    virtual int GetSQLSelect(LXInstance* instance, char16_t** out);
    virtual int SetSQLSelect(LXInstance* instance, const char16_t* text);
    virtual int SyncNested(LXInstance* instance);
    virtual int ReselectRow(LXInstance* instance, int32_t row);
    virtual int GetBorderStyle(LXInstance* instance, int column);
    virtual int SetBorderStyle(LXInstance* instance, int column, int style);
    virtual int SetBackgroundImage(LXInstance* instance, int kind, LPARAM value);
    virtual void TransactionReleased(LXInstance* instance, void* transaction);
    virtual void OleItemChanged(LXInstance* instance, void* item);
    // 1 when the in-place active OLE object was deactivated, 0 when it refused.
    virtual int DeactivateInPlace(LXInstance* instance);
    virtual int OleDocWindowActivate(LXInstance* instance, int active);
    virtual intptr_t FindGraph(LXInstance* instance, const char16_t* name);
    virtual HWND GetChildWindow(LXInstance* instance, const char16_t* name);
    virtual int IsDropDownNamed(LXInstance* instance, const char16_t* name);
    virtual int TabColumnCount(LXInstance* instance);
    virtual int32_t GetRowCounter(LXInstance* instance);
    virtual int LoadStreamData(LXInstance* instance, void* request);
    virtual int RunTestScript(LXInstance* instance, WPARAM command);

    // ---- Printing and save-as ----
    virtual int PrintWithDialog(LXInstance* instance, int flag, LPARAM lParam);
    virtual int PrintDirect(LXInstance* instance, int flag, LPARAM lParam);
    virtual int Print(LXInstance* instance, WPARAM wParam, LPARAM lParam, int extra);
    // The print dialog's answer (1: print).
    virtual int PrintDialog(LXInstance* instance);
    virtual int CancelPrint(LXInstance* instance);
    virtual int SaveAs(LXInstance* instance, SaveAsRequest* request);
};

// The table the report windows use (never null).
ReportWorkers& CurrentReportWorkers();
// Installs another table (null restores the built-in one); returns the
// previous one. For hosts and tests that stand in for an operation.
ReportWorkers* SetReportWorkers(ReportWorkers* workers);

// The grid column list of the grid-like styles (grid, crosstab, grid
// tree): the detail band's columns and computed fields side by side in the
// order of their x, each with its members, the objects of the other bands
// that stand above or below it and move and resize with it. Built when the
// report is prepared, rebuilt after Modify requests, re-sorted and
// arranged again after columns move or resize; read by painting, printing,
// the crosstab generator, tab order and horizontal scrolling.
#pragma once

#include <cstdint>
#include <vector>

struct AttrExpr;
struct BandDefinition;
struct GobDefinition;
struct LXInstance;

struct GridColumnEntry {
    GobDefinition* column = nullptr;  // a detail-band column or computed field
    std::vector<GobDefinition*> members;  // includes the column itself
    int16_t visible = 1;  // 0 when its visible attribute was the constant 0
};

struct GridColumnList {
    LXInstance* owner = nullptr;
    int16_t dragIndex = -1;  // column marked for resizing or moving
    int16_t dropSlot = -1;   // moving: the slot before which it goes
    int32_t feedbackX = -1;  // window x of the drag feedback line on the screen
    int16_t tracking = 0;
    int16_t moving = 0;
    int16_t rightPane = 0;
    // Entries up to the last column that is not hidden by a constant; the
    // entries after it still exist (TrimHiddenTail).
    int16_t count = 0;
    bool dirty = false;  // not to be used as the source of member attachments
    std::vector<GridColumnEntry> entries;

    int16_t total() const { return int16_t(entries.size()); }

    // Lays the columns out side by side 2 pixels apart (with the build flag
    // the shapes that keep their offset stay where the definition put
    // them), widens the report and renumbers the tab order. Answers the
    // current column's position in the tab order. On pages a column that
    // would cross a page's end starts the next page.
    int Arrange(bool build);
    // The same for a child printed inside a parent's sheets: pageWidth is
    // the sheets' printable width and offset the child's x on its first
    // sheet; a column after the first that would cross a sheet's end
    // starts 2 pixels into the next sheet. When the first column would
    // cross it the child itself moves to the next sheet: *moved is how far
    // right it moves (0 when it stays).
    int ArrangeOnSheets(int32_t pageWidth, int32_t offset, int32_t* moved);
    // Moves the drag column before the drop slot; 0 when that changes
    // nothing.
    int MoveColumn();
    // 1 when the object is a column whose visibility now differs from the
    // cached one (the caller rebuilds); a member of a hidden column is kept
    // hidden.
    int VisibilityChanged(GobDefinition* object);
    void MarkDirty() { dirty = true; }

    GobDefinition* At(int index) const;
    int LastIndex() const { return count - 1; }
    bool IsColumnAt(int index, const GobDefinition* object) const;
    // Iterates the members of an entry (null at the end or for a bad index).
    GobDefinition* FirstMember(int index);
    GobDefinition* NextMember(int index);
    GobDefinition* DragColumnObject() const { return At(dragIndex); }
    bool HasDragColumn() const { return dragIndex >= 0; }
    void ClearDragFlag() { tracking = 0; }
    void BeginTracking() { tracking = 1; }
    void ResetFeedback() { feedbackX = -1; }

    // The crosstab generator's own lists.
    static GridColumnList* Create(LXInstance* instance, int entries);
    int AddColumn(GobDefinition* object);
    int AddMember(int index, GobDefinition* object);
    void ReleaseMembers();

    // The steps of a build.
    void AttachMembers(const GridColumnList* previous);
    void AttachBandObjects(BandDefinition* band);
    void SyncMemberVisibility();
    void TrimHiddenTail();
    int RenumberTabOrder();

private:
    // Arrange with the sheets of a parent (pageWidth 0: the report's own).
    int Lay(bool build, int32_t sheetWidth, int32_t sheetOffset, int32_t* moved);
    int memberCursor_ = 0;
};

// The kinds of objects the list arranges, and where their x and width are:
// null slots for kinds it does not arrange.
struct GridMemberSlots {
    AttrExpr** x = nullptr;
    AttrExpr** width = nullptr;  // a line's x2
    bool keepsOffset = false;    // shapes, lines, buttons, group boxes
    bool isLine = false;
};
GridMemberSlots GridSlotsOf(GobDefinition* object);

// For the grid-like styles (1, 4, 9): builds the list when the instance has
// none (members taken over from previous when it is given and not dirty);
// 1 built or present, 0 when it cannot be made. Other styles answer their
// presentation style.
int16_t RebuildGridColumns(LXInstance* instance, GridColumnList* previous);
// Rebuilds after Modify changed column visibility or the set of objects,
// then repaints.
void ResetGridColumns(LXInstance* instance);
// Sorts the existing entries again by x, arranges and syncs visibility.
void ResortGridColumns(LXInstance* instance);
// Frees the instance's list.
void FreeGridColumns(LXInstance* instance);
// Rewrites the number of a width attribute's text, keeping a tab and
// expression that follow it; nothing when the number is the same.
void UpdateWidthText(LXInstance* instance, AttrExpr** slot, int32_t pixels);
// Sets an x or width attribute to pixels: its pixel and unit values and its
// text ("%ld" of the units); a shared attribute is copied first.
void SetGridAttribute(LXInstance* instance, AttrExpr** slot, int32_t pixels);
// The same as a plain constant: an expression of the attribute is dropped.
void SetGridConstant(LXInstance* instance, AttrExpr** slot, int32_t pixels);
// Print preview: the page less both margins; printing: the page less the
// left margin; the screen: the client width.
int32_t GetPrintableWidth(const LXInstance* instance);

// Private to the window system: the item list that list boxes and combo
// boxes share, and the list a window shows of it. The items belong to the
// list box itself or, for a combo box's drop-down list, to the combo box;
// the first item shown belongs to the window showing them.
#pragma once

#include "platform/win/win_internal.h"

namespace lv::win {

// The list-box message on the items of w (sorted: LB_ADDSTRING keeps the
// order without case). Messages that are no item message answer 0.
LRESULT ListMessage(Window* w, UINT msg, WPARAM wp, LPARAM lp, bool sorted);
bool IsListMessage(UINT msg);
// The messages that change the items or the selection (the list shown
// must follow).
bool ListChangesItems(UINT msg);

// The rows' height of the items' owner (measured from its font once).
int ListItemHeight(Window* items);
// The whole rows the window shows (at least 1).
int ListVisibleRows(Window* view, Window* items);
// The item under a client point's height, or -1 below the last item.
int ListItemAt(Window* view, Window* items, int y);
// The first item shown, kept within the items; the bar follows.
void ListSetTop(Window* view, Window* items, int top);
// Scrolls the item into view.
void ListShowItem(Window* view, Window* items, int index);
// The vertical bar as the items and the window's height say.
void ListUpdateBar(Window* view, Window* items);
// WM_VSCROLL and WM_MOUSEWHEEL of a window showing the list.
void ListScroll(Window* view, Window* items, WORD code);
void ListWheel(Window* view, Window* items, int delta);
// The item a navigation key (arrows, Page Up and Down, Home, End) moves the
// mark to from the item at (-1: none), a page being page items, among count
// items; -1 for another key or when there are no items.
int ListKeyTarget(WPARAM key, int at, int count, int page);
// The item that typing the character finds after the one given (the next
// whose text starts with it, without case), or -1.
int ListTypeAhead(Window* items, int after, char16_t c);
// Paints the window's client area: the items from the first shown, the
// marked one in the highlight colours, the focus frame around it when the
// window (focus) has the keyboard.
void PaintList(HWND view, Window* items, int marked, HWND focus);

}  // namespace lv::win

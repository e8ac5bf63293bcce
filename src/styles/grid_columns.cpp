/*
 * Keeps the detail columns of grid-like reports in an ordered list and lays out the objects that
 * belong to them. RebuildGridColumns collects the columns, sorts them by x, attaches band objects
 * as members, then arranges, hides and trims. The layout walks the entries from left to right,
 * stores x and width in pixels and in report units, and ends by renumbering the tab order. Moving
 * a column reorders the entries and lays them out again. Hidden entries at the end stay in the
 * list beyond count, so code has to choose between count and total().
 */
#include "styles/grid_columns.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/report_workers.h"
#include "data/current_item.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/library.h"
#include "core/units.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "objects/text.h"
#include "platform/shr/pool.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"
#include "styles/tree.h"

namespace {


bool IsGridColumnKind(const GobDefinition* o) {
    return o != nullptr && (o->kind == gobColumn || o->kind == gobCompute);
}

// Hidden for good, not by an expression: an object with a visible expression counts as shown here,
// and so does one with no visible attribute.
bool HiddenByConstant(const GobDefinition* o) {
    return o->visible != nullptr && o->visible->tree == nullptr && o->visible->longConstant == 0;
}

// The evaluated value in pixels, in contrast to UnitsOf, which reads the stored constant in report
// units without evaluating. Both give 0 for a missing attribute.
int32_t PixelsOf(LXInstance* in, AttrExpr* holder) {
    return holder != nullptr ? EvalAttrLong(in, holder) : 0;
}

int32_t UnitsOf(const AttrExpr* holder) {
    return holder != nullptr ? holder->longConstant : 0;
}

// The group band's level (its group's position from 0), the level count for
// the detail band (the leaves), -1 for the other bands.
int32_t BandLevel(const LXInstance* in, const BandDefinition* band) {
    if (band == nullptr) {
        return -1;
    }
    if (band == in->detailBand) {
        // Leaves lie one level below the last group, so with two groups the levels are 0 and 1 and
        // the detail band is 2.
        return in->groupCount;
    }
    int32_t level = 0;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next, ++level) {
        if (g->header == band || g->trailer == band) {
            return level;
        }
    }
    return -1;
}

bool IsHeaderBand(const LXInstance* in, const BandDefinition* band) {
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        if (b == band) {
            return true;
        }
    }
    return false;
}

bool IsLastHeaderBand(const LXInstance* in, const BandDefinition* band) {
    const BandDefinition* last = in->headerBands;
    while (last != nullptr && last->next != nullptr) {
        last = last->next;
    }
    return last != nullptr && last == band;
}

bool MultiRowHeader(const LXInstance* in) {
    return in->headerBands != nullptr && in->headerBands->next != nullptr;
}

// The leaf level's number equals the group count, as in BandLevel.
int32_t LeafIndentPixels(const LXInstance* in) {
    return TreeLevelIndentX(in, in->groupCount);
}

bool Printing(const LXInstance* in) {
    return in->Flag2(lxFlag2Printing);
}

bool Previewing(const LXInstance* in) {
    return in->Flag2(lxFlag2PrintPreview);
}

int32_t MarginsPixels(const LXInstance* in) {
    return UnitsToPixelsX(in, in->printMarginLeft) + UnitsToPixelsX(in, in->printMarginRight);
}

// The holder of a slot, copied first when other objects share it.
AttrExpr* Writable(LXInstance* in, AttrExpr** slot) {
    // Without the copy, a write would also change the other objects that share the holder. Callers
    // must use the returned pointer, because the slot may now point elsewhere.
    if (*slot != nullptr && (*slot)->sharedMark != 0) CopyValueRecordOnWrite(in, slot, (*slot)->unitKind);
    return *slot;
}

// "%ld" of the number, and whatever follows a tab of the old text.
void ReplaceNumberText(LXInstance* in, AttrExpr* holder, int32_t units) {
    // Changes only the number in front: "120<TAB>expr" with 200 becomes "200<TAB>expr".
    std::u16string text;
    for (char c : std::to_string(units)) {
        text += char16_t(c);
    }
    if (holder->text != nullptr) {
        std::u16string_view old(holder->text);
        size_t tab = old.find(u'\t');
        if (tab != std::u16string_view::npos) {
            text += old.substr(tab);
        }
    }
    // The new text is complete before the old one is freed, since its tail is copied from the old.
    // If the allocation fails, the old text stays in place.
    auto* fresh = static_cast<char16_t*>(shPoolAlloc(in->pool, (text.size() + 1) * sizeof(char16_t)));
    if (fresh == nullptr) {
        return;
    }
    std::memcpy(fresh, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    if (holder->text != nullptr) {
        shPoolFree(in->pool, holder->text);
    }
    holder->text = fresh;
}

// Hides a member through its current value only. The constant stays as it was, so the member is
// not taken for one hidden by its own definition.
void SetHiddenAtRunTime(LXInstance* in, GobDefinition* member, const AttrExpr* columnVisible) {
    if (member->visible == nullptr) {
        auto* holder = static_cast<AttrExpr*>(shPoolAllocZero(in->pool, sizeof(AttrExpr)));
        if (holder == nullptr) {
            return;
        }
        holder->opcode = columnVisible != nullptr ? columnVisible->opcode : 0;
        // A new holder starts out as visible by definition, with the text "1"; only the current
        // value below says hidden.
        holder->longConstant = 1;
        member->visible = holder;
        ReplaceNumberText(in, holder, 1);
    }
    AttrExpr* v = Writable(in, &member->visible);
    v->longCurrent = 0;
    // With the mark cleared the member keeps the hidden value; SyncMemberVisibility sets it again
    // when the column is shown.
    v->reevaluate = 0;
}

// A negative width counts as 0, so the object is placed by its left edge alone.
int32_t SpanHalfWidth(int32_t width) {
    return width < 0 ? 0 : width / 2;
}

// Whether [a, b] is inside or overlaps [lo, hi].
bool Meets(int32_t a, int32_t b, int32_t lo, int32_t hi) {
    // The first test covers a range of no width on the edge, such as [20, 20] against [20, 30],
    // which the overlap test misses. Ranges that only touch, such as [10, 20] and [20, 30], do not
    // meet.
    bool contains = a >= lo && a <= hi && b >= lo && b <= hi;
    bool overlaps = a < hi && b > lo;
    return contains || overlaps;
}

// Columns hidden by constant sort after all the others, whatever their x, which gathers them at
// the end where TrimHiddenTail can cut them off.
bool ByX(LXInstance* in, GobDefinition* a, GobDefinition* b) {
    bool hiddenA = HiddenByConstant(a), hiddenB = HiddenByConstant(b);
    if (hiddenA != hiddenB) {
        return hiddenB;
    }
    return PixelsOf(in, GridSlotsOf(a).x ? *GridSlotsOf(a).x : nullptr) <
           PixelsOf(in, GridSlotsOf(b).x ? *GridSlotsOf(b).x : nullptr);
}

void Repaint(LXInstance* in) {
    // Without a window of its own the report is not repainted from here.
    if (in->window == nullptr || in->IsWindowless()) {
        return;
    }
    Services().invalidateReport(in, nullptr, TRUE);
    Services().updateReport(in);
}

}  // namespace

// Gives the layout one way to reach x and width across object kinds. The slots point into the
// definition itself, so writing through them changes the object. A kind that is not handled, or a
// null object, gives null slots, and callers must test for that. Kinds with keepsOffset keep their
// distance from the column instead of taking its x and width.
GridMemberSlots GridSlotsOf(GobDefinition* object) {
    GridMemberSlots s;
    if (object == nullptr) {
        return s;
    }
    switch (object->kind) {
    case gobColumn: {
        auto* r = static_cast<ColumnDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        break;
    }
    case gobCompute: {
        auto* r = static_cast<ComputeDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        break;
    }
    case gobText: {
        auto* r = static_cast<TextDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        break;
    }
    case gobRectangle:
    case gobRoundRectangle: {
        auto* r = static_cast<RectDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        s.keepsOffset = true;
        break;
    }
    case gobEllipse: {
        auto* r = static_cast<EllipseDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        s.keepsOffset = true;
        break;
    }
    case gobLine: {
        // x1, and x2 moved with it.
        auto* r = static_cast<LineDefinition*>(object);
        s.x = &r->x1;
        // For a line the width slot holds the end's x. Code that uses it must check isLine and
        // subtract x1 to get a length.
        s.width = &r->x2;
        s.keepsOffset = true;
        s.isLine = true;
        break;
    }
    case gobButton: {
        auto* r = static_cast<ButtonDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        s.keepsOffset = true;
        break;
    }
    case gobGroupBox: {
        auto* r = static_cast<GroupBoxDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        s.keepsOffset = true;
        break;
    }
    case gobTableBlob: {
        auto* r = static_cast<TableBlobDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        break;
    }
    case gobInkPicture: {
        auto* r = static_cast<InkPicDefinition*>(object);
        s.x = &r->x;
        s.width = &r->width;
        break;
    }
    default:
        // Bitmaps, graphs, crosstabs, reports and OLE objects stay where
        // they are.
        break;
    }
    return s;
}

namespace {

// An x or width attribute's pixel and unit values and its text.
void StoreGridAttribute(LXInstance* in, AttrExpr** slot, int32_t pixels, int32_t units) {
    if (in == nullptr || slot == nullptr || *slot == nullptr) {
        return;
    }
    AttrExpr* holder = Writable(in, slot);
    // Pixels and units are passed separately because a caller may have rounded the units in its
    // own way; converting them again here would lose that.
    holder->longCurrent = pixels;
    holder->longConstant = units;
    ReplaceNumberText(in, holder, units);
}

// The fewest whole report units whose pixels reach pixels.
int32_t UnitsAtLeast(const LXInstance* in, int32_t pixels) {
    int32_t units = PixelsToUnitsX(in, pixels);
    // Converting pixels to units and back can fall short, so the units go up by one until they
    // reach the pixels. The number of steps is limited to 8.
    for (int step = 0; step < 8 && UnitsToPixelsX(in, units) < pixels; ++step) ++units;
    return units;
}

}  // namespace

// Changes the value but keeps an expression on the attribute, both its tree and the text after the
// tab.
void SetGridAttribute(LXInstance* in, AttrExpr** slot, int32_t pixels) {
    StoreGridAttribute(in, slot, pixels, PixelsToUnitsX(in, pixels));
}

// Makes the attribute a plain number. The expression's tree goes first and its text after the tab
// is cut, because ReplaceNumberText would otherwise carry that text over.
void SetGridConstant(LXInstance* in, AttrExpr** slot, int32_t pixels) {
    if (in == nullptr || slot == nullptr || *slot == nullptr) {
        return;
    }
    AttrExpr* holder = Writable(in, slot);
    if (holder->tree != nullptr) {
        FreeExprTree(in, holder->tree);
        holder->tree = nullptr;
        holder->reevaluate = 0;
        // Only the number stays of "number<TAB>expression".
        if (holder->text != nullptr) {
            for (char16_t* p = holder->text; *p != 0; ++p) {
                if (*p == u'\t') {
                    *p = 0;
                    break;
                }
            }
        }
    }
    SetGridAttribute(in, slot, pixels);
}

void UpdateWidthText(LXInstance* in, AttrExpr** slot, int32_t pixels) {
    if (in == nullptr || slot == nullptr || *slot == nullptr) {
        return;
    }
    // A width that already matches is not written again, so its units are not replaced by a value
    // converted back from pixels. An attribute with an expression is always written.
    if ((*slot)->longCurrent == pixels && (*slot)->tree == nullptr) {
        return;
    }
    SetGridAttribute(in, slot, pixels);
}

// Limited by count, so an index in the hidden tail gives null although the entry exists.
GobDefinition* GridColumnList::At(int index) const {
    return index >= 0 && index < count ? entries[size_t(index)].column : nullptr;
}

bool GridColumnList::IsColumnAt(int index, const GobDefinition* object) const {
    return At(index) != nullptr && At(index) == object;
}

// The walk's place is kept in the list, not by the caller, so only one walk over members can run
// at a time. Start with FirstMember and call NextMember with the same index until it gives null.
GobDefinition* GridColumnList::FirstMember(int index) {
    memberCursor_ = 0;
    return NextMember(index);
}

GobDefinition* GridColumnList::NextMember(int index) {
    // Checked against total() and not count, so members of columns in the hidden tail can be
    // walked too.
    if (index < 0 || index >= total()) {
        return nullptr;
    }
    const auto& members = entries[size_t(index)].members;
    if (memberCursor_ >= int(members.size())) {
        return nullptr;
    }
    return members[size_t(memberCursor_++)];
}

// Gives null when memory runs out. The list starts empty and is deleted by ResetGridColumns or
// FreeGridColumns once the instance holds it.
GridColumnList* GridColumnList::Create(LXInstance* instance, int n) {
    auto* list = new (std::nothrow) GridColumnList;
    if (list != nullptr) {
        list->owner = instance;
        list->entries.reserve(size_t(std::max(n, 0)));
    }
    return list;
}

int GridColumnList::AddColumn(GobDefinition* object) {
    if (!IsGridColumnKind(object)) {
        return 0;
    }
    GridColumnEntry e;
    e.column = object;
    entries.push_back(std::move(e));
    // Counts hidden entries again too; TrimHiddenTail has to run after the last column is added.
    count = total();
    return 1;
}

// Takes only columns and computes; other kinds become members through AttachBandObjects.
int GridColumnList::AddMember(int index, GobDefinition* object) {
    if (index < 0 || index >= count || !IsGridColumnKind(object)) {
        return 0;
    }
    entries[size_t(index)].members.push_back(object);
    return 1;
}

void GridColumnList::ReleaseMembers() {
    for (GridColumnEntry& e : entries) {
        e.members.clear();
    }
}

// Gives each object of the band, crosstabs aside, to exactly one column, so the layout moves it
// once. Calling it twice for a band would add its objects twice, as nothing here looks for
// duplicates.
void GridColumnList::AttachBandObjects(BandDefinition* band) {
    if (band == nullptr || entries.empty()) {
        return;
    }
    LXInstance* in = owner;
    bool headerRows = IsHeaderBand(in, band) && MultiRowHeader(in);
    int last = total() - 1;
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (o->kind == gobCrosstab) {
            continue;
        }
        if (band == in->detailBand && IsGridColumnKind(o)) {
            // A detail column belongs to its own entry; one that is not in the list falls to the
            // first.
            int own = 0;
            for (int i = 0; i <= last; ++i) {
                if (entries[size_t(i)].column == o) {
                    own = i;
                    break;
                }
            }
            entries[size_t(own)].members.push_back(o);
            continue;
        }
        GridMemberSlots slots = GridSlotsOf(o);
        AttrExpr* xHolder = slots.x != nullptr ? *slots.x : nullptr;
        AttrExpr* wHolder = slots.width != nullptr ? *slots.width : nullptr;
        int chosen = -1;
        if (headerRows) {
            // Report units, the first column widened to the left by the
            // leaf level's indent.
            int32_t x = UnitsOf(xHolder);
            // Only the left half of an object decides, so one reaching a little into the next
            // column stays with the column it starts in.
            int32_t half = slots.isLine ? SpanHalfWidth(UnitsOf(wHolder) - x) : SpanHalfWidth(UnitsOf(wHolder));
            // The search goes from the left and leaves out the last column, which takes whatever
            // met no other.
            for (int i = 0; i < last && chosen < 0; ++i) {
                GridMemberSlots c = GridSlotsOf(entries[size_t(i)].column);
                int32_t cx = UnitsOf(*c.x), cw = UnitsOf(*c.width);
                int32_t lo = i == 0 ? cx - TreeLevelIndentUnits(in, in->groupCount) : cx;
                if (Meets(x, x + half, lo, cx + cw)) {
                    chosen = i;
                }
            }
            if (chosen < 0) {
                chosen = last;
            }
        } else {
            int32_t x = PixelsOf(in, xHolder);
            int32_t w = PixelsOf(in, wHolder);
            // A line runs from x1 to x2: half its run, negative when x2 lies
            // left of x1.
            int32_t half = slots.isLine ? (w - x) / 2 : SpanHalfWidth(w);
            // Here the search goes from the right, and the first column takes the rest. With
            // columns at 0 to 100 and 102 to 200, a text at 90 of width 40 has the half [90, 110]
            // and goes to the second; at 70 it has [70, 90] and goes to the first.
            for (int i = last; i >= 1 && chosen < 0; --i) {
                GridMemberSlots c = GridSlotsOf(entries[size_t(i)].column);
                int32_t cx = PixelsOf(in, *c.x), cw = PixelsOf(in, *c.width);
                // A range running left cannot be compared with one running right, so such a column
                // is passed over.
                if ((cw < 0 && half > 0) || (cw > 0 && half < 0)) {
                    continue;
                }
                if (Meets(x, x + half, cx, cx + cw)) {
                    chosen = i;
                }
            }
            if (chosen < 0) {
                chosen = 0;
            }
        }
        entries[size_t(chosen)].members.push_back(o);
    }
}

void GridColumnList::AttachMembers(const GridColumnList* previous) {
    // Members are carried over by column while the previous list is still valid, so an object
    // keeps its column even if their positions no longer meet. A dirty list is ignored and
    // everything is attached by position again.
    if (previous != nullptr && !previous->dirty) {
        for (const GridColumnEntry& old : previous->entries) {
            for (GridColumnEntry& e : entries) {
                if (e.column == old.column) {
                    for (GobDefinition* m : old.members) {
                        // Keeps a member from being listed twice, which would make the layout move
                        // it twice.
                        if (std::find(e.members.begin(), e.members.end(), m) == e.members.end()) {
                            e.members.push_back(m);
                        }
                    }
                    break;
                }
            }
        }
        // A column new since the previous list is its own member (it moves
        // when the columns are laid out).
        for (GridColumnEntry& e : entries) {
            if (std::find(e.members.begin(), e.members.end(), e.column) == e.members.end()) {
                e.members.insert(e.members.begin(), e.column);
            }
        }
        return;
    }
    LXInstance* in = owner;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        AttachBandObjects(b);
    }
    AttachBandObjects(in->detailBand);
    AttachBandObjects(in->footerBand);
    AttachBandObjects(in->summaryBand);
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        AttachBandObjects(g->header);
        AttachBandObjects(g->trailer);
    }
}

// Records each column's state for VisibilityChanged to compare with, then passes it on to the
// members. It needs the members attached.
void GridColumnList::SyncMemberVisibility() {
    LXInstance* in = owner;
    for (GridColumnEntry& e : entries) {
        e.visible = HiddenByConstant(e.column) ? 0 : 1;
    }
    for (GridColumnEntry& e : entries) {
        const AttrExpr* visible = e.column->visible;
        if (visible == nullptr) {
            continue;
        }
        // A column hidden by constant hides its members but is not written itself. For a column
        // whose visible attribute is not a constant 0, the members' own visible attributes are
        // marked for evaluation again.
        if (visible->tree == nullptr && visible->longConstant == 0) {
            for (GobDefinition* m : e.members) {
                if (m != e.column) {
                    SetHiddenAtRunTime(in, m, visible);
                }
            }
        } else {
            for (GobDefinition* m : e.members) {
                if (m->visible != nullptr) {
                    m->visible->reevaluate = 1;
                }
            }
        }
    }
}

// Only an unbroken run of hidden columns at the end is cut; a hidden one between shown columns
// still counts. The entries themselves stay, so they can come back later.
void GridColumnList::TrimHiddenTail() {
    count = total();
    while (count > 0 && HiddenByConstant(entries[size_t(count) - 1].column)) {
        --count;
    }
}

// Brings the tab order in line with the column order and returns the place of the edited object in
// the table's array, or -1 when there is none.
int GridColumnList::RenumberTabOrder() {
    LXInstance* in = owner;
    TableData* table = in->tableData;
    auto position = [table]() {
        if (table == nullptr || table->tabObjects == nullptr || table->editObject == nullptr) {
            return -1;
        }
        for (int i = 0; i < table->tabObjectCount; ++i) {
            if (table->tabObjects[i] == table->editObject) {
                return i;
            }
        }
        return -1;
    };
    for (const GridColumnEntry& e : entries) {
        // One right-to-left column is enough to leave the whole tab order untouched.
        if ((e.column->flags & gobFlagRightToLeft) != 0) {
            return position();
        }
    }
    int before = position();
    int16_t sequence = 10;
    for (const GridColumnEntry& e : entries) {
        if (e.column->kind != gobColumn) {
            continue;
        }
        auto* c = static_cast<ColumnDefinition*>(e.column);
        // Columns with 0 or no tab stop keep their value. Sequences 30, 0, 10 from left to right
        // become 10, 0, 20, and the array below gets the first, third and second column.
        if (c->tabSequence != 0 && c->tabSequence != colNoTabStop) {
            c->tabSequence = sequence;
            sequence = int16_t(sequence + 10);
        }
    }
    // The table's tab-order array in the new order: tab sequence 0 goes
    // last, columns outside the tab order are left out.
    if (table != nullptr && table->tabObjects != nullptr) {
        std::vector<GobDefinition*> order;
        for (const GridColumnEntry& e : entries) {
            if (e.column->kind == gobColumn && static_cast<ColumnDefinition*>(e.column)->tabSequence != 0 &&
                static_cast<ColumnDefinition*>(e.column)->tabSequence != colNoTabStop) {
                order.push_back(e.column);
            }
        }
        for (const GridColumnEntry& e : entries) {
            if (e.column->kind == gobColumn && static_cast<ColumnDefinition*>(e.column)->tabSequence == 0) {
                order.push_back(e.column);
            }
        }
        // Never writes past the array's own length, even if the list has more columns than it.
        size_t n = std::min<size_t>(order.size(), size_t(std::max<int16_t>(table->tabObjectCount, 0)));
        for (size_t i = 0; i < n; ++i) {
            table->tabObjects[i] = order[i];
        }
    }
    int after = position();
    // The edit control is shown again only if the edited object's place in the order changed and
    // it is still in the array.
    if (after != before && after >= 0 && in->window != nullptr) {
        CurrentReportWorkers().ShowEditControl(in);
    }
    return after;
}

int GridColumnList::Arrange(bool build) { return Lay(build, 0, 0, nullptr); }

// Places the columns of a child across its parent's sheets. Through moved the caller learns how
// far the child itself must shift to start on the next sheet, 0 if it need not. Without a page
// width this is a plain Arrange.
int GridColumnList::ArrangeOnSheets(int32_t pageWidth, int32_t offset, int32_t* moved) {
    if (moved != nullptr) *moved = 0;
    return pageWidth > 0 ? Lay(false, pageWidth, offset, moved) : Arrange(false);
}

// Lays the columns side by side from x = 2, moving one that would cross a page's end to the next
// page. The entries must be in their final order and have their members. Only the first count
// entries get positions; the hidden tail has just its widths brought in line.
int GridColumnList::Lay(bool build, int32_t sheetWidth, int32_t sheetOffset, int32_t* moved) {
    LXInstance* in = owner;
    // Built up again below as the right end of the widest visible member.
    in->reportWidth = 0;
    bool printing = Printing(in);
    // A child on a parent's sheets: the sheets lie side by side without
    // margins between them, the first beginning offset left of the child.
    const bool sheets = sheetWidth > 0;
    bool paged = printing || Previewing(in) || sheets;
    int32_t pageWidth = sheets ? sheetWidth : GetPrintableWidth(in);
    // Two pixels between columns on screen, scaled for the printer but at least one.
    int32_t gap = printing ? std::max<int32_t>(1, int32_t(2 * PrinterScaleX(in))) : 2;
    int32_t margins = sheets ? 0 : MarginsPixels(in);
    int32_t marginsUnits = sheets ? 0 : in->printMarginLeft + in->printMarginRight;
    int32_t x = 2;
    int32_t pageRight = pageWidth;
    int32_t pagesPassed = 0;
    // Past the first sheet x counts from the first sheet's left edge.
    int32_t shift = sheets ? sheetOffset : 0;
    bool firstPage = true;
    int32_t leafIndent = LeafIndentPixels(in);
    bool tree = in->tree != nullptr;
    for (int i = 0; i < count; ++i) {
        GridColumnEntry& e = entries[size_t(i)];
        GridMemberSlots cs = GridSlotsOf(e.column);
        int32_t columnWidth = PixelsOf(in, *cs.width) + (i == 0 ? leafIndent : 0);
        // Read before the members are moved, because the column is usually a member itself and its
        // x is overwritten in the loop. The first column's origin takes in the leaf indent on its
        // left.
        int32_t origin = PixelsOf(in, *cs.x) - (i == 0 ? leafIndent : 0);
        bool first = true;
        for (GobDefinition* m : e.members) {
            GridMemberSlots ms = GridSlotsOf(m);
            if (ms.x == nullptr || *ms.x == nullptr) {
                continue;  // kinds the list does not arrange
            }
            // On the first layout shapes stay where the definition put them; later layouts move
            // them along with their column.
            if (build && ms.keepsOffset) {
                continue;
            }
            int32_t level = BandLevel(in, m->band);
            // Only the first column is indented by level, so that group bands start further left
            // than the leaves. Members of bands without a level get no indent.
            int32_t levelIndent = tree && i == 0 && level >= 0 ? TreeLevelIndentX(in, level) : 0;
            // Tested only for the first member that is arranged, so all members of a column land
            // on the same page.
            const bool crosses =
                paged && first && pageWidth > 0 && x + columnWidth + (firstPage ? shift : 0) > pageRight;
            if (crosses && i == 0 && sheets && shift > 0) {
                // The first column would cross the sheet's end: the child
                // itself starts the next sheet, its columns from its left
                // edge there.
                if (moved != nullptr) *moved = pageWidth - shift;
                shift = 0;
            } else if (crosses && i != 0) {
                if (printing) {
                    pageRight += margins;
                }
                // A column up to one page wide counts one page and a wider one more: 250 on pages
                // of 100 gives (250 + 99) / 100 = 3. The count later takes the margins out of the
                // report width.
                pagesPassed += (columnWidth + pageWidth - 1) / pageWidth;
                // With pages of 500, a column of 100 at x = 450 would end at 550, so it moves to
                // 502 and the page now ends at 1000. When printing with margins of 40 it moves to
                // 542 and the page ends at 1040.
                x = pageRight + 2;
                pageRight += pageWidth;
                firstPage = false;
            }
            first = false;
            int32_t memberX = PixelsOf(in, *ms.x);
            // A shape keeps its distance to the column: at 130 in a column from 120, it goes to 62
            // when the column moves to 52. Other kinds take the column's x plus the level indent.
            int32_t newX = (ms.keepsOffset ? memberX - origin : levelIndent) + (printing && x == 2 ? gap : x) -
                           (firstPage ? 0 : shift);
            if (sheets && !firstPage) {
                // Kept in report units, a place on a later sheet is rounded
                // up, never back over that sheet's start.
                const int32_t units = UnitsAtLeast(in, newX);
                // The pixels are taken back from the rounded units, so that both stored values
                // name the same place.
                newX = UnitsToPixelsX(in, units);
                StoreGridAttribute(in, ms.x, newX, units);
            } else {
                SetGridAttribute(in, ms.x, newX);
            }
            bool headerRow = IsHeaderBand(in, m->band) && !IsLastHeaderBand(in, m->band);
            // Objects in header rows above the last keep their width, as one may span several
            // columns; they do not count towards the report width either.
            if (headerRow) {
                continue;
            }
            // The level indent comes off the width, so members of all levels end at the same right
            // edge.
            int32_t width = std::max<int32_t>(columnWidth - levelIndent, 0);
            if (m == e.column) {
                UpdateWidthText(in, ms.width, width);
            } else if (ms.keepsOffset) {
                if (ms.isLine && ms.width != nullptr && *ms.width != nullptr) {
                    // Moves the line's end as far as its start moved, which keeps its length.
                    // memberX is the x from before the move.
                    SetGridAttribute(in, ms.width, PixelsOf(in, *ms.width) + newX - memberX);
                }
                width = ms.width != nullptr ? PixelsOf(in, *ms.width) : 0;
                if (ms.isLine) width -= newX;  // x2 is a place, not a width
            } else if (ms.width != nullptr && *ms.width != nullptr) {
                SetGridAttribute(in, ms.width, width);
            }
            // Hidden members are still placed, but they do not widen the report.
            bool hidden = m->visible != nullptr && CachedAttrLong(in, m->visible) == 0;
            if (!hidden) {
                // On a parent's sheets the width covers the column's edge
                // (its grid line) whole.
                int32_t right = (sheets ? UnitsAtLeast(in, newX + width) : PixelsToUnitsX(in, newX + width)) -
                                pagesPassed * marginsUnits;
                in->reportWidth = std::max(in->reportWidth, right);
            }
        }
        // Advances for each entry within count, so a hidden column between shown ones still takes
        // its room.
        x += columnWidth + gap;
        if (printing && pageWidth > 0 && columnWidth > pageWidth) {
            // The margins of the pages a wide column runs across are skipped as well: 250 on pages
            // of 100 crosses 3 - 1 = 2 of them.
            int32_t crossed = (columnWidth + pageWidth - 1) / pageWidth - 1;
            x += crossed * margins;
        }
        if (sheets && columnWidth > pageWidth) {
            // A column wider than a sheet ends on a later sheet: the next
            // column's sheet is that one.
            pageRight += ((columnWidth + pageWidth - 1) / pageWidth - 1) * pageWidth;
        }
    }
    for (int i = count; i < total(); ++i) {
        GridColumnEntry& e = entries[size_t(i)];
        int32_t width = std::max<int32_t>(PixelsOf(in, *GridSlotsOf(e.column).width) + (i == 0 ? leafIndent : 0), 0);
        for (GobDefinition* m : e.members) {
            GridMemberSlots ms = GridSlotsOf(m);
            if (ms.width != nullptr && *ms.width != nullptr && !ms.keepsOffset) {
                // Keeps the members of hidden columns as wide as their column, so they fit when it
                // is shown again. Their x is left alone.
                SetGridAttribute(in, ms.width, width);
            }
        }
    }
    return RenumberTabOrder();
}

int GridColumnList::MoveColumn() {
    int source = dragIndex, target = dropSlot;
    // dropSlot is the gap the column is dropped into, counted before it is taken out. The gaps on
    // both sides of the column itself therefore change nothing and are refused.
    if (source < 0 || source >= total() || target < 0 || (target >= count && source == count - 1) ||
        target == source || target == source + 1) {
        return 0;
    }
    target = std::min<int>(target, total());
    LXInstance* in = owner;
    // In the tree styles the group bands' objects belong to the first column. They have to move
    // before the entries are reordered, since newFirst is an index in the old order.
    bool treeStyle = in->presentationStyle == lxStyleTree || in->presentationStyle == lxStyleGridTree;
    if (treeStyle && (target == 0 || source == 0)) {
        // The tree-level bands' members stay with whichever column is first.
        int newFirst = target == 0 ? source : 1;
        std::vector<GobDefinition*> moved;
        auto& firstMembers = entries[0].members;
        for (auto it = firstMembers.begin(); it != firstMembers.end();) {
            int32_t level = BandLevel(in, (*it)->band);
            if (level >= 0 && level < in->groupCount) {
                moved.push_back(*it);
                it = firstMembers.erase(it);
            } else {
                ++it;
            }
        }
        auto& to = entries[size_t(newFirst)].members;
        to.insert(to.end(), moved.begin(), moved.end());
    }
    GridColumnEntry entry = std::move(entries[size_t(source)]);
    entries.erase(entries.begin() + source);
    // Taking the column out shifts those after it to the left. In A B C D, moving index 1 to gap 3
    // leaves A C D, and inserting at 2 gives A C B D.
    if (target > source) {
        --target;
    }
    entries.insert(entries.begin() + target, std::move(entry));
    // The new order shows only after the members have been given new positions.
    Arrange(false);
    Repaint(in);
    return 1;
}

// Gives 1 only for a column whose constant visibility differs from the state SyncMemberVisibility
// recorded. The record is not updated here, so the answer stays 1 until the next sync.
int GridColumnList::VisibilityChanged(GobDefinition* object) {
    for (GridColumnEntry& e : entries) {
        if (e.column == object) {
            int16_t now = HiddenByConstant(object) ? 0 : 1;
            return now != e.visible ? 1 : 0;
        }
    }
    for (GridColumnEntry& e : entries) {
        if (e.visible == 0 && std::find(e.members.begin(), e.members.end(), object) != e.members.end()) {
            // A member whose column is hidden is hidden again at once, whatever its own attribute
            // now says.
            SetHiddenAtRunTime(owner, object, e.column->visible);
            return 0;
        }
    }
    return 0;
}

// The preview is tested before printing, so it wins when both flags are set. Without paging data
// both fall back to the client width.
int32_t GetPrintableWidth(const LXInstance* in) {
    if (Previewing(in) && in->paging != nullptr) {
        return in->paging->previewPageWidth - MarginsPixels(in);
    }
    if (Printing(in) && in->paging != nullptr) {
        return in->paging->printableWidth - UnitsToPixelsX(in, in->printMarginLeft);
    }
    return in->clientWidth;
}

int16_t RebuildGridColumns(LXInstance* instance, GridColumnList* previous) {
    if (instance == nullptr) {
        return 0;
    }
    // For other styles the presentation style is returned instead of a result, so a value other
    // than 0 does not prove that a list exists.
    if (!instance->IsGridLikeStyle()) {
        return instance->presentationStyle;
    }
    // An existing list is kept as it is. To get a new one, the caller must take the old one off
    // the instance first, as ResetGridColumns does.
    if (instance->gridColumns != nullptr) {
        return 1;
    }
    // The cursor shown over a column's resize zone.
    if (instance->window != nullptr && !instance->HasNestedParent() && instance->resizeCursor == nullptr) {
        instance->resizeCursor = LoadCursorW(lxModuleHandle(), MAKEINTRESOURCEW(3));
    }
    std::vector<GobDefinition*> columns;
    if (instance->detailBand != nullptr) {
        for (GobDefinition* o = instance->detailBand->firstGob; o != nullptr; o = o->next) {
            if (IsGridColumnKind(o)) {
                columns.push_back(o);
            }
        }
    }
    // Columns with equal x keep their order in the band.
    std::stable_sort(columns.begin(), columns.end(),
                     [instance](GobDefinition* a, GobDefinition* b) { return ByX(instance, a, b); });
    GridColumnList* list = GridColumnList::Create(instance, int(columns.size()));
    if (list == nullptr) {
        return 0;
    }
    for (GobDefinition* c : columns) {
        list->AddColumn(c);
    }
    list->AttachMembers(previous);
    // The first layout covers hidden columns too, so the tail is cut only at the end. The members
    // must be attached before Arrange and SyncMemberVisibility, which both walk them.
    list->count = list->total();
    instance->gridColumns = list;
    list->Arrange(true);
    list->SyncMemberVisibility();
    list->TrimHiddenTail();
    return 1;
}

void ResetGridColumns(LXInstance* instance) {
    if (instance == nullptr || !instance->IsGridLikeStyle()) {
        return;
    }
    GridColumnList* old = instance->gridColumns;
    // Cleared first, or the rebuild would find the list and do nothing. The old list is deleted
    // only after the rebuild, which still reads its members.
    instance->gridColumns = nullptr;
    RebuildGridColumns(instance, old != nullptr && !old->dirty ? old : nullptr);
    delete old;
    Repaint(instance);
}

void ResortGridColumns(LXInstance* instance) {
    GridColumnList* list = instance != nullptr ? instance->gridColumns : nullptr;
    if (list == nullptr) {
        return;
    }
    // Sorts whole entries, so each column keeps its members. The layout and visibility follow, but
    // the repaint is left to the caller.
    std::stable_sort(list->entries.begin(), list->entries.end(),
                     [instance](const GridColumnEntry& a, const GridColumnEntry& b) {
                         return ByX(instance, a.column, b.column);
                     });
    list->Arrange(false);
    list->SyncMemberVisibility();
}

void FreeGridColumns(LXInstance* instance) {
    if (instance != nullptr) {
        delete instance->gridColumns;
        // Cleared so that a later rebuild makes a new list and does not use the deleted one.
        instance->gridColumns = nullptr;
    }
}

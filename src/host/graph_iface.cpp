// The stand-alone chart interface: one chart of the graph engine, made with
// the object and destroyed with it (the chart's pool too), and the window
// that shows it once attached. The slots forward to the chart's services;
// setters repaint the window.
#include <cstring>

#include "graph/graph_engine.h"
#include "graph/graph_services.h"
#include "host/graph_values.h"
#include "host/iface_frame.h"
#include "host/iface_objects.h"
#include "platform/shr/pool.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

using Self = lvGraphFunctions;
// The kind under which NewGraphFunctions registers an object, Object looks it up and Release
// removes it. All three must use the same one, or live objects would be taken for dead.
constexpr ComLiveKind kKind = ComLiveKind::graphFunctions;

// Derives from the interface the host sees, so the host's pointer converts back with a
// static_cast. The members stay plain pointers and a handle, because Release gives the memory back
// without running a destructor.
struct GraphObject : lvGraphFunctions {
    // Owned by the object: made first in NewGraphFunctions and destroyed in Release after the
    // chart.
    shPool* pool;
    shPoolOwner* owner;
    // Owned, and ended by GraphDestroy. AttachWindow also stores this address in the window, so it
    // does not change during the object's life.
    Graph* graph;
    // Borrowed from the chart through HostServices. Release does not free it separately, and it
    // must not be used once the chart is destroyed.
    GraphServices* services;
    // Null until AttachWindow. The window belongs to the host, which may destroy it at any time,
    // so users of this handle ask IsWindow again before relying on it.
    HWND window;
};

// The registry is asked before the cast, and a pointer it does not list becomes null. Slots call
// this before they touch a member, which is why a call after Release gets a plain answer instead
// of reading freed memory.
GraphObject* Object(Self* self) { return ComIsLive(kKind, self) ? static_cast<GraphObject*>(self) : nullptr; }

// Only marks the whole client area for a later paint, background included, so several setters in a
// row can share one paint. The null test matters because InvalidateRect with a null window would
// invalidate all windows on the desktop.
void Repaint(GraphObject* o) {
    if (o->window != nullptr && IsWindow(o->window)) InvalidateRect(o->window, nullptr, TRUE);
}

// A getter: the chart's value as the slot result (0 for a dead object).
template <class F>
int32_t Get(Self* self, F&& get) {
    GraphObject* o = Object(self);
    if (o == nullptr) return 0;
    // The chart's value is itself the slot result, so a value of 0 looks the same to the host as a
    // dead object.
    return Guarded(0, [&] { return int32_t(get(*o->services)); });
}
// A setter: the change, then the repaint.
template <class F>
int32_t Set(Self* self, F&& set) {
    GraphObject* o = Object(self);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        set(*o->services);
        // Runs after the change, so the next paint shows the new state. The 1 below says that the
        // object was live; anything the chart's setter returns is dropped by the lambdas passed
        // in.
        Repaint(o);
        return 1;
    });
}
// A slot with an out: stores the outcome and answers 1.
template <class F>
int32_t Out(Self* self, int32_t* out, bool repaint, F&& call) {
    GraphObject* o = Object(self);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        // Two answers travel separately: the chart's outcome goes through out, while the slot
        // result tells only that the object was live. A failed call can thus store -1 and still
        // answer 1. For a dead object out is left untouched.
        Put(out, int32_t(call(*o->services)));
        // The flag alone decides this, not the outcome, so a changing slot repaints even when the
        // chart refused the change.
        if (repaint) Repaint(o);
        return 1;
    });
}
// Series named by the host: the index, or -1.
int FindNamed(GraphServices& g, const char16_t* name) { return name != nullptr ? g.FindSeries(name) : -1; }
// Folds a chart result into the two answers the attribute getters give: -3 becomes -1, while 0 and
// 5 both become 1. Zero counts as success here.
int32_t Outcome(int result) { return result < 0 ? -1 : 1; }

// A dead pointer answers 1 as well, so a second Release of the same object does nothing and still
// reports success. There is no reference count: the first Release ends the object.
int32_t Release(Self* self) {
    GraphObject* o = Object(self);
    if (o == nullptr) return 1;
    // Taken off the live list before anything is torn down, so a slot called with this pointer
    // from here on sees a dead object and not a half destroyed one.
    ComUnregisterLive(kKind, o);
    Guarded(0, [&] {
        // The chart goes before the pool, in the same order as the failure path of
        // NewGraphFunctions.
        GraphDestroy(o->graph);
        return 1;
    });
    if (o->pool != nullptr) shPoolDestroy(o->pool);
    // The object's own block goes last, because the chart and pool pointers are read from it
    // above. It came from shNew and therefore goes back through shDelete.
    shDelete(o);
    return 1;
}
int32_t IsGraphClassRegisteredSlot(Self* self) { return Object(self) != nullptr && IsGraphClassRegistered() ? 1 : 0; }
// Ties the chart to a host window by storing its pointer in the window's extra bytes. Without a
// live object or an existing window nothing is stored, previous is left alone and the answer is 0.
int32_t AttachWindow(Self* self, HWND window, void** previous) {
    GraphObject* o = Object(self);
    if (o == nullptr || !IsWindow(window)) return 0;
    // Index 0 is the start of the window's extra memory, so the window class must reserve room for
    // at least one pointer there. The call returns what was stored before, which the host gets
    // through previous.
    LONG_PTR before = SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(o->graph));
    Put(previous, reinterpret_cast<void*>(before));
    // From now on setters repaint this window and HitTestCursor measures against it. Attaching
    // does not itself ask for a paint.
    o->window = window;
    return 1;
}
// Goes through Get although it loads data, so the chart's own answer is the slot result and the
// window is not repainted.
int32_t LoadSampleData(Self* s) {
    return Get(s, [](GraphServices& g) { return g.LoadSampleData(1); });
}
int32_t SetGraphType(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetType(v); });
}
int32_t GetGraphType(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetType(); });
}
// Holds two places in the slot table and tells only whether the object is live. The unnamed
// argument is ignored but keeps the signature the table expects.
int32_t Reserved(Self* s, intptr_t) { return Object(s) != nullptr ? 1 : 0; }
int32_t SetTitle(Self* s, const char16_t* v) {
    return Set(s, [&](GraphServices& g) { g.SetTitle(v); });
}
// The pointer the chart returns is handed on without a copy. It is not an AllocText block, so the
// host must not expect FreeBlock to free it.
int32_t GetTitle(Self* s, const char16_t** title) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        Put(title, o->services->GetTitle());
        return 1;
    });
}
int32_t SetColor(Self* s, uint32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetColor(v); });
}
int32_t GetColor(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetColor(); });
}
int32_t SetShadeColor(Self* s, uint32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetShadeColor(v); });
}
int32_t GetShadeColor(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetShadeColor(); });
}
int32_t GetHostOption(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetHostOption(); });
}
int32_t SetHostOption(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetHostOption(v); });
}
int32_t SetBackColor(Self* s, uint32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetBackColor(v); });
}
int32_t GetBackColor(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetBackColor(); });
}
int32_t GetOverlap(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetOverlap(); });
}
int32_t SetOverlap(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetOverlap(v); });
}
int32_t GetSpacing(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetSpacing(); });
}
int32_t SetSpacing(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetSpacing(v); });
}
// Rotation, elevation, perspective and depth come in as 16-bit values, although their getters
// answer 32 bits. The parameter types must stay as the slot table declares them.
int32_t SetElevation(Self* s, int16_t v) {
    return Set(s, [&](GraphServices& g) { g.SetElevation(v); });
}
int32_t GetElevation(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetElevation(); });
}
int32_t GetRotation(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetRotation(); });
}
int32_t SetRotation(Self* s, int16_t v) {
    return Set(s, [&](GraphServices& g) { g.SetRotation(v); });
}
int32_t GetPerspective(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetPerspective(); });
}
int32_t SetPerspective(Self* s, int16_t v) {
    return Set(s, [&](GraphServices& g) { g.SetPerspective(v); });
}
int32_t SetDepth(Self* s, int16_t v) {
    return Set(s, [&](GraphServices& g) { g.SetDepth(v); });
}
int32_t GetDepth(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetDepth(); });
}
int32_t SetSeriesSort(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetSeriesSort(v); });
}
int32_t GetSeriesSort(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetSeriesSort(); });
}
int32_t SetCategorySort(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetCategorySort(v); });
}
int32_t GetCategorySort(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetCategorySort(); });
}
// The chart's answer is the slot result; nothing is repainted.
int32_t SetPlotNullData(Self* s, int32_t v) {
    return Get(s, [&](GraphServices& g) { return g.SetPlotNullData(v); });
}
int32_t GetPlotNullData(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetPlotNullData(); });
}
int32_t SetLegendLocation(Self* s, int32_t v) {
    return Set(s, [&](GraphServices& g) { g.SetLegendLocation(v); });
}
int32_t GetLegendLocation(Self* s) {
    return Get(s, [](GraphServices& g) { return g.GetLegendLocation(); });
}
// Keeps its place in the table so that the slots after it do not move.
int32_t Reserved38(Self* s) { return Object(s) != nullptr ? 1 : 0; }

// The chart tells its texts apart by number. As a template parameter the number gives each text a
// function of its own, which lets the table hold plain function pointers that carry no number
// argument.
template <int Text>
int32_t SetTextAttributes(Self* s, const void* a) {
    return Set(s, [&](GraphServices& g) { g.SetTextAttributes(Text, a); });
}
template <int Text>
int32_t GetTextAttributes(Self* s, void* a) {
    return Get(s, [&](GraphServices& g) { return g.GetTextAttributes(Text, a); });
}
// Same scheme as the text attributes, with the axis number fixed at compile time. The table lists
// the axes in the order 1, 0, 2, so a slot's position does not follow from its number.
template <int Axis>
int32_t SetAxisAttributes(Self* s, const void* a) {
    return Set(s, [&](GraphServices& g) { g.SetAxisAttributes(Axis, a); });
}
template <int Axis>
int32_t GetAxisAttributes(Self* s, void* a) {
    return Get(s, [&](GraphServices& g) { return g.GetAxisAttributes(Axis, a); });
}

int32_t AllocText(Self* s, const char16_t* text, char16_t** out) {
    // Cleared before the live check, so the host finds null after any failure, even with a dead
    // object.
    Put(out, nullptr);
    if (Object(s) == nullptr || text == nullptr) return 0;
    size_t length = std::char_traits<char16_t>::length(text);
    // Two bytes for each unit plus two for the terminator: "abc" has length 3 and takes 3 * 2 + 2
    // = 8 bytes. The copy below uses the same size and so brings the terminator along.
    auto* block = static_cast<char16_t*>(shNew(length * 2 + 2));
    if (block == nullptr) return 0;
    std::memcpy(block, text, length * 2 + 2);
    // This registration is what makes FreeBlock accept the pointer. It names no object, so any
    // live graph object can free the block, not just the one that made it.
    ComRegisterLive(ComLiveKind::graphTextBlock, block);
    Put(out, block);
    return 1;
}
// Needs a live object even though the block is not tied to one. A pointer that is not registered,
// including a block already freed, is left alone and still answers 1.
int32_t FreeBlock(Self* s, void* block) {
    if (Object(s) == nullptr) return 0;
    if (!ComIsLive(ComLiveKind::graphTextBlock, block)) return 1;  // not one of ours
    // Removed from the registry before the memory is freed, so the address is no longer listed
    // when the allocator gives it out again.
    ComUnregisterLive(ComLiveKind::graphTextBlock, block);
    shDelete(block);
    return 1;
}
// Draws straight into the host's device context and answers with the chart's result. It does not
// use the attached window, so it also works before AttachWindow.
int32_t Paint(Self* s, void* dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    return Get(s, [&](GraphServices& g) { return g.Paint(static_cast<HDC>(dc), x, y, width, height); });
}

// The two finds make the same lookup, but find16 cuts the index to 16 bits: an index of 40000
// would come out as -25536. A not-found -1 is the same in both.
enum class CategoryOp { add, remove, find, find16 };
// The value is taken by copy, so its address stays valid for the whole chart call. Only add uses
// position; the other operations are passed 0.
int32_t CategorySlot(Self* self, GraphHostValue value, int32_t* out, CategoryOp op, int32_t position) {
    return Out(self, out, op == CategoryOp::add || op == CategoryOp::remove, [&](GraphServices& g) -> int32_t {
        switch (op) {
            case CategoryOp::add:
                return g.InsertCategory(position, &value);
            case CategoryOp::remove:
                return g.DeleteCategory(&value);
            case CategoryOp::find:
                return g.FindCategory(&value);
            case CategoryOp::find16:
                return int16_t(g.FindCategory(&value));
        }
        // Not reached for the four listed operations. A new CategoryOp needs its own case, or it
        // would store -1 without asking the chart.
        return -1;
    });
}
// Adding is inserting with point 0. It makes the same chart call as an insert slot given position
// 0, but the chart's answer goes through out and the slot itself answers 1.
int32_t AddDataSlot(Self* self, int32_t series, Values values, int32_t* out) {
    return Out(self, out, true,
               [&](GraphServices& g) { return g.InsertData(series, 0, values.records, values.count); });
}
// Insert and set: the chart's answer is the slot result.
int32_t DataSlot(Self* self, int32_t series, int32_t point, Values values, bool set, bool repaint) {
    GraphObject* o = Object(self);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        // Both calls take the same arguments; set chooses between changing an existing point and
        // making a new one. Unlike AddDataSlot, the result goes back directly, so a 0 may come
        // from the chart or from a dead object.
        int result = set ? o->services->SetData(series, point, values.records, values.count)
                         : o->services->InsertData(series, point, values.records, values.count);
        if (repaint) Repaint(o);
        return int32_t(result);
    });
}

// The date arrives as an untyped pointer, so the type code beside it must describe what it points
// to. The slots that take dates pass such a pair for each date.
int32_t AddCategoryDateTime(Self* self, const void* first, int32_t firstType, int32_t* out) {
    return CategorySlot(self, DateTimeValue(first, firstType), out, CategoryOp::add, 0);
}
// NumberValue is given the address of the parameter, which lives until the slot returns. The chart
// call is finished by then, so the record never outlives the number.
int32_t AddCategoryNumber(Self* self, double first, int32_t* out) {
    return CategorySlot(self, NumberValue(&first), out, CategoryOp::add, 0);
}
int32_t AddCategoryString(Self* self, const char16_t* first, int32_t* out) {
    return CategorySlot(self, TextValue(first), out, CategoryOp::add, 0);
}
// The order inside Values follows the order of the host's arguments, first and then second.
// Swapping the two would exchange what the chart receives, and the compiler would not notice.
int32_t AddDataStringDateTime(Self* self, int32_t series, const char16_t* first, const void* second, int32_t secondType,
                              int32_t* out) {
    return AddDataSlot(self, series, Values{TextValue(first), DateTimeValue(second, secondType)}, out);
}
int32_t AddDataStringNumber(Self* self, int32_t series, const char16_t* first, double second, int32_t* out) {
    return AddDataSlot(self, series, Values{TextValue(first), NumberValue(&second)}, out);
}
int32_t AddDataStringString(Self* self, int32_t series, const char16_t* first, const char16_t* second, int32_t* out) {
    return AddDataSlot(self, series, Values{TextValue(first), TextValue(second)}, out);
}
int32_t AddDataNumberDateTime(Self* self, int32_t series, double first, const void* second, int32_t secondType,
                              int32_t* out) {
    return AddDataSlot(self, series, Values{NumberValue(&first), DateTimeValue(second, secondType)}, out);
}
int32_t AddDataNumberNumber(Self* self, int32_t series, double first, double second, int32_t* out) {
    return AddDataSlot(self, series, Values{NumberValue(&first), NumberValue(&second)}, out);
}
int32_t AddDataNumberString(Self* self, int32_t series, double first, const char16_t* second, int32_t* out) {
    return AddDataSlot(self, series, Values{NumberValue(&first), TextValue(second)}, out);
}
int32_t AddDataDateTimeString(Self* self, int32_t series, const void* first, int32_t firstType, const char16_t* second,
                              int32_t* out) {
    return AddDataSlot(self, series, Values{DateTimeValue(first, firstType), TextValue(second)}, out);
}
int32_t AddDataDateTimeNumber(Self* self, int32_t series, const void* first, int32_t firstType, double second,
                              int32_t* out) {
    return AddDataSlot(self, series, Values{DateTimeValue(first, firstType), NumberValue(&second)}, out);
}
int32_t AddDataDateTimeDateTime(Self* self, int32_t series, const void* first, int32_t firstType, const void* second,
                                int32_t secondType, int32_t* out) {
    return AddDataSlot(self, series, Values{DateTimeValue(first, firstType), DateTimeValue(second, secondType)}, out);
}
// The single-value forms build Values from one record, and its count tells the chart how many
// values to read.
int32_t AddDataString(Self* self, int32_t series, const char16_t* first, int32_t* out) {
    return AddDataSlot(self, series, Values{TextValue(first)}, out);
}
int32_t AddDataNumber(Self* self, int32_t series, double first, int32_t* out) {
    return AddDataSlot(self, series, Values{NumberValue(&first)}, out);
}
int32_t AddDataDateTime(Self* self, int32_t series, const void* first, int32_t firstType, int32_t* out) {
    return AddDataSlot(self, series, Values{DateTimeValue(first, firstType)}, out);
}
int32_t DeleteCategoryDateTime(Self* self, const void* first, int32_t firstType, int32_t* out) {
    return CategorySlot(self, DateTimeValue(first, firstType), out, CategoryOp::remove, 0);
}
int32_t DeleteCategoryNumber(Self* self, double first, int32_t* out) {
    return CategorySlot(self, NumberValue(&first), out, CategoryOp::remove, 0);
}
int32_t DeleteCategoryString(Self* self, const char16_t* first, int32_t* out) {
    return CategorySlot(self, TextValue(first), out, CategoryOp::remove, 0);
}
int32_t FindCategoryDateTime(Self* self, const void* first, int32_t firstType, int32_t* out) {
    return CategorySlot(self, DateTimeValue(first, firstType), out, CategoryOp::find, 0);
}
// The numeric search is the one that takes find16; the date and text searches keep the full index.
int32_t FindCategoryNumber(Self* self, double first, int32_t* out) {
    return CategorySlot(self, NumberValue(&first), out, CategoryOp::find16, 0);
}
int32_t FindCategoryString(Self* self, const char16_t* first, int32_t* out) {
    return CategorySlot(self, TextValue(first), out, CategoryOp::find, 0);
}
// The same add operation as AddCategoryDateTime, except that the host's position is passed on
// instead of 0.
int32_t InsertCategoryDateTime(Self* self, const void* first, int32_t firstType, int32_t position, int32_t* out) {
    return CategorySlot(self, DateTimeValue(first, firstType), out, CategoryOp::add, position);
}
int32_t InsertCategoryNumber(Self* self, double first, int32_t position, int32_t* out) {
    return CategorySlot(self, NumberValue(&first), out, CategoryOp::add, position);
}
int32_t InsertCategoryString(Self* self, const char16_t* first, int32_t position, int32_t* out) {
    return CategorySlot(self, TextValue(first), out, CategoryOp::add, position);
}
// The two closing flags are set and repaint: false picks InsertData, true asks for the paint. The
// insert slots below all pass this pair.
int32_t InsertDataDateTimeString(Self* self, int32_t series, int32_t position, const void* first, int32_t firstType,
                                 const char16_t* second) {
    return DataSlot(self, series, position, Values{DateTimeValue(first, firstType), TextValue(second)}, false, true);
}
int32_t InsertDataDateTimeNumber(Self* self, int32_t series, int32_t position, const void* first, int32_t firstType,
                                 double second) {
    return DataSlot(self, series, position, Values{DateTimeValue(first, firstType), NumberValue(&second)}, false, true);
}
int32_t InsertDataDateTimeDateTime(Self* self, int32_t series, int32_t position, const void* first, int32_t firstType,
                                   const void* second, int32_t secondType) {
    return DataSlot(self, series, position, Values{DateTimeValue(first, firstType), DateTimeValue(second, secondType)},
                    false, true);
}
int32_t InsertDataNumberDateTime(Self* self, int32_t series, int32_t position, double first, const void* second,
                                 int32_t secondType) {
    return DataSlot(self, series, position, Values{NumberValue(&first), DateTimeValue(second, secondType)}, false,
                    true);
}
int32_t InsertDataNumberString(Self* self, int32_t series, int32_t position, double first, const char16_t* second) {
    return DataSlot(self, series, position, Values{NumberValue(&first), TextValue(second)}, false, true);
}
int32_t InsertDataNumberNumber(Self* self, int32_t series, int32_t position, double first, double second) {
    return DataSlot(self, series, position, Values{NumberValue(&first), NumberValue(&second)}, false, true);
}
int32_t InsertDataStringDateTime(Self* self, int32_t series, int32_t position, const char16_t* first,
                                 const void* second, int32_t secondType) {
    return DataSlot(self, series, position, Values{TextValue(first), DateTimeValue(second, secondType)}, false, true);
}
int32_t InsertDataStringString(Self* self, int32_t series, int32_t position, const char16_t* first,
                               const char16_t* second) {
    return DataSlot(self, series, position, Values{TextValue(first), TextValue(second)}, false, true);
}
int32_t InsertDataStringNumber(Self* self, int32_t series, int32_t position, const char16_t* first, double second) {
    return DataSlot(self, series, position, Values{TextValue(first), NumberValue(&second)}, false, true);
}
int32_t InsertDataString(Self* self, int32_t series, int32_t position, const char16_t* first) {
    return DataSlot(self, series, position, Values{TextValue(first)}, false, true);
}
int32_t InsertDataNumber(Self* self, int32_t series, int32_t position, double first) {
    return DataSlot(self, series, position, Values{NumberValue(&first)}, false, true);
}
int32_t InsertDataDateTime(Self* self, int32_t series, int32_t position, const void* first, int32_t firstType) {
    return DataSlot(self, series, position, Values{DateTimeValue(first, firstType)}, false, true);
}
// From here on the set flag is true, so the third argument names an existing point to change and
// not a place to insert at.
int32_t SetDataDateTimeString(Self* self, int32_t series, int32_t point, const void* first, int32_t firstType,
                              const char16_t* second) {
    return DataSlot(self, series, point, Values{DateTimeValue(first, firstType), TextValue(second)}, true, true);
}
int32_t SetDataDateTimeNumber(Self* self, int32_t series, int32_t point, const void* first, int32_t firstType,
                              double second) {
    return DataSlot(self, series, point, Values{DateTimeValue(first, firstType), NumberValue(&second)}, true, true);
}
int32_t SetDataDateTimeDateTime(Self* self, int32_t series, int32_t point, const void* first, int32_t firstType,
                                const void* second, int32_t secondType) {
    return DataSlot(self, series, point, Values{DateTimeValue(first, firstType), DateTimeValue(second, secondType)},
                    true, true);
}
int32_t SetDataNumberDateTime(Self* self, int32_t series, int32_t point, double first, const void* second,
                              int32_t secondType) {
    return DataSlot(self, series, point, Values{NumberValue(&first), DateTimeValue(second, secondType)}, true, true);
}
// Repaint is false here and in SetDataNumberNumber. The chart holds the new value at once, but the
// window shows it only when something else causes a paint.
int32_t SetDataNumberString(Self* self, int32_t series, int32_t point, double first, const char16_t* second) {
    return DataSlot(self, series, point, Values{NumberValue(&first), TextValue(second)}, true, false);
}
int32_t SetDataNumberNumber(Self* self, int32_t series, int32_t point, double first, double second) {
    return DataSlot(self, series, point, Values{NumberValue(&first), NumberValue(&second)}, true, false);
}
int32_t SetDataStringDateTime(Self* self, int32_t series, int32_t point, const char16_t* first, const void* second,
                              int32_t secondType) {
    return DataSlot(self, series, point, Values{TextValue(first), DateTimeValue(second, secondType)}, true, true);
}
int32_t SetDataStringString(Self* self, int32_t series, int32_t point, const char16_t* first, const char16_t* second) {
    return DataSlot(self, series, point, Values{TextValue(first), TextValue(second)}, true, true);
}
int32_t SetDataStringNumber(Self* self, int32_t series, int32_t point, const char16_t* first, double second) {
    return DataSlot(self, series, point, Values{TextValue(first), NumberValue(&second)}, true, true);
}
int32_t SetDataString(Self* self, int32_t series, int32_t point, const char16_t* first) {
    return DataSlot(self, series, point, Values{TextValue(first)}, true, true);
}
int32_t SetDataNumber(Self* self, int32_t series, int32_t point, double first) {
    return DataSlot(self, series, point, Values{NumberValue(&first)}, true, true);
}
int32_t SetDataDateTime(Self* self, int32_t series, int32_t point, const void* first, int32_t firstType) {
    return DataSlot(self, series, point, Values{DateTimeValue(first, firstType)}, true, true);
}

// Position 0 is passed for the plain add, while AddSeriesAt passes the host's own. The chart's
// answer is cut to 16 bits and widened again, which leaves a -1 as -1.
int32_t AddSeries(Self* s, const char16_t* name, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) { return int16_t(g.AddSeries(name, 0)); });
}
int32_t AddSeriesAt(Self* s, const char16_t* name, int32_t position, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) { return int16_t(g.AddSeries(name, position)); });
}
int32_t CategoryCount(Self* s) {
    return Get(s, [](GraphServices& g) { return g.CategoryCount(); });
}
// Like GetTitle, this hands on the chart's pointer without copying the text.
int32_t GetCategoryLabel(Self* s, int32_t category, const char16_t** out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, o->services->GetCategoryLabel(category));
        return 1;
    });
}
int32_t CopyToClipboard(Self* s) {
    return Get(s, [](GraphServices& g) { return g.CopyToClipboard(); });
}
int32_t GetDataPointCount(Self* s, const char16_t* series, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        int index = FindNamed(*o->services, series);
        // Series numbers start at 1 here, so 0 and -1 both count as not found. In that case out
        // keeps what the host had in it while the slot still answers 1; a host that needs to
        // notice must preset out.
        if (index > 0) Put(out, o->services->PointCount(index));
        return 1;
    });
}

// Attribute getters of a data point: -1 or 1, and the attribute.
int32_t GetDataColor(Self* s, int32_t series, int32_t point, int32_t kind, uint32_t* color, int32_t* out) {
    // The colour is stored by ReadColor through its own pointer, and out receives only -1 or 1.
    // The other point attribute getters below work the same way.
    return Out(s, out, false, [&](GraphServices& g) { return Outcome(ReadColor(g, series, point, kind, color)); });
}
// Shares ReadLineStyle with the next slot and passes null for the width it has no place for.
int32_t GetDataLineStyle(Self* s, int32_t series, int32_t point, int32_t* style, int32_t* out) {
    return Out(s, out, false,
               [&](GraphServices& g) { return Outcome(ReadLineStyle(g, series, point, style, nullptr)); });
}
int32_t GetDataLineStyleWidth(Self* s, int32_t series, int32_t point, int32_t* style, int32_t* width, int32_t* out) {
    return Out(s, out, false, [&](GraphServices& g) { return Outcome(ReadLineStyle(g, series, point, style, width)); });
}
int32_t GetDataFillPattern(Self* s, int32_t series, int32_t point, int16_t* pattern, int32_t* out) {
    return Out(s, out, false, [&](GraphServices& g) { return Outcome(ReadFillPattern(g, series, point, pattern)); });
}
int32_t GetDataSymbol(Self* s, int32_t series, int32_t point, int32_t* symbol, int32_t* out) {
    return Out(s, out, false, [&](GraphServices& g) { return Outcome(ReadSymbol(g, series, point, symbol)); });
}
// The chart's answer is stored as it is and not folded by Outcome, so the host may see values
// other than -1 and 1.
int32_t DeleteData(Self* s, int32_t series, int32_t point, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) { return g.DeleteDataPoint(series, point); });
}
int32_t DeleteSeries(Self* s, const char16_t* name, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        int index = FindNamed(*o->services, name);
        // A name that is null or not found stores -1 without asking the chart to delete anything.
        // The repaint that follows runs in both cases.
        Put(out, index > 0 ? o->services->DeleteSeries(index) : -1);
        Repaint(o);
        return 1;
    });
}
// A null name gives -1 without a search, the same answer as a name that is not found.
int32_t FindSeries(Self* s, const char16_t* name, int32_t* out) {
    return Out(s, out, false, [&](GraphServices& g) { return int16_t(FindNamed(g, name)); });
}

// Data values: the value through out and a fixed answer.
int32_t DataValue(Self* s, int32_t series, int32_t point, int32_t selector, double* out, int32_t answer) {
    // The answer is chosen by the caller and says nothing about the value read.
    // GetDataValueSelected and GetDataValueSelected2 differ only in it, 1 against -1; a dead
    // object gives 0 in both.
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, o->services->GetDataValue(series, point, selector));
        return answer;
    });
}
int32_t GetDataValueSelected(Self* s, int32_t series, int32_t point, int32_t selector, double* out) {
    return DataValue(s, series, point, selector, out, 1);
}
// The form without a selector is the selected one with selector 1. The object and long getters
// below follow the same rule.
int32_t GetDataValue(Self* s, int32_t series, int32_t point, double* out) {
    return DataValue(s, series, point, 1, out, 1);
}
int32_t GetDataValueSelected2(Self* s, int32_t series, int32_t point, int32_t selector, double* out) {
    return DataValue(s, series, point, selector, out, -1);
}
int32_t GetDataValueObjectSelected(Self* s, int32_t series, int32_t point, int32_t selector, intptr_t,
                                   lvGraphValue* value) {
    GraphObject* o = Object(s);
    if (o == nullptr || value == nullptr) return 0;
    return Guarded(0, [&] {
        // Cleared first, so the host does not find an old pointer when the chart leaves the record
        // unfilled.
        value->value = nullptr;
        // The cast hands the host's record to the chart as its own type, so lvGraphValue and
        // GraphHostValue must keep the same layout. A change to one needs the same change to the
        // other.
        return int32_t(
            o->services->GetDataValueObject(series, point, selector, reinterpret_cast<GraphHostValue*>(value)));
    });
}
int32_t GetDataValueObject(Self* s, int32_t series, int32_t point, intptr_t unused, lvGraphValue* value) {
    return GetDataValueObjectSelected(s, series, point, 1, unused, value);
}
// Answers -1 for a live object whatever the value is, and 0 for a dead one. The value has to be
// read from out.
int32_t GetDataLongSelected(Self* s, int32_t series, int32_t point, int32_t selector, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, o->services->GetDataLong(series, point, selector));
        return -1;
    });
}
int32_t GetDataLong(Self* s, int32_t series, int32_t point, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        int32_t value = o->services->GetDataLong(series, point, 1);
        Put(out, value);
        // The answer depends on the value: 7 is stored and answers 1, while 0 is stored and
        // answers -1. GetDataLongSelected makes no such distinction.
        return value != 0 ? 1 : -1;
    });
}
int32_t GetDataPieExplode(Self* s, int32_t series, int32_t point, int32_t* percent, int32_t* out) {
    return Out(s, out, false, [&](GraphServices& g) {
        int32_t value = 0;
        int r = g.GetPieExplode(series, point, &value);
        // The percentage is read into a local first, so the host's variable stays unchanged when
        // the chart answers with a negative result.
        if (r >= 0) Put(percent, value);
        return r;
    });
}

// The common path of the three import slots. Source is a file name, the text itself or null for
// the clipboard, and only kind tells the chart which of them it got.
int32_t Import(Self* s, const char16_t* source, uint16_t kind, int32_t first, int32_t second, int32_t last) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        // The last argument is narrowed to 16 bits. The two closing -1 fields are the same for all
        // three import slots and cannot be set by the host.
        GraphImportRequest request{source, kind, first, second, int16_t(last), -1, -1};
        int r = o->services->ImportFile(request);
        // Repaints whatever the result, and the chart's answer then becomes the slot result.
        Repaint(o);
        return int32_t(r);
    });
}
// Each import slot shifts the host's kind by its own amount before the chart sees it. A host kind
// of 0 becomes 1 here, 8 in ImportFile and 2 in ImportString, so the offsets must not be mixed up.
int32_t ImportClipboard(Self* s, int32_t kind, int32_t first, int32_t second, int32_t last) {
    return Import(s, nullptr, uint16_t(kind + 1), first, second, last);
}
int32_t ImportFile(Self* s, int32_t kind, const char16_t* file, int32_t first, int32_t second, int32_t last) {
    return Import(s, file, uint16_t(kind + 8), first, second, last);
}
int32_t ImportString(Self* s, int32_t kind, const char16_t* text, int32_t first, int32_t second, int32_t last) {
    return Import(s, text, uint16_t(kind + 2), first, second, last);
}

int32_t HitTestAt(GraphObject* o, POINT at, int32_t* series, int32_t* point, int32_t* element) {
    // Start at 0, so the host gets zeros for whatever the chart does not fill in.
    int e = 0, sr = 0, p = 0;
    // The chart takes element, series, point, while the host's outs are ordered series, point,
    // element. Keep the two orders apart when changing either call.
    int r = o->services->HitTest(at, &e, &sr, &p);
    Put(series, sr);
    Put(point, p);
    Put(element, e);
    return r;
}
// The coordinates go to the chart as given, with no conversion, so they must already be relative
// to the chart's client area. No attached window is needed.
int32_t HitTestPoint(Self* s, int32_t* series, int32_t* point, int32_t* element, int32_t x, int32_t y) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] { return HitTestAt(o, POINT{x, y}, series, point, element); });
}
int32_t HitTestCursor(Self* s, int32_t* series, int32_t* point, int32_t* element) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    // Without a window the cursor cannot be placed on the chart. This answers -1, which differs
    // from the 0 of a dead object.
    if (o->window == nullptr || !IsWindow(o->window)) return -1;
    return Guarded(0, [&] {
        POINT at{};
        GetCursorPos(&at);
        // GetCursorPos gives screen coordinates, but the chart is tested in client ones. With the
        // client area starting at (100, 50), a cursor at (130, 90) becomes (30, 40).
        ScreenToClient(o->window, &at);
        return HitTestAt(o, at, series, point, element);
    });
}
// A reset that worked redraws the window at once, then as every setter.
int32_t AfterReset(GraphObject* o, int result, int32_t* out) {
    Put(out, result);
    // Only 0 counts as success here, unlike Outcome, which accepts anything not negative.
    if (result == 0 && o->window != nullptr && IsWindow(o->window)) {
        // UpdateWindow paints at once, but only when some part of the window is marked, so the
        // marking must come first. The background is not erased for this first paint.
        InvalidateRect(o->window, nullptr, FALSE);
        UpdateWindow(o->window);
    }
    // Marks the window again, this time with its background, for an ordinary later paint. It also
    // runs after a reset that failed.
    Repaint(o);
    return 1;
}
int32_t Reset(Self* s, int32_t selector, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] { return AfterReset(o, o->services->Reset(selector), out); });
}
int32_t ResetDataStyle(Self* s, int32_t series, int32_t point, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] { return AfterReset(o, o->services->ResetDataStyle(series, point), out); });
}
int32_t SaveAs(Self* s, const char16_t* file, int32_t format, int32_t headers, int32_t encoding, int32_t* out) {
    return Out(s, out, false, [&](GraphServices& g) {
        // The format is passed twice, the second time with bit 0x8000 added when headers are
        // wanted. Format 3 gives 3 and 0x8003 with headers, 3 and 3 without.
        return g.SaveAs(file, format, headers != 0 ? (format | 0x8000) : format, encoding);
    });
}
int32_t SeriesCount(Self* s, int32_t* out) {
    return Out(s, out, false, [](GraphServices& g) { return g.SeriesCount(); });
}
int32_t GetSeriesName(Self* s, int32_t series, const char16_t** out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, o->services->GetSeriesName(series));
        return 1;
    });
}

// Series attribute getters: nothing is stored for a series that is not found.
template <class F>
int32_t SeriesGet(Self* s, const char16_t* name, int32_t* out, F&& get) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        int index = FindNamed(*o->services, name);
        // The slot answers 1 whether or not the name was found, so the host sees a missing series
        // only by out keeping its old content.
        if (index > 0) Put(out, Outcome(get(*o->services, index)));
        return 1;
    });
}
// Series attributes are read with the same helpers as those of a data point, with 0 passed as the
// point. The setters use point 0 in the same way.
int32_t GetSeriesColor(Self* s, const char16_t* name, int32_t kind, uint32_t* color, int32_t* out) {
    return SeriesGet(s, name, out, [&](GraphServices& g, int series) { return ReadColor(g, series, 0, kind, color); });
}
int32_t GetSeriesLineStyle(Self* s, const char16_t* name, int32_t* style, int32_t* out) {
    return SeriesGet(s, name, out,
                     [&](GraphServices& g, int series) { return ReadLineStyle(g, series, 0, style, nullptr); });
}
int32_t GetSeriesLineStyleWidth(Self* s, const char16_t* name, int32_t* style, int32_t* width, int32_t* out) {
    return SeriesGet(s, name, out,
                     [&](GraphServices& g, int series) { return ReadLineStyle(g, series, 0, style, width); });
}
int32_t GetSeriesFillPattern(Self* s, const char16_t* name, int16_t* pattern, int32_t* out) {
    return SeriesGet(s, name, out,
                     [&](GraphServices& g, int series) { return ReadFillPattern(g, series, 0, pattern); });
}
int32_t GetSeriesSymbol(Self* s, const char16_t* name, int16_t* symbol, int32_t* out) {
    return SeriesGet(s, name, out, [&](GraphServices& g, int series) { return ReadSymbol(g, series, 0, symbol); });
}
int32_t GetSeriesOverlay(Self* s, const char16_t* name, int32_t* flag, int32_t* out) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        // Unlike the getters built on SeriesGet, this stores -1 before the search, so an unknown
        // series shows in out. The flag is written only when the chart's result is not negative,
        // and that result is stored unfolded.
        Put(out, -1);
        int index = FindNamed(*o->services, name);
        if (index > 0) {
            int32_t value = 0;
            int r = o->services->GetOverlay(index, &value);
            if (r >= 0) Put(flag, value);
            Put(out, r);
        }
        return 1;
    });
}

// Data point setters store the chart's answer; series setters -1 first.
int32_t SetDataPieExplode(Self* s, int32_t series, int32_t point, int32_t percent, int32_t* out) {
    // A percentage that ValidExplode rejects never reaches the chart; out gets -1 and the window
    // is repainted all the same.
    return Out(s, out, true,
               [&](GraphServices& g) { return ValidExplode(percent) ? g.SetPieExplode(series, point, percent) : -1; });
}
int32_t SetDataColor(Self* s, int32_t series, int32_t point, int32_t kind, uint32_t color, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) { return g.SetColor(series, point, kind, color); });
}
int32_t SetDataLineStyle(Self* s, int32_t series, int32_t point, int32_t style, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) { return g.SetLineStyle(series, point, uint16_t(style)); });
}
// The chart takes one word for the line, so LineStyleWord joins style and width. The slot without
// a width passes only the low 16 bits of the style.
int32_t SetDataLineStyleWidth(Self* s, int32_t series, int32_t point, int32_t style, int32_t width, int32_t* out) {
    return Out(s, out, true,
               [&](GraphServices& g) { return g.SetLineStyle(series, point, LineStyleWord(style, width)); });
}
int32_t SetDataFillPattern(Self* s, int32_t series, int32_t point, int32_t pattern, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) { return g.SetFillPattern(series, point, int16_t(pattern)); });
}
int32_t SetDataSymbol(Self* s, int32_t series, int32_t point, int32_t symbol, int32_t* out) {
    return Out(s, out, true, [&](GraphServices& g) {
        // The check sees the full 32-bit number before it is narrowed. Narrowed first, 65537 would
        // turn into 1 and could pass for a symbol the host did not ask for.
        return ValidSymbol(symbol) ? g.SetSymbol(series, point, int16_t(symbol)) : -1;
    });
}
// The -1 stored first is what the host sees when the name is null or unknown, since the chart is
// then not called. Repaint runs either way and the slot answers 1.
template <class F>
int32_t SeriesSet(Self* s, const char16_t* name, int32_t* out, F&& set) {
    GraphObject* o = Object(s);
    if (o == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, -1);
        int index = FindNamed(*o->services, name);
        if (index > 0) Put(out, set(*o->services, index));
        Repaint(o);
        return 1;
    });
}
int32_t SetSeriesColor(Self* s, const char16_t* name, int32_t kind, uint32_t color, int32_t* out) {
    return SeriesSet(s, name, out, [&](GraphServices& g, int series) { return g.SetColor(series, 0, kind, color); });
}
int32_t SetSeriesLineStyle(Self* s, const char16_t* name, int32_t style, int32_t* out) {
    return SeriesSet(s, name, out,
                     [&](GraphServices& g, int series) { return g.SetLineStyle(series, 0, uint16_t(style)); });
}
int32_t SetSeriesLineStyleWidth(Self* s, const char16_t* name, int32_t style, int32_t width, int32_t* out) {
    return SeriesSet(s, name, out, [&](GraphServices& g, int series) {
        return g.SetLineStyle(series, 0, LineStyleWord(style, width));
    });
}
int32_t SetSeriesFillPattern(Self* s, const char16_t* name, int32_t pattern, int32_t* out) {
    return SeriesSet(s, name, out,
                     [&](GraphServices& g, int series) { return g.SetFillPattern(series, 0, int16_t(pattern)); });
}
int32_t SetSeriesSymbol(Self* s, const char16_t* name, int32_t symbol, int32_t* out) {
    return SeriesSet(s, name, out, [&](GraphServices& g, int series) {
        return ValidSymbol(symbol) ? g.SetSymbol(series, 0, int16_t(symbol)) : -1;
    });
}
int32_t SetSeriesOverlay(Self* s, const char16_t* name, int32_t flag, int32_t* out) {
    return SeriesSet(s, name, out, [&](GraphServices& g, int series) {
        // For a chart type that takes no overlay the flag is ignored, yet out gets 1, so the host
        // cannot tell this from a change by the outcome alone.
        return TakesOverlay(g.GetType()) ? g.SetOverlay(series, flag) : 1;
    });
}

// The host calls by position, so the order here is the interface itself. The compiler catches a
// wrong signature but not two swapped slots of the same type, such as two getters. Repeated
// entries like Reserved and GetDataValue are separate positions, and both must stay.
constexpr lvGraphFunctionsSlots kSlots = {
    Release,
    IsGraphClassRegisteredSlot,
    AttachWindow,
    LoadSampleData,
    SetGraphType,
    GetGraphType,
    Reserved,
    Reserved,
    SetTitle,
    GetTitle,
    SetColor,
    GetColor,
    SetShadeColor,
    GetShadeColor,
    GetHostOption,
    SetHostOption,
    SetBackColor,
    GetBackColor,
    GetOverlap,
    SetOverlap,
    GetSpacing,
    SetSpacing,
    SetElevation,
    GetElevation,
    GetRotation,
    SetRotation,
    GetPerspective,
    SetPerspective,
    SetDepth,
    GetDepth,
    SetSeriesSort,
    GetSeriesSort,
    SetCategorySort,
    GetCategorySort,
    SetPlotNullData,
    GetPlotNullData,
    SetLegendLocation,
    GetLegendLocation,
    Reserved38,
    SetTextAttributes<1>,
    GetTextAttributes<1>,
    SetTextAttributes<8>,
    GetTextAttributes<8>,
    SetTextAttributes<9>,
    GetTextAttributes<9>,
    SetAxisAttributes<1>,
    GetAxisAttributes<1>,
    SetAxisAttributes<0>,
    GetAxisAttributes<0>,
    SetAxisAttributes<2>,
    GetAxisAttributes<2>,
    AllocText,
    FreeBlock,
    Paint,
    AddCategoryDateTime,
    AddCategoryNumber,
    AddCategoryString,
    AddDataStringDateTime,
    AddDataStringNumber,
    AddDataStringString,
    AddDataNumberDateTime,
    AddDataNumberNumber,
    AddDataNumberString,
    AddDataDateTimeString,
    AddDataDateTimeNumber,
    AddDataDateTimeDateTime,
    AddDataString,
    AddDataNumber,
    AddDataDateTime,
    AddSeries,
    AddSeriesAt,
    CategoryCount,
    GetCategoryLabel,
    CopyToClipboard,
    GetDataPointCount,
    GetDataColor,
    GetDataLineStyle,
    GetDataLineStyleWidth,
    GetDataFillPattern,
    GetDataSymbol,
    DeleteCategoryDateTime,
    DeleteCategoryNumber,
    DeleteCategoryString,
    DeleteData,
    DeleteSeries,
    FindCategoryDateTime,
    FindCategoryNumber,
    FindCategoryString,
    FindSeries,
    GetDataValueSelected,
    GetDataValue,
    GetDataValueObjectSelected,
    GetDataLongSelected,
    GetDataValueSelected2,
    GetDataValueObject,
    GetDataLong,
    GetDataValue,
    GetDataPieExplode,
    ImportClipboard,
    ImportFile,
    ImportString,
    InsertCategoryDateTime,
    InsertCategoryNumber,
    InsertCategoryString,
    InsertDataDateTimeString,
    InsertDataDateTimeNumber,
    InsertDataDateTimeDateTime,
    InsertDataNumberDateTime,
    InsertDataNumberString,
    InsertDataNumberNumber,
    InsertDataStringDateTime,
    InsertDataStringString,
    InsertDataStringNumber,
    InsertDataString,
    InsertDataNumber,
    InsertDataDateTime,
    SetDataDateTimeString,
    SetDataDateTimeNumber,
    SetDataDateTimeDateTime,
    SetDataNumberDateTime,
    SetDataNumberString,
    SetDataNumberNumber,
    SetDataStringDateTime,
    SetDataStringString,
    SetDataStringNumber,
    SetDataString,
    SetDataNumber,
    SetDataDateTime,
    HitTestPoint,
    HitTestCursor,
    Reset,
    ResetDataStyle,
    SaveAs,
    SeriesCount,
    GetSeriesName,
    GetSeriesColor,
    GetSeriesLineStyle,
    GetSeriesLineStyleWidth,
    GetSeriesFillPattern,
    GetSeriesSymbol,
    GetSeriesOverlay,
    SetDataPieExplode,
    SetDataColor,
    SetDataLineStyle,
    SetDataLineStyleWidth,
    SetDataFillPattern,
    SetDataSymbol,
    SetSeriesColor,
    SetSeriesLineStyle,
    SetSeriesLineStyleWidth,
    SetSeriesFillPattern,
    SetSeriesSymbol,
    SetSeriesOverlay,
};
}  // namespace

// Makes the object, its pool and the chart; null without the graph engine
// (a chart that offers the host nothing) or when memory is short.
lvGraphFunctions* NewGraphFunctions() {
    shPool* pool = shPoolCreateSized("DotNet Compiler");
    if (pool == nullptr) return nullptr;
    shPoolOwner* owner = shPoolOwnerCreate(pool, "DotNet Compiler");
    // Each step runs only if the one before it succeeded, so a failure carries null down to block
    // and a single test covers them all. If the owner fails, for example, graph, services and
    // block are null too.
    Graph* graph = owner != nullptr ? GraphCreateForObject(nullptr, nullptr, 10, 10) : nullptr;
    GraphServices* services = graph != nullptr ? graph->HostServices() : nullptr;
    void* block = services != nullptr ? shNew(sizeof(GraphObject)) : nullptr;
    if (block == nullptr) {
        // Undoes what was made, chart before pool. The graph may be null here, when the owner or
        // the chart itself could not be made.
        GraphDestroy(graph);
        shPoolDestroy(pool);
        return nullptr;
    }
    // Built in place in the shNew block. The empty braces zero the members, so window is null and
    // Repaint does nothing until AttachWindow.
    auto* object = new (block) GraphObject{};
    object->slots = &kSlots;
    object->pool = pool;
    object->owner = owner;
    object->graph = graph;
    object->services = services;
    // Registered last, once every member is filled in, because the slots accept the object from
    // this moment on.
    ComRegisterLive(kKind, object);
    return object;
}

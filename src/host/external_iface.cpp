// The external interface: reports as objects for the host's tools (windows,
// instances, compile, pool memory, lengths, expressions, instance settings).
// Output slots answer 0 as for a library that cannot be opened.
#include <type_traits>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/arg_prompt.h"
#include "data/data_services.h"
#include "data/buffer.h"
#include "data/query_mode.h"
#include "data/code_table.h"
#include "data/column_props.h"
#include "data/computed_fields.h"
#include "data/edit_text.h"
#include "data/item_edit.h"
#include "data/criteria_report.h"
#include "data/select.h"
#include "data/db_context.h"
#include "data/entry.h"
#include "files/full_state_form.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/modify_expression_dialog.h"
#include "definition/compile_report.h"
#include "files/compiled_object.h"
#include "files/data_stream.h"
#include "files/saved_report.h"
#include "control/control_window.h"
#include "control/dropdown_helper.h"
#include "control/report_paint.h"
#include "host/iface_frame.h"
#include "platform/shr/list.h"
#include "host/iface_objects.h"
#include "host/report_graphs.h"
#include "host/info_services.h"
#include "data/filter_verify.h"
#include "expression/function_templates.h"
#include "core/library.h"
#include "definition/report_walk.h"
#include "definition/web_settings.h"
#include "objects/graph.h"
#include "host/library_listing.h"
#include "host/window_api.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "platform/com/storage.h"
#include "platform/db/transaction.h"
#include "platform/shr/decimal.h"
#include "platform/shr/hash.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "styles/crosstab_lists.h"
#include "styles/gen_entries.h"
#include "styles/nested_lookup.h"
#include "web/html_generate.h"
#include "web/script_library_writer.h"
#include "web/web_services.h"

namespace {

using Self = lvExternalFunctions;
// The tag that ties this object type together: Live and Frame test under it, Destroy ends the
// registration under it and NewExternalFunctions creates under it. A different tag in one of those
// places would make the slots refuse their own object.
constexpr ComLiveKind kKind = ComLiveKind::externalFunctions;

// Called ahead of other work because a slot reads self->slots or touches a report only for an
// object that ComIsLive accepts. Most slots answer 0 when this fails, but the library listings and
// GetControlClassInfo answer 1.
bool Live(Self* self) {
    return ComIsLive(kKind, self);
}

// The item and length frame: -5 and 0 without a report.
template <class F>
int32_t Frame(Self* self, LXInstance* report, int32_t* out, F&& call) {
    // LV_BAD_HANDLE is the value meant for the output when there is no report. GetColumnTypeSlot
    // calls SlotFrame itself because it needs storeNothing in that place.
    return SlotFrame(kKind, self, report, out, LV_BAD_HANDLE, call);
}

// Counts UTF-16 units without the terminator, so "ab" gives 2, and null counts as an empty text. A
// host that allocates from such a length has to add one unit.
int32_t Length(const char16_t* text) {
    return text == nullptr ? 0 : int32_t(std::char_traits<char16_t>::length(text));
}

// A live instance (with or without a root), or null.
LXInstance* LiveInstance(LXInstance* instance) {
    // Slots that pass this test may still have a report without a root. Those that go on to
    // r->root either ask LiveReport instead or test the root themselves, as GetCrosstabDefinition
    // does.
    return IsLiveInstance(instance) ? instance : nullptr;
}

shTransaction* LiveConnection(lvConnection* connection) {
    // The pointer is tested before it is used as a transaction. The conversion is implicit, so
    // lvConnection has to stay shTransaction itself or a type derived from it.
    return ComIsLive(ComLiveKind::connection, connection) ? connection : nullptr;
}

// The length of a computed field's text for a row, or its negative status.
int ComputedTextLength(LXInstance* x, int32_t row, int32_t number, int32_t buffer) {
    // The text is built in full just to be measured. A negative status takes the place of the
    // length, so the host reads one number: below zero a failure, otherwise a count of units.
    std::u16string text;
    int rc = GetComputedItemString(x, row, number, buffer, &text);
    return rc < 0 ? rc : Length(text.c_str());
}

// Release and Destroy are declared here because Release calls through the table and kSlots lists
// both before their bodies appear at the end.
int32_t Release(Self* self);
void Destroy(Self* self, uint32_t flags);

// A host here has no windows of its own: a report window asked for as a
// child without a parent window (or with one that is no window) is made as
// a window of its own, a popup, rather than not at all.
uint32_t HostWindowStyle(uint32_t style, HWND* parent) {
    // Returns early when nothing has to change: the style asks for no child, or the parent is a
    // real window. The parent is passed by address so that the case below can clear it for the
    // caller too.
    if ((style & WS_CHILD) == 0 || (*parent != nullptr && IsWindow(*parent))) return style;
    *parent = nullptr;
    // Both bits change together, since a window cannot usefully be child and popup at once. For
    // example 0x50000000 (child and visible) comes out as 0x90000000 (popup and visible).
    return (style & ~uint32_t(WS_CHILD)) | WS_POPUP;
}
int32_t CreateControlWindowEx(Self* s, uint32_t exStyle, const char16_t* className, const char16_t* windowName,
                              uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height, HWND parent,
                              intptr_t menu, void* module, LXInstance* report, HWND* out) {
    // A dead interface object is refused before the output is touched. Once past this, the answer
    // is 1 even if no window came about, so the host has to look at the window in *out.
    if (!Live(s)) return 0;
    return Guarded(0, [&] {
        // Must run before the create call: it may change both the style and the parent that the
        // call is given.
        style = HostWindowStyle(style, &parent);
        // A report that is not live is passed on as null rather than refused, so the window can
        // still be made without one.
        Put(out, lxCreateControlWindowEx(exStyle, className, windowName, style, x, y, width, height, parent,
                                         reinterpret_cast<HMENU>(menu), static_cast<HINSTANCE>(module),
                                         LiveInstance(report)));
        return 1;
    });
}
int32_t CreateControlWindow(Self* s, const char16_t* className, const char16_t* windowName, uint32_t style,
                            int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, intptr_t menu,
                            void* module, LXInstance* report, HWND* out) {
    if (!Live(s)) return 0;
    return Guarded(0, [&] {
        style = HostWindowStyle(style, &parent);
        Put(out, lxCreateControlWindow(className, windowName, style, x, y, width, height, parent,
                                       reinterpret_cast<HMENU>(menu), static_cast<HINSTANCE>(module),
                                       LiveInstance(report)));
        return 1;
    });
}
// The three unnamed parameters only keep the slot's signature. LiveReport is asked, not
// LiveInstance, so an instance without a definition does not count as a report.
int32_t HasReport(Self* s, LXInstance* r, intptr_t, intptr_t, intptr_t) {
    return Live(s) && LiveReport(r) != nullptr ? 1 : 0;
}
// A storage the host passes back: one the library handed out and that is
// still alive, else none.
IStorage* LiveStorage(void* storage) {
    auto* root = static_cast<IStorage*>(storage);
    return root != nullptr && ComIsLive(ComLiveKind::storage, root) ? root : nullptr;
}
// A third answer beside 1 for loaded and 0 for no live report or storage, so the host can tell
// rows that were refused from pointers that were.
constexpr int32_t kRowsDoNotFit = -8;
// The strict way to load rows: a missing storage gives 0 and refused rows give -8. LoadSavedData
// uses the same loader with 1 as its last argument and answers 1 whatever the loader says.
int32_t LoadReportFileData(Self* s, LXInstance* r, void* storage) {
    LXInstance* live = Live(s) ? LiveReport(r) : nullptr;
    IStorage* root = LiveStorage(storage);
    if (live == nullptr || root == nullptr) return 0;
    // A storage whose rows do not fit the report (another report's, or a
    // full state, whose rows carry their states) is refused and the rows
    // stay as they were.
    return Guarded(kRowsDoNotFit, [&] { return lxLoadQMRData(root, live, 0) == 0 ? 1 : kRowsDoNotFit; });
}
int32_t SetNotifyCallback(Self* s, LXInstance* r, lvNotifyCallback callback) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // The cast hides any difference between the two callback types from the compiler, so their
    // parameters and calling convention have to be kept alike by hand.
    r->notifyCallback = reinterpret_cast<LXNotifyCallback>(callback);
    return 1;
}
int32_t LoadReportObject(Self* s, const char16_t* const* libraries, int32_t count, const char16_t* object,
                         void* hostContext, LXInstance** out) {
    // Cleared before the object is tested, so that a refused call also leaves a null report and
    // not whatever the host's variable held.
    Put(out, nullptr);
    if (!Live(s)) return 0;
    return Guarded(0, [&] {
        // A library or object that gives no report puts null here while the answer stays 1. The
        // host tells success by the report, not by the return value.
        Put(out, lxLoadLibrary(libraries, count, object, static_cast<LXHostContext*>(hostContext)));
        return 1;
    });
}
int32_t OpenReportFile(Self* s, const char16_t* fileName, LXInstance* r, LXInstance** out) {
    Put(out, nullptr);
    // Only the interface object is a condition here. If the given report is not live the file is
    // still loaded, with a null host context.
    if (!Live(s)) return 0;
    return Guarded(0, [&] {
        // The given report lends its host context to the loaded one.
        LXInstance* live = LiveInstance(r);
        Put(out, LoadReportFile(fileName, live != nullptr ? live->hostContext : nullptr));
        return 1;
    });
}
int32_t Compile(Self* s, const char16_t* source, char16_t* errorText, void* hostContext, intptr_t reserved,
                LXInstance** out) {
    // Without a place for the report nobody could ever destroy it.
    if (!Live(s) || out == nullptr) return 0;
    return Guarded(0, [&] {
        // Without a source the compiler is not called: the report is null, the answer is still 1
        // and errorText stays untouched.
        Put(out, source == nullptr
                     ? nullptr
                     : lxCompile(source, errorText, static_cast<LXHostContext*>(hostContext), reserved));
        return 1;
    });
}
int32_t IsInstanceValidSlot(Self* s, LXInstance* r, HWND window, int32_t* out) {
    // The verdict goes to *out and the answer only says that the question could be asked. The
    // order of the tests below matters: IsInstanceValid is reached only for an instance known to
    // be live.
    if (!Live(s) || out == nullptr) return 0;
    *out = LiveInstance(r) != nullptr && IsInstanceValid(r, window) ? 1 : 0;
    return 1;
}
int32_t SetActionCode(Self* s, HWND window, LXInstance* r, int32_t code) {
    // The engine call reports success as zero, which is turned round into the slot's 1. On a dead
    // object the && keeps the call from being made at all.
    return Live(s) && lxSetActionCode(window, code, r) == 0 ? 1 : 0;
}
int32_t DestroyRuntimeSlot(Self* s, LXInstance* r) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    return Guarded(0, [&] {
        lxDestroyRuntime(r);
        return 1;
    });
}
int32_t SetEventMasks(Self* s, HWND window, LXInstance* r, uint32_t mask1, uint32_t mask2) {
    if (!Live(s)) return 0;
    // The report goes last in the engine's order of arguments, though it comes before the masks in
    // the slot. No result is read, so the answer is 1 for any live object.
    lxSetEventMasks(window, mask1, mask2, r);
    return 1;
}
int32_t SetLibraryList(Self* s, LXInstance* r, const char16_t* const* names, int32_t count) {
    return Live(s) && lxSetLibraryList(r, names, count) == 0 ? 1 : 0;
}
int32_t DestroyInstance(Self* s, LXInstance* r) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    return Guarded(0, [&] { return lxDestroyInstance(r); });
}
int32_t SaveToLibrary(Self* s, LXInstance* r, const char16_t* library, const char16_t* object) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // Here a nonzero result means success, the reverse of lxSetLibraryList and lxSetActionCode, so
    // this comparison must not be made to look like theirs.
    return Guarded(0, [&] { return lxSaveLibrary(r, library, object) != 0 ? 1 : 0; });
}
int32_t PoolAlloc(Self* s, LXInstance* r, int32_t bytes, void** out) {
    // A negative size is refused before the cast to size_t, where -1 would turn into the largest
    // size there is.
    if (!Live(s) || LiveInstance(r) == nullptr || bytes < 0) return 0;
    // HandOut records the block as given to the host. PoolFree frees only blocks recorded that
    // way, so a block passed out without it could not be given back.
    Put(out, HandOut(r, shPoolAlloc(r->pool, size_t(bytes), r->blockOwner)));
    return 1;
}
int32_t PoolAllocByHandle(Self* s, HWND window, int32_t bytes, void** out) {
    // Finds the window's instance and goes on through the slot table. The instance is not tested
    // here, because PoolAlloc makes its own LiveInstance test and answers 0 when there is none.
    return Live(s) ? s->slots->PoolAlloc(s, GetWindowInstance(window), bytes, out) : 0;
}
// The answer is 1 for any live object, whether or not the block was freed, so it does not tell the
// host that a foreign or already returned block was ignored.
int32_t PoolFree(Self* s, LXInstance* r, void* block) {
    if (!Live(s)) return 0;
    // Only a block this report's pool handed out is freed.
    if (LiveInstance(r) != nullptr) shPoolTakeBack(r->pool, block);
    return 1;
}
int32_t PoolFreeByHandle(Self* s, HWND window, void* block) {
    return Live(s) ? s->slots->PoolFree(s, GetWindowInstance(window), block) : 0;
}
// The counterpart of PoolFree for blocks of a connection's pool, such as the texts the syntax
// slots hand out. The host has to name the same connection whose pool the text came from.
int32_t HeapFree(Self* s, lvConnection* pool, void* block) {
    if (!Live(s)) return 0;
    shTransaction* t = LiveConnection(pool);
    if (t != nullptr) shPoolTakeBack(t->pool, block);
    return 1;
}
// The host's argument list as the generator takes it.
std::vector<GenArgument> GeneratorArguments(intptr_t list) {
    // Turns the host's counted array into the generator's vector. A null list, or one without
    // items, gives an empty vector, and a null name becomes an empty text because a string cannot
    // be built from null.
    std::vector<GenArgument> out;
    const auto* arguments = reinterpret_cast<const lvSelectArgumentList*>(list);
    if (arguments == nullptr || arguments->items == nullptr) return out;
    for (uint16_t i = 0; i < arguments->count; ++i)
        out.push_back({arguments->items[i].name != nullptr ? arguments->items[i].name : u"", arguments->items[i].type});
    return out;
}
// The generator is given null, not an empty vector, when there are no arguments. The result points
// at the caller's vector, which therefore has to live until the generator returns; the syntax
// slots keep it in a local for that.
const std::vector<GenArgument>* NonEmpty(const std::vector<GenArgument>& arguments) {
    return arguments.empty() ? nullptr : &arguments;
}
// The syntax slots receive their texts as plain integers. The value is taken as a pointer
// unchecked, so 0 becomes null and anything else must be a terminated UTF-16 text.
const char16_t* Text(intptr_t text) {
    return reinterpret_cast<const char16_t*>(text);
}
int32_t SyntaxFromDescription(Self* s, intptr_t pool, intptr_t, intptr_t description, intptr_t source,
                              intptr_t arguments, intptr_t style, intptr_t error, char16_t** out) {
    // The output is cleared ahead of the tests, so every refusal below leaves a null text behind.
    Put(out, nullptr);
    if (!Live(s)) return 0;
    // The connection serves only as the owner of memory here: the text is made in its pool and
    // nothing is asked of its database.
    shTransaction* owner = LiveConnection(reinterpret_cast<lvConnection*>(pool));
    const auto* d = reinterpret_cast<const lvResultSetDescription*>(description);
    if (owner == nullptr) return 0;
    return Guarded(0, [&] {
        ResultSetDescription desc;
        // The null tests stand in the loop condition, so a missing description or entry array
        // leaves desc empty and the generator still runs on it.
        for (uint16_t i = 0; d != nullptr && d->entries != nullptr && i < d->count; ++i) {
            const lvDescriptionEntry& e = d->entries[i];
            ResultSetDescEntry entry;
            // Null names become empty texts, since assigning a null pointer to a string is not
            // allowed. The remaining members are copied unchanged.
            entry.dbName = e.dbName != nullptr ? e.dbName : u"";
            entry.dbAlias = e.dbAlias != nullptr ? e.dbAlias : u"";
            entry.type = e.type;
            entry.length = e.length;
            entry.decimals = e.decimals;
            entry.width = e.width;
            entry.heading = e.heading;
            entry.compute = e.compute;
            entry.key = e.key;
            desc.entries.push_back(entry);
        }
        std::vector<GenArgument> list = GeneratorArguments(arguments);
        char16_t* text = lxSyntaxFromDesc(owner->pool, nullptr, &desc, Text(source), NonEmpty(list), Text(style),
                                          reinterpret_cast<char16_t*>(error));
        Put(out, shPoolHandOut(owner->pool, text));
        // Unlike the load slots, a missing text makes the answer 0 here. The reason is then to be
        // found in the host's error buffer.
        return text != nullptr ? 1 : 0;
    });
}
int32_t SyntaxFromSQLWithErrorBuffer(Self* s, lvConnection* connection, intptr_t source, intptr_t arguments,
                                     intptr_t style, char16_t** error, char16_t** out) {
    // Both outputs are cleared first, so a host may release them after a refused call without
    // having set them itself.
    Put(error, nullptr);
    Put(out, nullptr);
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    return Guarded(0, [&] {
        // 512 bytes make room for 256 UTF-16 units, terminator included. The block is zeroed so
        // that it reads as an empty text when the generator writes no message.
        auto* buffer = static_cast<char16_t*>(shPoolAllocZero(t->pool, 512));
        std::vector<GenArgument> list = GeneratorArguments(arguments);
        char16_t* text = lxSyntaxFromSQL(t->pool, nullptr, t, Text(source), NonEmpty(list), Text(style), buffer);
        // The buffer is handed out on success as well as on failure. The host therefore has two
        // blocks to give back through HeapFree, both with this connection.
        Put(error, shPoolHandOut(t->pool, buffer));
        Put(out, shPoolHandOut(t->pool, text));
        return text != nullptr ? 1 : 0;
    });
}
int32_t SyntaxFromSQL(Self* s, intptr_t pool, intptr_t, intptr_t connection, intptr_t source, intptr_t arguments,
                      intptr_t style, intptr_t error, char16_t** out) {
    Put(out, nullptr);
    if (!Live(s)) return 0;
    // Two connections take part: the first lends the pool the text is made in, the second is the
    // one the statement is described through. They may be the same, but both have to be live.
    shTransaction* owner = LiveConnection(reinterpret_cast<lvConnection*>(pool));
    shTransaction* t = LiveConnection(reinterpret_cast<lvConnection*>(connection));
    if (owner == nullptr || t == nullptr) return 0;
    return Guarded(0, [&] {
        std::vector<GenArgument> list = GeneratorArguments(arguments);
        char16_t* text = lxSyntaxFromSQL(owner->pool, nullptr, t, Text(source), NonEmpty(list), Text(style),
                                         reinterpret_cast<char16_t*>(error));
        Put(out, shPoolHandOut(owner->pool, text));
        return text != nullptr ? 1 : 0;
    });
}
int32_t SetControlStyle(Self* s, HWND window, uint32_t style) {
    if (!Live(s)) return 0;
    return Guarded(0, [&] { return lxChangeStyle(window, style) == 0 ? 1 : 0; });
}
// The texts of a list as one block of the pool: the list record, the
// array of pointers, then the texts (each pool text of the list freed).
lvTextList* TextListBlock(shPool* pool, shList* list) {
    // The texts are gathered first because they are gone over three times: to measure them, to
    // copy them and to free them.
    std::vector<char16_t*> texts;
    for (void* text = list != nullptr ? shListFirst(list) : nullptr; text != nullptr; text = shListNext(list))
        texts.push_back(static_cast<char16_t*>(text));
    size_t characters = 0;
    // Each text counts with its terminator, so "ab" and "c" need 3 + 2 = 5 units, which is 10
    // bytes behind the head.
    for (char16_t* text : texts) characters += std::char_traits<char16_t>::length(text) + 1;
    size_t head = sizeof(lvTextList) + texts.size() * sizeof(char16_t*);
    // One allocation holds the record, the pointers and the characters, so the host returns the
    // whole list with a single HeapFree. An empty or null list still gives a block, with a count
    // of 0.
    auto* block = static_cast<uint8_t*>(shPoolAlloc(pool, head + characters * sizeof(char16_t)));
    if (block != nullptr) {
        auto* result = reinterpret_cast<lvTextList*>(block);
        // The pointers come right after the record and the characters last. In that order the
        // stricter alignment is served first and no padding is needed before the characters.
        auto** items = reinterpret_cast<const char16_t**>(block + sizeof(lvTextList));
        auto* at = reinterpret_cast<char16_t*>(block + head);
        for (size_t i = 0; i < texts.size(); ++i) {
            // Includes the terminator, which is copied along and also moves the write position to
            // the start of the next text.
            size_t n = std::char_traits<char16_t>::length(texts[i]) + 1;
            std::memcpy(at, texts[i], n * sizeof(char16_t));
            items[i] = at;
            at += n;
        }
        result->count = int32_t(texts.size());
        result->items = items;
    }
    // Runs also when the block could not be allocated, and only after the copy, because the texts
    // are the source of it. The list itself goes last.
    for (char16_t* text : texts) shPoolFree(pool, text);
    if (list != nullptr) shListDestroy(list);
    return block != nullptr ? static_cast<lvTextList*>(shPoolHandOut(pool, block)) : nullptr;
}
int32_t ListReportDependencies(Self* s, lvConnection* pool, void*, const char16_t* library, const char16_t* object,
                               lvTextList** out) {
    shTransaction* t = Live(s) ? LiveConnection(pool) : nullptr;
    Put(out, nullptr);
    // A missing output is refused before the list is built, as nobody could receive the block and
    // give it back.
    if (t == nullptr || out == nullptr) return 0;
    // The leading :: below picks the engine's function. The bare name would find this slot, which
    // hides it inside the unnamed namespace.
    return Guarded(0, [&] {
        *out = TextListBlock(t->pool, ::ListReportDependencies(t->pool, nullptr, library, object));
        return *out != nullptr ? 1 : 0;
    });
}
// Holds its place in the table and answers 0 without even testing the object.
int32_t Reserved27(Self*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
// Answers 1 for a live object and does nothing else. The table uses it in two places, so a change
// of its signature touches both.
int32_t Reserved28(Self* s, intptr_t, intptr_t) { return Live(s) ? 1 : 0; }
int32_t ParseSelectTop(Self* s, lvConnection* pool, const char16_t* select, const void* dateContext,
                       const lvSelectArgumentList* arguments, int16_t* index, char16_t** out) {
    if (!Live(s)) return 0;
    Put(out, nullptr);
    // The -2 stands in *index until the parse has given its own value, so it also remains when the
    // connection is refused.
    Put(index, -2);
    shTransaction* t = LiveConnection(pool);
    if (t == nullptr) return 0;
    return Guarded(0, [&] {
        int16_t first = -2;
        std::vector<SelectArgument> items;
        SelectArgumentList list{0, nullptr};
        // Holds the arguments that list points to, and so has to outlive the parse call. The
        // pointer is taken after the last push_back, because a growing vector may move its items.
        if (arguments != nullptr && arguments->items != nullptr) {
            for (uint16_t a = 0; a < arguments->count; ++a)
                items.push_back({arguments->items[a].name, arguments->items[a].type});
            list = {arguments->count, items.data()};
        }
        // A null argument list stays null for the parser, while a list without items arrives as an
        // empty one. The two cases are kept apart.
        Put(out, shPoolHandOut(t->pool, ::ParseSelectTop(t->pool, select, dateContext,
                                                         arguments != nullptr ? &list : nullptr, &first)));
        Put(index, first);
        return 1;
    });
}
int32_t HeapFreeIfSet(Self* s, lvConnection* pool, void* block) {
    // A null block never reaches the connection test. An answer of 0 can come only from a dead
    // interface object, since HeapFree answers 1 for a live one.
    return Live(s) && block != nullptr ? HeapFree(s, pool, block) : (Live(s) ? 1 : 0);
}
// OLE objects do not exist here: no report has a container or an active
// object.
int32_t GetOleContainer(Self* s, HWND window, void** out) {
    if (!Live(s) || GetWindowInstance(window) == nullptr) return 0;
    Put(out, nullptr);
    return 1;
}
int32_t OleDocWindowActivate(Self* s, HWND, int32_t) { return Live(s) ? 1 : 0; }
int32_t OleDeactivateInPlace(Self* s, HWND, intptr_t, intptr_t, int32_t* out) {
    if (!Live(s)) return 0;
    Put(out, 0);
    return 1;
}
int32_t OleResizeBorder(Self* s, HWND) { return Live(s) ? 1 : 0; }
int32_t GetEventArgs(Self* s, HWND window, LXInstance* r, void** out) {
    if (!Live(s)) return 0;
    // The window wins over the report. A window without an instance is refused even if r is live,
    // because r is looked at only when no window is given.
    LXInstance* target = window != nullptr ? GetWindowInstance(window) : LiveInstance(r);
    if (target == nullptr) return 0;
    // Gives the address of a member inside the instance, not a copy. It must not be freed and is
    // valid only as long as the instance lives.
    Put(out, &target->eventArgs);
    return 1;
}
int32_t GetColumnNumber(Self* s, LXInstance* r, const char16_t* name, int32_t* out) {
    if (!Live(s)) return 0;
    LXInstance* live = LiveReport(r);
    // A report that is not live gives column 0 with the answer 1, unlike the length slots, which
    // report a bad handle.
    Put(out, live == nullptr ? 0 : GetColumnNumberOfName(live, name));
    return 1;
}
int32_t GetDBErrorTextLength(Self* s, LXInstance* r, int32_t* out) {
    return Frame(s, r, out, [](LXInstance* x) { return Length(GetLastDbErrorText(x)); });
}
int32_t GetColumnTypedExprLength(Self* s, LXInstance* r, int32_t column, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return ::GetColumnTypedExprLength(x, column); });
}
int32_t GetColumnTypeSlot(Self* s, LXInstance* r, int32_t column, int32_t* out) {
    return SlotFrame(kKind, s, r, out, storeNothing, [&](LXInstance* x) { return GetReportedColumnType(x, column); });
}
int32_t GetItemStringLength(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t original,
                            int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        // Numbers above 1000 name computed fields and are passed on unchanged; 1000 itself still
        // counts as a column. The original flag has no meaning for a computed field and is
        // dropped.
        if (column > 1000) return ComputedTextLength(x, row, column, buffer);
        return GetItemLength(x, buffer, row, column, original);
    });
}
int32_t GetItemStringLengthByHandle(Self* s, HWND window, int32_t row, int32_t column, int32_t buffer,
                                    int32_t original, int32_t* out) {
    // The window's instance is passed on untested, because the Frame behind GetItemStringLength
    // deals with a missing report.
    return GetItemStringLength(s, GetWindowInstance(window), row, column, buffer, original, out);
}
// The length of the item's text, or the entry's negative status.
int ItemTextLength(LXInstance* x, int32_t row, int32_t column, int32_t buffer, int32_t original, int* status) {
    // Starts as null so that the end of the function can tell whether the entry made a text at
    // all.
    char16_t* text = nullptr;
    int32_t size = 0;
    *status = GetItemString(x, buffer, row, column, &text, original, 0, &size, x->pool, nullptr);
    // Measured before the text is freed below. A negative status replaces the length, and the
    // caller also gets it separately through status.
    int length = *status < 0 ? *status : Length(text);
    // The text was made in the report's pool only to be measured, so it goes back here and never
    // reaches the host.
    if (text != nullptr) shPoolFree(x->pool, text);
    return length;
}
int32_t GetItemTextLength(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t original,
                          int32_t* out) {
    if (!Live(s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) {
        Put(out, LV_BAD_HANDLE);
        return 0;
    }
    return Guarded(0, [&] {
        int status = 0;
        Put(out, ItemTextLength(live, row, column, buffer, original, &status));
        // The entry's status is the answer here, cut to 16 bits and widened again with its sign,
        // so -5 stays -5. The by-handle form answers 1 whatever the status was.
        return int32_t(int16_t(status));
    });
}
int32_t GetItemTextLengthByHandle(Self* s, HWND window, int32_t row, int32_t column, int32_t buffer,
                                  int32_t original, int32_t* out) {
    if (!Live(s)) return 0;
    LXInstance* live = LiveWindowReport(window);
    if (live == nullptr) {
        Put(out, LV_BAD_HANDLE);
        return 0;
    }
    int status = 0;
    Put(out, ItemTextLength(live, row, column, buffer, original, &status));
    return 1;
}
// Joins both kinds of fields: numbers above 1000 are measured as computed fields, others as item
// texts. The status is not passed on separately, as a failure already shows in the negative
// length.
int32_t GetItemTextLengthAny(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t original,
                             int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        if (column > 1000) return ComputedTextLength(x, row, column, buffer);
        int status = 0;
        return ItemTextLength(x, row, column, buffer, original, &status);
    });
}
int32_t GetItemFormattedTextLength(Self* s, LXInstance* r, int32_t row, int32_t column, int32_t buffer, int32_t,
                                   int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) {
        TableData* table = x->tableData;
        // The casts to int give all returns of the lambda one type, which its deduced return type
        // requires.
        if (table == nullptr) return int(lxBadInstance);
        // Slot 0 is not a column, so with a slotCount of 4 the valid numbers are 1 to 3. The
        // bounds are tested here, before any text is asked for.
        if (column < 1 || column >= table->slotCount) return int(lxBadColumn);
        if (row < 1 || row > GetRowCount(table, buffer)) return int(lxBadRow);
        // The host counts rows from 1 and GetItemDisplayText from 0. Row 1 is therefore asked for
        // as 0, and the last valid row as the count minus one.
        return int(GetItemDisplayText(x, buffer, row - 1, column).size());
    });
}
int32_t GetTextLength(Self* s, LXInstance* r, int32_t* out) {
    return Frame(s, r, out, GetEditTextLength);
}
// The slot has no parameter for the index, so each parameter gets an instance of its own. kSlots
// lists them for 1 to 8 in order.
template <int Index>
int32_t GetTransParamLength(Self* s, LXInstance* r, int32_t* out) {
    return Frame(s, r, out, [](LXInstance* x) {
        int rc = 0;
        const char16_t* shown = ReadableTransParam(x, Index, &rc);
        // The status comes before the text: when it is negative the text is not measured. A null
        // text with a good status counts as length 0.
        return rc < 0 ? rc : Length(shown);
    });
}
int32_t GetValidationRuleLengthSlot(Self* s, LXInstance* r, int32_t column, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return GetValidationRuleLength(x, column); });
}
int32_t GetCodeTableValueLengthSlot(Self* s, LXInstance* r, int32_t column, int32_t index, int32_t* out) {
    return Frame(s, r, out, [&](LXInstance* x) { return GetCodeTableValueLength(x, column, index); });
}
int32_t InitRuntimeSlot(Self* s, LXInstance* r) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    // Only the result 1 counts as success; any other value becomes 0.
    return Guarded(0, [&] { return r->root->InitRuntime() == 1 ? 1 : 0; });
}
int32_t RelayMessage(Self* s, LXInstance* r, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The instance has to be known as live before its window is read, so the order of these tests
    // matters. A refusal gives 0, which the host cannot tell from a message that was answered with
    // 0.
    if (!Live(s) || LiveInstance(r) == nullptr || r->window == nullptr) return 0;
    return Guarded(0, [&] { return int32_t(SendMessageW(r->window, message, wParam, lParam)); });
}
int32_t SwapWindowless(Self* s, int32_t value, int32_t* out) {
    if (!Live(s)) return 0;
    Put(out, SwapWindowlessOption(value));
    return 1;
}
// Library listings: the text's length, or the text cut to the buffer; 0
// when the library cannot be opened.
using ListingText = bool (*)(std::u16string_view library, std::u16string* text);
// One body serves both listings; the template argument decides which text is asked for. The length
// is given without the terminator, so the matching buffer needs one unit more.
template <ListingText Listing>
int32_t LibraryListLength(Self* s, const char16_t* library, int32_t* out) {
    // Bad arguments answer 1 and leave the output alone, because 0 is kept for a library that
    // cannot be opened.
    if (!Live(s) || library == nullptr || out == nullptr) return 1;
    *out = 0;
    return Guarded(0, [&] {
        std::u16string text;
        if (!Listing(library, &text)) return 0;
        *out = int32_t(std::min<size_t>(text.size(), INT32_MAX));
        return 1;
    });
}
template <ListingText Listing>
int32_t LibraryList(Self* s, const char16_t* library, char16_t* text, int32_t capacity) {
    if (!Live(s) || library == nullptr || text == nullptr || capacity <= 0) return 1;
    // Emptied before the listing is tried, so the buffer holds a valid empty text when the library
    // cannot be opened.
    text[0] = u'\0';
    return Guarded(0, [&] {
        std::u16string listed;
        if (!Listing(library, &listed)) return 0;
        // One unit is kept for the terminator. With a capacity of 10, a listing of 12 units is cut
        // to 9, and the cut is not reported.
        size_t n = std::min(listed.size(), size_t(capacity) - 1);
        listed.copy(text, n);
        // Needed because copy writes no terminator of its own. n is at most capacity - 1, so the
        // index is in range.
        text[n] = u'\0';
        return 1;
    });
}
int32_t GetCurrentChildHandle(Self* s, LXInstance* r, intptr_t* out) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    Put(out, GetCurrentObjectRuntimeValue(r));
    return 1;
}
// The record is both input and output: the style bits the host filled in decide what is added. The
// answer is 1 in every case, even when nothing was filled in.
int32_t GetControlClassInfo(Self* s, LXInstance* r, lvControlClassInfo* info) {
    if (!Live(s) || info == nullptr) return 1;
    info->className = lxReportClass;
    // Added before the report is looked at, so it also holds for a missing report and for rich
    // text, which both return before the other bits.
    info->style |= 0x1000;
    info->reserved1 = 0;
    info->reserved2 = 0;
    LXInstance* live = LiveInstance(r);
    if (live == nullptr) return 1;
    if (live->presentationStyle == lxStyleRichText) {
        info->className = lxRichTextClass;
        return 1;
    }
    if (info->style & 0x1) info->style |= 0x100000;
    info->style |= 0x6000000;
    if (info->style & 0x800) info->exStyle |= 0x6000;
    // A parameter the host has set is kept; only an empty one is replaced by the report.
    if (info->createParam == nullptr) info->createParam = live;
    return 1;
}
int32_t LoadSavedData(Self* s, LXInstance* r, void* storage, intptr_t) {
    LXInstance* live = Live(s) ? LiveInstance(r) : nullptr;
    if (live == nullptr) return 0;
    IStorage* root = LiveStorage(storage);
    return Guarded(1, [&] {
        // A storage that is not live is passed over without a failure, and the loader's result is
        // not read. The host learns nothing about the rows from the answer 1.
        if (root != nullptr) lxLoadQMRData(root, live, 1);
        return 1;
    });
}
int32_t GetPresentationStyle(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    int style = r->presentationStyle;
    // Tested ahead of the table: a report with two or more rows per detail answers 7 whatever its
    // style, except labels, which keep the code of their own style.
    if (r->rowsPerDetail >= 2 && style != lxStyleLabel) {
        Put(out, 7);
        return 1;
    }
    // Indexed by the engine's style number: 0 gives 1, 2 gives 6, 8 gives 10. Styles 6, 7 and 9
    // have no code and give 0, as does a number outside the table.
    static const int hostCodes[] = {1, 2, 6, 4, 8, 9, 0, 0, 10, 0};
    Put(out, style >= 0 && style <= 9 ? hostCodes[style] : 0);
    return 1;
}
int32_t GetInstanceKind(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // The creation bit is tested first, so an instance that has it and is also nested answers 1,
    // not 2.
    Put(out, (r->creationStyle & 0x10) ? 1 : r->Flag3(lxFlag3NestedInstance) ? 2 : 0);
    return 1;
}
int32_t SetColumnsRightToLeft(Self* s, LXInstance* r, int32_t flag, intptr_t) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    // Only the low byte of the flag counts, so 0x100 switches the setting off although it is not
    // zero.
    bool on = (flag & 0xFF) != 0;
    ForEachBandObject(
        r, &on,
        [](LXInstance*, GobDefinition* object, void* value) {
            bool set = *static_cast<bool*>(value);
            // Changes the one bit and keeps the object's other flags. The wanted state comes in
            // through the context pointer, because a lambda without captures is needed for the
            // callback.
            object->flags = set ? (object->flags | gobFlagRightToLeft) : (object->flags & ~gobFlagRightToLeft);
            return 0;
        },
        gobColumn);
    return 1;
}
int32_t GetCreateFlags(Self* s, LXInstance* r, uint32_t* out, intptr_t) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    Put(out, r->creationStyle);
    return 1;
}
int32_t SetCreateFlags(Self* s, LXInstance* r, uint32_t value, intptr_t) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // The whole word is replaced, not merged. To change one bit the host reads the word with
    // GetCreateFlags first; losing 0x10, for instance, changes what GetInstanceKind answers.
    r->creationStyle = value;
    return 1;
}
int32_t HasGraph(Self* s, LXInstance* r, const char16_t* name, int32_t* hasGraph, int32_t* out) {
    if (!Live(s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) {
        Put(out, LV_NO_INSTANCE);
        return 0;
    }
    // The graph object found as the graph slots find it; it holds a graph
    // once its chart was built from the rows.
    return Guarded(0, [&] {
        GobDefinition* object = nullptr;
        // Two results come back at once: the services tell whether a chart exists, and object
        // tells whether the name was found at all.
        bool holdsChart = ReportGraphServices(live, name, &object) != nullptr;
        // An unknown name gives hasGraph 0 with LV_BAD_HANDLE, while a graph without a chart gives
        // hasGraph 0 with 0. In both cases the answer is 1.
        if (object == nullptr) {
            Put(hasGraph, 0);
            Put(out, LV_BAD_HANDLE);
            return 1;
        }
        Put(hasGraph, holdsChart ? 1 : 0);
        Put(out, 0);
        return 1;
    });
}
int32_t HasRetrieveSource(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    TableData* table = r->tableData;
    // The && binds before the ?:, so a report without table data gives 0. A data source of 3
    // counts even when there is no select text.
    Put(out, table != nullptr && (table->selectText != nullptr || table->dataSource == 3) ? 1 : 0);
    return 1;
}
// Tests exactness by a round trip: the text becomes a decimal, the decimal becomes text again, and
// the two texts are compared. The record is filled even when digits were lost.
int32_t ParseDecimalExact(Self* s, const char16_t* text, void* record, int32_t* exact) {
    if (!Live(s) || text == nullptr || record == nullptr) return 0;
    auto* d = static_cast<shDecimal*>(record);
    // A text that does not convert is reported through *exact, while the answer remains 1.
    if (shDecimalFromText(d, text) != 0) {
        Put(exact, 0);
        return 1;
    }
    Put(exact, 1);
    char16_t back[64];
    shDecimalToText(*d, back, 64);
    std::u16string_view a(text), b(back);
    if (text16::CompareNoCase(a, b) == 0) return 1;
    size_t pa = a.find(u'.'), pb = b.find(u'.');
    // With no decimal point on either side the difference is one of notation only, such as leading
    // zeros, and the value stays exact.
    if (pa == a.npos && pb == b.npos) return 1;
    // A missing point counts as an empty fraction. If "+1.5" comes back as "1.5" both fractions
    // are "5" and the value is exact; if "1.23456" comes back as "1.2346" they differ and *exact
    // becomes 0.
    std::u16string_view fa = pa == a.npos ? u"" : a.substr(pa + 1);
    std::u16string_view fb = pb == b.npos ? u"" : b.substr(pb + 1);
    // The fractions differ at a place, or one has a further digit.
    if (fa != fb) Put(exact, 0);
    return 1;
}
int32_t FormatDecimal(Self* s, const void* record, char16_t* text, int32_t capacity, int32_t* done) {
    if (!Live(s) || record == nullptr || text == nullptr || capacity <= 0) return 0;
    // *done is written only on success. A host has to clear it before the call, since a failed
    // conversion leaves it as it was and the answer is 1 either way.
    if (shDecimalToText(*static_cast<const shDecimal*>(record), text, size_t(capacity)) >= 0) Put(done, 1);
    return 1;
}
int32_t GetDataSourceKind(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s)) return 0;
    if (LiveInstance(r) == nullptr) {
        Put(out, LV_NO_INSTANCE);
        return 0;
    }
    Put(out, r->tableData != nullptr ? r->tableData->dataSource : 0);
    return 1;
}
// The report painted into the host's device context at the rectangle's
// size, without raising the before-paint event meanwhile.
int32_t PaintToDC(Self* s, LXInstance* r, void* dc, const lvRect* rect) {
    if (!Live(s) || LiveInstance(r) == nullptr || dc == nullptr || rect == nullptr) return 0;
    // The size and the event bit are remembered here because the report itself is changed for the
    // time of the painting and has to be put back afterwards.
    const int16_t width = r->clientWidth, height = r->clientHeight;
    // Takes the size of the rectangle, not its position: left 100 and right 300 give a width of
    // 200. The position reaches the painter through area.
    r->clientWidth = int16_t(rect->right - rect->left);
    r->clientHeight = int16_t(rect->bottom - rect->top);
    constexpr uint32_t kPaintEventBit = 0x800000u;
    const bool enabled = (r->eventMask1 & kPaintEventBit) != 0;
    r->eventMask1 &= ~kPaintEventBit;
    RECT area{LONG(rect->left), LONG(rect->top), LONG(rect->right), LONG(rect->bottom)};
    PaintReportWindow(r, r->window, static_cast<HDC>(dc), &area);
    // The report may be gone once the painting returns. Its members must not be touched then, so
    // nothing is put back.
    if (!IsLiveInstance(r)) return 1;
    // Switched on again only if it was on before; otherwise the call would enable an event the
    // host had turned off.
    if (enabled) r->eventMask1 |= kPaintEventBit;
    r->clientWidth = width;
    r->clientHeight = height;
    FreeReportGraphData(r, false);
    return 1;
}
// The host's namer of graph images, kept in the report's web-generation
// run-time record (made when the report has none): the pages generated
// afterwards ask it for each graph's image address. A null callback
// takes the namer away.
int32_t SetGraphImageCallback(Self* s, LXInstance* r, lvGraphImageCallback callback) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    auto* gen = static_cast<HTMLGenDefinition*>(EnsureWebSettingsRecord(r, webHTMLGen));
    // The record may be missing, or exist without its run-time part. The host gets 0 in both cases
    // and the callback is not kept.
    if (gen == nullptr || gen->runtime == nullptr) return 0;
    gen->runtime->callback = reinterpret_cast<void*>(callback);
    return 1;
}
int32_t GetColumnCount(Self* s, LXInstance* r, int16_t* count, int32_t* out) {
    if (!Live(s)) return 0;
    if (LiveInstance(r) == nullptr) {
        Put(out, LV_NO_INSTANCE);
        return 0;
    }
    // slotCount includes the unused slot 0, so 4 slots make 3 columns. Without table data the
    // count is 0.
    Put(count, r->tableData != nullptr ? r->tableData->slotCount - 1 : 0);
    Put(out, 0);
    return 1;
}
// Gives the name held by the column table itself, not a copy. The host must not free it or keep it
// beyond the life of that table.
int32_t GetColumnName(Self* s, LXInstance* r, int16_t column, const char16_t** name, intptr_t) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    TableData* table = r->tableData;
    // No such column: a null name, never the host's pointer left as it was.
    Put(name, table != nullptr && column >= 1 && column < table->slotCount ? table->columns[column].name : nullptr);
    return 1;
}
int32_t ModifyExpressionDialog(Self* s, LXInstance* r, HWND parent, const char16_t* caption, int32_t emptyAllowed,
                               char16_t** text, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    return Guarded(0, [&] {
        // The host asked for the dialog: it shows even while prompts are off.
        struct Restore {
            // Remembers the report and only the prompt flag as it was: the mask leaves either that
            // one bit or zero.
            LXInstance* report;
            uint32_t flag;
            // Runs on every way out of the block, exceptions included. Or-ing zero changes
            // nothing, so a flag that was clear before stays clear.
            ~Restore() { report->flags3 |= flag; }
        } restore{r, r->flags3 & uint32_t(lxFlag3NoUserPrompts)};
        // Has to follow the making of restore, which reads the flag's old value.
        r->flags3 &= ~uint32_t(lxFlag3NoUserPrompts);
        int16_t answer = ShowModifyExpressionDialog(r, parent, caption, text, emptyAllowed);
        // Only an accepted dialog gives a new text to the host, which returns it with PoolFree.
        // Otherwise *text is not marked as handed out, and *out is -9.
        if (answer > 0 && text != nullptr) HandOut(r, *text);
        Put(out, answer > 0 ? 0 : -9);
        return 1;
    });
}
int32_t GetFullStateBytes(Self* s, LXInstance* r, void** bytes, int32_t* length, int32_t* out) {
    if (!Live(s)) return 0;
    if (bytes == nullptr || length == nullptr) {
        Put(out, LV_BAD_HANDLE);
        return 0;
    }
    if (LiveInstance(r) == nullptr) return 0;
    *bytes = nullptr;
    *length = 0;
    return Guarded(0, [&] {
        uint8_t* data = nullptr;
        // A negative size is a failure: *out becomes -1, the bytes stay null and the length 0. On
        // success the block is handed out and comes back through PoolFree.
        int32_t n = GetFullStateBlock(r, &data);
        if (n < 0) {
            Put(out, -1);
            return 1;
        }
        *bytes = HandOut(r, data);
        *length = n;
        Put(out, 0);
        return 1;
    });
}
int32_t LoadFullStateBytes(Self* s, LXInstance* r, const void* bytes, int32_t length, int32_t* out) {
    if (!Live(s)) return 0;
    if (bytes == nullptr || length == 0) {
        Put(out, -1);
        return 0;
    }
    if (LiveInstance(r) == nullptr) return 0;
    // A negative length is refused before it is cast to size_t, where it would pass as a huge
    // block.
    if (length < 0) {
        Put(out, -1);
        return 0;
    }
    // The rows of the state replace the report's; its definition stays.
    return Guarded(0, [&] {
        // The earlier state of the flag is kept and put back, rather than simply cleared, so that
        // a load running inside another one does not end the outer one's state.
        bool loading = r->Flag4(lxFlag4LoadingSavedRows);
        r->SetFlag4(lxFlag4LoadingSavedRows, true);
        int32_t rc = LoadFullStateRows(r, static_cast<const uint8_t*>(bytes), size_t(length));
        // Loading may end the report's life, so it is tested again before the flag is written.
        if (LiveInstance(r) != nullptr) r->SetFlag4(lxFlag4LoadingSavedRows, loading);
        Put(out, rc);
        // The exact result is in *out. The answer is 0 only for fullStateBad; other results,
        // failures among them, answer 1.
        return rc == fullStateBad ? 0 : 1;
    });
}
int32_t GenerateClientScript(Self* s, const char16_t* fileName, uint32_t options1, uint32_t options2, int32_t* out) {
    if (!Live(s)) return 0;
    if (fileName == nullptr) {
        Put(out, -1);
        return 0;
    }
    return Guarded(0, [&] {
        int32_t options[7];
        ClientScriptOptionsFromWords(options1, options2, options);
        const int32_t rc = WriteClientScriptLibrary(fileName, options);
        // Tells a file that could not be opened (-2) from other failures of the writer (-3); a
        // missing file name has already answered -1.
        Put(out, rc == 0 ? 0 : rc == kScriptLibraryCannotOpen ? -2 : -3);
        return 1;
    });
}
int32_t SetGraphSampleData(Self* s, LXInstance* r, int32_t flag) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    r->SetFlag2(lxFlag2GraphSampleData, flag != 0);
    return 1;
}
// Does no work: the answer tells only whether the interface object is live.
int32_t RunSharedService(Self* s) { return Live(s) ? 1 : 0; }
// Runs the report's HTML table generation (the web generator's state, such
// as the page of rows it wrote, follows); the texts are not kept.
int32_t GenerateHTMLTable(Self* s, LXInstance* r) {
    if (!Live(s)) return 0;
    if (LiveReport(r) == nullptr) return 1;
    return Guarded(1, [&] {
        std::u16string title, body;
        ::GenerateHTMLTable(r, false, false, &title, &body);
        return 1;
    });
}
int32_t SetReportOption(Self* s, LXInstance* r, int32_t value) {
    if (!Live(s)) return 0;
    // Without a live report the option is dropped and the answer is still 1.
    if (LiveReport(r) != nullptr) r->root->reportOption = value;
    return 1;
}
int32_t GetShareOwner(Self* s, LXInstance* r, LXInstance** out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    LXInstance* owner = ItemOwnerInstance(r);
    // A report that holds its own items gives null, so a report in *out always means another one's
    // data is shared.
    Put(out, owner != r ? owner : nullptr);
    return 1;
}
int32_t IsDataOwner(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // The && is taken first, so a report without table data counts as the owner of its data.
    Put(out, r->tableData != nullptr && SharesOtherData(r->tableData) ? 0 : 1);
    return 1;
}
static_assert(std::is_same_v<lvFileNameCallback, LXFileNameCallback>, "the header's callback is the engine's");
int32_t SetFileNameCallback(Self* s, LXInstance* r, lvFileNameCallback callback) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    r->fileNameCallback = callback;
    return 1;
}
int32_t GetFunctionTemplatesLength(Self* s, int32_t scope, int32_t* out) {
    if (!Live(s) || out == nullptr) return 0;
    int32_t length = 0;
    // Adds one unit for the tab before each template but the first: sizes of 5, 3 and 4 give 5 + 4
    // + 5 = 14. The terminator is not counted, so GetFunctionTemplates needs a capacity one
    // larger.
    for (int i = 0; i < kFunctionTemplateCount; ++i)
        length += int32_t(FormatFunctionTemplate(i, scope < 0 ? 0 : scope).size()) + (i > 0 ? 1 : 0);
    *out = length;
    return 1;
}
int32_t GetFunctionTemplates(Self* s, int32_t scope, char16_t* text, int32_t capacity) {
    if (!Live(s) || text == nullptr || capacity <= 0) return 0;
    return Guarded(0, [&] {
        std::u16string joined;
        for (int i = 0; i < kFunctionTemplateCount; ++i) {
            std::u16string item = FormatFunctionTemplate(i, scope < 0 ? 0 : scope);
            // Only whole templates are written; the first that does not fit ends the list. Sizes 5
            // and 3 with a tab take 9 units, so a capacity of 10 holds both, while 9 leaves no
            // room for the terminator and keeps only the first.
            if (i == 0 ? int32_t(item.size()) >= capacity
                       : capacity - int32_t(joined.size()) - 1 - int32_t(item.size()) <= 0)
                break;
            if (i > 0) joined += u'\t';
            joined += item;
        }
        // The + 1 copies the terminator as well. It fits because the test above keeps the joined
        // size below the capacity.
        std::char_traits<char16_t>::copy(text, joined.c_str(), joined.size() + 1);
        return 1;
    });
}
// The expression kind a host's type code asks for.
int KindOfTypeCode(int32_t type) {
    // Indexed by the host's code from 0 to 10; any other code gives 175. Codes 1 and 5 give 36 and
    // 38, the two kinds for which CheckExpression passes true as the compiler's third argument.
    static const int kinds[] = {34, 36, 35, 299, 37, 38, 43, 6, 5, 182, 42};
    return type >= 0 && type <= 10 ? kinds[type] : 175;
}
int32_t CheckExpression(Self* s, LXInstance* r, const char16_t* text, int32_t type, int32_t* ok, char16_t* errorText,
                        int32_t capacity) {
    if (!Live(s) || LiveInstance(r) == nullptr || text == nullptr || ok == nullptr) return 0;
    return Guarded(0, [&] {
        ExprNameTable* names = r->exprNames != nullptr ? r->exprNames : BuildExprNameTable(r);
        if (names == nullptr) {
            *ok = 0;
            return 1;
        }
        // The report's own table may be in use here, so its text is remembered and set back after
        // the compile. Otherwise the table would keep pointing at the host's text after the call.
        const char16_t* saved = names->text;
        names->text = text;
        int kind = KindOfTypeCode(type);
        char16_t message[kExprErrorChars] = {};
        AttrExpr* holder = CompileExpression(names, kind, kind == 36 || kind == 38, message);
        names->text = saved;
        *ok = holder != nullptr ? 1 : 0;
        // The message goes out only for an expression that failed; on success the host's error
        // buffer is left as it was.
        if (holder == nullptr) CopyToBuffer(message, errorText, capacity);
        return 1;
    });
}
// A filter is a true/false expression over the report's columns without an
// aggregate function.
int32_t VerifyFilterExpression(Self* s, LXInstance* r, const char16_t* text, int32_t* ok, char16_t* errorText,
                               int32_t capacity) {
    if (!Live(s) || LiveInstance(r) == nullptr || text == nullptr || ok == nullptr) return 0;
    return Guarded(0, [&] {
        // Builds a table for this one check and frees it afterwards, so no earlier text has to be
        // saved as in CheckExpression.
        ExprNameTable* names = BuildVerifyNameTable(r, r->pool, nullptr);
        char16_t message[kExprErrorChars] = {};
        if (names == nullptr) {
            *ok = 0;
            shLoadMessage(8, message, kExprErrorChars);
        } else {
            // The table only borrows the host's text, which is needed no longer than the check on
            // the next line.
            names->text = text;
            *ok = ::VerifyFilterExpression(names, message);
            FreeExprNameTable(names);
        }
        if (*ok == 0) CopyToBuffer(message, errorText, capacity);
        return 1;
    });
}
int32_t BuildRetrievalArgs(Self* s, LXInstance* r, const char16_t* const* values, int32_t count, void** out) {
    if (!Live(s) || LiveInstance(r) == nullptr || values == nullptr || out == nullptr || count <= 0) return 0;
    return Guarded(0, [&] {
        RetrievalArgList* list = RetrievalArgumentsFromTexts(r, values, count);
        // Registered with r as the owner, which is what lets FreeRetrievalArgsSlot accept the list
        // for this report and refuse it for another.
        ComRegisterOwned(ComLiveKind::retrievalArgs, list, r);
        *out = list;
        return 1;
    });
}
int32_t FreeRetrievalArgsSlot(Self* s, LXInstance* r, void* args) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // Both the list and its report have to match. A list already freed, or one made for another
    // report, is passed over and the answer is still 1.
    if (ComIsLiveFor(ComLiveKind::retrievalArgs, args, r)) {
        // The registration ends before the memory does, so the pointer never counts as live once
        // it is freed.
        ComUnregisterLive(ComLiveKind::retrievalArgs, args);
        FreeRetrievalArgs(r, static_cast<RetrievalArgList*>(args));
    }
    return 1;
}
// The nested child of a named report object for a row (1-based).
int32_t GetChildAt(Self* s, LXInstance* r, const char16_t* name, int32_t row, LXInstance** child, HWND* window) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    Put(child, nullptr);
    Put(window, nullptr);
    return Guarded(1, [&] {
        // An unknown name or row gives a null child and a null window with the answer 1, so the
        // host has to test the child.
        LXInstance* found = NestedChildByName(r, name, row);
        Put(child, found);
        Put(window, found != nullptr ? found->window : nullptr);
        return 1;
    });
}
// The child of a drop-down report column by the column's object name, or of
// a nested report object (for the first row) in a nested report.
int32_t GetChild(Self* s, LXInstance* r, const char16_t* name, LXInstance** child, HWND* window) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    Put(child, nullptr);
    Put(window, nullptr);
    return Guarded(1, [&] {
        LXInstance* found = ChildByName(r, name);
        Put(child, found);
        Put(window, found != nullptr ? found->window : nullptr);
        return 1;
    });
}
// A list of texts handed to the host: an array of the report's pool whose
// items are texts of the pool, every block given back on its own.
char16_t** HandOutTexts(LXInstance* r, const std::vector<std::u16string>& texts) {
    // An empty list becomes a null array, and GetCrosstabDefinition then reports a count of 0 for
    // it.
    if (texts.empty()) return nullptr;
    auto* array = static_cast<char16_t**>(shPoolAllocZero(r->pool, texts.size() * sizeof(char16_t*)));
    if (array == nullptr) return nullptr;
    // Each text is a block of its own. For three texts the host gives back four blocks: the texts
    // first, then the array that holds their addresses.
    for (size_t i = 0; i < texts.size(); ++i) array[i] = HandOut(r, shPoolStrDup(r->pool, texts[i]));
    return HandOut(r, array);
}
// The source's column names, the crosstab's columns, rows and values.
int32_t GetCrosstabDefinition(Self* s, LXInstance* r, int32_t* c1, char16_t*** l1, int32_t* c2, char16_t*** l2,
                              int32_t* c3, char16_t*** l3, int32_t* c4, char16_t*** l4, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    // All counts and arrays are cleared before anything can fail, so a host may walk or free them
    // after every answer that passed the first test.
    for (int32_t* c : {c1, c2, c3, c4}) Put(c, 0);
    for (char16_t*** l : {l1, l2, l3, l4}) Put(l, nullptr);
    return Guarded(0, [&] {
        CrosstabDefinitionTexts texts;
        int rc = r->root != nullptr ? GetCrosstabDefinitionLists(r, &texts) : -1;
        if (rc > 0) {
            // lists, counts and arrays are matched by position, so the order has to be the same in
            // all three and follow the slot's c1 to c4 and l1 to l4.
            const std::vector<std::u16string>* lists[] = {&texts.sourceNames, &texts.columns, &texts.rows,
                                                          &texts.values};
            int32_t* counts[] = {c1, c2, c3, c4};
            char16_t*** arrays[] = {l1, l2, l3, l4};
            for (int i = 0; i < 4; ++i) {
                // A list the host gave no place for is not built, since its blocks could not be
                // returned; its count stays 0.
                if (arrays[i] == nullptr) continue;
                *arrays[i] = HandOutTexts(r, *lists[i]);
                // The count follows the array, not the list: when no array could be made it is 0,
                // so the host never walks a null array.
                Put(counts[i], *arrays[i] != nullptr ? int32_t(lists[i]->size()) : 0);
            }
        }
        Put(out, rc);
        return 1;
    });
}
// The callback that takes the place of the retrieval-criteria dialog
// (lvCriteriaCallback).
int32_t SetRetrieveCallback(Self* s, LXInstance* r, lvCriteriaCallback callback) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    r->criteriaCallback = reinterpret_cast<LXCriteriaCallback>(callback);
    return 1;
}
int32_t IsQueryModeAllowed(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    Put(out, IsQueryCapable(nullptr, r));
    return 1;
}
int32_t GenerateCriteriaSyntax(Self* s, LXInstance* r, int32_t, const char16_t* statement, char16_t** out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    Put(out, nullptr);
    return Guarded(0, [&] {
        // The slot carries no font: the criteria report gets the default one.
        std::u16string source = ::GenerateCriteriaSyntax(r, statement, CriteriaFont{});
        // An empty source leaves the output null and the answer 1, so the host tests the text.
        // Otherwise the copy in the report's pool goes back through PoolFree.
        if (!source.empty()) Put(out, HandOut(r, shPoolStrDup(r->pool, source)));
        return 1;
    });
}
int32_t ApplyCriteriaSettings(Self* s, LXInstance* r, LXInstance* criteria) {
    if (!Live(s) || LiveInstance(r) == nullptr || LiveInstance(criteria) == nullptr) return 0;
    return Guarded(0, [&] { return ::ApplyCriteriaSettings(r, criteria); });
}
int32_t SetCriteriaData(Self* s, LXInstance* r, void* data) {
    // The data comes in untyped but has to be a report instance. It is used only after
    // LiveInstance has accepted it.
    auto* criteria = static_cast<LXInstance*>(data);
    if (!Live(s) || LiveInstance(r) == nullptr || LiveInstance(criteria) == nullptr) return 0;
    return Guarded(0, [&] { return ::SetCriteriaData(r, criteria); });
}
int32_t IsQueryMode(Self* s, LXInstance* r, int32_t* out) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    Put(out, r->Flag2(lxFlag2QueryMode) ? 1 : 0);
    return 1;
}
// The query-mode form of accepting a text: the row is the engine's
// (0-based) row of the criteria rows, the second index the column.
int32_t SetItemFromText(Self* s, LXInstance* r, int32_t row, int32_t column, const char16_t* text, int32_t* out) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, AcceptCriteriaText(r, row, column, text));
        return 1;
    });
}
// Drop-down report children: no column holds a child report in this build.
// The drop-down report columns that hold a child report, in band order:
// how many, their children and their object names (at most capacity).
int32_t CountDropDownChildren(Self* s, LXInstance* r, int16_t* out) {
    Put(out, 0);
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    return Guarded(0, [&] {
        // Held to the range of the 16-bit output: 40000 columns would be given as 32767 and not
        // wrap to a negative number.
        Put(out, int16_t(std::min<size_t>(DropDownColumnsOf(r).size(), INT16_MAX)));
        return 1;
    });
}
// The number written is not reported, so the host asks CountDropDownChildren first. Children and
// names come from the same walk over the columns, so equal indexes belong together.
int32_t ListDropDownChildren(Self* s, LXInstance* r, LXInstance** children, int32_t capacity) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    return Guarded(0, [&] {
        int32_t i = 0;
        for (const DropDownColumn& entry : DropDownColumnsOf(r)) {
            if (children == nullptr || i >= capacity) break;
            children[i++] = entry.child;
        }
        return 1;
    });
}
int32_t ListDropDownChildNames(Self* s, LXInstance* r, const char16_t** names, int32_t capacity) {
    if (!Live(s) || LiveInstance(r) == nullptr) return 0;
    return Guarded(0, [&] {
        int32_t i = 0;
        for (const DropDownColumn& entry : DropDownColumnsOf(r)) {
            if (names == nullptr || i >= capacity) break;
            // The names are those of the column objects, not copies. The host must not free them,
            // and they last no longer than the report's definition.
            names[i++] = entry.column->name;
        }
        return 1;
    });
}
int32_t GetBandHeight(Self* s, LXInstance* r, const char16_t* band, int32_t row, int32_t* out) {
    if (!Live(s)) return 0;
    LXInstance* live = LiveReport(r);
    if (live == nullptr) return 0;
    // Stands for every name that leads nowhere: an unknown band, a missing group or a row out of
    // range gives height 0 with the answer 1.
    Put(out, 0);
    if (band == nullptr) return 1;
    // Band names are compared in lower case, so "Header" and "header" are the same band.
    std::u16string name = text16::ToLower(band);
    const BandDefinition* definition = nullptr;
    if (name == u"header") definition = live->headerBands;
    else if (name == u"footer") definition = live->footerBand;
    else if (name == u"summary") definition = live->summaryBand;
    if (definition != nullptr) {
        Put(out, definition->height);
        return 1;
    }
    if (name == u"detail") {
        // Rows count from 0 here, unlike the item slots that count from 1. The row matters for the
        // detail band only, as its height is asked row by row.
        if (live->tableData != nullptr && row >= 0 && row < GetRowCount(live->tableData, 0))
            Put(out, live->root->GetDetailHeight(row));
        return 1;
    }
    // Reached only for names with a group number; a plain "header" was already answered above.
    for (const char16_t* prefix : {u"trailer.", u"header."}) {
        std::u16string_view p(prefix);
        if (name.compare(0, p.size(), p) != 0) continue;
        int n = 0;
        for (char16_t c : std::u16string_view(name).substr(p.size())) {
            // Anything but digits ends the search with height 0. The bound is tested before the
            // multiplication, so n never goes beyond 1000 * 10 + 9 = 10009 and cannot overflow,
            // however long the number is.
            if (c < u'0' || c > u'9' || n > 1000) return 1;
            n = n * 10 + (c - u'0');
        }
        for (const GroupDefinition* g = live->groups; g != nullptr; g = g->next) {
            // The host numbers groups from 1 and the levels start at 0, so "trailer.2" looks for
            // the group with level 1.
            if (g->level + 1 != n) continue;
            // The first letter is enough to tell the two prefixes apart. A group without that band
            // leaves the height at 0.
            const BandDefinition* b = p[0] == u't' ? g->trailer : g->header;
            if (b != nullptr) Put(out, b->height);
        }
    }
    return 1;
}
int32_t GetRowHeaderExtent(Self* s, LXInstance* r, int32_t row, int32_t* out) {
    if (!Live(s) || LiveReport(r) == nullptr) return 0;
    return Guarded(0, [&] {
        Put(out, r->root->GetRowHeaderExtent(row));
        return 1;
    });
}

// Filled by position, so the order here has to follow lvExternalFunctionsSlots exactly. Several
// slots share a signature, and two of those exchanged would compile and answer for each other. The
// inner braces fill one array member with eight functions.
constexpr lvExternalFunctionsSlots kSlots = {
    Release, Destroy, CreateControlWindowEx, CreateControlWindow, HasReport, LoadReportFileData, SetNotifyCallback,
    LoadReportObject, OpenReportFile, Compile, IsInstanceValidSlot, SetActionCode, DestroyRuntimeSlot, SetEventMasks,
    SetLibraryList, DestroyInstance, SaveToLibrary, PoolAlloc, PoolAllocByHandle, PoolFree, PoolFreeByHandle,
    HeapFree, SyntaxFromDescription, SyntaxFromSQLWithErrorBuffer, SyntaxFromSQL, SetControlStyle,
    ListReportDependencies, Reserved27, Reserved28, ParseSelectTop, HeapFreeIfSet, GetOleContainer,
    OleDocWindowActivate, OleDeactivateInPlace, OleResizeBorder, GetEventArgs, GetColumnNumber, GetDBErrorTextLength,
    GetColumnTypedExprLength, GetColumnTypeSlot, GetItemStringLength, GetItemStringLengthByHandle, GetItemTextLength,
    GetItemTextLengthByHandle, GetItemTextLengthAny, GetItemFormattedTextLength, GetTextLength,
    {GetTransParamLength<1>, GetTransParamLength<2>, GetTransParamLength<3>, GetTransParamLength<4>,
     GetTransParamLength<5>, GetTransParamLength<6>, GetTransParamLength<7>, GetTransParamLength<8>},
    GetValidationRuleLengthSlot, GetCodeTableValueLengthSlot, InitRuntimeSlot, RelayMessage, RelayMessage, SwapWindowless,
    LibraryListLength<LibraryObjectList>, LibraryList<LibraryObjectList>, LibraryListLength<LibraryEntryList>,
    LibraryList<LibraryEntryList>, GetCurrentChildHandle, GetControlClassInfo,
    LoadSavedData, GetPresentationStyle, GetInstanceKind, SetColumnsRightToLeft, GetCreateFlags, SetCreateFlags,
    HasGraph, HasRetrieveSource, ParseDecimalExact, FormatDecimal, GetDataSourceKind, PaintToDC,
    SetGraphImageCallback, GetColumnCount, GetColumnName, ModifyExpressionDialog, GetFullStateBytes,
    LoadFullStateBytes, GenerateClientScript, SetGraphSampleData, RunSharedService, GenerateHTMLTable,
    SetReportOption, GetShareOwner, IsDataOwner, SetFileNameCallback, GetFunctionTemplatesLength,
    GetFunctionTemplates, CheckExpression, VerifyFilterExpression, BuildRetrievalArgs, FreeRetrievalArgsSlot,
    GetChildAt, GetChild, Reserved28, GetCrosstabDefinition, SetRetrieveCallback, IsQueryModeAllowed,
    GenerateCriteriaSyntax, ApplyCriteriaSettings, SetCriteriaData, IsQueryMode, SetItemFromText,
    CountDropDownChildren, ListDropDownChildren, ListDropDownChildNames, GetBandHeight, GetRowHeaderExtent,
};

int32_t Release(Self* self) {
    // Goes through the table's Destroy with flag 1, which frees the object. There is no count of
    // references: the first release ends the object, and a later one finds it no longer live and
    // does nothing.
    if (Live(self)) self->slots->Destroy(self, 1);
    return 1;
}

void Destroy(Self* self, uint32_t flags) {
    // The lowest bit decides who ends the memory. With it the object is freed; without it only the
    // registration ends and the memory stays with the caller.
    if (flags & 1) FreeInterfaceObject(kKind, self);
    else ComUnregisterLive(kKind, self);
}

}  // namespace

// Makes the object with the shared table kSlots and under the same tag that Live tests. The host
// ends it with Release.
lvExternalFunctions* NewExternalFunctions() {
    return NewInterfaceObject<lvExternalFunctions>(kKind, &kSlots);
}

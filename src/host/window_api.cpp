/*
 * Turns calls keyed by a window handle into calls on the report instance behind that window. Most
 * functions look up the instance, answer lxBadHandle or null when there is none, and pass their
 * arguments on to one operation of the report. Some setters, the string release and the event
 * arguments need only an instance, not a complete report. Text for a caller's buffer goes through
 * one bounded copy, while text and blocks returned by pointer are registered with the report that
 * was asked. A few helpers take the instance directly, so they can be used without a window.
 */
#include "host/window_api.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/band_moves.h"
#include "data/changes_blob.h"
#include "data/column_props.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/entry.h"
#include "data/item_store.h"
#include "data/item_activate.h"
#include "data/items.h"
#include "data/modified_rows.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "data/update.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_compiler.h"
#include "definition/describe_entry.h"
#include "host/iface_frame.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"

#include <string>

namespace {

// The live report behind a window, or null.
LXInstance* ReportOf(HWND window) {
    // A window can have an instance whose root is null. It counts as no report here, though
    // functions that call GetWindowInstance directly still accept it.
    LXInstance* instance = GetWindowInstance(window);
    return instance != nullptr && instance->root != nullptr ? instance : nullptr;
}

size_t Length(const char16_t* text) {
    return text == nullptr ? 0 : std::char_traits<char16_t>::length(text);
}

}  // namespace

void CopyToBuffer(const char16_t* text, char16_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity < 1) return;
    // The capacity includes the terminator: with capacity 5 at most 4 characters are copied, and 3
    // when the fourth is the first half of a surrogate pair.
    size_t n = std::min<size_t>(Length(text), size_t(capacity - 1));
    // A cut never splits a surrogate pair: the pair goes whole.
    if (n > 0 && n < Length(text) && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    // For a null text n is 0; the empty literal only gives copy_n a valid pointer.
    std::copy_n(text == nullptr ? u"" : text, n, buffer);
    buffer[n] = u'\0';
}

char16_t* lxDescribe(HWND window, const char16_t* request) {
    LXInstance* instance = ReportOf(window);
    // HandOut records the text with this instance, so lxFreeString must be called with a window of
    // the same report.
    return instance == nullptr || request == nullptr ? nullptr
                                                     : HandOut(instance, DescribeInstance(instance, request));
}

char16_t* lxModify(HWND window, const char16_t* request) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr || request == nullptr ? nullptr
                                                     : HandOut(instance, ModifyInstance(instance, request));
}

void lxFreeString(HWND window, char16_t* text) {
    // The lookup does not ask for a root, so a text can be given back while the instance has none.
    LXInstance* instance = GetWindowInstance(window);
    if (instance != nullptr) shPoolTakeBack(instance->pool, text);
}

int lxSetActionCode(HWND window, int32_t code, LXInstance* instance) {
    // The window is consulted only when the given instance is not live, so a caller with a live
    // instance needs no valid window.
    LXInstance* target = IsLiveInstance(instance) ? instance : GetWindowInstance(window);
    if (target == nullptr) return lxBadHandle;
    SetActionCode(target, code);
    return 0;
}

int lxSetEventMasks(HWND window, uint32_t mask1, uint32_t mask2, LXInstance* instance) {
    LXInstance* target = IsLiveInstance(instance) ? instance : GetWindowInstance(window);
    if (target == nullptr) return lxBadHandle;
    SetEventMasks(target, mask1, mask2);
    return 0;
}


int lxSetNotifyCallback(LXInstance* instance, intptr_t callback) {
    // An instance that is not live is skipped without an error; the answer is 0 either way.
    if (IsLiveInstance(instance)) instance->notifyCallback = reinterpret_cast<LXNotifyCallback>(callback);
    return 0;
}

LXEventArgs* lxGetEventArgs(HWND window, LXInstance* instance) {
    // Here the window takes precedence, unlike in lxSetActionCode: a non-null window without an
    // instance gives null even if a live instance was passed. The liveness check comes before the
    // address is formed, since the caller's pointer may be stale.
    LXInstance* target = window != nullptr ? GetWindowInstance(window) : instance;
    return IsLiveInstance(target) ? &target->eventArgs : nullptr;
}

void lxDestroyRuntime(LXInstance* instance) {
    if (IsLiveInstance(instance) && instance->root != nullptr) DestroyRuntime(instance);
}

int lxSetPictureOption(HWND window, int32_t value) {
    LXInstance* instance = GetWindowInstance(window);
    if (instance == nullptr) return lxBadHandle;
    instance->pictureOption = value;
    return 0;
}

int lxSetFontOption(HWND window, int32_t flag) {
    LXInstance* instance = GetWindowInstance(window);
    if (instance == nullptr) return lxBadHandle;
    // Any nonzero flag is stored as 1, whereas lxSetPictureOption keeps its value as given.
    instance->fontOption = flag != 0 ? 1 : 0;
    return 0;
}

int lxCancelRetrieve(HWND window) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : CancelRetrieveEntry(instance);
}

int lxRetrieve(HWND window, int32_t interactive, RetrievalArgList* args) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : RetrieveEntry(instance, interactive, args);
}

int lxResetTransObject(HWND window) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : ResetTransObjectEntry(instance);
}

int lxSetTransObject(HWND window, shTransaction* transaction) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : SetTransObjectEntry(instance, transaction);
}

int lxGetNextModified(HWND window, int32_t start, int32_t buffer) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : NextModifiedRow(instance, start, buffer);
}

int lxResetUpdate(HWND window) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : ResetUpdateEntry(instance);
}

int32_t ChangesOf(LXInstance* instance, void** data, int32_t* rowCount) {
    uint8_t* bytes = nullptr;
    int32_t ignored = 0;
    // GetChanges is always given a place for the row count, so callers of this function may pass
    // null for theirs.
    int32_t length = GetChanges(instance, &bytes, rowCount != nullptr ? rowCount : &ignored);
    // The blob is made in the pool of the report that owns the rows; the
    // caller frees it with the report it asked.
    LXInstance* owner = ItemOwnerInstance(instance);
    // When the rows belong to another report, the blob lies in that report's pool. Handing it out
    // unchanged would make the caller free it against the wrong pool.
    if (bytes != nullptr && owner != instance) {
        auto* copy = static_cast<uint8_t*>(shPoolAlloc(instance->pool, size_t(length)));
        if (copy != nullptr) std::copy_n(bytes, size_t(length), copy);
        // The original goes back to the owner's pool, after the copy is made and also when the
        // allocation failed.
        shPoolFree(owner->pool, bytes);
        bytes = copy;
        // On a failed allocation the length must not stand beside a null block, so it becomes -8.
        if (copy == nullptr) length = -8;
    }
    if (data != nullptr) *data = bytes;
    return length;
}

int32_t ApplyChanges(LXInstance* instance, const void* data, intptr_t length) {
    if (data == nullptr) return changesNullData;
    // The upper bound is tested before the narrowing cast. Without it a 64-bit length of
    // 4294967297 would turn into 1 and pass as a valid short blob.
    if (length <= 0 || length > INT32_MAX) return changesBadLabel;
    return SetChanges(instance, static_cast<const uint8_t*>(data), int32_t(length));
}

int32_t lxGetChanges(HWND window, void** data, intptr_t, int32_t* rowCount) {
    // Cleared before the handle is checked, so a caller that gets lxBadHandle finds null and not
    // an old pointer.
    if (data != nullptr) *data = nullptr;
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return lxBadHandle;
    int32_t length = ChangesOf(instance, data, rowCount);
    // Registered with the report that was asked, not the owner of the rows, because ChangesOf has
    // already moved the block into that report's pool.
    if (data != nullptr) HandOut(instance, *data);
    return length;
}

int32_t lxSetChanges(HWND window, const void* data, intptr_t length, intptr_t) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : ApplyChanges(instance, data, length);
}

int lxShareData(HWND window, HWND secondary) {
    LXInstance* instance = ReportOf(window);
    LXInstance* other = ReportOf(secondary);
    // Both windows must have a report; either one missing gives lxBadHandle before any sharing
    // starts.
    return instance == nullptr || other == nullptr ? lxBadHandle : ShareData(instance, other);
}

int lxShareDataOff(HWND window) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : ShareDataOff(instance);
}

int lxSetDetailHeight(HWND window, int32_t start, int32_t end, int32_t height) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : SetDetailHeightEntry(instance, start, end, height);
}

int lxMoveObjectToBand(HWND window, const char16_t* object, const char16_t* band, int32_t atHead) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : MoveObjectToBand(instance, object, band, atHead != 0);
}

int lxOleActivate(HWND window, int32_t row, int32_t column, int32_t verb) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : OleActivate(instance, row, column, verb);
}

int lxGetColumnNumber(HWND window, const char16_t* name) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : ColumnNumberOf(instance, name);
}

int ColumnNumberOf(LXInstance* instance, const char16_t* name) {
    TableData* table = instance->tableData;
    if (table == nullptr || name == nullptr) return 0;
    // Column numbers start at 1 and slotCount is exclusive: a slotCount of 4 covers columns 1 to
    // 3. Slots without a name are passed over, and of two equal names the lower number wins.
    for (int c = 1; c < table->slotCount; ++c)
        if (table->columns[c].name != nullptr && text16::CompareNoCase(table->columns[c].name, name) == 0) return c;
    return 0;
}

int lxGetColumnType(HWND window, int32_t column) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : GetColumnType(instance, column);
}

int lxGetItemTyped(HWND window, int32_t row, int32_t column, void* value, int type, int32_t buffer,
                   int32_t original) {
    LXInstance* instance = ReportOf(window);
    // The order changes here: buffer and type go before row and column. They are all integers, so
    // the compiler would not catch a swap.
    return instance == nullptr ? lxBadHandle : GetItemTyped(instance, buffer, type, row, column, value, original);
}

int lxGetItemString(HWND window, int32_t row, int32_t column, char16_t* text, int32_t capacity, int32_t buffer,
                    int32_t original) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : CopyItemString(instance, row, column, text, capacity, buffer, original);
}

int CopyItemString(LXInstance* instance, int32_t row, int32_t column, char16_t* text, int32_t capacity,
                   int32_t buffer, int32_t original) {
    // An unusable buffer is refused before the item is read, with the same code as a bad handle.
    if (text == nullptr || capacity < 1) return lxBadHandle;
    // Read into a pool copy, then cut into the caller's buffer.
    char16_t* copy = nullptr;
    int32_t size = 0;
    int rc = GetItemString(instance, buffer, row, column, &copy, original, 0, &size, instance->pool, nullptr);
    // A failed read writes an empty text, so the caller's buffer is terminated whatever the
    // result.
    CopyToBuffer(rc >= 0 ? copy : u"", text, capacity);
    // Tested apart from rc, so a copy left by a failed read is released too. It must go back to
    // the pool passed to GetItemString.
    if (copy != nullptr) shPoolFree(instance->pool, copy);
    return rc;
}

int lxGetItemStatus(HWND window, int32_t row, int32_t column, int32_t buffer) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : GetItemStatus(instance, buffer, row, column);
}

int lxSetItemStatus(HWND window, int32_t row, int32_t column, int32_t buffer, int32_t status) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : SetItemStatus(instance, buffer, row, column, status);
}

int lxSetItem(HWND window, int32_t row, int32_t column, int type, const void* value) {
    LXInstance* instance = ReportOf(window);
    // The 0 is the primary buffer; this function offers no way to write to another one.
    return instance == nullptr ? lxBadHandle : SetHostItem(instance, 0, type, row, column, value);
}

int lxSetItemNull(HWND window, int32_t row, int32_t column) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : SetItemNullByType(instance, row, column);
}

int SetItemNullByType(LXInstance* instance, int32_t row, int32_t column) {
    int type = GetColumnType(instance, column);
    // A negative type is an error code and goes back to the caller before the switch could turn it
    // into 1.
    if (type < 0) return type;
    int as = 0;
    // Several column types share one type code for the null: a decimal column, type 10, is set to
    // null as 12, and types 4 and 5 as 3. A type not listed returns 1 without touching the item.
    switch (type) {
    case 1: case 6: as = 1; break;
    case 2: case 10: case 11: case 12: case 13: as = 12; break;
    case 3: case 4: case 5: as = 3; break;
    default: return 1;
    }
    return SetItemNull(instance, 0, as, row, column);
}

int lxGetTransParam(HWND window, int index, char16_t* text, int32_t capacity) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr || index < 1 || index > 8) return lxBadHandle;
    int rc = 0;
    const char16_t* shown = ReadableTransParam(instance, index, &rc);
    // The buffer is filled before rc is judged, so even a negative answer leaves a terminated
    // text, empty when there is nothing to show.
    CopyToBuffer(shown != nullptr ? shown : u"", text, capacity);
    return rc < 0 ? rc : 1;
}

int lxGetTransParamLength(HWND window, int index) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr || index < 1 || index > 8) return lxBadHandle;
    int rc = 0;
    const char16_t* shown = ReadableTransParam(instance, index, &rc);
    // The length leaves out the terminator: a result of 12 needs a capacity of 13 in
    // lxGetTransParam to avoid a cut.
    return rc < 0 ? rc : int(Length(shown));
}

int lxSetTransParam(HWND window, int index, const char16_t* text) {
    LXInstance* instance = ReportOf(window);
    // A null text is passed on as an empty one, so SetTransParam does not receive null from here.
    // The index is not checked at this level, unlike in the two readers above.
    return instance == nullptr ? lxBadHandle : SetTransParam(instance, index, text == nullptr ? u"" : text);
}

int lxGetDBErrorText(HWND window, char16_t* text, int32_t capacity) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return lxBadHandle;
    CopyToBuffer(GetLastDbErrorText(instance), text, capacity);
    // The answer is the error code itself, not the number of characters copied;
    // lxGetDBErrorTextLength gives the size to allow for, without the terminator.
    return GetLastDbErrorCode(instance);
}

int lxGetDBErrorTextLength(HWND window) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : int(Length(GetLastDbErrorText(instance)));
}

const char16_t* lxGetSQLPreview(HWND window) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? nullptr : GetSqlPreview(instance);
}

int lxSetSQLPreview(HWND window, const char16_t* text) {
    LXInstance* instance = ReportOf(window);
    return instance == nullptr ? lxBadHandle : SetSqlPreviewEntry(instance, text);
}

int lxCheckExpression(HWND window, const char16_t* text) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return lxBadHandle;
    // A missing text is reported like one that does not compile, and the compiler is not called
    // for it.
    if (text == nullptr) return lxBadExpression;
    // Only success or failure is passed on; the compiled result does not reach the caller.
    return CompileReportExpression(instance, text, opHolderAny) != nullptr ? 0 : lxBadExpression;
}

/*
 * Lets the host read and replace the text of the current item, and answers what the last pointer
 * hit test found. Reads and writes first pass CurrentItemCheck; reads then prefer the text under
 * validation to the editor's, while writes go to the editor alone. The editor itself is reached
 * through the installed services.
 */
#include "data/edit_text.h"

#include <algorithm>

#include "data/buffer.h"
#include "data/current_item.h"
#include "data/item_edit.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "objects/column.h"

namespace {

// The editor's text differs from the item's value.
constexpr uint32_t kEditTextChanged = 0x08000000;

// 0 when the report has a current item the text belongs to, else -3.
int CurrentItemCheck(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || instance->Flag3(lxFlag3NestedInstance) || GetRowCount(table, bufferPrimary) < 1 ||
        table->tabObjects == nullptr || table->tabObjectCount < 1 || GetCurrentColumnObject(instance) == nullptr)
        return -3;
    return 0;
}

// The text the host reads: the one under validation, else the editor's.
int CurrentText(LXInstance* instance, std::u16string* text) {
    int rc = CurrentItemCheck(instance);
    if (rc != 0) return rc;
    // Pending text comes first, so a handler that reads during validation gets the text being
    // judged.
    if (const char16_t* pending = GetPendingItemText(instance)) {
        *text = pending;
        return 0;
    }
    return GetEditorText(instance, text) ? 0 : -6;
}

}  // namespace

int GetEditTextEntry(LXInstance* instance, char16_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity < 1) return -5;
    // Terminated before any check can fail, so the host finds an empty string beside an error
    // code.
    buffer[0] = 0;
    std::u16string text;
    int rc = CurrentText(instance, &text);
    if (rc != 0) return rc;
    // One unit is kept for the terminator: capacity 5 cuts "Monday" to "Mond".
    size_t n = std::min(text.size(), size_t(capacity - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return 0;
}

int GetEditTextLength(LXInstance* instance) {
    std::u16string text;
    int rc = CurrentText(instance, &text);
    // The full length, uncut and without the terminator, so a buffer needs one unit more; errors
    // are negative and cannot be mistaken for a length.
    return rc != 0 ? rc : int(text.size());
}

int SetEditTextEntry(LXInstance* instance, const char16_t* text) {
    if (text == nullptr) return -5;
    int rc = CurrentItemCheck(instance);
    // The rc test must come first, as it keeps a null instance from being dereferenced.
    if (rc != 0 || instance->presentationStyle == lxStyleCrosstab) return -3;
    if (!PutEditorText(instance, text)) return -6;
    // Marked only once the editor has taken the text.
    instance->SetFlag2(kEditTextChanged, true);
    return 0;
}

bool GetEditorText(LXInstance* instance, std::u16string* text) {
    bool isNull = false;
    return instance != nullptr && Services().editorText(instance, false, text, &isNull);
}

bool PutEditorText(LXInstance* instance, const char16_t* text) {
    return instance != nullptr && Services().putEditorText(instance, text);
}

int32_t GetClickedRow(LXInstance* instance) {
    return instance != nullptr ? instance->clickedRow : 0;
}

int GetClickedColumn(LXInstance* instance) {
    const GobDefinition* object = instance != nullptr ? instance->clickedObject : nullptr;
    // The kind is tested before the cast because only a gobColumn object is read as a
    // ColumnDefinition.
    return object != nullptr && object->kind == gobColumn ? static_cast<const ColumnDefinition*>(object)->column : 0;
}

intptr_t GetCurrentObjectRuntimeValue(LXInstance* instance) {
    if (instance == nullptr || instance->Flag3(lxFlag3NestedInstance)) return 0;
    if (instance->Flag2(lxFlag2QueryMode)) return reinterpret_cast<intptr_t>(instance->queryEditWindow);
    // The edit records of the current item come with the in-place editor.
    return 0;
}

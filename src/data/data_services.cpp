/*
 * Thin guards in front of the buffer, text and registry code: arguments are checked here, then the
 * call is passed on, and one that cannot go on answers 0, false or null. SetPrimaryItem also makes
 * the table's primary buffer the first time a value arrives for it.
 */
#include "data/data_services.h"

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/table_data.h"

#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/pool.h"
#include "platform/win/window.h"

void CloseItemStore(LXInstance* instance) {
    CloseTempItemStore(instance);
}

int SetPrimaryItem(LXInstance* instance, int32_t row, int32_t column, const void* value) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Columns count from 1 and slotCount is exclusive: a slotCount of 4 admits columns 1 to 3.
    if (table == nullptr || column < 1 || column >= table->slotCount || row < 0) {
        return 0;
    }
    if (table->primaryBuffer == nullptr) {
        table->primaryBuffer = NewPrimaryBuffer(instance, table);
        if (table->primaryBuffer == nullptr) {
            return 0;
        }
    }
    // A row equal to rowCount passes: with 3 rows, row 3 goes on to PutItem and row 4 is refused.
    if (row > table->primaryBuffer->rowCount) {
        return 0;
    }
    void* copy = nullptr;
    // A null value goes on as a null item, so only a null copy of a real value means failure.
    if (value != nullptr) {
        copy = CopyItemValue(instance, table->columns[column].type, value);
        if (copy == nullptr) {
            return 0;
        }
    }
    return table->primaryBuffer->PutItem(row, column, copy);
}

char16_t* FormatItemText(LXInstance* instance, const void* value, int typeCode, const char16_t* format) {
    if (instance == nullptr || value == nullptr) {
        return nullptr;
    }
    std::u16string text = FormatItemValue(instance, value, typeCode, format, false);
    return shPoolStrDup(instance->pool, text);
}

char16_t* CompileDisplayFormat(LXInstance* instance, const char16_t* text, int typeCode) {
    if (instance == nullptr) {
        return nullptr;
    }
    return CompileDisplayFormatFor(instance, text, typeCode);
}

char16_t* ParseTypedText(LXInstance*, const char16_t*, int) {
    return nullptr;
}

void* CompileMatchPattern(LXInstance*, const char16_t*) {
    return nullptr;
}

bool IsInstanceValid(const LXInstance* instance, HWND window) {
    if (!IsLiveInstance(instance)) {
        return false;
    }
    // The registry said the record is alive, so it may be read.
    HWND own = window != nullptr ? window : instance->window;
    // A window passed in takes precedence over the instance's own; the signature decides only when
    // both are null.
    if (own != nullptr) {
        return IsWindow(own) != FALSE;
    }
    return HasInstanceSignature(instance);
}

// A report instance with a table of chosen column types, made without the
// compiler, and helpers for item values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/pool.h"

// One column of a report to be made. A braced item type alone is enough; the key mark defaults to
// off.
struct ColumnSpec {
    uint8_t type;
    bool key = false;
};

// Builds the report by hand inside its own pool. All blocks start zeroed, so what is not set here
// is 0 or null. No row buffers are made: a test that needs them calls EnsureBuffers.
inline LXInstance* MakeReport(std::initializer_list<ColumnSpec> columns, int16_t storeMode = 0) {
    shPool* pool = shPoolCreateSized("test report");
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    // Four bytes: the three letters and the terminating zero.
    std::memcpy(instance->signature, "qlx", 4);
    instance->pool = pool;
    instance->creationStyle = lxCreateWindowless;
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    // Slot 0 is reserved, so columns count from 1: two columns give a slotCount of 3 and use slots
    // 1 and 2.
    table->slotCount = int16_t(columns.size() + 1);
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * (columns.size() + 1)));
    table->columns[0].type = 16;
    table->columns[0].width = 26;
    int i = 1;
    for (const ColumnSpec& c : columns) {
        table->columns[i].type = c.type;
        table->columns[i].id = i;
        if (c.key) {
            table->columns[i].flags |= colFlagKey;
        }
        if (c.type == itemBlob || c.type == itemOle) {
            ++table->blobCount;
        }
        ++i;
    }
    table->itemStoreMode = storeMode;
    instance->tableData = table;
    // Registered last, when the table is already attached, so the registry never lists a half-made
    // report.
    RegisterLiveInstance(instance);
    return instance;
}

inline TableData* Table(LXInstance* instance) {
    return instance->tableData;
}

inline int32_t* NewLong(LXInstance* instance, int32_t v) {
    auto* p = static_cast<int32_t*>(NewItemValue(instance, 4));
    *p = v;
    return p;
}

inline double* NewDouble(LXInstance* instance, double v) {
    auto* p = static_cast<double*>(NewItemValue(instance, 8));
    *p = v;
    return p;
}

inline char16_t* NewText(LXInstance* instance, const char16_t* text) {
    return NewItemText(instance, text);
}

// The text of an item as read through the buffer (released at once).
inline std::u16string ItemText(LXDataBuffer* buffer, int32_t row, int column) {
    // The text is copied into out before the item is released, because the pointer must not be
    // read afterwards. A null item gives "<null>".
    void* v = buffer->GetItem(row, column);
    std::u16string out = v != nullptr ? std::u16string(static_cast<const char16_t*>(v)) : u"<null>";
    buffer->ReleaseItemCopy(row, column, v);
    return out;
}

inline int32_t ItemLong(LXDataBuffer* buffer, int32_t row, int column) {
    void* v = buffer->GetItem(row, column);
    // INT32_MIN stands for a null item, so a test cannot tell a stored INT32_MIN from null.
    int32_t out = v != nullptr ? *static_cast<int32_t*>(v) : INT32_MIN;
    buffer->ReleaseItemCopy(row, column, v);
    return out;
}

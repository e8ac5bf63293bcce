/*
 * Keeps, beside a table's rows, the database's own form of fetched values together with the
 * converted value each was fetched as. KeepFetchedForm replaces a column's form after a fetch, and
 * FindDbForm hands it back only while the value still has the same bytes. Entries are keyed by the
 * address of the row block, so MoveDbForms or DropDbForms has to follow when a row changes its
 * block or goes away. The store is made with the first form and lasts until FreeDbForms.
 */
#include "data/db_forms.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/item_store.h"
#include "data/table_data.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"

namespace {
std::atomic<int> gLiveStores{0};
}  // namespace

// Counts itself in and out of gLiveStores. Copying is disabled, because an implicit copy would
// skip the increment and still be subtracted on destruction.
struct DbFormStore {
    DbFormStore() { ++gLiveStores; }
    ~DbFormStore() { --gLiveStores; }
    DbFormStore(const DbFormStore&) = delete;
    DbFormStore& operator=(const DbFormStore&) = delete;

    struct Entry {
        int column;
        uint8_t kind;
        std::string form;
        std::string value;  // the converted value's bytes (text without its terminator)
        bool null;          // the value read as null (one the report cannot hold)
    };
    // The address alone is the key. If a block is freed and its address reused without
    // DropDbForms, the new row inherits the old entries.
    std::unordered_map<const ItemSlot*, std::vector<Entry>> rows;
};

namespace {

// The bytes of a value of the column's type.
std::string_view ValueBytes(const TableData* table, int column, const void* value) {
    if (value == nullptr) return std::string_view();
    int type = table->columns[column].type;
    size_t fixed = FixedItemBytes(type);
    // A fixed size of 0 marks text, whose length is measured without the terminator: u"ab" gives 4
    // bytes.
    if (fixed == 0) {
        const auto* text = static_cast<const char16_t*>(value);
        return std::string_view(static_cast<const char*>(value), text16::Length(text) * sizeof(char16_t));
    }
    return std::string_view(static_cast<const char*>(value), fixed);
}

}  // namespace

bool KeepDbForm(TableData* table, const ItemSlot* row, int column, uint8_t kind, const void* bytes, size_t n,
                const void* value) {
    if (table == nullptr || row == nullptr) return false;
    try {
        if (table->dbForms == nullptr) table->dbForms = new DbFormStore();
        std::vector<DbFormStore::Entry>& entries = table->dbForms->rows[row];
        DbFormStore::Entry entry{column, kind, std::string(static_cast<const char*>(bytes), n),
                                 std::string(ValueBytes(table, column, value)), value == nullptr};
        // Replacing an existing entry keeps at most one per column, which lets FindDbForm and
        // DropDbForms stop at the first match.
        for (DbFormStore::Entry& e : entries) {
            if (e.column == column) {
                e = std::move(entry);
                return true;
            }
        }
        entries.push_back(std::move(entry));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool KeepFetchedForm(LXInstance* instance, const ItemSlot* row, int column, const shResultColumn* result) {
    TableData* table = ItemOwnerTable(instance);
    // Dropped before formKind is tested, so a value that needs no form does not leave the previous
    // one behind.
    DropDbForms(table, row, column);
    if (result->formKind == 0) return true;
    int mode = table->itemStoreMode;
    // The slot is copied so that the release below gets exactly the slot and mode the fetch used.
    const ItemSlot slot = row[column];
    void* value = FetchStoredItem(instance, column, mode, slot);
    bool kept = KeepDbForm(table, row, column, result->formKind, result->form, size_t(result->formLength), value);
    // Safe only after KeepDbForm, which has copied the value's bytes by then.
    if (value != nullptr) ReleaseFetchedItem(instance, column, mode, slot, value);
    return kept;
}

bool FindDbForm(const TableData* table, const ItemSlot* row, int column, const void* value, DbForm* out) {
    if (table == nullptr || table->dbForms == nullptr) return false;
    auto it = table->dbForms->rows.find(row);
    if (it == table->dbForms->rows.end()) return false;
    for (const DbFormStore::Entry& e : it->second) {
        if (e.column != column) continue;
        // Null is compared separately because a null and an empty text both have zero bytes.
        if ((value == nullptr) != e.null || ValueBytes(table, column, value) != e.value) return false;
        out->kind = e.kind;
        // A view into the store, not a copy: it holds only until this entry is replaced, dropped
        // or freed.
        out->bytes = e.form;
        return true;
    }
    return false;
}

void DropDbForms(TableData* table, const ItemSlot* row, int column) {
    if (table == nullptr || table->dbForms == nullptr) return;
    auto it = table->dbForms->rows.find(row);
    if (it == table->dbForms->rows.end()) return;
    // With a column given, the row leaves the map only once its last entry is gone; column 0
    // removes the row at once.
    if (column != 0) {
        std::vector<DbFormStore::Entry>& entries = it->second;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].column == column) {
                entries.erase(entries.begin() + long(i));
                break;
            }
        }
        if (!entries.empty()) return;
    }
    table->dbForms->rows.erase(it);
}

void MoveDbForms(TableData* table, const ItemSlot* from, const ItemSlot* to) {
    if (table == nullptr || table->dbForms == nullptr || from == to) return;
    auto& rows = table->dbForms->rows;
    auto it = rows.find(from);
    if (it == rows.end()) return;
    // Taken out and erased first, because inserting the new key may rehash the map and invalidate
    // the iterator.
    std::vector<DbFormStore::Entry> entries = std::move(it->second);
    rows.erase(it);
    try {
        rows[to] = std::move(entries);
    } catch (const std::bad_alloc&) {
        // the row is then found by the engine's values, as without forms
    }
}

int LiveDbFormStores() { return gLiveStores.load(); }

void FreeDbForms(TableData* table) {
    if (table == nullptr) return;
    delete table->dbForms;
    // Resetting the pointer makes a second call harmless and lets KeepDbForm start a new store.
    table->dbForms = nullptr;
}

/*
 * Visits the value slots of an object's record by running the record's image listing against a
 * sink that drops the other fields. ForEachGobValue passes visible, tag and pointer itself, then
 * lets the kind's fields function call ValueWalk, which forwards values and value lists and
 * descends into held records and arrays. Slots are passed by reference, so a visitor may replace a
 * value in place.
 */
#include "objects/gob_values.h"

#include <unordered_set>

#include "definition/image_records.h"
#include "objects/gob.h"

namespace {

// The listing walked as a writer would walk it, keeping only the values.
class ValueWalk final : public ImageFields {
public:
    explicit ValueWalk(const std::function<void(AttrExpr*&)>& visit) : visit_(visit) {}

    bool Reading() const override { return false; }
    uint32_t BlockSize() const override { return UINT32_MAX; }
    void U8(uint32_t, uint8_t&) override {}
    void U16(uint32_t, uint16_t&) override {}
    void U32(uint32_t, uint32_t&) override {}
    void F64(uint32_t, double&) override {}
    void DateTime(uint32_t, shDateTime&) override {}
    void Decimal(uint32_t, shDecimal&) override {}
    void Text(uint32_t, char16_t*&) override {}
    void Value(uint32_t, AttrExpr*& value) override { visit_(value); }
    void ValueList(uint32_t, AttrExpr*& value) override { visit_(value); }
    void Node(uint32_t, ExprNode*&) override {}
    void Record(uint32_t, void*& record, const ImageRecordKind& kind, bool) override {
        // The insert reports false for a record met before, so a record reached by two links is
        // walked once and a cycle of links ends.
        if (record != nullptr && seen_.insert(record).second) kind.fields(*this, record);
    }
    void Array(uint32_t, void*& items, uint32_t count, const ImageRecordKind& item, bool) override {
        // Items lie memoryBytes apart: at 24 bytes each, item 2 starts at byte 48.
        for (uint32_t i = 0; items != nullptr && i < count; ++i)
            item.fields(*this, static_cast<char*>(items) + size_t(i) * item.memoryBytes);
    }
    void SharedString(uint32_t, ExprString*&) override {}
    void GobList(uint32_t, GobDefinition*&) override {}
    void GobLink(uint32_t, GobDefinition*&) override {}
    void Refuse() override {}

private:
    // Held by reference, so the function must outlive the walk, as it does inside ForEachGobValue.
    const std::function<void(AttrExpr*&)>& visit_;
    std::unordered_set<void*> seen_;
};

}  // namespace

void ForEachGobValue(GobDefinition* record, const std::function<void(AttrExpr*&)>& visit) {
    if (record == nullptr) return;
    visit(record->visible);
    visit(record->tag);
    visit(record->pointer);
    const ImageRecordKind* kind = GobImageKind(record->kind);
    if (kind == nullptr) return;
    ValueWalk walk(visit);
    kind->fields(walk, record);
}

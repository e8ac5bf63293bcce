// Sorting the primary buffer by the table's sort keys. Each key is turned
// into 64-bit order words per row, read once from the row (a number as its
// number, a date as its stored form, a text as its order key, see
// platform/shr/text_order.h); the row indexes are sorted by those words, and
// rows equal so far are ordered by the key's next word or by the next key,
// with the row's previous place deciding last, so the sort is stable. The
// rows are then reordered by moving their pointers; the filter and delete
// buffers keep their order.
#include "data/row_sort.h"

#include "data/buffer.h"
#include "data/data_services.h"
#include "data/item_store.h"
#include "data/sort_spec.h"
#include "data/sort_words.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/match_pass.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "platform/shr/text16.h"
#include "platform/shr/text_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A row on its way through the sort: the key's order word at the current
// level, whether the key is present (a null key comes first in both
// directions) and the row's place before the sort. Twelve bytes: the word
// in two halves, and the presence in the top bit of the place (row counts
// stay below 2^31).
struct SortItem {
    uint32_t high;
    uint32_t low;
    uint32_t place;

    uint64_t Word() const { return uint64_t(high) << 32 | low; }
    void SetWord(uint64_t w) {
        high = uint32_t(w >> 32);
        low = uint32_t(w);
    }
    uint32_t Row() const { return place & 0x7FFFFFFFu; }
    bool Present() const { return (place >> 31) != 0; }
    void SetPresent(bool present) { place = Row() | (uint32_t(present) << 31); }
};
static_assert(sizeof(SortItem) == 12);

bool ItemLess(const SortItem& a, const SortItem& b) {
    if ((a.place >> 31) != (b.place >> 31)) return a.place < b.place;
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.place < b.place;
}

bool SameKey(const SortItem& a, const SortItem& b) {
    return (a.place >> 31) == (b.place >> 31) && a.high == b.high && a.low == b.low;
}

// A row in a sort whose first key's words fit in 32 bits: one half of the
// order word at a time (the half that varies, or the high half and then,
// for rows equal on it, the low half) and the place as in SortItem. Eight
// bytes, the size of the row pointer it is turned into at the end.
struct NarrowItem {
    uint32_t word;
    uint32_t place;

    uint32_t Row() const { return place & 0x7FFFFFFFu; }
    bool Present() const { return (place >> 31) != 0; }
};
static_assert(sizeof(NarrowItem) == sizeof(ItemSlot*));

bool ItemLess(const NarrowItem& a, const NarrowItem& b) {
    if ((a.place >> 31) != (b.place >> 31)) return a.place < b.place;
    if (a.word != b.word) return a.word < b.word;
    return a.place < b.place;
}

bool SameKey(const NarrowItem& a, const NarrowItem& b) {
    return (a.place >> 31) == (b.place >> 31) && a.word == b.word;
}

enum WordHalf : int { kHighHalf = 0, kLowHalf = 1 };

// One key's order: Fill gives the items their words at a level (level 0
// first); More tells whether rows equal through a level differ further on.
// The narrow forms do the same for eight-byte items, a half word at a time.
class KeyOrder {
public:
    virtual ~KeyOrder() = default;
    virtual void Fill(size_t level, SortItem* first, SortItem* last) = 0;
    virtual bool More(size_t level, const SortItem* first, const SortItem* last) = 0;
    // True when the words are only good for ordering: equal keys may have
    // different words at a level beyond what tells them apart (texts).
    virtual bool OrderOnly() const { return false; }

    // Which halves of a level's words tell rows apart.
    virtual SortWords::Halves Varying(size_t) const { return SortWords::kBothVary; }
    // True when every level's words differ in one half only.
    virtual bool Narrow() const { return false; }
    // Gives the items one half of their words at a level (and their
    // presence), through Fill a slice at a time.
    virtual void FillNarrow(size_t level, WordHalf half, NarrowItem* first, NarrowItem* last) {
        SortItem slice[kSlice];
        while (first != last) {
            const size_t n = std::min(kSlice, size_t(last - first));
            for (size_t i = 0; i < n; ++i) slice[i] = SortItem{0, 0, first[i].place};
            Fill(level, slice, slice + n);
            for (size_t i = 0; i < n; ++i) {
                first[i] = NarrowItem{half == kHighHalf ? slice[i].high : slice[i].low, slice[i].place};
            }
            first += n;
        }
    }
    bool MoreNarrow(size_t level, const NarrowItem* first, const NarrowItem* last) {
        SortItem slice[kSlice];
        while (first != last) {
            const size_t n = std::min(kSlice, size_t(last - first));
            for (size_t i = 0; i < n; ++i) slice[i] = SortItem{0, 0, first[i].place};
            if (More(level, slice, slice + n)) return true;
            first += n;
        }
        return false;
    }

private:
    static constexpr size_t kSlice = 256;
};

constexpr uint64_t kSignBit = uint64_t(1) << 63;
// Words of present values start here; 1 is a null date or time part of a
// present value, which comes first in both directions.
constexpr uint64_t kFirstValue = 2;

uint64_t NumberWord(double v) {
    if (v == 0) v = 0;  // -0 equals 0
    if (std::isnan(v)) v = std::numeric_limits<double>::quiet_NaN();
    uint64_t bits = std::bit_cast<uint64_t>(v);
    return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

uint64_t DateWord(const shDateTime& d) {
    if (shDateIsNull(d)) return 1;
    return kFirstValue + ((uint64_t(int64_t(d.year) + 32768) << 16) | (uint64_t(d.month) << 8) | d.day);
}

uint64_t TimeWord(const shDateTime& d) {
    if (shTimeIsNull(d)) return 1;
    return kFirstValue + ((uint64_t(d.hour) << 48) | (uint64_t(d.minute) << 40) | (uint64_t(d.second) << 32) |
                          uint64_t(int64_t(d.fraction) + 2147483648LL));
}

// A key kept as words per row, one part per level (a date-time has a date
// and a time part). Descending keys invert the words of present values,
// except the null parts of dates and times.
class WordKeyOrder final : public KeyOrder {
public:
    WordKeyOrder(size_t rows, bool descending) : present_(rows, 0), descending_(descending) {}

    SortWords& Part(size_t level) {
        while (parts_.size() <= level) parts_.emplace_back(present_.size());
        return parts_[level];
    }
    void SetPresent(size_t row) { present_[row] = 1; }

    void Fill(size_t level, SortItem* first, SortItem* last) override {
        const SortWords* part = level < parts_.size() ? &parts_[level] : nullptr;
        for (SortItem* it = first; it != last; ++it) {
            it->SetPresent(present_[it->Row()] != 0);
            it->SetWord(WordOf(part, it->Row()));
        }
    }
    bool More(size_t level, const SortItem*, const SortItem*) override { return level + 1 < parts_.size(); }

    // Descending words are inverted from kFirstValue up only, so a half
    // that is the same in every stored word may differ in the order words:
    // both halves count then.
    SortWords::Halves Varying(size_t level) const override {
        if (level >= parts_.size()) return SortWords::kLowVaries;
        return descending_ ? SortWords::kBothVary : parts_[level].Varying();
    }
    bool Narrow() const override {
        for (size_t level = 0; level < parts_.size(); ++level)
            if (Varying(level) == SortWords::kBothVary) return false;
        return true;
    }
    void FillNarrow(size_t level, WordHalf half, NarrowItem* first, NarrowItem* last) override {
        const SortWords* part = level < parts_.size() ? &parts_[level] : nullptr;
        const int shift = half == kHighHalf ? 32 : 0;
        for (NarrowItem* it = first; it != last; ++it) {
            const uint32_t row = it->Row();
            *it = NarrowItem{uint32_t(WordOf(part, row) >> shift), row | uint32_t(present_[row] != 0) << 31};
        }
    }

private:
    uint64_t WordOf(const SortWords* part, size_t row) const {
        uint64_t w = part != nullptr ? part->Get(row) : 0;
        return descending_ && w >= kFirstValue ? ~w : w;
    }

    std::vector<SortWords> parts_;
    std::vector<uint8_t> present_;
    bool descending_;
};

// The order a text key sorts by.
enum class TextScheme { kCodeUnits, kAsciiCollation, kCollationKeys };

// A text key: the texts of the rows, read where the rows keep them or kept
// in a copy, ordered by code unit or by collation.
class TextKeyOrder final : public KeyOrder {
public:
    TextKeyOrder(bool byCode, bool descending) : byCode_(byCode), descending_(descending) {}

    // Reads the texts in place: the rows' items of a text column in memory.
    void UseColumn(ItemSlot* const* rows, int column) {
        rows_ = rows;
        column_ = column;
    }
    // Keeps a copy of each row's text (a null text: no value).
    void KeepText(size_t row, const char16_t* text, size_t length) {
        if (starts_.size() <= row) {
            starts_.resize(row + 1, kNull);
            ends_.resize(row + 1, 0);
        }
        if (text == nullptr) return;
        starts_[row] = copies_.size();
        copies_.insert(copies_.end(), text, text + length);
        ends_[row] = copies_.size();
    }

    // Chooses the order's scheme once every text is known: from the texts
    // of every row, or only of the rows listed (the only ones sorted then).
    void Prepare(size_t rows, const std::vector<uint32_t>* only = nullptr) {
        if (rows_ == nullptr) {
            starts_.resize(rows, kNull);
            ends_.resize(rows, 0);
        }
        if (byCode_) {
            scheme_ = TextScheme::kCodeUnits;
            return;
        }
        auto each = [&](auto visit) {
            if (only != nullptr) {
                for (uint32_t r : *only) visit(size_t(r));
            } else {
                for (size_t r = 0; r < rows; ++r) visit(r);
            }
        };
        ascii_ = text16::AsciiCollationWeights();
        bool allAscii = ascii_ != nullptr;
        each([&](size_t r) {
            std::u16string_view t;
            if (allAscii && Text(r, &t)) allAscii = text16::IsPrintableAscii(t.data(), t.size());
        });
        if (allAscii) {
            scheme_ = TextScheme::kAsciiCollation;
            return;
        }
        // Texts beyond printable ASCII: collation keys, made once per row
        // (a row not listed has an empty one).
        scheme_ = TextScheme::kCollationKeys;
        std::vector<uint32_t> listed;
        if (only != nullptr) {
            listed = *only;
            std::sort(listed.begin(), listed.end());
        }
        keyStarts_.assign(rows + 1, 0);
        size_t next = 0;
        for (size_t r = 0; r < rows; ++r) {
            bool take = only == nullptr;
            if (!take && next < listed.size() && listed[next] == r) {
                take = true;
                ++next;
            }
            std::u16string_view t;
            if (take && Text(r, &t)) {
                const std::string key = text16::CollationKey(t);
                keys_.insert(keys_.end(), key.begin(), key.end());
            }
            keyStarts_[r + 1] = keys_.size();
        }
    }

    void Fill(size_t level, SortItem* first, SortItem* last) override {
        // The rows lie all over the heap: a row's block is asked for early,
        // and its text once the block has arrived.
        constexpr ptrdiff_t kAhead = 8;
        for (SortItem* it = first; it != last; ++it) {
            if (rows_ != nullptr && last - it > 2 * kAhead) __builtin_prefetch(rows_[it[2 * kAhead].Row()]);
            if (rows_ != nullptr && last - it > kAhead) {
                __builtin_prefetch(reinterpret_cast<const void*>(rows_[it[kAhead].Row()][column_] & ~kNarrowTextBit));
            }
            std::u16string_view t;
            bool present = Text(it->Row(), &t);
            it->SetPresent(present);
            uint64_t w = present ? Piece(it->Row(), t, level) : 0;
            it->SetWord(descending_ ? ~w : w);
        }
    }

    bool OrderOnly() const override { return true; }

    bool More(size_t level, const SortItem* first, const SortItem* last) override {
        for (const SortItem* it = first; it != last; ++it) {
            std::u16string_view t;
            if (Text(it->Row(), &t) && level + 1 < Pieces(it->Row(), t)) return true;
        }
        return false;
    }

    // Tells the rows' distinct texts apart by their code units: of[r] the
    // number of row r's text (kNoText for a null one), rows[d] a row of
    // text d. False when there are more than most of them (the rows are
    // then ranked by sorting them all).
    static constexpr uint32_t kNoText = ~uint32_t(0);
    bool Distinct(size_t count, size_t most, std::vector<uint32_t>* of, std::vector<uint32_t>* rows) const {
        of->assign(count, kNoText);
        rows->clear();
        std::vector<std::u16string> texts;
        std::vector<uint64_t> hashes;
        std::vector<uint32_t> slots(64, 0);  // 1 + a text's number; 0 free
        auto hashOf = [](std::u16string_view t) {
            uint64_t h = 0xCBF29CE484222325ull;
            for (char16_t c : t) h = (h ^ c) * 0x100000001B3ull;
            return h ^ (h >> 29);
        };
        uint32_t last = kNoText;
        for (size_t r = 0; r < count; ++r) {
            std::u16string_view t;
            if (!Text(r, &t)) continue;
            // Neighbours often share their text.
            if (last != kNoText && texts[last] == t) {
                (*of)[r] = last;
                continue;
            }
            const uint64_t h = hashOf(t);
            const size_t mask = slots.size() - 1;
            size_t at = size_t(h) & mask;
            while (slots[at] != 0 && !(hashes[slots[at] - 1] == h && texts[slots[at] - 1] == t)) {
                at = (at + 1) & mask;
            }
            if (slots[at] != 0) {
                last = slots[at] - 1;
            } else {
                if (texts.size() == most) return false;
                last = uint32_t(texts.size());
                texts.emplace_back(t);
                hashes.push_back(h);
                rows->push_back(uint32_t(r));
                slots[at] = last + 1;
                // At most half full: twice the room, every text in its new
                // place.
                if (2 * texts.size() > slots.size()) {
                    slots.assign(slots.size() * 2, 0);
                    const size_t wider = slots.size() - 1;
                    for (size_t d = 0; d < texts.size(); ++d) {
                        size_t k = size_t(hashes[d]) & wider;
                        while (slots[k] != 0) k = (k + 1) & wider;
                        slots[k] = uint32_t(d + 1);
                    }
                }
            }
            (*of)[r] = last;
        }
        return true;
    }

private:
    static constexpr size_t kNull = ~size_t(0);

    bool Text(size_t row, std::u16string_view* text) const {
        if (rows_ != nullptr) {
            const ItemSlot slot = rows_[row][column_];
            if (SlotIsNarrow(slot)) {
                // Widened into the order's own room: each text is used
                // before the next one is read.
                const size_t n = NarrowTextLength(slot);
                if (wide_.size() < n + 1) wide_.resize(n + 1);
                *text = std::u16string_view(wide_.data(), WidenNarrowText(slot, wide_.data()));
                return true;
            }
            auto* s = reinterpret_cast<const char16_t*>(slot);
            if (s == nullptr) return false;
            *text = std::u16string_view(s, text16::Length(s));
            return true;
        }
        if (starts_[row] == kNull) return false;
        *text = std::u16string_view(copies_.data() + starts_[row], ends_[row] - starts_[row]);
        return true;
    }

    uint64_t Piece(size_t row, std::u16string_view t, size_t level) const {
        switch (scheme_) {
        case TextScheme::kCodeUnits: return text16::CodeUnitPiece(t.data(), t.size(), level);
        case TextScheme::kAsciiCollation: return text16::AsciiCollationPiece(*ascii_, t.data(), t.size(), level);
        case TextScheme::kCollationKeys:
            return text16::BytePiece(keys_.data() + keyStarts_[row], keyStarts_[row + 1] - keyStarts_[row], level);
        }
        return 0;
    }

    size_t Pieces(size_t row, std::u16string_view t) const {
        switch (scheme_) {
        case TextScheme::kCodeUnits: return text16::CodeUnitPieces(t.size());
        case TextScheme::kAsciiCollation: return text16::AsciiCollationPieces(t.size());
        case TextScheme::kCollationKeys: return text16::BytePieces(keyStarts_[row + 1] - keyStarts_[row]);
        }
        return 1;
    }

    bool byCode_;
    bool descending_;
    TextScheme scheme_ = TextScheme::kCodeUnits;
    const text16::AsciiCollation* ascii_ = nullptr;
    ItemSlot* const* rows_ = nullptr;
    int column_ = 0;
    std::vector<char16_t> copies_;
    mutable std::vector<char16_t> wide_;  // the last narrow text read
    std::vector<size_t> starts_, ends_;
    std::vector<uint8_t> keys_;
    std::vector<size_t> keyStarts_;
};

// The sort key opcode for a holder that is a single column reference, 0
// when the holder has another shape.
int FastKeyOpcode(const TableData* table, const AttrExpr* holder) {
    const ExprNode* tree = holder->tree;
    if (tree == nullptr) return 0;
    int op = tree->opcode;
    if (op != opColumnNumber && op != opColumnString && op != opColumnDate && op != opColumnTime &&
        op != opColumnDateTime && op != opColumnDecimal) {
        return 0;
    }
    auto* ref = static_cast<const ExprColumnRef*>(tree);
    if (ref->original != 0 || ref->rowOffset != 0 || ref->column < 1 || ref->column >= table->slotCount) return 0;
    bool dateRef = op == opColumnDate || op == opColumnTime || op == opColumnDateTime;
    switch (holder->opcode) {
    case opHolderNumber:
        if (op != opColumnNumber) return 0;
        switch (table->columns[ref->column].type) {
        case 2: return 219;
        case 10: return 224;
        case 12: return 225;
        case 11: return 226;
        case 13: return 227;
        default: return 0;
        }
    case opHolderString: return op == opColumnString ? 220 : 0;
    case opHolderDateTime: return dateRef ? 221 : 0;
    case opHolderDate: return dateRef ? 222 : 0;
    case opHolderTime: return dateRef ? 223 : 0;
    case opHolderDecimal: return op == opColumnDecimal ? 224 : 0;
    default: return 0;
    }
}

// Ranks of the present decimals of a key: the null decimal first, then by
// value; equal values share a rank.
void RankDecimals(std::vector<std::pair<shDecimal, uint32_t>>& values, SortWords& words) {
    auto compare = [](const shDecimal& a, const shDecimal& b) {
        bool an = shDecimalIsNull(a), bn = shDecimalIsNull(b);
        if (an || bn) return an == bn ? 0 : an ? -1 : 1;
        return shDecimalCompare(a, b);
    };
    std::stable_sort(values.begin(), values.end(),
                     [&](const auto& a, const auto& b) { return compare(a.first, b.first) < 0; });
    uint64_t rank = kFirstValue;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && compare(values[i - 1].first, values[i].first) != 0) ++rank;
        words.Set(values[i].second, rank);
    }
}

// The text column a key reads in place, or 0: a plain reference to a text
// column of a report whose items are in memory (not criteria texts).
int InPlaceTextColumn(LXInstance* instance, int opcode, const ExprNode* column) {
    if (opcode != 220 || column == nullptr || instance->Flag2(lxFlag2QueryMode)) return 0;
    const TableData* owner = ItemOwnerTable(instance);
    auto* ref = static_cast<const ExprColumnRef*>(column);
    if (owner == nullptr || owner->itemStoreMode != 0 || ref->column >= owner->slotCount) return 0;
    int type = owner->columns[ref->column].type;
    return type == itemString || type == itemTimestamp ? ref->column : 0;
}

// The order of one key over count rows; null for a key that cannot be
// compared (it then compares equal for every row).
std::unique_ptr<KeyOrder> MakeKeyOrder(LXInstance* instance, TableData* table, AttrExpr* holder, bool byCode,
                                       bool descending, ItemSlot* const* rows, int32_t count, bool prepare = true) {
    ExprSortKey fast{};
    int opcode = FastKeyOpcode(table, holder);
    if (opcode != 0) {
        fast.opcode = int16_t(opcode);
        fast.column = holder->tree;
    }
    const ExprNode* node = opcode != 0 ? static_cast<const ExprNode*>(&fast) : holder;
    const size_t n = size_t(count);
    if (int column = InPlaceTextColumn(instance, opcode, fast.column)) {
        auto text = std::make_unique<TextKeyOrder>(byCode, descending);
        text->UseColumn(rows, column);
        if (prepare) text->Prepare(n);
        return text;
    }
    bool isText = opcode == 220 || (opcode == 0 && (holder->opcode == opHolderString ||
                                                    holder->opcode == opHolderFormat));
    if (isText) {
        auto text = std::make_unique<TextKeyOrder>(byCode, descending);
        bool read = ReadRowKeys(instance, table, node, rows, count, [&](int32_t i, const RowKeyValue& v) {
            text->KeepText(size_t(i), v.isNull ? nullptr : v.text.data(), v.text.size());
        });
        if (!read) return nullptr;
        if (prepare) text->Prepare(n);
        return text;
    }
    auto words = std::make_unique<WordKeyOrder>(n, descending);
    std::vector<std::pair<shDecimal, uint32_t>> decimals;
    bool read = ReadRowKeys(instance, table, node, rows, count, [&](int32_t i, const RowKeyValue& v) {
        if (v.isNull) return;
        words->SetPresent(size_t(i));
        SortWords& first = words->Part(0);
        switch (v.kind) {
        case RowKeyValue::kNumber: first.Set(size_t(i), NumberWord(v.number)); break;
        case RowKeyValue::kInteger: first.Set(size_t(i), uint64_t(v.integer) ^ kSignBit); break;
        case RowKeyValue::kDate: first.Set(size_t(i), DateWord(v.dateTime)); break;
        case RowKeyValue::kTime: first.Set(size_t(i), TimeWord(v.dateTime)); break;
        case RowKeyValue::kDateTime:
            first.Set(size_t(i), DateWord(v.dateTime));
            words->Part(1).Set(size_t(i), TimeWord(v.dateTime));
            break;
        case RowKeyValue::kDecimal: decimals.emplace_back(v.decimal, uint32_t(i)); break;
        case RowKeyValue::kText: break;
        }
    });
    if (!read) return nullptr;
    if (!decimals.empty()) RankDecimals(decimals, words->Part(0));
    return words;
}

// A key that compares equal for every row.
class EqualKey final : public KeyOrder {
public:
    void Fill(size_t, SortItem* first, SortItem* last) override {
        for (SortItem* it = first; it != last; ++it) {
            it->SetPresent(true);
            it->SetWord(0);
        }
    }
    bool More(size_t, const SortItem*, const SortItem*) override { return false; }
    SortWords::Halves Varying(size_t) const override { return SortWords::kLowVaries; }
    bool Narrow() const override { return true; }
};

// Makes the order of key k when the sort first needs it; null for a key
// that cannot be compared (it compares equal for every row).
using KeyMaker = std::function<std::unique_ptr<KeyOrder>(size_t)>;

// Sorts the items by the keys in turn: each range of items equal so far is
// ordered by the key's next level, then by the next key; items equal on
// every key stay in their previous order. groupStarts (when given, one entry
// per item) gets 1 where a run of items equal on every key begins. A null
// key is made by make when first needed (only rows tied on the keys before
// it need it), and a key no range can reach any more is let go, so that
// one key's words are held at a time when the keys before it leave no ties.
// Narrow items take a level's words a half at a time: the half that varies,
// or the high half and then, for rows equal on it, the low half.
template <class Item>
void SortItems(std::vector<Item>& items, std::vector<std::unique_ptr<KeyOrder>>& keys,
               std::vector<uint8_t>* groupStarts = nullptr, const KeyMaker& make = nullptr) {
    constexpr bool kNarrow = std::is_same_v<Item, NarrowItem>;
    struct Range {
        size_t begin, end, key, level;
        WordHalf half;  // narrow items only
    };
    std::vector<Range> work;
    if (groupStarts != nullptr) groupStarts->assign(items.size(), 0);
    if (keys.empty() || items.size() <= 1) {
        if (groupStarts != nullptr && !items.empty()) (*groupStarts)[0] = 1;
        return;
    }
    std::vector<size_t> pending(keys.size(), 0);  // ranges waiting per key
    size_t settled = 0;                            // keys before it are let go
    auto push = [&](const Range& r) {
        work.push_back(r);
        ++pending[r.key];
    };
    push({0, items.size(), 0, 0, kHighHalf});
    while (!work.empty()) {
        Range r = work.back();
        work.pop_back();
        --pending[r.key];
        if (keys[r.key] == nullptr) {
            if (make) keys[r.key] = make(r.key);
            if (keys[r.key] == nullptr) keys[r.key] = std::make_unique<EqualKey>();
        }
        KeyOrder& key = *keys[r.key];
        Item* first = items.data() + r.begin;
        Item* last = items.data() + r.end;
        bool lowHalfNext = false;  // rows equal on the high half go on to the low half
        if constexpr (kNarrow) {
            SortWords::Halves varying = key.Varying(r.level);
            if (r.half == kHighHalf && varying == SortWords::kLowVaries) r.half = kLowHalf;
            lowHalfNext = r.half == kHighHalf && varying == SortWords::kBothVary;
            key.FillNarrow(r.level, r.half, first, last);
        } else {
            key.Fill(r.level, first, last);
        }
        std::sort(first, last, [](const Item& a, const Item& b) { return ItemLess(a, b); });
        for (size_t b = r.begin; b < r.end;) {
            size_t e = b + 1;
            while (e < r.end && SameKey(items[b], items[e])) ++e;
            bool more = false;
            if (e - b > 1 && items[b].Present()) {
                if constexpr (kNarrow) {
                    more = lowHalfNext || key.MoreNarrow(r.level, &items[b], items.data() + e);
                } else {
                    more = key.More(r.level, &items[b], items.data() + e);
                }
            }
            if (more && lowHalfNext) {
                push({b, e, r.key, r.level, kLowHalf});
            } else if (more) {
                push({b, e, r.key, r.level + 1, kHighHalf});
            } else if (e - b > 1 && r.key + 1 < keys.size()) {
                push({b, e, r.key + 1, 0, kHighHalf});
            } else if (groupStarts != nullptr) {
                (*groupStarts)[b] = 1;
            }
            b = e;
        }
        // Ranges of a key come only from ranges of that key or the one
        // before it: once none waits for it or any key before it, it is
        // not filled again.
        while (settled < keys.size() && pending[settled] == 0) keys[settled++].reset();
    }
}

std::vector<SortItem> FirstItems(size_t count) {
    std::vector<SortItem> items(count);
    for (size_t i = 0; i < count; ++i) items[i] = SortItem{0, 0, uint32_t(i) | 0x80000000u};
    return items;
}

// Puts rows[items[i].row] at i: the rows are gathered in their new order
// into the items' words, then written back (the items are used up).
void PermuteRows(ItemSlot** rows, std::vector<SortItem>& items) {
    constexpr size_t kAhead = 16;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&rows[items[i + kAhead].Row()]);
        items[i].SetWord(reinterpret_cast<uintptr_t>(rows[items[i].Row()]));
    }
    for (size_t i = 0; i < n; ++i) rows[i] = reinterpret_cast<ItemSlot*>(uintptr_t(items[i].Word()));
}

// The same for narrow items: each item becomes the row pointer it stands
// for, then the pointers are written back.
void PermuteRows(ItemSlot** rows, std::vector<NarrowItem>& items) {
    constexpr size_t kAhead = 16;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&rows[items[i + kAhead].Row()]);
        ItemSlot* row = rows[items[i].Row()];
        std::memcpy(&items[i], &row, sizeof row);
    }
    for (size_t i = 0; i < n; ++i) std::memcpy(&rows[i], &items[i], sizeof(ItemSlot*));
}

// Words given from outside, one part per level, compared as they are.
class GivenWords final : public KeyOrder {
public:
    explicit GivenWords(std::vector<std::vector<uint64_t>>& parts) : parts_(parts) {}
    void Fill(size_t level, SortItem* first, SortItem* last) override {
        for (SortItem* it = first; it != last; ++it) it->SetWord(parts_[level][it->Row()]);
    }
    bool More(size_t level, const SortItem*, const SortItem*) override { return level + 1 < parts_.size(); }

private:
    std::vector<std::vector<uint64_t>>& parts_;
};

}  // namespace

namespace {

// The ranks of a text key's distinct texts when there are at most most of
// them: textOf[r] the number of row r's text (kNoText for null), rankOf[d]
// the rank of text d, from kFirstValue up in the key's order (texts the
// order holds equal share one). The key is prepared for one row of each
// text, which alone is sorted. False when there are more texts (nothing is
// prepared).
bool RankFewTexts(std::unique_ptr<KeyOrder>& key, size_t count, size_t most, std::vector<uint32_t>* textOf,
                  std::vector<uint64_t>* rankOf) {
    auto& text = static_cast<TextKeyOrder&>(*key);
    std::vector<uint32_t> firstRows;
    if (!text.Distinct(count, most, textOf, &firstRows)) return false;
    text.Prepare(count, &firstRows);
    std::vector<SortItem> items(firstRows.size());
    for (size_t d = 0; d < firstRows.size(); ++d) items[d] = SortItem{0, 0, firstRows[d] | 0x80000000u};
    // The key goes through the sort and comes back.
    std::vector<std::unique_ptr<KeyOrder>> keys;
    keys.push_back(std::move(key));
    std::vector<uint8_t> starts;
    SortItems(items, keys, &starts);
    key = std::move(keys.front());
    rankOf->assign(firstRows.size(), 0);
    uint64_t rank = kFirstValue - 1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (starts[i] != 0) ++rank;
        (*rankOf)[(*textOf)[items[i].Row()]] = rank;
    }
    return true;
}

}  // namespace

bool ReadKeyOrderWords(LXInstance* instance, TableData* table, AttrExpr* holder, bool byCode, ItemSlot* const* rows,
                       int32_t count, std::vector<std::vector<uint64_t>>& parts) {
    if (instance == nullptr || table == nullptr || holder == nullptr || count < 0) return false;
    // A text key is prepared for the rows it sorts (below).
    std::unique_ptr<KeyOrder> key = MakeKeyOrder(instance, table, holder, byCode, false, rows, count, false);
    if (key == nullptr) return false;
    const size_t n = size_t(count);
    if (!key->OrderOnly()) {
        // The key's own words, a part per level, read through items a
        // stretch of rows at a time (the words depend on the row alone).
        constexpr size_t kStretch = 4096;
        std::vector<SortItem> items(std::min(n, kStretch));
        for (size_t level = 0;; ++level) {
            std::vector<uint64_t> words(n);
            for (size_t from = 0; from < n; from += kStretch) {
                const size_t to = std::min(n, from + kStretch);
                for (size_t i = from; i < to; ++i) items[i - from] = SortItem{0, 0, uint32_t(i) | 0x80000000u};
                key->Fill(level, items.data(), items.data() + (to - from));
                for (size_t i = 0; i < to - from; ++i)
                    words[items[i].Row()] = items[i].Present() ? items[i].Word() : 0;
            }
            parts.push_back(std::move(words));
            if (n == 0 || !key->More(level, items.data(), items.data() + items.size())) return true;
        }
    }
    // Texts become their rank among the key's distinct texts: when they are
    // few (a chart's categories), each is ranked once.
    std::vector<uint32_t> textOf;
    std::vector<uint64_t> rankOf;
    std::vector<uint64_t> words(n, 0);
    if (RankFewTexts(key, n, n / 8 + 64, &textOf, &rankOf)) {
        for (size_t r = 0; r < n; ++r) {
            if (textOf[r] != TextKeyOrder::kNoText) words[r] = rankOf[textOf[r]];
        }
        parts.push_back(std::move(words));
        return true;
    }
    static_cast<TextKeyOrder&>(*key).Prepare(n);
    std::vector<SortItem> items = FirstItems(n);
    std::vector<std::unique_ptr<KeyOrder>> keys;
    keys.push_back(std::move(key));
    std::vector<uint8_t> starts;
    SortItems(items, keys, &starts);
    uint64_t rank = kFirstValue - 1;
    for (size_t i = 0; i < n; ++i) {
        if (starts[i] != 0) ++rank;
        if (items[i].Present()) words[items[i].Row()] = rank;
    }
    parts.push_back(std::move(words));
    return true;
}

std::vector<uint32_t> StableOrderByWords(std::vector<std::vector<uint64_t>>& parts, size_t count) {
    std::vector<SortItem> items = FirstItems(count);
    if (!parts.empty()) {
        std::vector<std::unique_ptr<KeyOrder>> keys;
        keys.push_back(std::make_unique<GivenWords>(parts));
        SortItems(items, keys);
    }
    parts.clear();
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = items[i].Row();
    return order;
}

namespace {

// A key's value as grouping tells values apart: absent (null), or present
// with its order words (the second is a date-time's time, else 0).
struct GroupKey {
    uint64_t first = 0;
    uint64_t second = 0;
    bool present = false;
    bool operator==(const GroupKey&) const = default;
};

bool GroupKeyLess(const GroupKey& a, const GroupKey& b) {
    if (a.present != b.present) return !a.present;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
}

// The groups of the distinct keys met so far, numbered from 0 in the order
// they were met, found by open addressing (the table at most half full).
class GroupTable {
public:
    explicit GroupTable(size_t most) : most_(most), slots_(64, 0) {}

    // The group of a key, made when new; -1 when a new group would be one
    // too many.
    int32_t Find(const GroupKey& key) {
        size_t mask = slots_.size() - 1;
        size_t at = Hash(key) & mask;
        for (; slots_[at] != 0; at = (at + 1) & mask) {
            if (keys_[slots_[at] - 1] == key) return int32_t(slots_[at] - 1);
        }
        if (keys_.size() == most_) return -1;
        keys_.push_back(key);
        slots_[at] = uint32_t(keys_.size());
        if (2 * keys_.size() > slots_.size()) Rehash();
        return int32_t(keys_.size() - 1);
    }
    const std::vector<GroupKey>& keys() const { return keys_; }

private:
    // Every bit of the words counts (a number's word may differ in its high
    // bits only).
    static size_t Hash(const GroupKey& key) {
        uint64_t h = key.first ^ (key.second * 0x9E3779B97F4A7C15ull) ^ uint64_t(key.present);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return size_t(h ^ (h >> 33));
    }
    void Rehash() {
        std::vector<uint32_t> slots(slots_.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (size_t g = 0; g < keys_.size(); ++g) {
            size_t at = Hash(keys_[g]) & mask;
            while (slots[at] != 0) at = (at + 1) & mask;
            slots[at] = uint32_t(g + 1);
        }
        slots_.swap(slots);
    }

    size_t most_;
    std::vector<uint32_t> slots_;  // group + 1; 0: empty
    std::vector<GroupKey> keys_;
};

}  // namespace

namespace {

// Writes the rows to grouped group after group, each group's rows in their
// order: the group of row i is groupOf[i], and order lists the groups in
// the order they are written (empty ones left out of ends).
template <class Group>
void LayOutGroups(ItemSlot* const* rows, size_t count, const std::vector<Group>& groupOf,
                  const std::vector<uint32_t>& order, ItemSlot** grouped, std::vector<int32_t>* ends) {
    std::vector<uint32_t> start(order.size(), 0);
    for (size_t i = 0; i < count; ++i) ++start[groupOf[i]];
    ends->clear();
    ends->reserve(order.size());
    uint32_t at = 0;
    for (uint32_t g : order) {
        const uint32_t size = start[g];
        start[g] = at;
        at += size;
        if (size > 0) ends->push_back(int32_t(at));
    }
    for (size_t i = 0; i < count; ++i) grouped[start[groupOf[i]]++] = rows[i];
}

// GroupRowsByKey of a text key: the rows told apart by their texts, and only
// one row of each text sorted (texts the order holds equal share a group).
bool GroupRowsByText(LXInstance* instance, TableData* table, AttrExpr* holder, ItemSlot* const* rows,
                     int32_t count, size_t most, ItemSlot** grouped, std::vector<int32_t>* ends) {
    std::unique_ptr<KeyOrder> key = MakeKeyOrder(instance, table, holder, false, false, rows, count, false);
    if (key == nullptr || !key->OrderOnly()) return false;
    const size_t n = size_t(count);
    std::vector<uint32_t> textOf;
    std::vector<uint64_t> rankOf;
    if (!RankFewTexts(key, n, most, &textOf, &rankOf)) return false;
    // Group 0 the null texts', then a group per rank.
    std::vector<uint32_t> groupOf(n, 0);
    uint64_t highest = kFirstValue - 1;
    for (uint64_t rank : rankOf) highest = std::max(highest, rank);
    for (size_t r = 0; r < n; ++r) {
        if (textOf[r] != TextKeyOrder::kNoText) groupOf[r] = uint32_t(rankOf[textOf[r]] - kFirstValue + 1);
    }
    std::vector<uint32_t> order(size_t(highest - kFirstValue + 2));
    for (size_t g = 0; g < order.size(); ++g) order[g] = uint32_t(g);
    LayOutGroups(rows, n, groupOf, order, grouped, ends);
    return true;
}

}  // namespace

bool GroupRowsByKey(LXInstance* instance, TableData* table, AttrExpr* holder, ItemSlot* const* rows, int32_t count,
                    ItemSlot** grouped, std::vector<int32_t>* ends) {
    if (instance == nullptr || table == nullptr || holder == nullptr || rows == nullptr || grouped == nullptr ||
        ends == nullptr || count <= 0) {
        return false;
    }
    const size_t n = size_t(count);
    ExprSortKey fast{};
    const int opcode = FastKeyOpcode(table, holder);
    if (opcode != 0) {
        fast.opcode = int16_t(opcode);
        fast.column = holder->tree;
    }
    const size_t most = std::min<size_t>(n / 8 + 64, size_t(UINT16_MAX) + 1);
    if (opcode == 220 || holder->opcode == opHolderString || holder->opcode == opHolderFormat) {
        return GroupRowsByText(instance, table, holder, rows, count, most, grouped, ends);
    }
    // Decimals are ordered by rank, not by a word of their own.
    if (opcode == 224 || holder->opcode == opHolderDecimal) return false;
    const ExprNode* node = opcode != 0 ? static_cast<const ExprNode*>(&fast) : holder;
    GroupTable groups(most);
    std::vector<uint16_t> groupOf(n);
    std::vector<uint32_t> sizes;
    bool usable = true;
    GroupKey last;
    int32_t lastGroup = -1;
    bool read = ReadRowKeys(instance, table, node, rows, count, [&](int32_t i, const RowKeyValue& v) {
        if (!usable) return;
        GroupKey key;
        if (!v.isNull) {
            key.present = true;
            switch (v.kind) {
            case RowKeyValue::kNumber: key.first = NumberWord(v.number); break;
            case RowKeyValue::kInteger: key.first = uint64_t(v.integer) ^ kSignBit; break;
            case RowKeyValue::kDate: key.first = DateWord(v.dateTime); break;
            case RowKeyValue::kTime: key.first = TimeWord(v.dateTime); break;
            case RowKeyValue::kDateTime:
                key.first = DateWord(v.dateTime);
                key.second = TimeWord(v.dateTime);
                break;
            case RowKeyValue::kDecimal:
            case RowKeyValue::kText: usable = false; return;
            }
        }
        // Neighbours often share their key.
        if (lastGroup < 0 || !(key == last)) {
            lastGroup = groups.Find(key);
            last = key;
            if (lastGroup < 0) {
                usable = false;
                return;
            }
            if (size_t(lastGroup) == sizes.size()) sizes.push_back(0);
        }
        groupOf[size_t(i)] = uint16_t(lastGroup);
        ++sizes[size_t(lastGroup)];
    });
    if (!read || !usable) return false;
    const std::vector<GroupKey>& keys = groups.keys();
    std::vector<uint32_t> byKey(keys.size());
    for (size_t g = 0; g < byKey.size(); ++g) byKey[g] = uint32_t(g);
    std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return GroupKeyLess(keys[a], keys[b]); });
    LayOutGroups(rows, n, groupOf, byKey, grouped, ends);
    return true;
}

int SortRowsByKeys(LXInstance* instance, TableData* table, ItemSlot** rows, int32_t count, ExprSortList* list) {
    if (instance == nullptr || table == nullptr || rows == nullptr || count <= 0 || list == nullptr ||
        list->count == 0) {
        return 0;
    }
    ExprSortEntry* entries = ExprSortEntries(list);
    std::vector<const ExprSortEntry*> given;
    for (uint16_t i = 0; i < list->count; ++i)
        if (entries[i].key != nullptr) given.push_back(&entries[i]);
    if (given.empty()) return 0;
    // Each key's words are read when the sort first needs them, and go when
    // it is done with them.
    auto make = [&](size_t k) {
        AttrExpr* holder = given[k]->key;
        uint8_t direction = given[k]->direction;
        bool byCode = direction == 2 || direction == 3;
        bool descending = direction == 1 || direction == 3;
        // A key the comparison does not know compares equal for every row.
        MatchPass pass("sort", holder->text);
        return MakeKeyOrder(instance, table, holder, byCode, descending, rows, count);
    };
    std::vector<std::unique_ptr<KeyOrder>> keys(given.size());
    if (count == 1) return 1;
    // The first key is needed by every row: when its words differ in one
    // half only, the rows go through the sort as eight-byte items (later
    // keys are then taken a half word at a time where they need both).
    keys[0] = make(0);
    if (keys[0] == nullptr) keys[0] = std::make_unique<EqualKey>();
    if (keys[0]->Narrow()) {
        std::vector<NarrowItem> items(static_cast<size_t>(count));
        for (size_t i = 0; i < items.size(); ++i) items[i] = NarrowItem{0, uint32_t(i) | 0x80000000u};
        SortItems(items, keys, nullptr, make);
        keys.clear();
        PermuteRows(rows, items);
        return 1;
    }
    std::vector<SortItem> items = FirstItems(size_t(count));
    SortItems(items, keys, nullptr, make);
    keys.clear();
    PermuteRows(rows, items);
    return 1;
}

int SortPrimaryRows(LXInstance* instance, const char16_t* sortText) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return 0;
    if (sortText != nullptr && SetSortSpec(instance, sortText) != 1) return 0;
    LXDataBuffer* primary = table->primaryBuffer;
    if (table->sort == nullptr || primary == nullptr || primary->rowCount == 0) return 0;
    if (SortRowsByKeys(instance, table, primary->rows, primary->rowCount, table->sort) == 0) return 0;
    ++table->dataGeneration;
    RenumberBlobRows(table, primary);
    return 1;
}

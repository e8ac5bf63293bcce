// Sorting the primary buffer by the table's sort keys: each row's keys are
// read once, the row order is sorted by them (stable), and the rows are
// reordered by moving their pointers; the filter and delete buffers keep
// their order.
#include "data/row_sort.h"

#include "data/buffer.h"
#include "data/data_services.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One key as the sort reads it: a plain column reference of the current row
// reads the rows' stored items directly (a sort key node), anything else
// evaluates the holder for each row.
struct PreparedKey {
    ExprSortKey fast;
    const ExprNode* node;
    bool byCode;
    bool descending;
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

std::vector<PreparedKey> PrepareKeys(const TableData* table, ExprSortList* list) {
    std::vector<PreparedKey> keys;
    ExprSortEntry* entries = ExprSortEntries(list);
    for (uint16_t i = 0; i < list->count; ++i) {
        AttrExpr* holder = entries[i].key;
        if (holder == nullptr) continue;
        PreparedKey key{};
        uint8_t direction = entries[i].direction;
        key.byCode = direction == 2 || direction == 3;
        key.descending = direction == 1 || direction == 3;
        int fast = FastKeyOpcode(table, holder);
        if (fast != 0) {
            key.fast.opcode = int16_t(fast);
            key.fast.column = holder->tree;
        }
        key.node = holder;
        keys.push_back(key);
    }
    return keys;
}

// Each key is read once per row and turned into one or two words per row
// (a date-time key has a date word and a time word) that compare as
// unsigned numbers the way CompareRowsByExpr compares the values: 0 for a
// null, which comes first in both directions; 1 for a null date or time
// part of a present value, also first in both directions; a descending key
// inverts its other words. Strings and decimals become their rank among the
// key's distinct values.
using Words = std::vector<uint64_t>;

constexpr uint64_t kSignBit = uint64_t(1) << 63;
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

// Ranks of the distinct texts of a key: texts that compare equal share one.
class TextRanks {
public:
    explicit TextRanks(bool byCode) : byCode_(byCode) {}

    // The id of a text (stored on first sight).
    uint32_t Id(std::u16string_view text) {
        auto found = ids_.find(text);
        if (found != ids_.end()) return found->second;
        texts_.emplace_back(text);
        auto id = uint32_t(texts_.size() - 1);
        ids_.emplace(texts_.back(), id);
        return id;
    }

    // Rank of each id, from 0, in the key's string order.
    std::vector<uint32_t> Ranks() const {
        size_t n = texts_.size();
        std::vector<uint32_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
        std::vector<uint32_t> rank(n);
        if (byCode_) {
            auto less = [&](uint32_t a, uint32_t b) { return texts_[a] < texts_[b]; };
            std::sort(order.begin(), order.end(), less);
            AssignRanks(order, rank, [&](uint32_t a, uint32_t b) { return texts_[a] == texts_[b]; });
        } else {
            std::vector<std::string> keys(n);
            for (size_t i = 0; i < n; ++i) keys[i] = text16::CollationKey(texts_[i]);
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
            AssignRanks(order, rank, [&](uint32_t a, uint32_t b) { return keys[a] == keys[b]; });
        }
        return rank;
    }

private:
    template <typename Equal>
    static void AssignRanks(const std::vector<uint32_t>& order, std::vector<uint32_t>& rank, Equal equal) {
        uint32_t r = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && !equal(order[i - 1], order[i])) ++r;
            rank[order[i]] = r;
        }
    }

    bool byCode_;
    std::deque<std::u16string> texts_;
    std::unordered_map<std::u16string_view, uint32_t> ids_;
};

// Ranks of the present decimals of a key (words of absent values stay 0):
// the null decimal first, then by value; equal values share a rank.
void RankDecimals(std::vector<std::pair<shDecimal, uint32_t>>& values, Words& words) {
    auto compare = [](const shDecimal& a, const shDecimal& b) {
        bool an = shDecimalIsNull(a), bn = shDecimalIsNull(b);
        if (an || bn) return an == bn ? 0 : an ? -1 : 1;
        return shDecimalCompare(a, b);
    };
    std::sort(values.begin(), values.end(),
              [&](const auto& a, const auto& b) { return compare(a.first, b.first) < 0; });
    uint64_t rank = kFirstValue;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && compare(values[i - 1].first, values[i].first) != 0) ++rank;
        words[values[i].second] = rank;
    }
}

// The words of one key for every row: one part, or two for a date-time.
bool KeyWords(LXInstance* instance, TableData* table, const PreparedKey& key, ItemSlot* const* rows, int32_t count,
              std::vector<Words>& parts) {
    const size_t n = size_t(count);
    Words first(n, 0), second;
    bool twoParts = false;
    TextRanks texts(key.byCode);
    std::vector<std::pair<shDecimal, uint32_t>> decimals;
    bool hasText = false;
    const ExprNode* node = key.fast.opcode != 0 ? &key.fast : key.node;
    bool read = ReadRowKeys(instance, table, node, rows, count, [&](int32_t i, const RowKeyValue& v) {
        if (v.kind == RowKeyValue::kDateTime && !twoParts) {
            twoParts = true;
            second.assign(n, 0);
        }
        if (v.isNull) return;
        switch (v.kind) {
        case RowKeyValue::kNumber: first[size_t(i)] = NumberWord(v.number); break;
        case RowKeyValue::kInteger: first[size_t(i)] = uint64_t(v.integer) ^ kSignBit; break;
        case RowKeyValue::kText:
            hasText = true;
            first[size_t(i)] = kFirstValue + texts.Id(v.text);
            break;
        case RowKeyValue::kDate: first[size_t(i)] = DateWord(v.dateTime); break;
        case RowKeyValue::kTime: first[size_t(i)] = TimeWord(v.dateTime); break;
        case RowKeyValue::kDateTime:
            first[size_t(i)] = DateWord(v.dateTime);
            second[size_t(i)] = TimeWord(v.dateTime);
            break;
        case RowKeyValue::kDecimal: decimals.emplace_back(v.decimal, uint32_t(i)); break;
        }
    });
    if (!read) return false;
    if (hasText) {
        std::vector<uint32_t> rank = texts.Ranks();
        for (uint64_t& w : first) {
            if (w >= kFirstValue) w = kFirstValue + rank[size_t(w - kFirstValue)];
        }
    }
    if (!decimals.empty()) RankDecimals(decimals, first);
    parts.push_back(std::move(first));
    if (twoParts) parts.push_back(std::move(second));
    if (key.descending) {
        for (size_t p = parts.size() - (twoParts ? 2 : 1); p < parts.size(); ++p) {
            for (uint64_t& w : parts[p]) {
                if (w >= kFirstValue) w = ~w;
            }
        }
    }
    return true;
}

// The row order sorted by the words, last part first, so that each earlier
// part decides and equal rows keep their order. Each part is a
// least-significant-digit radix sort over 8-bit digits (stable, linear);
// digits that are the same in every row are skipped. The parts are used up.
std::vector<uint32_t> SortedOrder(std::vector<Words>& parts, size_t n) {
    constexpr int kDigitBits = 8;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    constexpr int kDigits = 64 / kDigitBits;
    std::vector<uint32_t> order(n), next(n);
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
    std::vector<uint64_t> keys, nextKeys(n);
    std::vector<uint32_t> counts(kBuckets * kDigits);
    bool first = true;
    while (!parts.empty()) {
        // The words in the current row order (the first part's are in it).
        if (first) {
            keys = std::move(parts.back());
            first = false;
        } else {
            const Words& words = parts.back();
            for (size_t i = 0; i < n; ++i) keys[i] = words[order[i]];
        }
        parts.pop_back();
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i < n; ++i) {
            uint64_t w = keys[i];
            for (int d = 0; d < kDigits; ++d) ++counts[size_t(d) * kBuckets + ((w >> (d * kDigitBits)) & (kBuckets - 1))];
        }
        for (int d = 0; d < kDigits; ++d) {
            uint32_t* count = &counts[size_t(d) * kBuckets];
            if (count[(keys[0] >> (d * kDigitBits)) & (kBuckets - 1)] == n) continue;  // every row has this digit
            uint32_t sum = 0;
            for (size_t b = 0; b < kBuckets; ++b) {
                uint32_t c = count[b];
                count[b] = sum;
                sum += c;
            }
            for (size_t i = 0; i < n; ++i) {
                uint32_t at = count[(keys[i] >> (d * kDigitBits)) & (kBuckets - 1)]++;
                next[at] = order[i];
                nextKeys[at] = keys[i];
            }
            order.swap(next);
            keys.swap(nextKeys);
        }
    }
    return order;
}

// Puts rows[order[i]] at i, following the permutation's cycles in place
// (order is used up).
void PermuteRows(ItemSlot** rows, std::vector<uint32_t>& order) {
    for (uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
        ItemSlot* held = rows[i];
        uint32_t at = i;
        while (order[at] != i) {
            uint32_t from = order[at];
            rows[at] = rows[from];
            order[at] = at;
            at = from;
        }
        rows[at] = held;
        order[at] = at;
    }
}

}  // namespace

bool ReadKeyOrderWords(LXInstance* instance, TableData* table, AttrExpr* holder, bool byCode, ItemSlot* const* rows,
                       int32_t count, std::vector<std::vector<uint64_t>>& parts) {
    if (instance == nullptr || table == nullptr || holder == nullptr || count < 0) return false;
    PreparedKey key{};
    key.byCode = byCode;
    int fast = FastKeyOpcode(table, holder);
    if (fast != 0) {
        key.fast.opcode = int16_t(fast);
        key.fast.column = holder->tree;
    }
    key.node = holder;
    return KeyWords(instance, table, key, rows, count, parts);
}

std::vector<uint32_t> StableOrderByWords(std::vector<std::vector<uint64_t>>& parts, size_t count) {
    if (parts.empty() || count == 0) {
        std::vector<uint32_t> order(count);
        for (size_t i = 0; i < count; ++i) order[i] = uint32_t(i);
        parts.clear();
        return order;
    }
    return SortedOrder(parts, count);
}

int SortRowsByKeys(LXInstance* instance, TableData* table, ItemSlot** rows, int32_t count, ExprSortList* list) {
    if (instance == nullptr || table == nullptr || rows == nullptr || count <= 0 || list == nullptr ||
        list->count == 0) {
        return 0;
    }
    std::vector<PreparedKey> keys = PrepareKeys(table, list);
    if (keys.empty()) return 0;
    std::vector<Words> parts;
    for (const PreparedKey& key : keys) {
        // A key the comparison does not know compares equal for every row.
        KeyWords(instance, table, key, rows, count, parts);
    }
    if (parts.empty()) return 1;
    std::vector<uint32_t> order = SortedOrder(parts, size_t(count));
    PermuteRows(rows, order);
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

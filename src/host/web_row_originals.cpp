#include "host/web_row_originals.h"

#include <openssl/evp.h>

#include <map>
#include <set>

#include "data/buffer.h"
#include "data/changed_rows.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/text16.h"
#include "web/page_context.h"
#include "web/web_actions.h"
#include "web/web_context.h"
#include "web/web_post_check.h"

namespace {

// The first 16 bytes of text's SHA-256, in hex.
std::string Hash(const std::u16string& text) {
    const std::string bytes = text16::ToUtf8(text);
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), hash, &length, EVP_sha256(), nullptr) != 1) return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length && i < 16; ++i) {
        hex.push_back(kHex[hash[i] >> 4]);
        hex.push_back(kHex[hash[i] & 15]);
    }
    return hex;
}

// The row's values as retrieved (its saved originals where it has them),
// in the context's literal form, hashed.
std::string Digest(LXInstance* in, int buffer, int32_t row) {
    TableData* t = in->tableData;
    LXDataBuffer* b = GetBuffer(t, buffer);
    const WebContextWriter writer(in, nullptr);
    std::u16string text;
    for (int c = 1; c < t->slotCount; ++c) {
        if (t->columns[c].compute != nullptr || t->columns[c].computeText != nullptr) continue;
        const int original = RowOriginalSaved(b->Row(row), c) ? 1 : 0;
        void* value = b->GetItemOrOriginal(row, c, original);
        writer.WriteContextItem(&text, c, value);
        b->ReleaseItemCopy(row, c, value);
    }
    return Hash(text);
}

// The row's key values, hashed.
std::string Key(LXInstance* in, int buffer, int32_t row) {
    std::u16string key;
    WebContextWriter(in, nullptr).WriteRowKeyValues(&key, buffer, row);
    return Hash(key);
}

}  // namespace

std::string WebRowOriginals(LXInstance* in, int32_t first, int32_t count) {
    TableData* t = in != nullptr ? in->tableData : nullptr;
    if (t == nullptr || t->keyCount == 0) return std::string();
    std::string out;
    auto add = [&](int buffer, int32_t row) {
        LXDataBuffer* b = GetBuffer(t, buffer);
        if (b == nullptr || row < 0 || row >= b->rowCount || RowIsNew(b->Row(row))) return;
        if (!out.empty()) out += ' ';
        out += Key(in, buffer, row) + ":" + Digest(in, buffer, row);
    };
    std::set<int32_t> primary;
    for (int32_t row = std::max(first, 0); row < first + count; ++row) primary.insert(row);
    for (int32_t row : RowsWithMarks(t, bufferPrimary, kRowChangeMarks)) primary.insert(row);
    for (int32_t row : primary) add(bufferPrimary, row);
    for (int32_t row : RowsWithMarks(t, bufferDelete, kRowChangeMarks)) add(bufferDelete, row);
    return out;
}

namespace {

// The entries of an originals text: each row's key digest and values digest.
std::map<std::string, std::string> ReadOriginals(const std::string& originals) {
    std::map<std::string, std::string> shown;
    for (size_t at = 0; at < originals.size();) {
        size_t end = originals.find(' ', at);
        if (end == std::string::npos) end = originals.size();
        const std::string entry = originals.substr(at, end - at);
        const size_t colon = entry.find(':');
        if (colon != std::string::npos) shown[entry.substr(0, colon)] = entry.substr(colon + 1);
        at = end + 1;
    }
    return shown;
}

}  // namespace

bool ShownRows(LXInstance* in, const std::vector<WebRowAction>& actions, const std::string& originals, int32_t first,
               int32_t count, std::u16string* why) {
    TableData* t = in != nullptr ? in->tableData : nullptr;
    LXDataBuffer* b = t != nullptr ? GetBuffer(t, bufferPrimary) : nullptr;
    if (b == nullptr) return true;
    const std::map<std::string, std::string> shown = ReadOriginals(originals);
    for (const WebRowAction& a : actions) {
        if (a.kind != webFillLocated && a.kind != webDeleteByKey) continue;
        if (!a.keys.empty() && a.keys.front().text) {
            const int32_t row = FindRowByKeyValues(in, a) - 1;
            if (row < 0 || RowIsNew(b->Row(row))) continue;  // the strict reading says so
            if (shown.count(Key(in, bufferPrimary, row)) != 0) continue;
            *why = u"This page did not show the row with the key " + WebKeyText(in, a) + u": it cannot change it.";
            return false;
        }
        // Without key values a row is named by its place: in a report with
        // keys that must be a new row (the strict reading says so); in one
        // without, one of the rows the page showed, or a new one.
        if (t->keyCount != 0 || a.row < 0 || a.row >= b->rowCount || RowIsNew(b->Row(a.row))) continue;
        if (a.row >= first && a.row < first + count) continue;
        *why = u"This page did not show row " + text16::FromUtf8(std::to_string(a.row + 1)) + u": it cannot change it.";
        return false;
    }
    return true;
}

bool ShownActionRow(LXInstance* in, const std::vector<WebRowAction>& actions, int32_t postedRow, int32_t currentRow,
                    int32_t first, int32_t count, std::u16string* why) {
    TableData* t = in != nullptr ? in->tableData : nullptr;
    LXDataBuffer* b = t != nullptr ? GetBuffer(t, bufferPrimary) : nullptr;
    if (b == nullptr) return true;
    // Where the client's actions insert (+1) and delete (-1) rows, each place
    // counted as the rows stand when that action is applied.
    struct Shift {
        int32_t at;
        int delta;
    };
    std::vector<Shift> shifts;
    std::set<int32_t> deleted;  // saved rows deleted by key, as numbered now
    int32_t size = b->rowCount;
    for (const WebRowAction& a : actions) {
        if (a.kind == webInsertAndFill) {
            shifts.push_back({a.row < 0 || a.row > size ? size : a.row, +1});
            ++size;
        } else if (a.kind == webDeleteByKey) {
            const int32_t found = FindRowByKeyValues(in, a) - 1;
            if (found < 0 || !deleted.insert(found).second) continue;
            int32_t at = found;
            for (const Shift& s : shifts)
                if (s.delta > 0 ? s.at <= at : s.at < at) at += s.delta;
            shifts.push_back({at, -1});
            --size;
        }
    }
    // The row as numbered now: the current row unless one is posted.
    int32_t row = postedRow >= 0 ? postedRow : currentRow;
    if (row < 0) {
        row = GetCurrentRowNumber(in) - 1;
    } else {
        for (auto s = shifts.rbegin(); s != shifts.rend(); ++s) {
            if (s->delta > 0 && row == s->at) return true;  // a row the post itself adds
            if (s->delta > 0 ? row > s->at : row >= s->at) row -= s->delta;
        }
    }
    if (row < 0 || row >= b->rowCount || RowIsNew(b->Row(row))) return true;  // nothing saved is deleted
    if (row >= first && row < first + count) return true;
    *why = u"This page did not show row " + text16::FromUtf8(std::to_string(row + 1)) + u": it cannot delete it.";
    return false;
}

bool SameRowOriginals(LXInstance* in, const std::vector<WebRowAction>& actions, const std::string& originals,
                      std::u16string* why) {
    const std::map<std::string, std::string> shown = ReadOriginals(originals);
    for (const WebRowAction& a : actions) {
        if (a.kind != webFillLocated && a.kind != webDeleteByKey) continue;
        if (a.keys.empty() || !a.keys.front().text) continue;  // a new row
        const int32_t row = FindRowByKeyValues(in, a) - 1;
        if (row < 0) continue;  // the strict reading says so
        const std::string key = Key(in, bufferPrimary, row);
        auto it = shown.find(key);
        if (it == shown.end()) {
            *why = u"This page did not show the row with the key " + WebKeyText(in, a) + u": it cannot change it.";
            return false;
        }
        if (it->second != Digest(in, bufferPrimary, row)) {
            *why = u"The row with the key " + WebKeyText(in, a) +
                   u" was changed by someone else while the page was unused.";
            return false;
        }
    }
    return true;
}

// Message lookup over the registered string table, and the expander.
#include "platform/shr/messages.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Table {
    std::mutex lock;
    std::vector<shMessageEntry> sorted;  // by id; first entry of an id kept
};

Table& GetTable() {
    static Table* table = new Table;  // lookups may come late in shutdown
    return *table;
}

// Digits come out lowest first into the buffer and are copied back in reverse; the do loop runs at
// least once, so 0 writes "0".
void AppendNumber(std::u16string& out, long long v) {
    char digits[24];
    int n = 0;
    // Negating in unsigned arithmetic keeps the lowest long long right, whose positive counterpart
    // does not fit the signed type.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out.push_back(u'-');
    while (n) out.push_back(char16_t(digits[--n]));
}

void AppendArg(std::u16string& out, const shMsgArg& arg, int bits) {
    if (arg.IsText()) {
        out.append(arg.Text());
        return;
    }
    long long v = arg.Number();
    // Only the low 32 bits count, read as signed: 4294967295 writes -1.
    if (bits == 32) v = static_cast<int32_t>(static_cast<uint32_t>(v));
    AppendNumber(out, v);
}

}  // namespace

void shSetMessageTable(const shMessageEntry* entries, size_t count) {
    std::vector<shMessageEntry> sorted;
    if (entries) {
        sorted.reserve(count);
        // An entry with a null text is dropped before duplicates are, so a later entry of the same
        // id that has a text takes its place.
        for (size_t i = 0; i < count; ++i)
            if (entries[i].text) sorted.push_back(entries[i]);
        // The sort must be stable, since unique keeps the first of equal ids and that has to be
        // the first in the caller's order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const shMessageEntry& a, const shMessageEntry& b) { return a.id < b.id; });
        sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                 [](const shMessageEntry& a, const shMessageEntry& b) { return a.id == b.id; }),
                     sorted.end());
    }
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // The new table is built before the lock is taken, so lookups wait only for the swap. The old
    // vector is freed after the guard has released the lock.
    t.sorted.swap(sorted);
}

// The lock covers the search only. The pointer returned is the caller's own text, so it stays good
// after a later table swap as long as that text lives.
const char16_t* shFindMessage(unsigned id) {
    if (id == 1 || id > 0xFFFF) return nullptr;
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = std::lower_bound(t.sorted.begin(), t.sorted.end(), id,
                               [](const shMessageEntry& e, unsigned key) { return e.id < key; });
    return (it != t.sorted.end() && it->id == id) ? it->text : nullptr;
}

size_t shLoadMessage(unsigned id, char16_t* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    const char16_t* text = shFindMessage(id);
    size_t n = 0;
    if (text)
        while (n + 1 < capacity && text[n]) {
            buffer[n] = text[n];
            ++n;
        }
    // Reached for a missing id too, so the buffer always ends up terminated; a capacity of 1 gives
    // just the NUL.
    buffer[n] = 0;
    return n;
}

std::u16string shFormatText(std::u16string_view pattern, const shMsgArg* args, size_t count) {
    std::u16string out;
    out.reserve(pattern.size() + 16);
    size_t next = 0;
    // Yields null once the arguments run out, and the place holder then vanishes from the output.
    auto take = [&]() -> const shMsgArg* { return next < count ? &args[next++] : nullptr; };
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            out.push_back(c);
            continue;
        }
        char16_t d = pattern[i + 1];
        if (d == u'd') {
            if (const shMsgArg* a = take()) AppendArg(out, *a, 32);
            i += 1;
        } else if (d == u's') {
            if (const shMsgArg* a = take()) AppendArg(out, *a, 64);
            i += 1;
        } else if (d == u'l' && i + 2 < pattern.size() && pattern[i + 2] == u'd') {
            if (const shMsgArg* a = take()) AppendArg(out, *a, 32);
            i += 2;
        } else if (d == u'l') {
            // "%l" and the character after it (if any) are copied.
            size_t n = i + 2 < pattern.size() ? 3 : 2;
            out.append(pattern.substr(i, n));
            // The loop's own increment takes the last step: for "%lx", n is 3, i moves by 2 and
            // then past the "x".
            i += n - 1;
        } else {
            out.push_back(c);
            out.push_back(d);
            i += 1;
        }
    }
    return out;
}

std::u16string shFormatMessage(unsigned id, const shMsgArg* args, size_t count) {
    if (id == 1) return std::u16string();
    char16_t text[256];
    // A count of 0 means either a missing id or an empty text; the second lookup tells them apart,
    // so an empty text expands to nothing instead of the fallback.
    if (shLoadMessage(id, text, 256) == 0 && !shFindMessage(id)) {
        shMsgArg idArg(static_cast<long long>(id));
        return shFormatText(u"Message %d not in resource file.", &idArg, 1);
    }
    return shFormatText(text, args, count);
}

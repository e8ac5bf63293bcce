// Code-table search, temporary and whole files, the nested-report switch and
// text utilities.
#include "core/keyword.h"

#include <atomic>
#include <cstring>
#include <string>

#include "core/instance.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

// Binary search, so the table must be sorted by name in the order CompareNoCase gives; a null name
// counts as empty and belongs at the front. With count 5 the first probe is index 2, then the
// search keeps 0 to 1 or 3 to 4. A count of 0 skips the loop and answers -1, so -1 should not be
// used as a real code.
int16_t FindKeywordCode(std::u16string_view name, const KeywordCode* table, uint16_t count) {
    if (!table) return -1;
    int low = 0;
    int high = static_cast<int>(count) - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int c = text16::CompareNoCase(name, table[middle].name ? table[middle].name : u"");
        if (c == 0) return table[middle].code;
        if (c < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

char16_t* MakeTempFileName(shPool* pool, shPoolOwner* owner) {
    // The service creates the file with an unguessable name in a directory
    // only the user may write to; an empty name tells the caller it failed.
    std::u16string name = shTempFileName(u"QVLX");
    // A null result means the pool copy failed, while an empty string means no file was made, so
    // callers have two failures to tell apart. DeleteTempFile accepts either.
    return shPoolStrDup(pool, name, owner);
}

void DeleteTempFile(const char16_t* name) {
    if (name && *name) shFileDelete(name);
}

// Returns a pool block holding a 4-byte count in the machine's byte order, followed by the file's
// bytes. A 10-byte file takes a 14-byte block with its data at offset 4. Null covers a missing
// file, an empty one, a failed allocation and a short read alike. The size limit keeps the count
// plus its 4-byte header within 32 bits.
void* ReadWholeFile(shPool* pool, shPoolOwner* owner, const char16_t* name) {
    if (!name) return nullptr;
    shFile* file = shFileOpenRead(name);
    if (!file) return nullptr;
    void* block = nullptr;
    int64_t size = shFileSize(file);
    if (size > 0 && size <= static_cast<int64_t>(UINT32_MAX) - 4) {
        block = shPoolAlloc(pool, static_cast<size_t>(size) + 4, owner);
        if (block) {
            uint32_t count = static_cast<uint32_t>(size);
            std::memcpy(block, &count, 4);
            size_t got = 0;
            auto* bytes = static_cast<uint8_t*>(block) + 4;
            // One read may deliver less than asked, so reading goes on until the count is reached
            // or a read yields nothing.
            while (got < count) {
                size_t n = shFileRead(file, bytes + got, count - got);
                if (n == 0) break;
                got += n;
            }
            if (got != count) {
                shPoolFree(pool, block);
                block = nullptr;
            }
        }
    }
    shFileClose(file);
    return block;
}

// Null bytes are accepted only with a count of 0. The file is closed even after a short write, and
// a failed close also makes the answer 0.
int WriteWholeFile(const char16_t* name, const void* bytes, uint32_t count) {
    if (!name || (!bytes && count)) return 0;
    shFile* file = shFileOpenWrite(name);
    if (!file) return 0;
    size_t written = count ? shFileWrite(file, bytes, count) : 0;
    bool closed = shFileClose(file);
    return written == count && closed ? 1 : 0;
}

namespace {
std::atomic<int> gNestedPageBreaks{-1};
}

// The answer is worked out on the first call and cached; -1 means not yet known. Threads that race
// here each read the variable and store their own result, so no lock is taken. Page breaks stay on
// (1) unless the value converts to a nonzero number.
int UseNestedReportPageBreaks() {
    int cached = gNestedPageBreaks.load(std::memory_order_relaxed);
    if (cached >= 0) return cached;
    bool found = false;
    std::u16string value = shGetEnv(u"QV_NoPageBreakForNestedReport", &found);
    int answer = 1;
    // The variable is read into a 10-character buffer: a value that does not
    // fit with its terminator counts as absent.
    if (found && value.size() < 10 && text16::ToLong(value) != 0) answer = 0;
    gNestedPageBreaks.store(answer, std::memory_order_relaxed);
    return answer;
}

void ResetNestedReportPageBreaks() { gNestedPageBreaks.store(-1, std::memory_order_relaxed); }

// Builds the result in one pass and does not rescan inserted text, so a replacement may contain
// the replaced character: doubling the quote in a'b gives a''b. A null replacement deletes the
// character.
char16_t* ReplaceCharInText(shPool* pool, shPoolOwner* owner, const char16_t* text, char16_t c,
                            const char16_t* replacement) {
    if (!text) return nullptr;
    std::u16string_view source(text);
    std::u16string_view with = replacement ? std::u16string_view(replacement) : std::u16string_view();
    std::u16string out;
    out.reserve(source.size());
    for (char16_t ch : source) {
        if (ch == c)
            out.append(with);
        else
            out.push_back(ch);
    }
    return shPoolStrDup(pool, out, owner);
}

// Returns the position just after the parenthesis that closes the first open one, skipping those
// inside single quotes. For f(a,')')+1 the quoted one is passed over and the result points at +1.
// Null when the text ends first, which includes a quote left open.
const char16_t* FindClosingParen(const char16_t* text) {
    if (!text) return nullptr;
    int depth = 0;
    bool quoted = false;
    for (const char16_t* p = text; *p; ++p) {
        if (*p == u'\'') {
            if (p[1] == u'\'') {
                ++p;  // an escaped quote (or an empty literal): the state stays
                continue;
            }
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (*p == u'(') {
            ++depth;
        } else if (*p == u')') {
            if (depth == 1) return p + 1;
            --depth;
        }
    }
    return nullptr;
}

// Rewrites a zero-terminated code list in place, without changing its length. Codes 4, 7 become 2,
// 6, while 23, 4, 24 stays as it is because the 4 is literal text. The target codes map to
// themselves, so a second pass alters nothing.
int MakeEditDateFormat(uint16_t* codes) {
    if (!codes) return 0;
    int changed = 0;
    for (uint16_t* p = codes; *p; ++p) {
        uint16_t to = 0;
        switch (*p) {
        case 1: case 3: case 4: to = 2; break;
        case 5: case 7: case 8: to = 6; break;
        case 9: to = 10; break;
        case 11: case 13: case 14: to = 12; break;
        case 15: to = 16; break;
        case 17: to = 18; break;
        case 19: case 20: case 21: case 22: to = 32; break;
        case 23:
            // A literal run: unchanged up to and including its closing 24.
            while (p[1] && p[1] != 24) ++p;
            // Stops on the closing 24, or on the last code when there is none, so the loop's own
            // step cannot pass the terminator.
            if (p[1]) ++p;
            continue;
        case 26:
            if (p[1]) *++p = 6;
            continue;
        default: continue;
        }
        *p = to;
        changed = 1;
    }
    return changed;
}

// Copying with memcpy lets the entry have any alignment. It must hold at least 4 bytes; null gives
// 0, the same key as an entry that starts with a zero word.
uint32_t FirstWordKey(const void* entry) {
    uint32_t key = 0;
    if (entry) std::memcpy(&key, entry, sizeof key);
    return key;
}

// Status word, error text and the text conversions of the transaction layer.
#include "platform/db/db_internal.h"

#include <algorithm>
#include <cstring>

namespace lvdb {

// Leaves pending as it is, so an error the host has not read yet stays marked through a later call
// that succeeds.
void Begin(shTransaction* t) {
    t->status = shDbOk;
    t->status2 = 0;
    t->errorColumn = 0;
    t->errorText[0] = 0;
}

void Fail(shTransaction* t, int32_t status, std::u16string_view text) {
    shDbSetError(t, status, text);
}

void FailUtf8(shTransaction* t, int32_t status, std::string_view text) {
    Fail(t, status, FromUtf8(text));
}

// Takes the connection's own message while its last extended code still equals code; otherwise, or
// with a null db, SQLite's general text for the code.
void FailDbCode(shTransaction* t, int code, sqlite3* db) {
    const char* msg = nullptr;
    if (db && sqlite3_extended_errcode(db) == code) msg = sqlite3_errmsg(db);
    if (!msg) msg = sqlite3_errstr(code);
    // The low byte of an extended code is its primary code: 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    // A code that is no error becomes SQLITE_ERROR, since negating SQLITE_OK would give status 0,
    // a success.
    int primary = code & 0xFF;
    if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE) code = SQLITE_ERROR;
    FailUtf8(t, -code, msg ? msg : "database error");
    t->status2 = code;
}

// With a null db the status is -21, from SQLITE_MISUSE.
void FailDb(shTransaction* t, sqlite3* db) {
    FailDbCode(t, db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE, db);
}

bool CheckRecord(shTransaction* t) {
    if (!t->state) {
        Fail(t, shDbErrUsage, u"The transaction record is not initialised.");
        return false;
    }
    return true;
}

bool CheckConnected(shTransaction* t) {
    if (!CheckRecord(t)) return false;
    if (!t->connection || !t->state->conn || !t->state->conn->db) {
        Fail(t, shDbErrUsage, u"Not connected to a database.");
        return false;
    }
    return true;
}

void AppendUtf8(std::string& out, const char16_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins the two halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra
            // step of i skips the low half, which would otherwise be read again as a lone
            // surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

// Turns byte marks back into raw bytes and passes the text between them to AppendUtf8, which would
// write a mark as U+FFFD.
void AppendValueUtf8(std::string& out, const char16_t* s, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        // Byte marks share their codes with low surrogates, so one after a high surrogate is half
        // of a character: D83D DC80 stays U+1F480.
        const bool paired = i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF;
        if (!shDbIsByteMark(s[i]) || paired) continue;
        AppendUtf8(out, s + start, i - start);
        out.push_back(char(s[i] - shDbByteMark));
        start = i + 1;
    }
    AppendUtf8(out, s + start, n - start);
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    AppendUtf8(out, s.data(), s.size());
    return out;
}

// Returns the units the whole text needs, without the terminator, even when out is too small;
// capacity counts the terminator. The binary flag has an effect only together with keepBytes.
size_t Utf8ToUtf16(const unsigned char* s, size_t n, char16_t* out, size_t capacity, bool keepBytes, bool binary) {
    size_t units = 0;
    auto put = [&](char16_t u) {
        if (units + 1 < capacity) out[units] = u;
        ++units;
    };
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            put(b == 0 && keepBytes ? shDbByteMark : char16_t(b));
            ++i;
            continue;
        }
        // A byte that is no part of UTF-8: a mark in binary data, else U+FFFD.
        const char16_t bad = keepBytes && binary ? char16_t(shDbByteMark + b) : char16_t(0xFFFD);
        uint32_t c;
        size_t extra;
        if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            put(bad);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t j = 1; j <= extra; ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[i + j] & 0x3F);
        }
        if (ok) {
            // The smallest code point for each count of continuation bytes; it refuses overlong
            // forms such as C0 80, which decodes to 0, below 0x80.
            static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
            if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            put(bad);
            // Steps over the lead byte alone, so the bytes after it are examined again: E2 82 41
            // gives two bad units, then "A". In binary data each bad byte thus keeps its own mark.
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            put(char16_t(0xD800 + (c >> 10)));
            put(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            put(char16_t(c));
        }
    }
    if (capacity > 0) out[std::min(units, capacity - 1)] = 0;
    return units;
}

std::u16string FromUtf8(std::string_view s) {
    std::u16string out(s.size(), u'\0');
    // The extra unit of capacity is the string's own terminator, so text of size() units fits
    // uncut.
    size_t need = Utf8ToUtf16(reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                              out.data(), out.size() + 1);
    out.resize(need);  // UTF-16 never needs more units than UTF-8 has bytes
    return out;
}

}  // namespace lvdb

void shDbSetError(shTransaction* t, int32_t status, std::u16string_view text) {
    if (!t) return;
    constexpr size_t cap = sizeof(t->errorText) / sizeof(t->errorText[0]);
    // Keeps one unit for the terminator: a longer text is cut to 1023 units in the 1024-unit
    // field.
    size_t n = std::min(text.size(), cap - 1);
    // Never cut a surrogate pair in half.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    std::memcpy(t->errorText, text.data(), n * sizeof(char16_t));
    t->errorText[n] = 0;
    t->status = status;
    // No row is an outcome, not an error, so it does not set pending.
    if (status != shDbOk && status != shDbNoRow) t->pending = 1;
}

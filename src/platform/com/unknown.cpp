/*
 * Compares and parses 16-byte identifiers and keeps the reference count of the base object.
 * QueryInterface leaves the choice of pointer to the virtual FindInterface, and counts a new
 * reference only when that finds one.
 */
#include "platform/com/unknown.h"

#include <cstring>

bool operator==(const ComIid& a, const ComIid& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads n hex digits at text into value; false on a non-digit.
bool ReadHex(const char*& text, int n, uint64_t* value) {
    *value = 0;
    for (int i = 0; i < n; ++i) {
        int v = HexValue(text[i]);
        // The terminating zero is no hex digit, so a text that is too short stops here and is not
        // read past its end.
        if (v < 0) return false;
        *value = *value << 4 | uint64_t(v);
    }
    text += n;
    return true;
}

}  // namespace

bool ParseComIid(const char* text, ComIid* out) {
    if (text == nullptr || out == nullptr) return false;
    bool braced = *text == '{';
    if (braced) ++text;
    static const int groups[] = {8, 4, 4, 4, 12};
    uint64_t values[5];
    for (int g = 0; g < 5; ++g) {
        if (!ReadHex(text, groups[g], &values[g])) return false;
        if (g < 4 && *text++ != '-') return false;
    }
    if (braced && *text++ != '}') return false;
    if (*text != '\0') return false;
    // The last two groups are stored high byte first: a fourth group of C000 gives C0, then 00.
    uint8_t tail[8] = {uint8_t(values[3] >> 8), uint8_t(values[3])};
    // Twelve digits are 48 bits, so the shifts run 40, 32, down to 0.
    for (int i = 0; i < 6; ++i) tail[2 + i] = uint8_t(values[4] >> (40 - 8 * i));
    *out = MakeComIid(uint32_t(values[0]), uint16_t(values[1]), uint16_t(values[2]), tail);
    return true;
}

HRESULT ComObject::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    *out = FindInterface(iid);
    if (*out == nullptr) return comNoInterface;
    AddRef();
    return comOk;
}

uint32_t ComObject::AddRef() {
    return ++refs_;
}

uint32_t ComObject::Release() {
    // The count is copied because refs_ is gone after the delete.
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

void* ComObject::FindInterface(const ComIid& iid) {
    return iid == comIidUnknown ? this : nullptr;
}

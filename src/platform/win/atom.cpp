// Atom tables: string atoms from 0xC000 with reference counts, names compared
// without case; integer atoms ("#123", MAKEINTATOM) need no entry.
#include <algorithm>
#include <string>

#include "platform/shr/text16.h"
#include "platform/win/win_internal.h"

namespace lv::win {
namespace {

// Gives names small numeric atoms and hangs window properties on them. Each public atom function
// forwards to the local or the global table, where a name is first tried as an integer atom and
// only then sought among the entries. Properties are stored on the window under an atom; string
// keys go through the global table, and a property that added its key holds one reference there
// until it is removed. Reading a property never adds an atom, so lookups leave the counts alone.
constexpr size_t kMaxAtomName = 255;

// Decodes an integer atom: MAKEINTATOM(n) or "#n" with n in 1..0xBFFF.
// Returns 0 when the name is a string name; -1 when it is an invalid integer.
int IntegerAtom(LPCWSTR name) {
    // Must come before any read of name[0]: such a value is a number in pointer form and points at
    // no text.
    if (IS_INTRESOURCE(name)) {
        auto v = reinterpret_cast<uintptr_t>(name);
        return (v == 0 || v >= 0xC000) ? -1 : int(v);
    }
    if (name[0] != u'#') return 0;
    long v = 0;
    size_t i = 1;
    // A lone "#" has no digits and counts as a string name.
    if (name[1] == 0) return 0;
    for (; name[i]; ++i) {
        if (name[i] < u'0' || name[i] > u'9') return 0;  // "#abc" is a string name
        v = v * 10 + (name[i] - u'0');
        // Stopping here keeps v small however many digits follow. "#49152" passes this test but is
        // refused below, as 0xC000 belongs to the string atoms.
        if (v > 0xFFFF) return -1;
    }
    return (v == 0 || v >= 0xC000) ? -1 : int(v);
}

}  // namespace

ATOM AtomTable::add(LPCWSTR name) {
    if (!name) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = IntegerAtom(name);
    if (n < 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (n > 0) return ATOM(n);
    std::u16string s(name);
    if (s.empty() || s.size() > kMaxAtomName) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Adding "Foo" and then "FOO" gives the same atom with two references, and the first spelling
    // is the one kept.
    for (auto& [atom, e] : entries) {
        if (text16::EqualNoCase(e.name, s)) {
            ++e.refs;
            return atom;
        }
    }
    // 0x4000 is the number of values from 0xC000 to 0xFFFF, so the loop tries each once before
    // reporting that the table is full.
    for (int tries = 0; tries < 0x4000; ++tries) {
        ATOM a = next;
        // The counter moves on even past a taken value, so a freed atom is not handed out again
        // until the counter comes round to it.
        next = next == 0xFFFF ? ATOM(0xC000) : ATOM(next + 1);
        if (!entries.count(a)) {
            entries[a] = AtomEntry{std::move(s), 1};
            return a;
        }
    }
    SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// Leaves the reference count alone. Only a string name that is not found sets the last error; null
// and bad integers just give 0.
ATOM AtomTable::find(LPCWSTR name) const {
    if (!name) return 0;
    int n = IntegerAtom(name);
    if (n < 0) return 0;
    if (n > 0) return ATOM(n);
    std::u16string_view s(name);
    for (auto& [atom, e] : entries)
        if (text16::EqualNoCase(e.name, s)) return atom;
    SetError(ERROR_FILE_NOT_FOUND);
    return 0;
}

// Returns 0 for success and the atom itself for failure. Integer atoms have no entry, so removing
// one succeeds without doing anything.
ATOM AtomTable::remove(ATOM atom) {
    if (atom < 0xC000) return atom == 0 ? atom : 0;
    auto it = entries.find(atom);
    if (it == entries.end()) {
        SetError(ERROR_INVALID_HANDLE);
        return atom;
    }
    // The entry lives until as many removes as adds have been made.
    if (--it->second.refs <= 0) entries.erase(it);
    return 0;
}

// An integer atom is spelled from its number, 123 as "#123", whether or not anyone added it. On
// false, out is untouched.
bool AtomTable::lookup(ATOM atom, std::u16string* out) const {
    if (atom == 0) return false;
    if (atom < 0xC000) {
        *out = u"#" + text16::FromUtf8(std::to_string(atom));
        return true;
    }
    auto it = entries.find(atom);
    if (it == entries.end()) return false;
    *out = it->second.name;
    return true;
}

UINT AtomTable::name(ATOM atom, LPWSTR out, int size) const {
    std::u16string s;
    if (!lookup(atom, &s)) {
        SetError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!out || size <= 0) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A long name is cut to fit: "abcdef" with size 4 gives "abc", a terminator and a result of 3.
    size_t n = std::min(s.size(), size_t(size - 1));
    s.copy(out, n);
    out[n] = 0;
    return UINT(n);
}

}  // namespace lv::win

using namespace lv::win;

// The local and global functions differ only in their table, so one name may have a different atom
// in each.
ATOM AddAtomW(LPCWSTR name) { return S().localAtoms.add(name); }
ATOM FindAtomW(LPCWSTR name) { return S().localAtoms.find(name); }
ATOM DeleteAtom(ATOM atom) { return S().localAtoms.remove(atom); }
UINT GetAtomNameW(ATOM atom, LPWSTR out, int size) { return S().localAtoms.name(atom, out, size); }
ATOM GlobalAddAtomW(LPCWSTR name) { return S().globalAtoms.add(name); }
ATOM GlobalFindAtomW(LPCWSTR name) { return S().globalAtoms.find(name); }
ATOM GlobalDeleteAtom(ATOM atom) { return S().globalAtoms.remove(atom); }
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR out, int size) {
    return S().globalAtoms.name(atom, out, size);
}

// ---- Window properties -------------------------------------------------------------

namespace {

// The atom a property key stands for; with add, a string key is added to the
// global table (reported through owns).
ATOM PropAtom(LPCWSTR key, bool add, bool* owns) {
    if (owns) *owns = false;
    if (!key) return 0;
    if (IS_INTRESOURCE(key)) return ATOM(reinterpret_cast<uintptr_t>(key));
    if (!add) return S().globalAtoms.find(key);
    ATOM a = S().globalAtoms.add(key);
    // A key such as "#12" comes back as plain 12, which has no entry and so nothing to release
    // later.
    if (a && owns) *owns = a >= 0xC000;
    return a;
}

// The atom of a key without adding it; the lookup leaves the last error as
// it was.
ATOM KnownPropAtom(LPCWSTR key) {
    // A miss in the table sets ERROR_FILE_NOT_FOUND, which callers of the property functions
    // should not see.
    DWORD saved = LastError();
    ATOM a = PropAtom(key, false, nullptr);
    LastError() = saved;
    return a;
}

}  // namespace

BOOL SetPropW(HWND hwnd, LPCWSTR key, HANDLE data) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    bool owns = false;
    // Looking before adding lets a replaced value keep the reference its property already holds.
    // Adding first would raise the count on every update, while RemovePropW lowers it once.
    ATOM a = KnownPropAtom(key);
    for (auto& p : w->props) {
        if (a && p.atom == a) {
            p.data = data;
            return TRUE;
        }
    }
    a = PropAtom(key, true, &owns);
    if (!a) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->props.push_back(Prop{a, owns, data});
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR key) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    ATOM a = KnownPropAtom(key);
    if (!a) return nullptr;
    for (auto& p : w->props)
        if (p.atom == a) return p.data;
    return nullptr;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR key) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    ATOM a = KnownPropAtom(key);
    if (!a) return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (it->atom != a) continue;
        HANDLE data = it->data;
        // Gives back the reference SetPropW took. Properties set by integer atom own none.
        if (it->ownsAtom) S().globalAtoms.remove(a);
        w->props.erase(it);
        return data;
    }
    return nullptr;
}

int EnumPropsW(HWND hwnd, PROPENUMPROCW proc) {
    Window* w = W(hwnd);
    if (!w || !proc) return -1;
    // Copy first: the callback may remove properties.
    std::vector<Prop> props = w->props;
    // Stays -1 when the window has no properties and the callback never runs.
    int last = -1;
    for (auto& p : props) {
        std::u16string name;
        LPCWSTR key = MAKEINTATOM(p.atom);
        // key points into name, so the callback's text lasts only for that call. An atom no longer
        // in the table is passed in its numeric form.
        if (p.atom >= 0xC000 && S().globalAtoms.lookup(p.atom, &name)) key = name.c_str();
        last = proc(hwnd, key, p.data);
        // The callback may also destroy the window; the loop then ends, and w is not used after
        // the copy.
        if (!last || !IsWindow(hwnd)) break;
    }
    return last;
}

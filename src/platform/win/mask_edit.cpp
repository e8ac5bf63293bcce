// The masked edit window: an edit control whose typing, deleting, pasting
// and text setting go through its mask. Keys that only move the caret or
// select, painting and the clipboard copy are the edit control's own.
#include "platform/win/mask_edit.h"

#include <algorithm>
#include <unordered_map>

#include "platform/shr/edit_mask.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/win_internal.h"

using namespace lv::win;

namespace {

// Private messages of the class.
enum : UINT {
    emmSetMask = WM_USER + 0x300,  // wParam kind, lParam mask text
    emmReset,
    emmRestore,                    // lParam const EditMaskValue*
    emmSave,                       // lParam EditMaskValue*: 1 a value, 0 none
    emmKind,
};

struct MaskState {
    shEditMask mask;
    DWORD behaviour = 0;
};

std::unordered_map<HWND, MaskState>& States() {
    static std::unordered_map<HWND, MaskState> states;
    return states;
}

MaskState* StateOf(HWND hwnd) {
    auto it = States().find(hwnd);
    return it != States().end() ? &it->second : nullptr;
}

bool ReadOnly(const Window* w, const MaskState& s) {
    return (w->style & ES_READONLY) != 0 || (s.behaviour & maskReadOnly) != 0;
}

bool Positional(const MaskState& s) {
    return shEditMaskPositional(s.mask) && !s.mask.places.empty();
}

// The text as the engine sets it: no typing, not modified.
void PutText(HWND hwnd, const std::u16string& text) {
    EditProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// After the user changed the picture.
void Changed(HWND hwnd, Window* w) {
    w->modified = true;
    NotifyParent(hwnd, EN_CHANGE);
}

// Blanks the places of [a, b).
void BlankRange(const MaskState& s, Window* w, int a, int b) {
    for (int i = std::max(a, 0); i < b && i < int(w->text.size()) && i < int(s.mask.places.size()); ++i) {
        if (s.mask.places[size_t(i)] != 0) w->text[size_t(i)] = u' ';
    }
}

// One typed character into the picture; false when no place takes it.
bool TypeChar(const MaskState& s, Window* w, char16_t ch) {
    if (w->text.size() != s.mask.places.size()) w->text = shEditMaskFill(s.mask, w->text);
    int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
    int place = shEditMaskNextPlace(s.mask, lo);
    if (place < 0 || !shEditMaskTakes(s.mask, place, &ch)) return false;
    BlankRange(s, w, lo, hi);
    w->text[size_t(place)] = ch;
    int next = shEditMaskNextPlace(s.mask, place + 1);
    w->selStart = w->selEnd = next >= 0 ? next : int(w->text.size());
    return true;
}

// Whether the last place of the picture is the one just typed.
bool AtEnd(const MaskState& s, const Window* w) {
    return shEditMaskNextPlace(s.mask, std::min(w->selStart, w->selEnd)) < 0;
}

LRESULT OnChar(HWND hwnd, Window* w, MaskState& s, WPARAM wp, LPARAM lp) {
    const auto ch = char16_t(wp);
    // Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V: the edit control sends the
    // clipboard messages, which come back here.
    if (ch == 0x01 || ch == 0x03 || ch == 0x18 || ch == 0x16) return EditProc(hwnd, WM_CHAR, wp, lp);
    if (ReadOnly(w, s)) return 0;
    if (!Positional(s)) {
        if (ch == 0x08) return EditProc(hwnd, WM_CHAR, wp, lp);
        if (ch < 0x20) return 0;
        const int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
        std::u16string rest = w->text;
        rest.erase(size_t(lo), size_t(hi - lo));
        char16_t typed = ch == u'.' || ch == u',' ? shGetDecimalSeparator() : ch;
        if (!shEditMaskTakesNumberChar(rest, size_t(lo), typed)) return 0;
        return EditProc(hwnd, WM_CHAR, typed, lp);
    }
    if (ch == 0x08) {
        int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
        if (lo == hi) {
            lo = shEditMaskPreviousPlace(s.mask, lo);
            if (lo < 0) return 0;
            hi = lo + 1;
        }
        BlankRange(s, w, lo, hi);
        w->selStart = w->selEnd = lo;
        Changed(hwnd, w);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    if (ch < 0x20) return 0;
    if (!TypeChar(s, w, ch)) return 0;
    const bool end = AtEnd(s, w);
    Changed(hwnd, w);
    InvalidateRect(hwnd, nullptr, FALSE);
    // Auto skip: the last place filled moves on as Tab does, through the
    // window's own procedure (its owner may have put one in place).
    if (end && (s.behaviour & maskAutoSkip) != 0 && IsWindow(hwnd)) SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
    return 0;
}

// Delete: the selection's places, or the next place, blanked.
void DeleteForward(HWND hwnd, Window* w, const MaskState& s) {
    int lo = std::min(w->selStart, w->selEnd), hi = std::max(w->selStart, w->selEnd);
    if (lo == hi) {
        lo = shEditMaskNextPlace(s.mask, lo);
        if (lo < 0) return;
        hi = lo + 1;
    }
    BlankRange(s, w, lo, hi);
    w->selStart = w->selEnd = std::min(w->selStart, w->selEnd);
    Changed(hwnd, w);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT OnDelete(HWND hwnd, Window* w, const MaskState& s) {
    if (ReadOnly(w, s)) return 0;
    if (GetKeyState(VK_SHIFT) < 0) return SendMessageW(hwnd, WM_CUT, 0, 0), 0;
    DeleteForward(hwnd, w, s);
    return 0;
}

// Loads a text as a value of the mask: a string into the places, a number
// or a date shown through the mask.
std::u16string PictureOf(const MaskState& s, std::u16string_view text) {
    const shEditMask& m = s.mask;
    switch (m.kind) {
    case shMaskString: return m.places.empty() ? std::u16string(text) : shEditMaskFill(m, text);
    case shMaskNumber:
    case shMaskDecimal: {
        std::u16string number;
        if (!shEditMaskNumberText(text, &number) || number.empty()) return std::u16string(text);
        shNumberTextNormalize(number.data());
        return shEditMaskFormatNumber(m, text16::ToDouble(number), false);
    }
    default: {
        std::u16string picture(text);
        shDateTime d{};
        if (text.size() == m.places.size() && shEditMaskParseDateTime(m, text, &d) != 2) return picture;
        const int kind = m.kind == shMaskDate ? shDateKindDate : m.kind == shMaskTime ? shDateKindTime : shDateKindDateTime;
        if (shParseDateTime(&d, picture.c_str(), kind) != 0 && shCheckDateTime(&d, picture.c_str(), kind, 1) != 0)
            return shEditMaskBlank(m);
        return shEditMaskFormatDateTime(m, &d);
    }
    }
}

std::u16string PictureOfValue(const MaskState& s, const EditMaskValue& v) {
    const shEditMask& m = s.mask;
    switch (m.kind) {
    case shMaskNumber: return shEditMaskFormatNumber(m, v.number, v.isNull);
    case shMaskDecimal: {
        if (v.isNull) return std::u16string();
        return shEditMaskFormatDecimal(m, v.decimal);
    }
    case shMaskString: return v.isNull ? shEditMaskBlank(m) : PictureOf(s, v.text);
    default: return shEditMaskFormatDateTime(m, v.isNull ? nullptr : &v.dateTime);
    }
}

bool Save(const MaskState& s, const std::u16string& picture, EditMaskValue* v) {
    const shEditMask& m = s.mask;
    *v = EditMaskValue{};
    switch (m.kind) {
    case shMaskString:
        v->text = m.places.empty() ? picture : shEditMaskValueText(m, picture);
        return true;
    case shMaskNumber:
    case shMaskDecimal:
        if (!shEditMaskNumberText(picture, &v->text)) {
            v->text = picture;
            return false;
        }
        v->isNull = v->text.empty();
        return true;
    default: {
        const int rc = shEditMaskParseDateTime(m, picture, &v->dateTime);
        if (rc == 2) {
            v->text = shEditMaskFieldText(m, picture);
            return false;
        }
        v->isNull = rc == 1;
        if (v->isNull) shDateTimeSetNull(&v->dateTime);
        return true;
    }
    }
}

MaskState StateFrom(const EditMaskCreate* record) {
    MaskState made;
    made.mask = shEditMaskCompile(record != nullptr ? record->kind : shMaskString,
                                  record != nullptr && record->mask != nullptr ? record->mask : u"");
    made.behaviour = record != nullptr ? record->behaviour : 0;
    return made;
}

void SetMask(HWND hwnd, MaskState& s, const char16_t* mask, int kind) {
    s.mask = shEditMaskCompile(kind, mask != nullptr ? mask : u"");
    PutText(hwnd, Positional(s) ? shEditMaskBlank(s.mask) : std::u16string());
}

}  // namespace

namespace lv::win {

LRESULT MaskEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = W(hwnd);
    if (!w) return 0;
    MaskState* s = StateOf(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        const auto* record = cs != nullptr ? static_cast<const EditMaskCreate*>(cs->lpCreateParams) : nullptr;
        MaskState& made = States()[hwnd] = StateFrom(record);
        if (record != nullptr && (record->flags & 0x200) != 0) w->style |= ES_RIGHT;
        else if (record != nullptr && (record->flags & 0x100) != 0) w->style |= ES_CENTER;
        LRESULT r = EditProc(hwnd, msg, wp, lp);
        if ((w = Find(hwnd)) != nullptr) {
            const char16_t* initial = record != nullptr && record->text != nullptr ? record->text : u"";
            w->text = Positional(made) || initial[0] != 0 ? PictureOf(made, initial) : std::u16string();
        }
        return r;
    }
    case WM_NCDESTROY: States().erase(hwnd); return EditProc(hwnd, msg, wp, lp);
    default: break;
    }
    if (s == nullptr) return EditProc(hwnd, msg, wp, lp);
    switch (msg) {
    case emmSetMask: SetMask(hwnd, *s, reinterpret_cast<const char16_t*>(lp), int(wp)); return 0;
    case emmReset:
        PutText(hwnd, Positional(*s) ? shEditMaskBlank(s->mask) : std::u16string());
        return 0;
    case emmRestore:
        if (lp != 0) PutText(hwnd, PictureOfValue(*s, *reinterpret_cast<const EditMaskValue*>(lp)));
        return 0;
    case emmSave: return lp != 0 && Save(*s, w->text, reinterpret_cast<EditMaskValue*>(lp)) ? 1 : 0;
    case emmKind: return s->mask.kind;
    case WM_SETTEXT: {
        const std::u16string picture = PictureOf(*s, lp != 0 ? reinterpret_cast<const char16_t*>(lp) : u"");
        return EditProc(hwnd, msg, wp, reinterpret_cast<LPARAM>(picture.c_str()));
    }
    case WM_CHAR: return OnChar(hwnd, w, *s, wp, lp);
    case WM_KEYDOWN:
        if (wp == VK_DELETE && Positional(*s)) return OnDelete(hwnd, w, *s);
        break;
    case WM_CUT:
    case WM_CLEAR:
        if (!Positional(*s)) break;
        if (ReadOnly(w, *s)) return 0;
        if (msg == WM_CUT) EditProc(hwnd, WM_COPY, 0, 0);
        if (w->selStart != w->selEnd) DeleteForward(hwnd, w, *s);
        return 0;
    case WM_PASTE: {
        std::u16string text;
        if (ReadOnly(w, *s) || !shClipboardGetText(&text)) return 0;
        if (!Positional(*s)) {
            for (char16_t c : text) OnChar(hwnd, w, *s, c, 0);
            return 0;
        }
        // Each character goes into the next place that takes it; the rest
        // of the clipboard text is dropped.
        bool typed = false;
        for (char16_t c : text) {
            if (shEditMaskNextPlace(s->mask, std::min(w->selStart, w->selEnd)) < 0) break;
            typed = TypeChar(*s, w, c) || typed;
        }
        if (typed) Changed(hwnd, w);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    default: break;
    }
    return EditProc(hwnd, msg, wp, lp);
}

}  // namespace lv::win

void shEditMaskSet(HWND editor, const char16_t* mask, int kind) {
    SendMessageW(editor, emmSetMask, WPARAM(kind), reinterpret_cast<LPARAM>(mask));
}

void shEditMaskReset(HWND editor) {
    SendMessageW(editor, emmReset, 0, 0);
}

void shEditMaskRestore(HWND editor, const EditMaskValue& value) {
    SendMessageW(editor, emmRestore, 0, reinterpret_cast<LPARAM>(&value));
}

bool shEditMaskSave(HWND editor, EditMaskValue* value) {
    return SendMessageW(editor, emmSave, 0, reinterpret_cast<LPARAM>(value)) != 0;
}

int shEditMaskKind(HWND editor) {
    return StateOf(editor) != nullptr ? int(SendMessageW(editor, emmKind, 0, 0)) : 0;
}

// ---- The window-less masked editor ----

struct shEditMaskObject {
    MaskState state;
};

shEditMaskObject* shEditMaskCreate(const EditMaskCreate& record) {
    return new shEditMaskObject{StateFrom(&record)};
}

void shEditMaskDestroy(shEditMaskObject* object) {
    delete object;
}

void shEditMaskSet(shEditMaskObject* object, const char16_t* mask, int kind) {
    if (object != nullptr) object->state.mask = shEditMaskCompile(kind, mask != nullptr ? mask : u"");
}

std::u16string shEditMaskApply(const shEditMaskObject* object, const EditMaskValue& value) {
    return object != nullptr ? PictureOfValue(object->state, value) : value.text;
}

std::u16string shEditMaskApplyText(const shEditMaskObject* object, const std::u16string& text) {
    if (object == nullptr) return text;
    return Positional(object->state) || !text.empty() ? PictureOf(object->state, text) : std::u16string();
}

bool shEditMaskSave(const shEditMaskObject* object, const std::u16string& picture, EditMaskValue* value) {
    if (object == nullptr) {
        *value = EditMaskValue{};
        value->text = picture;
        return true;
    }
    return Save(object->state, picture, value);
}

int shEditMaskKind(const shEditMaskObject* object) {
    return object != nullptr ? object->state.mask.kind : 0;
}

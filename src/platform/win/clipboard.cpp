/*
 * Holds one text and one bitmap in process-wide variables behind a single mutex. Text is copied in
 * and out without opening the clipboard, while placing a bitmap or emptying through the window
 * functions needs OpenClipboard first. Registered format names live in a separate table with its
 * own lock.
 */
#include "platform/win/clipboard.h"

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/shr/text16.h"
#include "platform/win/gdi.h"

namespace {

std::mutex gLock;
std::u16string* gText = nullptr;  // null: the clipboard holds nothing
HBITMAP gBitmap = nullptr;
bool gOpen = false;
HWND gOpener = nullptr;

// Call with gLock held; it does not lock by itself, and the mutex is not recursive.
void DropBitmap() {
    if (gBitmap != nullptr) DeleteObject(gBitmap);
    gBitmap = nullptr;
}

}  // namespace

bool shClipboardSetText(std::u16string_view text) {
    std::lock_guard<std::mutex> lock(gLock);
    auto* copy = new (std::nothrow) std::u16string;
    if (copy == nullptr) return false;
    try {
        copy->assign(text);
    } catch (...) {
        delete copy;
        return false;
    }
    // The old text goes only once the copy is complete, so a failed allocation leaves it in place.
    delete gText;
    gText = copy;
    return true;
}

bool shClipboardGetText(std::u16string* text) {
    std::lock_guard<std::mutex> lock(gLock);
    text->clear();
    if (gText == nullptr) return false;
    *text = *gText;
    return true;
}

void shClipboardClear() {
    std::lock_guard<std::mutex> lock(gLock);
    delete gText;
    gText = nullptr;
}

BOOL OpenClipboard(HWND owner) {
    std::lock_guard<std::mutex> lock(gLock);
    // The same owner may open again, but opens are not counted: one close ends them all.
    if (gOpen && gOpener != owner) return FALSE;
    gOpen = true;
    gOpener = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gOpen) return FALSE;
    gOpen = false;
    gOpener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gOpen) return FALSE;
    delete gText;
    gText = nullptr;
    DropBitmap();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gOpen || format != CF_BITMAP) return nullptr;
    // Placing the bitmap already held must not delete it.
    if (data != gBitmap) DropBitmap();
    gBitmap = static_cast<HBITMAP>(data);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard<std::mutex> lock(gLock);
    return format == CF_BITMAP ? gBitmap : nullptr;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
    static std::mutex lock;
    static auto* names = new std::vector<std::u16string>();
    if (name == nullptr || *name == 0) return 0;
    std::u16string_view wanted(name);
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < names->size(); ++i) {
        if (text16::CompareNoCase((*names)[i], wanted) == 0) return UINT(0xC000 + i);
    }
    // Ids run from 0xC000 to 0xFFFE; once the table is full, new names get 0.
    if (names->size() >= 0x3FFF) return 0;
    names->emplace_back(wanted);
    return UINT(0xC000 + names->size() - 1);
}

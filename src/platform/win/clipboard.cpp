#include "platform/win/clipboard.h"

#include <mutex>
#include <new>

namespace {

std::mutex gLock;
std::u16string* gText = nullptr;  // null: the clipboard holds nothing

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

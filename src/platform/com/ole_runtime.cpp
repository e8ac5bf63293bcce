/*
 * Answers the object run-time calls from a little state of its own, with no object servers behind
 * them. The initialise count, its forced failure and the message filter belong to each thread; the
 * build version and the clipboard object are shared by the process, the latter behind a mutex.
 * Class names are looked up in the registry store, and creating an object ends in
 * comClassNotRegistered.
 */
#include "platform/com/ole_runtime.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/shr/settings.h"

namespace {

constexpr uint32_t builtVersion = 2u << 16;
std::atomic<uint32_t> versionOverride{0};

thread_local int initializeCount = 0;
thread_local HRESULT initializeFailure = comOk;
thread_local IMessageFilter* currentFilter = nullptr;

std::mutex& ClipboardLock() {
    static std::mutex lock;
    return lock;
}
IDataObject* clipboardObject = nullptr;

}  // namespace

uint32_t CoBuildVersion() {
    uint32_t version = versionOverride.load();
    return version != 0 ? version : builtVersion;
}

HRESULT OleInitialize(void*) {
    // A refused call leaves the count alone, so it needs no matching OleUninitialize.
    if (initializeFailure != comOk) return initializeFailure;
    return initializeCount++ == 0 ? comOk : comFalse;
}

void OleUninitialize() {
    if (initializeCount > 0) --initializeCount;
}

int OleInitializeCount() { return initializeCount; }

HRESULT CoRegisterMessageFilter(IMessageFilter* filter, IMessageFilter** previous) {
    if (previous != nullptr) *previous = currentFilter;
    currentFilter = filter;
    return comOk;
}

IMessageFilter* CoCurrentMessageFilter() { return currentFilter; }

HRESULT OleSetClipboard(IDataObject* object) {
    IDataObject* old;
    // The new reference is taken before the old one goes, so setting the object already on the
    // clipboard can't destroy it.
    if (object != nullptr) object->AddRef();
    {
        std::lock_guard<std::mutex> guard(ClipboardLock());
        old = clipboardObject;
        clipboardObject = object;
    }
    // Released outside the lock: the last Release may run code that calls the clipboard again, and
    // std::mutex is not recursive.
    if (old != nullptr) old->Release();
    return comOk;
}

HRESULT OleGetClipboard(IDataObject** out) {
    if (out == nullptr) return comBadPointer;
    std::lock_guard<std::mutex> guard(ClipboardLock());
    *out = clipboardObject;
    if (clipboardObject == nullptr) return comFail;
    // Still under the lock, so no other thread can drop the clipboard's reference before the
    // caller has its own.
    clipboardObject->AddRef();
    return comOk;
}

HRESULT OleFlushClipboard() {
    return OleSetClipboard(nullptr);
}

HRESULT OleIsCurrentClipboard(IDataObject* object) {
    std::lock_guard<std::mutex> guard(ClipboardLock());
    return object != nullptr && object == clipboardObject ? comOk : comFalse;
}

HRESULT CLSIDFromProgID(const char16_t* progId, ComIid* out) {
    if (progId == nullptr || out == nullptr) return comInvalidArg;
    std::u16string name(progId);
    std::u16string text;
    if (name.empty() || !shRegistryRead(u"HKEY_CLASSES_ROOT\\" + name + u"\\CLSID", u"@", &text)) {
        return coClassString;
    }
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) return coClassString;
        ascii.push_back(char(c));
    }
    return ParseComIid(ascii.c_str(), out) ? comOk : coClassString;
}

HRESULT CoCreateInstance(const ComIid&, IUnknown*, uint32_t, const ComIid&, void** out) {
    if (out != nullptr) *out = nullptr;
    return comClassNotRegistered;
}

void CoFreeUnusedLibraries() {}

void ComSetBuildVersionForTest(uint32_t version) { versionOverride = version; }

void ComSetOleInitializeResultForTest(HRESULT result) { initializeFailure = result; }

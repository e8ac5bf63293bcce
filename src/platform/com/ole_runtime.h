// The object-linking run time as this platform has it: initialisation per
// thread, the message filter slot, the object clipboard, and the class
// registry. No object server exists here: a programmatic class name is
// found only through the registry store (HKEY_CLASSES_ROOT\<name>\CLSID),
// and creating an object of any class answers "class not registered".
#pragma once

#include <cstdint>

#include "platform/com/data_object.h"

constexpr HRESULT coClassString = int32_t(0x800401F3u);     // no class of that name
constexpr HRESULT classNotLicensed = int32_t(0x80040112u);
constexpr HRESULT clipbrdCantOpen = int32_t(0x800401D0u);

// Major version << 16 | minor of the object run time.
uint32_t CoBuildVersion();
// comOk on a thread's first call, comFalse on later ones (each call is
// matched by OleUninitialize).
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// Balance of OleInitialize calls of the calling thread (tests).
int OleInitializeCount();

// The message filter: consulted while the thread waits for another
// process's object. The answers are those of the filter protocol.
class IMessageFilter : public IUnknown {
public:
    virtual uint32_t HandleInComingCall(uint32_t callType, void* caller, uint32_t tickCount, void* info) = 0;
    virtual uint32_t RetryRejectedCall(void* callee, uint32_t elapsed, uint32_t rejectType) = 0;
    virtual uint32_t MessagePending(void* callee, uint32_t elapsed, uint32_t pendingType) = 0;

protected:
    ~IMessageFilter() = default;
};
inline constexpr ComIid comIidMessageFilter =
    MakeComIid(0x00000016, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
// Installs the calling thread's filter (null removes it); *previous (when
// given) receives the one it replaces. The slot holds no reference.
HRESULT CoRegisterMessageFilter(IMessageFilter* filter, IMessageFilter** previous);
// The calling thread's filter (tests).
IMessageFilter* CoCurrentMessageFilter();

// The object clipboard of the process: one data object (with a reference).
// Null empties it.
HRESULT OleSetClipboard(IDataObject* object);
// The object on the clipboard with a reference; comFail and null when empty.
HRESULT OleGetClipboard(IDataObject** out);
// Lets go of the object on the clipboard.
HRESULT OleFlushClipboard();
// comOk when this object is the one on the clipboard, comFalse otherwise.
HRESULT OleIsCurrentClipboard(IDataObject* object);

// The class of a programmatic name: coClassString when the registry store
// names none.
HRESULT CLSIDFromProgID(const char16_t* progId, ComIid* out);
// Creating an object: there are no servers, so comClassNotRegistered.
HRESULT CoCreateInstance(const ComIid& clsid, IUnknown* outer, uint32_t context, const ComIid& iid, void** out);
// Unloads servers no longer in use (none are ever loaded).
void CoFreeUnusedLibraries();

// Test support: the version CoBuildVersion answers (0 restores the real
// one), and a failure OleInitialize answers on this thread (comOk: none).
void ComSetBuildVersionForTest(uint32_t version);
void ComSetOleInitializeResultForTest(HRESULT result);

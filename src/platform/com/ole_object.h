// The interface of an embedded object as its container talks to it, in its
// slot order. No object server exists on this platform, so nothing here
// implements it except test doubles and objects a later layer may keep.
#pragma once

#include <cstdint>

#include "platform/com/data_object.h"

struct MSG;
struct tagRECT;

constexpr HRESULT oleObjNoVerbs = int32_t(0x80040180u);
constexpr HRESULT dvBadIndex = int32_t(0x80040068u);   // DV_E_LINDEX
constexpr HRESULT oleClassDiff = int32_t(0x80040011u);

// GetUserType forms.
enum : uint32_t { userClassTypeFull = 1, userClassTypeShort = 2, userClassTypeAppName = 3 };
// Close options.
enum : uint32_t { oleCloseSaveIfDirty = 0, oleCloseNoSave = 1, oleClosePromptSave = 2 };

struct ComSize {
    int32_t cx;
    int32_t cy;
};

class IOleObject : public IUnknown {
public:
    virtual HRESULT SetClientSite(IUnknown* site) = 0;
    virtual HRESULT GetClientSite(IUnknown** out) = 0;
    virtual HRESULT SetHostNames(const char16_t* container, const char16_t* object) = 0;
    virtual HRESULT Close(uint32_t option) = 0;
    virtual HRESULT SetMoniker(uint32_t which, IUnknown* moniker) = 0;
    virtual HRESULT GetMoniker(uint32_t assign, uint32_t which, IUnknown** out) = 0;
    virtual HRESULT InitFromData(IDataObject* data, int32_t creation, uint32_t reserved) = 0;
    virtual HRESULT GetClipboardData(uint32_t reserved, IDataObject** out) = 0;
    virtual HRESULT DoVerb(int32_t verb, const MSG* message, IUnknown* site, int32_t index, void* parent,
                           const int32_t* rect) = 0;
    virtual HRESULT EnumVerbs(IUnknown** out) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(ComIid* out) = 0;
    // The name of the object's kind in the form asked for, a task-allocated
    // text the caller frees with ComTaskFree.
    virtual HRESULT GetUserType(uint32_t form, char16_t** out) = 0;
    virtual HRESULT SetExtent(uint32_t aspect, const ComSize* size) = 0;
    virtual HRESULT GetExtent(uint32_t aspect, ComSize* out) = 0;
    virtual HRESULT Advise(IUnknown* sink, uint32_t* connection) = 0;
    virtual HRESULT Unadvise(uint32_t connection) = 0;
    virtual HRESULT EnumAdvise(IUnknown** out) = 0;
    virtual HRESULT GetMiscStatus(uint32_t aspect, uint32_t* out) = 0;
    virtual HRESULT SetColorScheme(const void* palette) = 0;

protected:
    ~IOleObject() = default;
};

inline constexpr ComIid comIidOleObject =
    MakeComIid(0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});

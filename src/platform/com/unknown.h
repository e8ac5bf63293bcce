// Reference-counted interface objects: 16-byte interface identifiers, result
// codes, and the base that counts references and answers queries for the
// interfaces an object implements. Objects handed across the library
// boundary also enter the registry of live objects (com/live.h) so that a
// pointer the host passes back is checked before it is used.
#pragma once

#include <cstdint>

using HRESULT = int32_t;

// Result codes of the interface calls (the customary values, so that hosts
// can read them as they read any such result).
constexpr HRESULT comOk = 0;
constexpr HRESULT comFalse = 1;
constexpr HRESULT comNotImplemented = int32_t(0x80004001u);
constexpr HRESULT comNoInterface = int32_t(0x80004002u);
constexpr HRESULT comBadPointer = int32_t(0x80004003u);
constexpr HRESULT comFail = int32_t(0x80004005u);
constexpr HRESULT comOutOfMemory = int32_t(0x8007000Eu);
constexpr HRESULT comInvalidArg = int32_t(0x80070057u);
constexpr HRESULT comClassNotRegistered = int32_t(0x80040154u);
constexpr HRESULT comStreamNotFound = int32_t(0x80030002u);  // no element of that name
constexpr HRESULT comAlreadyExists = int32_t(0x80030050u);
constexpr HRESULT comSeekError = int32_t(0x80030019u);

inline bool ComSucceeded(HRESULT hr) { return hr >= 0; }

// An interface identifier: 16 bytes, compared byte by byte. The text form
// is the usual "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" with the first three
// groups little-endian in the bytes.
struct ComIid {
    uint8_t bytes[16];
};
bool operator==(const ComIid& a, const ComIid& b);
inline bool operator!=(const ComIid& a, const ComIid& b) { return !(a == b); }
// Builds an identifier from its three numeric groups and eight bytes.
constexpr ComIid MakeComIid(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8]) {
    return ComIid{{uint8_t(d1), uint8_t(d1 >> 8), uint8_t(d1 >> 16), uint8_t(d1 >> 24), uint8_t(d2),
                   uint8_t(d2 >> 8), uint8_t(d3), uint8_t(d3 >> 8), d4[0], d4[1], d4[2], d4[3], d4[4], d4[5],
                   d4[6], d4[7]}};
}
// Parses the text form (with or without braces); false when it is not one.
bool ParseComIid(const char* text, ComIid* out);

// The identifier every object answers: the base interface.
inline constexpr ComIid comIidUnknown = MakeComIid(0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});

// The base of every reference-counted object. An object starts with one
// reference held by its creator; the last Release destroys it.
class ComObject {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // The object as the interface iid (with a new reference) in *out, or
    // comNoInterface and null. A null out gives comBadPointer.
    HRESULT QueryInterface(const ComIid& iid, void** out);
    uint32_t AddRef();
    uint32_t Release();
    uint32_t RefCount() const { return refs_; }

protected:
    virtual ~ComObject() = default;
    // The interface pointer of iid, or null; the base answers the base
    // interface with the object itself.
    virtual void* FindInterface(const ComIid& iid);

private:
    uint32_t refs_ = 1;
};

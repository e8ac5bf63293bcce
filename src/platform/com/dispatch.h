// Automation: the value record that automation calls pass (a type word and
// one value), the argument block of a call and the dispatch interface, in its
// slot order. Names are resolved to member identifiers, then a member is
// called as a method, read or written with its arguments given last first.
// Only the value kinds the container passes and answers are known here.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/comstring.h"
#include "platform/com/data_object.h"

class IDispatch;

constexpr HRESULT dispMemberNotFound = int32_t(0x80020003u);
constexpr HRESULT dispUnknownName = int32_t(0x80020006u);
constexpr HRESULT dispBadParamCount = int32_t(0x8002000Eu);
constexpr HRESULT dispTypeMismatch = int32_t(0x80020005u);

// The value kinds of a variant.
enum : uint16_t {
    vtEmpty = 0,
    vtNull = 1,
    vtI2 = 2,
    vtI4 = 3,
    vtR8 = 5,
    vtBstr = 8,
    vtDispatch = 9,
    vtBool = 11,
    vtUnknown = 13,
};
// The automation booleans.
constexpr int16_t variantTrue = -1;
constexpr int16_t variantFalse = 0;

struct VARIANT {
    uint16_t vt;
    union {
        int16_t iVal;
        int32_t lVal;
        double dblVal;
        int16_t boolVal;
        ComStr bstrVal;
        IDispatch* pdispVal;
        IUnknown* punkVal;
    };
};

// An empty variant.
void VariantInit(VARIANT* v);
// Frees what the variant owns (its string, its reference) and empties it.
HRESULT VariantClear(VARIANT* v);
// Variants of the kinds the container builds.
VARIANT VariantOfLong(int32_t value);
VARIANT VariantOfShort(int16_t value);
VARIANT VariantOfDouble(double value);
VARIANT VariantOfBool(bool value);
// A new string variant; empty when memory is short.
VARIANT VariantOfText(std::u16string_view text);

// The arguments of a call, the last argument first; named arguments carry
// their member identifiers in named (the put value: dispidPropertyPut).
struct DISPPARAMS {
    VARIANT* args;
    int32_t* named;
    uint32_t argCount;
    uint32_t namedCount;
};

// How a member is called (may be combined).
enum : uint16_t {
    dispatchMethod = 1,
    dispatchPropertyGet = 2,
    dispatchPropertyPut = 4,
    dispatchPropertyPutRef = 8,
};
// The named argument that holds a put's value.
constexpr int32_t dispidPropertyPut = -3;
// The locale of a call that names no language (the system default).
constexpr uint32_t localeSystemDefault = 2048;

// What a failed call tells (only its presence is used here).
struct EXCEPINFO;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, uint32_t locale, IUnknown** out) = 0;
    // iid: reserved, null. The identifiers of count names.
    virtual HRESULT GetIDsOfNames(const ComIid* iid, const char16_t* const* names, uint32_t count, uint32_t locale,
                                  int32_t* ids) = 0;
    virtual HRESULT Invoke(int32_t member, const ComIid* iid, uint32_t locale, uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, uint32_t* argError) = 0;

protected:
    ~IDispatch() = default;
};

inline constexpr ComIid comIidDispatch = MakeComIid(0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});

// Calls a member by name: resolves it (locale 2048) and invokes it with the
// arguments (last first). A put passes its value as the named put argument.
// result may be null. The invoke's answer, or the name's resolution failure.
HRESULT DispatchCall(IDispatch* object, std::u16string_view name, uint16_t flags, VARIANT* args, uint32_t count,
                     VARIANT* result);

/*
 * Builds and clears variants and calls a member of an automation object by its name. A variant
 * owns the string or reference it holds until VariantClear gives it up, and DispatchCall looks up
 * the member's number before it invokes it.
 */
#include "platform/com/dispatch.h"

#include <string>

void VariantInit(VARIANT* v) {
    if (v == nullptr) return;
    v->vt = vtEmpty;
    v->dblVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (v == nullptr) return comInvalidArg;
    if (v->vt == vtBstr) ComStrFree(v->bstrVal);
    if (v->vt == vtDispatch && v->pdispVal != nullptr) v->pdispVal->Release();
    if (v->vt == vtUnknown && v->punkVal != nullptr) v->punkVal->Release();
    // Comes after the releases, since it forgets the pointer without freeing it.
    VariantInit(v);
    return comOk;
}

namespace {

// A variant of one kind holding one value in its field.
template <class T>
VARIANT Variant(uint16_t type, T VARIANT::*field, T value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    v.*field = value;
    return v;
}

}  // namespace

VARIANT VariantOfLong(int32_t value) { return Variant(vtI4, &VARIANT::lVal, value); }
VARIANT VariantOfShort(int16_t value) { return Variant(vtI2, &VARIANT::iVal, value); }
VARIANT VariantOfDouble(double value) { return Variant(vtR8, &VARIANT::dblVal, value); }
VARIANT VariantOfBool(bool value) {
    return Variant(vtBool, &VARIANT::boolVal, int16_t(value ? variantTrue : variantFalse));
}

VARIANT VariantOfText(std::u16string_view text) {
    VARIANT v;
    VariantInit(&v);
    ComStr s = ComStrAlloc(text);
    // When memory is short the caller gets an empty variant, not a string variant holding null.
    if (s == nullptr) return v;
    v.vt = vtBstr;
    v.bstrVal = s;
    return v;
}

HRESULT DispatchCall(IDispatch* object, std::u16string_view name, uint16_t flags, VARIANT* args, uint32_t count,
                     VARIANT* result) {
    if (object == nullptr) return comBadPointer;
    // The lookup takes a terminated string, which a view need not be.
    std::u16string text(name);
    const char16_t* names[] = {text.c_str()};
    int32_t member = 0;
    HRESULT hr = object->GetIDsOfNames(nullptr, names, 1, localeSystemDefault, &member);
    if (!ComSucceeded(hr)) return hr;
    int32_t put = dispidPropertyPut;
    DISPPARAMS params{args, nullptr, count, 0};
    // A property put names its new value: args[0] is paired with dispidPropertyPut, while other
    // calls pass their arguments by position alone.
    if ((flags & (dispatchPropertyPut | dispatchPropertyPutRef)) != 0) {
        params.named = &put;
        params.namedCount = 1;
    }
    // Whatever result held before is overwritten, not freed, so a caller reusing a variant clears
    // it first.
    if (result != nullptr) VariantInit(result);
    return object->Invoke(member, nullptr, localeSystemDefault, flags, &params, result, nullptr, nullptr);
}

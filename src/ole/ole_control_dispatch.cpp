/*
 * Builds three small dispatch objects on one shared base, which supplies identity, a reference
 * count and the refusal of type information, so that a derived class adds just its own Invoke or
 * name lookup. An ambient request goes from Invoke to the ambient table and comes back as a
 * VARIANT; an event is checked and dropped; an extended name is looked up. The objects keep a bare
 * site pointer and take no reference on it. The coordinate conversion stands apart and uses no
 * site.
 */
#include "ole/ole_control_dispatch.h"

#include <new>

#include "ole/ole_ambient.h"
#include "ole/ole_thread.h"
#include "platform/com/unknown.h"

namespace {

// What the three answer alike: a reference count, the dispatch interface
// (and one more identifier), no type information.
class SiteDispatch : public IDispatch {
public:
    SiteDispatch(OleSite* site, const ComIid& also) : site_(site), also_(also) {}
    virtual ~SiteDispatch() = default;

    HRESULT QueryInterface(const ComIid& iid, void** out) override {
        if (out == nullptr) return comBadPointer;
        *out = nullptr;
        // The extra identifier lets a control ask for its own event interface and still get the
        // plain IDispatch, since events arrive through Invoke. The other two classes pass
        // comIidDispatch, which adds nothing.
        if (iid != comIidUnknown && iid != comIidDispatch && iid != also_) return comNoInterface;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return comOk;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        // The count is copied first because refs_ no longer exists after the delete.
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(uint32_t* count) override {
        if (count != nullptr) *count = 0;
        return comNotImplemented;
    }
    HRESULT GetTypeInfo(uint32_t, uint32_t, IUnknown** out) override {
        if (out != nullptr) *out = nullptr;
        return comNotImplemented;
    }
    HRESULT GetIDsOfNames(const ComIid*, const char16_t* const*, uint32_t, uint32_t, int32_t*) override {
        return comNotImplemented;
    }

protected:
    OleSite* site_;

private:
    ComIid also_;
    // Starts at 1: the creator owns the first reference and must release it.
    uint32_t refs_ = 1;
};

class AmbientDispatch final : public SiteDispatch {
public:
    explicit AmbientDispatch(OleSite* site) : SiteDispatch(site, comIidDispatch) {}
    HRESULT Invoke(int32_t member, const ComIid* iid, uint32_t, uint16_t flags, DISPPARAMS*, VARIANT* result,
                   EXCEPINFO*, uint32_t*) override {
        if (iid != nullptr) return comInvalidArg;
        if (result != nullptr) VariantInit(result);
        // The table is asked even when result is null, so such a caller still gets its status.
        OleAmbientAnswer a = OleAmbientProperty(site_, member, (flags & dispatchMethod) != 0);
        if (a.result != comOk || result == nullptr) return a.result;
        switch (a.type) {
        case oleAmbientBool: *result = VariantOfBool(a.value != 0); break;
        case oleAmbientShort: *result = VariantOfShort(int16_t(a.value)); break;
        case oleAmbientLong: *result = VariantOfLong(a.value); break;
        case oleAmbientText:
            *result = VariantOfText(a.text);
            // VariantOfText returns no status; a type other than vtBstr is the sign that the
            // string could not be made.
            if (result->vt != vtBstr) return comOutOfMemory;
            break;
        case oleAmbientEmpty: break;
        }
        return comOk;
    }
};

class EventDispatch final : public SiteDispatch {
public:
    EventDispatch(OleSite* site, const ComIid& events) : SiteDispatch(site, events) {}
    HRESULT Invoke(int32_t, const ComIid* iid, uint32_t, uint16_t flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   uint32_t*) override {
        if (iid != nullptr) return comInvalidArg;
        if (site_ == nullptr) return comFail;
        // An exact comparison: dispatchMethod combined with another flag is refused too.
        if (flags != dispatchMethod) return dispMemberNotFound;
        if (result != nullptr) VariantInit(result);
        return comOk;  // the event is taken and not passed on
    }
};

class ExtendedControl final : public SiteDispatch {
public:
    explicit ExtendedControl(OleSite* site) : SiteDispatch(site, comIidDispatch) {}
    HRESULT GetIDsOfNames(const ComIid*, const char16_t* const* names, uint32_t count, uint32_t,
                          int32_t* ids) override {
        if (names == nullptr || ids == nullptr) return comBadPointer;
        HRESULT hr = comOk;
        for (uint32_t i = 0; i < count; ++i) {
            // An unknown name does not end the loop. With three names and the second unknown, ids
            // holds the first and third identifiers with -1 between them, and the call returns
            // dispUnknownName.
            ids[i] = names[i] != nullptr ? OleExtendedControlId(names[i]) : -1;
            if (ids[i] == -1) hr = dispUnknownName;
        }
        return hr;
    }
    HRESULT Invoke(int32_t, const ComIid*, uint32_t, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                   uint32_t*) override {
        return dispMemberNotFound;
    }
};

}  // namespace

IDispatch* OleNewAmbientDispatch(OleSite* site) { return new (std::nothrow) AmbientDispatch(site); }
IDispatch* OleNewEventDispatch(OleSite* site, const ComIid& events) {
    return new (std::nothrow) EventDispatch(site, events);
}
IDispatch* OleNewExtendedControl(OleSite* site) { return new (std::nothrow) ExtendedControl(site); }

HRESULT OleTransformCoords(HDC dc, POINT* himetric, OlePointF* container, uint32_t flags) {
    if (himetric == nullptr || container == nullptr) return comBadPointer;
    if ((flags & oleXformHimetricToContainer) != 0) {
        container->x = float(PixelsFromHimetricX(dc, himetric->x));
        container->y = float(PixelsFromHimetricY(dc, himetric->y));
    } else {
        // The casts cut toward zero: 10.9 becomes 10 and -10.9 becomes -10.
        himetric->x = HimetricFromPixelsX(dc, int(container->x));
        himetric->y = HimetricFromPixelsY(dc, int(container->y));
    }
    return comOk;
}

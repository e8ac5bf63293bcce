/*
 * Works out what a site tells a control that asks about its surroundings. OleAmbientProperty picks
 * an answer by dispatch identifier from the site's state or its control site, and small builders
 * fill in the result, type and value. Colours pass through OleResolveOwnerColor, which swaps
 * system-colour requests for actual colours. OleExtendedControlId is a separate lookup from name
 * to identifier.
 */
#include "ole/ole_ambient.h"

#include "ole/ole_site.h"
#include "platform/shr/text16.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

OleAmbientAnswer Bool(bool value) {
    OleAmbientAnswer a;
    a.type = oleAmbientBool;
    a.value = value ? -1 : 0;
    return a;
}

// The type can be overridden because the alignment answer has to travel as a short.
OleAmbientAnswer Long(int32_t value, OleAmbientType type = oleAmbientLong) {
    OleAmbientAnswer a;
    a.type = type;
    a.value = value;
    return a;
}

OleAmbientAnswer NotFound() {
    OleAmbientAnswer a;
    a.result = dispMemberNotFound;
    return a;
}

}  // namespace

// The first matching flag wins, so the order of the tests matters when several bits are set. For
// instance 0x08000005 takes system colour 5 and keeps 0x08 as its high byte, while a value with
// none of these flags comes back unchanged.
uint32_t OleResolveOwnerColor(uint32_t value) {
    int index = -1;
    if ((value & 0x80000000u) != 0) index = COLOR_BACKGROUND;
    else if ((value & 0x02000000u) != 0) index = COLOR_WINDOWTEXT;
    else if ((value & 0x10000000u) != 0) index = COLOR_APPWORKSPACE;
    else if ((value & 0x40000000u) != 0) index = COLOR_WINDOW;
    else if ((value & 0x04000000u) != 0) index = COLOR_BTNFACE;
    else if ((value & 0x08000000u) != 0) index = int(value & 0xFFFF);
    if (index < 0) return value;
    return (value & 0xFF000000u) | (GetSysColor(index) & 0x00FFFFFFu);
}

int32_t OleExtendedControlId(std::u16string_view name) {
    // x and left share an identifier, as do y and top. All identifiers have the top bit set and
    // turn negative as int32_t, so a caller must compare with -1 rather than test for a negative
    // result.
    static const struct {
        const char16_t* name;
        uint32_t id;
    } kNames[] = {
        {u"name", 0x80010000u},  {u"visible", 0x80010007u}, {u"parent", 0x80010008u}, {u"cancel", 0x80010025u},
        {u"default", 0x80010026u}, {u"x", 0x8001CC00u},     {u"y", 0x8001CC01u},      {u"left", 0x8001CC00u},
        {u"top", 0x8001CC01u},   {u"width", 0x8001CC02u},   {u"height", 0x8001CC03u}, {u"hwnd", 0x8001CC04u},
        {u"__eol__", 0x80020006u},
    };
    for (const auto& entry : kNames)
        if (text16::CompareNoCase(name, entry.name) == 0) return int32_t(entry.id);
    return -1;
}

OleAmbientAnswer OleAmbientProperty(OleSite* site, int32_t dispid, bool method) {
    if (site == nullptr) {
        OleAmbientAnswer a;
        a.result = comFail;
        return a;
    }
    if (method) return NotFound();
    // A site being released still answers successfully, but with an empty value.
    if (site->releasing != 0) return OleAmbientAnswer{};
    IROIControlSite* control = site->controlSite;
    // Starts as a failure, so a missing control site takes the same path as a query that failed.
    int32_t status = 1;
    switch (dispid) {
    case -715: case -714: case -706: return Bool(true);
    case -713: return Bool(false);  // never shown as the default button
    case -712: case -711: return Bool(false);
    case -710: return Bool(site->designMode != 0);
    case -709: return Bool(site->designMode == 0);
    case -708: {
        int32_t align = 0;
        if (control != nullptr) control->GetAmbientTextAlign(&align, &status);
        if (status != 0) return NotFound();
        // Owner alignments 1 and 2 become 2 and 3, and anything else becomes 1.
        return Long(align == 1 ? 2 : align == 2 ? 3 : 1, oleAmbientShort);
    }
    case -705: return Long(1024);
    case -704: case -701: {
        COLORREF color = 0;
        if (control != nullptr) {
            dispid == -704 ? control->GetAmbientForeColor(&color, &status)
                           : control->GetAmbientBackColor(&color, &status);
        }
        // When no colour could be had, the window flag stands in and resolves to the system's
        // window colour. The flag byte is masked off afterwards, leaving 24 bits of colour.
        uint32_t value = status == 0 ? uint32_t(color) : 0x40000000u;
        return Long(int32_t(OleResolveOwnerColor(value) & 0x00FFFFFFu));
    }
    case -702: {
        std::u16string name(site->objectName != nullptr ? site->objectName->view() : std::u16string_view());
        // An unnamed object is reported as having no such property, not as an empty text.
        if (name.empty()) return NotFound();
        OleAmbientAnswer a;
        a.type = oleAmbientText;
        a.text = name;
        return a;
    }
    default: return NotFound();
    }
}

// What a site answers a control as its container: the ambient properties
// (by dispatch identifier), the names of the extended control's properties,
// and the owner's colour values with their system-colour requests. No
// control exists here; these are the answers one would get.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/win/types.h"

class OleSite;

enum OleAmbientType { oleAmbientEmpty, oleAmbientBool, oleAmbientShort, oleAmbientLong, oleAmbientText };

struct OleAmbientAnswer {
    HRESULT result = comOk;
    OleAmbientType type = oleAmbientEmpty;
    int32_t value = 0;     // a boolean as -1 / 0, as the automation type has it
    std::u16string text;
};

// The ambient property's answer (method: the call is a method call).
OleAmbientAnswer OleAmbientProperty(OleSite* site, int32_t dispid, bool method);
// The dispatch identifier of an extended-control property name (without
// case), or -1.
int32_t OleExtendedControlId(std::u16string_view name);
// An owner colour with its system-colour request resolved (the high byte
// kept, the low 24 bits from the system colour).
uint32_t OleResolveOwnerColor(uint32_t value);

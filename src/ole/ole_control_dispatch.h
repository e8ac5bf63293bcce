// The automation answers a site gives a control it hosts: the ambient
// properties (by dispatch identifier, from the ambient table), the control's
// events (accepted and not passed on) and the extended control (its property
// names resolved through the extended-control table, nothing invoked); and
// the coordinate conversion a control asks its site for. No control exists
// here, so these stand ready for one and answer a test's fake control.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/win/types.h"

class OleSite;

// New objects with one reference; null when memory is short. The site is
// not held: the objects live inside its lifetime (a null site answers
// E_FAIL where the table says so).
IDispatch* OleNewAmbientDispatch(OleSite* site);
IDispatch* OleNewEventDispatch(OleSite* site, const ComIid& events);
IDispatch* OleNewExtendedControl(OleSite* site);

struct OlePointF {
    float x;
    float y;
};
// TransformCoords: with flags holding 4 (HIMETRIC to container), the HIMETRIC
// point becomes pixels of the device context in *container; otherwise the
// container point, cut to whole pixels, becomes HIMETRIC in *himetric.
// E_POINTER for a null point.
constexpr uint32_t oleXformHimetricToContainer = 4;
HRESULT OleTransformCoords(HDC dc, POINT* himetric, OlePointF* container, uint32_t flags);

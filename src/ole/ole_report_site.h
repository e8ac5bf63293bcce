// A site of a report's OLE container, made the one way every report object
// makes its sites: named (at most 127 characters), container "Lorvantine",
// wired to its owner's answers (the site holds the owner and calls it back
// through the owner callback), then its drop target, display type, contents
// allowed and link update set.
#pragma once

#include <cstdint>
#include <string_view>

#include "ole/ole_site.h"

struct LXInstance;
class IROIControlSite;

struct OleReportSiteSettings {
    int32_t dropTarget = -1;  // -1: left as the site starts
    int32_t displayType = 1;
    int32_t contentsAllowed = 2;
    int32_t linkUpdate = 0;
};

// Null when the report has no container, no owner is given or the site
// could not be made (the owner is then let go).
OleSite* CreateReportSite(LXInstance* instance, std::u16string_view objectName, IROIControlSite* owner,
                          OleOwnerCallback callback, const OleReportSiteSettings& settings);

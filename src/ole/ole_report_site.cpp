/*
 * Makes a site for a report object and ties it to its owner. The owner's pointer travels twice: as
 * plain data for the callback, and as the control site, which is the counted reference. The
 * settings are applied last, on a site that already knows its owner.
 */
#include "ole/ole_report_site.h"

#include <cstring>

#include "ole/ole_control_site.h"
#include "ole/ole_control_site_owners.h"
#include "ole/ole_site_api.h"

namespace {

void CopyName(char16_t* to, std::u16string_view name) {
    // Leaves room for the terminator: a name of 130 characters keeps its first 127.
    const size_t n = name.size() < 127 ? name.size() : 127;
    // An empty view may hold no pointer at all, which memcpy must not get.
    if (n != 0) std::memcpy(to, name.data(), n * sizeof(char16_t));
    to[n] = 0;
}

}  // namespace

OleSite* CreateReportSite(LXInstance* instance, std::u16string_view objectName, IROIControlSite* owner,
                          OleOwnerCallback callback, const OleReportSiteSettings& settings) {
    if (owner == nullptr) return nullptr;
    // Held until the site has its own reference; the failing exits give it back as well.
    owner->AddRef();
    if (instance == nullptr || OleReportContainer(instance) == nullptr) {
        owner->Release();
        return nullptr;
    }
    OleSiteCreateRecord create{};
    CopyName(create.objectName, objectName);
    CopyName(create.containerName, u"Lorvantine");
    create.callback = callback;
    create.ownerData = reinterpret_cast<intptr_t>(owner);
    OleSite* site = nullptr;
    if (OleSiteCreate(&create, &site) != 0 || site == nullptr) {
        owner->Release();
        return nullptr;
    }
    OleSiteSetControlSite(site, owner);
    owner->Release();  // the site holds it
    if (settings.dropTarget >= 0) OleSiteSetDropTarget(site, settings.dropTarget);
    OleSiteSetDisplayType(site, settings.displayType);
    OleSiteSetContentsAllowed(site, settings.contentsAllowed);
    OleSiteSetLinkUpdate(site, settings.linkUpdate);
    return site;
}

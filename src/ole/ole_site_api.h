// The flat API over a site handle through which the report side creates,
// wires, uses, saves and releases OLE sites. Each entry checks the handle,
// runs one operation of the site (some under the wait cursor) and packs the
// result: 0, or the site code in the high word with a class word in the low
// one (-9 failure; -1..-5 the per-entry classes the caller handles without
// an error box; 1 a positive informational code). A null site answers
// 0xF058FFF7 from the packed entries, -4008 from the raw ones.
#pragma once

#include <cstdint>

#include "ole/ole_site.h"

// The saved bytes of a site handed out on global memory.
struct OleSiteData {
    const uint8_t* data;
    int32_t size;
    HGLOBAL memory;
};

// Lifetime and wiring.
int32_t OleSiteCreate(const OleSiteCreateRecord* record, OleSite** out);
int32_t OleSiteSetControlSite(OleSite* site, IROIControlSite* controlSite);
int32_t OleSiteRelease(OleSite* site);
int32_t OleSiteAddRef(OleSite* site);
int32_t OleSiteSetName(OleSite* site, const char16_t* name);
int32_t OleSiteSetDisplayType(OleSite* site, int32_t type);
int32_t OleSiteSetContentsAllowed(OleSite* site, int32_t value);
int32_t OleSiteSetDropTarget(OleSite* site, int32_t flag);
int32_t OleSiteSetLinkUpdate(OleSite* site, int32_t flag);

// Objects, verbs and activation.
int32_t OleSiteInsertInkPicture(OleSite* site);
int32_t OleSiteInsertNew(OleSite* site, const OleNewObjectRecord* record);
int32_t OleSiteInsertFromFile(OleSite* site, const void* record);
int32_t OleSiteLoad(OleSite* site, const OleSiteBlock* block);
int32_t OleSiteDoVerb(OleSite* site, const OleVerbRequest* request);
int32_t OleSiteDoObjectVerb(OleSite* site, const OleDoVerbRequest* request);
int32_t OleSiteInPlaceDeactivate(OleSite* site);
int32_t OleSiteOnWindowActivate(OleSite* site, int32_t frame, int32_t active);
int32_t OleSiteResizeBorder(OleSite* site, int32_t flag, const RECT* border);
int32_t OleSiteIsControl(OleSite* site, int32_t* out);
int32_t OleSiteHasObject(OleSite* site, int32_t* out);
int32_t OleSiteContainsPoint(OleSite* site, int32_t x, int32_t y);
int32_t OleSiteGetDataObject(OleSite* site, IDataObject** out);
int32_t OleSiteDraw(OleSite* site, const OleDrawRequest* request);
int32_t OleSiteSave(OleSite* site, int32_t flag);
int32_t OleSiteGetData(OleSite* site, OleSiteData* data);
int32_t OleSiteFreeData(OleSite* site, OleSiteData* data);

// Ink pictures.
int32_t OleSiteSetInkProperty(OleSite* site, const void* record);
int32_t OleSiteDrawInk(OleSite* site, const OleDrawRequest* request);
int32_t OleSiteNotifyInkChanged(OleSite* site);
int32_t OleSiteSaveInk(OleSite* site, const char16_t* fileName, int32_t format, int32_t compression);
int32_t OleSiteSavePicture(OleSite* site, const char16_t* fileName, int32_t flag, int32_t format);

// The rest of the surface (the report side does not call these).
int32_t OleSiteCloseObject(OleSite* site);
int32_t OleSiteClear(OleSite* site);
intptr_t OleSiteCallOwner(OleSite* site, OleOwnerRequest* request);
int32_t OleSiteGetContentsAllowed(OleSite* site, int32_t* out);
int32_t OleSiteGetDisplayType(OleSite* site, int32_t* out);
int32_t OleSiteCanPasteEmbedded(OleSite* site);
int32_t OleSiteCanPasteLinked(OleSite* site);
int32_t OleSiteCanPaste(OleSite* site);
int32_t OleSitePasteEmbedded(OleSite* site);
int32_t OleSitePasteLink(OleSite* site);
int32_t OleSiteDoVerbNumber(OleSite* site, int32_t verb);
int32_t OleSiteGetControlSite(OleSite* site, IROIControlSite** out);
int32_t OleSiteGetUserTypeName(OleSite* site, char16_t* buffer, int32_t length);
int32_t OleSiteLoadFromGlobal(OleSite* site, HGLOBAL memory);
int32_t OleSiteSetSizeMode(OleSite* site, int32_t mode);

// Result codes of the OLE container and their packed forms. A site code is
// a small signed number (-4001..-4163 state and refusal conditions,
// -6001..-6281 the OLE or storage call that failed); the flat entries hand
// it back packed with a class word in the low 16 bits, so that no COM error
// and no exception leaves the container.
#pragma once

#include <cstdint>

// Class words of a packed site result.
enum : int32_t {
    oleClassFailure = -9,  // 0xFFF7
    oleClassThread = -99,  // 0xFF9D: the thread's OLE state could not be set up
    oleClassInfo = 99,     // 0x0063: a positive count of the thread state
};

// Packs a code with its class: 0 stays 0, else (code & 0xFFFF) << 16 |
// (class & 0xFFFF). A negative code gives a negative packed value.
constexpr int32_t OlePack(int32_t code, int32_t cls) {
    return code == 0 ? 0 : int32_t((uint32_t(code) & 0xFFFFu) << 16 | (uint32_t(cls) & 0xFFFFu));
}

// The answer of every packed entry given a null site: 0xF058FFF7.
constexpr int32_t oleNullSite = OlePack(-4008, oleClassFailure);

// Site codes.
enum : int32_t {
    oleNoThreadTableEntry = -4003,  // the thread table cannot take the thread
    oleNoThreadState = -4004,       // no OLE state for the calling thread
    oleNoObject = -4008,            // null site, or no object in the site
    oleNoAppState = -4012,          // the thread's application state could not be made
    oleNoOwnerCallback = -4018,
    oleNoSiteWindow = -4019,
    oleNoFrameWindow = -4020,
    oleNoObjectRect = -4021,
    oleNoPosRect = -4022,
    oleNoMdiFlag = -4023,
    oleNoClipRect = -4024,
    oleNoAccelerators = -4025,
    oleNoFrameBorder = -4026,
    oleNoWindowBorder = -4027,
    oleNoWindowBorderSpace = -4028,
    oleNoFrameBorderSpace = -4029,
    oleFrameBorderSpaceRefused = -4030,
    oleWindowBorderSpaceRefused = -4031,
    oleNothingToPaste = -4033,
    oleOle1NotConverted = -4058,
    oleNullRecord = -4074,
    oleFileNotFound = -4094,
    oleLinkNotBound = -4095,
    oleNoDataObject = -4096,
    oleUnknownClassName = -4101,
    oleNoParentWindow = -4104,
    oleNothingDone = -4105,
    oleVerbNumberFailed = -4106,
    oleVerbBadIndex = -4107,
    oleVerbNoVerbs = -4108,
    oleVerbNotImplemented = -4109,
    oleVerbFailed = -4110,
    oleNameNotAllocated = -4146,
    oleNoDesignMode = -4154,
    oleSiteNotInList = -4155,
    oleWindowListNotMade = -4156,
    oleWindowHasNoRecord = -4157,
    oleWindowNotInList = -4158,
    oleSiteNotAdded = -4159,
    oleNoKeepPositions = -4163,
    oleVersionTooOld = -6001,
    oleStatusFour = -6002,
    oleInitializeFailed = -6003,
    oleSiteNotConstructed = -6013,
    oleNoStateForLock = -6024,
    oleStatusUnset = -6035,
    oleBadVerbSelector = -6055,
    oleCreateFailed = -6077,
    oleNoHostNamesObject = -6083,
    oleNotStorageBytes = -6130,
    oleNotInPlace = -6141,
    oleLoadFailed = -6165,
    oleStorageNotCreated = -6166,
    oleControlNotCreated = -6197,
    oleStatusSix = -6250,
};

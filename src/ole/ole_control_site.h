// The callback interface through which an OLE site asks its report-side
// owner for windows, rectangles, ambient values and decisions, and tells it
// of the embedded object's events. Every operation after the three of the
// base interface ends with a pointer to a 32-bit status: the site sets it
// non-zero before the call and the owner writes 0 when it answered; a
// status left non-zero makes the site fall back to its own default or fail
// with the operation's code. Apart from the veto of UI activation the site
// ignores the returned HRESULT.
#pragma once

#include <cstdint>

#include "platform/com/data_object.h"
#include "platform/win/types.h"

struct MSG;
struct LOGFONTW;
struct LXInstance;
class OleSite;

// The record of the report's OLE objects shared with the host (the host
// writes the menu count and the MDI flag and fills the menu records).
struct OleMenuRecord {
    HMENU popup;
    uint32_t flags;
    char16_t text[64];
    uint32_t skip;  // non-zero: the record is skipped
};
struct OleContainerRecord {
    LXInstance* instance;
    HWND window;
    int32_t unused1;
    void* activeDefinition;  // the UI-active OLE object's definition, or null
    OleSite* activeSite;
    int32_t menuCount;       // written by the host
    OleMenuRecord* menus;    // written by the engine, filled by the host
    int32_t mdi;             // non-zero: the report sits in an MDI frame (written by the host)
    int32_t unused2[3];
    int16_t unused3;
};

// An ink change reported to the owner.
struct OleInkChange {
    int32_t row;
    int32_t column;
    const uint8_t* ink;  // block {32-bit count, bytes}, or null
};

// Report events of OLE objects.
enum : uint16_t {
    evOleUiActivated = 0x926,
    evOleUiDeactivated = 0x927,
    evOleMenuCount = 0x928,
    evOleMenus = 0x929,
};

// Event codes passed with the coded events.
enum : int32_t {
    oleEventDragEnter = 2,
    oleEventDragOver = 3,
    oleEventDragLeave = 4,
    oleEventViewChange = 7,
    oleEventSaved = 8,
    oleEventRenamed = 9,
    oleEventClosed = 10,
    oleEventSaveRequest = 11,
};

class IROIControlSite : public IUnknown {
public:
    virtual HRESULT OnRepaintRequest(int32_t* status) = 0;
    virtual HRESULT OnInPlaceDeactivate(int32_t* status) = 0;
    virtual HRESULT OnDragEnter(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnDragOver(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnDragLeave(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnViewChangeEvent(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnCodedEvent(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnPropertiesShown(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnInkChanged(const OleInkChange* change, int32_t* status) = 0;
    virtual HRESULT OnRenameEvent(int32_t code, int32_t* status) = 0;
    virtual HRESULT OnCloseEvent(int32_t code, int32_t* status) = 0;
    virtual HRESULT GiveCopyFeedback(int32_t* status) = 0;
    virtual HRESULT GiveMoveFeedback(int32_t* status) = 0;
    virtual HRESULT GiveLinkFeedback(int32_t* status) = 0;
    virtual HRESULT OnDrop(int32_t* status) = 0;
    virtual HRESULT OnUIActivate(int32_t* status) = 0;
    virtual HRESULT OnUIDeactivate(int32_t* status) = 0;
    virtual HRESULT OnInPlaceWindowKillFocus(int32_t* status) = 0;
    virtual HRESULT OnTranslateAccelerator(const MSG* message, int32_t command, int32_t* status) = 0;
    virtual HRESULT OnInPlaceActivate(int32_t* status) = 0;
    virtual HRESULT OnBeforeInPlaceDeactivate(int32_t* word, int32_t* status) = 0;
    virtual HRESULT OnDeactivateAndUndo(int32_t* status) = 0;
    virtual HRESULT OnDiscardUndoState(int32_t* status) = 0;
    virtual HRESULT OnScroll(int32_t* status) = 0;
    virtual HRESULT OnInPlaceWindowSetFocus(int32_t* status) = 0;
    virtual HRESULT OnObjectReplaced(int32_t* status) = 0;
    virtual HRESULT OnValueEvent(int32_t value, int32_t* status) = 0;
    virtual HRESULT OnPosRectChange(const RECT* rect, int32_t* status) = 0;
    virtual HRESULT OnObjectClosed(int32_t* status) = 0;
    virtual HRESULT SetFrameBorderSpace(const RECT* widths, int32_t* status) = 0;
    virtual HRESULT SetWindowBorderSpace(const RECT* widths, int32_t* status) = 0;
    virtual HRESULT OnEnableModeless(int32_t flag, int32_t* status) = 0;
    virtual HRESULT OnSetStatusText(const char16_t* text, int32_t* status) = 0;
    virtual HRESULT OnContextSensitiveHelp(int32_t flag, int32_t* status) = 0;
    virtual HRESULT OnPosition(RECT* rect, int32_t* status) = 0;
    virtual HRESULT GetFrameBorder(RECT* out, int32_t* status) = 0;
    virtual HRESULT GetWindowBorder(RECT* out, int32_t* status) = 0;
    virtual HRESULT GetParentWindow(HWND* out, int32_t* status) = 0;
    virtual HRESULT GetSiteWindow(HWND* out, int32_t* status) = 0;
    virtual HRESULT GetFrameWindow(HWND* out, int32_t* status) = 0;
    virtual HRESULT GetIsMDIFrame(int32_t* out, int32_t* status) = 0;
    virtual HRESULT GetAccelerators(void** table, int32_t* count, int32_t* status) = 0;
    virtual HRESULT GetObjectRect(RECT* out, int32_t* status) = 0;
    virtual HRESULT GetPosRect(RECT* out, int32_t* status) = 0;
    virtual HRESULT GetClipRect(RECT* out, int32_t* status) = 0;
    virtual HRESULT RequestFrameBorderSpace(const RECT* widths, int32_t* status) = 0;
    virtual HRESULT RequestWindowBorderSpace(const RECT* widths, int32_t* status) = 0;
    virtual HRESULT GetMenuCount(int32_t* out, int32_t* status) = 0;
    virtual HRESULT GetMenus(OleMenuRecord* records, int32_t* status) = 0;
    virtual HRESULT GetSizeLocked(int32_t* out, int32_t* status) = 0;
    virtual HRESULT GetSizeLockedB(int32_t* out, int32_t* status) = 0;
    virtual HRESULT GetCreateOption(int32_t* inOut, int32_t* status) = 0;
    virtual HRESULT GetDesignMode(int32_t* inOut, int32_t* status) = 0;
    virtual HRESULT GetAmbientForeColor(COLORREF* out, int32_t* status) = 0;
    virtual HRESULT GetAmbientBackColor(COLORREF* out, int32_t* status) = 0;
    virtual HRESULT GetAmbientFont(LOGFONTW* out, int32_t* status) = 0;
    virtual HRESULT GetAmbientTextAlign(int32_t* out, int32_t* status) = 0;
    virtual HRESULT GetKeepPositions(int32_t* out, int32_t* status) = 0;

protected:
    ~IROIControlSite() = default;
};

// The interface's own identifier, shared by the site and every owner.
inline constexpr ComIid comIidROIControlSite =
    MakeComIid(0x6C0B1E52, 0x93A4, 0x4F17, {0x8E, 0x2D, 0x41, 0x7A, 0x0C, 0x5B, 0x93, 0xD6});

/*
 * Answers an OLE site's callbacks for a report through three kinds of owner: a graphic object, an
 * ink cell and a blob cell. A shared base declines or repaints by default, and an owner overrides
 * what it can answer from its binding or cell record. UI activation of a graphic object fills the
 * report's container record; in-place deactivation reads that record, asks the site to deactivate
 * and clears it on success. Two callback functions bring requests of the older numbered protocol
 * to the same owner objects. Owners start with no reference, so whoever creates one must take the
 * first.
 */
#include "ole/ole_control_site_owners.h"

#include <atomic>
#include <new>

#include "core/instance.h"
#include "core/window_codes.h"
#include "data/notify.h"
#include "ole/ole_site_api.h"
#include "paint/rendering_engine.h"
#include "platform/shr/pool.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Every answer that an owner leaves to the site: status 0, not implemented.
class OleControlSiteOwner : public IROIControlSite {
public:
    // The instance is borrowed: no reference is taken and nothing is freed, so it must outlive the
    // owner. It may be null in this base, which is why Window() tests it.
    explicit OleControlSiteOwner(LXInstance* instance) : instance_(instance) {}

    HRESULT QueryInterface(const ComIid& iid, void** out) override {
        if (out == nullptr) return comBadPointer;
        if (iid == comIidUnknown || iid == comIidROIControlSite) {
            *out = static_cast<IROIControlSite*>(this);
            AddRef();
            return comOk;
        }
        *out = nullptr;
        return comNoInterface;
    }
    uint32_t AddRef() override { return uint32_t(++refs_); }
    uint32_t Release() override {
        // The result of the atomic decrement is kept in a local, so that just one caller sees 0
        // and no member is read after the delete.
        int32_t left = --refs_;
        if (left == 0) delete this;
        return uint32_t(left);
    }

// Expands to a whole method body, hence the missing semicolons at its uses. Status 0 tells the
// site that the call was answered although the output is not written, so the site goes on with
// whatever value it had put there.
#define LV_DECLINE(...) \
    { \
        *status = 0; \
        return comNotImplemented; \
    }
    HRESULT OnRepaintRequest(int32_t* status) override { return Repaint(status); }
    HRESULT OnInPlaceDeactivate(int32_t* status) override LV_DECLINE()
    HRESULT OnDragEnter(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnDragOver(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnDragLeave(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnViewChangeEvent(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnCodedEvent(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnPropertiesShown(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnInkChanged(const OleInkChange*, int32_t* status) override LV_DECLINE()
    HRESULT OnRenameEvent(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT OnCloseEvent(int32_t, int32_t* status) override { return Repaint(status); }
    HRESULT GiveCopyFeedback(int32_t* status) override LV_DECLINE()
    HRESULT GiveMoveFeedback(int32_t* status) override LV_DECLINE()
    HRESULT GiveLinkFeedback(int32_t* status) override LV_DECLINE()
    HRESULT OnDrop(int32_t* status) override LV_DECLINE()
    HRESULT OnUIActivate(int32_t* status) override LV_DECLINE()
    HRESULT OnUIDeactivate(int32_t* status) override LV_DECLINE()
    HRESULT OnInPlaceWindowKillFocus(int32_t* status) override LV_DECLINE()
    HRESULT OnTranslateAccelerator(const MSG*, int32_t, int32_t* status) override LV_DECLINE()
    HRESULT OnInPlaceActivate(int32_t* status) override LV_DECLINE()
    HRESULT OnBeforeInPlaceDeactivate(int32_t*, int32_t* status) override LV_DECLINE()
    HRESULT OnDeactivateAndUndo(int32_t* status) override LV_DECLINE()
    HRESULT OnDiscardUndoState(int32_t* status) override LV_DECLINE()
    HRESULT OnScroll(int32_t* status) override LV_DECLINE()
    HRESULT OnInPlaceWindowSetFocus(int32_t* status) override LV_DECLINE()
    HRESULT OnObjectReplaced(int32_t* status) override LV_DECLINE()
    HRESULT OnValueEvent(int32_t, int32_t* status) override LV_DECLINE()
    HRESULT OnPosRectChange(const RECT*, int32_t* status) override LV_DECLINE()
    HRESULT OnObjectClosed(int32_t* status) override LV_DECLINE()
    HRESULT SetFrameBorderSpace(const RECT*, int32_t* status) override LV_DECLINE()
    HRESULT SetWindowBorderSpace(const RECT*, int32_t* status) override LV_DECLINE()
    HRESULT OnEnableModeless(int32_t, int32_t* status) override LV_DECLINE()
    HRESULT OnSetStatusText(const char16_t*, int32_t* status) override LV_DECLINE()
    HRESULT OnContextSensitiveHelp(int32_t, int32_t* status) override LV_DECLINE()
    HRESULT OnPosition(RECT*, int32_t* status) override LV_DECLINE()
    HRESULT GetFrameBorder(RECT*, int32_t* status) override LV_DECLINE()
    HRESULT GetWindowBorder(RECT*, int32_t* status) override LV_DECLINE()
    HRESULT GetParentWindow(HWND* out, int32_t* status) override { return Answer(out, Window(), status); }
    // The window is delivered and the status is 0 even though the result says not implemented; a
    // site that goes by the status uses the window. The blob owner overrides this to return
    // success as well.
    HRESULT GetSiteWindow(HWND* out, int32_t* status) override {
        Answer(out, Window(), status);
        return comNotImplemented;
    }
    HRESULT GetFrameWindow(HWND*, int32_t* status) override LV_DECLINE()
    HRESULT GetIsMDIFrame(int32_t*, int32_t* status) override LV_DECLINE()
    HRESULT GetAccelerators(void**, int32_t*, int32_t* status) override LV_DECLINE()
    HRESULT GetObjectRect(RECT*, int32_t* status) override LV_DECLINE()
    HRESULT GetPosRect(RECT*, int32_t* status) override LV_DECLINE()
    HRESULT GetClipRect(RECT*, int32_t* status) override LV_DECLINE()
    HRESULT RequestFrameBorderSpace(const RECT*, int32_t* status) override LV_DECLINE()
    HRESULT RequestWindowBorderSpace(const RECT*, int32_t* status) override LV_DECLINE()
    HRESULT GetMenuCount(int32_t* out, int32_t* status) override {
        // The notification must come before the read, because the host writes menuCount while
        // handling it. Without a container record the count is 0.
        NotifyOwner(instance_, evOleMenuCount);
        OleContainerRecord* c = OleReportContainer(instance_);
        return Answer(out, c != nullptr ? c->menuCount : 0, status);
    }
    HRESULT GetMenus(OleMenuRecord* records, int32_t* status) override {
        // The array has to be in the record before the notification, since the host fills it
        // through that pointer during the event.
        if (OleContainerRecord* c = OleReportContainer(instance_)) c->menus = records;
        NotifyOwner(instance_, evOleMenus);
        *status = 0;
        return comOk;
    }
    HRESULT GetSizeLocked(int32_t*, int32_t* status) override LV_DECLINE()
    HRESULT GetSizeLockedB(int32_t*, int32_t* status) override LV_DECLINE()
    HRESULT GetCreateOption(int32_t*, int32_t* status) override LV_DECLINE()
    HRESULT GetDesignMode(int32_t* inOut, int32_t* status) override { return Answer(inOut, 0, status); }
    // The four ambient queries leave the status at 1, which sends the site to its own default;
    // declining with status 0 would make it take the unwritten output as the answer.
    HRESULT GetAmbientForeColor(COLORREF*, int32_t* status) override { return UseDefault(status); }
    HRESULT GetAmbientBackColor(COLORREF*, int32_t* status) override { return UseDefault(status); }
    HRESULT GetAmbientFont(LOGFONTW*, int32_t* status) override { return UseDefault(status); }
    HRESULT GetAmbientTextAlign(int32_t*, int32_t* status) override { return UseDefault(status); }
    // The answer is 1 for all three owners, as none of them overrides this.
    HRESULT GetKeepPositions(int32_t* out, int32_t* status) override { return Answer(out, 1, status); }
#undef LV_DECLINE

protected:
    virtual ~OleControlSiteOwner() = default;

    HWND Window() const { return instance_ != nullptr ? instance_->window : nullptr; }
    // Whether the object (or cell) is being painted now.
    virtual bool Painting() const { return false; }
    // The blob owner repaints a hidden window too.
    virtual bool RepaintHidden() const { return false; }

    HRESULT Repaint(int32_t* status) {
        RepaintNow();
        *status = 0;
        return comOk;
    }
    void RepaintNow() {
        HWND window = Window();
        // An invalidation during the object's own painting would ask for another paint at once and
        // could repeat without end, so it is dropped. A non-null window also proves that instance_
        // is non-null for the lines below.
        if (window == nullptr || Painting()) return;
        if (!RepaintHidden() && !IsWindowVisible(window)) return;
        // When the report has a screen renderer the invalidation goes through it, otherwise
        // straight to the window. Both take the whole window, since the null rectangle means the
        // full client area, and ask for the background to be erased.
        if (instance_->screenRenderer != nullptr) {
            instance_->screenRenderer->InvalidateRect(window, nullptr, TRUE);
        } else {
            InvalidateRect(window, nullptr, TRUE);
        }
    }
    template <class T, class V>
    static HRESULT Answer(T* out, V value, int32_t* status) {
        // A null output is tolerated and still counts as answered. The cast lets one template
        // serve windows, rectangles and numbers.
        if (out != nullptr) *out = T(value);
        *status = 0;
        return comOk;
    }
    static HRESULT UseDefault(int32_t* status) {
        *status = 1;
        return comOk;
    }
    // The function form of LV_DECLINE, for overrides in the derived classes, where the macro is no
    // longer defined.
    static HRESULT Decline(int32_t* status) {
        *status = 0;
        return comNotImplemented;
    }

    LXInstance* instance_;

private:
    // Starts at 0, unlike an object born with one reference: the creator must call AddRef before
    // any AddRef and Release pair runs, or that pair deletes the owner.
    std::atomic<int32_t> refs_{0};
};

bool IsControlSite(OleSite* site) {
    int32_t control = 0;
    // A null site and a failed query both count as not a control; the code returned by the query
    // is lost.
    return site != nullptr && OleSiteIsControl(site, &control) == 0 && control != 0;
}

// The OLE graphic object's owner.
class QVROIControlSite_LXG final : public OleControlSiteOwner {
public:
    QVROIControlSite_LXG(OleGobBinding* gob, LXInstance* instance) : OleControlSiteOwner(instance), gob_(gob) {}

    HRESULT OnUIActivate(int32_t* status) override {
        // The host hears of the activation before the record is filled, so during the event the
        // record still shows the earlier state.
        NotifyOwner(instance_, evOleUiActivated);
        if (OleContainerRecord* c = OleReportContainer(instance_)) {
            c->instance = instance_;
            c->window = Window();
            // activeDefinition is what OleReportDeactivateInPlace tests first; with a null binding
            // it stays null and a later deactivation does nothing.
            c->activeDefinition = gob_ != nullptr ? gob_->definition : nullptr;
            c->activeSite = gob_ != nullptr ? gob_->firstSite : nullptr;
        }
        // Set even when no record could be allocated. Together with sizeToDisplay it switches the
        // rectangle answers to the fitted form, see Fitted().
        instance_->oleUiActive = true;
        *status = 0;
        return comOk;
    }
    HRESULT OnUIDeactivate(int32_t* status) override {
        // Just the event is sent here. The record and oleUiActive stay as they are until
        // OleReportDeactivateInPlace clears them.
        NotifyOwner(instance_, evOleUiDeactivated);
        *status = 0;
        return comOk;
    }
    HRESULT OnInPlaceWindowKillFocus(int32_t* status) override {
        // Flag 0 allows the deactivation to be retried by a posted message. Its result is dropped,
        // as the site needs no answer to a loss of focus.
        OleReportDeactivateInPlace(Window(), 0, 0);
        *status = 0;
        return comOk;
    }
    HRESULT SetFrameBorderSpace(const RECT* widths, int32_t* status) override {
        *status = HasRoom(widths) ? 0 : 1;
        return comOk;
    }
    HRESULT GetFrameBorder(RECT* out, int32_t* status) override {
        if (out != nullptr) GetClientRect(Frame(), out);
        *status = 0;
        return comOk;
    }
    HRESULT GetWindowBorder(RECT* out, int32_t* status) override { return GetFrameBorder(out, status); }
    HRESULT GetParentWindow(HWND* out, int32_t* status) override {
        // This is the direct parent, while GetFrameWindow climbs to the topmost window when the
        // report sits in an MDI frame.
        return Answer(out, Window() != nullptr ? GetParent(Window()) : nullptr, status);
    }
    HRESULT GetFrameWindow(HWND* out, int32_t* status) override { return Answer(out, Frame(), status); }
    HRESULT GetIsMDIFrame(int32_t* out, int32_t* status) override { return Answer(out, Mdi() ? 1 : 0, status); }
    HRESULT GetObjectRect(RECT* out, int32_t* status) override {
        if (out != nullptr) *out = ObjectRect();
        *status = 0;
        return comOk;
    }
    HRESULT GetPosRect(RECT* out, int32_t* status) override { return GetObjectRect(out, status); }
    HRESULT GetClipRect(RECT* out, int32_t* status) override {
        if (out != nullptr) *out = ClipRect();
        *status = 0;
        return comOk;
    }
    HRESULT GetSizeLocked(int32_t* out, int32_t* status) override { return Answer(out, SizeLocked(), status); }
    HRESULT GetSizeLockedB(int32_t* out, int32_t* status) override { return Answer(out, SizeLocked(), status); }

    // The answers of the older owner callback, by request code.
    intptr_t Request(OleOwnerRequest* request) {
        // A throwaway status for the callbacks reused below; the older protocol hands back just
        // the return value and the request's rectangle.
        int32_t status = 1;
        switch (request->code) {
        case 0: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10:
            RepaintNow();
            return 0;
        case 18: OnUIActivate(&status); return 0;
        case 19: OnUIDeactivate(&status); return 0;
        // Outside MDI, Frame() is itself the direct parent, so both branches give the report
        // window's parent. Code 51 differs in an MDI frame, where it gives the topmost window.
        case 49: return reinterpret_cast<intptr_t>(Mdi() ? GetParent(Window()) : Frame());
        case 50: return reinterpret_cast<intptr_t>(Window());
        case 51: return reinterpret_cast<intptr_t>(Frame());
        case 52: case 53: request->rect = ObjectRect(); return 0;
        case 54: request->rect = ClipRect(); return 0;
        case 55: return Mdi() ? 1 : 0;
        case 57: case 58: GetClientRect(Frame(), &request->rect); return 0;
        case 60: case 61: case 62: case 63: return 1;
        // The rectangle is input here and holds the four border widths. The answer follows the
        // status convention: 0 grants, 1 refuses.
        case 71: return HasRoom(&request->rect) ? 0 : 1;
        case 73: {
            int32_t count = 0;
            GetMenuCount(&count, &status);
            return count;
        }
        case 74: GetMenus(reinterpret_cast<OleMenuRecord*>(request->rect.left), &status); return 0;
        case 81: return OleReportDeactivateInPlace(Window(), 0, 0);
        case 82: case 84: return SizeLocked();
        case 87: return 1;
        default: return 0;
        }
    }

protected:
    bool Painting() const override { return gob_ != nullptr && gob_->painting != 0; }

private:
    bool Mdi() const {
        // Reads the record without creating it, so a mere query allocates nothing; a report with
        // no record yet counts as not MDI.
        OleContainerRecord* c = instance_ != nullptr ? instance_->oleContainer : nullptr;
        return c != nullptr && c->mdi != 0;
    }
    HWND Frame() const { return OleFrameWindow(Window(), Mdi()); }
    // The sense is inverted: a non-zero sizeToDisplay gives 0, meaning not locked, while zero or a
    // missing binding gives 1.
    int32_t SizeLocked() const { return gob_ != nullptr && gob_->sizeToDisplay != 0 ? 0 : 1; }
    // The object is UI-active and fitted to its rectangle: its rectangles are
    // given in the frame's coordinates.
    bool Fitted() const {
        // A hosted control is left out, so its rectangles stay in the report window's coordinates
        // even while it is active. The tests of gob_ come first because the later ones read
        // through it.
        return gob_ != nullptr && gob_->sizeToDisplay != 0 && instance_->oleUiActive && !IsControlSite(gob_->firstSite);
    }
    RECT ObjectRect() const {
        RECT r = gob_ != nullptr ? gob_->firstRect : RECT{0, 0, 0, 0};
        if (Fitted()) {
            POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
            // Both corners are moved from the report window's client area to that of its parent.
            // If the report's client origin lies at (10, 20) in the parent, {0, 0, 100, 50}
            // becomes {10, 20, 110, 70}.
            MapWindowPoints(Window(), GetParent(Window()), corners, 2);
            r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        }
        return r;
    }
    RECT ClipRect() const {
        RECT r{0, 0, 0, 0};
        GetClientRect(Frame(), &r);
        // A fitted object loses one pixel on each side: a client area of 800 by 600 gives {1, 1,
        // 799, 599}.
        if (Fitted()) InflateRect(&r, -1, -1);
        return r;
    }
    bool HasRoom(const RECT* widths) const {
        // Null widths ask for no space at all, which is granted without moving anything.
        if (widths == nullptr) return true;
        OleContainerRecord* c = instance_->oleContainer;
        HWND frame = Frame();
        RECT client{0, 0, 0, 0};
        GetClientRect(frame, &client);
        // Mdi() is true just when the record exists, so c can be read after it. This branch makes
        // room by placing the recorded window inside the borders, and reports success whatever
        // SetWindowPos returned.
        if (Mdi() && c->window != nullptr) {
            int width = client.right - client.left;
            int height = client.bottom - client.top;
            UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
            // The active site decides, or the binding's first site while none is active; with
            // neither, the window is placed as for an object that is not a control.
            if (IsControlSite(c->activeSite != nullptr ? c->activeSite : gob_ != nullptr ? gob_->firstSite : nullptr)) {
                SetWindowPos(c->window, nullptr, client.left + widths->left, client.top + widths->top,
                             width - widths->left - widths->right, height - widths->top - widths->bottom, flags);
            } else {
                // The window is pushed out by one pixel on every side. With a client area of 800
                // by 600 and widths of 30 at the top and 20 at the bottom, a control gets (0, 30)
                // sized 800 by 550, any other object (-1, 29) sized 802 by 552.
                SetWindowPos(c->window, nullptr, client.left + widths->left - 1, client.top + widths->top - 1,
                             width + 2 - widths->left - widths->right, height + 2 - widths->top - widths->bottom,
                             flags);
            }
            return true;
        }
        RECT r{0, 0, 0, 0};
        GetWindowRect(Window(), &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        // GetWindowRect gives screen coordinates, so they are mapped into the frame's client area
        // before the comparison.
        MapWindowPoints(nullptr, frame, corners, 2);
        // Outside MDI nothing moves: the gaps already around the report window must be wide
        // enough. With a frame 600 high and the report from 40 to 580, a top width of 30 and a
        // bottom width of 20 fit, but a bottom width of 21 is refused.
        return corners[0].y - client.top >= widths->top && corners[0].x - client.left >= widths->left &&
               client.right - corners[1].x >= widths->right && client.bottom - corners[1].y >= widths->bottom;
    }

    OleGobBinding* gob_;
};

// The owner of an ink picture cell.
class QVROIControlSite_LXI final : public OleControlSiteOwner {
public:
    QVROIControlSite_LXI(OleCellRecord* cell, LXInstance* instance) : OleControlSiteOwner(instance), cell_(cell) {}

    HRESULT OnInkChanged(const OleInkChange* change, int32_t* status) override {
        // Storage is left to the cell's own function, and a cell without one drops the change. The
        // change's ink block may be null, which that function has to accept.
        if (cell_ != nullptr && cell_->storeInk != nullptr && change != nullptr) cell_->storeInk(cell_, change);
        *status = 0;
        return comOk;
    }
    // Unlike the graphic object's owner, this one neither notifies the host nor enters itself in
    // the container record.
    HRESULT OnUIActivate(int32_t* status) override {
        *status = 0;
        return comOk;
    }
    HRESULT OnUIDeactivate(int32_t* status) override {
        NotifyOwner(instance_, evOleUiDeactivated);
        *status = 0;
        return comOk;
    }
    HRESULT OnInPlaceWindowKillFocus(int32_t* status) override {
        // This works on the object named in the report's container record, not on the cell, and
        // returns without action when none is recorded there.
        OleReportDeactivateInPlace(Window(), 0, 0);
        *status = 0;
        return comOk;
    }
    HRESULT SetFrameBorderSpace(const RECT*, int32_t* status) override {
        *status = 0;
        return comOk;
    }
    HRESULT OnPosition(RECT* rect, int32_t* status) override {
        // The last position the site reported is kept and handed back by GetObjectRect and
        // GetPosRect. Before the first report they return an empty rectangle; a null pointer
        // leaves the kept one in force.
        if (rect != nullptr) kept_ = *rect;
        *status = 0;
        return comOk;
    }
    // No answer: the status stays as the site set it.
    HRESULT GetFrameBorder(RECT*, int32_t*) override { return comNotImplemented; }
    HRESULT GetWindowBorder(RECT* out, int32_t* status) override {
        GetFrameBorder(out, status);
        *status = 0;
        return comOk;
    }
    HRESULT GetObjectRect(RECT* out, int32_t* status) override { return Answer(out, kept_, status); }
    HRESULT GetPosRect(RECT* out, int32_t* status) override { return Answer(out, kept_, status); }

protected:
    bool Painting() const override { return cell_ != nullptr && cell_->painting != 0; }

private:
    OleCellRecord* cell_;
    RECT kept_{0, 0, 0, 0};
};

// The owner of a table blob cell.
class QVROIControlSite_LXB final : public OleControlSiteOwner {
public:
    explicit QVROIControlSite_LXB(OleCellRecord* cell)
        : OleControlSiteOwner(cell != nullptr ? cell->instance : nullptr), cell_(cell) {}

    HRESULT OnCodedEvent(int32_t code, int32_t* status) override {
        // The base does the repaint and sets the status to 0; just the returned result differs
        // from the base's.
        OleControlSiteOwner::OnCodedEvent(code, status);
        return comNotImplemented;
    }
    HRESULT OnPropertiesShown(int32_t, int32_t* status) override {
        // The message is sent before the repaint, so the report window has handled the change by
        // the time its area is invalidated.
        Sync(false);
        return Repaint(status);
    }
    HRESULT OnCloseEvent(int32_t, int32_t* status) override {
        // Closing both sends and posts the message: the sent one is handled before this returns,
        // the posted one once the thread is back in its message loop. No repaint is asked for
        // here.
        Sync(true);
        *status = 0;
        return comOk;
    }
    HRESULT GetSiteWindow(HWND* out, int32_t* status) override { return Answer(out, Window(), status); }
    HRESULT GetObjectRect(RECT* out, int32_t* status) override { return Answer(out, CellRect(), status); }
    HRESULT GetPosRect(RECT* out, int32_t* status) override { return Answer(out, CellRect(), status); }
    // Overrides the base so that a cell raises no menu events and creates no container record.
    HRESULT GetMenuCount(int32_t*, int32_t* status) override { return Decline(status); }
    HRESULT GetMenus(OleMenuRecord*, int32_t* status) override { return Decline(status); }
    // Status 0 here, against 1 in the base: the site keeps the ambient value it passed in and does
    // not turn to its default.
    HRESULT GetAmbientForeColor(COLORREF*, int32_t* status) override { return Decline(status); }
    HRESULT GetAmbientBackColor(COLORREF*, int32_t* status) override { return Decline(status); }
    HRESULT GetAmbientFont(LOGFONTW*, int32_t* status) override { return Decline(status); }
    HRESULT GetAmbientTextAlign(int32_t*, int32_t* status) override { return Decline(status); }

    intptr_t Request(OleOwnerRequest* request) {
        switch (request->code) {
        case 0: case 2: case 3: case 4: case 6: case 7: case 8: case 9:
            RepaintNow();
            return 0;
        case 10:
            // Posted, not sent, so the handler runs after this callback has returned. The message
            // carries the cell's address and no copy of the record.
            if (Window() != nullptr) PostMessageW(Window(), LXM_OLEITEMCHANGED, 0, reinterpret_cast<LPARAM>(cell_));
            return 0;
        case 49: case 50: return reinterpret_cast<intptr_t>(Window());
        case 52: case 53: request->rect = CellRect(); return 0;
        case 87: return 1;
        default: return 0;
        }
    }

protected:
    bool Painting() const override { return cell_ != nullptr && cell_->painting != 0; }
    bool RepaintHidden() const override { return true; }

private:
    RECT CellRect() const { return cell_ != nullptr ? cell_->rect : RECT{0, 0, 0, 0}; }
    // Tells the report window that the cell's object changed (sent, and
    // posted too when asked).
    void Sync(bool post) {
        HWND window = Window();
        // A cell whose report has no window has nobody to tell, so the change goes unreported.
        if (window == nullptr) return;
        SendMessageW(window, LXM_OLEITEMCHANGED, 0, reinterpret_cast<LPARAM>(cell_));
        if (post) PostMessageW(window, LXM_OLEITEMCHANGED, 0, reinterpret_cast<LPARAM>(cell_));
    }

    OleCellRecord* cell_;
};

}  // namespace

IROIControlSite* OleCreateGobControlSite(OleGobBinding* gob, LXInstance* instance) {
    // The instance is required because OnUIActivate writes to it unchecked. A null binding is
    // accepted: the rectangle is then empty and the size counts as locked.
    if (instance == nullptr) return nullptr;
    return new (std::nothrow) QVROIControlSite_LXG(gob, instance);
}

IROIControlSite* OleCreateInkControlSite(OleCellRecord* cell, LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    return new (std::nothrow) QVROIControlSite_LXI(cell, instance);
}

IROIControlSite* OleCreateBlobControlSite(OleCellRecord* cell) {
    // The owner takes its instance from the cell, so both must be there. The object returned here,
    // as by the two functions above, has no reference yet.
    if (cell == nullptr || cell->instance == nullptr) return nullptr;
    return new (std::nothrow) QVROIControlSite_LXB(cell);
}

OleContainerRecord* OleReportContainer(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    // Made on first use and kept for later calls, so callers share one record per report. Zeroed
    // memory means no active object, no menus and no MDI frame until someone writes them. Null
    // comes back for a null instance or an exhausted pool.
    if (instance->oleContainer == nullptr) {
        auto* record = static_cast<OleContainerRecord*>(shPoolAllocZero(instance->pool, sizeof(OleContainerRecord)));
        if (record == nullptr) return nullptr;
        record->instance = instance;
        record->window = instance->window;
        instance->oleContainer = record;
    }
    return instance->oleContainer;
}

HWND OleFrameWindow(HWND reportWindow, bool mdi) {
    if (reportWindow == nullptr) return nullptr;
    HWND frame = GetParent(reportWindow);
    // An MDI report may lie several windows deep, so the climb goes on until a window has no
    // parent. Without MDI the first parent is enough, and a report window with no parent gives
    // null.
    if (mdi) {
        while (frame != nullptr && GetParent(frame) != nullptr) frame = GetParent(frame);
    }
    return frame;
}

// Deactivates the object named in the report's record. It returns 0 when nothing is active or a
// retry is due, and 1 otherwise, which includes a failed deactivation, so 1 does not prove that
// the object is inactive.
int32_t OleReportDeactivateInPlace(HWND window, int32_t flag, intptr_t lParam) {
    LXInstance* instance = window != nullptr ? ReportOfWindow(window) : nullptr;
    if (instance == nullptr || instance->oleContainer == nullptr) return 0;
    OleContainerRecord* c = instance->oleContainer;
    if (c->activeDefinition == nullptr) return 0;
    if (c->activeSite == nullptr) return 1;
    // The site's answer is packed with its code in the high 16 bits, and the cast to int16_t
    // restores the sign: 0xEFCBFFF7 shifts to 0xEFCB, which is -4149.
    int32_t code = int16_t(uint32_t(OleSiteInPlaceDeactivate(c->activeSite)) >> 16);
    if (code == -4149) {
        // This one code leaves the record untouched and posts a message for another try, with
        // lParam passed on. A non-zero flag suppresses the posting.
        if (flag == 0) PostMessageW(window, LXM_RETRYDEACTIVATE, WPARAM(window), lParam);
        return 0;
    }
    // After any other failure the object stays recorded as active, so a later call can try again.
    if (code != 0) return 1;
    HWND frame = OleFrameWindow(window, c->mdi != 0);
    if (frame != nullptr) SetFocus(frame);
    // Cleared after the site has succeeded, so that the next call returns 0 at once and Fitted()
    // stops mapping rectangles to the parent.
    c->activeDefinition = nullptr;
    c->activeSite = nullptr;
    instance->oleUiActive = false;
    return 1;
}

intptr_t OleGobOwnerCallback(OleSite*, OleOwnerRequest* request, intptr_t ownerData) {
    if (request == nullptr || ownerData == 0) return 0;
    // ownerData must be the IROIControlSite pointer from OleCreateGobControlSite, turned into an
    // integer. The downcast is unchecked, so another kind of owner here would be read as the wrong
    // class.
    auto* owner = static_cast<QVROIControlSite_LXG*>(reinterpret_cast<IROIControlSite*>(ownerData));
    return owner->Request(request);
}

intptr_t OleBlobOwnerCallback(OleSite*, OleOwnerRequest* request, intptr_t ownerData) {
    if (request == nullptr || ownerData == 0) return 0;
    // The same unchecked downcast, valid just for an owner made by OleCreateBlobControlSite.
    auto* owner = static_cast<QVROIControlSite_LXB*>(reinterpret_cast<IROIControlSite*>(ownerData));
    return owner->Request(request);
}

/*
 * Hands a stored OLE object to whoever takes it, through COM's IDataObject. Create loads a private
 * copy of the object from its saved bytes, and the requests that follow read that copy and leave
 * it as it is. QueryGetData and GetData both pass the caller's format through Offered, so what is
 * promised and what is delivered rest on the same test; GetData then goes on to SaveInto,
 * Descriptor or MetafilePicture. The last two take their size from Extent, and pictures are drawn
 * on an off-screen surface and turned into metafile records.
 */
#include "ole/ole_snapshot.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ole/ole_clipboard.h"
#include "ole/ole_descriptor.h"
#include "ole/ole_stored_object.h"
#include "platform/com/metafile_handle.h"
#include "platform/com/storage.h"
#include "platform/win/clipboard.h"
#include "platform/win/dc_surface.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"
#include "platform/win/metafile_records.h"

const char16_t oleSnapshotSourceName[] = u"Quintalvaris";

namespace {

// The values stand in the order the header documents for Offered; offeredNone must stay 0 to agree
// with it.
enum { offeredNone, offeredEmbedded, offeredDescriptor, offeredPicture };

// Windows gives registered formats ids from 0xC000 to 0xFFFF, so 16 bits hold them without loss.
struct FormatIds {
    uint16_t embedded;
    uint16_t descriptor;
};

// Registered once for the process (the registration is the same for every
// thread).
const FormatIds& Ids() {
    static const FormatIds ids{uint16_t(RegisterClipboardFormatW(u"Embedded Object")),
                               uint16_t(RegisterClipboardFormatW(u"Object Descriptor"))};
    return ids;
}

// A drawing into a recording device context of the picture's size,
// written as a Windows metafile (no placeable header).
template <typename Draw>
std::string RecordPicture(int32_t width, int32_t height, const Draw& draw) {
    // Cairo reports a failure through the surface's status and never by a null pointer; the error
    // surface is still passed to destroy.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::string();
    }
    HDC dc = lvDcCreateForSurface(surface, nullptr);
    lvDcSetRecording(dc, true);
    lvDcSetRecordTextRuns(dc, true);
    draw(dc, RECT{0, 0, width, height});
    // The recorded operations are taken out before the device context that collected them is
    // freed.
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    lvDcFree(dc);
    // Cairo wants pending drawing flushed before the pixel memory is read directly.
    cairo_surface_flush(surface);
    MetafilePicture picture;
    // The picture only borrows the surface's pixels, so the surface has to outlive the call that
    // writes the records.
    picture.pixels = cairo_image_surface_get_data(surface);
    picture.stride = cairo_image_surface_get_stride(surface);
    picture.width = width;
    picture.height = height;
    std::string bytes = WinMetafileRecords(picture, ops);
    cairo_surface_destroy(surface);
    return bytes;
}

}  // namespace

// The frame keeps two pixels clear on each side for its border, so at 4 x 4 pixels or less the
// picture is the border alone, without the name.
std::string OleFramePictureRecords(int32_t width, int32_t height, const std::u16string& name) {
    return RecordPicture(width, height, [&](HDC dc, const RECT& rc) { DrawOleFrame(dc, rc, name); });
}

int32_t OleSnapshotPicturePixels(int32_t himetric) {
    // Adding 1270, half of 2540, rounds to the nearest pixel: 2645 HIMETRIC gives 255190 / 2540 =
    // 100. The product is taken in 64 bits because a large extent times 96 would overflow 32.
    const int64_t pixels = (int64_t(himetric) * 96 + 1270) / 2540;
    // An extent of 0 becomes 1 pixel, so a surface can still be made; the upper bound lets callers
    // narrow the result to int16_t.
    return int32_t(std::clamp<int64_t>(pixels, 1, 32767));
}

uint16_t OleSnapshotDataObject::EmbeddedObjectFormat() { return Ids().embedded; }
uint16_t OleSnapshotDataObject::ObjectDescriptorFormat() { return Ids().descriptor; }

OleSnapshotDataObject::OleSnapshotDataObject() {
    // This list is what EnumFormatEtc tells; Offered decides on its own what is accepted. A format
    // added here must be added there too, along with the array's size and the count passed to the
    // enumerator.
    formats_[0] = ContentFormat(Ids().embedded, tymedIStorage);
    formats_[1] = ContentFormat(Ids().descriptor, tymedHGlobal);
    formats_[2] = ContentFormat(cfMetafilePict, tymedMfPict);
    formats_[3] = FORMATETC{cfMetafilePict, nullptr, dvaspectDocPrint, -1, tymedMfPict};
}

// Defined here because the header only forward-declares OleStoredObject, and the unique_ptr needs
// the complete type to delete it.
OleSnapshotDataObject::~OleSnapshotDataObject() = default;

OleSnapshotDataObject* OleSnapshotDataObject::Create(const uint8_t* bytes, size_t size, uint32_t aspect,
                                                     int32_t index, int32_t pointX, int32_t pointY, int32_t width,
                                                     int32_t height) {
    if (bytes == nullptr || size == 0) return nullptr;
    // The snapshot is an object of its own, loaded from a copy of the bytes.
    std::unique_ptr<OleStoredObject> object = OleStoredObject::FromBytes(bytes, size);
    if (object == nullptr) return nullptr;
    // If this allocation fails, the loaded object is still held by the local unique_ptr and goes
    // with it.
    auto* made = new (std::nothrow) OleSnapshotDataObject();
    if (made == nullptr) return nullptr;
    made->object_ = std::move(object);
    made->aspect_ = aspect;
    made->index_ = index;
    made->pointX_ = pointX;
    made->pointY_ = pointY;
    // A negative size is stored as 0, which Extent reports as having no size.
    made->width_ = std::max(width, 0);
    made->height_ = std::max(height, 0);
    return made;
}

HRESULT OleSnapshotDataObject::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    if (iid == comIidUnknown || iid == comIidDataObject) {
        *out = static_cast<IDataObject*>(this);
        // The pointer handed out carries a reference of its own, which the caller gives back with
        // Release.
        AddRef();
        return comOk;
    }
    *out = nullptr;
    return comNoInterface;
}

uint32_t OleSnapshotDataObject::AddRef() { return ++refs_; }

uint32_t OleSnapshotDataObject::Release() {
    // The count is kept in a local because the members are gone once the object has deleted
    // itself.
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// The tymed field is a set of bits, so a caller may allow several media at once: tymedIStorage
// together with tymedHGlobal still matches the embedded object. The lindex field plays no part in
// the decision.
int OleSnapshotDataObject::Offered(const FORMATETC* format) const {
    if (format == nullptr) return offeredNone;
    if (format->cfFormat == Ids().embedded)
        return format->dwAspect == dvaspectContent && (format->tymed & tymedIStorage) != 0 ? offeredEmbedded
                                                                                            : offeredNone;
    if (format->cfFormat == Ids().descriptor)
        return format->dwAspect == dvaspectContent && (format->tymed & tymedHGlobal) != 0 ? offeredDescriptor
                                                                                           : offeredNone;
    if (format->cfFormat == cfMetafilePict) {
        // Only the picture comes in a print aspect; the other two formats are refused for anything
        // but content.
        const bool aspect = format->dwAspect == dvaspectContent || format->dwAspect == dvaspectDocPrint;
        return aspect && (format->tymed & tymedMfPict) != 0 ? offeredPicture : offeredNone;
    }
    return offeredNone;
}

HRESULT OleSnapshotDataObject::QueryGetData(const FORMATETC* format) {
    return Offered(format) != offeredNone ? comOk : dvFormatEtc;
}

bool OleSnapshotDataObject::Extent(int32_t* width, int32_t* height) const {
    // PresentationFor falls back to a drawable presentation of another aspect, so the extent may
    // come from one that was not cached for aspect_.
    const OlePresentation* p = object_->PresentationFor(aspect_);
    if (p != nullptr && p->width > 0 && p->height > 0) {
        *width = p->width;
        *height = p->height;
        return true;
    }
    *width = width_;
    *height = height_;
    // Both outputs are written even when the answer is false; Descriptor relies on that and passes
    // them on unchecked.
    return width_ > 0 && height_ > 0;
}

HRESULT OleSnapshotDataObject::SaveInto(IStorage* storage) const {
    // The object's storage as it was saved: every stream and storage of it,
    // and its class.
    IStorage* saved = nullptr;
    const std::vector<uint8_t>& bytes = object_->bytes();
    HRESULT hr = StgOpenStorageOnBytes(bytes.data(), bytes.size(), &saved);
    if (!ComSucceeded(hr)) return hr;
    // The copy is complete when CopyTo returns, so the source storage is released before the
    // result is looked at, on success and failure alike.
    hr = saved->CopyTo(0, nullptr, nullptr, storage);
    saved->Release();
    if (ComSucceeded(hr)) hr = storage->SetClass(object_->classId());
    // GetData's temporary storage is transacted: without the commit, what was copied would not
    // become part of it.
    if (ComSucceeded(hr)) hr = storage->Commit(0);
    return hr;
}

HRESULT OleSnapshotDataObject::Descriptor(STGMEDIUM* medium) const {
    // The buffer stands outside the condition because typeName may point into it until the block
    // is built. Zeroed, it reads as an empty name if the lookup writes nothing.
    char16_t kind[128] = {};
    // The type name stored with the object wins; its class is looked up only when there is none.
    if (object_->userType().empty()) OleUserTypeOfClass(object_->classId(), kind, 128);
    OleDescriptorFields fields;
    fields.classId = object_->classId();
    fields.aspect = aspect_;
    Extent(&fields.cx, &fields.cy);
    fields.x = pointX_;
    fields.y = pointY_;
    fields.status = 0;  // an object that does not run tells no OLEMISC bits
    fields.typeName = object_->userType().empty() ? kind : object_->userType().c_str();
    fields.source = oleSnapshotSourceName;
    HGLOBAL block = OleBuildObjectDescriptor(fields);
    if (block == nullptr) return comOutOfMemory;
    medium->tymed = tymedHGlobal;
    medium->hGlobal = block;
    return comOk;
}

HRESULT OleSnapshotDataObject::MetafilePicture(uint32_t aspect, STGMEDIUM* medium) const {
    int32_t width = 0, height = 0;
    // Without a positive width and height there is nothing to scale the picture by, so the request
    // fails instead of giving a one-pixel picture.
    if (!Extent(&width, &height)) return comFail;
    const std::string bits =
        RecordPicture(OleSnapshotPicturePixels(width), OleSnapshotPicturePixels(height),
                      [&](HDC dc, const RECT& rc) { object_->Draw(dc, rc, aspect, oleUnknownTypeName); });
    // The size is passed on as 32 bits, so a longer record would be cut by the cast.
    if (bits.empty() || bits.size() > UINT32_MAX) return comOutOfMemory;
    // Windows copies the bits into the metafile, so the local string may go when the method
    // returns.
    HMETAFILE metafile = SetMetaFileBitsEx(uint32_t(bits.size()), reinterpret_cast<const uint8_t*>(bits.data()));
    if (metafile == nullptr) return comOutOfMemory;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    auto* picture = block != nullptr ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    // Until the handle is written into the block nothing else refers to the metafile, so both have
    // to be freed separately here.
    if (picture == nullptr) {
        if (block != nullptr) GlobalFree(block);
        DeleteMetaFile(metafile);
        return comOutOfMemory;
    }
    // The window of the metafile is the picture's pixels; the extent says
    // how large the picture is meant to be.
    *picture = METAFILEPICT{MM_ANISOTROPIC, width, height, metafile};
    GlobalUnlock(block);
    // From here the caller owns the block and the metafile in it; releasing the medium frees both.
    medium->tymed = tymedMfPict;
    medium->hGlobal = block;
    return comOk;
}

HRESULT OleSnapshotDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
    if (format == nullptr || medium == nullptr) return comInvalidArg;
    const int offered = Offered(format);
    if (offered == offeredNone) return dvFormatEtc;
    if (offered == offeredEmbedded) {
        // A storage of the caller's takes the object; else a temporary one
        // that goes with its last reference.
        const bool given = medium->tymed == tymedIStorage && medium->pstg != nullptr;
        IStorage* storage = given ? medium->pstg : nullptr;
        if (!given) {
            HRESULT hr = StgCreateDocfile(
                nullptr, stgmReadWrite | stgmShareExclusive | stgmCreate | stgmDeleteOnRelease | stgmTransacted, 0,
                &storage);
            if (!ComSucceeded(hr)) return hr;
        }
        HRESULT hr = SaveInto(storage);
        if (!ComSucceeded(hr)) {
            // Only the storage made here is released on failure; one passed in stays the caller's.
            if (!given) storage->Release();
            return hr;
        }
        medium->tymed = tymedIStorage;
        // A temporary storage passes to the caller with its one reference and is deleted when that
        // is released.
        medium->pstg = storage;
        medium->pUnkForRelease = nullptr;
        return comOk;
    }
    medium->pUnkForRelease = nullptr;
    return offered == offeredDescriptor ? Descriptor(medium) : MetafilePicture(format->dwAspect, medium);
}

// Unlike GetData, this makes no storage of its own: the caller must bring one, and the descriptor
// and picture are refused.
HRESULT OleSnapshotDataObject::GetDataHere(const FORMATETC* format, STGMEDIUM* medium) {
    if (format == nullptr || medium == nullptr) return comInvalidArg;
    if (Offered(format) != offeredEmbedded) return dvFormatEtc;
    if (medium->tymed != tymedIStorage || medium->pstg == nullptr) return comInvalidArg;
    return SaveInto(medium->pstg);
}

HRESULT OleSnapshotDataObject::GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) { return comNotImplemented; }

HRESULT OleSnapshotDataObject::SetData(const FORMATETC*, STGMEDIUM*, int32_t) { return comNotImplemented; }

HRESULT OleSnapshotDataObject::EnumFormatEtc(uint32_t direction, IEnumFORMATETC** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    // Only the direction of getting data is listed, in keeping with SetData, which takes nothing.
    if (direction != datadirGet) return comNotImplemented;
    *out = OleFormatEnumerator::Create(nullptr, static_cast<IDataObject*>(this), 4, formats_);
    return *out != nullptr ? comOk : comOutOfMemory;
}

// The snapshot does not change after Create, so there would be no change to notify a sink of.
HRESULT OleSnapshotDataObject::DAdvise(const FORMATETC*, uint32_t, IAdviseSink*, uint32_t*) {
    return oleAdviseNotSupported;
}

HRESULT OleSnapshotDataObject::DUnadvise(uint32_t) { return oleAdviseNotSupported; }

HRESULT OleSnapshotDataObject::EnumDAdvise(IEnumSTATDATA**) { return oleAdviseNotSupported; }

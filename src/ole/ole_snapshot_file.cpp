/*
 * Writes one part of a report's OLE object to a file by acting as a receiver of its snapshot.
 * WriteOleGobSnapshot makes the snapshot from the saved bytes, asks it for the format that matches
 * the part, and has PartBytes turn the returned medium into plain bytes. Only when those are
 * complete does WriteSnapshotFile open the target. When no snapshot can be made, a picture is
 * still produced, from the frame alone.
 */
#include "ole/ole_snapshot_file.h"

#include <cstring>
#include <vector>

#include "objects/ole_gob.h"
#include "ole/ole_gob_sites.h"
#include "ole/ole_snapshot.h"
#include "ole/ole_stored_object.h"
#include "paint/report_geometry.h"
#include "platform/com/metafile_handle.h"
#include "platform/com/storage.h"
#include "platform/shr/files.h"
#include "platform/win/metafile.h"

namespace {

// Negative lengths count as 0, and the division cuts the fraction off: 100 pixels give 254000 / 96
// = 2645. OleSnapshotPicturePixels rounds to the nearest, so it brings 2645 back to 100.
int32_t Himetric(int32_t pixels) { return int32_t(int64_t(pixels < 0 ? 0 : pixels) * 2540 / 96); }

// The bytes of a global block.
bool BlockBytes(HGLOBAL block, std::string* out) {
    // GlobalSize may report more than was asked for at allocation, so the bytes can run past the
    // content; that is why the picture's record is tested for being too short and not for an exact
    // size.
    const size_t size = GlobalSize(block);
    const void* bytes = GlobalLock(block);
    if (bytes == nullptr) return false;
    out->assign(static_cast<const char*>(bytes), size);
    GlobalUnlock(block);
    return true;
}

// The medium's content as the file's bytes.
bool PartBytes(OleSnapshotPart part, const STGMEDIUM& medium, std::string* out) {
    switch (part) {
    case OleSnapshotPart::object: {
        std::vector<uint8_t> bytes;
        if (!ComSucceeded(StgWriteBytes(medium.pstg, &bytes))) return false;
        out->assign(bytes.begin(), bytes.end());
        return true;
    }
    case OleSnapshotPart::descriptor: return BlockBytes(medium.hGlobal, out);
    case OleSnapshotPart::picture: {
        std::string record;
        if (!BlockBytes(medium.hGlobal, &record) || record.size() < sizeof(METAFILEPICT)) return false;
        METAFILEPICT picture;
        // Copied out because the string's bytes carry no promise of the structure's alignment. The
        // hMF in it still belongs to the medium, which must not be released before the bits are
        // read.
        std::memcpy(&picture, record.data(), sizeof picture);
        // Called without a buffer, this returns the size needed; the second call must then deliver
        // exactly that many bytes. The header's window comes from the same conversion the snapshot
        // drew with, so an xExt of 2645 gives 100 in both.
        const uint32_t size = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
        if (size == 0) return false;
        std::string bits(size, '\0');
        if (GetMetaFileBitsEx(picture.hMF, size, bits.data()) != size) return false;
        *out = PlaceableMetafileHeader(int16_t(OleSnapshotPicturePixels(picture.xExt)),
                                       int16_t(OleSnapshotPicturePixels(picture.yExt)), 96) +
               bits;
        return true;
    }
    }
    return false;
}

// The part's bytes written whole: a failed write leaves a file already
// there as it was.
int32_t WriteSnapshotFile(const std::u16string& path, const std::string& bytes) {
    shFile* file = shFileOpenWrite(path);
    if (file == nullptr) return oleSnapshotNotWritten;
    // A short write counts as a failure, and the file is discarded instead of closed.
    if (shFileWrite(file, bytes.data(), bytes.size()) != bytes.size()) {
        shFileDiscard(file);
        return oleSnapshotNotWritten;
    }
    // Closing can fail too, so its result decides whether the file counts as written.
    return shFileClose(file) ? oleSnapshotWritten : oleSnapshotNotWritten;
}

}  // namespace

int32_t WriteOleGobSnapshot(LXInstance* instance, OleGobDefinition* record, OleSnapshotPart part,
                            const std::u16string& path) {
    std::vector<uint8_t> saved;
    // The null checks come first, since the saved bytes are read through the record.
    if (instance == nullptr || record == nullptr || !OleGobSavedBytes(record, &saved)) return oleSnapshotNoObject;
    const RECT rc = ObjectRect(instance, record, 0);
    const uint32_t aspect = record->displayType == 0 ? dvaspectIcon : dvaspectContent;
    const int32_t width = Himetric(rc.right - rc.left), height = Himetric(rc.bottom - rc.top);
    // No drag takes place here, so the view index is -1 and the point is the object's corner.
    OleSnapshotDataObject* snapshot =
        OleSnapshotDataObject::Create(saved.data(), saved.size(), aspect, -1, 0, 0, width, height);
    // Create also returns null when memory is short, and that case takes the same path.
    if (snapshot == nullptr) {
        // Bytes that do not load: the picture is the frame the object shows,
        // with the name of an unknown kind, at the size of its rectangle.
        if (part != OleSnapshotPart::picture) return oleSnapshotUnloadable;
        // The sizes go from pixels to HIMETRIC and back, as they do for a loaded object; a
        // rectangle of width 0 comes out as 1 pixel. The conversion's limit of 32,767 makes the
        // casts lossless.
        const int16_t w = int16_t(OleSnapshotPicturePixels(width)), h = int16_t(OleSnapshotPicturePixels(height));
        const std::string records = OleFramePictureRecords(w, h, oleUnknownTypeName);
        if (records.empty()) return oleSnapshotNotGiven;
        return WriteSnapshotFile(path, PlaceableMetafileHeader(w, h, 96) + records);
    }
    FORMATETC format{};
    switch (part) {
    case OleSnapshotPart::object:
        format = ContentFormat(OleSnapshotDataObject::EmbeddedObjectFormat(), tymedIStorage);
        break;
    case OleSnapshotPart::descriptor:
        format = ContentFormat(OleSnapshotDataObject::ObjectDescriptorFormat(), tymedHGlobal);
        break;
    case OleSnapshotPart::picture: format = ContentFormat(cfMetafilePict, tymedMfPict); break;
    }
    // As a program that takes the object asks: is it offered, then the data
    // into a medium of its own.
    STGMEDIUM medium{};
    std::string bytes;
    // The order matters: PartBytes reads the medium's handles, which are filled in only once
    // GetData has succeeded.
    const bool given = snapshot->QueryGetData(&format) == comOk && ComSucceeded(snapshot->GetData(&format, &medium)) &&
                       PartBytes(part, medium, &bytes);
    // The bytes are a copy by now, so the medium can go. This runs on failure as well; a medium
    // still zeroed holds nothing to free.
    ReleaseStgMedium(&medium);
    snapshot->Release();
    if (!given) return oleSnapshotNotGiven;
    return WriteSnapshotFile(path, bytes);
}

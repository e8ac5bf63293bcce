// The data object a program receives when an object is dragged out of a
// report: a snapshot of the object as it was when the drag began, made from
// its saved bytes (a compound file), so that what the report does with the
// object afterwards cannot change what the program gets. It offers the
// object itself ("Embedded Object", a storage), its object descriptor
// ("Object Descriptor") and its picture as a Windows metafile
// (CF_METAFILEPICT, content or print aspect), and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/data_object.h"

class OleStoredObject;

// The source the descriptor names for an object of a report.
extern const char16_t oleSnapshotSourceName[];

class OleSnapshotDataObject final : public IDataObject {
public:
    // A snapshot of the object saved in the bytes, with one reference for
    // the caller: the aspect it is shown in, the index of its view, the
    // point the drag took it at (HIMETRIC from its corner) and its size in
    // HIMETRIC for when it cached no picture with an extent (0, 0: none).
    // Null when the bytes are no compound file or memory is short.
    static OleSnapshotDataObject* Create(const uint8_t* bytes, size_t size, uint32_t aspect, int32_t index,
                                         int32_t pointX, int32_t pointY, int32_t width, int32_t height);

    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(const FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(const FORMATETC* format, FORMATETC* out) override;
    HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, int32_t release) override;
    HRESULT EnumFormatEtc(uint32_t direction, IEnumFORMATETC** out) override;
    HRESULT DAdvise(const FORMATETC* format, uint32_t flags, IAdviseSink* sink, uint32_t* connection) override;
    HRESULT DUnadvise(uint32_t connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override;

    // The registered ids of the two named formats.
    static uint16_t EmbeddedObjectFormat();
    static uint16_t ObjectDescriptorFormat();

private:
    OleSnapshotDataObject();
    ~OleSnapshotDataObject();
    // 1 embedded object, 2 descriptor, 3 metafile picture; 0 not offered.
    int Offered(const FORMATETC* format) const;
    // The object's extent in HIMETRIC: its cached picture's, else the size
    // it was given; false when it has neither.
    bool Extent(int32_t* width, int32_t* height) const;
    HRESULT SaveInto(IStorage* storage) const;
    HRESULT Descriptor(STGMEDIUM* medium) const;
    HRESULT MetafilePicture(uint32_t aspect, STGMEDIUM* medium) const;

    uint32_t refs_ = 1;
    std::unique_ptr<OleStoredObject> object_;
    uint32_t aspect_ = 1;
    int32_t index_ = -1;
    int32_t pointX_ = 0;
    int32_t pointY_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    FORMATETC formats_[4];
};

// The width or height in pixels (96 to the inch, 1 to 32,767) that a
// snapshot's metafile picture is drawn at for an extent in HIMETRIC.
int32_t OleSnapshotPicturePixels(int32_t himetric);
// The picture of an object that shows only its frame with the name of its
// kind (an object whose bytes do not load), drawn at width x height pixels:
// a Windows metafile's records (no placeable header); empty when memory is
// short.
std::string OleFramePictureRecords(int32_t width, int32_t height, const std::u16string& name);

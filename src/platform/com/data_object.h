// Data transfer interfaces: the base interface every object answers, the
// format and medium records, the data object and its format enumerator.
// The operations are declared in their slot order; results are the
// customary codes.
#pragma once

#include <cstdint>

#include "platform/com/global_memory.h"
#include "platform/com/istorage.h"
#include "platform/com/unknown.h"

constexpr HRESULT dvFormatEtc = int32_t(0x80040064u);      // the format is not offered
constexpr HRESULT oleAdviseNotSupported = int32_t(0x80040003u);
constexpr HRESULT comUnexpected = int32_t(0x8000FFFFu);

// Aspects, media and directions of a format record.
enum : uint32_t { dvaspectContent = 1, dvaspectThumbnail = 2, dvaspectIcon = 4, dvaspectDocPrint = 8 };
enum : uint32_t {
    tymedNull = 0,
    tymedHGlobal = 1,
    tymedFile = 2,
    tymedIStream = 4,
    tymedIStorage = 8,
    tymedGdi = 16,
    tymedMfPict = 32,
    tymedEnhMf = 64,
};
enum : uint32_t { datadirGet = 1, datadirSet = 2 };
// Standard clipboard formats the container names.
enum : uint16_t { cfText = 1, cfBitmap = 2, cfMetafilePict = 3, cfUnicodeText = 13 };

class IUnknown {
public:
    virtual HRESULT QueryInterface(const ComIid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;  // objects go by Release
};

struct DVTARGETDEVICE;

// What is asked for: a clipboard format on a medium.
struct FORMATETC {
    uint16_t cfFormat;
    DVTARGETDEVICE* ptd;
    uint32_t dwAspect;
    int32_t lindex;
    uint32_t tymed;
};
// A format record with no target device, the content aspect and index -1.
constexpr FORMATETC ContentFormat(uint16_t format, uint32_t tymed) {
    return FORMATETC{format, nullptr, dvaspectContent, -1, tymed};
}

// Where data is handed over.
struct STGMEDIUM {
    uint32_t tymed;
    union {
        HGLOBAL hGlobal;
        IStorage* pstg;
        IStream* pstm;
        void* handle;
    };
    IUnknown* pUnkForRelease;
};
// Frees what a medium holds (the block, a metafile picture with its
// metafile, or a reference) and empties it.
void ReleaseStgMedium(STGMEDIUM* medium);

class IAdviseSink;
class IEnumSTATDATA;

class IEnumFORMATETC : public IUnknown {
public:
    virtual HRESULT Next(uint32_t count, FORMATETC* out, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC* format, FORMATETC* out) = 0;
    virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, int32_t release) = 0;
    virtual HRESULT EnumFormatEtc(uint32_t direction, IEnumFORMATETC** out) = 0;
    virtual HRESULT DAdvise(const FORMATETC* format, uint32_t flags, IAdviseSink* sink, uint32_t* connection) = 0;
    virtual HRESULT DUnadvise(uint32_t connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;

protected:
    ~IDataObject() = default;
};

inline constexpr ComIid comIidDataObject =
    MakeComIid(0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
inline constexpr ComIid comIidEnumFormatEtc =
    MakeComIid(0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});

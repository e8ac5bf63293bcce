// The data object a thread's OLE state offers on the object clipboard (an
// embedded object in the standard embedding formats), and the format
// enumerator that it and the site's data object hand out.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"
#include "platform/com/data_object.h"

// Walks an array of format records it does not own; keeps its source alive.
class OleFormatEnumerator final : public IEnumFORMATETC {
public:
    // One reference for the caller; null when the owner's pool is exhausted.
    static OleFormatEnumerator* Create(const HeapObject* owner, IUnknown* source, uint32_t count,
                                       const FORMATETC* records, uint32_t index = 0);

    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Next(uint32_t count, FORMATETC* out, uint32_t* fetched) override;
    HRESULT Skip(uint32_t count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** out) override;

private:
    OleFormatEnumerator() = default;
    ~OleFormatEnumerator() = default;

    const FORMATETC* records_ = nullptr;
    IUnknown* source_ = nullptr;
    uint32_t refs_ = 0;
    uint32_t index_ = 0;
    uint32_t count_ = 0;
    const HeapObject* owner_ = nullptr;
};

class OleClipboardDataObject final : public IDataObject {
public:
    // Registers the five named formats; the owner gives the pool of the
    // enumerators.
    explicit OleClipboardDataObject(const HeapObject* owner);
    ~OleClipboardDataObject();

    // Offers an object: the source's data object (the caller's reference
    // passes to the clipboard on success), its storage, a descriptor block
    // and whether it may be pasted as a link. comOk, or the clipboard's
    // failure with every field cleared.
    HRESULT Place(IDataObject* source, IStorage* storage, HGLOBAL descriptor, int32_t link);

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

    bool HasSource() const { return source_ != nullptr; }
    uint32_t RefCount() const { return refs_; }
    // The registered ids: object descriptor, embedded object, embed source,
    // link source, link source descriptor.
    uint16_t FormatId(int which) const { return ids_[which]; }

private:
    // Which of the three formats answered here a request is: 1 descriptor,
    // 2 embedded object, 3 text; 0 none.
    int OwnFormat(const FORMATETC* format) const;
    HRESULT UserTypeName(char16_t** out);
    void Empty();

    uint32_t refs_ = 0;
    IDataObject* source_ = nullptr;
    IStorage* storage_ = nullptr;
    HGLOBAL descriptor_ = nullptr;
    int32_t link_ = 0;
    FORMATETC formats_[7];
    uint16_t ids_[5];
    const HeapObject* owner_;
};

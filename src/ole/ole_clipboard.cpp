/*
 * Puts an OLE object on the clipboard and lists the formats it is offered in. Place stores the
 * source, a storage and a descriptor in OleClipboardDataObject, which answers some formats from
 * these and passes other requests to the source. Its reference count is coupled to the source's:
 * each counted reference also holds the source, and the last release empties the object so that it
 * can be filled again. While it has no source it refuses interfaces and data. OleFormatEnumerator
 * walks the format array and holds its source in the same coupled way.
 */
#include "ole/ole_clipboard.h"

#include <cstring>
#include <new>

#include "platform/com/ole_object.h"
#include "platform/com/ole_runtime.h"
#include "platform/com/storage.h"
#include "platform/shr/pool.h"
#include "platform/win/clipboard.h"

// ---- Format enumerator ------------------------------------------------------

OleFormatEnumerator* OleFormatEnumerator::Create(const HeapObject* owner, IUnknown* source, uint32_t count,
                                                 const FORMATETC* records, uint32_t index) {
    // The memory comes from the owner's heap or, without an owner, from the general allocator. The
    // owner is remembered because Release has to give the block back to the same place.
    void* block = owner != nullptr ? owner->AllocZeroed(sizeof(OleFormatEnumerator))
                                   : shNew(sizeof(OleFormatEnumerator));
    if (block == nullptr) return nullptr;
    auto* e = new (block) OleFormatEnumerator();
    e->records_ = records;
    e->source_ = source;
    e->count_ = count;
    e->index_ = index;
    e->owner_ = owner;
    // Runs after source_ is set, so the caller's first reference holds the source as well.
    e->AddRef();
    return e;
}

HRESULT OleFormatEnumerator::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    if (iid == comIidUnknown || iid == comIidEnumFormatEtc) {
        *out = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return comOk;
    }
    *out = nullptr;
    return comNoInterface;
}

// Every reference is mirrored on the source, which keeps the format array alive when the source
// contains it. Release must undo both counts.
uint32_t OleFormatEnumerator::AddRef() {
    ++refs_;
    if (source_ != nullptr) source_->AddRef();
    return refs_;
}

uint32_t OleFormatEnumerator::Release() {
    uint32_t left = --refs_;
    if (source_ != nullptr) source_->Release();
    if (left == 0) {
        // Copied to a local because the member may not be read once the destructor has run.
        const HeapObject* owner = owner_;
        this->~OleFormatEnumerator();
        if (owner != nullptr) {
            owner->FreeBlock(this);
        } else {
            shDelete(this);
        }
    }
    return left;
}

// Continues from where the last call stopped. With five records and the index at 3, a request for
// ten copies two, sets fetched to 2 and returns comOk; the next call fails because the end is
// reached.
HRESULT OleFormatEnumerator::Next(uint32_t count, FORMATETC* out, uint32_t* fetched) {
    if (fetched != nullptr) *fetched = 0;
    if (records_ == nullptr || out == nullptr || index_ >= count_) return comFail;
    uint32_t copied = 0;
    while (copied < count && index_ < count_) out[copied++] = records_[index_++];
    if (fetched != nullptr) *fetched = copied;
    return comOk;
}

HRESULT OleFormatEnumerator::Skip(uint32_t count) {
    // The sum is formed in 64 bits so that a huge count cannot wrap round. With five records and
    // the index at 2, skipping two moves to 4, while skipping three fails and leaves the index
    // alone.
    if (records_ == nullptr || uint64_t(index_) + count >= count_) return comFail;
    index_ += count;
    return comOk;
}

HRESULT OleFormatEnumerator::Reset() {
    index_ = 0;
    return comOk;
}

// The copy starts at the current position, not at the beginning. It shares the record array
// instead of duplicating it, so the array must outlive both enumerators.
HRESULT OleFormatEnumerator::Clone(IEnumFORMATETC** out) {
    if (out == nullptr) return comBadPointer;
    *out = Create(owner_, source_, count_, records_, index_);
    return *out != nullptr ? comOk : comOutOfMemory;
}

// ---- Clipboard data object --------------------------------------------------

namespace {

// Positions in ids_; the constructor and OwnFormat must use the same ones.
enum { idDescriptor, idEmbedded, idEmbedSource, idLinkSource, idLinkDescriptor };

// A terminated copy of a wide text in a new global block.
HGLOBAL TextBlock(const char16_t* text) {
    // Counts the terminator, so "Word" takes 5 units, or 10 bytes.
    size_t n = std::char_traits<char16_t>::length(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n * sizeof(char16_t));
    if (block == nullptr) return nullptr;
    void* bytes = GlobalLock(block);
    if (bytes != nullptr) std::memcpy(bytes, text, n * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

}  // namespace

// Registering a name that is already known returns the existing identifier, so other programs
// using these names see the same formats. The two link formats are placed last because
// EnumFormatEtc leaves them out by shortening the count.
OleClipboardDataObject::OleClipboardDataObject(const HeapObject* owner) : owner_(owner) {
    ids_[idDescriptor] = uint16_t(RegisterClipboardFormatW(u"Object Descriptor"));
    ids_[idEmbedded] = uint16_t(RegisterClipboardFormatW(u"Embedded Object"));
    ids_[idEmbedSource] = uint16_t(RegisterClipboardFormatW(u"Embed Source"));
    ids_[idLinkSource] = uint16_t(RegisterClipboardFormatW(u"Link Source"));
    ids_[idLinkDescriptor] = uint16_t(RegisterClipboardFormatW(u"Link Source Descriptor"));
    formats_[0] = ContentFormat(ids_[idDescriptor], tymedHGlobal);
    formats_[1] = ContentFormat(ids_[idEmbedded], tymedIStorage);
    formats_[2] = ContentFormat(cfMetafilePict, tymedMfPict);
    formats_[3] = ContentFormat(cfBitmap, tymedGdi);
    formats_[4] = ContentFormat(cfUnicodeText, tymedHGlobal);
    formats_[5] = ContentFormat(ids_[idLinkSource], tymedIStorage);
    formats_[6] = ContentFormat(ids_[idLinkDescriptor], tymedHGlobal);
}

OleClipboardDataObject::~OleClipboardDataObject() {
    // The clipboard lets go of this object (and with its last reference of
    // the source) before the object goes.
    if (source_ != nullptr) OleFlushClipboard();
    // If the flush dropped the last reference, Release has already cleared the source and called
    // Empty. These two calls deal with whatever is left otherwise.
    ComRelease(source_);
    Empty();
}

// Gives up the storage and descriptor this object owns. The source is left alone, since Release
// and the destructor handle it themselves.
void OleClipboardDataObject::Empty() {
    ComRelease(storage_);
    if (descriptor_ != nullptr) GlobalFree(descriptor_);
    descriptor_ = nullptr;
    link_ = 0;
}

// On success this object takes over the storage and descriptor, and the caller's reference to the
// source is used up. On failure the fields are cleared with no release at that point.
HRESULT OleClipboardDataObject::Place(IDataObject* source, IStorage* storage, HGLOBAL descriptor, int32_t link) {
    // The old content has to leave the clipboard before the fields are overwritten, so that the
    // releases this causes act on the old source and storage.
    if (source_ != nullptr) OleSetClipboard(nullptr);
    // The source must be in place before OleSetClipboard is called, because QueryInterface fails
    // and AddRef counts nothing without one.
    source_ = source;
    storage_ = storage;
    descriptor_ = descriptor;
    link_ = link;
    HRESULT hr = OleSetClipboard(this);
    if (!ComSucceeded(hr)) {
        source_ = nullptr;
        storage_ = nullptr;
        descriptor_ = nullptr;
        link_ = 0;
        return hr;
    }
    if (source_ != nullptr) source_->Release();  // the clipboard keeps the source alive now
    return comOk;
}

HRESULT OleClipboardDataObject::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    if (source_ == nullptr) return comFail;
    if (iid == comIidUnknown || iid == comIidDataObject) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return comOk;
    }
    // Interfaces other than the two above come straight from the source, and references taken on
    // them are not counted here.
    return source_->QueryInterface(iid, out);
}

// With no source the call changes nothing and returns the present count.
uint32_t OleClipboardDataObject::AddRef() {
    if (source_ == nullptr) return refs_;
    source_->AddRef();
    return ++refs_;
}

uint32_t OleClipboardDataObject::Release() {
    if (source_ == nullptr) return refs_;
    // Kept in a local because source_ is cleared when the count reaches zero, yet the source is
    // still owed the release that matches AddRef.
    IDataObject* source = source_;
    uint32_t left = --refs_;
    if (left == 0) {
        // Empty again; the data object itself lives on in its state.
        source_ = nullptr;
        Empty();
    }
    source->Release();
    return left;
}

// Answers 1 for the descriptor, 2 for the embedded storage, 3 for the type name as text and 0 for
// formats left to the source. The medium is tested as a bit mask, so a request that allows several
// media matches if the right one is among them.
int OleClipboardDataObject::OwnFormat(const FORMATETC* format) const {
    if (format == nullptr) return 0;
    if (format->cfFormat == ids_[idDescriptor] && (format->tymed & tymedHGlobal) != 0) return 1;
    if (format->cfFormat == ids_[idEmbedded] && (format->tymed & tymedIStorage) != 0) return 2;
    if (format->cfFormat == cfUnicodeText && (format->tymed & tymedHGlobal) != 0) return 3;
    return 0;
}

HRESULT OleClipboardDataObject::QueryGetData(const FORMATETC* format) {
    if (OwnFormat(format) != 0) return comOk;
    return source_ != nullptr ? source_->QueryGetData(format) : comFail;
}

// On success the caller owns the name and must free it with ComTaskFree.
HRESULT OleClipboardDataObject::UserTypeName(char16_t** out) {
    *out = nullptr;
    IOleObject* object = nullptr;
    if (source_ == nullptr || !ComSucceeded(source_->QueryInterface(comIidOleObject, reinterpret_cast<void**>(&object))) ||
        object == nullptr) {
        return comFail;
    }
    HRESULT hr = object->GetUserType(userClassTypeFull, out);
    object->Release();
    // Success without a string is turned into a failure, so callers can read the name without
    // checking for null.
    if (ComSucceeded(hr) && *out == nullptr) hr = comFail;
    return hr;
}

// Each format answered here is handed over as a fresh copy, because the receiver frees the medium
// while this object keeps its own data for further requests.
HRESULT OleClipboardDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
    if (format == nullptr || medium == nullptr) return comInvalidArg;
    if (QueryGetData(format) != comOk) return dvFormatEtc;
    // Null tells the receiver to free the medium itself, as is usual for ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    switch (OwnFormat(format)) {
    case 1: {
        if (descriptor_ == nullptr) return comFail;
        size_t size = GlobalSize(descriptor_);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
        if (copy == nullptr) return comOutOfMemory;
        void* to = GlobalLock(copy);
        void* from = GlobalLock(descriptor_);
        if (to != nullptr && from != nullptr) std::memcpy(to, from, size);
        GlobalUnlock(descriptor_);
        GlobalUnlock(copy);
        medium->tymed = tymedHGlobal;
        medium->hGlobal = copy;
        return comOk;
    }
    case 2: {
        if (storage_ == nullptr) return comFail;
        IStorage* copy = nullptr;
        // The copy goes into an unnamed temporary file that is deleted when its last reference is
        // released, so the receiver's release also removes it.
        HRESULT hr = StgCreateDocfile(nullptr, stgmReadWrite | stgmShareExclusive | stgmCreate | stgmDeleteOnRelease,
                                      0, &copy);
        if (!ComSucceeded(hr)) return hr;
        hr = storage_->CopyTo(0, nullptr, nullptr, copy);
        if (!ComSucceeded(hr)) {
            // A partly filled copy is dropped here, as the medium has not been set and nobody else
            // would release it.
            copy->Release();
            return hr;
        }
        medium->tymed = tymedIStorage;
        medium->pstg = copy;
        return comOk;
    }
    case 3: {
        char16_t* name = nullptr;
        HRESULT hr = UserTypeName(&name);
        if (!ComSucceeded(hr)) return hr;
        HGLOBAL block = TextBlock(name);
        ComTaskFree(name);
        if (block == nullptr) return comFail;
        medium->tymed = tymedHGlobal;
        medium->hGlobal = block;
        return comOk;
    }
    default:
        break;
    }
    // Of the formats not answered above, only the two picture formats are fetched from the source;
    // the rest fail even if the source accepted the query.
    if (format->cfFormat == cfBitmap || format->cfFormat == cfMetafilePict) {
        return source_ != nullptr ? source_->GetData(format, medium) : comFail;
    }
    return comFail;
}

// Writes into a medium the caller supplies, so the target handle or storage must already exist for
// the formats answered here.
HRESULT OleClipboardDataObject::GetDataHere(const FORMATETC* format, STGMEDIUM* medium) {
    if (source_ == nullptr) return comFail;
    if (format == nullptr || medium == nullptr) return comInvalidArg;
    switch (OwnFormat(format)) {
    case 2:
        if (storage_ == nullptr || medium->pstg == nullptr) return comFail;
        return storage_->CopyTo(0, nullptr, nullptr, medium->pstg);
    case 1: {
        if (descriptor_ == nullptr || medium->hGlobal == nullptr) return comFail;
        size_t size = GlobalSize(medium->hGlobal);
        size_t have = GlobalSize(descriptor_);
        void* to = GlobalLock(medium->hGlobal);
        void* from = GlobalLock(descriptor_);
        const bool copied = to != nullptr && from != nullptr;
        // Copies the smaller of the two sizes: a 100-byte descriptor going into a 64-byte block
        // yields its first 64 bytes.
        if (copied) std::memcpy(to, from, size < have ? size : have);
        if (from != nullptr) GlobalUnlock(descriptor_);
        if (to != nullptr) GlobalUnlock(medium->hGlobal);
        return copied ? comOk : comFail;
    }
    case 3: {
        if (medium->hGlobal == nullptr) return comFail;
        char16_t* name = nullptr;
        HRESULT hr = UserTypeName(&name);
        if (!ComSucceeded(hr)) return hr;
        size_t bytes = (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t);
        // The caller's block is resized to fit the name with its terminator. The name is freed on
        // this failure path as well as after the copy.
        if (GlobalReAlloc(medium->hGlobal, bytes, GMEM_MOVEABLE) == nullptr) {
            ComTaskFree(name);
            return comFail;
        }
        void* to = GlobalLock(medium->hGlobal);
        if (to != nullptr) std::memcpy(to, name, bytes);
        GlobalUnlock(medium->hGlobal);
        ComTaskFree(name);
        return to != nullptr ? comOk : comFail;
    }
    default:
        return source_->GetDataHere(format, medium);
    }
}

HRESULT OleClipboardDataObject::GetCanonicalFormatEtc(const FORMATETC* format, FORMATETC* out) {
    return source_ != nullptr ? source_->GetCanonicalFormatEtc(format, out) : comFail;
}

// The object only gives data out; new content arrives through Place.
HRESULT OleClipboardDataObject::SetData(const FORMATETC*, STGMEDIUM*, int32_t) {
    return dvFormatEtc;
}

HRESULT OleClipboardDataObject::EnumFormatEtc(uint32_t direction, IEnumFORMATETC** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    // Only the reading direction can be listed. The enumerator is given this object as its source,
    // so an open enumerator keeps the content from being emptied. It lists five formats, or seven
    // when the content can be linked.
    if (source_ == nullptr || direction != datadirGet) return comFail;
    *out = OleFormatEnumerator::Create(owner_, static_cast<IDataObject*>(this), link_ != 0 ? 7 : 5, formats_);
    return *out != nullptr ? comOk : comOutOfMemory;
}

// Change notifications belong to the source: the connection number is the source's own, so
// DUnadvise has to reach that same source to end it.
HRESULT OleClipboardDataObject::DAdvise(const FORMATETC* format, uint32_t flags, IAdviseSink* sink,
                                        uint32_t* connection) {
    return source_ != nullptr ? source_->DAdvise(format, flags, sink, connection) : comFail;
}

HRESULT OleClipboardDataObject::DUnadvise(uint32_t connection) {
    return source_ != nullptr ? source_->DUnadvise(connection) : comFail;
}

HRESULT OleClipboardDataObject::EnumDAdvise(IEnumSTATDATA** out) {
    return source_ != nullptr ? source_->EnumDAdvise(out) : comFail;
}

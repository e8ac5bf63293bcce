// The data object the thread's OLE state offers on the object clipboard,
// and the format enumerator: what is offered with and without links, what
// each format renders, and the enumerator's walk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ole/ole_app_state.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_thread.h"
#include "platform/com/ole_object.h"
#include "platform/com/ole_runtime.h"
#include "platform/com/storage.h"

namespace {

// An object on offer: a data object with an object interface whose full
// user type is its name.
class FakeSource final : public IDataObject, public IOleObject {
public:
    // Starts at one for the fixture, which holds the source as a member. Any count above one is a
    // reference held by the code under test.
    int refs = 1;
    std::u16string userType = u"Sketch Board";

    // Both interfaces share one count. A request for the unknown interface is answered through the
    // data object base, because the class has two bases and the cast must name one of them.
    HRESULT QueryInterface(const ComIid& iid, void** out) override {
        if (iid == comIidUnknown || iid == comIidDataObject) {
            *out = static_cast<IDataObject*>(this);
        } else if (iid == comIidOleObject) {
            *out = static_cast<IOleObject*>(this);
        } else {
            *out = nullptr;
            // The out pointer is already null here and the count is untouched, so a refused caller
            // has nothing to release.
            return comNoInterface;
        }
        ++refs;
        return comOk;
    }
    uint32_t AddRef() override { return uint32_t(++refs); }
    // Only counts and never deletes: the source lives inside the fixture, and the tests read the
    // count after the last outside reference has gone.
    uint32_t Release() override { return uint32_t(--refs); }
    // Data object: only a bitmap, which it counts.
    HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override {
        if (f->cfFormat != cfBitmap) return dvFormatEtc;
        // Counts the requests that get this far, which proves that the clipboard object passed the
        // bitmap request on instead of answering it alone.
        ++bitmapRequests;
        m->tymed = tymedGdi;
        // An empty handle is enough, as the test looks at the result and the counter and never
        // draws the bitmap.
        m->handle = nullptr;
        m->pUnkForRelease = nullptr;
        return comOk;
    }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return dvFormatEtc; }
    // Uses the same condition as GetData, so the query and the rendering agree.
    HRESULT QueryGetData(const FORMATETC* f) override { return f->cfFormat == cfBitmap ? comOk : dvFormatEtc; }
    HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) override { return comNotImplemented; }
    HRESULT SetData(const FORMATETC*, STGMEDIUM*, int32_t) override { return comNotImplemented; }
    HRESULT EnumFormatEtc(uint32_t, IEnumFORMATETC**) override { return comNotImplemented; }
    HRESULT DAdvise(const FORMATETC*, uint32_t, IAdviseSink*, uint32_t*) override { return oleAdviseNotSupported; }
    HRESULT DUnadvise(uint32_t) override { return oleAdviseNotSupported; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return oleAdviseNotSupported; }
    // Object interface: the user type; the rest is not needed here.
    HRESULT SetClientSite(IUnknown*) override { return comNotImplemented; }
    HRESULT GetClientSite(IUnknown**) override { return comNotImplemented; }
    HRESULT SetHostNames(const char16_t*, const char16_t*) override { return comNotImplemented; }
    HRESULT Close(uint32_t) override { return comNotImplemented; }
    HRESULT SetMoniker(uint32_t, IUnknown*) override { return comNotImplemented; }
    HRESULT GetMoniker(uint32_t, uint32_t, IUnknown**) override { return comNotImplemented; }
    HRESULT InitFromData(IDataObject*, int32_t, uint32_t) override { return comNotImplemented; }
    HRESULT GetClipboardData(uint32_t, IDataObject**) override { return comNotImplemented; }
    HRESULT DoVerb(int32_t, const MSG*, IUnknown*, int32_t, void*, const int32_t*) override {
        return comNotImplemented;
    }
    HRESULT EnumVerbs(IUnknown**) override { return comNotImplemented; }
    HRESULT Update() override { return comNotImplemented; }
    HRESULT IsUpToDate() override { return comNotImplemented; }
    HRESULT GetUserClassID(ComIid*) override { return comNotImplemented; }
    // The text is a fresh task-memory copy, which by COM convention the caller frees. Forms other
    // than the full one are refused, so a caller asking for a short name would fail here.
    HRESULT GetUserType(uint32_t form, char16_t** out) override {
        if (form != userClassTypeFull) return comInvalidArg;
        *out = ComTaskStrDup(userType);
        return comOk;
    }
    HRESULT SetExtent(uint32_t, const ComSize*) override { return comNotImplemented; }
    HRESULT GetExtent(uint32_t, ComSize*) override { return comNotImplemented; }
    HRESULT Advise(IUnknown*, uint32_t*) override { return comNotImplemented; }
    HRESULT Unadvise(uint32_t) override { return comNotImplemented; }
    HRESULT EnumAdvise(IUnknown**) override { return comNotImplemented; }
    HRESULT GetMiscStatus(uint32_t, uint32_t*) override { return comNotImplemented; }
    HRESULT SetColorScheme(const void*) override { return comNotImplemented; }

    int bitmapRequests = 0;
};

// Works on the clipboard object that is part of the thread's OLE state. Each test places the
// source on it with Offer and lets it go by a flush or by detaching the state.
class ClipboardObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OleThreadStateAttach(), 0);
        // Points into the attached state and is not owned, so it must not be used once the state
        // has been detached.
        object = &OleThreadStateGet()->app->clipboard;
    }
    void TearDown() override {
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
        // Counted after the state is gone: a descriptor block or rendered text that nobody freed
        // would leave the number higher than before.
        EXPECT_EQ(GlobalLiveCount(), globalsBefore);
    }
    FORMATETC Format(uint16_t format, uint32_t tymed) const { return ContentFormat(format, tymed); }
    // Looks up the clipboard object's own formats by index, since their numbers are not constants.
    // The tests use 0 for the descriptor, 1 for the embedded storage, and 3 and 4 for the two that
    // come with links.
    uint16_t Id(int which) const { return object->FormatId(which); }
    // Offers the source with a storage holding one stream and a descriptor.
    void Offer(int32_t link) {
        ASSERT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &storage)));
        IStream* stream = nullptr;
        ASSERT_TRUE(ComSucceeded(storage->CreateStream(u"Contents", stgmReadWrite | stgmShareExclusive, 0, 0, &stream)));
        stream->Write("abc", 3, nullptr);
        stream->Release();
        const char descriptor[] = "descriptor-bytes";
        source.AddRef();  // the caller's reference, handed over
        // The size includes the terminator, 17 bytes in all, so the rendered copy can later be
        // compared as a C string. The fixture does not free the block or release the storage after
        // this call.
        ASSERT_EQ(object->Place(&source, storage, GlobalFromBytes(descriptor, sizeof descriptor), link), comOk);
    }

    // Initialised when the fixture is constructed, thus before SetUp attaches the state, so blocks
    // allocated by the attachment are covered by the check too.
    size_t globalsBefore = GlobalLiveCount();
    OleClipboardDataObject* object = nullptr;
    FakeSource source;
    IStorage* storage = nullptr;
};

TEST_F(ClipboardObjectTest, EmptyObjectRefusesEverything) {
    // Starts as a non-null value to show that the refused query clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(comIidDataObject, &out), comFail);
    EXPECT_EQ(out, nullptr);
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(object->EnumFormatEtc(datadirGet, &formats), comFail);
    FORMATETC bitmap = Format(cfBitmap, tymedGdi);
    EXPECT_EQ(object->QueryGetData(&bitmap), comFail);
    // With nothing placed there is no reference to count, so both calls report zero.
    EXPECT_EQ(object->AddRef(), 0u);
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ClipboardObjectTest, PlacedObjectRendersItsFormats) {
    Offer(0);
    // One reference is the fixture's and one was handed over by Offer.
    EXPECT_EQ(source.refs, 2);  // the clipboard's, through the data object
    IDataObject* onClipboard = nullptr;
    ASSERT_EQ(OleGetClipboard(&onClipboard), comOk);
    EXPECT_EQ(onClipboard, static_cast<IDataObject*>(object));
    // Balances the reference that OleGetClipboard gave out; the source count checked at the end
    // depends on it.
    onClipboard->Release();

    // The object's full user type as text.
    FORMATETC text = Format(cfUnicodeText, tymedHGlobal);
    STGMEDIUM medium{};
    ASSERT_EQ(object->GetData(&text, &medium), comOk);
    ASSERT_EQ(medium.tymed, uint32_t(tymedHGlobal));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))), u"Sketch Board");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);

    // The descriptor, copied.
    FORMATETC descriptor = Format(Id(0), tymedHGlobal);
    ASSERT_EQ(object->GetData(&descriptor, &medium), comOk);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(medium.hGlobal)), "descriptor-bytes");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);

    // The storage, copied whole into a new temporary compound file.
    FORMATETC embedded = Format(Id(1), tymedIStorage);
    ASSERT_EQ(object->GetData(&embedded, &medium), comOk);
    ASSERT_EQ(medium.tymed, uint32_t(tymedIStorage));
    // The receiver gets a storage of its own, so releasing the medium below does not touch the one
    // placed.
    EXPECT_NE(medium.pstg, storage);
    IStream* stream = nullptr;
    ASSERT_EQ(medium.pstg->OpenStream(u"Contents", nullptr, stgmRead | stgmShareExclusive, 0, &stream), comOk);
    char bytes[4] = {};
    uint32_t read = 0;
    // Asks for four bytes where the stream holds three. The count read, not the buffer size, sets
    // the length of the string compared.
    stream->Read(bytes, 4, &read);
    EXPECT_EQ(std::string(bytes, read), "abc");
    stream->Release();
    ReleaseStgMedium(&medium);

    // A bitmap comes from the source; formats not offered are refused.
    FORMATETC bitmap = Format(cfBitmap, tymedGdi);
    EXPECT_EQ(object->GetData(&bitmap, &medium), comOk);
    EXPECT_EQ(source.bitmapRequests, 1);
    // The format is on offer but the medium is not, so a match on the format alone is not enough.
    FORMATETC wrongMedium = Format(cfUnicodeText, tymedIStream);
    EXPECT_EQ(object->GetData(&wrongMedium, &medium), dvFormatEtc);
    EXPECT_EQ(object->SetData(&text, &medium, 0), dvFormatEtc);

    // The clipboard lets go: the data object is empty and the source free.
    EXPECT_EQ(OleFlushClipboard(), comOk);
    EXPECT_FALSE(object->HasSource());
    // The flush gave back the reference handed over in Offer, and the count falls from 2 to 1.
    EXPECT_EQ(source.refs, 1);
}

TEST_F(ClipboardObjectTest, CallersBlockGetsTheUserTypeInPlace) {
    Offer(0);
    STGMEDIUM medium{};
    medium.tymed = tymedHGlobal;
    // Two bytes cannot hold the text, so the call has to enlarge the caller's block.
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 2);
    FORMATETC text = Format(cfUnicodeText, tymedHGlobal);
    ASSERT_EQ(object->GetDataHere(&text, &medium), comOk);
    // Twelve characters and the terminator make 13 units of two bytes, 26 bytes.
    EXPECT_EQ(GlobalSize(medium.hGlobal), 13u * 2);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))), u"Sketch Board");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    // The medium names global memory but carries no block. GetDataHere fills what the caller
    // brings, so it fails here and allocates nothing.
    STGMEDIUM none{};
    none.tymed = tymedHGlobal;
    EXPECT_EQ(object->GetDataHere(&text, &none), comFail);
    OleFlushClipboard();
}

TEST_F(ClipboardObjectTest, EnumeratorWalksFiveFormatsOrSevenWithLinks) {
    Offer(0);
    IEnumFORMATETC* formats = nullptr;
    // Formats can be listed only for getting data; the set direction fails and leaves the pointer
    // null.
    EXPECT_EQ(object->EnumFormatEtc(datadirSet, &formats), comFail);
    EXPECT_EQ(formats, nullptr);
    ASSERT_EQ(object->EnumFormatEtc(datadirGet, &formats), comOk);
    FORMATETC records[7];
    uint32_t fetched = 99;
    // Asking for more than is left still succeeds: seven are wanted, five arrive, and the fetched
    // count tells how many records are valid.
    EXPECT_EQ(formats->Next(7, records, &fetched), comOk);
    EXPECT_EQ(fetched, 5u);
    EXPECT_EQ(records[0].cfFormat, Id(0));
    EXPECT_EQ(records[1].cfFormat, Id(1));
    EXPECT_EQ(records[2].cfFormat, cfMetafilePict);
    EXPECT_EQ(records[3].cfFormat, cfBitmap);
    EXPECT_EQ(records[4].cfFormat, cfUnicodeText);
    // Failure means that not one record was left, and the count is set to zero.
    EXPECT_EQ(formats->Next(1, records, &fetched), comFail);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Next(1, nullptr, nullptr), comFail);

    // Skip and clone keep the position.
    EXPECT_EQ(formats->Reset(), comOk);
    // A skip that would land on the end fails and leaves the position alone. The next skip of four
    // therefore starts from the first record and stops at index 4, the text format.
    EXPECT_EQ(formats->Skip(5), comFail);
    EXPECT_EQ(formats->Skip(4), comOk);
    IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(formats->Clone(&copy), comOk);
    // The copy starts at index 4 as well, so just one of the three records asked for exists.
    EXPECT_EQ(copy->Next(3, records, &fetched), comOk);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(records[0].cfFormat, cfUnicodeText);
    // The original stands at index 4 too; skipping the last record would reach the end, which
    // fails as above.
    EXPECT_EQ(formats->Skip(1), comFail);
    void* asUnknown = nullptr;
    EXPECT_EQ(copy->QueryInterface(comIidUnknown, &asUnknown), comOk);
    // The query added a second reference to the copy, so two releases are needed to end it.
    EXPECT_EQ(copy->Release(), 1u);
    EXPECT_EQ(copy->Release(), 0u);
    // An enumerator keeps the data object, and so the source, alive.
    EXPECT_EQ(source.refs, 3);
    EXPECT_EQ(formats->Release(), 0u);
    EXPECT_EQ(source.refs, 2);
    OleFlushClipboard();

    // The same object takes a new offer after a flush. A non-zero link adds two formats after the
    // usual five.
    Offer(1);
    ASSERT_EQ(object->EnumFormatEtc(datadirGet, &formats), comOk);
    EXPECT_EQ(formats->Next(7, records, &fetched), comOk);
    EXPECT_EQ(fetched, 7u);
    EXPECT_EQ(records[5].cfFormat, Id(3));
    EXPECT_EQ(records[6].cfFormat, Id(4));
    // The enumerator goes before the flush because it also holds the data object.
    formats->Release();
    OleFlushClipboard();
}

TEST_F(ClipboardObjectTest, StateGoingFlushesTheClipboard) {
    Offer(0);
    // No flush is called here: detaching the state has to clear the clipboard by itself, and with
    // it return the source's reference.
    OleThreadStateDetach();
    IDataObject* left = nullptr;
    EXPECT_EQ(OleGetClipboard(&left), comFail);
    EXPECT_EQ(source.refs, 1);
}

}  // namespace

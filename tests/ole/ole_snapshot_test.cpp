// The snapshot data object an object dragged out of a report is handed over
// as: exactly its four formats, the object's storage, its descriptor and its
// picture as a Windows metafile on a metafile picture, and nothing the
// receiver lets go of left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ole/ole_snapshot.h"
#include "platform/com/metafile_handle.h"
#include "platform/com/storage.h"
#include "platform/win/clipboard.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, whatever the byte order of the machine: 529 is 0x0211 and is stored as 11 02
// 00 00.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The inverse of Put32. Reading byte by byte also means the address need not be aligned, which
// matters for the metafile records walked below.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr ComIid kClass = MakeComIid(0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8});

// A 1 x 1 red bitmap cached for the content aspect, 529 x 529 HIMETRIC
// (20 pixels).
Bytes Presentation() {
    Bytes dib;
    // The bitmap header comes to 40 bytes, the size its first field states: three 32-bit values,
    // four bytes for one plane and 24 bits a pixel, and six zero values.
    for (uint32_t v : {40u, 1u, 1u}) Put32(dib, v);
    dib.push_back(1);
    dib.push_back(0);
    dib.push_back(24);
    dib.push_back(0);
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    for (uint8_t v : {0, 0, 255, 0}) dib.push_back(v);  // BGR and padding
    Bytes b;
    // Ten 32-bit values stand before the bitmap. The eighth and ninth are the extent, and the last
    // is the byte count of what follows, here 44: the 40-byte header and one padded row of 4.
    for (uint32_t v : {0xFFFFFFFFu, 8u, 4u, 1u, 0xFFFFFFFFu, 2u, 0u, 529u, 529u, uint32_t(dib.size())}) Put32(b, v);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// The length stored before the name counts its closing zero, so "Test Sheet" with 10 characters is
// written as 11.
Bytes CompObj(const std::string& type) {
    Bytes b(28, 0);
    Put32(b, uint32_t(type.size() + 1));
    b.insert(b.end(), type.begin(), type.end());
    b.push_back(0);
    return b;
}

// An object of class kClass with its kind's name, some contents and, when
// asked, its cached picture.
Bytes StoredObject(bool picture) {
    // The contents hold a zero and a 0xFF byte on purpose of the comparison later: a copy that
    // stopped at a zero, as text does, would not match.
    std::vector<std::pair<std::u16string, Bytes>> streams = {{u"\1CompObj", CompObj("Test Sheet")},
                                                             {u"CONTENTS", Bytes{'d', 'a', 't', 'a', 0, 0xFF}}};
    if (picture) streams.push_back({u"\2OlePres000", Presentation()});
    IStorage* made = nullptr;
    EXPECT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &made)));
    // The class is set on the root storage. It has to come back both from Stat on the storages
    // handed out and from the descriptor.
    made->SetClass(kClass);
    for (const auto& [name, bytes] : streams) {
        IStream* stream = nullptr;
        EXPECT_TRUE(ComSucceeded(made->CreateStream(name.c_str(), stgmReadWrite | stgmCreate, 0, 0, &stream)));
        stream->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
        stream->Release();
    }
    Bytes out;
    EXPECT_TRUE(ComSucceeded(StgWriteBytes(made, &out)));
    made->Release();
    return out;
}

// A stream that can't be opened gives empty bytes, the same as an empty stream. At most 4096 bytes
// are read, so longer streams would come back cut.
Bytes StreamOf(IStorage* storage, const char16_t* name) {
    IStream* stream = nullptr;
    if (!ComSucceeded(storage->OpenStream(name, nullptr, stgmRead | stgmShareExclusive, 0, &stream))) return {};
    Bytes out(4096);
    uint32_t read = 0;
    stream->Read(out.data(), uint32_t(out.size()), &read);
    stream->Release();
    out.resize(read);
    return out;
}

class OleSnapshot : public ::testing::Test {
protected:
    // The stored bytes are a local that dies on return, so the snapshot can't depend on the
    // caller's buffer after Create. 7 and 9 are the point the descriptor must repeat, and a width
    // and height of 0 mean that no size is given.
    OleSnapshotDataObject* Make(bool picture, int32_t width = 0, int32_t height = 0) {
        Bytes bytes = StoredObject(picture);
        return OleSnapshotDataObject::Create(bytes.data(), bytes.size(), dvaspectContent, -1, 7, 9, width, height);
    }
    uint16_t embedded = OleSnapshotDataObject::EmbeddedObjectFormat();
    uint16_t descriptor = OleSnapshotDataObject::ObjectDescriptorFormat();
};

TEST_F(OleSnapshot, OffersExactlyItsFourFormats) {
    OleSnapshotDataObject* snapshot = Make(true);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(embedded, descriptor);
    EXPECT_EQ(embedded, uint16_t(RegisterClipboardFormatW(u"Embedded Object")));
    struct Case {
        uint16_t format;
        uint32_t aspect;
        uint32_t tymed;
        HRESULT answer;
    };
    // The medium is a mask, so asking for a storage or global memory succeeds where global memory
    // alone is refused. Only the metafile picture is given for two aspects, content and printing,
    // which is how three clipboard formats make four entries.
    const Case cases[] = {
        {embedded, dvaspectContent, tymedIStorage, comOk},
        {embedded, dvaspectContent, tymedIStorage | tymedHGlobal, comOk},
        {embedded, dvaspectContent, tymedHGlobal, dvFormatEtc},
        {embedded, dvaspectIcon, tymedIStorage, dvFormatEtc},
        {descriptor, dvaspectContent, tymedHGlobal, comOk},
        {descriptor, dvaspectContent, tymedIStream, dvFormatEtc},
        {descriptor, dvaspectDocPrint, tymedHGlobal, dvFormatEtc},
        {cfMetafilePict, dvaspectContent, tymedMfPict, comOk},
        {cfMetafilePict, dvaspectDocPrint, tymedMfPict, comOk},
        {cfMetafilePict, dvaspectIcon, tymedMfPict, dvFormatEtc},
        {cfMetafilePict, dvaspectThumbnail, tymedMfPict, dvFormatEtc},
        {cfMetafilePict, dvaspectContent, tymedHGlobal, dvFormatEtc},
        {cfBitmap, dvaspectContent, tymedGdi, dvFormatEtc},
        {cfText, dvaspectContent, tymedHGlobal, dvFormatEtc},
    };
    for (const Case& c : cases) {
        FORMATETC f{c.format, nullptr, c.aspect, -1, c.tymed};
        EXPECT_EQ(snapshot->QueryGetData(&f), c.answer) << c.format << " " << c.aspect << " " << c.tymed;
        // A refused format must be refused by GetData as well, with the medium left empty so that
        // the receiver has nothing to release.
        if (c.answer != comOk) {
            STGMEDIUM m{};
            EXPECT_EQ(snapshot->GetData(&f, &m), dvFormatEtc);
            EXPECT_EQ(m.tymed, tymedNull);
        }
    }

    // The enumerator walks the four, for reading only.
    IEnumFORMATETC* walk = nullptr;
    ASSERT_EQ(snapshot->EnumFormatEtc(datadirGet, &walk), comOk);
    // There is room for eight, so an entry too many would show up in the count instead of being
    // cut off by the buffer.
    FORMATETC got[8] = {};
    uint32_t fetched = 0;
    walk->Next(8, got, &fetched);
    walk->Release();
    ASSERT_EQ(fetched, 4u);
    for (uint32_t i = 0; i < fetched; ++i) EXPECT_EQ(snapshot->QueryGetData(&got[i]), comOk) << i;
    EXPECT_EQ(got[3].dwAspect, dvaspectDocPrint);
    // walk still holds the address of the enumerator released above, so the null check below
    // proves that the failing call clears it.
    EXPECT_EQ(snapshot->EnumFormatEtc(datadirSet, &walk), comNotImplemented);
    EXPECT_EQ(walk, nullptr);

    // Nothing is taken, nothing is watched.
    FORMATETC text = ContentFormat(cfText, tymedHGlobal);
    STGMEDIUM m{};
    FORMATETC canonical{};
    uint32_t connection = 0;
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(snapshot->SetData(&text, &m, 0), comNotImplemented);
    EXPECT_EQ(snapshot->GetCanonicalFormatEtc(&text, &canonical), comNotImplemented);
    EXPECT_EQ(snapshot->DAdvise(&text, 0, nullptr, &connection), oleAdviseNotSupported);
    EXPECT_EQ(snapshot->DUnadvise(1), oleAdviseNotSupported);
    EXPECT_EQ(snapshot->EnumDAdvise(&advises), oleAdviseNotSupported);
    void* other = nullptr;
    EXPECT_EQ(snapshot->QueryInterface(comIidStorage, &other), comNoInterface);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(snapshot->QueryInterface(comIidUnknown, reinterpret_cast<void**>(&unknown)), comOk);
    // QueryInterface added a second reference, so this release leaves 1 and the snapshot's own
    // release then reaches 0.
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(snapshot->Release(), 0u);

    // Bytes that are no object make no snapshot.
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(OleSnapshotDataObject::Create(junk, sizeof junk, dvaspectContent, -1, 0, 0, 0, 0), nullptr);
}

TEST_F(OleSnapshot, GivesTheObjectItsDescriptorAndItsPicture) {
    // Both counts are taken before the snapshot exists and compared after its last release, so a
    // global block or metafile leaked by any step between them fails the test.
    const size_t globals = GlobalLiveCount();
    const size_t metafiles = lvLiveMetafileCount();
    // The given size differs from the cached extent on purpose: 529 must appear in the descriptor
    // and the picture, since a cached picture takes precedence over the 5000 passed here.
    OleSnapshotDataObject* snapshot = Make(true, 5000, 5000);
    ASSERT_NE(snapshot, nullptr);

    // The object: a temporary storage when the medium is empty, the
    // caller's storage otherwise, each holding its streams and its class.
    FORMATETC object = ContentFormat(embedded, tymedIStorage);
    STGMEDIUM m{};
    ASSERT_EQ(snapshot->GetData(&object, &m), comOk);
    ASSERT_EQ(m.tymed, tymedIStorage);
    IStorage* given = nullptr;
    ASSERT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &given)));
    // GetDataHere fills a medium the caller has prepared, so both the kind and the storage are set
    // before the call. With neither, as in none below, the call is refused as a bad argument.
    STGMEDIUM here{};
    here.tymed = tymedIStorage;
    here.pstg = given;
    ASSERT_EQ(snapshot->GetDataHere(&object, &here), comOk);
    for (IStorage* s : {m.pstg, given}) {
        EXPECT_EQ(StreamOf(s, u"CONTENTS"), (Bytes{'d', 'a', 't', 'a', 0, 0xFF}));
        EXPECT_EQ(StreamOf(s, u"\2OlePres000"), Presentation());
        ComStatStg stat{};
        s->Stat(&stat, 1);
        EXPECT_EQ(stat.clsid, kClass);
    }
    // The storage made by GetData goes with its medium. The other one was created by the test,
    // which releases it itself.
    ReleaseStgMedium(&m);
    given->Release();
    STGMEDIUM none{};
    EXPECT_EQ(snapshot->GetDataHere(&object, &none), comInvalidArg);

    // The descriptor: class, aspect, the cached picture's extent, the
    // point, no status, the kind's name and the source.
    FORMATETC about = ContentFormat(descriptor, tymedHGlobal);
    ASSERT_EQ(snapshot->GetData(&about, &m), comOk);
    ASSERT_EQ(m.tymed, tymedHGlobal);
    const auto* d = static_cast<const uint8_t*>(GlobalLock(m.hGlobal));
    ASSERT_NE(d, nullptr);
    // The descriptor opens with its own size in bytes, which must match the whole global block.
    // The class follows at byte 4 and takes 16 bytes, so the six values checked next start at 20
    // and end at 44.
    EXPECT_EQ(Get32(d), GlobalSize(m.hGlobal));
    EXPECT_EQ(std::memcmp(d + 4, kClass.bytes, 16), 0);
    const uint32_t expected[] = {dvaspectContent, 529, 529, 7, 9, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Get32(d + 20 + 4 * i), expected[i]) << i;
    // The values at 44 and 48 are offsets in bytes from the start of the descriptor, not pointers,
    // so the block still reads correctly wherever it is locked.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d + Get32(d + 44))), u"Test Sheet");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d + Get32(d + 48))), u"Quintalvaris");
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);

    // The picture: anisotropic, the cached extent, a metafile whose window
    // is the 20 x 20 pixels the extent makes and that stretches a bitmap.
    for (uint32_t aspect : {dvaspectContent, dvaspectDocPrint}) {
        FORMATETC picture{cfMetafilePict, nullptr, aspect, -1, tymedMfPict};
        ASSERT_EQ(snapshot->GetData(&picture, &m), comOk);
        ASSERT_EQ(m.tymed, tymedMfPict);
        METAFILEPICT pict{};
        // The header is copied out so that it can be used after the block is unlocked. The copy
        // still names the metafile owned by the medium, so the medium is released only after the
        // bits have been read.
        std::memcpy(&pict, GlobalLock(m.hGlobal), sizeof pict);
        GlobalUnlock(m.hGlobal);
        EXPECT_EQ(pict.mm, 8);
        EXPECT_EQ(pict.xExt, 529);
        EXPECT_EQ(pict.yExt, 529);
        // Called without a buffer, this returns the size needed. More than 18 bytes means that at
        // least something follows the header of 9 words.
        const uint32_t size = GetMetaFileBitsEx(pict.hMF, 0, nullptr);
        ASSERT_GT(size, 18u);
        Bytes bits(size);
        ASSERT_EQ(GetMetaFileBitsEx(pict.hMF, size, bits.data()), size);
        EXPECT_EQ(Get16(bits.data()), 1);      // in memory
        EXPECT_EQ(Get16(bits.data() + 2), 9);  // header words
        EXPECT_EQ(Get32(bits.data() + 6) * 2, size);
        bool window = false, stretched = false, ended = false;
        // Each record starts with its length in 16-bit words, as 32 bits, followed by a 16-bit
        // function. The smallest record is therefore 3 words or 6 bytes, which is the room the
        // loop asks for before reading one.
        for (size_t at = 18; at + 6 <= size;) {
            const uint32_t words = Get32(&bits[at]);
            const uint16_t function = Get16(&bits[at + 4]);
            if (function == 0x020C) window = Get16(&bits[at + 6]) == 20 && Get16(&bits[at + 8]) == 20;
            if (function == 0x0F43) stretched = true;
            // The closing record counts only if it finishes exactly at the end of the bits, so
            // trailing bytes or a wrong record length leave ended false.
            if (function == 0 && words == 3) ended = at + 6 == size;
            // A length below 3 can't cover its own header, and a length of 0 would keep the loop
            // at the same place for ever.
            if (words < 3) break;
            at += size_t(words) * 2;
        }
        EXPECT_TRUE(window);
        EXPECT_TRUE(stretched);
        EXPECT_TRUE(ended);
        // For this kind of medium the release deletes the metafile as well as the block that names
        // it, which the metafile count at the end depends on.
        ReleaseStgMedium(&m);
    }
    EXPECT_EQ(snapshot->Release(), 0u);
    EXPECT_EQ(GlobalLiveCount(), globals);
    EXPECT_EQ(lvLiveMetafileCount(), metafiles);
}

// An object that cached no picture is drawn at the size it was given (its
// rectangle in the report); without one there is no picture to give.
TEST_F(OleSnapshot, AnObjectWithoutAPictureTakesTheGivenSize) {
    // With no cached picture the given size is the only source of an extent. Using 2540 by 1270
    // makes a swapped width and height visible.
    OleSnapshotDataObject* sized = Make(false, 2540, 1270);
    ASSERT_NE(sized, nullptr);
    FORMATETC picture = ContentFormat(cfMetafilePict, tymedMfPict);
    STGMEDIUM m{};
    ASSERT_EQ(sized->GetData(&picture, &m), comOk);
    METAFILEPICT pict{};
    std::memcpy(&pict, GlobalLock(m.hGlobal), sizeof pict);
    GlobalUnlock(m.hGlobal);
    EXPECT_EQ(pict.xExt, 2540);
    EXPECT_EQ(pict.yExt, 1270);
    ReleaseStgMedium(&m);
    FORMATETC about = ContentFormat(descriptor, tymedHGlobal);
    ASSERT_EQ(sized->GetData(&about, &m), comOk);
    const auto* d = static_cast<const uint8_t*>(GlobalLock(m.hGlobal));
    // Bytes 24 and 28 are the second and third of the six values after the class, the width and
    // height. They must agree with the extent in the picture.
    EXPECT_EQ(Get32(d + 24), 2540u);
    EXPECT_EQ(Get32(d + 28), 1270u);
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);
    sized->Release();

    OleSnapshotDataObject* unsized = Make(false);
    ASSERT_NE(unsized, nullptr);
    // The format itself is one the snapshot offers, so the answer is comFail and not dvFormatEtc:
    // there is neither a cached picture nor a size to draw at.
    EXPECT_EQ(unsized->GetData(&picture, &m), comFail);
    EXPECT_EQ(m.tymed, tymedNull);
    unsized->Release();
    // An extent is in hundredths of a millimetre, 2540 to the inch: 529 * 96 / 2540 is 19.99,
    // which rounds to 20.
    EXPECT_EQ(OleSnapshotPicturePixels(529), 20);
    // An empty extent still gives one pixel, so a picture never gets a window of no size.
    EXPECT_EQ(OleSnapshotPicturePixels(0), 1);
    // The unbounded result would be about 3.8 million pixels. It is held at 32767, the largest
    // signed 16-bit value, and 100000000 * 96 on the way there doesn't fit in 32 bits.
    EXPECT_EQ(OleSnapshotPicturePixels(100000000), 32767);
}

}  // namespace

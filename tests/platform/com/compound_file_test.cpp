// Compound files on disk: written, reopened and checked by an independent
// reader; replacing elements; files of other sector sizes; damaged files.
#include <gtest/gtest.h>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage_checks.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"

namespace {

using testing_ole::OleList;
using testing_ole::TempFolder;

// The bits add up: 0x1000 replaces what is there, 0x10 shares with nobody, 0x2 reads and writes.
// The bare 0x12 used further down is this mode without the replace bit, and 0x10 alone opens a
// child for exclusive reading.
constexpr uint32_t kCreate = 0x1012;  // create, read-write, exclusive
constexpr uint32_t kLoad = 0x20;      // read, deny write
// The bytes all differ, so a field stored in one order and read back in another fails the
// comparison with the root's clsid.
constexpr ComIid kClass = MakeComIid(0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8});

std::u16string W(const std::string& s) {
    return text16::FromUtf8(s);
}

using testing_ole::Get;
using testing_ole::Put;

// Stream buffer iterators take the bytes unformatted, so whitespace and zeros survive. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so the
// bytes can be read back as soon as this returns. Earlier contents are truncated.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file with streams in both the mini stream and the sector chains, a
// child storage with a grandchild, and a class id on the root.
void MakeSample(const std::string& path) {
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(W(path).c_str(), kCreate, 0, &root), comOk);
    // The explicit length 4 keeps the zero bytes, which would otherwise end the literal at its
    // second byte. 4 + 128 gives the 132 bytes the listings expect, well under the format's
    // 4096-byte limit for the mini stream.
    ASSERT_EQ(Put(root, u"FSInfo", std::string("\x84\x00\x69\x00", 4) + std::string(128, '\0')), comOk);
    ASSERT_EQ(Put(root, u"empty", ""), comOk);
    std::string big;
    // At 10000 bytes the stream is over the 4096-byte limit and goes into ordinary sectors. The
    // repeating alphabet makes each offset predictable: byte i is the letter i % 26.
    for (int i = 0; i < 10000; ++i) big += char('a' + i % 26);
    ASSERT_EQ(Put(root, u"big", big), comOk);
    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(u"lxstg", kCreate, 0, 0, &child), comOk);
    ASSERT_EQ(Put(child, u"lxlookup", std::string(4, '\0')), comOk);
    IStorage* grandchild = nullptr;
    ASSERT_EQ(child->CreateStorage(u"deeper", kCreate, 0, 0, &grandchild), comOk);
    ASSERT_EQ(Put(grandchild, u"leaf", "xyz"), comOk);
    grandchild->Release();
    child->Release();
    ASSERT_EQ(root->SetClass(kClass), comOk);
    ASSERT_EQ(root->Commit(0), comOk);
    root->Release();
}

// The tree is checked twice: through the storage interfaces, then through OleList, so an error
// shared by the writer and the reader here would still show.
TEST(CompoundFileTest, WrittenFileReopensAndAnotherReaderSeesTheSameTree) {
    TempFolder dir;
    std::string path = dir.File("sample.qmr");
    MakeSample(path);

    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(W(path).c_str(), nullptr, kLoad, nullptr, 0, &root), comOk);
    EXPECT_EQ(Get(root, u"FSInfo").size(), 132u);
    EXPECT_EQ(Get(root, u"fsinfo").substr(0, 4), std::string("\x84\x00\x69\x00", 4));  // names without case
    EXPECT_EQ(Get(root, u"empty"), "");
    EXPECT_EQ(Get(root, u"big").size(), 10000u);
    // 9990 % 26 is 6, which is 'g', and the last byte, 9999 % 26 = 15, is 'p'. A chain of sectors
    // joined in the wrong order would break this tail.
    EXPECT_EQ(Get(root, u"big").substr(9990), "ghijklmnop");
    IStorage* child = nullptr;
    ASSERT_EQ(root->OpenStorage(u"lxstg", nullptr, 0x10, nullptr, 0, &child), comOk);
    EXPECT_EQ(Get(child, u"lxlookup"), std::string(4, '\0'));
    IStorage* grandchild = nullptr;
    ASSERT_EQ(child->OpenStorage(u"deeper", nullptr, 0x10, nullptr, 0, &grandchild), comOk);
    EXPECT_EQ(Get(grandchild, u"leaf"), "xyz");
    ComStatStg stat{};
    ASSERT_EQ(grandchild->Stat(&stat, 0), comOk);
    EXPECT_EQ(std::u16string(stat.name), u"deeper");
    EXPECT_EQ(stat.type, stgtyStorage);
    // Stat hands over an allocated name that the caller must free. It goes before stat is filled
    // again for the root, or the first name would be lost.
    ComTaskFree(stat.name);
    grandchild->Release();
    child->Release();

    ASSERT_EQ(root->Stat(&stat, 0), comOk);
    // For a root opened from a file, the name is the path it was opened with; for the child above
    // it was the element's own name.
    EXPECT_EQ(text16::ToUtf8(stat.name), path);
    EXPECT_EQ(stat.clsid, kClass);
    ComTaskFree(stat.name);
    // Opened for reading: nothing changes.
    EXPECT_EQ(Put(root, u"more", "x"), stgAccessDenied);
    EXPECT_EQ(root->DestroyElement(u"big"), stgAccessDenied);
    root->Release();

    // The expected list has storages before streams, each group in byte order, so "FSInfo" with
    // its capital comes ahead of "big".
    EXPECT_EQ(OleList(path),
              "storage lxstg\n"
              "storage lxstg/deeper\n"
              "stream FSInfo 132\n"
              "stream big 10000\n"
              "stream empty 0\n"
              "stream lxstg/deeper/leaf 3\n"
              "stream lxstg/lxlookup 4\n");
    // With an element path OleList gives the contents in hex: 'x', 'y', 'z' are 78, 79, 7a.
    EXPECT_EQ(OleList(path, "lxstg/deeper/leaf"), "78797a\n");
}

// Each case puts an element under "Name", creates a stream as "NAME" and reads it as "name", so
// the match without case is tested along with the mode.
TEST(CompoundFileTest, CreatingUnderAnExistingNameReplacesOnlyWhenAsked) {
    struct Case {
        const char* what;
        bool storageFirst;
        uint32_t secondMode;
        // After a successful replacement the new stream is empty. After a refusal the old element
        // stays: "old" for a stream, while a storage reads as "<missing>" because Get finds no
        // stream by that name.
        HRESULT result;
        std::string after;  // the stream's bytes afterwards
    } cases[] = {
        {"stream over stream, create", false, kCreate, comOk, ""},
        {"stream over stream, fail if there", false, 0x12, stgFileAlreadyExists, "old"},
        {"stream over storage, create", true, kCreate, comOk, ""},
        {"stream over storage, fail if there", true, 0x12, stgFileAlreadyExists, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComStorage* root = ComStorage::Create();
        if (c.storageFirst) {
            IStorage* child = nullptr;
            ASSERT_EQ(root->CreateStorage(u"Name", kCreate, 0, 0, &child), comOk);
            child->Release();
        } else {
            ASSERT_EQ(Put(root, u"Name", "old"), comOk);
        }
        IStream* stream = nullptr;
        EXPECT_EQ(root->CreateStream(u"NAME", c.secondMode, 0, 0, &stream), c.result);
        // A refused create leaves the pointer null, so there is a reference to give back only on
        // success.
        if (stream != nullptr) stream->Release();
        EXPECT_EQ(Get(root, u"name"), c.after);
        // One name means the replacement took the old element's place and did not add a second
        // that differs only in case.
        EXPECT_EQ(root->ElementNames().size(), 1u);
        root->Release();
    }
    // A child storage replaced by a new one loses everything in it.
    ComStorage* root = ComStorage::Create();
    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(u"s", kCreate, 0, 0, &child), comOk);
    ASSERT_EQ(Put(child, u"inner", "1"), comOk);
    child->Release();
    ASSERT_EQ(root->CreateStorage(u"S", kCreate, 0, 0, &child), comOk);
    EXPECT_EQ(Get(child, u"inner"), "<missing>");
    child->Release();
    root->Release();
}

TEST(CompoundFileTest, NamesFollowTheCompoundFileRules) {
    ComStorage* root = ComStorage::Create();
    IStream* stream = nullptr;
    for (const char16_t* bad : {u"", u"a/b", u"a\\b", u"a:b", u"a!b", u"tab\there", u"a name of thirty-two characters!"}) {
        EXPECT_EQ(root->CreateStream(bad, kCreate, 0, 0, &stream), stgInvalidName);
        EXPECT_EQ(stream, nullptr);
    }
    // A null name has its own error, distinct from the one for an empty name.
    EXPECT_EQ(root->CreateStream(nullptr, kCreate, 0, 0, &stream), stgInvalidPointer);
    EXPECT_EQ(Put(root, u"\x05SummaryInformation", ""), comOk);  // reserved names keep their mark
    EXPECT_EQ(Put(root, u"thirty-one characters are fine.", ""), comOk);
    // The third argument is reserved and must be zero; the name and mode are valid here, so only
    // the 1 can cause the refusal.
    EXPECT_EQ(root->CreateStream(u"x", kCreate, 1, 0, &stream), stgInvalidParameter);
    root->Release();
}

TEST(CompoundFileTest, WithoutTransactionsTheLastReleaseWritesTheFile) {
    TempFolder dir;
    std::string direct = dir.File("direct.qmr");
    std::string transacted = dir.File("transacted.qmr");
    // Both files go through the same steps and neither is committed; the transacted bit is the
    // only difference in mode, so it alone decides whether the release writes.
    for (const auto& [path, mode] : {std::pair{direct, kCreate}, std::pair{transacted, kCreate | stgmTransacted}}) {
        IStorage* root = nullptr;
        ASSERT_EQ(StgCreateDocfile(W(path).c_str(), mode, 0, &root), comOk);
        ASSERT_EQ(Put(root, u"data", "rows"), comOk);
        root->Release();
    }
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(W(direct).c_str(), nullptr, kLoad, nullptr, 0, &root), comOk);
    EXPECT_EQ(Get(root, u"data"), "rows");
    root->Release();
    // With transactions nothing reaches the file before a Commit: not even
    // the empty file.
    EXPECT_EQ(StgIsStorageFile(W(transacted).c_str()), stgFileNotFound);

    // Adding to an existing file opened read-write keeps what it held.
    ASSERT_EQ(StgOpenStorage(W(direct).c_str(), nullptr, 0x12, nullptr, 0, &root), comOk);
    // Mode 0x12 lacks the create bit, so the file is opened with its contents and "data" is still
    // listed beside "more" after the commit.
    ASSERT_EQ(Put(root, u"more", "x"), comOk);
    ASSERT_EQ(root->Commit(0), comOk);
    root->Release();
    EXPECT_EQ(OleList(direct), "stream data 4\nstream more 1\n");
}

TEST(CompoundFileTest, AnExistingFileIsReplacedOnlyWithCreate) {
    TempFolder dir;
    std::string path = dir.File("there.qmr");
    MakeSample(path);
    IStorage* root = nullptr;
    // Without the create bit the call fails and hands out no storage. The second call has the bit,
    // and releasing its untouched root leaves a valid compound file with no elements.
    EXPECT_EQ(StgCreateDocfile(W(path).c_str(), 0x12, 0, &root), stgFileAlreadyExists);
    EXPECT_EQ(root, nullptr);
    ASSERT_EQ(StgCreateDocfile(W(path).c_str(), kCreate, 0, &root), comOk);
    root->Release();
    EXPECT_EQ(OleList(path), "");
}

TEST(CompoundFileTest, ATemporaryFileLivesAsLongAsItsStorage) {
    IStorage* root = nullptr;
    // A null path asks for a temporary file under a generated name, which only Stat reveals.
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate, 0, &root), comOk);
    ComStatStg stat{};
    ASSERT_EQ(root->Stat(&stat, 0), comOk);
    // The path is copied out before the name is freed, because it is needed after the root is gone
    // to check that the file was deleted.
    std::string path = text16::ToUtf8(stat.name);
    ComTaskFree(stat.name);
    ASSERT_FALSE(path.empty());
    // The file is already a valid compound file before anything is put or committed.
    EXPECT_EQ(StgIsStorageFile(W(path).c_str()), comOk);
    ASSERT_EQ(Put(root, u"x", "1"), comOk);
    ASSERT_EQ(root->Commit(0), comOk);
    EXPECT_EQ(OleList(path), "stream x 1\n");
    root->Release();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CompoundFileTest, FilesOfFourKilobyteSectorsAreRead) {
    TempFolder dir;
    std::string path = dir.File("v4.cfb");
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    ASSERT_NE(sink, nullptr);
    // The file comes from libgsf, with 4096-byte sectors and 64-byte mini sectors, so the reader
    // is tested on a layout made by other code.
    GsfOutfile* out = gsf_outfile_msole_new_full(sink, 4096, 64);
    GsfOutput* stream = gsf_outfile_new_child(out, "object", FALSE);
    // 5000 bytes exceed the 4096-byte mini stream limit and need two large sectors, so the chain
    // must be followed with the larger sector size.
    std::string bytes(5000, 'q');
    gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    // The child is closed before its container, whose own close finishes the file; the sink is let
    // go last.
    gsf_output_close(stream);
    g_object_unref(stream);
    gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out);
    g_object_unref(sink);
    std::vector<uint8_t> file = ReadFile(path);
    // The size is checked first so that the version byte at 0x1A can be indexed.
    ASSERT_GT(file.size(), 0x1Fu);
    EXPECT_EQ(file[0x1A], 4);  // major version 4

    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(W(path).c_str(), nullptr, kLoad, nullptr, 0, &root), comOk);
    EXPECT_EQ(Get(root, u"object"), bytes);
    root->Release();
}

TEST(CompoundFileTest, FilesThatAreNoCompoundFilesAreToldApart) {
    TempFolder dir;
    std::string text = dir.File("plain.txt");
    WriteFile(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    std::string sample = dir.File("sample.qmr");
    MakeSample(sample);
    // Each path is put to both calls, which answer differently. An ordinary text file is comFalse
    // to the query but stgFileAlreadyExists to the open; a directory is "not found" to the first
    // and "access denied" to the second.
    struct Case {
        std::string path;
        HRESULT isStorage;
        HRESULT open;
    } cases[] = {
        {sample, comOk, comOk},
        {text, comFalse, stgFileAlreadyExists},
        {dir.File("missing"), stgFileNotFound, stgFileNotFound},
        {dir.path.string(), stgFileNotFound, stgAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StgIsStorageFile(W(c.path).c_str()), c.isStorage);
        IStorage* root = nullptr;
        EXPECT_EQ(StgOpenStorage(W(c.path).c_str(), nullptr, kLoad, nullptr, 0, &root), c.open);
        if (root != nullptr) root->Release();
    }
}

// Every stream of a tree read whole, so that damage anywhere shows.
void ReadEverything(IStorage* storage, int depth = 0) {
    IEnumStatStg* list = nullptr;
    ASSERT_EQ(storage->EnumElements(0, nullptr, 0, &list), comOk);
    ComStatStg stat{};
    uint32_t got = 0;
    while (list->Next(1, &stat, &got) == comOk && got == 1) {
        if (stat.type == stgtyStream) {
            // The contents are dropped: what counts is that the read ends and stays in bounds,
            // whatever the damage.
            Get(storage, stat.name);
        } else if (depth < 8) {
            // The depth limit ends the descent even if damage makes storages nest without end. A
            // child that will not open is skipped, as a refusal is an allowed answer.
            IStorage* child = nullptr;
            if (storage->OpenStorage(stat.name, nullptr, 0x10, nullptr, 0, &child) == comOk) {
                ReadEverything(child, depth + 1);
                child->Release();
            }
        }
        // Next allocates a name for each entry, so it is freed here for streams and storages
        // alike, opened or not.
        ComTaskFree(stat.name);
    }
    list->Release();
}

// Each case damages its own copy of a good file in one way. Cases marked refused must fail as
// corrupt, both from memory and from disk; the others may fail or open, but if they open the whole
// tree must be readable.
TEST(CompoundFileTest, DamagedBytesAreRefusedOrReadWithinTheirLength) {
    TempFolder dir;
    std::string path = dir.File("sample.qmr");
    MakeSample(path);
    std::vector<uint8_t> good = ReadFile(path);
    // Three blocks of 512 bytes: the header and at least two sectors, enough for the fixed cuts
    // and header reads below.
    ASSERT_GE(good.size(), 1536u);
    // The header holds the number of the first directory sector at offset 48, lowest byte first.
    uint32_t dirSector = uint32_t(good[48] | good[49] << 8 | good[50] << 16 | good[51] << 24);
    // Sector 0 begins right after the 512-byte header, hence the + 1: directory sector 1 would
    // start at byte 1024.
    size_t dirAt = (size_t(dirSector) + 1) * 512;
    ASSERT_LT(dirAt + 256, good.size());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool refused = false;  // must be refused as damaged, not merely may
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 512)});
    cases.push_back({"cut in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    auto hugeSize = good;
    for (int i = 1; i < 4; ++i) {  // the sizes of the first entries after the root
        // Directory entries are 128 bytes with the stream size at offset 120, so entry 1 has its
        // size at dirAt + 248. The four bytes written make 0x7fffffff, about 2 GB, far more than
        // the file holds.
        size_t at = dirAt + size_t(i) * 128 + 120;
        hugeSize[at] = hugeSize[at + 1] = hugeSize[at + 2] = 0xff;
        hugeSize[at + 3] = 0x7f;
    }
    cases.push_back({"stream sizes past the file", hugeSize});
    auto loop = good;
    // Offset 116 of an entry is its starting sector. Only the low byte gets the directory's number
    // and the upper three are cleared.
    loop[dirAt + 128 + 116] = uint8_t(dirSector);  // a stream starting in the directory's own sector
    loop[dirAt + 128 + 117] = loop[dirAt + 128 + 118] = loop[dirAt + 128 + 119] = 0;
    cases.push_back({"a chain into the directory", loop});
    auto sibling = good;
    // Offset 68 is the left sibling, given as an entry number, and entry 0 is the root itself, so
    // a walk along siblings would not end.
    sibling[dirAt + 68] = 0;  // the root's left sibling points at itself
    sibling[dirAt + 69] = sibling[dirAt + 70] = sibling[dirAt + 71] = 0;
    cases.push_back({"a directory cycle", sibling, true});
    // The root's entry naming a real entry as its sibling: that entry has no
    // storage to belong to.
    for (size_t link : {68, 72}) {
        // Offset 68 is the left link and 72 the right; a fresh copy each time keeps the other link
        // intact, so each is tested alone.
        auto rootSibling = good;
        rootSibling[dirAt + link] = 1;
        rootSibling[dirAt + link + 1] = rootSibling[dirAt + link + 2] = rootSibling[dirAt + link + 3] = 0;
        cases.push_back({link == 68 ? "the root with a left sibling" : "the root with a right sibling", rootSibling, true});
    }
    // The same in a root entry that is not marked as the root, as found by
    // the fuzz target.
    cases.push_back({"an unmarked root with a sibling", ReadFile(LV_COM_DATA_DIR "/root_with_sibling.cfb"), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IStorage* root = nullptr;
        HRESULT hr = StgOpenStorageOnBytes(c.bytes.data(), c.bytes.size(), &root);
        if (c.refused) {
            EXPECT_EQ(hr, stgDocfileCorrupt);
            // The same bytes on disk.
            std::string damaged = dir.File("damaged.qmr");
            WriteFile(damaged, c.bytes);
            IStorage* fromFile = nullptr;
            EXPECT_EQ(StgOpenStorage(W(damaged).c_str(), nullptr, kLoad, nullptr, 0, &fromFile), stgDocfileCorrupt);
            EXPECT_EQ(fromFile, nullptr);
        }
        // Negative results are failures, and a failed open must leave the pointer null, so there
        // is nothing to walk or release.
        if (hr < 0) {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ReadEverything(root);
        root->Release();
    }
    // The intact bytes open as the file does, and write out again.
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorageOnBytes(good.data(), good.size(), &root), comOk);
    EXPECT_EQ(Get(root, u"big").size(), 10000u);
    std::vector<uint8_t> again;
    // The tree is serialised to memory and the first root released before the new bytes are
    // opened, so the second tree cannot lean on the first. Reading a stream inside "lxstg" shows
    // that nesting survived.
    EXPECT_EQ(StgWriteBytes(root, &again), comOk);
    root->Release();
    ASSERT_EQ(StgOpenStorageOnBytes(again.data(), again.size(), &root), comOk);
    IStorage* child = nullptr;
    ASSERT_EQ(root->OpenStorage(u"lxstg", nullptr, 0x10, nullptr, 0, &child), comOk);
    EXPECT_EQ(Get(child, u"lxlookup"), std::string(4, '\0'));
    child->Release();
    root->Release();
}

TEST(CompoundFileTest, CopyToFillsAnotherTreeWithEveryElement) {
    TempFolder dir;
    std::string path = dir.File("sample.qmr");
    MakeSample(path);
    IStorage* source = nullptr;
    ASSERT_EQ(StgOpenStorage(W(path).c_str(), nullptr, kLoad, nullptr, 0, &source), comOk);
    std::string copyPath = dir.File("copy.qmr");
    IStorage* target = nullptr;
    ASSERT_EQ(StgCreateDocfile(W(copyPath).c_str(), kCreate, 0, &target), comOk);
    // Copying a storage onto itself is refused. The target passed next is a separate, empty file,
    // and the zero count and null pointers exclude nothing from the copy.
    EXPECT_EQ(source->CopyTo(0, nullptr, nullptr, source), comFail);
    ASSERT_EQ(source->CopyTo(0, nullptr, nullptr, target), comOk);
    // The copy is committed and both storages released before OleList opens the two files from
    // disk.
    ASSERT_EQ(target->Commit(0), comOk);
    target->Release();
    source->Release();
    EXPECT_EQ(OleList(copyPath), OleList(path));
}

}  // namespace

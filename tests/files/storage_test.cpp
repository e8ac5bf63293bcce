// The engine's in-memory storage, the portable storage form and the storage
// wrappers over both kinds of storage.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "files/mem_storage.h"
#include "files/portable_storage.h"
#include "files/storage_wrappers.h"
#include "files_fixture.h"
#include "storage_checks.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"

namespace {

using testing_ole::TempFolder;

using files_test::Get;
using files_test::kCreate;
using files_test::Put;

// Returns a reference the caller must release. The check is an EXPECT because an ASSERT returns
// from the function without a value and so does not compile in one that returns a pointer.
IStorage* Child(IStorage* storage, const char16_t* name) {
    IStorage* child = nullptr;
    EXPECT_EQ(storage->CreateStorage(name, kCreate, 0, 0, &child), comOk);
    return child;
}

// Writes two lowercase digits per byte, so "abc" becomes "616263" and an empty stream becomes an
// empty text.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A tree of the engine's storage as text: names, order and contents.
std::string Describe(const MemStorage* node) {
    // A root with one stream reads "[Temp: s=6162]". Streams come before child storages whatever
    // order they were made in, so the text shows the order within each group but not between the
    // two.
    std::string out = "[" + text16::ToUtf8(node->Name()) + ":";
    for (const MemStream* s : node->Streams())
        out += " " + text16::ToUtf8(s->Name()) + "=" + Hex(s->Data());
    // Recursion puts a child in its own brackets, with its streams and children inside.
    for (const MemStorage* c : node->Children()) out += " " + Describe(c);
    return out + "]";
}

// Gives the portable form of a root as bytes. A failed write is reported here, and the caller then
// compares whatever bytes were left.
std::vector<uint8_t> Form(IStorage* root) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WritePortableBytes(root, &bytes));
    return bytes;
}

// Writes the low byte first whatever the machine's own order, so 130 becomes 82 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Writes UTF-16 with the low byte first and adds neither length nor terminator, so callers supply
// both where the form needs them.
void PutWide(std::vector<uint8_t>& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(uint8_t(c & 0xff));
        out.push_back(uint8_t(c >> 8));
    }
}

TEST(PortableFormTest, AnEmptyMemoryRootTakes160Bytes) {
    IStorage* root = nullptr;
    ASSERT_EQ(CreateTempStorage(nullptr, 0, 0, &root), comOk);
    std::vector<uint8_t> expected;
    // The header's length is in bytes: 65 characters of two bytes each. The whole form adds up as
    // 4 + 130 for the header, 4 for the record kind, 4 + 10 for the name, 4 for the child count
    // and 4 for the end marker, which is 160.
    Put32(expected, 130);
    PutWide(expected, portableHeaderText);
    // Kind 3 marks the root record; kinds 1 and 2, used further down, are a child storage and a
    // stream.
    Put32(expected, 3);
    // The name's length counts its terminator: five characters of two bytes. A storage created
    // without a name is called "Temp".
    Put32(expected, 10);
    PutWide(expected, std::u16string_view(u"Temp\0", 5));
    // This counts child storages only. Streams are not counted; they follow as records of their
    // own.
    Put32(expected, 0);
    Put32(expected, 0xE100F17E);
    ASSERT_EQ(expected.size(), 160u);
    EXPECT_EQ(Form(root), expected);

    // Starts at a value other than zero, so the check shows that the failing call sets the size
    // itself.
    uint32_t size = 99;
    EXPECT_EQ(SavePortableStorage(root, nullptr, nullptr, &size), nullptr);
    EXPECT_EQ(size, 0u);
    IStorage* child = Child(root, u"child");
    EXPECT_FALSE(WritePortableBytes(child, &expected));  // only a root is written
    child->Release();
    root->Release();
}

TEST(PortableFormTest, TreesComeBackWithTheirNamesOrderAndContents) {
    struct Case {
        const char* what;
        // The builder takes the plain interface, so the same steps can fill a memory storage and,
        // later in the loop, a portable file.
        std::function<void(IStorage*)> build;
        std::string expected;
    } cases[] = {
        {"two streams and a child with one stream",
         [](IStorage* r) {
             Put(r, u"first", "abc");
             Put(r, u"empty", "");
             IStorage* c = Child(r, u"child");
             Put(c, u"inner", "\x01");
             c->Release();
         },
         "[Temp: first=616263 empty= [child: inner=01]]"},
        {"creating again replaces, the replaced one goes to the end",
         [](IStorage* r) {
             Put(r, u"a", "old");
             Put(r, u"b", "2");
             // The second "a" does not take the place of the first: it is added after "b", which
             // is why the expected text lists b before a.
             Put(r, u"a", "new");
             IStorage* c = Child(r, u"s");
             Put(c, u"lost", "x");
             c->Release();
             // Creating the storage again gives an empty one, so the stream "lost" is gone and the
             // text shows "[s:]".
             c = Child(r, u"s");
             c->Release();
         },
         "[Temp: b=32 a=6e6577 [s:]]"},
        {"names compare exactly: other cases are other elements",
         [](IStorage* r) {
             Put(r, u"data", "1");
             Put(r, u"DATA", "2");
         },
         "[Temp: data=31 DATA=32]"},
        {"contents that look like the form's own words",
         [](IStorage* r) {
             // The first four bytes are the end marker 0xE100F17E as it is stored, and the next
             // four look like the start of a stream record. A reader that searched for the marker
             // would stop here; one that follows the stored lengths does not.
             Put(r, u"marker", std::string("\x7e\xf1\x00\xe1\x02\x00\x00\x00", 8));
             // The name mixes accented letters with a character that takes two UTF-16 units, and
             // it is longer than the 31 characters a compound file allows for an element.
             IStorage* c = Child(r, u"\u00e9t\u00e9 \U0001F600 a name longer than thirty-one characters");
             // An empty name with empty contents is still an element, and shows as " =" in the
             // text.
             Put(c, u"", "");
             c->Release();
         },
         "[Temp: marker=7ef100e102000000 [\u00e9t\u00e9 \U0001F600 a name longer than thirty-one characters: =]]"},
        {"children within children",
         [](IStorage* r) {
             IStorage* a = Child(r, u"a");
             IStorage* b = Child(a, u"b");
             Put(b, u"deep", "d");
             IStorage* c = Child(b, u"c");
             c->Release();
             b->Release();
             // This stream is added after the child "b", yet it is listed before it, because
             // streams come first at each level.
             Put(a, u"mid", "m");
             IStorage* a2 = Child(a, u"b2");
             a2->Release();
             a->Release();
             Put(r, u"top", "t");
         },
         "[Temp: top=74 [a: mid=6d [b: deep=64 [c:]] [b2:]]]"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IStorage* root = nullptr;
        ASSERT_EQ(CreateTempStorage(nullptr, 0, 0, &root), comOk);
        c.build(root);
        EXPECT_EQ(Describe(static_cast<MemStorage*>(root)), c.expected);
        std::vector<uint8_t> form = Form(root);
        // The form is a copy of the bytes, so the tree it came from can go before the form is
        // loaded.
        root->Release();

        IStorage* loaded = nullptr;
        ASSERT_EQ(LoadPortableStorage(form.data(), form.size(), &loaded), comOk);
        EXPECT_EQ(Describe(static_cast<MemStorage*>(loaded)), c.expected);
        // Writing the loaded tree again must give the same bytes, which also catches differences
        // the text does not show.
        EXPECT_EQ(Form(loaded), form);
        loaded->Release();

        // The same tree through a file: written at Commit, opened again.
        std::string path = dir.File("form.lxe");
        std::u16string wide = text16::FromUtf8(path);
        IStorage* file = nullptr;
        // The cases share one path, so creating the file must replace what the case before left
        // there.
        ASSERT_EQ(CreatePortableFileStorage(wide.c_str(), kCreate, 0, &file), comOk);
        c.build(file);
        ASSERT_EQ(file->Commit(0), comOk);
        file->Release();
        IStorage* reopened = nullptr;
        ASSERT_EQ(OpenCompoundOrPortableFile(wide.c_str(), nullptr, 0x20, nullptr, 0, &reopened), comOk);
        std::string described = Describe(static_cast<MemStorage*>(reopened));
        // The root of a file is named after its path and not "Temp", so the comparison starts at
        // the colon and leaves the root's name out.
        EXPECT_EQ(described.substr(described.find(':')), c.expected.substr(c.expected.find(':')));
        ComStatStg stat{};
        ASSERT_EQ(reopened->Stat(&stat, 0), comOk);
        EXPECT_EQ(std::u16string(stat.name), wide);
        // A root opened from a file reports type 1, while a root made in memory reports 3, as the
        // operations test shows.
        EXPECT_EQ(stat.type, 1u);
        // Stat hands the name over as memory of its own, which the caller has to free.
        ComTaskFree(stat.name);
        reopened->Release();
    }
}

TEST(PortableFormTest, EveryShorterPrefixOfAFormIsRefused) {
    IStorage* root = nullptr;
    ASSERT_EQ(CreateTempStorage(nullptr, 0, 0, &root), comOk);
    // The tree has a stream, a child, a grandchild and a stream inside that, so the cuts below
    // fall within each kind of record and at the borders between them.
    Put(root, u"s", "12345");
    IStorage* c = Child(root, u"c");
    IStorage* d = Child(c, u"d");
    Put(d, u"t", "x");
    d->Release();
    c->Release();
    std::vector<uint8_t> form = Form(root);
    root->Release();
    for (size_t n = 0; n < form.size(); ++n) {
        // Any address that is not null will do: it is never followed, and it shows that a refused
        // form sets the result to null.
        IStorage* loaded = reinterpret_cast<IStorage*>(&n);
        ASSERT_EQ(LoadPortableStorage(form.data(), n, &loaded), comFail) << "prefix of " << n << " bytes";
        ASSERT_EQ(loaded, nullptr);
    }
}

// Forms written by hand for the cases no writer of ours makes.
std::vector<uint8_t> Header(bool narrow, bool rightText = true) {
    std::vector<uint8_t> out;
    // The 8-bit variant is known by its length of 65 alone. The question marks stand in for the
    // text, since its bytes are not compared.
    if (narrow) {
        Put32(out, 65);
        out.insert(out.end(), 65, uint8_t('?'));
        return out;
    }
    Put32(out, 130);
    // The other text also has 65 characters, so a refusal can come only from the text and not from
    // the length.
    PutWide(out, rightText ? portableHeaderText : u"Some other storage format, sixty-five characters long, UTF-16LE..");
    return out;
}

void PutName(std::vector<uint8_t>& out, std::u16string_view name) {
    // The length is in bytes and includes the two-byte terminator, so the name "R" is written as 4
    // followed by 52 00 00 00.
    Put32(out, uint32_t(name.size() * 2 + 2));
    PutWide(out, name);
    PutWide(out, std::u16string_view(u"\0", 1));
}

TEST(PortableFormTest, HandWrittenFormsAreReadOrRefusedAsTheirBytesSay) {
    // These helpers take the bytes by value and return them longer, so calls nest: the innermost
    // is written first and end() comes outermost. The child count is written as given, which lets
    // a case state a count that does not match what follows.
    auto root = [](std::vector<uint8_t> out, uint32_t children) {
        Put32(out, 3);
        PutName(out, u"R");
        Put32(out, children);
        return out;
    };
    // A stream record is kind 2, the name, the size in bytes and then the data.
    auto stream = [](std::vector<uint8_t> out, std::u16string_view name, const std::string& data) {
        Put32(out, 2);
        PutName(out, name);
        Put32(out, uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    // A child record has the root's layout with kind 1, and the streams and children written after
    // it belong to it.
    auto child = [](std::vector<uint8_t> out, std::u16string_view name, uint32_t children) {
        Put32(out, 1);
        PutName(out, name);
        Put32(out, children);
        return out;
    };
    auto end = [](std::vector<uint8_t> out) {
        Put32(out, 0xE100F17E);
        return out;
    };
    std::vector<uint8_t> narrowTree = Header(true);
    Put32(narrowTree, 3);
    // In this variant a name takes one byte per character, so "Root" and its NUL have length 5.
    // The record kinds, counts and end marker keep their four bytes.
    Put32(narrowTree, 5);
    narrowTree.insert(narrowTree.end(), {'R', 'o', 'o', 't', 0});
    Put32(narrowTree, 0);
    Put32(narrowTree, 2);
    Put32(narrowTree, 5);
    narrowTree.insert(narrowTree.end(), {'c', 'a', 'f', 0xe9, 0});  // "café" in the ANSI code page
    Put32(narrowTree, 1);
    narrowTree.push_back('z');
    Put32(narrowTree, 0xE100F17E);
    std::vector<uint8_t> nulInName = root(Header(false), 0);
    // The name's stated length is right, 3 * 2 + 2 = 8 bytes, so it is the NUL in the middle that
    // gets the form refused.
    nulInName = end(stream(nulInName, std::u16string_view(u"a\0b", 3), "x"));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT result;
        std::string tree;
    } cases[] = {
        {"a stream record right before the end marker", end(stream(root(Header(false), 0), u"s", "ab")), comOk,
         "[Temp: s=6162]"},
        {"the 8-bit variant, whatever its header bytes", narrowTree, comOk, "[Temp: caf\u00e9=7a]"},
        {"the end marker where a counted child should be", end(stream(root(Header(false), 2), u"s", "")), comFail,
         ""},
        {"a child's counted grandchild missing", end(child(root(Header(false), 1), u"c", 1)), comFail, ""},
        {"children as counted", end(child(child(root(Header(false), 1), u"c", 1), u"g", 0)), comOk,
         "[Temp: [c: [g:]]]"},
        {"another header text", end(root(Header(false, false), 0)), comFail, ""},
        {"another header length", [] {
             std::vector<uint8_t> out;
             // A length of 64 is neither the 130 of the wide header nor the 65 of the 8-bit one.
             Put32(out, 64);
             out.insert(out.end(), 64, 0);
             return out;
         }(), comFail, ""},
        {"no end marker after the streams", [&] {
             auto out = stream(root(Header(false), 0), u"s", "");
             // The root counted no children, so a child record has no place here, and the bytes
             // end without a marker.
             Put32(out, 1);
             return out;
         }(), comFail, ""},
        {"a stream longer than the bytes left", [&] {
             auto out = root(Header(false), 0);
             Put32(out, 2);
             PutName(out, u"s");
             // The record claims 1000 bytes where four follow, so the size must be checked against
             // what is left before anything is copied.
             Put32(out, 1000);
             out.insert(out.end(), 4, 0);
             return out;
         }(), comFail, ""},
        {"a name of an odd byte length", [&] {
             auto out = Header(false);
             Put32(out, 3);
             // Three bytes cannot hold whole UTF-16 units. The three bytes are really there, so
             // the refusal is not for want of data.
             Put32(out, 3);
             out.insert(out.end(), {'R', 0, 0});
             Put32(out, 0);
             return end(out);
         }(), comFail, ""},
        {"a name with a NUL inside", nulInName, comFail, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IStorage* loaded = nullptr;
        EXPECT_EQ(LoadPortableStorage(c.bytes.data(), c.bytes.size(), &loaded), c.result);
        if (loaded != nullptr) {
            // The handwritten root is called "R" but the loaded one shows as "Temp": the name
            // stored for a root is read and not kept.
            EXPECT_EQ(Describe(static_cast<MemStorage*>(loaded)), c.tree);
            loaded->Release();
        }
    }

    // Nesting: 200 levels are read, a tree deeper than 256 is not.
    for (auto [depth, result] : {std::pair{200, comOk}, std::pair{300, comFail}}) {
        auto deep = root(Header(false), 1);
        // The helper appends to what is already there, so each storage lands inside the one
        // before. All of them count one child except the last, which counts none, so the counts
        // are right and depth alone decides the result.
        for (int i = 0; i < depth; ++i) deep = child(deep, u"n", i + 1 < depth ? 1 : 0);
        deep = end(deep);
        IStorage* loaded = nullptr;
        EXPECT_EQ(LoadPortableStorage(deep.data(), deep.size(), &loaded), result) << depth;
        if (loaded != nullptr) loaded->Release();
    }
}

TEST(MemStorageTest, OperationsGiveTheirOwnResults) {
    IStorage* root = nullptr;
    ASSERT_EQ(CreateTempStorage(u"Named", 0, 0, &root), comOk);
    Put(root, u"data", "hello");
    IStorage* child = Child(root, u"child");
    IStream* stream = nullptr;
    ASSERT_EQ(root->OpenStream(u"data", nullptr, 0x10, 0, &stream), comOk);
    // The sentinels are addresses that are never followed. They tell a call that leaves its result
    // pointer alone from one that overwrites it.
    IStream* sentinel = reinterpret_cast<IStream*>(&stream);
    IStorage* storageSentinel = reinterpret_cast<IStorage*>(&stream);
    char buffer[4];
    struct Case {
        const char* what;
        // The calls are stored and run in order on the same root, child and stream, so a case must
        // not change what the later ones or the checks after the loop rely on. Where a case also
        // checks the pointer, it returns the real result if the pointer is as expected and comOk
        // if not, so a wrong pointer shows as a wrong result.
        std::function<HRESULT()> call;
        HRESULT result;
    } cases[] = {
        {"open a missing stream", [&] { IStream* s = sentinel; HRESULT hr = root->OpenStream(u"none", nullptr, 0x10, 0, &s); return s == sentinel ? hr : comOk; }, stgFileNotFound},
        {"open in another case", [&] { IStream* s = sentinel; return root->OpenStream(u"DATA", nullptr, 0x10, 0, &s); }, stgFileNotFound},
        {"open without a name", [&] { IStream* s = nullptr; return root->OpenStream(nullptr, nullptr, 0x10, 0, &s); }, stgInvalidParameter},
        {"create with a reserved word", [&] { IStream* s = nullptr; return root->CreateStream(u"x", kCreate, 1, 0, &s); }, stgInvalidParameter},
        {"open a missing storage", [&] { IStorage* s = storageSentinel; HRESULT hr = root->OpenStorage(u"none", nullptr, 0x10, nullptr, 0, &s); return s == storageSentinel ? hr : comOk; }, stgFileNotFound},
        {"open a storage with a priority", [&] { IStorage* s = nullptr; return root->OpenStorage(u"child", child, 0x10, nullptr, 0, &s); }, stgInvalidParameter},
        {"copy into itself", [&] { return root->CopyTo(0, nullptr, nullptr, root); }, comFail},
        {"copy with exclusions", [&] { IStorage* t = nullptr; CreateTempStorage(nullptr, 0, 0, &t); HRESULT hr = root->CopyTo(1, &comIidStream, nullptr, t); t->Release(); return hr; }, stgInvalidParameter},
        {"commit a child", [&] { return child->Commit(0); }, comFail},
        {"commit a memory root", [&] { return root->Commit(0); }, comNotImplemented},
        {"destroy an element", [&] { return root->DestroyElement(u"data"); }, comNotImplemented},
        {"ask for another interface", [&] { void* p = &p; HRESULT hr = root->QueryInterface(comIidStream, &p); return p == nullptr ? hr : comOk; }, comNotImplemented},
        {"seek", [&] { return stream->Seek(0, comSeekSet, nullptr); }, comNotImplemented},
        {"lock", [&] { return stream->LockRegion(0, 1, 0); }, stgInvalidFunction},
        {"clone", [&] { IStream* s = nullptr; return stream->Clone(&s); }, comNotImplemented},
        {"read into nothing", [&] { return stream->Read(nullptr, 1, nullptr); }, stgInvalidPointer},
        {"set a class", [&] { return root->SetClass(comIidStorage); }, comOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.result);
    }
    // Each open starts at the beginning; the bytes read never go past the data.
    uint32_t n = 0;
    // The stream was opened before the cases ran, and still reads from its first byte: the refused
    // seek and the refused read did not move it.
    ASSERT_EQ(stream->Read(buffer, 4, &n), comOk);
    EXPECT_EQ(std::string(buffer, n), "hell");
    stream->Release();
    // Two full reads in a row show that one open does not carry its position over to the next.
    EXPECT_EQ(Get(root, u"data"), "hello");
    EXPECT_EQ(Get(root, u"data"), "hello");

    // The elements listed: the streams, then the child storages.
    IEnumStatStg* list = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &list), comOk);
    std::vector<std::pair<std::u16string, uint32_t>> listed;
    ComStatStg element{};
    uint32_t fetched = 0;
    // Both the result and the number fetched are tested, so the loop stops at the end of the list
    // without using an element that was not filled in.
    while (list->Next(1, &element, &fetched) == comOk && fetched == 1) {
        listed.emplace_back(element.name, element.type);
        // The name was copied into the vector above, so the memory the list handed out can be
        // freed here.
        ComTaskFree(element.name);
    }
    list->Release();
    EXPECT_EQ(listed, (std::vector<std::pair<std::u16string, uint32_t>>{{u"data", stgtyStream}, {u"child", stgtyStorage}}));

    ComStatStg stat{};
    ASSERT_EQ(root->Stat(&stat, 0), comOk);
    EXPECT_EQ(std::u16string(stat.name), u"Named");
    EXPECT_EQ(stat.type, 3u);  // a byte-array storage
    EXPECT_EQ(stat.clsid, comIidStorage);
    ComTaskFree(stat.name);
    // With this flag no name is allocated, so there is nothing to free afterwards.
    ASSERT_EQ(child->Stat(&stat, statflagNoName), comOk);
    EXPECT_EQ(stat.name, nullptr);
    EXPECT_EQ(stat.type, 1u);
    child->Release();
    // A stream still held when its tree goes keeps its bytes.
    ASSERT_EQ(root->OpenStream(u"data", nullptr, 0x10, 0, &stream), comOk);
    // This gives back the last reference to the tree while the stream is still open; the reads
    // below must not depend on the storage.
    root->Release();
    ASSERT_EQ(stream->Read(buffer, 4, &n), comOk);
    EXPECT_EQ(n, 4u);
    ASSERT_EQ(stream->Stat(&stat, 0), comOk);
    // The size is the whole five bytes of "hello", not the four just read.
    EXPECT_EQ(stat.size, 5u);
    EXPECT_EQ(std::u16string(stat.name), u"data");
    ComTaskFree(stat.name);
    stream->Release();
}

TEST(StorageWrapperTest, OwningAndBorrowingWrappersReleaseAsTheySay) {
    IStorage* inner = nullptr;
    ASSERT_EQ(CreateTempStorage(nullptr, 0, 0, &inner), comOk);
    LXStorage* borrowed = nullptr;
    ASSERT_EQ(WrapStorage(inner, false, &borrowed), comOk);
    EXPECT_EQ(borrowed->Release(), 0u);
    // The count goes from 1 to 2, which shows that the storage was left with its single reference.
    // The added one is for the owning wrapper below to give back.
    EXPECT_EQ(inner->AddRef(), 2u);  // the borrowing wrapper gave nothing back
    LXStorage* owning = nullptr;
    ASSERT_EQ(WrapStorage(inner, true, &owning), comOk);
    // The owning wrapper's release takes the storage from two references to one, and the result
    // matches that.
    EXPECT_EQ(owning->Release(), 1u);  // gave back one reference
    EXPECT_EQ(Put(inner, u"x", "1"), comOk);

    LXStorage* wrapper = reinterpret_cast<LXStorage*>(&owning);
    EXPECT_EQ(WrapStorage(nullptr, true, &wrapper), comInvalidArg);
    ASSERT_EQ(WrapStorage(inner, false, &wrapper), comOk);
    // A sentinel again, never followed, so that the failed open can be shown to leave the pointer
    // alone.
    LXStream* stream = reinterpret_cast<LXStream*>(&owning);
    EXPECT_EQ(wrapper->OpenStream(u"missing", nullptr, 0x10, 0, &stream), stgFileNotFound);
    EXPECT_EQ(stream, reinterpret_cast<LXStream*>(&owning));  // left untouched
    ASSERT_EQ(wrapper->OpenStream(u"x", nullptr, 0x10, 0, &stream), comOk);
    char c = 0;
    uint32_t n = 0;
    EXPECT_EQ(stream->Read(&c, 1, &n), comOk);
    EXPECT_EQ(c, '1');
    stream->Release();
    wrapper->Release();
    // Zero here means the references balance: one from creation and one added above, less the one
    // the owning wrapper gave back and this one.
    EXPECT_EQ(inner->Release(), 0u);
}

TEST(StorageWrapperTest, FilesOfEitherKindOpenAndCopyIntoEachOther) {
    TempFolder dir;
    std::u16string compound = text16::FromUtf8(dir.File("a.qmr"));
    std::u16string portable = text16::FromUtf8(dir.File("b.qmr"));

    LXStorage* file = nullptr;
    ASSERT_EQ(CreateWinStorageFile(compound.c_str(), kCreate, 0, &file), comOk);
    LXStream* s = nullptr;
    ASSERT_EQ(file->CreateStream(u"source", kCreate, 0, 0, &s), comOk);
    ASSERT_EQ(s->Write("abc", 3, nullptr), comOk);
    s->Release();
    LXStorage* sub = nullptr;
    ASSERT_EQ(file->CreateStorage(u"olestg", kCreate, 0, 0, &sub), comOk);
    sub->Release();
    ASSERT_EQ(file->Commit(0), comOk);

    // Compound file into the engine's own storage, and on into a portable file.
    IStorage* temp = nullptr;
    ASSERT_EQ(CreateTempStorage(nullptr, 0, 0, &temp), comOk);
    LXStorage* tempWrapper = nullptr;
    // From here the wrapper owns the storage. The plain pointer temp is still used below, which
    // holds only until tempWrapper is released.
    ASSERT_EQ(WrapStorage(temp, true, &tempWrapper), comOk);
    ASSERT_EQ(file->CopyTo(0, nullptr, nullptr, tempWrapper), comOk);
    // Releases the compound file before the loop below opens it again by name.
    file->Release();
    EXPECT_EQ(Describe(static_cast<MemStorage*>(temp)), "[Temp: source=616263 [olestg:]]");
    IStorage* out = nullptr;
    ASSERT_EQ(CreatePortableFileStorage(portable.c_str(), kCreate, 0, &out), comOk);
    // The copy runs on the plain interfaces, without wrappers, so a memory storage can write
    // straight into a portable file.
    ASSERT_EQ(temp->CopyTo(0, nullptr, nullptr, out), comOk);
    // The portable file is written at Commit; until then the copied tree is only in memory.
    ASSERT_EQ(out->Commit(0), comOk);
    out->Release();
    tempWrapper->Release();

    // Either file opens through the one entry; the portable one copies back
    // into a compound file.
    for (const std::u16string& name : {compound, portable}) {
        LXStorage* opened = nullptr;
        ASSERT_EQ(OpenStorageFile(name.c_str(), nullptr, 0x20, nullptr, 0, &opened), comOk);
        EXPECT_EQ(Get(opened->Inner(), u"source"), "abc");
        LXStorage* again = nullptr;
        EXPECT_EQ(opened->OpenStorage(u"olestg", nullptr, 0x10, nullptr, 0, &again), comOk);
        ComRelease(again);
        if (name == portable) {
            LXStorage* back = nullptr;
            ASSERT_EQ(CreateWinStorageFile(compound.c_str(), kCreate, 0, &back), comOk);
            ASSERT_EQ(opened->CopyTo(0, nullptr, nullptr, back), comOk);
            ASSERT_EQ(back->Commit(0), comOk);
            back->Release();
        }
        opened->Release();
    }
    // The compound file has by now been through memory, the portable form and back, and still
    // lists the same storage and the same three-byte stream.
    EXPECT_EQ(testing_ole::OleList(text16::ToUtf8(compound)), "storage olestg\nstream source 3\n");
    LXStorage* none = nullptr;
    // A path with no file fails with comFail, and the result pointer is null afterwards.
    EXPECT_EQ(OpenStorageFile(text16::FromUtf8(dir.File("missing")).c_str(), nullptr, 0x20, nullptr, 0, &none),
              comFail);
    EXPECT_EQ(none, nullptr);
}

}  // namespace

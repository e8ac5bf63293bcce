// Compiled report objects in streams, memory and object libraries; the
// library files themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "definition/definition_image.h"
#include "files/compiled_object.h"
#include "files/mem_storage.h"
#include "files_fixture.h"
#include "storage_checks.h"
#include "platform/com/object_library.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/clock.h"
#include "core/library.h"
#include "platform/win/window.h"

namespace {

using files_test::Get;
using files_test::Put;
using files_test::Report;
using testing_ole::TempFolder;

using files_test::W;

// The compiled object of a report as a stream writes it.
std::string StreamBytes(LXInstance* instance) {
    // WriteCompiledObject needs an IStream, so the object goes through a stream in a temporary
    // storage and comes out again as plain bytes that a test can cut and patch.
    IStorage* root = nullptr;
    EXPECT_EQ(CreateTempStorage(nullptr, 0, 0, &root), comOk);
    IStream* stream = nullptr;
    EXPECT_EQ(root->CreateStream(u"object", files_test::kCreate, 0, 0, &stream), comOk);
    EXPECT_EQ(WriteCompiledObject(instance, stream), 1);
    // The stream is released before Get reads the same name from the storage, and the storage goes
    // last, once the bytes are in the string.
    stream->Release();
    std::string bytes = Get(root, u"object");
    root->Release();
    return bytes;
}

// The report read back from bytes put in a stream, or null.
LXInstance* FromStream(const std::string& bytes) {
    // Does the reverse of StreamBytes: the bytes, damaged or not, become a stream that
    // ReadCompiledObject parses. The caller gets the instance, which the tests hand straight to a
    // Report.
    IStorage* root = nullptr;
    CreateTempStorage(nullptr, 0, 0, &root);
    Put(root, u"object", bytes);
    IStream* stream = nullptr;
    root->OpenStream(u"object", nullptr, 0x10, 0, &stream);
    LXInstance* instance = nullptr;
    int read = ReadCompiledObject(stream, nullptr, &instance);
    stream->Release();
    root->Release();
    // The return code and the out pointer have to agree: 1 comes with an instance, and a refusal
    // leaves the pointer null.
    EXPECT_EQ(read == 1, instance != nullptr);
    return instance;
}

// The layout checked here is eight bytes of signature and version digits, a little-endian block
// count at offset 8, then from offset 12 the blocks, which start with their own four-byte length.
// Walking the lengths must end exactly at the last byte.
TEST(CompiledObjectTest, AStreamStartsWithTheHeaderAndHoldsTheCountedBlocks) {
    Report report;
    std::string bytes = StreamBytes(report.instance);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("QLX1050\0", 8));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    uint32_t count = shReadLE32(p + 8);
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        // Checked before the length is read, so a block that ran too far stops the walk instead of
        // causing a read past the string.
        ASSERT_LE(at + 4, bytes.size());
        // The stored length leaves out its own four bytes: a block of length 10 found at 12 puts
        // the next one at 26.
        at += 4 + shReadLE32(p + at);
    }
    EXPECT_EQ(at, bytes.size());  // exactly the counted blocks follow
    Report loaded(FromStream(bytes));
    EXPECT_EQ(loaded.Syntax(), report.Syntax());
}

// Copies of one good object are changed in a single place and loaded by both routes. The version
// digits must reach 1050, so 1050 and 9999 load while 1049 does not. The stream reader also
// insists on the signature, which the memory loader does without.
TEST(CompiledObjectTest, VersionDigitsSignatureAndCutsDecideWhatLoads) {
    Report report;
    std::string good = StreamBytes(report.instance);
    // Overwrites bytes in place and keeps the length, so the offsets behind the change still hold:
    // with(3, "1100") turns QLX1050 into QLX1100 and touches nothing else.
    auto with = [&](size_t at, const std::string& part) {
        std::string b = good;
        b.replace(at, part.size(), part);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool stream;  // loads from a stream
        bool memory;  // loads from memory
    } cases[] = {
        {"1050", good, true, true},
        {"1100", with(3, "1100"), true, true},
        {"9999", with(3, "9999"), true, true},
        {"1049", with(3, "1049"), false, false},
        {"digits stop at a letter: 10a5 is 10", with(3, "10a5"), false, false},
        {"another signature: memory images are known by their digits", with(0, "XYZ"), false, true},
        {"a block count past the bytes", with(8, std::string("\xff\xff\xff\x0f", 4)), false, false},
        {"cut inside a block", good.substr(0, good.size() - 3), false, false},
        {"cut inside the header", good.substr(0, 11), false, false},
    };
    // The patched block count reads as 0x0FFFFFFF, some 268 million blocks that the bytes cannot
    // hold, and the cut to 11 bytes is one short of the header with its count. Both must fail by
    // returning no instance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report fromStream(FromStream(c.bytes));
        EXPECT_EQ(fromStream.instance != nullptr, c.stream);
        Report fromMemory(lxLoadMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(fromMemory.instance != nullptr, c.memory);
        if (c.memory) {
            EXPECT_EQ(fromMemory.Syntax(), report.Syntax());
        }
    }
    // Digits are taken from the first character on and blanks are not skipped, so a leading space
    // gives 0 instead of 1050.
    EXPECT_EQ(ParseVersionDigits(reinterpret_cast<const uint8_t*>(" 1050")), 0);
}

// WriteDefinitionImage with true gives the big-endian form. Byte 7, which is 0 in the
// little-endian header, is 1 here, and the reader has to swap the count and the block lengths to
// get the same syntax back.
TEST(CompiledObjectTest, TheOtherByteOrderIsReadWithEveryLengthSwapped) {
    Report report;
    std::vector<uint8_t> big = WriteDefinitionImage(report.instance, true);
    ASSERT_GT(big.size(), 12u);
    EXPECT_EQ(big[7], 1);
    uint32_t count = shReadBE32(big.data() + 8);
    EXPECT_GT(count, 1u);
    // A count of 20, for example, is stored as 00 00 00 14 and would read as 335,544,320 in the
    // wrong order, so a reader that missed the swap could not pass by luck.
    EXPECT_GT(shReadLE32(big.data() + 8), count);  // read the wrong way round it would not fit
    Report loaded(FromStream(std::string(big.begin(), big.end())));
    EXPECT_EQ(loaded.Syntax(), report.Syntax());
}

// A name without an extension gets ".lxo", and one that has an extension keeps it, even ".txt".
// The companion name is cut at the first dot, so "orders.lxo" and "orders.v2.lxo" share the
// companion "orders.bin".
TEST(CompiledObjectTest, EntryNamesOfObjectsAndTheirCompanions) {
    struct Case {
        const char16_t* object;
        const char16_t* entry;
        const char16_t* companion;
    } cases[] = {
        {u"orders", u"orders.lxo", u"orders.bin"},
        {u"orders.lxo", u"orders.lxo", u"orders.bin"},
        {u"orders.v2.lxo", u"orders.v2.lxo", u"orders.bin"},  // everything from the first "."
        {u"notes.txt", u"notes.txt", u"notes.bin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryEntryName(c.object), c.entry);
        EXPECT_EQ(CompanionEntryName(LibraryEntryName(c.object)), c.companion);
    }
}

// Two different reports to tell apart which library an object came from.
const char kOther[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=33)\n"
    "table(column=(type=long name=x dbname=\"t.x\"))\n";

// A.lib holds filler, Second.DLL holds orders and filler, and missing.lib is not created. That
// lets the cases tell a library that is absent from one that lacks the object; neither stops the
// search when a later library has it.
TEST(ObjectLibraryTest, LibrariesAreTriedInListOrderAndKeptLowerCased) {
    TempFolder dir;
    Report first;
    Report other(kOther);
    std::string a = dir.File("A.lib");
    std::string b = dir.File("Second.DLL");
    std::string missing = dir.File("missing.lib");
    ASSERT_EQ(lxSaveLibrary(other.instance, W(a).c_str(), u"filler.lxo"), 1);
    ASSERT_EQ(lxSaveLibrary(first.instance, W(b).c_str(), u"orders.lxo"), 1);
    // A second save into the same library adds an entry beside the first: orders must still load
    // from it in the cases below.
    ASSERT_EQ(lxSaveLibrary(other.instance, W(b).c_str(), u"filler.lxo"), 1);
    // The cases keep bare pointers into these strings, so the strings have to live until the loop
    // is done.
    std::u16string wa = W(a), wb = W(b), wm = W(missing);
    LXHostContext host{};
    host.noUserPrompts = 1;
    struct Case {
        const char* what;
        std::vector<const char16_t*> libraries;
        const char16_t* object;
        LXHostContext* host;
        std::string syntax;  // "" when nothing loads
    } cases[] = {
        {"the first lacks it, the second holds it", {wm.c_str(), wa.c_str(), wb.c_str()}, u"orders", nullptr,
         first.Syntax()},
        {"both hold it: the first wins", {wa.c_str(), wb.c_str()}, u"filler.lxo", nullptr, other.Syntax()},
        {"named with its extension", {wb.c_str()}, u"orders.lxo", nullptr, first.Syntax()},
        {"names are found without case", {wb.c_str()}, u"ORDERS", nullptr, first.Syntax()},
        {"no library holds it", {wa.c_str(), wm.c_str()}, u"orders", nullptr, ""},
        {"a host context with two libraries", {wa.c_str(), wb.c_str()}, u"orders", &host, ""},
        {"a host context with one library", {wb.c_str()}, u"orders", &host, first.Syntax()},
        {"no library at all", {}, u"orders", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list passes a count of 0 with a pointer that may be null, and the load must
        // then give no report. With a host context, orders loads from Second.DLL alone but not
        // from the list of two libraries.
        Report loaded(lxLoadLibrary(c.libraries.data(), int32_t(c.libraries.size()), c.object, c.host));
        std::string syntax = loaded.instance != nullptr ? loaded.Syntax() : "";
        // A host that asks for no prompts shows in the report's attributes.
        if (c.host != nullptr && syntax.find(" nouserprompt=yes") != std::string::npos) {
            // The erased text is 17 characters long with its leading space. Without it the syntax
            // can be compared with that of the saved report, which had no host.
            syntax.erase(syntax.find(" nouserprompt=yes"), 17);
        }
        EXPECT_EQ(syntax, c.syntax);
        // The cases that expect no report end here, before the instance is used.
        if (loaded.instance == nullptr) continue;
        LXInstance* r = loaded.instance;
        // The report keeps the name as the caller gave it, "ORDERS" or "orders" without an
        // extension, and not the entry name it was found under.
        EXPECT_EQ(std::u16string(r->reportName), c.object);
        // The whole list is kept, including libraries that were missing or lacked the object, so
        // the first case counts three. The loop below relies on this count.
        ASSERT_EQ(r->libraryNameCount, int16_t(c.libraries.size()));
        for (size_t i = 0; i < c.libraries.size(); ++i)
            EXPECT_EQ(std::u16string(r->libraryNames[i]), c.libraries[i]);
        // The name array ends with a null pointer after its last name.
        EXPECT_EQ(r->libraryNames[c.libraries.size()], nullptr);
        // "Second.DLL" ends in ".dll" whatever its case: the list names compiled libraries.
        EXPECT_NE(r->libraryList, nullptr);
        // The report keeps the caller's pointer itself, so the host context has to outlive the
        // report.
        EXPECT_EQ(r->hostContext, c.host);
        EXPECT_EQ(r->Flag3(lxFlag3NoUserPrompts), c.host != nullptr);
    }
    // A list of plain library names does not.
    const char16_t* plain[] = {wa.c_str()};
    Report loaded(lxLoadLibrary(plain, 1, u"filler", nullptr));
    ASSERT_NE(loaded.instance, nullptr);
    EXPECT_EQ(loaded.instance->libraryList, nullptr);
}

// A companion entry is a row of blobs, each a four-byte little-endian length and that many bytes.
// If they do not end exactly at the entry's end, the whole object is refused; an empty companion
// is fine.
TEST(ObjectLibraryTest, TheCompanionEntryMustHoldWholeBlobs) {
    TempFolder dir;
    Report report;
    std::string path = dir.File("ole.lib");
    std::u16string lib = W(path);
    ASSERT_EQ(lxSaveLibrary(report.instance, lib.c_str(), u"rep.v2.lxo"), 1);
    // Opening the entry for writing must drop its old bytes. The empty case follows one with a cut
    // length, and would fail if anything of that were left.
    auto putCompanion = [&](const std::string& bytes) {
        shLibrary* l = shLibOpen(lib, shLibWrite);
        shLibEntry* e = nullptr;
        // A failed ASSERT in here leaves the lambda, not the test around it.
        ASSERT_EQ(shLibEntryOpen(l, u"rep.bin", shLibWrite, &e), shLibOk);
        shLibEntryWrite(e, bytes.data(), bytes.size());
        shLibEntryClose(e);
        ASSERT_TRUE(shLibClose(l));
    };
    const char16_t* libs[] = {lib.c_str()};
    struct Case {
        const char* what;
        std::string companion;
        bool loads;
    } cases[] = {
        {"two blobs", std::string("\x02\0\0\0ab\x00\0\0\0", 10), true},
        {"a blob longer than the entry", std::string("\x09\0\0\0ab", 6), false},
        {"a length cut short", std::string("\x01\0\0\0a\x01\0", 7), false},
        {"empty", "", true},
    };
    // The first companion is a blob of 2 bytes and one of 0 bytes, 10 in all. The second claims 9
    // bytes where 2 remain, and the third has 2 of the 4 bytes of its second length. The strings
    // are built with explicit sizes because they contain zero bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putCompanion(c.companion);
        Report loaded(lxLoadLibrary(libs, 1, u"rep.v2.lxo", nullptr));
        EXPECT_EQ(loaded.instance != nullptr, c.loads);
    }
}

// Four writes, each in its own open and close, check that the entry list survives in the file:
// order of first writing, time of last writing, and comments.
TEST(ObjectLibraryTest, EntriesKeepTheirOrderTimesAndComments) {
    TempFolder dir;
    std::string path = dir.File("entries.lib");
    std::u16string lib = W(path);
    shManualClock clock;
    // The clock counts microseconds, while an entry's modified time is read back in whole seconds.
    clock.now = int64_t(1700000000) * 1000000;
    shClock* previous = shSetClock(&clock);
    auto write = [&](const char16_t* name, const std::string& bytes) {
        shLibrary* l = shLibOpen(lib, shLibWrite);
        ASSERT_NE(l, nullptr);
        shLibEntry* e = nullptr;
        ASSERT_EQ(shLibEntryOpen(l, name, shLibWrite, &e), shLibOk);
        EXPECT_EQ(shLibEntryWrite(e, bytes.data(), bytes.size()), bytes.size());
        shLibEntryClose(e);
        ASSERT_TRUE(shLibClose(l));
        // Moves on a minute after each write, so the fourth write, to a.LXO, happens 180 seconds
        // after the first.
        clock.now += 60 * 1000000;
    };
    write(u"c.lxo", "ccc");
    write(u"A.lxo", "a");
    write(u"b.srl", "bb");
    write(u"a.LXO", "AAAA");  // replaces A.lxo in its place, under the case written now
    shLibrary* l = shLibOpen(lib, shLibWrite);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(shLibSetComment(l, u"B.SRL", u"the\tsource"));
    EXPECT_FALSE(shLibSetComment(l, u"none.lxo", u"x"));
    shLibEntry* e = nullptr;
    // The library keeps its own list in a stream of this name, so a caller may not open it. The
    // literal is split because the E of "Entries" would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(shLibEntryOpen(l, u"\x01" u"Entries", shLibWrite, &e), shLibBadName);
    EXPECT_EQ(shLibEntryOpen(l, u"a name of more than thirty-one characters.lxo", shLibWrite, &e), shLibBadName);
    EXPECT_EQ(shLibEntryOpen(l, u"a:b", shLibWrite, &e), shLibBadName);
    ASSERT_TRUE(shLibClose(l));
    // The manual clock is local to this test, so the earlier clock is put back once the timed
    // writes are over.
    shSetClock(previous);

    l = shLibOpen(lib, shLibRead);
    ASSERT_NE(l, nullptr);
    std::vector<shLibEntryInfo> entries = shLibEntries(l);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, u"c.lxo");
    EXPECT_EQ(entries[0].size, 3u);
    EXPECT_EQ(entries[0].modified, 1700000000);
    EXPECT_EQ(entries[1].name, u"a.LXO");
    EXPECT_EQ(entries[1].size, 4u);
    EXPECT_EQ(entries[1].modified, 1700000000 + 180);
    EXPECT_EQ(entries[2].name, u"b.srl");
    EXPECT_EQ(entries[2].comment, u"the\tsource");
    ASSERT_EQ(shLibEntryOpen(l, u"A.lxo", shLibRead, &e), shLibOk);
    // The buffer is zeroed and larger than the entry, so the 4 bytes read are followed by a
    // terminator for the string below.
    char buffer[8] = {};
    EXPECT_EQ(shLibEntrySize(e), 4);
    EXPECT_EQ(shLibEntryRead(e, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer), "AAAA");
    shLibEntryClose(e);
    EXPECT_EQ(shLibEntryOpen(l, u"d.lxo", shLibRead, &e), shLibNoEntry);
    EXPECT_EQ(shLibEntryOpen(l, u"c.lxo", shLibWrite, &e), shLibFailed);  // not in a library read
    EXPECT_TRUE(shLibClose(l));

    l = shLibOpen(lib, shLibWrite);
    // Deleting ignores case as finding does, and a second delete reports that nothing was there.
    EXPECT_TRUE(shLibEntryDelete(l, u"C.LXO"));
    EXPECT_FALSE(shLibEntryDelete(l, u"c.lxo"));
    ASSERT_TRUE(shLibClose(l));
    // A library is an OLE storage with one stream for an entry and one for the list. The deleted
    // entry's stream must be gone from the file too.
    EXPECT_EQ(testing_ole::OleList(path), "stream \\x01Entries 80\nstream a.LXO 4\nstream b.srl 2\n");
}

// Opening for writing creates a library where no file exists, but a file with other content must
// be refused and left byte for byte as it was. A missing folder is not created, and a bad entry
// name makes the save return 0.
TEST(ObjectLibraryTest, AFileThatIsNoLibraryIsNeitherReadNorReplaced) {
    TempFolder dir;
    std::string path = dir.File("notes.txt");
    files_test::WriteFile(path, "just some text");
    Report report;
    EXPECT_EQ(shLibOpen(W(path), shLibRead), nullptr);
    EXPECT_EQ(shLibOpen(W(path), shLibWrite), nullptr);
    EXPECT_EQ(lxSaveLibrary(report.instance, W(path).c_str(), u"r.lxo"), 0);
    EXPECT_EQ(files_test::ReadFile(path), "just some text");
    EXPECT_EQ(lxSaveLibrary(report.instance, W(dir.File("no/such/folder.lib")).c_str(), u"r.lxo"), 0);
    EXPECT_EQ(lxSaveLibrary(report.instance, W(dir.File("ok.lib")).c_str(), u"name:bad"), 0);
    EXPECT_EQ(shLibOpen(W(dir.File("absent.lib")), shLibRead), nullptr);
}

}  // namespace

namespace {

// The window text has the form library(object), and the object name goes without its extension:
// "(emp)" finds the entry emp.lxo.
TEST(ObjectLibraryTest, AReportWindowMadeWithoutAReportLoadsTheOneItsTextNames) {
    TempFolder dir;
    Report report;
    std::u16string lib = W(dir.File("window.lib"));
    ASSERT_EQ(lxSaveLibrary(report.instance, lib.c_str(), u"emp.lxo"), 1);
    std::u16string text = lib + u"(emp)";
    HWND window = CreateWindowExW(0, lxReportClass, text.c_str(), 0, 0, 0, 200, 100, nullptr, nullptr,
                                  lxModuleHandle(), nullptr);
    ASSERT_NE(window, nullptr);
    LXInstance* loaded = GetWindowInstance(window);
    ASSERT_NE(loaded, nullptr);
    // The window's set-up adds its settings elements after the definition.
    EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded)).substr(0, report.Syntax().size()), report.Syntax());
    // The window goes first, since it still refers to the report that is destroyed below.
    DestroyWindow(window);
    // The window leaves the report it loaded to the host, as it does one it
    // was given.
    lxDestroyInstance(loaded);
    // An object the library does not hold leaves the window without a report.
    std::u16string missing = lib + u"(other)";
    window = CreateWindowExW(0, lxReportClass, missing.c_str(), 0, 0, 0, 200, 100, nullptr, nullptr,
                             lxModuleHandle(), nullptr);
    EXPECT_EQ(GetWindowInstance(window), nullptr);
    if (window != nullptr) DestroyWindow(window);
}

}  // namespace

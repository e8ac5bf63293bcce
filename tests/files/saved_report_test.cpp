// The saved-report file: its definition part as another reader sees it,
// loading from either kind of file, the two variants, and child reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/runtime.h"
#include "files/compiled_object.h"
#include "files/mem_storage.h"
#include "files/qmr_file.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "files_fixture.h"
#include "storage_checks.h"
#include "platform/com/storage.h"

namespace {

using files_test::Get;
using files_test::Put;
using files_test::Report;
using testing_ole::OleList;
using testing_ole::TempFolder;

using files_test::W;

// Gives two lowercase digits per byte, high half first, so a byte of 0x84 becomes "84" and the
// text is twice as long as the input.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned char because a plain char may be signed, and a value above
    // 0x7f would then shift to a negative index into the digits.
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A new in-memory storage, wrapped and owned.
struct TempRoot {
    TempRoot() {
        CreateTempStorage(nullptr, 0, 0, &inner);
        // The wrapper borrows the storage (false), so releasing it leaves the reference in inner
        // alone and the destructor has to give back both.
        WrapStorage(inner, false, &wrapped);
    }
    ~TempRoot() {
        // The wrapper goes first, while the storage it points to is still alive.
        wrapped->Release();
        inner->Release();
    }
    IStorage* inner = nullptr;
    LXStorage* wrapped = nullptr;
};

// Returns a reference the caller must release, or null when the open fails, because child starts
// as null.
IStorage* OpenChild(IStorage* storage, const char16_t* name) {
    IStorage* child = nullptr;
    storage->OpenStorage(name, nullptr, 0x10, nullptr, 0, &child);
    return child;
}

TEST(SavedReportTest, AReportWithoutObjectsOrChildrenHasEveryStorageAndAnEmptyLookup) {
    TempFolder dir;
    Report report;
    // The set-up is what gives the report rows; the save below then returns their number, 3, where
    // a report that was not set up returns 0.
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    std::string path = dir.File("plain.qmr");
    ASSERT_EQ(SaveReportToFile(report.instance, W(path).c_str(), false), 3);  // the rows of its primary buffer

    std::string listing = OleList(path);
    // The stream holds UTF-16, so the byte count is twice the character count. The temporary whose
    // data() is read lives until the end of the whole expression, by which time its bytes have
    // been copied.
    std::string source = Hex(std::string(reinterpret_cast<const char*>(WriteReportSyntax(report.instance).data()),
                                         WriteReportSyntax(report.instance).size() * 2));
    // The rows come in the data streams, with the nested-data storage.
    EXPECT_NE(listing.find("storage lxstg\nstorage neststg\nstorage olestg\nstream FSInfo 132\nstream RSM 16\n"
                           "stream data "),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("stream original_data "), std::string::npos) << listing;
    EXPECT_NE(listing.find("stream lxstg/lxlookup 4\nstream object "), std::string::npos) << listing;
    // The expected text has two hex digits per byte, so half its length is the stream's size in
    // bytes.
    EXPECT_NE(listing.find("stream source " + std::to_string(source.size() / 2) + "\n"), std::string::npos) << listing;
    // The first two bytes, 84 00, read low byte first as 132, the size of the stream itself, and
    // 69 00 reads as 105, the version. The 256 zeros after them are the other 128 bytes.
    EXPECT_EQ(OleList(path, "FSInfo"), "84006900" + std::string(256, '0') + "\n");
    // With no child reports the table is just its four-byte count, which is zero.
    EXPECT_EQ(OleList(path, "lxstg/lxlookup"), "00000000\n");
    EXPECT_EQ(OleList(path, "RSM"), "01000000" + std::string(24, '0') + "\n");
    EXPECT_EQ(OleList(path, "source"), source + "\n");
    // Sixteen hex digits are the first eight bytes: the three letters, the four version digits and
    // a NUL.
    EXPECT_EQ(OleList(path, "object").substr(0, 16), Hex(std::string("QLX1050\0", 8)));

    // The file loads back into the same report; a file that has child
    // reports keeps a record of its name.
    Report loaded(LoadReportFile(W(path).c_str(), nullptr));
    EXPECT_EQ(loaded.Syntax(), report.Syntax());
    // The record belongs to the loaded instance and is what later lookups of child reports go
    // through.
    auto* record = loaded.instance->savedFile;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fileName, W(path));
    // A report loaded by file name keeps the name and no open storage; the in-memory case further
    // down keeps the storage instead.
    EXPECT_EQ(record->root, nullptr);
    EXPECT_TRUE(record->file->Unicode());
    EXPECT_FALSE(record->hasLookup);  // an empty table
}

TEST(SavedReportTest, ThePortableFormLoadsAsTheCompoundFileDoes) {
    TempFolder dir;
    Report report;
    std::string compound = dir.File("a.qmr");
    std::string portable = dir.File("b.qmr");
    ASSERT_EQ(SaveReportToFile(report.instance, W(compound).c_str(), false), 0);  // no rows without a set-up
    ASSERT_EQ(SaveReportToFile(report.instance, W(portable).c_str(), true), 0);
    // Shows that the second file really has the other format, so the loop below loads through two
    // different readers and not the same one twice.
    EXPECT_EQ(StgIsStorageFile(W(portable).c_str()), comFalse);
    for (const std::string& path : {compound, portable}) {
        SCOPED_TRACE(path);
        Report loaded(LoadReportFile(W(path).c_str(), nullptr));
        EXPECT_EQ(loaded.Syntax(), report.Syntax());
    }
    // A missing file and a file that is neither kind of storage both give a null report.
    EXPECT_EQ(LoadReportFile(W(dir.File("none.qmr")).c_str(), nullptr), nullptr);
    files_test::WriteFile(dir.File("text.qmr"), "not a report at all");
    EXPECT_EQ(LoadReportFile(W(dir.File("text.qmr")).c_str(), nullptr), nullptr);
}

TEST(SavedReportTest, AFailedSaveLeavesTheFileAsItWas) {
    TempFolder dir;
    std::string path = dir.File("kept.qmr");
    files_test::WriteFile(path, "old contents");
    // A null report is refused with -5 before the existing file is touched, which the unchanged
    // contents show.
    EXPECT_EQ(SaveReportToFile(nullptr, W(path).c_str(), false), -5);
    EXPECT_EQ(files_test::ReadFile(path), "old contents");
    TempRoot root;
    EXPECT_EQ(SaveQMRFile(root.wrapped, nullptr, 1), -5);
    // With both arguments null the result is the same -5, so the storage is not used before the
    // check.
    EXPECT_EQ(SaveQMRFile(nullptr, nullptr, 1), -5);
}

TEST(SavedReportTest, AnObjectThatDoesNotReadLoadsFromTheSource) {
    Report report;
    TempRoot root;
    ASSERT_EQ(SaveQMRFile(root.wrapped, report.instance, 1), 0);
    std::string object = Get(root.inner, u"object");
    // Turns "QLX1050" into "QLX1049" without changing the length, so the version digits are the
    // one thing that differs in the stream.
    object.replace(3, 4, "1049");
    ASSERT_EQ(Put(root.inner, u"object", object), comOk);
    Report loaded(LoadReportFromStorage(nullptr, root.inner));
    EXPECT_EQ(loaded.Syntax(), report.Syntax());

    // Without an "object" stream there is no report, whatever the source.
    TempRoot bare;
    // FSInfo is present and names version 105, so the null result below comes from the absent
    // object stream and not from a variant that could not be chosen. The explicit length 4 keeps
    // the NUL bytes that would otherwise end the literal.
    Put(bare.inner, u"FSInfo", std::string("\x84\0\x69\0", 4) + std::string(128, '\0'));
    Put(bare.inner, u"source", Get(root.inner, u"source"));
    EXPECT_EQ(LoadReportFromStorage(nullptr, bare.inner), nullptr);
}

TEST(SavedReportTest, TheVariantFollowsFSInfoThenTheObjectHeader) {
    // The first two cases set the two streams against each other: FSInfo 105 (0x69) with object
    // digits 0500 gives Unicode, and FSInfo 99 (0x63) with digits 1050 gives the 8-bit variant, so
    // FSInfo wins. The object digits decide when FSInfo is absent.
    struct Case {
        const char* what;
        std::string fsinfo;  // "" for none
        std::string object;  // "" for none
        HRESULT result;
        bool unicode;
    } cases[] = {
        {"FSInfo version 105", std::string("\x84\0\x69\0", 4) + std::string(128, '\0'), "QLX0500", comOk, true},
        {"FSInfo version 99", std::string("\x84\0\x63\0", 4) + std::string(128, '\0'), "QLX1050", comOk, false},
        {"object digits 1050", "", std::string("QLX1050\0\0\0\0\0", 12), comOk, true},
        {"object digits 0999", "", std::string("QLX0999\0\0\0\0\0", 12), comOk, false},
        {"neither stream", "", "", comFail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        // An empty text means that the stream is not created at all, which is different from a
        // stream of no bytes.
        if (!c.fsinfo.empty()) Put(root.inner, u"FSInfo", c.fsinfo);
        if (!c.object.empty()) Put(root.inner, u"object", c.object);
        LXQMRFile* file = nullptr;
        EXPECT_EQ(ChooseQMRFileVariant(root.wrapped, &file), c.result);
        // A variant object is handed out exactly when the call succeeds; the caller then owns it
        // and releases it.
        EXPECT_EQ(file != nullptr, c.result == comOk);
        if (file != nullptr) {
            EXPECT_EQ(file->Unicode(), c.unicode);
            file->Release();
        }
    }
    // Here the digits after "DAT" in the named stream decide: 105 is Unicode and 081 is not. A
    // stream too short to hold them, such as "DA", counts as Unicode, while a missing stream is a
    // failure.
    struct DataCase {
        std::string header;  // "" for no stream
        HRESULT result;
        bool unicode;
    } dataCases[] = {
        {std::string("DAT105\0\0\0\0\0\0", 12), comOk, true},
        {std::string("DAT081\0\0\0\0\0\0", 12), comOk, false},
        {"DA", comOk, true},
        {"", comFail, false},
    };
    for (const DataCase& c : dataCases) {
        TempRoot root;
        if (!c.header.empty()) Put(root.inner, u"data", c.header);
        LXQMRFile* file = nullptr;
        EXPECT_EQ(ChooseQMRFileVariantByStream(root.wrapped, u"data", &file), c.result) << c.header;
        if (file != nullptr) {
            EXPECT_EQ(file->Unicode(), c.unicode) << c.header;
            file->Release();
        }
    }
}

TEST(SavedReportTest, AnAnsiFileLoadsItsEightBitSourceAndChildren) {
    Report report;
    std::string source = text16::ToAnsi(WriteReportSyntax(report.instance));
    TempRoot root;
    // There is no FSInfo here, so the digits 0800 select the 8-bit variant, and the definition has
    // to come from the source stream.
    Put(root.inner, u"object", std::string("QLX0800\0\0\0\0\0", 12));  // no object this engine reads
    Put(root.inner, u"source", source);
    IStorage* lxstg = nullptr;
    ASSERT_EQ(root.inner->CreateStorage(u"lxstg", 0x1012, 0, 0, &lxstg), comOk);
    // The table starts with its number of entries as four bytes, low byte first.
    std::string lookup("\x01\0\0\0", 4);
    std::string entry = "kid";
    // An 8-bit entry is 44 bytes: the name padded with NULs to 42, then a two-byte number. The
    // Unicode entry holds the same 42 characters in 84 bytes and so takes 86.
    entry.resize(42, '\0');
    entry += std::string("\x01\0", 2);
    Put(lxstg, u"lxlookup", lookup + entry);
    // The entry's number 1 leads to this stream name. No object_1 is stored, so the child too is
    // read from its 8-bit source.
    Put(lxstg, u"source_1", text16::ToAnsi(u"release 10;\r\nlorvantine(units=1 processing=0)\r\ndetail(height=44)\r\ntable(column=(type=long name=k dbname=\"k\"))\r\n"));
    lxstg->Release();

    Report loaded(LoadReportFromStorage(nullptr, root.inner));
    ASSERT_NE(loaded.instance, nullptr);
    EXPECT_EQ(loaded.Syntax(), report.Syntax());
    auto* record = loaded.instance->savedFile;
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->file->Unicode());
    EXPECT_EQ(record->root, root.inner);  // an in-memory storage is kept, having no file name
    // The names are widened on loading: the key is UTF-16 although the table holds single bytes.
    EXPECT_EQ(record->lookup.at(u"kid"), 1);
    Report child(LoadLX(loaded.instance, u"kid"));
    EXPECT_NE(child.Syntax().find("detail(height=44"), std::string::npos);
    // A name that is not in the table gives null.
    EXPECT_EQ(LoadLX(loaded.instance, u"other"), nullptr);
}

// The children a walk finds: drop-down reports and nested reports of each
// report, given by name here.
struct Family {
    Report parent;
    Report a{"release 10;\ndetail(height=11)\ntable(column=(type=long name=a dbname=\"a\"))\n"};
    Report b{"release 10;\ndetail(height=22)\ntable(column=(type=long name=b dbname=\"b\"))\n"};
    Report g{"release 10;\ndetail(height=33)\ntable(column=(type=long name=g dbname=\"g\"))\n"};
    // Forty-two characters fill all 84 bytes of a name field and leave no room for the terminator,
    // so this child cannot be given an entry.
    std::u16string longName = std::u16string(42, u'n');

    std::vector<ChildReport> Walk(LXInstance* report) {
        // The parent lists childA twice, childA shows childB again, and the grandchild shows
        // childA, which is its own ancestor. A save that did not remember the reports already met
        // would store duplicates and never finish.
        if (report == parent.instance) {
            return {{u"childA", a.instance}, {u"childB", b.instance}, {u"childA", a.instance}, {longName, g.instance}};
        }
        if (report == a.instance) return {{u"childB", b.instance}, {u"grand", g.instance}};
        if (report == g.instance) return {{u"childA", a.instance}};  // shows an ancestor again
        return {};
    }
};

TEST(SavedReportTest, ChildReportsAreStoredOnceEachInTheOrderFirstMet) {
    Family family;
    TempRoot root;
    ASSERT_EQ(SaveChildReports(root.wrapped, family.parent.instance,
                               [&](LXInstance* r) { return family.Walk(r); }),
              1);
    IStorage* lxstg = OpenChild(root.inner, u"lxstg");
    ASSERT_NE(lxstg, nullptr);
    std::string lookup = Get(lxstg, u"lxlookup");
    // Four bytes of count and three entries of 86 make 262 bytes; the repeated names and the
    // overlong one add nothing.
    ASSERT_EQ(lookup.size(), 4u + 3 * 86);
    EXPECT_EQ(lookup.substr(0, 4), std::string("\x03\0\0\0", 4));
    // Entry i starts at 4 + i * 86, so entry 2 starts at byte 176. Its name takes the first 84
    // bytes and its number the last two, low byte first.
    auto entry = [&](int i) {
        std::string e = lookup.substr(4 + size_t(i) * 86, 86);
        std::u16string name;
        // Steps through the UTF-16 units and takes their low bytes, which is enough because these
        // names are plain ASCII; a zero ends the name.
        for (size_t k = 0; k + 1 < 84 && e[k] != 0; k += 2) name += char16_t(uint8_t(e[k]));
        return text16::ToUtf8(name) + "=" + std::to_string(uint8_t(e[84]) | uint8_t(e[85]) << 8);
    };
    EXPECT_EQ(entry(0), "childA=1");
    EXPECT_EQ(entry(1), "childB=2");
    EXPECT_EQ(entry(2), "grand=3");
    for (const char16_t* name : {u"source_1", u"object_1", u"source_2", u"object_2", u"source_3", u"object_3"})
        EXPECT_NE(Get(lxstg, name), "<missing>") << text16::ToUtf8(name);
    EXPECT_EQ(Get(lxstg, u"source_4"), "<missing>");  // the name too long for an entry
    lxstg->Release();

    // Loaded from a file, the report finds each child by name.
    TempFolder dir;
    std::string path = dir.File("family.qmr");
    IStorage* file = nullptr;
    ASSERT_EQ(StgCreateDocfile(W(path).c_str(), 0x1012, 0, &file), comOk);
    // The children are copied in first and the parent's definition is then saved beside them, so
    // that save must leave the lxstg storage as it finds it.
    ASSERT_EQ(root.inner->CopyTo(0, nullptr, nullptr, file), comOk);
    LXStorage* wrapped = nullptr;
    // The wrapper owns the file, so releasing it also gives back the reference from
    // StgCreateDocfile, and file needs no release of its own.
    ASSERT_EQ(WrapStorage(file, true, &wrapped), comOk);
    ASSERT_EQ(lxSaveStorageStg(wrapped, WriteReportSyntax(family.parent.instance), family.parent.instance), 1);
    ASSERT_EQ(wrapped->Commit(0), comOk);
    wrapped->Release();
    Report loaded(LoadReportFile(W(path).c_str(), nullptr));
    ASSERT_NE(loaded.instance, nullptr);
    // The table is flat: "grand" is a child of childA, yet it is found directly from the parent.
    // The pairs share one type because std::pair deduces a pointer for each literal, whatever its
    // length.
    for (auto [name, expected] : {std::pair{u"grand", &family.g}, std::pair{u"CHILDB", &family.b},
                                  std::pair{u"childB", &family.b}}) {
        Report child(lxCreateChildFromQMR(loaded.instance, name));
        if (std::u16string(name) == u"CHILDB") {
            EXPECT_EQ(child.instance, nullptr);  // names are looked up as written
        } else {
            EXPECT_EQ(child.Syntax(), expected->Syntax());
        }
    }
    // This report was built from its syntax and not loaded, so it has no saved-file record to look
    // in, even though "grand" is one of its children.
    EXPECT_EQ(lxCreateChildFromQMR(family.a.instance, u"grand"), nullptr);  // no file behind it
}

TEST(SavedReportTest, ALookupTableThatDoesNotFitItsStreamReadsAsEmpty) {
    // The result is 1 for a table that was read and 0 for one that was refused. A count of 2 with
    // bytes for one entry yields no entries, not one: a table is not read in part. The entry
    // filled with 84 bytes of 'y' has no terminator, so its name must end at the field's edge.
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        size_t entries;
    } cases[] = {
        {"a count past the entries", std::string("\x02\0\0\0", 4) + std::string(86, 'x'), 0, 0},
        {"a huge count", std::string("\xff\xff\xff\xff", 4), 0, 0},
        {"cut inside the count", std::string("\x01\0", 2), 0, 0},
        {"an entry without a terminator", std::string("\x01\0\0\0", 4) + std::string(84, 'y') + std::string("\x07\0", 2), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        // The table is put straight into the root, since the reader looks in whatever storage it
        // is handed; in a saved report that is lxstg.
        Put(root.inner, u"lxlookup", c.bytes);
        ChildLookup lookup;
        LXUnicodeQMRFile file;
        EXPECT_EQ(file.ReadLookupTable(root.wrapped, &lookup), c.result);
        EXPECT_EQ(lookup.size(), c.entries);
    }
}

TEST(SavedReportTest, TheDefinitionAloneGoesIntoANewCompoundFile) {
    TempFolder dir;
    Report report;
    std::string path = dir.File("definition.qmr");
    // Unlike SaveReportToFile, which returns a row count or a negative error, this returns 1 for
    // success and 0 for failure.
    ASSERT_EQ(lxSaveFile(report.instance, W(path).c_str()), 1);
    std::string listing = OleList(path);
    // Whatever is listed before the object stream must be olestg alone, which rules out lxstg,
    // neststg, FSInfo, RSM and the data streams of a full save.
    EXPECT_EQ(listing.substr(0, listing.find("stream object")), "storage olestg\n");
    EXPECT_NE(listing.find("stream source "), std::string::npos);
    Report loaded(LoadReportFile(W(path).c_str(), nullptr));
    EXPECT_EQ(loaded.Syntax(), report.Syntax());
    // The folders in this path do not exist, so the file cannot be created.
    EXPECT_EQ(lxSaveFile(report.instance, W(dir.File("no/folder/x.qmr")).c_str()), 0);
}

}  // namespace

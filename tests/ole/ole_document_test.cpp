// OLE documents over compound files: open (making a missing file when
// writing), child documents as storages of their parent, save and save as,
// element look-up, deletion, renaming and listing with their codes. What
// the files hold is read back by olefile (tests/tools/ole_list.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ole/ole_document.h"
#include "platform/com/storage.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Drives OLE documents through open, save, save as and element calls, then checks the files from
// outside by running a Python lister on them. Record fills the open request, PutStream writes test
// data straight into a document's storage, and the lister's output is compared as one string of
// storages, streams and stream sizes. The script path is relative, so the tests must run from the
// folder that holds tests/tools. Changes reach the compared files through Save or SaveAs, so each
// listing follows one of them. A lister that fails yields text starting with "error", which
// matches no expected listing.
std::string OleList(const std::string& path) {
    std::string cmd = "/usr/bin/python3 tests/tools/ole_list.py '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return "error";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p.get())) > 0) out.append(buffer, n);
    // release() hands the pipe over so that pclose runs once and its exit status can be read; the
    // smart pointer would otherwise close it a second time.
    return pclose(p.release()) == 0 ? out : "error: " + out;
}

// Turns each byte into one UTF-16 unit, which is right for ASCII names and paths only.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// With a parent, the name is that of a storage inside the parent; without one it is a file path.
OleDocumentOpenRecord Record(const std::string& name, int32_t access = oleDocDefault, OleDocument* parent = nullptr) {
    OleDocumentOpenRecord r{};
    std::u16string wide = Wide(name);
    // copy() writes no terminator; the zeroed record supplies it. Names are cut at 128 units.
    wide.copy(r.name, std::min<size_t>(wide.size(), 128));
    r.kind = oleDocOpenFile;
    r.access = access;
    r.share = oleDocDefault;
    r.parent = parent;
    return r;
}

// Writes a stream of the given text into a storage.
void PutStream(IStorage* storage, const char16_t* name, const std::string& text) {
    IStream* stream = nullptr;
    // A failed ASSERT leaves just this helper, and the calling test runs on. The create flag
    // replaces a stream that already has this name.
    ASSERT_GE(storage->CreateStream(name, stgmReadWrite | stgmShareExclusive | stgmCreate, 0, 0, &stream), 0);
    uint32_t written = 0;
    ASSERT_GE(stream->Write(text.data(), uint32_t(text.size()), &written), 0);
    stream->Release();
}

class OleDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lvoledocXXXXXX";
        // mkdtemp writes the final name into the pattern, which therefore has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

TEST_F(OleDocumentTest, OpenForWritingMakesTheFileAndChildrenAreItsStorages) {
    const std::string path = dir + "/doc.ole";
    OleDocument* doc = OleDocument::Create();
    OleDocumentOpenRecord r = Record(path);
    ASSERT_EQ(doc->Open(&r), 0);
    EXPECT_EQ(doc->state(), oleDocOpen);
    EXPECT_TRUE(doc->created());
    ASSERT_NE(doc->GetStorage(), nullptr);
    PutStream(doc->GetStorage(), u"Contents", "top level");

    OleDocument* child = OleDocument::Create();
    OleDocumentOpenRecord c = Record("Object 1", oleDocDefault, doc);
    ASSERT_EQ(child->Open(&c), 0);
    EXPECT_EQ(child->parent(), doc);
    ASSERT_EQ(doc->children().size(), 1u);
    PutStream(child->GetStorage(), u"Data", "inside");

    // The streams were written through the storage interfaces and not through a document method,
    // so the test sets the modified flag itself before saving.
    doc->SetModified(true);
    ASSERT_EQ(doc->Save(), 0);
    // The numbers are stream sizes in bytes: "top level" has 9 and "inside" has 6. The child's
    // stream appears under the child's name.
    EXPECT_EQ(OleList(path), "storage Object 1\nstream Contents 9\nstream Object 1/Data 6\n");

    // A child closes with its parent and leaves it.
    child->Release();
    doc->Release();
    EXPECT_EQ(OleList(path), "storage Object 1\nstream Contents 9\nstream Object 1/Data 6\n");
}

// One document takes all the failing opens in turn, so each refusal must leave it fit for the next
// attempt; the idle state is checked at the end.
TEST_F(OleDocumentTest, OpenRefusesWhatItCannotOpen) {
    OleDocument* doc = OleDocument::Create();
    // Codes outside the tables.
    OleDocumentOpenRecord r = Record(dir + "/x.ole");
    r.access = 5;
    EXPECT_EQ(doc->Open(&r), oleDocAccessInvalid);
    r = Record(dir + "/x.ole");
    r.share = 9;
    EXPECT_EQ(doc->Open(&r), oleDocShareInvalid);
    // No compound file, and a missing one only read.
    const std::string plain = dir + "/plain.txt";
    FILE* f = std::fopen(plain.c_str(), "w");
    std::fputs("no compound file", f);
    std::fclose(f);
    r = Record(plain);
    EXPECT_EQ(doc->Open(&r), oleDocNotCompoundFile);
    // Read access does not create a missing file, unlike the default access, and the refusal must
    // leave nothing on disk.
    r = Record(dir + "/missing.ole", oleDocRead);
    EXPECT_EQ(doc->Open(&r), oleDocNotCompoundFile);
    EXPECT_NE(access((dir + "/missing.ole").c_str(), F_OK), 0);
    // A child of a document that is not open, and one read that is missing.
    OleDocument* parent = OleDocument::Create();
    // The parent exists but was never opened, so it has no storage in which to look for the child.
    r = Record("Child", oleDocDefault, parent);
    EXPECT_EQ(doc->Open(&r), oleDocParentNoStorage);
    OleDocumentOpenRecord p = Record(dir + "/parent.ole");
    ASSERT_EQ(parent->Open(&p), 0);
    // The parent is open now, but reading does not make the missing storage, so the code differs
    // from the one before.
    r = Record("Child", oleDocRead, parent);
    EXPECT_EQ(doc->Open(&r), oleDocSubStorageFailed);
    EXPECT_EQ(doc->state(), oleDocIdle);
    EXPECT_EQ(doc->Save(), oleDocNoName);
    EXPECT_EQ(doc->DeleteElement(u"x"), oleDocNoStorage);
    doc->Release();
    parent->Release();
}

TEST_F(OleDocumentTest, ElementsAreFoundDeletedRenamedAndListed) {
    const std::string path = dir + "/elements.ole";
    OleDocument* doc = OleDocument::Create();
    OleDocumentOpenRecord r = Record(path);
    ASSERT_EQ(doc->Open(&r), 0);
    IStorage* storage = doc->GetStorage();
    PutStream(storage, u"Alpha", "a");
    PutStream(storage, u"Beta", "bb");
    IStorage* sub = nullptr;
    ASSERT_GE(storage->CreateStorage(u"Gamma", stgmReadWrite | stgmShareExclusive | stgmCreate, 0, 0, &sub), 0);
    sub->Release();

    // Starts at a value that is neither answer, so a call that leaves it untouched would show.
    int32_t has = -1;
    EXPECT_EQ(doc->HasElement(u"alpha", &has), 0);
    EXPECT_EQ(has, 1);  // without case
    // A missing element is an answer and not an error: the call returns 0 and sets the flag to 0.
    EXPECT_EQ(doc->HasElement(u"Delta", &has), 0);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(doc->HasElement(nullptr, &has), oleDocHasNullName);
    EXPECT_EQ(doc->HasElement(u"Alpha", nullptr), oleDocHasNullOut);

    HWND list = CreateWindowExW(0, u"ListBox", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // This entry is in none of the expected lists, so listing has to empty the box before filling
    // it.
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"left over"));
    // Fills the box for one kind of element and joins its rows with semicolons. The box has no
    // sort style, so the rows keep the order in which they were added.
    auto listed = [&](int32_t kind) {
        EXPECT_EQ(doc->ListElements(list, false, kind), 0);
        std::u16string all;
        const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char16_t text[64] = {};
            SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            all += std::u16string(text) + u";";
        }
        return all;
    };
    EXPECT_EQ(listed(oleDocListStreams), u"Alpha;Beta;");
    EXPECT_EQ(listed(oleDocListStorages), u"Gamma;");
    EXPECT_EQ(listed(oleDocListAll), u"Alpha;Beta;Gamma;");

    EXPECT_EQ(doc->RenameElement(u"Beta", u"Bravo"), 0);
    EXPECT_EQ(doc->RenameElement(u"Missing", u"Other"), oleDocElementNotFound);
    // Alpha is a stream and Gamma a storage, yet the names clash: both kinds share one set of
    // names within a storage.
    EXPECT_EQ(doc->RenameElement(u"Alpha", u"Gamma"), oleDocElementExists);
    EXPECT_EQ(doc->RenameElement(nullptr, u"Other"), oleDocNullName);
    EXPECT_EQ(doc->RenameElement(u"Alpha", u""), oleDocNullNewName);
    // The new name has 34 characters, while compound files allow 31 for an element.
    EXPECT_EQ(doc->RenameElement(u"Alpha", u"A name much longer than thirty-one"), oleDocNameTooLong);
    EXPECT_EQ(doc->DeleteElement(u"Alpha"), 0);
    EXPECT_EQ(doc->DeleteElement(u"Alpha"), oleDocElementNotFound);
    EXPECT_EQ(doc->DeleteElement(u""), oleDocNullName);
    EXPECT_TRUE(doc->modified());
    ASSERT_EQ(doc->Save(), 0);
    EXPECT_FALSE(doc->modified());
    // Alpha is gone, Bravo still holds the two bytes written as Beta, and the empty storage Gamma
    // is listed without a stream.
    EXPECT_EQ(OleList(path), "storage Gamma\nstream Bravo 2\n");
    DestroyWindow(list);
    doc->Release();
}

TEST_F(OleDocumentTest, SaveAsCopiesIntoANewFileOrAChildStorage) {
    OleDocument* doc = OleDocument::Create();
    ASSERT_EQ(doc->CreateTemporary(), 0);
    EXPECT_EQ(doc->Save(), oleDocNoName);  // a temporary document has no name yet
    PutStream(doc->GetStorage(), u"Contents", "temporary");
    const std::string path = dir + "/saved.ole";
    ASSERT_EQ(doc->SaveAs(Wide(path).c_str(), nullptr), 0);
    // Saving under a path also gives the document that name, which it lacked while temporary.
    EXPECT_EQ(doc->name(), Wide(path));
    EXPECT_EQ(OleList(path), "stream Contents 9\n");

    // Into a storage of another document.
    OleDocument* parent = OleDocument::Create();
    OleDocumentOpenRecord p = Record(dir + "/parent.ole");
    ASSERT_EQ(parent->Open(&p), 0);
    // With a parent, the name is a storage in it, and the document that was a file of its own
    // becomes the parent's child.
    ASSERT_EQ(doc->SaveAs(u"Moved", parent), 0);
    EXPECT_EQ(doc->parent(), parent);
    ASSERT_EQ(parent->children().size(), 1u);
    // The copy lies in the parent's storage, so the parent has to be saved before its file is
    // listed.
    parent->SetModified(true);
    ASSERT_EQ(parent->Save(), 0);
    EXPECT_EQ(OleList(dir + "/parent.ole"), "storage Moved\nstream Moved/Contents 9\n");

    // A folder that is not there: no file can be made.
    EXPECT_LT(doc->SaveAs(Wide(dir + "/no/such/folder.ole").c_str(), nullptr), 0);
    EXPECT_EQ(doc->SaveAs(nullptr, nullptr), oleDocNullName);
    doc->Release();
    parent->Release();
}

}  // namespace

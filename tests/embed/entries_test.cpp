// The public entries misused as a host might misuse them: a Retrieve from
// inside the report's own criteria callback, null arrays with a count,
// pointers the library never handed out, values a column cannot take, and
// the host's SIGPIPE handling left as the host had it.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lorvantine.h"

namespace {

// Calls the report library's public C entries with arguments a host could get wrong and checks the
// answer, the message and what stayed unchanged. The shared fixture gives each test a fresh SQLite
// file and three interface objects. Tests that need a live report call Open, which compiles a
// source and attaches a connection; the others pass their source and a "sqlite:" path straight to
// the lv entries. The slot calls checked here answer 1 when the call was carried out, while the
// outcome goes to an out parameter, so a refusal shows there and not in the return value.
std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Works unit by unit, so a surrogate pair comes out as two question marks. A null pointer gives an
// empty string, which lets callers stream the result into a failure message without a test of
// their own.
std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += char(*text < 0x80 ? *text : '?');
    return out;
}

// A SQLite file with three items; id's column asks for query criteria.
class Entries : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array, and dir
        // may be copied from it only after the call.
        char pattern[] = "/tmp/lventriesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/items.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE items (id INTEGER, name TEXT, price REAL);"
                               "INSERT INTO items VALUES (1, 'bolt', 0.25), (2, 'nut', 0.1), (3, 'gear', 12.5);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        sem = CreateSemanticFunctions();
        ext = CreateExternalFunctions();
        ASSERT_EQ(LX_CreateTransactionFunctions(&tx), 1);
    }
    void TearDown() override {
        // The order matters: the report goes before the connection it was attached to, and the
        // connection before the transaction object that closes it. The two null tests cover the
        // tests that never call Open and so have neither.
        if (report != nullptr) ext->slots->DestroyInstance(ext, report);
        if (connection != nullptr) tx->slots->Disconnect(tx, connection, &host);
        tx->slots->Release(tx);
        ext->slots->Release(ext);
        sem->slots->Release(sem);
        // With an error_code the removal reports failure instead of throwing, so a leftover folder
        // cannot break the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Compiles the source, connects it to the file and retrieves.
    void Open(const char16_t* source) {
        char16_t error[256] = {};
        // An answer of 1 does not yet mean there is a report: the source may still have been
        // rejected. The pointer decides, and the error text says why it is null.
        ASSERT_EQ(sem->slots->Compile(sem, source, error, &report), 1);
        ASSERT_NE(report, nullptr) << Utf8(error);
        ext->slots->InitRuntime(ext, report);
        // host.texts points into this string's buffer and TearDown passes host again to
        // Disconnect, so the text lives in the fixture and must not be reassigned while connected.
        path = Utf16(file);
        host.texts[0] = u"SQLite";
        host.texts[1] = path.c_str();
        ASSERT_EQ(tx->slots->Connect(tx, &host, &connection), 1);
        int32_t out = 0;
        ASSERT_EQ(sem->slots->SetTransObject(sem, report, connection, &out), 1);
    }

    std::string dir, file;
    std::u16string path;
    lvSemanticFunctions* sem = nullptr;
    lvExternalFunctions* ext = nullptr;
    lvTransactionFunctions* tx = nullptr;
    lvHostTransaction host{};
    lvConnection* connection = nullptr;
    LXInstance* report = nullptr;
};

// The criteria.dialog=yes on id is what makes Retrieve call the criteria callback. The tests
// address columns by position: 2 is the char(20) name and 3 is the price.
const char16_t kItems[] =
    u"release 10;\n"
    u"table(column=(type=long name=id dbname=\"items.id\" criteria.dialog=yes)\n"
    u" column=(type=char(20) name=name dbname=\"items.name\")\n"
    u" column=(type=number name=price dbname=\"items.price\")\n"
    u" retrieve=\"SELECT id, name, price FROM items ORDER BY id\")\n"
    u"column(name=name_col band=detail id=2 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";

// The criteria callback retrieves its own report again.
struct Nested {
    // State shared between the test and its callback. calls counts the times the callback ran,
    // inner takes what the nested Retrieve stores and innerResult what it returned.
    lvSemanticFunctions* sem;
    int calls = 0;
    int32_t inner = 0;
    int32_t innerResult = 0;
};
// SetRetrieveCallback is given no context to pass on, so the callback finds its state here. It
// must be set before the retrieve starts.
Nested* gNested = nullptr;

// Returning 1 lets the outer retrieve go on to its rows, which is why the test can still expect
// three of them after the nested attempt.
int32_t RetrieveAgain(LXInstance* report, const char16_t*, const char16_t**, void*) {
    Nested* n = gNested;
    if (++n->calls > 3) return 0;  // without the refusal: the recursion ends here, not the stack
    n->innerResult = n->sem->slots->Retrieve(n->sem, report, 0, nullptr, &n->inner);
    return 1;
}

TEST_F(Entries, RetrieveFromInsideItsOwnRetrieveIsRefused) {
    Open(kItems);
    Nested nested{sem};
    gNested = &nested;
    ASSERT_EQ(ext->slots->SetRetrieveCallback(ext, report, &RetrieveAgain), 1);
    int32_t rows = 0;
    EXPECT_EQ(sem->slots->Retrieve(sem, report, 0, nullptr, &rows), 1);
    EXPECT_EQ(rows, 3);
    // One call proves that the nested Retrieve was turned away before it reached the callback; had
    // it got that far, the count would be 2 or more.
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(nested.innerResult, 1);
    EXPECT_EQ(nested.inner, LV_RETRIEVE_BUSY);
    // Once the retrieve is over the report retrieves again as usual.
    ASSERT_EQ(ext->slots->SetRetrieveCallback(ext, report, nullptr), 1);
    EXPECT_EQ(sem->slots->Retrieve(sem, report, 0, nullptr, &rows), 1);
    EXPECT_EQ(rows, 3);
    // nested is a local of this test, so the global must not keep pointing at it after the return.
    gNested = nullptr;
}

TEST_F(Entries, ItemsAColumnCannotTakeAreRefused) {
    Open(kItems);
    int32_t out = 0;
    ASSERT_EQ(sem->slots->Retrieve(sem, report, 0, nullptr, &out), 1);
    // Differs from the stored 0.25 of row 1, so a value written in spite of the refusal would show
    // when the price is read back.
    const double number = 7;
    // An unknown type code stores nothing and says so.
    EXPECT_EQ(sem->slots->SetItem(sem, report, 99, 1, 3, 0, &number, &out), 1);
    EXPECT_EQ(out, -4);
    double price = 0;
    sem->slots->GetItemNumber(sem, report, 1, 3, &price, 0, 0, &out);
    EXPECT_EQ(price, 0.25);
    // A text longer than char(20) is refused; twenty characters fit.
    struct Case {
        // The cases run in order on the same item, so stored also depends on the case before. The
        // 36 characters are refused and leave "bolt" from the database; the 20 that just fit
        // replace it; the empty text then replaces those and is a valid value.
        const char16_t* text;
        int32_t result;
        const char* stored;
    } cases[] = {
        {u"abcdefghijklmnopqrstuvwxyz0123456789", -4, "bolt"},
        {u"abcdefghijklmnopqrst", 0, "abcdefghijklmnopqrst"},
        {u"", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sem->slots->SetItemFromString(sem, report, 1, 2, c.text, 0, &out), 1);
        EXPECT_EQ(out, c.result) << Utf8(c.text);
        char16_t name[64] = {};
        sem->slots->GetItemString(sem, report, 1, 2, name, 64, 0, 0, &out);
        EXPECT_EQ(Utf8(name), c.stored);
    }
}

// Declares one numeric argument, low. Its length is passed as sizeof minus 1, which leaves out the
// closing NUL.
const char kRun[] =
    "release 10;\n"
    "table(column=(type=long name=id dbname=\"items.id\")\n"
    " retrieve=\"SELECT id FROM items WHERE id >= :low\" arguments=((\"low\", number)))\n"
    "column(name=id band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";

int Ignore(void*, const char*, size_t) { return 0; }

TEST_F(Entries, NullArraysWithACountAreRefused) {
    const std::string database = "sqlite:" + file;
    const char* names[] = {"low", nullptr};
    const char* values[] = {"1", "2"};
    struct Case {
        // The rows show the order of the checks: the names array, then the values array, then the
        // single texts. The second row passes values as names merely to have two non-null texts
        // there. In the third, names[1] is null and the message calls it 2, so it counts from 1.
        const char* const* names;
        const char* const* values;
        const char* why;
    } cases[] = {
        {nullptr, nullptr, "no retrieval argument names for a count of 2"},
        {values, nullptr, "no retrieval argument values for a count of 2"},
        {names, values, "no text for retrieval argument names 2"},
    };
    for (const Case& c : cases) {
        char message[256] = {};
        EXPECT_EQ(lvRunReport(kRun, sizeof kRun - 1, database.c_str(), c.names, c.values, 2, Ignore, nullptr, message,
                              sizeof message),
                  1);
        EXPECT_STREQ(message, c.why);
        // Emptied before the next entry, since every entry must give the same text and a message
        // left from the last call would hide one that wrote nothing.
        message[0] = 0;
        EXPECT_EQ(lvRenderReport(kRun, sizeof kRun - 1, database.c_str(), c.names, c.values, 2,
                                 (dir + "/pages").c_str(), 0, Ignore, nullptr, message, sizeof message, nullptr,
                                 nullptr),
                  1);
        EXPECT_STREQ(message, c.why);
        message[0] = 0;
        EXPECT_EQ(lvEditReport(kRun, sizeof kRun - 1, database.c_str(), c.names, c.values, 2, "rows", 4, Ignore,
                               nullptr, message, sizeof message),
                  1);
        EXPECT_STREQ(message, c.why);
        message[0] = 0;
        lvWebReport* web = nullptr;
        EXPECT_EQ(lvWebOpen(kRun, sizeof kRun - 1, database.c_str(), "items", c.names, c.values, 2, &web, message,
                            sizeof message, nullptr, nullptr),
                  1);
        EXPECT_EQ(web, nullptr);
        EXPECT_STREQ(message, c.why);
        message[0] = 0;
        lvView* view = nullptr;
        EXPECT_EQ(lvViewOpen(kRun, sizeof kRun - 1, database.c_str(), c.names, c.values, 2, 300, 200, &view, message,
                             sizeof message),
                  1);
        EXPECT_EQ(view, nullptr);
        EXPECT_STREQ(message, c.why);
    }
    // Criteria given as a count without texts.
    char message[256] = {};
    // The argument count is 1 here, so the null second name is not part of the input and the fault
    // left to report is the criteria count of 3 without an array.
    EXPECT_EQ(lvRunReportCriteria(kRun, sizeof kRun - 1, database.c_str(), names, values, 1, nullptr, 0, nullptr,
                                  nullptr, nullptr, 3, nullptr, Ignore, nullptr, message, sizeof message, nullptr,
                                  nullptr),
              1);
    EXPECT_STREQ(message, "no criteria for a count of 3");
}

TEST_F(Entries, PointersTheLibraryDidNotHandOutAreNotUsed) {
    // Bytes that are no report or view: reading through them would crash.
    std::vector<unsigned char> junk(4096, 0xA5);
    auto* web = reinterpret_cast<lvWebReport*>(junk.data());
    lvWebRequest request{};
    lvWebAnswer answer{};
    EXPECT_EQ(lvWebGet(web, &request, &answer), -1);
    // Even for a report it does not recognise the entry fills in the answer, so a host that
    // forwards the status sends 500.
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(lvWebPost(web, &request, &answer), -1);
    EXPECT_EQ(lvWebFile(web, "p/1/files/a.css", &answer), -1);
    EXPECT_EQ(lvWebDeclares(web, "low"), 0);
    EXPECT_STREQ(lvWebName(web), "");
    EXPECT_EQ(lvWebPageCount(web), 0u);
    lvWebClose(web);

    auto* view = reinterpret_cast<lvView*>(junk.data());
    EXPECT_EQ(lvViewRun(view), -1);
    EXPECT_EQ(lvViewInput(view, 0x0200, 0, 0), -1);
    int width = 0, height = 0, stride = 0;
    EXPECT_EQ(lvViewPixels(view, &width, &height, &stride), nullptr);
    EXPECT_EQ(lvViewPendingChanges(view), 0);
    lvViewResize(view, 10, 10);
    lvViewClose(view);
    auto* dialog = reinterpret_cast<lvViewDialog*>(junk.data());
    EXPECT_EQ(lvViewDialogRun(dialog), -2);
    EXPECT_STREQ(lvViewDialogTitle(dialog), "");
    // The bytes must also be unwritten: none of the calls above, the two closes included, may
    // leave a mark in memory that is not theirs.
    EXPECT_TRUE(std::all_of(junk.begin(), junk.end(), [](unsigned char b) { return b == 0xA5; }));

    // A web report once closed is no report any more.
    const char source[] =
        "release 10;\n"
        "table(column=(type=long name=id dbname=\"items.id\") retrieve=\"SELECT id FROM items\")\n"
        "column(name=id band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";
    const std::string database = "sqlite:" + file;
    char message[256] = {};
    lvWebReport* open = nullptr;
    ASSERT_EQ(lvWebOpen(source, sizeof source - 1, database.c_str(), "items", nullptr, nullptr, 0, &open, message,
                        sizeof message, nullptr, nullptr),
              0)
        << message;
    // Read once while open, so that the empty name after the close is known to come from the
    // close.
    EXPECT_STREQ(lvWebName(open), "items");
    lvWebClose(open);
    EXPECT_STREQ(lvWebName(open), "");
}

// What SIGPIPE does in this process now.
void (*Disposition())(int) {
    // With a null new action sigaction only reports the current one and changes nothing.
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler;
}

void HostHandler(int) {}

TEST_F(Entries, SigpipeStaysAsTheHostHadIt) {
    const char source[] =
        "release 10;\n"
        "table(column=(type=long name=id dbname=\"items.id\") retrieve=\"SELECT id FROM items\")\n"
        "column(name=id band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";
    const std::string database = "sqlite:" + file;
    // Two passes: the default action would expose a library that leaves the signal ignored, and a
    // handler of the host's own would expose one that puts back the default instead of what it
    // found.
    for (void (*handler)(int) : {SIG_DFL, &HostHandler}) {
        struct sigaction host {};
        host.sa_handler = handler;
        sigemptyset(&host.sa_mask);
        ASSERT_EQ(sigaction(SIGPIPE, &host, nullptr), 0);
        char message[256] = {};
        lvView* view = nullptr;
        ASSERT_EQ(lvViewOpen(source, sizeof source - 1, database.c_str(), nullptr, nullptr, 0, 300, 200, &view,
                             message, sizeof message),
                  0)
            << message;
        // Checked with the view still open and again after the close, because either step could
        // change the handler.
        EXPECT_EQ(Disposition(), handler);
        lvViewClose(view);
        EXPECT_EQ(Disposition(), handler);
    }
    // The last pass leaves HostHandler installed for the whole process, so the default is put back
    // for whatever runs next.
    signal(SIGPIPE, SIG_DFL);
}

}  // namespace

// liblorvantine.so as a host uses it: loaded with dlopen, a report compiled,
// connected to a SQLite file, retrieved and described through the exported
// entries and the interface objects only.
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lorvantine.h"
#include "sanitizer.h"

// Drives the library from load to release against a small SQLite file. The fixture builds the
// database and loads the library, then the test looks up the creating functions by name and makes
// every further call through the slots of the objects they return. The order matters: the report
// is compiled, bound to a connection and retrieved before it is read, and unbound before the
// connection closes. The function declared here is defined in C, so it needs C linkage.
extern "C" int32_t lvRowCountFromC(lvSemanticFunctions* functions, LXInstance* report);

namespace {

// Null gives an empty string, and each unit outside ASCII becomes one '?', which is enough for the
// texts compared here.
std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += char(*text < 0x80 ? *text : '?');
    return out;
}

// Widens byte by byte without decoding UTF-8, so it is right for ASCII text only.
std::u16string Utf16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Sanitizer builds keep the library mapped after dlclose: the leak check runs
// at exit and cannot read the memory of libraries already unloaded, so what
// the library and its dependencies still hold would show as lost.
#if defined(LV_TESTS_SANITIZED)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/lvsoXXXXXX";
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
        // RTLD_NOW resolves the functions the library needs at once, so a missing one fails here
        // and not in mid-test. RTLD_LOCAL keeps its symbols out of the global scope, so the test
        // reaches them through dlsym.
        library = dlopen(LV_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL | kKeepMapped);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the library may never have
        // been loaded.
        if (library != nullptr) dlclose(library);
        unlink(file.c_str());
        // rmdir removes only an empty folder, so the database file goes first.
        rmdir(dir.c_str());
    }
    // A missing name is recorded as a failure but still returns null, so the caller must check the
    // pointer before calling it.
    template <class F>
    F Entry(const char* name) {
        void* address = dlsym(library, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<F>(address);
    }

    std::string dir, file;
    void* library = nullptr;
};

TEST_F(LibraryTest, CompileRetrieveAndDescribeThroughTheExportedEntries) {
    auto createSemantic = Entry<lvSemanticFunctions* (*)()>("CreateSemanticFunctions");
    auto createExternal = Entry<lvExternalFunctions* (*)()>("CreateExternalFunctions");
    auto createTransaction = Entry<int32_t (*)(lvTransactionFunctions**)>("LX_CreateTransactionFunctions");
    auto freeString = Entry<void (*)(LXInstance*, char16_t*)>("lvFreeString");
    ASSERT_TRUE(createSemantic && createExternal && createTransaction && freeString);
    // What the library keeps to itself is not reachable.
    EXPECT_EQ(dlsym(library, "DescribeInstance"), nullptr);
    EXPECT_EQ(dlsym(library, "shPoolAlloc"), nullptr);

    lvSemanticFunctions* sem = createSemantic();
    lvExternalFunctions* ext = createExternal();
    lvTransactionFunctions* tx = nullptr;
    ASSERT_EQ(createTransaction(&tx), 1);
    ASSERT_TRUE(sem != nullptr && ext != nullptr && tx != nullptr);

    const char16_t source[] =
        u"release 10;\n"
        u"table(column=(type=long name=id dbname=\"items.id\")\n"
        u" column=(type=char(20) name=name dbname=\"items.name\")\n"
        u" column=(type=number name=price dbname=\"items.price\")\n"
        u" retrieve=\"SELECT id, name, price FROM items ORDER BY id\")\n"
        u"column(name=name_col band=detail id=2 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";
    char16_t error[256] = {};
    LXInstance* report = nullptr;
    ASSERT_EQ(sem->slots->Compile(sem, source, error, &report), 1);
    ASSERT_NE(report, nullptr) << Utf8(error);
    EXPECT_EQ(ext->slots->InitRuntime(ext, report), 1);

    std::u16string path = Utf16(file);
    // Value initialisation zeroes the fields the test doesn't set. The texts are plain pointers,
    // so path has to stay alive and unchanged while host is in use.
    lvHostTransaction host{};
    host.texts[0] = u"SQLite";
    host.texts[1] = path.c_str();
    lvConnection* connection = nullptr;
    ASSERT_EQ(tx->slots->Connect(tx, &host, &connection), 1);
    ASSERT_NE(connection, nullptr) << Utf8(host.errorText);
    EXPECT_EQ(host.status1, 0);

    int32_t out = 0;
    EXPECT_EQ(sem->slots->SetTransObject(sem, report, connection, &out), 1);
    EXPECT_EQ(sem->slots->Retrieve(sem, report, 0, nullptr, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(sem->slots->GetRowCount(sem, report, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(lvRowCountFromC(sem, report), 3);

    char16_t* answer = nullptr;
    // Two expressions in one request come back as two lines: 0.25 + 0.1 + 12.5 gives 12.85, and
    // row 3 has the name gear.
    EXPECT_EQ(sem->slots->Describe(sem, report, u"evaluate('sum(price for all)',0) evaluate('name',3)", &answer), 1);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(Utf8(answer), "12.85\ngear");
    // The text is handed back through the library's own function, with its report, while that
    // report still exists.
    freeString(report, answer);

    char16_t name[8];
    EXPECT_EQ(sem->slots->GetItemString(sem, report, 2, 2, name, 8, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Utf8(name), "nut");
    int32_t length = 0;
    // This entry returns 0 here where the others return 1; the length arrives through the pointer,
    // 4 for gear.
    EXPECT_EQ(ext->slots->GetItemTextLength(ext, report, 3, 2, 0, 0, &length), 0);
    EXPECT_EQ(length, 4);

    // A null connection unbinds the report before the connection it used is closed.
    EXPECT_EQ(sem->slots->SetTransObject(sem, report, nullptr, &out), 1);
    EXPECT_EQ(tx->slots->Disconnect(tx, connection, &host), 1);
    EXPECT_EQ(ext->slots->DestroyInstance(ext, report), 1);
    // The destroyed report is no report any more.
    EXPECT_EQ(sem->slots->GetRowCount(sem, report, &out), 0);
    // On failure the same out parameter holds an error code instead of a row count, so the return
    // value has to be checked first.
    EXPECT_EQ(out, LV_NO_INSTANCE);
    // The three objects are released last because the calls above still go through their slots.
    EXPECT_EQ(tx->slots->Release(tx), 1);
    EXPECT_EQ(ext->slots->Release(ext), 1);
    EXPECT_EQ(sem->slots->Release(sem), 1);
}

}  // namespace

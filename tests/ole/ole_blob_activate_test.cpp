// Activating the object of a table blob cell: a stored object is opened
// through a site of its own and fails as its server is not here; an empty
// cell gets a new object by its row's class name or template, which ends
// in the site's codes for a class the registry store does not know, one it
// knows without a server, and a file nothing is made of. The row's bytes
// never change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_activate.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "objects/blob_io.h"
#include "ole/ole_thread.h"
#include "platform/com/storage.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

std::vector<uint8_t> EmptyObject() {
    IStorage* made = nullptr;
    EXPECT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &made)));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ComSucceeded(StgWriteBytes(made, &bytes)));
    made->Release();
    return bytes;
}

}  // namespace

TEST(OleBlobActivate, CellsEndInTheirSitesCodes) {
    char dir[] = "/tmp/lv-ole-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/lorvantine.ini";
    setenv("LORVANTINE_INI", ini.c_str(), 1);
    shSettingsReload();
    ASSERT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\Sketch.Board.1\\CLSID", u"@",
                                u"{8A4C1E20-3B57-4D6A-9C1F-2E7B5D8A0C31}"));

    char16_t error[256] = {};
    LXInstance* in = lxCompile(
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=40)\n"
        u"table(column=(type=long key=yes name=id dbname=\"pics.id\")\n"
        u" column=(type=char(40) name=cls dbname=\"pics.cls\")\n"
        u" column=(type=blob name=obj dbname=\"pics.obj\")\n"
                u" retrieve=\"SELECT id, cls FROM pics\" update=\"pics\")\n"
        u"tableblob(band=detail id=3 x=\"0\" y=\"0\" height=\"30\" width=\"60\" table=\"pics\" keyclause=\"id = :id\""
        u" oleclass=\"x~tcls\" template=\"x~tif(id = 4, '/tmp/drawing.doc', '')\" clientname=\"x~tcls\")\n",
        error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(in), 0);
    // Row 4's template names a file.
    struct Row {
        const char16_t* cls;
        bool stored;
        int want;
    } rows[] = {
        {u"Sketch.Board.1", true, -4110},   // the stored object's server is not here
        {u"Nothing.Here", false, -4101},    // no class of that name
        {u"Sketch.Board.1", false, -6077},  // a known class without a server
        {u"", false, -5},                   // the file is taken, nothing made of it
    };
    const std::vector<uint8_t> object = EmptyObject();
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t id = r + 1;
        ASSERT_EQ(InsertRowWorker(in, 0, bufferPrimary), r + 1);
        ASSERT_EQ(SetItemString(in, bufferPrimary, r + 1, 2, rows[r].cls), 0);
        ASSERT_EQ(SetItemLong(in, bufferPrimary, r + 1, 1, &id), 0);
        if (rows[r].stored) {
            ASSERT_TRUE(SetRowBlob(in, r, 3, object.data(), object.size(), false));
        }
    }
    for (int32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_EQ(OleActivate(in, r + 1, 3, 0), rows[r].want);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(GetRowBlob(in, r, 3, &bytes), rows[r].stored);
        if (rows[r].stored) {
            EXPECT_EQ(bytes, object);
        }
    }
    // The entry's own refusals come first.
    EXPECT_EQ(OleActivate(in, 5, 3, 0), -1);
    EXPECT_EQ(OleActivate(in, 1, 2, 0), -5);  // no object shows the column
    EXPECT_EQ(OleActivate(in, 1, 9, 0), -2);
    lxDestroyInstance(in);
    while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
    unsetenv("LORVANTINE_INI");
    shSettingsReload();
    std::remove((std::string(dir) + "/lorvantine-registry.ini").c_str());
    std::remove(ini.c_str());
    rmdir(dir);
}

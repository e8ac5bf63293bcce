/*
 * Checks how a report gets its run-time state: row buffers, the item store on disk, the recovery
 * object and the timer settings. One test compiles a report from source text and sets it up
 * through its root; the others take one from MakeReport and call RunWindowlessSetup. A global
 * environment attaches the library before the tests and detaches it after them, and each test
 * destroys its own report.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include "data/data_services.h"
#include "data/runtime.h"
#include "data_fixture.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "core/library.h"
#include "host/startup.h"

namespace {

char moduleAnchor;

class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OnProcessAttach(reinterpret_cast<HINSTANCE>(&moduleAnchor)); }
    void TearDown() override { OnProcessDetach(); }
};

// Runs during static initialization, so the environment is known before the tests start.
// GoogleTest owns the object and deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

constexpr char16_t kSource[] =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=24)\n"
    u"table(column=(type=long key=yes name=id dbname=\"staff.id\")\n"
    u" column=(type=char(20) update=yes name=dept dbname=\"staff.dept\")\n"
    u" retrieve=\"SELECT id, dept FROM staff\" update=\"staff\" data.storage=disk)\n";

TEST(RuntimeSetup, CompiledReportGetsItsRunTimeOnceAndKeepsItemsOnDisk) {
    char16_t error[lxErrorTextCapacity] = {};
    LXHostContext context{1};
    LXInstance* report = lxCompile(kSource, error, &context, 0);
    ASSERT_NE(nullptr, report) << std::u16string(error).size();
    ASSERT_NE(nullptr, report->root);
    TableData* table = Table(report);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1, table->itemStoreMode);

    ASSERT_EQ(1, report->root->InitRuntime());
    EXPECT_EQ(report, table->instance);
    EXPECT_NE(nullptr, table->primaryBuffer);
    EXPECT_NE(nullptr, table->deleteBuffer);
    EXPECT_NE(nullptr, table->filterBuffer);
    EXPECT_NE(nullptr, report->recovery);
    EXPECT_EQ(0xFFFFFFFFu, report->eventMask1);
    EXPECT_EQ(0xFFFFFFFFu, report->eventMask2);
    EXPECT_NE(0u, report->creationStyle & lxCreateWindowless);
    ASSERT_NE(nullptr, table->itemStore);
    // Kept in a local because the table must not be read after DestroyRuntime, while the last
    // check still needs the descriptor.
    int fd = table->itemStore->fd;

    int32_t id = 5;
    // Rows count from 0 and items from 1: item 1 is the long id, item 2 the char(20) dept, whose
    // text must land on disk.
    ASSERT_EQ(1, SetPrimaryItem(report, 0, 1, &id));
    ASSERT_EQ(1, SetPrimaryItem(report, 0, 2, u"sales"));
    EXPECT_TRUE(SlotIsDisk(table->primaryBuffer->rows[0][2]));
    ASSERT_EQ(1, table->primaryBuffer->SetItem(0, 1, NewLong(report, 6)));
    EXPECT_EQ(0x5000, RowHeaderOf(table->primaryBuffer->rows[0])->status);

    EXPECT_EQ(0, report->root->InitRuntime());  // once only
    DestroyRuntime(report);
    EXPECT_FALSE(IsLiveInstance(report));
    EXPECT_EQ(-1, ::fcntl(fd, F_GETFD));  // the item store's file is closed
}

TEST(RuntimeSetup, InvalidInstanceGetsNothing) {
    EXPECT_EQ(0, RunWindowlessSetup(nullptr));
    LXInstance* report = MakeReport({{itemLong}});
    report->signature[0] = 'x';
    EXPECT_EQ(0, RunWindowlessSetup(report));
    EXPECT_EQ(nullptr, Table(report)->primaryBuffer);
    // The signature is made valid again so that DestroyRuntime gets a report it can recognize.
    report->signature[0] = 'q';
    DestroyRuntime(report);
}

TEST(RuntimeSetup, TimerIntervalZeroBecomesAMinuteAndNoWindowStartsNoTimer) {
    LXInstance* report = MakeReport({{itemLong}});
    report->timerWanted = 1;
    ASSERT_EQ(1, RunWindowlessSetup(report));
    EXPECT_EQ(60000, report->timerInterval);
    EXPECT_EQ(0, report->timerRunning);
    DestroyRuntime(report);
}

}  // namespace

// A master-detail report over 1,000 departments on PostgreSQL: each parent
// row's child retrieves once, through one statement with the department
// bound as its parameter, over the parent's connection.
#include "pg_fixture.h"

#include "styles/nested_fixture.h"

namespace {

class NestedPgTest : public PgTest {};

TEST_F(NestedPgTest, MasterDetailRetrievesEachChildOncePerParentRowWithBoundArguments) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    for (const std::string& sql : MasterDetailRows(1000)) Exec(t, text16::FromUtf8(sql).c_str());
    shDbCommit(t);
    SetReportFolders({dir});
    WriteReportFile(dir, "staff", kStaffChild);
    CheckMasterDetail(t, 1000);
    SetReportFolders({});
}

}  // namespace

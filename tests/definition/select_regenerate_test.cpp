// A new select or procedure text of a report that keeps a crosstab base
// record: the crosstab regenerates once from the base table, the base's
// temporary file is deleted and the record freed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "core/instance.h"
#include "core/keyword.h"
#include "platform/shr/files.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_base.h"
#include "syntax_fixture.h"

namespace {

// A root that records what its Regenerate saw.
class RecordingRoot final : public LXLorvantine {
public:
    using LXLorvantine::LXLorvantine;
    // Replaces the real regeneration: it counts the call and copies the two instance pointers as
    // they stand at that moment, so a test can check them after the instance has been changed
    // back.
    void Regenerate() override {
        ++calls;
        seenTable = instance->tableData;
        seenBase = instance->crosstabBase;
    }
    int calls = 0;
    TableData* seenTable = nullptr;
    // Starts as a non-null marker, so a later comparison with nullptr passes only if Regenerate
    // ran and found no record on the instance.
    CrosstabBaseRecord* seenBase = reinterpret_cast<CrosstabBaseRecord*>(1);
};

// Runs one table setting through the table's Modify and returns its result, 1 for accepted and 0
// for refused in the tests below. The request is cut at its first '=', since the value may hold
// more of them: "select='select a from t where a = :nosuch'" gives the attribute "select", and the
// lexer gets the rest from that first '=' on.
int ModifyTable(LXInstance* instance, const std::u16string& request) {
    size_t cut = request.find('=');
    std::u16string attribute = request.substr(0, cut);
    std::u16string rest = request.substr(cut);
    SyntaxContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    ModifyState state{};
    ctx.pool = instance->pool;
    ctx.owner = shPoolOwnerCreate(instance->pool, "lxModify");
    ctx.instance = instance;
    ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, rest.c_str());
    ctx.modify = &state;
    int result = instance->root->table->Modify(&ctx, attribute.c_str());
    // The result is already held in a local, so the owner is released after a refusal as well as
    // after a success.
    shPoolOwnerDestroy(ctx.pool, ctx.owner);
    return result;
}

// Existence is judged by opening for reading, so a file that cannot be opened counts as absent.
bool FileExists(const std::u16string& name) {
    shFile* f = shFileOpenRead(name);
    if (f == nullptr) {
        return false;
    }
    shFileClose(f);
    return true;
}

// Declares one retrieval argument, x. The accepted requests below use :x and the refused ones
// :nosuch.
const std::u16string kReport =
    u"release 10;\n"
    u"table(column=(type=long name=a dbname=\"t.a\")\n"
    u" retrieve=\"select a from t where a = :x\"\n"
    u" arguments=((\"x\", number)))\n";

class SelectRegenerate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(report.ok()) << report.Error();
        LXInstance* in = report.instance;
        // The compiled root gives way to the recording one, which ModifyTable then reaches through
        // instance->root.
        delete in->root;
        root = new RecordingRoot(in);
        in->root = root;
        own = in->tableData;
        // A zeroed table is enough, because the recording Regenerate only notes its address and
        // that address differs from the report's own table.
        base = static_cast<TableData*>(shPoolAllocZero(in->pool, sizeof(TableData)));
        char16_t* name = MakeTempFileName(in->pool, nullptr);
        ASSERT_NE(nullptr, name);
        // The test keeps its own copy of the name to look for the file after the record is gone.
        fileName = name;
        ASSERT_TRUE(KeepCrosstabBase(in, base, name));
    }
    void TearDown() override { DeleteTempFile(fileName.c_str()); }

    Compiled report{kReport};
    RecordingRoot* root = nullptr;
    TableData* own = nullptr;
    TableData* base = nullptr;
    std::u16string fileName;
};

TEST_F(SelectRegenerate, NewSourceRegeneratesOnceFromTheBaseTable) {
    for (const char16_t* request : {u"select='select a from t2 where a > :x'", u"procedure='1 proc_t :x'"}) {
        SCOPED_TRACE(text16::ToUtf8(request));
        // The first pass uses the record from SetUp. That pass consumes it, so the second needs a
        // new record and file over the same base table.
        if (report.instance->crosstabBase == nullptr) {
            char16_t* name = MakeTempFileName(report.instance->pool, nullptr);
            fileName = name;
            ASSERT_TRUE(KeepCrosstabBase(report.instance, base, name));
        }
        // The count runs on across passes: it is 0 before the first and 1 before the second.
        int before = root->calls;
        ASSERT_TRUE(FileExists(fileName));
        EXPECT_EQ(1, ModifyTable(report.instance, request));
        EXPECT_EQ(before + 1, root->calls);
        EXPECT_EQ(base, root->seenTable);       // the base table was current during the call
        EXPECT_EQ(nullptr, root->seenBase);     // and the record was already taken
        EXPECT_EQ(own, report.instance->tableData);  // the report's own table is current again
        EXPECT_EQ(nullptr, report.instance->crosstabBase);
        EXPECT_FALSE(FileExists(fileName));
        // Without a kept record nothing regenerates.
        EXPECT_EQ(1, ModifyTable(report.instance, request));
        EXPECT_EQ(before + 1, root->calls);
    }
}

// Both requests run against the same record, so the second also depends on the first refusal
// having left it in place.
TEST_F(SelectRegenerate, RefusedSourceKeepsTheRecordAndItsFile) {
    // A parameter that names no retrieval argument refuses the text.
    for (const char16_t* request : {u"select='select a from t where a = :nosuch'", u"procedure='p :nosuch'"}) {
        SCOPED_TRACE(text16::ToUtf8(request));
        EXPECT_EQ(0, ModifyTable(report.instance, request));
        EXPECT_EQ(0, root->calls);
        ASSERT_NE(nullptr, report.instance->crosstabBase);
        EXPECT_EQ(base, report.instance->crosstabBase->table);
        EXPECT_TRUE(FileExists(fileName));
    }
    EXPECT_EQ(report.Describe(u"table.select"), "select a from t where a = :x");
}

TEST_F(SelectRegenerate, KeepingANewRecordDeletesTheOldFile) {
    char16_t* second = MakeTempFileName(report.instance->pool, nullptr);
    std::u16string secondName = second;
    ASSERT_TRUE(KeepCrosstabBase(report.instance, own, second));
    EXPECT_FALSE(FileExists(fileName));
    EXPECT_TRUE(FileExists(secondName));
    ReleaseCrosstabBase(report.instance);
    EXPECT_EQ(nullptr, report.instance->crosstabBase);
    EXPECT_FALSE(FileExists(secondName));
    // With the record released there is nothing to regenerate from: the call returns false and the
    // root's count stays 0.
    EXPECT_FALSE(RegenerateFromCrosstabBase(report.instance));
    EXPECT_EQ(0, root->calls);
}

}  // namespace

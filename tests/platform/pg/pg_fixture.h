// Shared set-up of the PostgreSQL tests: the throw-away server the test
// command starts (its connection text in the file LV_PG_CONNINFO_FILE
// names: the environment variable, else the build's own file), a private schema per test so that tests may run side by side, and
// connections whose search path is that schema.
#pragma once

#include "../db/db_fixture.h"

#include "control/control_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "host/run_database.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

inline std::string PgServerConninfo() {
    const char* file = std::getenv("LV_PG_CONNINFO_FILE");
#ifdef LV_PG_CONNINFO_FILE
    if (!file) file = LV_PG_CONNINFO_FILE;
#endif
    if (!file) return std::string();
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A window-less report compiled from source that connects by itself to db
// ("sqlite:PATH" or "postgresql:CONNINFO") when it first needs it; null,
// with the failure recorded, when a step fails.
inline LXInstance* ReportOnDatabase(const std::string& source, const std::string& db, LXHostContext* host) {
    std::u16string text = text16::FromUtf8(source);
    char16_t error[256] = {};
    LXInstance* report = lxCompile(text.c_str(), error, host, 0);
    EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
    if (report == nullptr) return nullptr;
    std::string why;
    bool ready = RunWindowlessSetup(report) != 0 && SetRunDatabase(report, db.c_str(), false, &why);
    EXPECT_TRUE(ready) << why;
    if (!ready) {
        lxDestroyInstance(report);
        return nullptr;
    }
    return report;
}

class PgTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        base = PgServerConninfo();
        ASSERT_FALSE(base.empty()) << "no PostgreSQL test server: LV_PG_CONNINFO_FILE names no connection text";
        static std::atomic<int> counter{0};
        schema = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        admin = PgConnect(base);
        ASSERT_EQ(admin->status, 0) << Error(admin);
        Exec(admin, text16::FromUtf8("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str());
        Exec(admin, text16::FromUtf8("CREATE SCHEMA " + schema).c_str());
        conninfo = base + " options='-csearch_path=" + schema + "'";
    }
    void TearDown() override {
        for (shTransaction* t : open)
            if (t != admin) shDbRelease(t);
        open.clear();
        if (admin && admin->connection) {
            shDbRollback(admin);
            shDbPrepare(admin, text16::FromUtf8("DROP SCHEMA " + schema + " CASCADE").c_str(), 1);
            shDbExecute(admin, 0, nullptr);
        }
        if (admin) shDbRelease(admin);
        admin = nullptr;
        DbTest::TearDown();
    }

    // A record connected with the connection text (options as dbParm).
    shTransaction* PgConnect(const std::string& info, const char16_t* options = u"") {
        shTransaction* t = nullptr;
        shDbCreate(nullptr, u"PostgreSQL", u"", u"", u"", options, 0, &t);
        if (!t) return nullptr;
        open.push_back(t);
        if (t->status != 0) return t;
        std::u16string w = text16::FromUtf8(info);
        shDbConnect(t, w.c_str(), u"", u"", nullptr);
        return t;
    }
    // A record connected to the test's schema.
    shTransaction* Connect(const char16_t* options = u"") { return PgConnect(conninfo, options); }

    std::string base, schema, conninfo;
    shTransaction* admin = nullptr;
};

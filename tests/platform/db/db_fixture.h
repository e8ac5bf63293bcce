// Shared helpers of the transaction-layer tests: a private temporary
// directory, connections to database files in it, bound parameters and
// result-column readers.
#pragma once

#include "platform/db/transaction.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Each test works in a directory of its own. Connect notes the records it makes in open, so a test
// may leave early through a failed ASSERT without releasing them itself.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = shTempDirCreate(u"lvdb");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        // Connections are released before the directory goes, because a database file that is
        // still open cannot be deleted on Windows.
        for (shTransaction* t : open) shDbRelease(t);
        RemoveTempFolder(dir);
    }
    std::u16string Path(const char16_t* name) const { return dir + u"/" + name; }

    // A record connected to a file of the temp dir; options as dbParm.
    shTransaction* Connect(const char16_t* name, const char16_t* options = u"Create=yes",
                           const char16_t* lock = nullptr) {
        shTransaction* t = nullptr;
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", options, 0, &t);
        if (!t) return nullptr;
        open.push_back(t);
        std::u16string p = Path(name);
        // A failed connect still returns the record, with the failure in its status; null comes
        // back only if no record was created. Tests that depend on the connection check status
        // themselves.
        shDbConnect(t, p.c_str(), u"", u"", lock);
        return t;
    }

    static std::string Error(const shTransaction* t) { return text16::ToUtf8(t->errorText); }

    // Runs one statement without a result; expects success.
    static void Exec(shTransaction* t, const char16_t* sql) {
        shDbPrepare(t, sql, 1);
        // A failed ASSERT leaves Exec but not the calling test, which runs on with the failure
        // recorded.
        ASSERT_EQ(t->status, 0) << Error(t);
        shDbExecute(t, 0, sql);
        ASSERT_EQ(t->status, 0) << Error(t);
    }

    std::u16string dir;
    std::vector<shTransaction*> open;
};

// A BoundParam in the transaction's pool holding a copy of the value.
inline BoundParam* MakeParam(shTransaction* t, const char16_t* name, int32_t dbType, const void* data,
                             size_t bytes, int32_t length) {
    auto* p = static_cast<BoundParam*>(shPoolAllocZero(t->pool, sizeof(BoundParam), t->owner));
    size_t n = 0;
    // Names are cut at 47 characters; the zeroed allocation leaves a NUL behind them.
    for (; name[n] && n < 47; ++n) p->name[n] = name[n];
    p->dbType = dbType;
    p->length = length;
    // Without data p->data stays null, which is how NullParam makes its null value.
    if (data) {
        // Two extra zero bytes end a UTF-16 text: "abc" has 6 bytes and length 3 and gets a
        // capacity of 8.
        p->data = shPoolAlloc(t->pool, bytes + 2, t->owner);
        std::memcpy(p->data, data, bytes);
        std::memset(static_cast<char*>(p->data) + bytes, 0, 2);
        p->capacity = int32_t(bytes + 2);
    }
    return p;
}

inline BoundParam* TextParam(shTransaction* t, const char16_t* name, std::u16string_view text) {
    BoundParam* p = MakeParam(t, name, shDbTypeText, text.data(), text.size() * 2, int32_t(text.size()));
    p->textLength = p->length;
    return p;
}
inline BoundParam* NullParam(shTransaction* t, const char16_t* name, int32_t dbType) {
    return MakeParam(t, name, dbType, nullptr, 0, -1);
}
template <class T>
BoundParam* ValueParam(shTransaction* t, const char16_t* name, int32_t dbType, const T& v) {
    // The object's raw bytes are copied, so T must be trivially copyable.
    return MakeParam(t, name, dbType, &v, sizeof v, 0);
}

inline shResultColumn* Col(shTransaction* t, size_t i) {
    return static_cast<shResultColumn*>(shListGetAt(t->resultColumns, i));
}
// Reads up to the first NUL, so value must point at a terminated text.
inline std::u16string TextOf(const shResultColumn* c) { return static_cast<const char16_t*>(c->value); }
template <class T>
T ValueOf(const shResultColumn* c) {
    T v;
    std::memcpy(&v, c->value, sizeof v);
    return v;
}

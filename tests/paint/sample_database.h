// The examples' sample database for the rendering tests: built from
// examples/sample.sql in a temporary folder of its own (the tests run in the
// project folder), and removed with the folder afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadProjectFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder made for the database ("" when it could not be made); the
// database is folder + "/sample.db".
inline std::string BuildSampleDatabase(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((pattern + "/sample.db").c_str(), &db), SQLITE_OK);
    std::string sql = ReadProjectFile("examples/sample.sql");
    EXPECT_FALSE(sql.empty());
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return pattern;
}

// Removes the database, the named files beside it and the folder.
inline void RemoveSampleDatabase(const std::string& folder, std::initializer_list<const char*> others = {}) {
    for (const char* name : others) std::remove((folder + "/" + name).c_str());
    std::remove((folder + "/sample.db").c_str());
    std::remove(folder.c_str());
}

// A database for the source generator's tests: result columns, key columns,
// edit styles and validation rules given by the test, and a record of what
// the generator asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "styles/gen_database.h"

class FakeGenDatabase : public GenDatabase {
public:
    std::vector<DbResultColumn> CurrentColumns() override { return columns; }
    bool DescribeSelect(std::u16string_view sql, std::vector<DbResultColumn>* out, std::u16string* error) override {
        described = std::u16string(sql);
        if (!describeError.empty()) {
            *error = describeError;
            return false;
        }
        *out = columns;
        return true;
    }
    bool DescribeProcedure(int resultSet, std::u16string_view call, std::vector<DbResultColumn>* out,
                           std::u16string* error) override {
        procedureSet = resultSet;
        described = std::u16string(call);
        if (!describeError.empty()) {
            *error = describeError;
            return false;
        }
        *out = columns;
        return true;
    }
    std::vector<std::u16string> KeyColumns(std::u16string_view owner, std::u16string_view table) override {
        keyOwner = std::u16string(owner);
        keyTable = std::u16string(table);
        return keys;
    }
    bool BinaryComparable() override { return binaryComparable; }
    std::u16string UserName() override { return user; }
    const GenEditStyle* EditStyle(std::u16string_view name) override {
        auto it = editStyles.find(std::u16string(name));
        return it != editStyles.end() ? &it->second : nullptr;
    }
    const GenValidationRule* ValidationRule(std::u16string_view key) override {
        auto it = rules.find(std::u16string(key));
        return it != rules.end() ? &it->second : nullptr;
    }

    std::vector<DbResultColumn> columns;
    std::vector<std::u16string> keys;
    std::u16string describeError;
    bool binaryComparable = true;
    std::u16string user;
    std::map<std::u16string, GenEditStyle> editStyles;
    std::map<std::u16string, GenValidationRule> rules;
    // What the generator asked.
    std::u16string described;
    int procedureSet = 0;
    std::u16string keyOwner, keyTable;
};

// A result column of a table: type code and length as the layer gives them.
inline DbResultColumn GenColumn(const char16_t* name, int32_t type, int32_t length = 0, const char16_t* table = u"t") {
    DbResultColumn c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.table = table;
    return c;
}

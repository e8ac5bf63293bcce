// What the report source generator asks of the database: the description
// of a statement's result columns (never running it), a table's key
// columns, and the extended attributes some databases keep (edit styles,
// validation rules, fonts, texts with place holders). One implementation
// works over the transaction layer; tests give their own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/gdi.h"
#include "styles/gen_records.h"

struct shTransaction;

// The data, heading and label fonts a database keeps (heights in report
// units; negative: points).
struct GenFontSet {
    LOGFONTW data;
    LOGFONTW heading;
    LOGFONTW label;
};

class GenDatabase {
public:
    virtual ~GenDatabase() = default;
    // The result columns of the statement the connection described last
    // (the generator was given no source text).
    virtual std::vector<DbResultColumn> CurrentColumns() = 0;
    // Prepares the select without running it and describes its result
    // columns; false with the database's message in *error.
    virtual bool DescribeSelect(std::u16string_view sql, std::vector<DbResultColumn>* out,
                                std::u16string* error) = 0;
    // Declares the procedure call for description (result set number, the
    // call); false with the database's message.
    virtual bool DescribeProcedure(int resultSet, std::u16string_view call, std::vector<DbResultColumn>* out,
                                   std::u16string* error) = 0;
    // The table's primary-key column names in key order (owner as the
    // select qualifies the table, or empty); empty when it has none.
    virtual std::vector<std::u16string> KeyColumns(std::u16string_view owner, std::u16string_view table) = 0;
    // Whether binary values may be compared in a where clause.
    virtual bool BinaryComparable() = 0;
    // The tables the select's FROM clause names: {schema or empty, name}.
    virtual std::vector<std::pair<std::u16string, std::u16string>> SelectTables(std::u16string_view sql);
    // The connection's user; a table of another owner is written qualified.
    virtual std::u16string UserName() { return {}; }
    // Extended attributes; none unless the database keeps them.
    virtual const GenEditStyle* EditStyle(std::u16string_view) { return nullptr; }
    virtual const GenValidationRule* ValidationRule(std::u16string_view) { return nullptr; }
    virtual const GenFontSet* Fonts() { return nullptr; }
    // A heading or tag text with its place holders filled.
    virtual std::u16string ExpandText(std::u16string_view text) { return std::u16string(text); }
};

// The generator's view of a transaction of the transaction layer. The
// connection stays the caller's.
class TransactionGenDatabase : public GenDatabase {
public:
    explicit TransactionGenDatabase(shTransaction* transaction) : t_(transaction) {}
    std::vector<DbResultColumn> CurrentColumns() override;
    bool DescribeSelect(std::u16string_view sql, std::vector<DbResultColumn>* out, std::u16string* error) override;
    bool DescribeProcedure(int resultSet, std::u16string_view call, std::vector<DbResultColumn>* out,
                           std::u16string* error) override;
    std::vector<std::u16string> KeyColumns(std::u16string_view owner, std::u16string_view table) override;
    bool BinaryComparable() override;

private:
    shTransaction* t_;
};

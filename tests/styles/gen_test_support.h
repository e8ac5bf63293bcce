// Shared steps of the source generator's tests: generating over a database
// with the generator's fixed metrics, cutting one element out of the text,
// and reading a compiled report's table columns back.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "definition/syntax_fixture.h"
#include "platform/shr/pool.h"
#include "styles/gen_entries.h"
#include "styles/gen_measure.h"

// The release line and report element of the default style (report units,
// the generator's fixed metrics).
inline const std::string kGenDefaultHead =
    "release 10.5;\r\n"
    "lorvantine(units=0 timer_interval=0 color=1073741824 processing=0 print.margin.bottom=96 "
    "print.margin.left=110 print.margin.right=110 print.margin.top=96 print.preview.buttons=no )\r\n";
// The validation of a column of binary data written as hexadecimal digits.
inline const std::string kGenBinaryValidation =
    "validation=\"isnull(gettext()) or len(gettext()) = 0 or (match(gettext(), "
    "~\"^0[xX][0-9a-fA-F]+[0-9a-fA-F]+$~\") and mod(len(gettext()), 2) = 0)\" validationmsg=\"'Item ~~'' +  "
    "gettext()  + '~~' must be binary hexadecimal data.'\"";

struct GenOutcome {
    bool ok = false;
    std::u16string text;
    std::u16string error;
};

inline GenOutcome GenerateSql(GenDatabase* database, const char16_t* select, const char16_t* style = nullptr,
                              std::vector<GenArgument> arguments = {}) {
    GenRequest r;
    r.database = database;
    if (select != nullptr) r.source = std::u16string(select);
    if (style != nullptr) r.style = std::u16string(style);
    r.arguments = std::move(arguments);
    r.measure = &FixedGenMeasure();
    GenOutcome out;
    out.ok = GenerateFromSQL(r, &out.text, &out.error);
    return out;
}

// A description entry: database name (also its alias), type and length.
inline ResultSetDescEntry GenDescEntry(const char16_t* dbName, uint8_t type, int32_t length = 10) {
    ResultSetDescEntry e;
    e.dbName = dbName;
    e.dbAlias = dbName;
    e.type = type;
    e.length = length;
    return e;
}

inline GenOutcome GenerateDesc(ResultSetDescription* d, const char16_t* source, const char16_t* style = nullptr,
                               std::vector<GenArgument> arguments = {}) {
    GenRequest r;
    r.description = d;
    if (source != nullptr) r.source = std::u16string(source);
    if (style != nullptr) r.style = std::u16string(style);
    r.arguments = std::move(arguments);
    r.measure = &FixedGenMeasure();
    GenOutcome out;
    out.ok = GenerateFromDesc(r, &out.text, &out.error);
    return out;
}

// The text from "\r\n" + start up to the next "\r\n" + next (or the end).
inline std::string GenElement(const std::u16string& text, const char16_t* start, const char16_t* next) {
    size_t at = text.starts_with(start) ? size_t(0) - 2 : text.find(std::u16string(u"\r\n") + start);
    if (at == std::u16string::npos) return "(no element)";
    size_t end = text.find(std::u16string(u"\r\n") + next, at + 2);
    return text16::ToUtf8(text.substr(at + 2, end == std::u16string::npos ? std::u16string::npos : end - at - 2));
}

// The value of attr="..." (attr='...', attr=value) in each element of a
// kind, in order; "-" where the element has none.
inline std::vector<std::string> GenValues(const std::u16string& text, const std::string& element,
                                          const std::string& attr) {
    std::vector<std::string> out;
    std::string s = text16::ToUtf8(text);
    std::regex line("(^|\r\n|\\))" + element + "\\(([^\r]*)");
    std::regex value("(^|[ (])" + attr + "=[\"']?([^\"' )]*)");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), line); it != std::sregex_iterator(); ++it) {
        std::string body = (*it)[2];
        std::smatch m;
        out.push_back(std::regex_search(body, m, value) ? m[2].str() : "-");
    }
    return out;
}

// The compiled report's table columns: name and database name.
struct GenTableColumn {
    std::u16string name;
    std::u16string dbName;
    bool operator==(const GenTableColumn&) const = default;
};
inline std::vector<GenTableColumn> GenTableColumns(const Compiled& report) {
    std::vector<GenTableColumn> out;
    const TableData* t = report.instance != nullptr ? report.instance->tableData : nullptr;
    for (int16_t i = 1; t != nullptr && i < t->slotCount; ++i)
        out.push_back({t->columns[i].name != nullptr ? t->columns[i].name : u"",
                       t->columns[i].dbName != nullptr ? t->columns[i].dbName : u""});
    return out;
}

// The answer of a Describe request on a compiled report.
inline std::string GenDescribe(const Compiled& report, const char16_t* request) {
    char16_t* answer = DescribeInstance(report.instance, request);
    std::string out = answer != nullptr ? text16::ToUtf8(answer) : "(null)";
    if (answer != nullptr) shPoolFree(report.instance->pool, answer);
    return out;
}

// A table whose names hold a quote, a tilde, a line end and text that reads
// like more attributes.
inline constexpr char16_t kHostileTable[] =
    u"CREATE TABLE \"od\"\"d~t\" (\"a\"\"b\" INTEGER PRIMARY KEY, \"c~d\" TEXT, \"e\nf\" VARCHAR(5), "
    u"\"g) name=h\" DATE)";
// The report generated for all of that table compiles to the same
// database names (under cleaned report names) and the same update table.
inline void ExpectHostileNamesReadBack(GenDatabase* database) {
    GenOutcome g = GenerateSql(database, u"SELECT * FROM \"od\"\"d~t\"");
    ASSERT_TRUE(g.ok) << text16::ToUtf8(g.error);
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << text16::ToUtf8(g.text);
    EXPECT_EQ(GenTableColumns(report), (std::vector<GenTableColumn>{
                                           {u"a_b", u"od\"d~t.a\"b"},
                                           {u"c_d", u"od\"d~t.c~d"},
                                           {u"e_f", u"od\"d~t.e\nf"},
                                           {u"g__name_h", u"od\"d~t.g) name=h"},
                                       }));
    EXPECT_EQ(text16::ToUtf8(report.instance->tableData->updateTable), "od\"d~t");
}

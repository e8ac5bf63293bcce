// Nullability over PostgreSQL: the catalog's NOT NULL reaches the described
// result columns (not through an outer join or a union, never for an
// expression), and an XML export with nulls in a number, a date and a text
// is valid against the schema written beside it, whose NOT NULL columns are
// not nillable.
#include "pg_fixture.h"

#include "data/retrieve.h"
#include "xml/xml_save_as.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using XmlNullsPg = PgTest;

// Describes the statement without running it and returns one character per result column in select
// order, "1" where notNull is set. A describe that yields no columns gives a shorter string, so
// the comparison with the expected flags fails.
std::string NotNullFlags(shTransaction* t, const char16_t* sql) {
    shDbPrepare(t, sql, 0);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    shList* list = nullptr;
    shDbDescribeOnly(t, &list);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    std::string flags;
    for (void* v = shListFirst(list); list != nullptr && !shListAtEnd(list); v = shListNext(list))
        flags += static_cast<shResultColumn*>(v)->notNull ? "1" : "0";
    return flags;
}

// What xmllint prints for an XPath over the file.
std::string XPath(const std::string& path, const std::string& expression) {
    // The command goes through the shell with both parts in single quotes, so neither may contain
    // a single quote; string literals inside the XPath must use double quotes. The --nonet option
    // keeps xmllint from fetching anything over the network.
    std::string command = "xmllint --nonet --xpath '" + expression + "' '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<error>";
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    // xmllint ends its output with a newline; dropping it lets the result compare equal to a bare
    // value such as "true".
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST_F(XmlNullsPg, NotNullComesFromTheCatalog) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE emp (id integer NOT NULL, name text NOT NULL, pay numeric, dept integer)");
    Exec(t, u"CREATE TABLE dept (id integer NOT NULL, title text NOT NULL)");
    // Both source columns are NOT NULL in their tables, but PostgreSQL's catalog records no such
    // constraint on the columns of a view, so selecting from staff gives "00" where the same join
    // written out gives "11".
    Exec(t, u"CREATE VIEW staff AS SELECT e.id, d.title FROM emp e JOIN dept d ON d.id = e.dept");
    const struct {
        const char16_t* sql;
        const char* flags;
    } cases[] = {
        {u"SELECT id, name, pay FROM emp", "110"},
        {u"SELECT e.name, d.title FROM emp e JOIN dept d ON d.id = e.dept", "11"},
        {u"SELECT e.name, d.title FROM emp e LEFT JOIN dept d ON d.id = e.dept", "00"},
        {u"SELECT name FROM emp UNION SELECT title FROM dept", "0"},
        {u"SELECT id, title FROM staff", "00"},
        {u"SELECT name || '', 1 FROM emp", "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.sql));
        EXPECT_EQ(NotNullFlags(t, c.sql), c.flags);
    }
}

TEST_F(XmlNullsPg, ExportWithNullsValidatesAgainstItsSchema) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE t (id integer NOT NULL, name text NOT NULL, amount double precision, born date)");
    // Row 2 is null in exactly the two nullable columns, which is where the count of 2 below comes
    // from.
    Exec(t, u"INSERT INTO t VALUES (1, 'Anna', 12.5, '1970-01-02'), (2, 'Bo', NULL, NULL)");
    const std::string source =
        "release 10;\n"
        "lorvantine(units=1 processing=0)\n"
        "detail(height=20)\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n"
        " column=(type=char(20) name=name dbname=\"t.name\")\n"
        " column=(type=number name=amount dbname=\"t.amount\")\n"
        " column=(type=date name=born dbname=\"t.born\")\n"
        " retrieve=\"SELECT id, name, amount, born FROM t ORDER BY id\")\n"
        "export.xml(metadatatype=1 savemetadata=1)\n";
    LXHostContext host{};
    host.noUserPrompts = 1;
    LXInstance* report = ReportOnDatabase(source, "postgresql:" + conninfo, &host);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    // Only the XML path is passed to the save; the schema is looked for under the same base name
    // with the extension xsd.
    const std::string xml = text16::ToUtf8(Path(u"rows.xml")), xsd = text16::ToUtf8(Path(u"rows.xsd"));
    EXPECT_EQ(SaveAsXML(report, text16::FromUtf8(xml)), 1);
    lxDestroyInstance(report);
    // XPath's string() of a missing attribute is empty, so "" means that nillable is not written,
    // which XML Schema reads as false.
    EXPECT_EQ(XPath(xsd, "string(/*/*[@name=\"id\"]/@nillable)"), "");
    EXPECT_EQ(XPath(xsd, "string(/*/*[@name=\"name\"]/@nillable)"), "");
    EXPECT_EQ(XPath(xsd, "string(/*/*[@name=\"amount\"]/@nillable)"), "true");
    EXPECT_EQ(XPath(xsd, "string(/*/*[@name=\"born\"]/@nillable)"), "true");
    // Matching on local-name() finds the nil attribute without binding its namespace prefix, which
    // the xmllint command line gives no way to do here.
    EXPECT_EQ(XPath(xml, "count(/rows/rows_row[2]/*[@*[local-name()=\"nil\"]=\"true\"])"), "2");
    // The output is discarded because the exit status alone decides: xmllint returns 0 when the
    // document is valid against the schema.
    const std::string command = "xmllint --nonet --noout --schema '" + xsd + "' '" + xml + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

// The plain-text renderer: lines of fields with their separator, quote and
// line end; header bands with a field for every column; line breaks inside
// values; cells that start on the same slot; hidden objects; and a write
// that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/items.h"
#include "platform/shr/text16.h"
#include "xml/plain_text_renderer.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::Report;
using xml_test::TempFile;

// Pixels: one grid column is 12 pixels, one grid row 16. The header's
// second text starts a column right of the detail's second column, so the
// header line has an empty field between its two texts; the hidden column
// is left out.
const char kReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "header(height=20)\n"
    "detail(height=20)\n"
    "table(column=(type=char(20) name=a dbname=\"t.a\")\n"
    " column=(type=char(20) name=b dbname=\"t.b\")\n"
    " column=(type=char(20) name=c dbname=\"t.c\"))\n"
    "text(band=header name=h1 text=\"First\" x=\"0\" y=\"2\" height=\"14\" width=\"96\")\n"
    "text(band=header name=h2 text=\"Second\" x=\"144\" y=\"2\" height=\"14\" width=\"48\")\n"
    "column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"96\")\n"
    "column(band=detail id=2 x=\"96\" y=\"2\" height=\"14\" width=\"48\")\n"
    "column(band=detail id=3 x=\"200\" y=\"2\" height=\"14\" width=\"48\" visible=\"0\")\n"
    "data(\"x\", \"1\", \"h\", \"y\", \"2\", \"h\")\n";

std::string Save(LXInstance* instance, const char16_t* separator, const char16_t* quote, const char16_t* lineEnd,
                 int32_t keep = 0) {
    TempFile file("out.txt");
    EXPECT_EQ(SaveAsPlainText(instance, text16::FromUtf8(file.path), separator, quote, lineEnd, keep, 4), 1);
    return ReadFile(file.path);
}

TEST(PlainText, LinesOfFieldsWithTheirTexts) {
    Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    const struct {
        const char16_t* separator;
        const char16_t* quote;
        const char16_t* lineEnd;
        const char* text;
    } cases[] = {
        {u"\t", nullptr, u"\r\n", "First\t\tSecond\t\r\nx\t1\t\r\ny\t2\t\r\n"},
        {u",", u"\"", u"\n", "\"First\",\"\",\"Second\",\n\"x\",\"1\",\n\"y\",\"2\",\n"},
        {nullptr, nullptr, nullptr, "FirstSecondx1y2"},
        {u" | ", u"'", nullptr, "'First' | '' | 'Second' | 'x' | '1' | 'y' | '2' | "},
    };
    for (const auto& c : cases) EXPECT_EQ(Save(report.instance, c.separator, c.quote, c.lineEnd), c.text);
}

TEST(PlainText, LineBreaksInValues) {
    Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    const struct {
        const char16_t* value;
        const char* dropped;
    } cases[] = {
        {u"a\r\nb", "a b"}, {u"a\n\rb", "a b"}, {u"a\rb", "a b"},     {u"a\nb", "a b"},
        {u"a\n\nb", "a  b"}, {u"a\r\n\r\nb", "a  b"}, {u"\r\n", " "}, {u"ab", "ab"},
    };
    for (const auto& c : cases) {
        ASSERT_GE(SetItemString(report.instance, bufferPrimary, 1, 1, c.value), 0);
        const std::string dropped = Save(report.instance, u"|", nullptr, u"\n");
        EXPECT_EQ(dropped, "First||Second|\n" + std::string(c.dropped) + "|1|\ny|2|\n") << text16::ToUtf8(c.value);
        const std::string kept = Save(report.instance, u"|", nullptr, u"\n", 1);
        EXPECT_EQ(kept, "First||Second|\n" + text16::ToUtf8(c.value) + "|1|\ny|2|\n");
    }
}

TableCell Cell(int32_t left, int32_t column, int32_t row) {
    TableCell c{};
    c.left = left;
    c.firstColumn = column;
    c.endColumn = column + 1;
    c.firstRow = row;
    c.endRow = row + 1;
    return c;
}

TEST(PlainText, CellsOnTheSameSlotGetColumnsOfTheirOwn) {
    // a and b start in column 1 of row 0, b further left; c in column 2; d
    // alone in row 1 at column 1.
    TableCell a = Cell(15, 1, 0), b = Cell(12, 1, 0), c = Cell(30, 2, 0), d = Cell(14, 1, 1);
    std::vector<TableCell*> cells = {&a, &b, &c, &d};
    int32_t columns = 0, last = 0;
    std::vector<uintptr_t> grid = PlacePlainTextCells(cells, 2, 3, &columns, &last);
    ASSERT_EQ(columns, 7);
    auto slot = [&](int32_t r, int32_t col) { return grid[size_t(r) * size_t(columns) + size_t(col)]; };
    EXPECT_EQ(slot(0, 0), kGridEmptyRow);
    EXPECT_EQ(slot(0, 1), reinterpret_cast<uintptr_t>(&b));
    EXPECT_EQ(slot(0, 2), reinterpret_cast<uintptr_t>(&a));
    EXPECT_EQ(slot(0, 3), reinterpret_cast<uintptr_t>(&c));
    EXPECT_EQ(slot(1, 2), reinterpret_cast<uintptr_t>(&d));  // moved with the inserted column
    EXPECT_EQ(slot(1, 1), 0u);
    EXPECT_EQ(last, 3);
    // The report's cells keep their columns: the next rendering starts over.
    EXPECT_EQ(a.firstColumn, 1);
    EXPECT_EQ(c.firstColumn, 2);

    // A cell further left than the one in column 0 gets a new column 0.
    TableCell e = Cell(20, 0, 0), f = Cell(3, 0, 0);
    std::vector<TableCell*> two = {&e, &f};
    grid = PlacePlainTextCells(two, 1, 2, &columns, &last);
    EXPECT_EQ(grid[0], reinterpret_cast<uintptr_t>(&f));
    EXPECT_EQ(grid[1], reinterpret_cast<uintptr_t>(&e));
    EXPECT_EQ(last, 1);
}

TEST(PlainText, AFailedWriteAnswersMinusOne) {
    Report report(kReport);
    ASSERT_NE(report.instance, nullptr);
    EXPECT_EQ(SaveAsPlainText(report.instance, u"/dev/full", u"\t", nullptr, u"\n", 0, 4), -1);
    EXPECT_EQ(SaveAsPlainText(report.instance, u"/no/such/folder/x.txt", u"\t", nullptr, u"\n", 0, 4), -1);
    EXPECT_FALSE(report.instance->Flag4(kPlainTextOutputFlag));
    // UTF-16 output begins with its mark.
    TempFile file("wide.txt");
    ASSERT_EQ(SaveAsPlainText(report.instance, text16::FromUtf8(file.path), nullptr, nullptr, nullptr, 0, 8), 1);
    EXPECT_EQ(ReadFile(file.path).substr(0, 4), std::string("\xFF\xFE" "F\0", 4));
}

}  // namespace

// The blocks rows are handed to a server in, for a three-row target: tab
// separated text (chart servers begin with an empty line; headings quoted;
// texts quoted, numbers bare) and the RTF table (its rows, cell boundaries
// and the first row's font), with values that would break either format
// kept inside their cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ole/ole_transfer_text.h"

namespace {

std::vector<OleTransferLine> ThreeRows() {
    return {
        {{u"North", false}, {u"12.5", true}},
        {{u"South", false}, {u"-3", true}},
        {{u"East \"Q1\"", false}, {u"0", true}},
    };
}

TEST(OleTransferText, PlainTextLinesForChartsAndHeadings) {
    OleTextOptions chart;
    chart.leadingEmptyLine = true;
    EXPECT_EQ(OleTransferPlainText(ThreeRows(), chart),
              "\r\n\"North\"\t12.5\r\n\"South\"\t-3\r\n\"East \"\"Q1\"\"\"\t0\r\n");
    OleTextOptions headed;
    headed.headings = {u"region", u"sum(amount for group 1)"};
    EXPECT_EQ(OleTransferPlainText(ThreeRows(), headed),
              "\"region\"\t\"sum(amount for group 1)\"\r\n\"North\"\t12.5\r\n\"South\"\t-3\r\n"
              "\"East \"\"Q1\"\"\"\t0\r\n");
    EXPECT_EQ(OleTransferPlainText({{{u"Gr\u00fcn", false}}}, OleTextOptions{}), "\"Gr\xfcn\"\r\n");  // ANSI
    EXPECT_EQ(OleTransferPlainText({}, OleTextOptions{}), "");
}

TEST(OleTransferText, RtfTableRowsAndCells) {
    const std::string rtf = OleTransferRtf(ThreeRows(), 2);
    ASSERT_EQ(rtf.rfind("{\\rtf1\\ansi \\deff4\\deflang1033{\\fonttbl{\\f4\\froman", 0), 0u);
    const size_t rows = rtf.find("\\trowd");
    ASSERT_NE(rows, std::string::npos);
    EXPECT_EQ(rtf.substr(rows),
              "\\trowd \\trgaph108\\trleft-108  \\cellx1157 \\cellx2657 \\pard\\plain \\intbl \\f4\\fs20 "
              "North\\cell 12.5\\cell \\pard \\intbl \\row "
              "\\trowd \\trgaph108\\trleft-108  \\cellx1157 \\cellx2657 \\pard \\intbl "
              "South\\cell -3\\cell \\pard \\intbl \\row "
              "\\trowd \\trgaph108\\trleft-108  \\cellx1157 \\cellx2657 \\pard \\intbl "
              "East \"Q1\"\\cell 0\\cell \\pard \\intbl \\row \\pard \\par }");
    // Braces and backslashes stay text; other characters become \uN?.
    const std::string odd = OleTransferRtf({{{u"a}{\\par b\u20ac", false}}}, 1);
    EXPECT_NE(odd.find("a\\}\\{\\\\par b\\u8364?\\cell "), std::string::npos);
}

}  // namespace

// Graph data files: imports by kind and extension into series and points,
// and saves of the non-null points through the data-format writer and the
// "Save Graph As" dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/text_import.h"
#include "graph/graph_axis.h"
#include "graph/graph_data_files.h"
#include "graph/graph_services.h"
#include "graph_fixture.h"
#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

using graphtest::ChartTest;

class DataFileTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("lv_graph_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        lvResetUi();
        Make(400, 300);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        lvResetUi();
        ChartTest::TearDown();
    }
    std::u16string Path(const char* name) const { return text16::FromUtf8((folder / name).string()); }
    void Write(const char* name, const std::string& bytes) const {
        std::ofstream((folder / name).string(), std::ios::binary) << bytes;
    }
    std::string Read(const std::u16string& path) const {
        std::ifstream in(text16::ToUtf8(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Import(const std::u16string& source, uint16_t kind, int32_t first = 1, int32_t last = 0, int16_t column = 1) {
        GraphImportRequest request{source.c_str(), kind, first, last, column, -1, -1};
        return GraphImportFile(graph, request);
    }
    // "name: category=value ..." of every series, points in order (null
    // points as "-").
    std::string Points() const {
        std::string out;
        for (int32_t s = 1; s <= graph->SeriesCount(); ++s) {
            GraphSeries* series = graph->Series(s);
            out += text16::ToUtf8(series->name.view()) + ":";
            for (int32_t p = 1; p <= series->PointCount(); ++p) {
                GraphDataPoint* point = series->Point(p);
                if (point == nullptr || point->null != 0) {
                    out += " -";
                    continue;
                }
                char16_t x[64] = {}, y[64] = {};
                auto* category = const_cast<GraphValue*>(graph->categories->At(p));
                out += " " + text16::ToUtf8(category != nullptr ? category->Format(x, 64, nullptr) : u"?") + "=" +
                       text16::ToUtf8(point->y->Format(y, 64, nullptr));
            }
            out += "\n";
        }
        return out;
    }
    std::filesystem::path folder;
};

// The reader each kind chooses, and the kinds and names refused before
// anything is read.
TEST_F(DataFileTest, ImportChoosesTheReaderByKindAndExtension) {
    Write("data.CSV", "North,Q1,10\r\nSouth,Q1,20\r\n");
    Write("data.txt", "North\tQ2\t30\n");
    Write("plain", "North,Q3,40\n");
    Write("data.xml", "<rows><r><s>South</s><c>Q2</c><v>50</v></r></rows>");
    struct Case {
        const char* name;
        std::u16string source;
        uint16_t kind;
        int result;
    };
    const Case cases[] = {
        {"upper-case .CSV by extension", Path("data.CSV"), 4, 2},
        {".txt by extension is tab text", Path("data.txt"), 4, 1},
        {"no extension", Path("plain"), 4, graphImportBadExtension},
        {"another extension", Path("data.CSV") + u".bak", 4, graphImportBadExtension},
        {"kind 3", Path("data.CSV"), 3, graphImportBadKind},
        {"the comma bit on a file without extension", Path("plain"), 0x800, 1},
        {"XML", Path("data.xml"), 0x400, 1},
        {"the text itself is tab text", u"South\tQ3\t60\r\n", 2, 1},
        {"a missing file", Path("none.csv"), 0x808, importCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.source, c.kind), c.result);
    }
    // Series in the order they came (the chart sorts ascending by default),
    // categories shared.
    EXPECT_EQ(Points(), "North: Q1=10 Q2=30 Q3=40\nSouth: Q1=20 Q2=50 Q3=60\n");
}

// The ranges: records first..last, three fields from the start column; a
// new series takes its sorted place; a value that is no number stops the
// import with the rows before it kept; the end mark stops it quietly.
TEST_F(DataFileTest, ImportRangesErrorsAndTheEndMark) {
    const std::u16string text = u"id,series,category,value\r\n"
                                u"1,West,Jan,5\r\n"
                                u"2,East,Jan,7\r\n"
                                u"3,East,Feb,9\r\n";
    EXPECT_EQ(Import(text, 0x802, 2, 3, 2), 2);
    EXPECT_EQ(Points(), "East: Jan=7\nWest: Jan=5\n");
    EXPECT_EQ(Import(u"East,Mar,1\r\nEast,Apr,many\r\nEast,May,3\r\n", 0x802), graphImportBadValue);
    EXPECT_EQ(Points(), "East: Jan=7 Mar=1\nWest: Jan=5\n");
    EXPECT_EQ(Import(u"West,Mar,2\r\n\x1A" u"end,x,y\r\nWest,Jun,4\r\n", 0x802), 1);
    EXPECT_EQ(Points(), "East: Jan=7 Mar=1\nWest: Jan=5 Mar=2\n");
    // A series name is cut at 255 characters.
    EXPECT_EQ(Import(std::u16string(300, u'n') + u",Jan,1", 0x802), 1);
    EXPECT_EQ(graph->Series(graph->SeriesCount())->name.view().size(), 255u);
}

// Saved: one row per point, series by series, a null point with its
// category and an empty value; the header row of the axes' parts; the file
// read back by the CSV rules, the null point in its category's place.
TEST_F(DataFileTest, SaveWritesEveryPointANullOneWithoutItsValue) {
    AddSeries(u"Alpha", {1, 2.5, 3});
    AddSeries(u"Beta", {4, 5, 6});
    graph->Series(2)->ClearPoint(2);
    const std::u16string csv = Path("g.csv");
    ASSERT_EQ(GraphSaveAs(graph, csv.c_str(), graphSaveCsv, graphSaveHeaders, 4), 1);
    EXPECT_EQ(Read(csv), "Series,Category,Value\r\nAlpha,A,1\r\nAlpha,B,2.5\r\nAlpha,C,3\r\nBeta,A,4\r\nBeta,B,\r\nBeta,C,6\r\n");
    // Tab text in UTF-16LE (its byte order mark first) without the header
    // row.
    const std::u16string txt = Path("g.txt");
    ASSERT_EQ(GraphSaveAs(graph, txt.c_str(), graphSaveText, 0, 8), 1);
    const std::string bytes = Read(txt);
    EXPECT_EQ(text16::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2)),
              "\xEF\xBB\xBF" "Alpha\tA\t1\r\nAlpha\tB\t2.5\r\nAlpha\tC\t3\r\nBeta\tA\t4\r\nBeta\tB\t\r\nBeta\tC\t6\r\n");
    // XML: an element per column, named after the axes' parts.
    const std::u16string xml = Path("g.xml");
    ASSERT_EQ(GraphSaveAs(graph, xml.c_str(), graphSaveXml, 0, 4), 1);
    EXPECT_NE(Read(xml).find("<row><Series>Beta</Series><Category>C</Category><Value>6</Value></row>"),
              std::string::npos);
    // What the graph saves it imports again.
    GraphModel* saved = graph;
    graph = GraphCreateForObject(nullptr, pool, nullptr, 400, 300);
    EXPECT_EQ(Import(csv, 4, 2), 6);
    EXPECT_EQ(Points(), "Alpha: A=1 B=2.5 C=3\nBeta: A=4 - C=6\n");
    GraphDestroy(graph);
    graph = saved;
}

// A file that cannot be made fails and leaves an older file as it was;
// the clipboard needs no file and no dialog.
TEST_F(DataFileTest, SaveFailuresAndTheClipboard) {
    AddSeries(u"Alpha", {1, 2});
    EXPECT_EQ(GraphSaveAs(graph, Path("missing/g.csv").c_str(), graphSaveCsv, 0, 4), -1);
    Write("old.dbf", "old");
    graph->Series(1)->Point(1)->y = nullptr;  // a point whose value went
    graph->Series(1)->Point(1)->null = 0;
    EXPECT_EQ(GraphSaveAs(graph, Path("old.dbf").c_str(), graphSaveDbase3, 0, 2), -1);
    EXPECT_EQ(Read(Path("old.dbf")), "old");
    graph->Series(1)->ClearPoint(1);
    ASSERT_EQ(GraphSaveAs(graph, u"", graphSaveClipboard, graphSaveHeaders, 8), 1);
    std::u16string text;
    ASSERT_TRUE(shClipboardGetText(&text));
    EXPECT_EQ(text, u"Series\tCategory\tValue\r\nAlpha\tA\t\r\nAlpha\tB\t2\r\n");
    EXPECT_TRUE(lvUiEvents().empty());
}

void TickHeadersAndUtf8(HWND extension, void*) {
    SendDlgItemMessageW(extension, 2002, BM_SETCHECK, BST_CHECKED, 0);
    lvPressButton(extension, 2002);
    HWND list = GetDlgItem(extension, 2003);
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
        if (SendMessageW(list, CB_GETITEMDATA, WPARAM(i), 0) == 4) SendMessageW(list, CB_SETCURSEL, WPARAM(i), 0);
    }
}

// Without a file name the dialog asks: cancelled, nothing is written and
// the answer is 1; otherwise its type, header box and encoding are used.
TEST_F(DataFileTest, SaveWithoutANameAsksInTheDialog) {
    AddSeries(u"Ωmega", {1});
    EXPECT_EQ(GraphSaveAs(graph, nullptr, graphSaveCsv, 0, 8), 1);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].kind, lvUiEvent::SaveFileDialogShown);
    EXPECT_EQ(lvUiEvents()[0].text, u"Save Graph Data As");
    EXPECT_EQ(lvUiEvents()[0].type, 2u);  // Text preselected
    EXPECT_EQ(lvUiEvents()[0].caption.substr(0, 36), u"Excel Spreadsheet (*.xls)\t*.xls\tText");
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    lvSaveFileScript script;
    script.types = {3};
    script.action = TickHeadersAndUtf8;
    script.path = Path("chosen.csv");
    lvScriptSaveFile(script);
    ASSERT_EQ(GraphSaveAs(graph, u"", graphSaveText, 0, 8), 1);
    EXPECT_EQ(Read(Path("chosen.csv")), "Series,Category,Value\r\n\xCE\xA9mega,A,1\r\n");
}

}  // namespace

/*
 * Holds the fixed texts of the graph component and looks them up by number. One function returns a
 * pointer to the stored text, and the other uses it to copy the text into a buffer of the caller,
 * cutting it to fit. The table is constant and needs no setup, so both can be called at any time
 * and in any order. Texts come out exactly as stored: separators such as '|' and placeholders such
 * as '%s' are left for the caller to deal with.
 */
#include "resources/graph_strings.h"

#include <cstdint>

namespace {

// Pairs a number with its text. The id is 16 bits wide, so a new entry must stay at or below
// 65535; the text points to a literal that lasts as long as the program.
struct Entry {
    uint16_t id;
    const char16_t* text;
};

// The entries are not in ascending order (1501 is followed by 1008), so a binary search would not
// work here without sorting them first. Several ids share a text, for instance "(None)" under
// 1008, 1800 and 2100, so a text does not lead back to a single id. Some report entries are
// fragments: 3122 ends with an opening quote and 3123 starts with the closing one. Their leading
// and trailing spaces, quotes and line breaks are part of the text and must survive editing.
const Entry kStrings[] = {
    {1006, u"[General]"},
    // The graph data save dialog: title and file types.
    {1500, u"Save Graph Data As"},
    {1501, u"Excel Spreadsheet (*.xls)|*.xls|Text (*.txt)|*.txt|CSV (*.csv)|*.csv|SYLK (*.slk)|*.slk|"
           u"WKS (*.wks)|*.wks|WK1 (*.wk1)|*.wk1|DIF (*.dif)|*.dif|dBase 2 (*.dbf)|*.dbf|dBase 3 (*.dbf)|*.dbf|"
           u"SQL (*.sql)|*.sql|Excel5 (*.xls)|*.xls|XML (*.xml)|*.xml|"
           u"Excel8 (97 / 2000 / XP / 2003) (*.xls)|*.xls|Excel Workbook (*.xlsx)|*.xlsx|"},
    {1008, u"(None)"},
    {1009, u"#,##0"},
    // The property sheet: the expression dialog's title request and the
    // hints after an entry that is no valid value.
    {1013, u"lorvantine.message.title='Graph Expression for "},
    {1201, u"Gap must be a whole percentage."},
    {1202, u"Overlap must be a whole percentage."},
    {1203, u"Depth must be a whole number between 10 and 500."},
    {1205, u"Minimum Value must be a valid value less than Maximum Value."},
    {1206, u"Maximum Value must be a valid value greater than Minimum Value."},
    // Graph parts (hit-test codes; 50-53 at 1612-1615).
    {1600, u"Graph"},
    {1601, u"Series"},
    {1602, u"Item"},
    {1603, u"Category"},
    {1604, u"Title"},
    {1605, u"Series Label"},
    {1606, u"Category Label"},
    {1607, u"Value Label"},
    {1608, u"Legend"},
    {1609, u"Series Axis"},
    {1610, u"Category Axis"},
    {1611, u"Value Axis"},
    {1612, u"Display Definition"},
    {1613, u"Owner"},
    {1614, u"None"},
    {1615, u"Invalid"},
    // Tick placements, scale types, display modes, legend locations.
    {1800, u"(None)"},
    {1801, u"Inside"},
    {1802, u"Outside"},
    {1803, u"Straddle"},
    {1900, u"Linear"},
    {1901, u"Log 10"},
    {1902, u"Log e"},
    {2000, u"Actual"},
    {2001, u"Cumulative"},
    {2002, u"Percentage"},
    {2003, u"Cum Percent"},
    {2100, u"(None)"},
    {2101, u"Left"},
    {2102, u"Right"},
    {2103, u"Top"},
    {2104, u"Bottom"},
    // Graph types.
    {2400, u"Area"},
    {2401, u"Bar"},
    {2402, u"3D Bar"},
    {2403, u"Bar with 3D Objects"},
    {2404, u"Stacked Bar"},
    {2405, u"Stacked Bar with 3D Objects"},
    {2406, u"Column"},
    {2407, u"3D Column"},
    {2408, u"Column with 3D Objects"},
    {2409, u"Stacked Column"},
    {2410, u"Stacked Column with 3D Objects"},
    {2411, u"Line"},
    {2412, u"Pie"},
    {2413, u"Scatter"},
    {2414, u"3D Pie"},
    {2415, u"3D Area"},
    {2416, u"3D Line"},
    {2417, u"Invalid"},
    // Symbol bitmaps, sort orders, value types, time units, font styles.
    {2501, u"BGRHOLBX"},
    {2502, u"BGRSOLX"},
    {2503, u"BGRSOLST"},
    {2504, u"BGRHOLUP"},
    {2505, u"BGRHOLDN"},
    {2506, u"BGRHOLCR"},
    {2507, u"BGRHOLDM"},
    {2508, u"BGRSOLBX"},
    {2509, u"BGRSOLDN"},
    {2510, u"BGRSOLUP"},
    {2511, u"BGRSOLDM"},
    {2512, u"BGRSOLCR"},
    {2513, u"BGRSOLPL"},
    {2600, u"Unsorted"},
    {2601, u"Ascending"},
    {2602, u"Descending"},
    {2701, u"String"},
    {2702, u"Number"},
    {2703, u"DateTime"},
    {2704, u"Date"},
    {2705, u"Time"},
    {2800, u"Default"},
    {2801, u"Years"},
    {2802, u"Months"},
    {2803, u"Days"},
    {2804, u"Hours"},
    {2805, u"Minutes"},
    {2806, u"Seconds"},
    {2807, u"Microseconds"},
    {2808, u"Units"},
    {2809, u"Default"},
    {2900, u"Normal"},
    {2901, u"Italic"},
    {2902, u"Bold"},
    {2903, u"Bold Italic"},
    // The source of the hidden text report: the report and its bands, a
    // column, a display field.
    {3101, u"release 3;\n"},
    {3102, u"lorvantine(units=0 timer_interval=0 color=1073741824 processing=0 "},
    {3103, u"print.documentname=\"\" print.orientation = 0 "},
    {3104, u"print.margin.left = 107 print.margin.right = 107 "},
    {3105, u"print.margin.top = 97 print.margin.bottom = 97 "},
    {3106, u"print.paper.source = 0 print.paper.size = 0 print.prompt=no )\n "},
    {3107, u"header(height=1 color=\"536870912\") \n"},
    {3108, u"summary(height=4 color=\"536870912\") \n"},
    {3109, u"footer(height=1 color=\"536870912\") \n"},
    {3110, u"detail(height=10 color=\"536870912\")\n table( "},
    {3111, u" ) "},
    {3120, u"\n column=(type="},
    {3121, u" name="},
    {3122, u" dbname=\""},
    {3123, u"\" ) "},
    {3201, u"\n compute(band=detail color=\"0\" alignment=\"0\" border=\"0\" x=\"1835\" y=\"35\" height=\"52\" "
           u"width=\"175\""},
    {3202, u" format=\""},
    {3203, u"  font.face=\"Tahoma\" font.height=\"-8\" font.weight=\"400\" font.family=\"2\" font.pitch=\"2\""},
    {3204, u" font.charset=\"0\" background.mode=\"2\" background.color=\"16777215\") "},
    {3208, u"\" expression=\""},
    {3209, u"\" name="},
    // Columns and display fields of the hidden text report.
    {3301, u"title"},
    {3302, u"seriesaxislabel"},
    {3303, u"categoryaxislabel"},
    {3304, u"valuesaxislabel"},
    {3305, u"series"},
    {3306, u"category"},
    {3307, u"value"},
    {3308, u"sumforgraph"},
    {3309, u"sumforseries"},
    {3310, u"sumforcategory"},
    {3311, u"percentofgraph"},
    {3312, u"percentofseries"},
    {3313, u"percentofcategory"},
    {3314, u"seriespercentofgraph"},
    {3315, u"categorypercentofgraph"},
    {3316, u"seriescount"},
    {3317, u"categorycount"},
    {3318, u"graphtype"},
    {3319, u"seriesnumber"},
    {3320, u"categorynumber"},
    {3321, u"displaytitle"},
    {3322, u"displayseriesLabel"},
    {3323, u"displaycategoryLabel"},
    {3324, u"displayvaluesLabel"},
    {3325, u"displayseries"},
    {3326, u"displaycategory"},
    {3327, u"displayvalues"},
    {3328, u"displaylegend"},
    {3329, u"displaypie"},
    // Default display expressions of the graph texts.
    {3501, u"title"},
    {3502, u"seriesaxislabel"},
    {3503, u"categoryaxislabel"},
    {3504, u"valuesaxislabel"},
    {3505, u"series"},
    {3506, u"category"},
    {3507, u"value"},
    {3508, u"series"},
    {3509, u"if(seriescount > 1, series,string(percentofseries,\"0.00%\"))"},
    {3510, u"category"},
    // Column types of the hidden text report by value kind, sample series.
    {3601, u"char(255)"},
    {3602, u"number"},
    {3603, u"datetime"},
    {3604, u"date"},
    {3605, u"time"},
    {3606, u"Entry '%s' not valid!"},
    {3607, u"Graph"},
    {3608, u"Series 1"},
    {3609, u"Series 2"},
    {3610, u"Series 3"},
    // Axes and texts.
    {4001, u"Series Axis"},
    {4002, u"Category Axis"},
    {4003, u"Value Axis"},
    {4500, u"Graph"},
    {4501, u"Title"},
    {4502, u"Series Axis Label"},
    {4503, u"Category Axis Label"},
    {4504, u"Value Axis Label"},
    {4505, u"Series Axis Text"},
    {4506, u"Category Axis Text"},
    {4507, u"Value Axis Text"},
    {4508, u"Legend"},
    {4509, u"Pie Graph Labels"},
    // Default format and face of graph texts.
    {5191, u"[General]"},
    {5192, u"Tahoma"},
    // Alignments, rotations and line styles of the graph dialogs.
    {5200, u"Left"},
    {5201, u"Center"},
    {5202, u"Right"},
    {5300, u"(None)"},
    {5301, u"45 Degrees Left"},
    {5302, u"90 Degrees Left"},
    {5303, u"45 Degrees Right"},
    {5304, u"90 Degrees Right"},
    {5700, u"Solid"},
    {5701, u"Dash"},
    {5702, u"Dot"},
    {5703, u"Dash-Dot"},
    {5704, u"Dash-Dot-Dot"},
    {5705, u"(None)"},
};

}  // namespace

// Scans the table from the top and returns the stored text itself, not a copy. The caller must not
// free or change it, and the pointer stays valid for the whole run. An unknown id gives null, so
// the result needs a check before use.
const char16_t* GraphString(unsigned id) {
    for (const Entry& e : kStrings) {
        // The 16-bit id is widened for this comparison and the argument is never narrowed, so
        // 66542 (65536 + 1006) does not match entry 1006. With duplicate ids the earlier entry
        // would win.
        if (e.id == id) return e.text;
    }
    return nullptr;
}

// Copies a text into the caller's buffer and returns the number of char16_t units written, without
// the terminator. The capacity is counted in units, not bytes, and includes the terminator. A text
// that is too long is cut without notice: "Bar" (2401) and "3D Bar" (2402) both return 3 with a
// capacity of 4, the first whole and the second as "3D ". A result of capacity - 1 can therefore
// mean an exact fit or a cut.
size_t GraphLoadString(unsigned id, char16_t* buffer, size_t capacity) {
    // Must come before the first write, since with a capacity of 0 there is no room even for the
    // terminator.
    if (buffer == nullptr || capacity == 0) return 0;
    // Done before the lookup so that an unknown id leaves an empty string in the buffer and not
    // its earlier contents.
    buffer[0] = 0;
    const char16_t* text = GraphString(id);
    if (text == nullptr) return 0;
    size_t n = 0;
    // The + 1 keeps one unit free for the terminator. With a capacity of 4 the loop copies at
    // indexes 0, 1 and 2 and stops at n = 3, because 3 + 1 is not below 4. With a capacity of 1 it
    // copies nothing, and the function returns 0 although the id exists.
    while (text[n] != 0 && n + 1 < capacity) {
        buffer[n] = text[n];
        ++n;
    }
    // Here n is at most capacity - 1, so this write stays inside the buffer, and the result is
    // terminated whether the text fitted or was cut.
    buffer[n] = 0;
    return n;
}

// The criteria report's generated source, the column settings it takes over
// from the main report, and the main report's kept criteria text.
#include "data/criteria_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/syntax_escape.h"
#include "core/window_codes.h"
#include "data/column_props.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/item_store.h"
#include "data/query_mode.h"
#include "data/row_select.h"
#include "data/select_criteria.h"
#include "data/table_data.h"
#include "definition/table_element.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/column_keywords.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

std::u16string Num(long long value) {
    return text16::FromUtf8(std::to_string(value));
}

// "#N." for column N.
std::u16string Ref(int column) {
    return u"#" + Num(column) + u".";
}

std::u16string Quoted(std::u16string_view text) {
    std::u16string out = u"\"";
    EscapeSyntaxText(&out, text);
    out += u'"';
    return out;
}

// The kind test is what makes the cast valid; a slot with no object, or with an object of another
// kind, gives null.
const ColumnDefinition* ColumnObject(const TableData* table, int column) {
    const GobDefinition* g = table->columns[column].object;
    return g != nullptr && g->kind == gobColumn ? static_cast<const ColumnDefinition*>(g) : nullptr;
}

// The style is compared before the bit, so a bit set under another edit style answers false, as
// does an attribute that ColumnStyleBit does not know.
bool StyleBit(const ColumnDefinition* object, int attribute) {
    uint32_t style = 0;
    uint32_t bit = 0;
    bool isCase = false;
    if (!ColumnStyleBit(attribute, &style, &bit, &isCase)) return false;
    return (object->editStyle & colStyleMask) == style && (object->editStyle & bit) != 0;
}

std::u16string YesNo(bool on) {
    return on ? u"yes " : u"no ";
}

std::u16string DescribeText(LXInstance* instance, const char16_t* request) {
    char16_t* answer = DescribeInstance(instance, request);
    std::u16string out = answer != nullptr ? answer : u"";
    if (answer != nullptr) shPoolFree(instance->pool, answer);
    return out;
}

// The number a Describe request answers; false when the answer is none.
bool DescribeNumber(LXInstance* instance, const std::u16string& request, long* value) {
    std::string text = text16::ToUtf8(DescribeText(instance, request.c_str()));
    size_t used = 0;
    try {
        *value = std::stol(text, &used);
    } catch (...) {
        // stol throws when the text has no leading number or one out of range; *value then keeps
        // what it had. Text after the digits is ignored, so "12 x" gives 12.
        return false;
    }
    return used > 0;
}

// The first three entries of a check box's code table, each its data value
// (the part after the entry's last tab), every one followed by "/".
std::u16string CheckboxValues(std::u16string_view values) {
    // The entries On, tab, Y and Off, tab, N give "Y/N/"; an entry without a tab is used whole.
    std::u16string out;
    std::u16string entry;
    int entries = 0;
    auto finish = [&] {
        size_t tab = entry.rfind(u'\t');
        EscapeSyntaxText(&out, tab == std::u16string::npos ? entry : entry.substr(tab + 1));
        out += u'/';
        entry.clear();
        ++entries;
    };
    for (size_t i = 0; i < values.size() && entries < 3; ++i) {
        if (values[i] != u'/') {
            entry += values[i];
        } else if (i + 1 < values.size() && values[i + 1] == u'/') {
            // A doubled slash is one slash within the entry and not its end; the second one is
            // stepped over.
            entry += u'/';
            ++i;
        } else {
            finish();
        }
    }
    if (!entry.empty() && entries < 3) finish();
    return out;
}

// The settings of a shown column that has a column object in the main report.
std::u16string ShownColumnSettings(LXInstance* criteria, const ColumnDesc& desc, const ColumnDefinition* object,
                                   int n) {
    // The result is one run of settings for Modify, each ending in a blank. Choice styles become
    // drop-downs that also take typed text, unless the column is flagged to override its edit
    // style; then they keep the plain edit of the generated source.
    const std::u16string r = Ref(n);
    std::u16string out = r + u"alignment=0 column_" + Num(n) + u"_t.alignment=0 ";
    long value = 0;
    // A narrow column is widened: a generated width of 900 becomes 1000, while 1460 stays.
    if (DescribeNumber(criteria, r + u"width", &value) && value < 1000) out += r + u"width=1000 ";
    const uint32_t style = object->editStyle & colStyleMask;
    const bool override = (object->columnFlags & colFlagCriteriaOverrideEdit) != 0;
    bool markOverride = false;
    // An edit column with a code table is treated as a choice style, so it does not reach the
    // plain edit branch below.
    const bool codeTable = style == colStyleEdit && StyleBit(object, caEditCodeTable);
    if (codeTable || style == colStyleDdlb || style == colStyleCheckbox || style == colStyleRadioButtons) {
        if (!override) {
            out += r + u"ddlb.limit=0 " + r + u"ddlb.allowedit=yes " + r + u"ddlb.case=any ";
            out += r + u"ddlb.autohscroll=yes " + r + u"ddlb.useasborder=no ";
            if (style == colStyleDdlb && StyleBit(object, caDdlbSorted)) out += r + u"ddlb.sorted=yes ";
            bool vscroll = StyleBit(object, caDdlbVScrollBar) || StyleBit(object, caEditVScrollBar);
            out += r + u"ddlb.vscrollbar=" + YesNo(vscroll);
            if (desc.values != nullptr && desc.values[0] != 0) {
                out += r + u"values=\"";
                if (style == colStyleCheckbox) {
                    // A check box's entries are cut to their data values, so the list offers the
                    // values themselves; the other styles copy the table whole.
                    out += CheckboxValues(desc.values);
                } else {
                    EscapeSyntaxText(&out, desc.values);
                }
                out += u"\" ";
            }
        }
    } else if (style == colStyleEdit || style == colStyleEditMask) {
        markOverride = true;
    } else if (style == colStyleDdlx) {
        if (!override) {
            const auto* s = static_cast<const DropDownReportSettings*>(object->styleSettings);
            out += r + u"ddlx.limit=0 " + r + u"ddlx.allowedit=yes " + r + u"ddlx.case=any ";
            out += r + u"ddlx.autohscroll=yes " + r + u"ddlx.useasborder=no " + r + u"ddlx.autoretrieve=yes ";
            // Names from the definition go quoted, so that none can add
            // settings of its own.
            if (s != nullptr && s->dataColumn != nullptr) out += r + u"ddlx.datacolumn=" + Quoted(s->dataColumn) + u" ";
            if (s != nullptr && s->displayColumn != nullptr) {
                out += r + u"ddlx.displaycolumn=" + Quoted(s->displayColumn) + u" ";
            }
            out += r + u"ddlx.hscrollbar=" + YesNo(StyleBit(object, caDdlxHScrollBar));
            out += r + u"ddlx.hsplitscroll=" + YesNo(StyleBit(object, caDdlxHSplitScroll));
            if (s != nullptr && s->name != nullptr) out += r + u"ddlx.name=" + Quoted(s->name) + u" ";
            out += r + u"ddlx.percentwidth=" + Num(s != nullptr ? s->percentWidth : 0) + u" ";
            out += r + u"ddlx.vscrollbar=" + YesNo(StyleBit(object, caDdlxVScrollBar));
        }
    }
    // The flag has two effects: the criterion becomes required, which AcceptCriteriaDialog checks
    // through FindMissingRequiredCriteria, and the header is underlined so that the user can see
    // it.
    if ((object->columnFlags & colFlagCriteriaRequired) != 0) {
        out += r + u"criteria.required=yes column_" + Num(n) + u"_t.font.underline=1 ";
    }
    if (override || markOverride) out += r + u"criteria.override_edit=yes ";
    return out;
}

// Only tabs and line ends (or nothing).
bool OnlyBlanks(std::u16string_view text) {
    // A space does not count as blank, so a criteria text of spaces is kept. Rows of empty fields,
    // made of tabs and line ends alone, count as nothing.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
}

std::u16string ColumnHeader(const ColumnDesc& column) {
    if (column.name != nullptr && column.name[0] != 0) return column.name;
    return column.dbName != nullptr ? column.dbName : u"";
}

// The column's display width in thousandths of an inch.
long ColumnWidth(const ColumnDesc& column) {
    // Type 1 goes by its width less one, held to 4 to 30 characters; other types count as 12. A
    // width of 21 gives 20 characters and 20 * 70 + 60 = 1460, a width of 5 gives 340 and so the
    // least value, 600, and other types give 900.
    long chars = column.type == 1 ? std::clamp<long>(long(column.width) - 1, 4, 30) : 12;
    return std::max<long>(600, chars * 70 + 60);
}

}  // namespace

CriteriaFont CriteriaFontOf(HFONT font) {
    CriteriaFont out;
    if (font == nullptr) return out;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return out;
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW tm{};
    char16_t face[LF_FACESIZE] = {};
    if (GetTextMetricsW(dc, &tm) && GetTextFaceW(dc, LF_FACESIZE, face) > 0) {
        int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        if (dpi <= 0) dpi = 96;
        out.face = face;
        // Points, written negative and rounded to the nearest: at 96 dpi a character height of 11
        // pixels gives (11 * 72 + 48) / 96 = 8, so -8.
        out.height = -int((long(tm.tmHeight - tm.tmInternalLeading) * 72 + dpi / 2) / dpi);
        out.italic = tm.tmItalic != 0 ? 1 : 0;
        out.underline = tm.tmUnderlined != 0 ? 1 : 0;
        out.charset = tm.tmCharSet;
        BYTE pf = tm.tmPitchAndFamily;
        out.pitch = (pf & 0x01) != 0 ? 1 : (pf & 0x02);
        switch (pf & 0xF0) {
        case 0x10: out.family = 1; break;
        case 0x20: out.family = 2; break;
        case 0x30: out.family = 3; break;
        case 0x40: out.family = 4; break;
        case 0x50: out.family = 5; break;
        default: out.family = 0;
        }
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return out;
}

// Makes two passes over the columns: the first writes the table definition, the second a header
// text and an entry column for each. Columns that will be hidden are written too, so column N here
// is column N of the main report; the settings and the kept criteria rely on that numbering. The
// answer is empty without a statement or a table, and InitCriteriaDialog then compiles nothing.
std::u16string GenerateCriteriaSyntax(LXInstance* main, const char16_t* statement, const CriteriaFont& font) {
    const TableData* table = main != nullptr ? main->tableData : nullptr;
    if (statement == nullptr || table == nullptr) return {};
    const long face = long(GetSysColor(COLOR_BTNFACE));
    const long window = long(GetSysColor(COLOR_WINDOW));
    const long text = long(GetSysColor(COLOR_WINDOWTEXT));
    std::u16string fontText = u" font.face=" + Quoted(font.face) + u" font.height=\"" + Num(font.height) +
                              u"\" font.weight=\"" + Num(font.weight) + u"\" font.family=\"" + Num(font.family) +
                              u"\" font.pitch=\"" + Num(font.pitch) + u"\" font.charset=\"" + Num(font.charset) +
                              u"\" font.italic=\"" + Num(font.italic) + u"\" font.underline=\"" +
                              Num(font.underline) + u"\"";
    // Row height: the font's height with a margin, in thousandths of an inch.
    const long rowHeight = std::max<long>(160, long(-font.height) * 1000 / 72 + 60);
    std::u16string out = u"release 10.5;\r\nlorvantine(units=2 processing=1 color=" + Num(face) + u")\r\n";
    // The band is 20 higher than the row, which leaves 10 above and below items placed at y 10. A
    // font height of -8 gives 8 * 1000 / 72 = 111, plus 60 is 171, so the band is 191.
    out += u"header(height=" + Num(rowHeight + 20) + u" color=\"" + Num(face) + u"\")\r\n";
    out += u"summary(height=0)\r\nfooter(height=0)\r\n";
    out += u"detail(height=" + Num(rowHeight + 20) + u")\r\n";
    out += u"table(";
    std::u16string type;
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        type = ColumnTypeSyntax(column);
        if (type.empty()) type = u"type=char(40) ";
        // The database name comes with the column settings.
        out += u"column=(" + type + u"updatewhereclause=yes name=column_" + Num(c) + u" dbname=\"\")\r\n ";
    }
    // The main statement becomes this report's own select; CriteriaReportSelect later adds the
    // criteria to the report's select text.
    out += u"retrieve=" + Quoted(statement) + u")\r\n";
    long x = 10;
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        const long width = ColumnWidth(column);
        const std::u16string place = u" x=\"" + Num(x) + u"\" y=\"10\" height=\"" + Num(rowHeight) +
                                     u"\" width=\"" + Num(width) + u"\"";
        out += u"text(band=header alignment=\"2\" border=\"0\" color=\"" + Num(text) + u"\"" + place +
               u" name=column_" + Num(c) + u"_t text=" + Quoted(ColumnHeader(column)) + fontText +
               u" background.mode=\"1\" background.color=\"" + Num(face) + u"\")\r\n";
        out += u"column(band=detail id=" + Num(c) + u" alignment=\"0\" tabsequence=" + Num(c * 10) +
               u" border=\"0\" color=\"" + Num(text) + u"\"" + place + u" name=column_" + Num(c) +
               u" edit.limit=0 edit.case=any edit.autoselect=yes edit.autohscroll=yes" + fontText +
               u" background.mode=\"2\" background.color=\"" + Num(window) + u"\")\r\n";
        // Leaves 20 units between columns: a first column 900 wide at x 10 puts the second at 930.
        x += width + 20;
    }
    return out;
}

// Goes through the columns both reports have and says for each whether it shows and how it is
// edited. *firstShown becomes the first shown column that has a column object in the main report,
// or stays 0; callers use it to place the current cell.
std::u16string CriteriaSettingsText(LXInstance* main, LXInstance* criteria, bool allColumns, int* firstShown) {
    *firstShown = 0;
    const TableData* table = main != nullptr ? main->tableData : nullptr;
    const TableData* other = criteria != nullptr ? criteria->tableData : nullptr;
    if (table == nullptr || other == nullptr) return {};
    std::u16string out;
    int count = std::min<int>(table->slotCount, other->slotCount);
    for (int n = 1; n < count; ++n) {
        const ColumnDesc& desc = table->columns[n];
        const std::u16string r = Ref(n);
        // The database name may come from a database's own description: it
        // goes escaped inside quotes.
        out += r + u"dbname=" + Quoted(desc.dbName != nullptr ? desc.dbName : u"") + u" ";
        bool shown = allColumns ||
                     ((desc.flags & colFlagCriteriaDialog) != 0 && desc.dbName != nullptr && desc.dbName[0] != 0);
        if (!shown) {
            // Hidden and taken out of the tab order rather than removed, which keeps the numbers
            // of the columns after it.
            out += r + u"visible=0 " + r + u"tabsequence=0 ";
            continue;
        }
        const ColumnDefinition* object = ColumnObject(table, n);
        if (object == nullptr) {
            // With no column object there is no edit style to take over; the column shows as plain
            // edit and does not count for *firstShown.
            out += r + u"criteria.override_edit=yes ";
            continue;
        }
        if (*firstShown == 0) *firstShown = n;
        out += ShownColumnSettings(criteria, desc, object, n);
    }
    return out;
}

// Asks the criteria report itself which columns are drop-downs, so the answer depends on the
// settings it has at the time of the call.
std::u16string CriteriaIndicatorText(LXInstance* criteria, bool named) {
    const TableData* table = criteria != nullptr ? criteria->tableData : nullptr;
    if (table == nullptr) return {};
    const long window = long(GetSysColor(COLOR_WINDOW));
    std::u16string out;
    for (int n = 1; n < table->slotCount; ++n) {
        const std::u16string r = Ref(n);
        std::u16string answer = DescribeText(criteria, (r + u"ddlb.autohscroll " + r + u"ddlx.autohscroll").c_str());
        // Two properties are asked for in one request and come back on two lines; a missing second
        // line counts as "?".
        size_t lf = answer.find(u'\n');
        std::u16string first = answer.substr(0, lf);
        std::u16string second = lf == std::u16string::npos ? u"?" : answer.substr(lf + 1);
        if (first == u"?" && second == u"?") continue;
        long left = 0;
        if (!DescribeNumber(criteria, r + u"x", &left)) continue;
        out += u"create text(band=header color='0' alignment='1' border='0'"
               u" y='20' height='125' width='500' font.face='Wingdings'"
               u" font.height='-8' font.weight='400' font.family='0'"
               u" font.pitch='2' font.charset='2' background.mode='1'";
        // The dialog leaves these texts unnamed; ApplyCriteriaSettings names them,
        // dd_indicator_3_t for column 3.
        if (named) out += u" name=dd_indicator_" + Num(n) + u"_t";
        // The arrow character of the symbol font itself.
        out += u" x='" + Num(left) + u"' text='\u00F2' background.color='" + Num(window) + u"') ";
    }
    return out;
}

shTransaction* CriteriaTransaction(LXInstance* main) {
    DbRunState* run = main != nullptr && main->tableData != nullptr ? main->tableData->dbRun : nullptr;
    if (run == nullptr) return nullptr;
    return run->inUse != nullptr ? run->inUse : run->transaction;
}

const char16_t* KeptCriteriaData(LXInstance* main) {
    return main != nullptr ? main->criteriaData : nullptr;
}

void SetKeptCriteriaData(LXInstance* main, const char16_t* text) {
    if (main == nullptr) return;
    // The old text is freed before the new one is copied, so text must not point into the kept
    // text itself.
    if (main->criteriaData != nullptr) shPoolFree(main->pool, main->criteriaData);
    main->criteriaData = nullptr;
    if (text != nullptr && !OnlyBlanks(text)) main->criteriaData = shPoolStrDup(main->pool, text);
}

int SetCriteriaData(LXInstance* main, LXInstance* criteria) {
    if (main == nullptr || criteria == nullptr) return 0;
    // The rows up to the last one that holds a criterion.
    LXDataBuffer* primary = criteria->tableData != nullptr ? criteria->tableData->primaryBuffer : nullptr;
    char16_t* rows = nullptr;
    if (primary != nullptr) {
        int32_t count = primary->rowCount;
        // The data request goes by rowCount, so the count is lowered to the criteria rows for this
        // one request and put back right after. With 10 rows and criteria in the first 2, two rows
        // are kept.
        primary->rowCount = std::min(count, CountCriteriaRows(criteria));
        rows = DescribeInstance(criteria, u"lorvantine.data");
        primary->rowCount = count;
    }
    SetKeptCriteriaData(main, rows);
    if (rows != nullptr) shPoolFree(criteria->pool, rows);
    return 1;
}

void LoadKeptCriteria(LXInstance* main, LXInstance* criteria) {
    const char16_t* kept = KeptCriteriaData(main);
    TableData* table = criteria != nullptr ? criteria->tableData : nullptr;
    // Nothing is loaded unless the criteria report is already in query mode; callers switch it on
    // first.
    if (kept == nullptr || table == nullptr || !criteria->Flag2(lxFlag2QueryMode)) return;
    // The text's fields go to the columns that the rows text holds (blob
    // and deleted columns have none), row by row from the first criteria row.
    std::vector<int> columns;
    for (int c = 1; c < table->slotCount; ++c) {
        if (table->columns[c].type != itemBlob && (table->columns[c].flags & colFlagDeleted) == 0) columns.push_back(c);
    }
    std::u16string_view text = kept;
    // Rows count from 0 here; row 0 is left alone when the report has a query-sort row.
    int32_t row = criteria->querySort != 0 ? 1 : 0;
    while (!text.empty()) {
        size_t end = text.find_first_of(u"\r\n");
        std::u16string_view line = text.substr(0, end);
        text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end);
        // CR LF is one line end; a lone CR or LF is one too. An empty line fills no cells but
        // still moves on to the next row.
        if (text.size() >= 2 && text[0] == u'\r' && text[1] == u'\n') text.remove_prefix(2);
        else if (!text.empty()) text.remove_prefix(1);
        size_t field = 0;
        // Fields pair with the listed columns by position: "> 5", tab, tab, "x" fills the first
        // and third and leaves the second as it is. Fields beyond the last column are dropped.
        for (size_t start = 0; field < columns.size(); ++field) {
            size_t tab = line.find(u'\t', start);
            std::u16string_view cell = line.substr(start, tab == std::u16string_view::npos ? tab : tab - start);
            if (!cell.empty() && SetCriteriaCell(criteria, columns[field], row, cell) == 0) {
                StoreCriteriaItem(criteria, row, columns[field], cell);
            }
            if (tab == std::u16string_view::npos) break;
            start = tab + 1;
        }
        ++row;
    }
}

std::u16string CriteriaReportSelect(LXInstance* criteria) {
    const TableData* table = criteria != nullptr ? criteria->tableData : nullptr;
    if (table == nullptr || table->selectText == nullptr) return {};
    // The condition goes in first, since ORDER BY follows WHERE in a select.
    return AddOrderByToSelect(criteria, AddWhereToSelect(criteria, table->selectText));
}

// Prepares an existing criteria report much as the dialog prepares its own. Columns without the
// dialog flag are hidden, because allColumns is passed as false. Query mode is switched on before
// LoadKeptCriteria, which would otherwise load nothing. Errors from Modify are freed and do not
// change the answer; 0 means that one of the reports is null.
int ApplyCriteriaSettings(LXInstance* main, LXInstance* criteria) {
    if (main == nullptr || criteria == nullptr) return 0;
    int first = 0;
    std::u16string settings = CriteriaSettingsText(main, criteria, false, &first);
    for (const std::u16string& text : {settings, CriteriaIndicatorText(criteria, true)}) {
        if (text.empty()) continue;
        char16_t* error = ModifyInstance(criteria, text.c_str());
        if (error != nullptr) shPoolFree(criteria->pool, error);
    }
    if (shTransaction* t = CriteriaTransaction(main)) SetTransObject(criteria, t);
    if (char16_t* error = ModifyInstance(criteria, u"lorvantine.querymode=yes")) shPoolFree(criteria->pool, error);
    LoadKeptCriteria(main, criteria);
    if (first > 0) SetRowColumn(criteria, 1, first);
    return 1;
}

// The text data formats: tab-separated text, CSV, DIF, SYLK, SQL
// statements, XML and the tab-separated text put on the clipboard. Lines
// end with CR LF.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/out/data_format.h"
#include "platform/out/data_writer.h"
#include "platform/shr/files.h"
#include "platform/win/clipboard.h"

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// The encoding a text format writes: the requested one, UTF-8 for anything
// that names none.
int TextEncoding(int32_t encoding) {
    return encoding == shEncAnsi || encoding == shEncUtf16LE || encoding == shEncUtf16BE ? encoding : shEncUtf8;
}

// Every quote doubled, the whole in quotes.
void AppendQuoted(std::u16string* line, std::u16string_view text) {
    line->push_back(u'"');
    for (char16_t c : text) {
        if (c == u'"') line->push_back(u'"');
        line->push_back(c);
    }
    line->push_back(u'"');
}

// A format that builds each line and writes it whole.
class LineFormat : public DataFormat {
public:
    bool Begin(const DataSheet& sheet) override {
        sheet_ = &sheet;
        encoding_ = Encoding(sheet.encoding);
        if (!sink_.Open(sheet.fileName)) return false;
        // A head that states the rows waits for their count: what follows
        // it is spooled.
        spooled_ = !sheet.counted && HeadStatesRows();
        return (spooled_ ? sink_.Spool() : sink_.Text(Head(), encoding_)) && Start();
    }
    bool Finish() override {
        return End() && (!spooled_ || sink_.Unspool(Head(), encoding_)) && sink_.Close();
    }
    void Abandon() override { sink_.Discard(); }

protected:
    virtual int Encoding(int32_t requested) const { return TextEncoding(requested); }
    // The file's first lines when they depend on the sheet's rows (its
    // count: written once the rows are, when they are not counted first).
    virtual bool HeadStatesRows() const { return false; }
    virtual std::u16string Head() const { return {}; }
    virtual bool Start() { return true; }
    virtual bool End() { return true; }
    bool Flush() {
        bool ok = sink_.Text(line_, encoding_);
        line_.clear();
        return ok;
    }
    const DataColumn& Column(int c) const { return sheet_->columns[size_t(c)]; }

    const DataSheet* sheet_ = nullptr;
    std::u16string line_;
    std::u16string value_;

private:
    FileSink sink_;
    int encoding_ = shEncUtf8;
    bool spooled_ = false;
};

// CSV: fields separated by commas; a field holding a comma, a quote, CR or
// LF is quoted with its quotes doubled; the header row when asked for.
class CsvFormat final : public LineFormat {
    bool Start() override {
        if (!sheet_->WithHeaders()) return true;
        for (size_t c = 0; c < sheet_->columns.size(); ++c) {
            if (c > 0) line_.push_back(u',');
            Field(sheet_->columns[c].name);
        }
        line_ += kLineEnd;
        return Flush();
    }
    bool Cell(int32_t, int column, const void* value) override {
        if (column > 0) line_.push_back(u',');
        if (!ValueText(Column(column).kind, value, &value_)) return false;
        Field(value_);
        return true;
    }
    bool EndRow(int32_t) override {
        line_ += kLineEnd;
        return line_.size() < 32768 || Flush();
    }
    bool End() override { return Flush(); }
    void Field(std::u16string_view text) {
        for (char16_t c : text) {
            if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
                AppendQuoted(&line_, text);
                return;
            }
        }
        line_ += text;
    }
};

// Tab-separated text: the header names unquoted when asked for, then the
// rows, values separated by TAB; a text that starts with a quote or holds a
// TAB, CR or LF is quoted with its quotes doubled.
class TabTextFormat final : public LineFormat {
    bool Start() override {
        if (!sheet_->WithHeaders()) return true;
        for (size_t c = 0; c < sheet_->columns.size(); ++c) {
            if (c > 0) line_.push_back(u'\t');
            line_ += sheet_->columns[c].name;
        }
        line_ += kLineEnd;
        return Flush();
    }
    bool Cell(int32_t, int column, const void* value) override {
        if (column > 0) line_.push_back(u'\t');
        if (!ValueText(Column(column).kind, value, &value_)) return false;
        shAppendTabField(&line_, value_);
        return true;
    }
    bool EndRow(int32_t) override {
        line_ += kLineEnd;
        return line_.size() < 32768 || Flush();
    }
    bool End() override { return Flush(); }
};

// XML: a "data" element holding one "row" element per row, each with an
// element per column named after the column (characters a name cannot
// hold become "_"; an empty name "col_N"); a value that is none leaves its
// element out. The declaration names the encoding written; UTF-16 starts
// with its byte order mark.
class XmlFormat final : public LineFormat {
    bool Start() override {
        for (size_t c = 0; c < sheet_->columns.size(); ++c) names_.push_back(ElementName(sheet_->columns[c].name, c));
        const int encoding = TextEncoding(sheet_->encoding);
        if (encoding == shEncUtf16LE || encoding == shEncUtf16BE) line_.push_back(char16_t(0xFEFF));
        line_ += u"<?xml version=\"1.0\" encoding=\"";
        line_ += encoding == shEncAnsi ? u"windows-1252" : encoding == shEncUtf8 ? u"UTF-8" : u"UTF-16";
        line_ += u"\"?>\r\n<data>\r\n";
        return Flush();
    }
    bool Cell(int32_t, int column, const void* value) override {
        if (column == 0) line_ += u" <row>";
        if (value == nullptr) return true;
        if (!ValueText(Column(column).kind, value, &value_)) return false;
        const std::u16string& name = names_[size_t(column)];
        line_ += u"<" + name + u">";
        for (char16_t c : value_) {
            switch (c) {
            case u'<': line_ += u"&lt;"; break;
            case u'>': line_ += u"&gt;"; break;
            case u'&': line_ += u"&amp;"; break;
            case u'\r': line_ += u"&#13;"; break;
            default:
                // Control characters other than TAB and LF have no place in XML.
                if (c < 0x20 && c != u'\t' && c != u'\n') return Refuse(u"the text holds a control character, which XML cannot hold");
                line_.push_back(c);
            }
        }
        line_ += u"</" + name + u">";
        return true;
    }
    bool EndRow(int32_t) override {
        line_ += u"</row>\r\n";
        return line_.size() < 32768 || Flush();
    }
    bool End() override {
        line_ += u"</data>\r\n";
        return Flush();
    }
    static std::u16string ElementName(const std::u16string& name, size_t c) {
        if (name.empty()) return u"col_" + AsciiText(std::to_string(c + 1));
        std::u16string out;
        for (char16_t ch : name) {
            const bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_' || ch > 0x7F;
            const bool digit = (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'.';
            out.push_back(letter || (digit && !out.empty()) ? ch : u'_');
        }
        // Names starting with "xml" are reserved.
        if (out.size() >= 3 && (out[0] | 0x20) == u'x' && (out[1] | 0x20) == u'm' && (out[2] | 0x20) == u'l')
            out.insert(0, 1, u'_');
        return out;
    }
    std::vector<std::u16string> names_;
};

// DIF: the header section (table, vectors = columns, tuples = rows), then
// one tuple per row: numbers as "0,value" and "V", texts as "1,0" and the
// quoted text; every row starts with "-1,0" and "BOT", the data ends with
// "-1,0" and "EOS".
class DifFormat final : public LineFormat {
    // The file names no character set; its readers take the ANSI code page
    // unless told otherwise. UTF-8 when asked for.
    int Encoding(int32_t requested) const override { return requested == shEncUtf8 ? shEncUtf8 : shEncAnsi; }
    bool HeadStatesRows() const override { return true; }
    std::u16string Head() const override {
        int32_t tuples = sheet_->rows + (sheet_->WithHeaders() ? 1 : 0);
        return u"TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0," + AsciiText(std::to_string(sheet_->columns.size())) +
               u"\r\n\"\"\r\nTUPLES\r\n0," + AsciiText(std::to_string(tuples)) + u"\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
    }
    bool Start() override {
        if (sheet_->WithHeaders()) {
            line_ += u"-1,0\r\nBOT\r\n";
            for (const DataColumn& column : sheet_->columns) Label(column.name);
        }
        return Flush();
    }
    bool Cell(int32_t, int column, const void* value) override {
        if (column == 0) line_ += u"-1,0\r\nBOT\r\n";
        int kind = Column(column).kind;
        if (!ValueText(kind, value, &value_)) return false;
        if (value != nullptr && (kind == dataKindNumber || kind == dataKindDecimal) && Finite(kind, value)) {
            line_ += u"0," + value_ + u"\r\nV\r\n";
        } else {
            Label(value_);
        }
        return true;
    }
    bool EndRow(int32_t) override { return line_.size() < 32768 || Flush(); }
    bool End() override {
        line_ += u"-1,0\r\nEOS\r\n";
        return Flush();
    }
    void Label(std::u16string_view text) {
        line_ += u"1,0\r\n";
        AppendQuoted(&line_, text);
        line_ += kLineEnd;
    }
};

// SYLK: an ID record, the sheet's bounds, one C record per cell that has a
// value (numbers bare, texts in quotes with ";" doubled; a line break in a
// text becomes a blank, as a record holds one line), and E. The file names
// no character set, so its readers take their system's: written in the
// ANSI code page when asked for (as Windows programs read it), else UTF-8
// (as programs on this system read it); never UTF-16, which no reader takes.
class SylkFormat final : public LineFormat {
    int Encoding(int32_t requested) const override { return requested == shEncAnsi ? shEncAnsi : shEncUtf8; }
    bool HeadStatesRows() const override { return true; }
    std::u16string Head() const override {
        int32_t rows = sheet_->rows + (sheet_->WithHeaders() ? 1 : 0);
        return u"ID;PLorvantine\r\nB;Y" + AsciiText(std::to_string(rows)) + u";X" +
               AsciiText(std::to_string(sheet_->columns.size())) + u"\r\n";
    }
    bool Start() override {
        first_ = sheet_->WithHeaders() ? 2 : 1;
        if (sheet_->WithHeaders()) {
            for (size_t c = 0; c < sheet_->columns.size(); ++c) Record(1, int(c), sheet_->columns[c].name, true);
        }
        return Flush();
    }
    bool Cell(int32_t row, int column, const void* value) override {
        int kind = Column(column).kind;
        if (value == nullptr) return true;
        if (!ValueText(kind, value, &value_)) return false;
        Record(row + first_, column, value_, (kind != dataKindNumber && kind != dataKindDecimal) || !Finite(kind, value));
        return true;
    }
    bool EndRow(int32_t) override { return line_.size() < 32768 || Flush(); }
    bool End() override {
        line_ += u"E\r\n";
        return Flush();
    }
    void Record(int32_t row, int column, std::u16string_view text, bool quoted) {
        line_ += u"C;Y" + AsciiText(std::to_string(row)) + u";X" + AsciiText(std::to_string(column + 1)) + u";K";
        if (quoted) line_.push_back(u'"');
        for (char16_t c : text) {
            if (c == u';') line_.push_back(u';');
            line_.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
        }
        if (quoted) line_.push_back(u'"');
        line_ += kLineEnd;
    }
    int32_t first_ = 1;
};

// SQL: a CREATE TABLE for a table named after the file (its name without
// folder and without anything from the first "."), then one INSERT per row,
// between BEGIN and COMMIT. Names are quoted identifiers, texts literals
// with their quotes doubled; a text holding a NUL character, and a number
// that is not finite, cannot be written.
class SqlFormat final : public LineFormat {
    bool Start() override {
        std::u16string table = TableName(sheet_->fileName);
        line_ = u"BEGIN;\r\nCREATE TABLE ";
        Name(table);
        line_ += u" (";
        std::vector<std::u16string> used;
        for (size_t c = 0; c < sheet_->columns.size(); ++c) {
            const DataColumn& column = sheet_->columns[c];
            std::u16string name = column.name.empty() ? u"col_" + AsciiText(std::to_string(c + 1)) : column.name;
            // Two columns of one name would refuse the table.
            std::u16string unique = name;
            for (int n = 2; std::find(used.begin(), used.end(), unique) != used.end(); ++n) {
                unique = name + u"_" + AsciiText(std::to_string(n));
            }
            used.push_back(unique);
            if (c > 0) line_ += u", ";
            Name(unique);
            line_.push_back(u' ');
            line_ += TypeName(column);
        }
        line_ += u");\r\n";
        insert_ = u"INSERT INTO ";
        std::swap(insert_, line_);
        Name(table);
        line_ += u" VALUES (";
        std::swap(insert_, line_);
        return Flush();
    }
    bool Cell(int32_t, int column, const void* value) override {
        line_ += column == 0 ? insert_ : u", ";
        if (value == nullptr) {
            line_ += u"NULL";
            return true;
        }
        int kind = Column(column).kind;
        if (kind == dataKindText || kind == dataKindDateTime || kind == dataKindDate || kind == dataKindTime) {
            return Literal(static_cast<const char16_t*>(value));
        }
        if (!ValueText(kind, value, &value_)) return false;
        // SQL has no literal for a number that is not finite.
        if (!Finite(kind, value)) return Refuse(u"the number " + value_ + u" has no SQL literal");
        line_ += value_;
        return true;
    }
    bool EndRow(int32_t) override {
        line_ += u");\r\n";
        return line_.size() < 32768 || Flush();
    }
    bool End() override {
        line_ += u"COMMIT;\r\n";
        return Flush();
    }
    bool Literal(const char16_t* text) {
        line_.push_back(u'\'');
        for (const char16_t* p = text; *p != 0; ++p) {
            // The mark a NUL byte of a database value stands as.
            if (*p == 0xDC00) return Refuse(u"the text holds a NUL character, which SQL text cannot hold");
            if (*p == u'\'') line_.push_back(u'\'');
            line_.push_back(*p);
        }
        line_.push_back(u'\'');
        return true;
    }
    void Name(std::u16string_view name) {
        line_.push_back(u'"');
        for (char16_t c : name) {
            if (c == u'"') line_.push_back(u'"');
            line_.push_back(c == 0 ? u' ' : c);
        }
        line_.push_back(u'"');
    }
    static std::u16string TypeName(const DataColumn& column) {
        switch (column.kind) {
        case dataKindText:
            return u"VARCHAR(" + AsciiText(std::to_string(column.width > 0 ? column.width : 1)) + u")";
        case dataKindNumber: return u"DOUBLE PRECISION";
        case dataKindDateTime: return u"TIMESTAMP";
        case dataKindDate: return u"DATE";
        case dataKindTime: return u"TIME";
        default: return u"NUMERIC";
        }
    }
    static std::u16string TableName(const std::u16string& file) {
        size_t slash = file.find_last_of(u"/\\");
        std::u16string name = slash == std::u16string::npos ? file : file.substr(slash + 1);
        name = name.substr(0, name.find(u'.'));
        return name.empty() ? u"data" : name;
    }
    std::u16string insert_;
};

// The rows as tab-separated text on the clipboard: a text starting with a
// quote or holding a TAB, CR or LF is quoted with its quotes doubled;
// header names go unquoted.
class ClipboardFormat final : public DataFormat {
public:
    bool Begin(const DataSheet& sheet) override {
        sheet_ = &sheet;
        if (!sheet.WithHeaders()) return true;
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            text_ += sheet.columns[c].name;
            text_ += c + 1 < sheet.columns.size() ? std::u16string_view(u"\t") : kLineEnd;
        }
        return true;
    }
    bool Cell(int32_t, int column, const void* value) override {
        if (!ValueText(sheet_->columns[size_t(column)].kind, value, &value_)) return false;
        shAppendTabField(&text_, value_);
        text_ += size_t(column) + 1 < sheet_->columns.size() ? std::u16string_view(u"\t") : kLineEnd;
        return true;
    }
    bool Finish() override { return shClipboardSetText(text_); }
    void Abandon() override {}

private:
    const DataSheet* sheet_ = nullptr;
    std::u16string text_;
    std::u16string value_;
};

}  // namespace

void shAppendTabField(std::u16string* line, std::u16string_view text) {
    if (!text.empty() && (text[0] == u'"' || text.find_first_of(u"\t\r\n") != std::u16string_view::npos)) {
        AppendQuoted(line, text);
    } else {
        *line += text;
    }
}

std::unique_ptr<DataFormat> NewTabTextFormat() { return std::make_unique<TabTextFormat>(); }
std::unique_ptr<DataFormat> NewXmlFormat() { return std::make_unique<XmlFormat>(); }
std::unique_ptr<DataFormat> NewCsvFormat() { return std::make_unique<CsvFormat>(); }
std::unique_ptr<DataFormat> NewDifFormat() { return std::make_unique<DifFormat>(); }
std::unique_ptr<DataFormat> NewSqlFormat() { return std::make_unique<SqlFormat>(); }
std::unique_ptr<DataFormat> NewClipboardFormat() { return std::make_unique<ClipboardFormat>(); }

std::unique_ptr<DataFormat> NewSylkFormat() { return std::make_unique<SylkFormat>(); }

// The tab-separated text writer (save-as type 2): the header names unquoted
// when asked for, then every primary row, values separated by TAB and rows
// ended by CR LF. A text that starts with a quotation mark or holds a TAB,
// CR or LF is quoted, its quotation marks doubled; a null value is empty.
#include "core/instance.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "files/save_as.h"
#include "platform/out/data_writer.h"
#include "platform/shr/files.h"

namespace {

// The output encoding: the one asked for, UTF-8 when none is.
int OutputEncoding(int32_t encoding) {
    return encoding == shEncAnsi || encoding == shEncUtf16LE || encoding == shEncUtf16BE ? encoding : shEncUtf8;
}

void Write(shFile* file, std::u16string* line, int encoding) {
    if (shFileWriteEncoded(file, *line, encoding) != line->size() * 2) throw LXSaveAsWriteException();
    line->clear();
}

}  // namespace

int32_t RenderTextData(SaveAsOptions& options) {
    return RunEngineWriter(options, [&](shFile** file) {
        int32_t n = options.BuildColumnMap();
        int32_t rows = GetRowCount(options.instance->tableData, bufferPrimary);
        *file = shFileOpenWrite(options.fileName);
        if (*file == nullptr) throw LXSaveAsOpenException();
        int encoding = OutputEncoding(options.encoding);
        const bool ansi = encoding == shEncAnsi;
        std::vector<int> kinds;
        std::u16string line;
        for (int32_t i = 0; i < n; ++i) {
            options.SelectColumn(i);
            kinds.push_back(options.kind);
            if ((options.flags & saveWithHeaders) != 0) {
                if (ansi) options.CountAnsiLoss(options.headerName, -1, i);
                line += options.headerName;
                line += i + 1 < n ? u"\t" : u"\r\n";
            }
        }
        std::u16string text;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t i = 0; i < n; ++i) {
                options.FetchValue(r, i);
                int kind = kinds[size_t(i)];
                if (kind < dataKindText || kind > dataKindDecimal) throw LXSaveAsColumnException();
                if (!shDataValueText(kind, options.value, &text)) throw LXSaveAsColumnException();
                if (kind == dataKindText) {
                    if (ansi) options.CountAnsiLoss(text, r, i);
                    shAppendTabField(&line, text);
                } else {
                    line += text;
                }
                line += i + 1 < n ? u"\t" : u"\r\n";
                options.ReleaseValue();
            }
            if (line.size() >= 32768) Write(*file, &line, encoding);
        }
        Write(*file, &line, encoding);
        return rows;
    });
}

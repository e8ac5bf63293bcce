// The posted context of generated pages.
#include "web/page_context.h"

#include <cstdio>
#include <cstring>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/changed_rows.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "web/web_gen_args.h"

namespace {

// Meant for short numeric text: the result is cut to 95 characters, and each byte becomes one
// UTF-16 unit.
template <typename... Args>
std::u16string Format(const char* format, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    std::u16string out;
    // The cast through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // code unit.
    for (const char* p = text; *p != 0; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

std::u16string Number(long value) { return Format("%ld", value); }

}  // namespace

// The tilde is doubled as well, so a reader can tell an escape from a tilde in the data: it's~
// becomes it~'s~~.
void WebContextWriter::WriteTildeEscaped(std::u16string* out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
        case u'\n': out->append(u"~n"); break;
        case u'\r': out->append(u"~r"); break;
        case u'"': out->append(u"~\""); break;
        case u'\'': out->append(u"~'"); break;
        case u'~': out->append(u"~~"); break;
        default: out->push_back(c);
        }
    }
}

// The value must point at storage of the column's own type, as the switch reads it through that
// type. Column 3 holding the integer 42 gives (3 0 '42'), and null gives (3 1 ).
void WebContextWriter::WriteContextItem(std::u16string* out, int column, const void* value) const {
    out->append(u"(" + Number(column));
    if (value == nullptr) {
        out->append(u" 1 )");
        return;
    }
    out->append(u" 0 ");
    const int type = instance_->tableData->columns[column].type;
    std::u16string text;
    bool known = true;
    switch (type) {
    // Text is the one kind that can hold quotes or line breaks, so it alone is escaped before
    // being put between the quotes.
    case 1: WriteTildeEscaped(&text, static_cast<const char16_t*>(value)); break;
    // A double needs at most 17 significant digits to be read back unchanged; 20 covers that.
    case 2: text = Format("%.20g", *static_cast<const double*>(value)); break;
    case 3:
    case 4:
    case 5: {
        shDateTime d;
        // Copied into a local, so the value's address need not be aligned for the structure.
        std::memcpy(&d, value, sizeof d);
        // Years are stored from 1900 and months from 0: a stored 124 and 0 are written as 2024 and
        // 01.
        const int year = d.year + 1900, month = d.month + 1;
        if (type == 3)
            text = Format("%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d:%6.6ld", year, month, int(d.day), int(d.hour),
                          int(d.minute), int(d.second), long(d.fraction));
        else if (type == 4)
            text = Format("%4.4d-%2.2d-%2.2d", year, month, int(d.day));
        else
            text = Format("%2.2d:%2.2d:%2.2d:%6.6ld", int(d.hour), int(d.minute), int(d.second), long(d.fraction));
        break;
    }
    case 10: {
        char16_t digits[64] = {};
        shDecimal d;
        std::memcpy(&d, value, sizeof d);
        shDecimalToText(d, digits, 64);
        text = digits;
        break;
    }
    case 11: text = Format("%.10g", double(*static_cast<const float*>(value))); break;
    case 12: text = Format("%d", int(*static_cast<const int32_t*>(value))); break;
    case 13: text = Format("%u", unsigned(*static_cast<const uint32_t*>(value))); break;
    // A column of another type keeps the not-null mark but gets no literal, as in (5 0 ).
    default: known = false;
    }
    if (known) out->append(u"'" + text + u"'");
    out->append(u")");
}

// Items follow the order of the table's key columns. In query mode, when the settings ask for its
// rendering, each key is written as null without reading the row. A missing buffer gives ().
void WebContextWriter::WriteRowKeyValues(std::u16string* out, int buffer, int32_t row) const {
    TableData* table = instance_->tableData;
    LXDataBuffer* b = GetBuffer(table, buffer);
    const bool asNull = settings_ != nullptr && settings_->queryModeRendering && instance_->Flag2(lxFlag2QueryMode);
    out->append(u"(");
    for (uint16_t k = 0; b != nullptr && k < table->keyCount; ++k) {
        const int column = table->keyColumns[k];
        if (asNull) {
            WriteContextItem(out, column, nullptr);
            continue;
        }
        // A key column that was edited is written with its saved value, so the row is still named
        // by the key it had before the change.
        const bool original = RowOriginalSaved(b->Row(row), column);
        void* value = b->GetItemOrOriginal(row, column, original ? 1 : 0);
        WriteContextItem(out, column, value);
        // Comes after the item is written, because the value is read up to that point; the same
        // row and column go back with it.
        b->ReleaseItemCopy(row, column, value);
    }
    out->append(u")");
}

void WebContextWriter::WriteContext(std::u16string* out, int32_t firstRow) const {
    const char16_t* name = settings_ != nullptr && settings_->objectName != nullptr ? settings_->objectName : u"";
    out->append(u"(" + std::u16string(name) + u" " + Number(firstRow) + u")");
    WriteDataContext(out);
}

// Order matters to whoever edits this: deleted rows, then inserts and changes of the primary
// buffer, inserts of the filter buffer, and last the selection. The parenthesis opened with the
// stamp is closed on both ways out, so a missing table still gives a balanced (0 ) when the stamp
// is 0.
void WebContextWriter::WriteDataContext(std::u16string* out) const {
    const std::u16string stamp =
        Format("%lu", static_cast<unsigned long>(settings_ != nullptr ? settings_->generationStamp : 0));
    if (xsl_)
        out->append(u"(xsl " + Number(styleStamp_) + u" " + Number(pageCounter_) + u" " + stamp + u" ");
    else
        out->append(u"(" + stamp + u" ");
    TableData* table = instance_ != nullptr ? instance_->tableData : nullptr;
    if (table == nullptr) {
        out->append(u")");
        return;
    }
    // Columns count from 1. With savedOnly, just the columns holding a saved original are written,
    // but with their current value; the originals appear in the key part.
    auto items = [&](LXDataBuffer* b, int32_t row, bool savedOnly, bool* anyValue) {
        for (int c = 1; c < table->slotCount; ++c) {
            if (savedOnly && !RowOriginalSaved(b->Row(row), c)) continue;
            void* value = b->GetItem(row, c);
            if (value != nullptr && anyValue != nullptr) *anyValue = true;
            WriteContextItem(out, c, value);
            b->ReleaseItemCopy(row, c, value);
        }
    };
    // The changed and selected rows come from the table's own account of
    // them: a page does not walk the rows it does not show.
    if (settings_ == nullptr || !settings_->disableDataContext) {
        for (int32_t i : RowsWithMarks(table, bufferDelete, rowStatusDeleted)) {
            out->append(u"(DeleteRow ");
            WriteRowKeyValues(out, bufferDelete, i);
            out->append(u")");
        }
        LXDataBuffer* primary = GetBuffer(table, bufferPrimary);
        for (int32_t i : RowsWithMarks(table, bufferPrimary, kRowChangeMarks)) {
            const uint16_t status = RowHeaderOf(primary->Row(i))->status;
            if (status == 0 || (status & rowStatusProcessed)) continue;
            const std::u16string n = Number(i);
            // Tested before the modified marks, so a new row that was also edited is written once,
            // as an insert with all its columns.
            if (status & rowStatusNew) {
                if (clientPaging_) continue;
                bool anyValue = false;
                out->append(u"(InsertRow " + n + u" (");
                items(primary, i, false, &anyValue);
                out->append(u"))");
                // A new row that holds values but carries no modified mark is followed by a second
                // entry saying so: (InsertRow 4 (...))(UnModifyRow 4 ).
                if (anyValue && !(status & (rowStatusModified | rowStatusKeyChanged)))
                    out->append(u"(UnModifyRow " + n + u" )");
            } else if (status & (rowStatusModified | rowStatusKeyChanged)) {
                out->append(u"(ModifyRow " + n + u" ");
                WriteRowKeyValues(out, bufferPrimary, i);
                out->append(u" (");
                items(primary, i, true, nullptr);
                out->append(u"))");
            }
        }
        LXDataBuffer* filtered = GetBuffer(table, bufferFilter);
        for (int32_t i : RowsWithMarks(table, bufferFilter, rowStatusNew)) {
            if (clientPaging_) break;
            const uint16_t status = RowHeaderOf(filtered->Row(i))->status;
            if (status & rowStatusProcessed) continue;
            // Filtered rows are written with 0 in place of a row number, since i counts within the
            // filter buffer and not the primary one.
            out->append(u"(InsertRow 0 (");
            items(filtered, i, false, nullptr);
            out->append(u"))");
        }
    }
    // Independent of the switch above: the selection is written even when the changed rows are
    // left out.
    if (settings_ == nullptr || !settings_->disableRowSelectedState) {
        LXDataBuffer* primary = GetBuffer(table, bufferPrimary);
        for (int32_t i : SelectedRows(table, table->geometrySlot)) {
            // The list counts rows from 0 while this check takes them from 1; the number written
            // below is again the one from 0.
            if (IsRowSelected(instance_, i + 1) != 1) continue;
            out->append(u"(SelectRow ");
            WriteRowKeyValues(out, bufferPrimary, i);
            out->append(u" " + Number(i) + u" " + Number(RowHeaderOf(primary->Row(i))->rowId) + u" 1)");
        }
    }
    out->append(u")");
}

/*
 * Reads a dBase table held in memory into import records. Two header layouts are reduced to the
 * same three things, a field list, a record length and the start of the data, after which one loop
 * cuts the records for both. Deleted records are skipped but still counted, so reported numbers
 * are positions in the file. ReadDbaseRecords empties the list on failure, so a caller gets all
 * the records or none.
 */
#include "data/dbase_import.h"

#include <string>

#include "data/text_import.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"

namespace {

struct DbaseField {
    char type = 0;
    uint32_t offset = 0;  // in the record, after the deletion mark
    uint32_t length = 0;
};

// Low byte first: the bytes 0x21 0x01 give 0x0121, or 289. The caller makes sure that both bytes
// exist.
uint16_t Word(std::string_view b, size_t at) {
    return uint16_t(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// A field's text without the blanks around it and the NULs some writers
// pad it with.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.remove_suffix(1);
    return s;
}

std::u16string DateText(std::string_view d, int order) {
    // Expects the eight characters of year, month and day: 20240315 becomes 15/03/2024 in
    // day-first order. A blank month or day counts as 01, while a blank year makes the whole date
    // empty.
    std::string year(d.substr(0, 4)), month(d.substr(4, 2)), day(d.substr(6, 2));
    if (year == "    ") return u"";
    if (month == "  ") month = "01";
    if (day == "  ") day = "01";
    std::string text = order == shDateOrderDMY   ? day + "/" + month + "/" + year
                       : order == shDateOrderYMD ? year + "/" + month + "/" + day
                                                 : month + "/" + day + "/" + year;
    return text16::FromAnsi(text);
}

int ReadRecords(std::string_view bytes, int dateOrder, std::vector<ImportRecord>* records, int32_t* badRecord) {
    *badRecord = 0;
    if (bytes.empty()) return importBadRecord;
    const auto version = static_cast<unsigned char>(bytes[0]);
    std::vector<DbaseField> fields;
    size_t recordLength = 0;
    size_t dataStart = 0;
    // Fields follow one another without gaps: lengths 10 and 5 give offsets 1 and 11 and leave
    // offset at 16.
    uint32_t offset = 1;  // after the deletion mark
    auto addField = [&](char type, uint32_t length) {
        fields.push_back({type, offset, length});
        offset += length;
    };
    if (version == 2) {
        // Version, count, date, record length; 32 slots of 16 bytes; one more byte.
        constexpr size_t kHeader = 8 + 32 * 16 + 1;
        if (bytes.size() < kHeader) return importBadRecord;
        recordLength = Word(bytes, 6);
        for (size_t i = 0; i < 32; ++i) {
            std::string_view d = bytes.substr(8 + 16 * i, 16);
            // The mark may end the list early, but the data still starts after all 32 slots, at
            // byte 521.
            if (d[0] == '\x0D') break;
            addField(d[11], static_cast<unsigned char>(d[12]));
        }
        dataStart = kHeader;
    } else if (version == 3 || version == 0x83) {
        if (bytes.size() < 32) return importBadRecord;
        const size_t headerLength = Word(bytes, 8);
        recordLength = Word(bytes, 10);
        size_t at = 32;
        for (;;) {
            if (at >= bytes.size()) return importBadRecord;
            // Tested before the 32-byte check, because the end mark is a single byte and may stand
            // closer than 32 bytes to the end.
            if (bytes[at] == '\x0D') break;
            if (at + 32 > bytes.size()) return importBadRecord;
            std::string_view d = bytes.substr(at, 32);
            addField(d[11], static_cast<unsigned char>(d[16]));
            at += 32;
        }
        // The end mark must lie inside the header the file declares.
        if (headerLength < at + 1 || headerLength > bytes.size()) return importBadRecord;
        dataStart = headerLength;
    } else {
        return importBadVersion;
    }
    // Here offset is one past the last field, so this check keeps each field inside its record: an
    // offset of 16 needs a record length of at least 16. A nonzero length also makes the loop
    // below advance.
    if (recordLength == 0 || offset > recordLength) return importBadRecord;
    int32_t number = 0;
    for (size_t at = dataStart; at < bytes.size();) {
        if (bytes[at] == '\x1A' && bytes.size() - at == 1) break;
        ++number;
        if (bytes.size() - at < recordLength) {
            // Some writers end the table with 0x1A and nothing after it;
            // anything else short is a broken record.
            *badRecord = number;
            return importBadRecord;
        }
        std::string_view record = bytes.substr(at, recordLength);
        at += recordLength;
        // Tested before the fields are looked at, so bad content in a deleted record does not stop
        // the import.
        if (record[0] == '*') continue;
        ImportRecord out;
        out.line = number;
        out.fields.reserve(fields.size());
        for (const DbaseField& f : fields) {
            std::string_view raw = record.substr(f.offset, f.length);
            ImportField field;
            // A NUL inside a field's text would cut it short.
            const std::string_view text = Trimmed(raw);
            // Trailing NULs are padding in a text field and already trimmed. A date is searched
            // untrimmed, so 2024 followed by four NULs is refused, while a date of nothing but
            // NULs passes.
            const bool nul = f.type == 'D' ? !text.empty() && raw.find('\0') != std::string_view::npos
                                           : (f.type == 'C' || f.type == 'L' || f.type == 'N') &&
                                                 text.find('\0') != std::string_view::npos;
            if (nul) {
                *badRecord = number;
                return importNulCharacter;
            }
            switch (f.type) {
            case 'C': case 'L': case 'N':
                field.text = text16::FromAnsi(text);
                break;
            // A date field whose length is not 8 stays empty, which also protects the fixed
            // positions DateText cuts at.
            case 'D':
                // A date of NULs only is as empty as one of blanks.
                if (raw.size() == 8 && !text.empty()) field.text = DateText(raw, dateOrder);
                break;
            // Other types still add an empty field, so that field positions stay the same in every
            // record.
            default:
                break;
            }
            out.fields.push_back(std::move(field));
        }
        records->push_back(std::move(out));
    }
    return 0;
}

}  // namespace

int ReadDbaseRecords(std::string_view bytes, int dateOrder, std::vector<ImportRecord>* records, int32_t* badRecord) {
    records->clear();
    int rc = ReadRecords(bytes, dateOrder, records, badRecord);
    // Only the records are cleared; badRecord keeps the number of the record that failed, or 0
    // when the header was refused.
    if (rc != 0) records->clear();
    return rc;
}

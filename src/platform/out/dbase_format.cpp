// dBASE tables: dBASE II (a 521-byte header of 32 field slots, a 16-bit
// record count) and dBASE III (a 32-byte header, a 32-byte descriptor per
// field, a 32-bit record count, the ANSI language driver). Records are a
// blank (not deleted) and the fields' fixed-width texts in the ANSI code
// page; the file ends with 0x1A.
//
// Fields by column kind: text C (its width, at most 254), number N(19,6),
// decimal N(19, its decimals up to 15), date D (dBASE III; dBASE II has no
// date type and takes C(10) "yyyy-mm-dd"), date-time C(26) and time C(15)
// as "yyyy-mm-dd hh:mm:ss[.ffffff]" and "hh:mm:ss[.ffffff]". Field names
// come from the headers: letters, digits and "_" in upper case, at most 10
// characters, made unique. A number too wide for its field cannot be
// written (the output fails rather than store a wrong value); a text longer
// than its field is cut to it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/out/data_format.h"
#include "platform/out/data_writer.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"

namespace {

struct Field {
    char name[11] = {};
    char type = 'C';
    int length = 1;
    int decimals = 0;
};

constexpr int kNumberLength = 19;

std::string FieldName(std::u16string_view header, size_t index, const std::vector<Field>& taken) {
    std::string base;
    for (char16_t c : header) {
        if (base.size() == 10) break;
        if (c < 128 && std::isalnum(int(c))) {
            base.push_back(char(std::toupper(int(c))));
        } else {
            base.push_back('_');
        }
    }
    if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0])) || base.find_first_not_of('_') == std::string::npos) {
        base = "F" + std::to_string(index + 1);
    }
    auto used = [&](const std::string& name) {
        return std::any_of(taken.begin(), taken.end(), [&](const Field& f) { return name == f.name; });
    };
    std::string name = base;
    for (int n = 2; used(name); ++n) {
        std::string suffix = "_" + std::to_string(n);
        name = base.substr(0, 10 - suffix.size()) + suffix;
    }
    return name;
}

class DbaseFormat final : public DataFormat {
public:
    explicit DbaseFormat(bool version3) : v3_(version3) {}

    bool Begin(const DataSheet& sheet) override {
        sheet_ = &sheet;
        int recordLength = 1;
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            Field f = FieldOf(sheet.columns[c]);
            std::string name = FieldName(sheet.columns[c].name, c, fields_);
            std::memcpy(f.name, name.data(), name.size());
            recordLength += f.length;
            fields_.push_back(f);
        }
        if (recordLength > (v3_ ? 4000 : 1000)) return false;
        record_.assign(size_t(recordLength), ' ');
        if (!sink_.Open(sheet.fileName)) return false;
        std::vector<uint8_t> header = v3_ ? Header3(recordLength) : Header2(recordLength);
        return sink_.Bytes(header.data(), header.size());
    }

    bool Cell(int32_t, int column, const void* value) override {
        const Field& f = fields_[size_t(column)];
        size_t at = 1;
        for (int c = 0; c < column; ++c) at += size_t(fields_[size_t(c)].length);
        std::string text;
        const int kind = sheet_->columns[size_t(column)].kind;
        if (value != nullptr && !FieldText(kind, f, value, &text)) {
            std::u16string shown;
            if (kind != dataKindNumber && kind != dataKindDecimal) return Refuse(u"the value cannot be written");
            if (!ValueText(kind, value, &shown)) return Refuse(u"the value cannot be written");
            if (!Finite(kind, value)) return Refuse(u"the number " + shown + u" is not finite, which a number field cannot hold");
            return Refuse(u"the number " + shown + u" does not fit a field of " + AsciiText(std::to_string(f.length)) +
                          u" characters with " + AsciiText(std::to_string(f.decimals)) + u" decimals");
        }
        std::memset(&record_[at], ' ', size_t(f.length));
        std::memcpy(&record_[at], text.data(), std::min(text.size(), size_t(f.length)));
        return true;
    }

    bool EndRow(int32_t) override {
        record_[0] = ' ';
        return sink_.Bytes(record_.data(), record_.size());
    }

    bool Finish() override {
        uint8_t end = 0x1A;
        if (!sink_.Bytes(&end, 1)) return false;
        if (!sheet_->counted) {
            // The header took the most rows the table holds: now the rows
            // written (16 bits at 1 in a dBASE II header, 32 at 4 in III).
            const auto rows = uint32_t(sheet_->rows);
            const uint8_t count[4] = {uint8_t(rows), uint8_t(rows >> 8), uint8_t(rows >> 16), uint8_t(rows >> 24)};
            if (!(v3_ ? sink_.Patch(4, count, 4) : sink_.Patch(1, count, 2))) return false;
        }
        return sink_.Close();
    }
    void Abandon() override { sink_.Discard(); }

private:
    Field FieldOf(const DataColumn& column) const {
        Field f;
        switch (column.kind) {
        case dataKindText:
            f.length = std::clamp<int32_t>(column.width, 1, 254);
            break;
        case dataKindNumber:
            f.type = 'N';
            f.length = kNumberLength;
            f.decimals = 6;
            break;
        case dataKindDecimal:
            f.type = 'N';
            f.length = kNumberLength;
            f.decimals = std::clamp<int32_t>(column.width, 0, 15);
            break;
        case dataKindDate:
            if (v3_) {
                f.type = 'D';
                f.length = 8;
            } else {
                f.length = 10;
            }
            break;
        case dataKindDateTime:
            f.length = 26;
            break;
        default:
            f.length = 15;
            break;
        }
        return f;
    }

    bool FieldText(int kind, const Field& f, const void* value, std::string* out) const {
        if (kind == dataKindNumber || kind == dataKindDecimal) {
            char buffer[64];
            if (kind == dataKindDecimal) {
                char16_t digits[64];
                shDecimal rounded{};
                if (shDecimalRound(&rounded, *static_cast<const shDecimal*>(value), f.decimals) != 0 ||
                    shDecimalToText(rounded, digits, 64, f.decimals) < 0) {
                    return false;
                }
                *out = text16::ToAnsi(digits);
            } else {
                double v = *static_cast<const double*>(value);
                int n = std::snprintf(buffer, sizeof buffer, "%.*f", f.decimals, v);
                if (n < 0 || n >= int(sizeof buffer) || !std::isfinite(v)) return false;
                out->assign(buffer, size_t(n));
            }
            if (out->size() > size_t(f.length)) return false;
            out->insert(0, size_t(f.length) - out->size(), ' ');
            return true;
        }
        if (kind == dataKindDate && f.type == 'D') {
            const auto& d = *static_cast<const shDateTime*>(value);
            if (shDateIsNull(d)) return true;
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.year + 1900, d.month + 1, d.day);
            *out = buffer;
            return true;
        }
        std::u16string text;
        if (!ValueText(kind, value, &text)) return false;
        *out = text16::ToAnsi(text);
        return true;
    }

    // The last update in the header: today.
    static void Today(int* year, int* month, int* day) {
        shDateTime now{};
        shDateTimeNow(&now);
        *year = now.year + 1900;
        *month = now.month + 1;
        *day = now.day;
    }

    std::vector<uint8_t> Header2(int recordLength) const {
        std::vector<uint8_t> h(521, 0);
        int year, month, day;
        Today(&year, &month, &day);
        h[0] = 0x02;
        h[1] = uint8_t(sheet_->rows);
        h[2] = uint8_t(sheet_->rows >> 8);
        h[3] = uint8_t(month);
        h[4] = uint8_t(day);
        h[5] = uint8_t(year % 100);
        h[6] = uint8_t(recordLength);
        h[7] = uint8_t(recordLength >> 8);
        int address = 1;
        for (size_t i = 0; i < fields_.size(); ++i) {
            uint8_t* d = &h[8 + 16 * i];
            std::memcpy(d, fields_[i].name, 11);
            d[11] = uint8_t(fields_[i].type);
            d[12] = uint8_t(fields_[i].length);
            d[13] = uint8_t(address);
            d[14] = uint8_t(address >> 8);
            d[15] = uint8_t(fields_[i].decimals);
            address += fields_[i].length;
        }
        h[8 + 16 * fields_.size()] = 0x0D;
        return h;
    }

    std::vector<uint8_t> Header3(int recordLength) const {
        size_t headerLength = 32 + 32 * fields_.size() + 1;
        std::vector<uint8_t> h(headerLength, 0);
        int year, month, day;
        Today(&year, &month, &day);
        h[0] = 0x03;
        h[1] = uint8_t(year - 1900);
        h[2] = uint8_t(month);
        h[3] = uint8_t(day);
        for (int i = 0; i < 4; ++i) h[4 + size_t(i)] = uint8_t(uint32_t(sheet_->rows) >> (8 * i));
        h[8] = uint8_t(headerLength);
        h[9] = uint8_t(headerLength >> 8);
        h[10] = uint8_t(recordLength);
        h[11] = uint8_t(recordLength >> 8);
        h[29] = 0x03;  // language driver: Windows ANSI
        for (size_t i = 0; i < fields_.size(); ++i) {
            uint8_t* d = &h[32 + 32 * i];
            std::memcpy(d, fields_[i].name, 11);
            d[11] = uint8_t(fields_[i].type);
            d[16] = uint8_t(fields_[i].length);
            d[17] = uint8_t(fields_[i].decimals);
        }
        h[headerLength - 1] = 0x0D;
        return h;
    }

    bool v3_;
    const DataSheet* sheet_ = nullptr;
    std::vector<Field> fields_;
    std::string record_;
    FileSink sink_;
};

}  // namespace

std::unique_ptr<DataFormat> NewDbaseFormat(bool version3) { return std::make_unique<DbaseFormat>(version3); }

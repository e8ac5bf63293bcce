/*
 * Picks a reader for an import file, runs it, and turns its negative result codes into sentences
 * for the user. ImportFileRows first asks ImportKindOfFile for the request flags, passes them to
 * ImportFileDispatch, and words any failure itself or through FileRefusal. Callers see a row count
 * or -1, never the reader's own codes.
 */
#include "host/import_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "data/text_import.h"
#include "platform/shr/file_pieces.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

uint16_t ImportKindOfFile(std::string_view path) {
    std::u16string name = text16::FromUtf8(path);
    size_t dot = name.rfind(u'.');
    size_t slash = name.rfind(u'/');
    // A dot before the last slash belongs to a directory: "/data.v2/rows" has no extension, while
    // "rows.CSV" gives ".csv".
    std::u16string ext = dot == std::u16string::npos || (slash != std::u16string::npos && slash > dot)
                             ? u""
                             : text16::ToLower(name.substr(dot));
    if (ext == u".txt" || ext == u".tsv") return importTabText | importSourceFile;
    if (ext == u".csv") return importCsv | importSourceFile;
    if (ext == u".dbf") return importDbase | importSourceFile;
    if (ext == u".xml") return importXml | importSourceFile;
    // The file's first bytes tell its kind.
    std::string bytes;
    // The callback asks for more only until 4096 bytes are gathered; the last piece may run past
    // that, hence the cut before the text checks below.
    if (shFileReadPieces(name, kMaxImportBytes, [&bytes](std::string_view piece) {
            bytes.append(piece);
            return bytes.size() < 4096;
        }) != shReadOk) {
        return 0;
    }
    auto first = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    // The minimum lengths keep a short file that merely starts with one of these bytes from being
    // taken for dBASE.
    if ((first == 2 && bytes.size() >= 521) || ((first == 3 || first == 0x83) && bytes.size() >= 33)) {
        return importDbase | importSourceFile;
    }
    std::string text = ImportTextAsUtf8(bytes.substr(0, 4096));
    size_t start = text.find_first_not_of(" \t\r\n");
    // Tested before the tab check, so that XML with a tab in its first line is not taken for
    // tab-separated text.
    if (start != std::string::npos && text[start] == '<') return importXml | importSourceFile;
    size_t lineEnd = text.find_first_of("\r\n");
    // Only the first line decides: a tab anywhere in it means tab-separated text, otherwise CSV.
    // Without a line end the whole sample counts as that line.
    return text.substr(0, lineEnd).find('\t') != std::string::npos ? importTabText | importSourceFile
                                                                    : importCsv | importSourceFile;
}

namespace {

// A count with its thousands separated: 268,435,456.
std::string Grouped(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 and one before the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A size in the largest whole unit that holds it exactly: "256 MiB".
std::string SizeText(uint64_t bytes) {
    // Zero divides evenly by every unit, so it is kept out and reads "0 bytes". 1572864 is no
    // whole number of MiB and reads "1536 KiB".
    if (bytes != 0 && bytes % (uint64_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes != 0 && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes != 0 && bytes % (uint64_t(1) << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return Grouped(bytes) + " bytes";
}

}  // namespace

std::string FileRefusal(std::string_view path, size_t limit, const std::string& noun) {
    struct stat st {};
    // The size is looked up anew here, after the read has failed. Anything but a regular file
    // larger than limit gets the general sentence.
    if (::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        uint64_t(st.st_size) > limit)
        return "the " + noun + " holds " + Grouped(uint64_t(st.st_size)) + " bytes, more than the " + noun +
               " limit of " + SizeText(limit);
    return "the " + noun + " cannot be read";
}

int ImportFileRows(LXInstance* instance, std::string_view path, std::string* why) {
    uint16_t kind = ImportKindOfFile(path);
    if (kind == 0) {
        *why = FileRefusal(path, kMaxImportBytes, "import file");
        return -1;
    }
    ImportRequest request{text16::FromUtf8(path), kind};
    int32_t badRow = 0;
    std::u16string report;
    int rows = ImportFileDispatch(instance, request, &badRow, &report);
    // Zero rows is a success too; only negative values are failure codes.
    if (rows >= 0) return rows;
    // badRow counts records in a dBASE file and lines in the other kinds.
    std::string where = (kind & importDbase) != 0 ? "record " : "line ";
    switch (rows) {
    case importCannotOpen: *why = FileRefusal(path, kMaxImportBytes, "import file"); break;
    case importBadValue:
        *why = "the import file's " + where + std::to_string(badRow) + " does not fit the report's columns";
        break;
    case importBadFormat:
        *why = "the import file's line " + std::to_string(badRow) + " has a quoted field that does not close";
        break;
    case importNulCharacter:
        *why = (kind & importDbase) != 0
                   ? "the dBASE file's record " + std::to_string(badRow) + " holds a NUL character in a field"
                   : "the import file's line " + std::to_string(badRow) +
                         " holds a NUL character: an import file is UTF-8, UTF-16 with its byte order mark, or "
                         "ANSI text";
        break;
    case importBadEncoding:
        *why = "the import file's line " + std::to_string(badRow) +
               " is not UTF-16 text (a byte left over, or a surrogate without its pair)";
        break;
    // A badRow of 0 means that no single record is to blame, so the header is named instead.
    case importBadRecord:
        *why = badRow > 0 ? "the dBASE file's record " + std::to_string(badRow) + " is cut short"
                          : "the dBASE file's header does not fit the file";
        break;
    case importBadVersion: *why = "the file is no dBASE II or III table"; break;
    // Other codes carry their reason in report, if anywhere. It is flattened to one line: line
    // breaks become blanks, runs of blanks shrink to one and trailing ones go. With nothing left,
    // the code itself is shown.
    default: {
        std::string text = text16::ToUtf8(report);
        for (char& c : text) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        while (text.find("  ") != std::string::npos) text.replace(text.find("  "), 2, " ");
        while (!text.empty() && text.back() == ' ') text.pop_back();
        *why = text.empty() ? "the import file cannot be imported (" + std::to_string(rows) + ")"
                            : "the XML import failed: " + text;
    }
    }
    return -1;
}

/*
 * Reads a packed workbook with libgsf and copies it, folder by folder, into a new zip archive in a
 * scratch file. Every member passes through unchanged except the worksheet, whose XML is cut into
 * cells as it streams by, so that the values of the noted cells can be replaced. The noted cells
 * and the sheet's cells are walked side by side in one pass, which works only when both are in
 * row-major order. The scratch archive is written over the workbook only after all of its parts
 * have been copied and closed without error.
 */
#include "platform/out/workbook_numbers.h"

#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

// Compared with the full path that CopyFolder builds from its prefix, so a "sheet1.xml" in another
// folder does not match.
constexpr const char* kSheetPath = "xl/worksheets/sheet1.xml";

// A cell reference ("AB12") as a 0-based row and column; false when it is
// none.
bool ParseReference(std::string_view ref, uint32_t* row, uint32_t* column) {
    size_t i = 0;
    uint64_t c = 0, r = 0;
    // The letters count in base 26 without a zero (A is 1, Z is 26): "AB" gives 1 * 26 + 2 = 28,
    // returned as column 27.
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) c = c * 26 + uint64_t(ref[i] - 'A' + 1);
    // A reference needs both letters and digits, and 16384 columns (up to XFD) are the most a
    // sheet has.
    if (i == 0 || i == ref.size() || c > 16384) return false;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        r = r * 10 + uint64_t(ref[i] - '0');
        // Checking after each digit stops a long run of digits long before r could overflow.
        if (r > 1048576) return false;
    }
    // Row numbers start at 1 in the text; a 0 would wrap around in the subtraction below.
    if (r == 0) return false;
    *row = uint32_t(r - 1);
    *column = uint32_t(c - 1);
    return true;
}

// The worksheet's text passed through, the noted cells' values rewritten.
class SheetRewriter {
public:
    SheetRewriter(const std::vector<WorkbookNumber>& cells, GsfOutput* out) : cells_(cells), out_(out) {}

    // The data may be split anywhere, even inside a tag: what cannot be decided yet waits in
    // pending_ for the next call.
    bool Feed(const char* data, size_t size) {
        pending_.append(data, size);
        return Process(false);
    }
    bool Finish() { return Process(true); }

private:
    bool Emit(std::string_view text) {
        return text.empty() || gsf_output_write(out_, text.size(), reinterpret_cast<const guint8*>(text.data()));
    }

    // Writes every complete cell; keeps an incomplete one (and a tail that
    // may start one) for the next data.
    bool Process(bool last) {
        // Everything before this position has been written out; pending_ is trimmed only on
        // return.
        size_t at = 0;
        for (;;) {
            const size_t start = pending_.find("<c ", at);
            if (start == std::string::npos) {
                // The last two bytes may be the start of "<c ", as when the data ends in "<c" and
                // the space comes next. At the end of the sheet nothing more can follow, so
                // nothing is held back.
                const size_t keep = last ? 0 : std::min<size_t>(pending_.size() - at, 2);
                if (!Emit(std::string_view(pending_).substr(at, pending_.size() - at - keep))) return false;
                pending_.erase(0, pending_.size() - keep);
                return true;
            }
            const size_t tagEnd = pending_.find('>', start);
            size_t end = std::string::npos;
            if (tagEnd != std::string::npos) {
                // An empty cell closes itself and has no "</c>"; looking for one would run on into
                // the next cell.
                if (pending_[tagEnd - 1] == '/') {
                    end = tagEnd + 1;
                } else {
                    const size_t close = pending_.find("</c>", tagEnd);
                    if (close != std::string::npos) end = close + 4;
                }
            }
            if (end == std::string::npos) {
                if (last) return false;  // a cell the sheet never closes
                if (!Emit(std::string_view(pending_).substr(at, start - at))) return false;
                // The unfinished cell moves to the front, and the next call searches it again from
                // its first byte.
                pending_.erase(0, start);
                return true;
            }
            if (!Emit(std::string_view(pending_).substr(at, start - at))) return false;
            if (!Emit(Cell(std::string_view(pending_).substr(start, end - start)))) return false;
            at = end;
        }
    }

    // A cell as written, or with its value's shortest text when it is the
    // next noted one.
    std::string Cell(std::string_view cell) {
        // In <c r="B3"> the match is at 2, the reference starts at 6 and the closing quote is at
        // 8, which leaves "B3".
        const size_t r = cell.find(" r=\"");
        const size_t quote = r != std::string_view::npos ? cell.find('"', r + 4) : std::string_view::npos;
        uint32_t row = 0, column = 0;
        if (quote == std::string_view::npos || !ParseReference(cell.substr(r + 4, quote - r - 4), &row, &column))
            return std::string(cell);
        // Passes over noted cells that the sheet is already beyond. With (0,3) and (2,1) noted,
        // cell C2, which is (1,2), skips the first and stops at the second.
        while (next_ < cells_.size() &&
               (cells_[next_].row < row || (cells_[next_].row == row && cells_[next_].column < column)))
            ++next_;
        if (next_ == cells_.size() || cells_[next_].row != row || cells_[next_].column != column)
            return std::string(cell);
        const size_t v = cell.find("<v>"), ve = cell.find("</v>");
        if (v == std::string_view::npos || ve == std::string_view::npos || ve < v) return std::string(cell);
        char digits[40];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double: 0.30000000000000004 for 0.1 + 0.2. It adds no terminating zero, so the end comes
        // from written.ptr.
        const auto written = std::to_chars(digits, digits + sizeof digits, cells_[next_++].value);
        // Keeps the opening tag with its attributes, so the cell's style survives.
        std::string out(cell.substr(0, v + 3));
        out.append(digits, written.ptr);
        out.append(cell.substr(ve));
        return out;
    }

    const std::vector<WorkbookNumber>& cells_;
    GsfOutput* out_;
    std::string pending_;
    size_t next_ = 0;
};

bool CopyMember(GsfInput* in, GsfOutput* out, const std::vector<WorkbookNumber>* cells) {
    // The rewriter holds a reference, so it needs a list that outlives it even for members copied
    // as they are.
    static const std::vector<WorkbookNumber> kNone;
    guint8 buffer[65536];
    SheetRewriter rewriter(cells != nullptr ? *cells : kNone, out);
    for (gsf_off_t left = gsf_input_remaining(in); left > 0;) {
        // gsf_input_read fails when asked for more than remains, so the last piece is cut to size.
        const size_t n = size_t(std::min<gsf_off_t>(left, gsf_off_t(sizeof buffer)));
        if (gsf_input_read(in, n, buffer) == nullptr) return false;
        left -= gsf_off_t(n);
        const bool ok = cells != nullptr ? rewriter.Feed(reinterpret_cast<const char*>(buffer), n)
                                         : gsf_output_write(out, n, buffer) != FALSE;
        if (!ok) return false;
    }
    // Writes out the tail the rewriter still holds; without this the sheet would lose its last
    // bytes.
    return cells == nullptr || rewriter.Finish();
}

// Copies a folder of the archive (recursively), the worksheet rewritten.
bool CopyFolder(GsfInfile* in, GsfOutfile* out, const std::string& prefix, const std::vector<WorkbookNumber>& cells) {
    const int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(in, i);
        GsfInput* child = gsf_infile_child_by_index(in, i);
        if (name == nullptr || child == nullptr) {
            if (child != nullptr) g_object_unref(child);
            return false;
        }
        // libgsf presents plain zip members as infiles too; a child count below zero tells them
        // from folders.
        const bool folder = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        GsfOutput* target = gsf_outfile_new_child_full(out, name, folder, "compression-level",
                                                       folder ? GSF_ZIP_STORED : GSF_ZIP_DEFLATED, nullptr);
        bool ok = target != nullptr;
        const std::string path = prefix + name;
        if (ok && folder) {
            ok = CopyFolder(GSF_INFILE(child), GSF_OUTFILE(target), path + "/", cells);
        } else if (ok) {
            ok = CopyMember(child, target, path == kSheetPath ? &cells : nullptr);
        }
        if (target != nullptr) {
            // Closed even after a failure, and before the next child is begun, as the archive is
            // written one member at a time.
            ok = gsf_output_close(target) && ok;
            g_object_unref(target);
        }
        g_object_unref(child);
        if (!ok) return false;
    }
    return true;
}


// A file with no name in the temporary folder, gone when it is closed (or
// the process dies).
std::FILE* ScratchFile() {
    std::string folder = text16::ToUtf8(shTempDirectory());
    if (folder.empty()) folder = "/tmp";
    // Not every file system supports O_TMPFILE; the fallback makes a named file and removes the
    // name at once.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = folder + "/lorvantine-numbers-XXXXXX";
        fd = ::mkstemp(name.data());
        if (fd < 0) return nullptr;
        ::unlink(name.c_str());
    }
    std::FILE* stream = ::fdopen(fd, "w+b");
    // On success the stream owns the descriptor; on failure it must be closed here.
    if (stream == nullptr) ::close(fd);
    return stream;
}

// The scratch file's bytes in place of the file at path.
bool CopyBack(std::FILE* scratch, const std::string& path) {
    if (std::fflush(scratch) != 0 || std::fseek(scratch, 0, SEEK_SET) != 0) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    char buffer[1 << 16];
    bool ok = true;
    size_t got;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, scratch)) > 0) ok = std::fwrite(buffer, 1, got, out) == got;
    // fread returns 0 both at the end and on an error, so the two are told apart here.
    ok = ok && !std::ferror(scratch);
    // Closing writes the last buffered bytes and can itself fail, so its result counts too.
    return (std::fclose(out) == 0) && ok;
}

}  // namespace

bool WorkbookPrintsExactly(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16G", value);
    return std::strtod(text, nullptr) == value;
}

bool RewriteWorkbookNumbers(const std::string& path, const std::vector<WorkbookNumber>& cells) {
    if (cells.empty()) return true;
    // The workbook being written may have no name of its own (it is opened
    // by its descriptor's path), so the rewritten archive is made in an
    // unnamed scratch file and copied back over it.
    std::FILE* scratch = ScratchFile();
    if (scratch == nullptr) return false;
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    GsfInfile* archive = input != nullptr ? gsf_infile_zip_new(input, &error) : nullptr;
    // TRUE keeps the scratch stream open when the sink closes, as CopyBack still has to read it.
    // The path serves only as a name here.
    GsfOutput* sink = archive != nullptr ? gsf_output_stdio_new_FILE(path.c_str(), scratch, TRUE) : nullptr;
    GsfOutfile* packed = sink != nullptr ? gsf_outfile_zip_new(sink, &error) : nullptr;
    if (error != nullptr) g_error_free(error);
    bool ok = packed != nullptr && CopyFolder(archive, packed, "", cells);
    if (packed != nullptr) {
        // Closing the archive writes its directory, so it must come before the sink is closed.
        ok = gsf_output_close(GSF_OUTPUT(packed)) && ok;
        g_object_unref(packed);
    }
    if (sink != nullptr) {
        // Closing the archive may have closed the sink already, and a second close would count as
        // a failure.
        ok = (gsf_output_is_closed(sink) || gsf_output_close(sink)) && ok;
        g_object_unref(sink);
    }
    if (archive != nullptr) g_object_unref(archive);
    if (input != nullptr) g_object_unref(input);
    // This empties the file at path, so it waits until the archive read from there has been
    // released.
    ok = ok && CopyBack(scratch, path);
    std::fclose(scratch);
    return ok;
}

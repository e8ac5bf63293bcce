// Fuzz target of the statement text a retrieve sends: the parameter scan of
// the select text, the tidy-up (comments and white space out), the
// query-form conversion and the flattening of lines. Whatever the text, every
// parameter the scan found keeps exactly one placeholder through each step,
// in order, so the arguments bound are the arguments the text names; the
// scan gives the text back when the names are put in again, and the tidy-up
// is never longer than its input and changes nothing a second time.
//
// Input: UTF-8 text (invalid sequences become replacement characters).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/select.h"
#include "definition/table_element.h"
#include "platform/db/sqltext.h"
#include "platform/shr/text16.h"

namespace {

size_t Placeholders(std::u16string_view text) {
    size_t n = 0;
    for (char16_t c : text) n += c == char16_t(1) ? 1 : 0;
    return n;
}

std::string_view gInput;  // the input under test, shown when a check fails

void Check(bool ok, int line) {
    if (ok) return;
    std::fprintf(stderr, "sql_text_fuzz: check at line %d failed for:\n%.*s\n", line, int(gInput.size()),
                 gInput.data());
    std::abort();
}

#define Require(ok) Check((ok), __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    gInput = std::string_view(reinterpret_cast<const char*>(data), size);
    std::u16string text = text16::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    // A select text holding U+0001 is refused before the scan.
    std::erase(text, char16_t(1));

    std::u16string names;
    uint16_t count = 0;
    std::u16string marked = ExtractSqlParameters(text, &names, &count);
    Require(Placeholders(marked) == count);
    // The names put back give the text as it was written.
    std::u16string rebuilt;
    size_t next = 0;
    for (char16_t c : marked) {
        if (c != char16_t(1)) {
            rebuilt.push_back(c);
            continue;
        }
        size_t end = names.find(u'\n', next);
        Require(end != std::u16string::npos);
        rebuilt.append(names, next, end - next);
        next = end + 1;
    }
    Require(next == names.size());
    Require(rebuilt == text);

    if (IsQueryForm(marked.c_str())) {
        std::u16string sql;
        if (shQVSelectToSql(nullptr, marked, &sql)) {
            Require(Placeholders(sql) == count);
            Require(Placeholders(FlattenLines(sql)) == count);
        }
        return 0;
    }
    std::u16string tidy;
    if (shSqlPrepareText(marked, &tidy)) {
        Require(tidy.size() <= marked.size());
        Require(Placeholders(tidy) == count);
        std::u16string again;
        Require(shSqlPrepareText(tidy, &again) && again == tidy);
        std::u16string flat = FlattenLines(tidy);
        Require(Placeholders(flat) == count);
    } else {
        // Nothing but blanks and comments: no parameter can be left.
        Require(count == 0);
    }
    Require(Placeholders(FlattenLines(marked)) == count);
    return 0;
}

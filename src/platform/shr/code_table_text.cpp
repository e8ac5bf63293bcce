/*
 * Converts between code-table text and a list of display and data pairs. The parser scans once,
 * filling the display up to the first TAB and the data after it, and closes an entry at a single
 * "/". The writer gives each entry a data value, repeating the display where there is none.
 */
#include "platform/shr/code_table_text.h"

namespace {

void AppendDoubled(std::u16string* out, std::u16string_view value) {
    for (char16_t c : value) {
        out->push_back(c);
        if (c == u'/') {
            out->push_back(u'/');
        }
    }
}

}  // namespace

std::vector<CodeTablePair> ParseCodeTableText(std::u16string_view text) {
    std::vector<CodeTablePair> pairs;
    CodeTablePair entry;
    bool inData = false;
    bool any = false;
    auto finish = [&] {
        if (any) {
            pairs.push_back(std::move(entry));
        }
        entry = CodeTablePair{};
        inData = false;
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'/') {
            // Doubled slashes are matched from the left: "a///b" gives the entries "a/" and "b".
            if (i + 1 < text.size() && text[i + 1] == u'/') {
                (inData ? entry.data : entry.display).push_back(u'/');
                any = true;
                ++i;
                continue;
            }
            finish();
            continue;
        }
        any = true;
        if (c == u'\t' && !inData) {
            inData = true;
            entry.hasData = true;
            continue;
        }
        (inData ? entry.data : entry.display).push_back(c);
    }
    // The last entry needs no closing "/". After one, any is false and nothing is added.
    finish();
    return pairs;
}

std::u16string WriteCodeTableText(const std::vector<CodeTablePair>& pairs) {
    std::u16string out;
    for (const CodeTablePair& pair : pairs) {
        AppendDoubled(&out, pair.display);
        out.push_back(u'\t');
        AppendDoubled(&out, pair.hasData ? pair.data : pair.display);
        out.push_back(u'/');
    }
    return out;
}

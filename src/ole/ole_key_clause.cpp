/*
 * Rewrites a key clause as SQL with bound parameters in one pass from left to right. Each step
 * takes a whole quoted text, a whole column reference or a single character, so a colon inside
 * quotes is not read as a reference. A marker and its column number are added together, which
 * keeps the two lists of the result in step for binding.
 */
#include "ole/ole_key_clause.h"

namespace {

bool NameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127;
}

bool NamePart(char16_t c) {
    return NameStart(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

}  // namespace

OleKeyClause ExpandOleKeyClause(std::u16string_view clause, const OleColumnOfName& columnOfName,
                                int32_t columnCount) {
    OleKeyClause out;
    auto refer = [&](int32_t column) {
        // Column 0 is what an unknown name gives, so it drops out here too. With columnCount 3, "A
        // = :#2 OR B = :#3" becomes "A = ? OR B = " with columns {2}.
        if (column >= 1 && column < columnCount) {
            out.sql += u'?';
            out.columns.push_back(column);
        }
    };
    size_t i = 0;
    while (i < clause.size()) {
        char16_t c = clause[i];
        if (c == u'\'') {
            // A quoted text as it stands, doubled quotes included.
            size_t end = i + 1;
            while (end < clause.size()) {
                if (clause[end] == u'\'') {
                    if (end + 1 < clause.size() && clause[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // A quote that is not closed runs to the end of the clause.
            end = end < clause.size() ? end + 1 : end;
            out.sql.append(clause.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == u':' && i + 1 < clause.size()) {
            char16_t next = clause[i + 1];
            if (next == u'#') {
                size_t end = i + 2;
                int64_t number = 0;
                while (end < clause.size() && clause[end] >= u'0' && clause[end] <= u'9') {
                    if (number < 1000000000) number = number * 10 + (clause[end] - u'0');
                    ++end;
                }
                if (end > i + 2) {
                    refer(int32_t(number));
                    i = end;
                    continue;
                }
            } else if (NameStart(next)) {
                size_t end = i + 1;
                while (end < clause.size() && NamePart(clause[end])) ++end;
                std::u16string_view name = clause.substr(i + 1, end - i - 1);
                // A longer name is not looked up: its colon is copied below, then its characters
                // one by one.
                if (name.size() <= 255) {
                    refer(columnOfName ? columnOfName(name) : 0);
                    i = end;
                    continue;
                }
            }
        }
        out.sql += c;
        ++i;
    }
    return out;
}

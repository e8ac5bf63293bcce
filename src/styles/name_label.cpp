/*
 * One pass carries a flag for word starts; every character yields one, so "A__bC" becomes "A  Bc"
 * with both blanks kept.
 */
#include "styles/name_label.h"

#include "platform/shr/text16.h"

std::u16string NameToLabel(std::u16string_view name) {
    std::u16string out;
    bool wordStart = true;
    for (char16_t c : name) {
        if (c == u'_') c = u' ';
        if (c == u' ' || c == u'\r' || c == u'\n') {
            out.push_back(c);
            wordStart = true;
            continue;
        }
        out.push_back(wordStart ? text16::ToUpper(c) : text16::ToLower(c));
        wordStart = false;
    }
    return out;
}

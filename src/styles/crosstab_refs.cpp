/*
 * Finds and rewrites the references inside crosstab expressions by scanning the text character by
 * character, without compiling it. Written syntax is walked from one quoted value to the next; a
 * value that follows an attribute name and holds a tab is unescaped, sent through the reference
 * scan after its tab and quoted again. Separate scans read the level and key text of crosstab
 * function calls and put a key in place of "@" references. Nothing is kept between calls, and the
 * caller's replace function decides what a reference becomes.
 */
#include "styles/crosstab_refs.h"

#include <algorithm>

#include "definition/attr_values.h"

namespace {

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool WordChar(char16_t c) {
    // Code units from 0x80 up count as word characters, so names with accented or non-Latin
    // letters stay whole. The dot does not, so a.b is offered for replacement as two names.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || Digit(c) || c == u'_' || c == u'$' || c >= 0x80;
}
bool KeyChar(char16_t c) { return WordChar(c) || c == u'.'; }

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    // Only A to Z are folded; other letters keep their case, so a replace function meets them as
    // written.
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

// A quoted value of written syntax: where it ends (after its closing
// quote) and its text without the escapes.
size_t ReadQuoted(std::u16string_view syntax, size_t open, std::u16string* text) {
    size_t i = open + 1;
    for (; i < syntax.size() && syntax[i] != u'"'; ++i) {
        // The tilde is dropped and the character after it kept, so an escaped quote does not end
        // the value: a~"b gives a"b. A tilde at the very end of the syntax is kept itself.
        if (syntax[i] == u'~' && i + 1 < syntax.size()) ++i;
        text->push_back(syntax[i]);
    }
    // Without a closing quote i already equals the size; the clamp keeps the result usable as the
    // next scan position.
    return std::min(i + 1, syntax.size());
}

// The attribute name written before a quoted value ("name=" with blanks
// allowed around the sign), or empty.
std::u16string_view KeyBefore(std::u16string_view syntax, size_t open) {
    size_t i = open;
    while (i > 0 && syntax[i - 1] == u' ') --i;
    if (i == 0 || syntax[i - 1] != u'=') return {};
    --i;
    while (i > 0 && syntax[i - 1] == u' ') --i;
    size_t end = i;
    while (i > 0 && KeyChar(syntax[i - 1])) --i;
    return syntax.substr(i, end - i);
}

}  // namespace

std::u16string RewriteCrosstabRefs(std::u16string_view text, const CrosstabRefReplace& replace) {
    std::u16string out;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char16_t c = text[i];
        size_t j = i + 1;
        if (c == u'"' || c == u'\'') {
            while (j < n && text[j] != c) j += text[j] == u'~' ? 2 : 1;
            // A tilde as the last character carries j past the end, hence the clamp before the
            // quoted text is copied unchanged.
            j = std::min(j + 1, n);
            out.append(text.substr(i, j - i));
        } else if (c == u'#' && j < n && Digit(text[j])) {
            while (j < n && Digit(text[j])) ++j;
            std::u16string ref(text.substr(i, j - i));
            std::optional<std::u16string> by = replace(ref);
            out += by ? *by : ref;
        } else if (WordChar(c)) {
            while (j < n && WordChar(text[j])) ++j;
            std::u16string_view word = text.substr(i, j - i);
            size_t k = j;
            while (k < n && text[k] == u' ') ++k;
            bool call = k < n && text[k] == u'(';
            std::optional<std::u16string> by;
            // A word that begins with a digit is a number, and one followed by an opening bracket,
            // with blanks allowed between, is a function name; neither is offered. In sum(Qty_1 *
            // 2) only qty_1 is asked about, and if it is kept it goes out in its original case.
            if (!Digit(c) && !call) by = replace(Lower(word));
            if (by) out += *by;
            else out.append(word);
        } else {
            out += c;
        }
        i = j;
    }
    return out;
}

std::vector<CrosstabExprAttribute> CrosstabExprAttributes(std::u16string_view syntax) {
    std::vector<CrosstabExprAttribute> out;
    for (size_t i = 0; i < syntax.size();) {
        if (syntax[i] != u'"') {
            ++i;
            continue;
        }
        std::u16string value;
        size_t end = ReadQuoted(syntax, i, &value);
        std::u16string_view key = KeyBefore(syntax, i);
        if (!key.empty() && value.find(u'\t') != std::u16string::npos)
            out.push_back({std::u16string(key), std::move(value)});
        // Going on after the closing quote keeps an escaped quote inside the value from being
        // taken as the start of another one.
        i = end;
    }
    return out;
}

std::u16string RetargetCrosstabValue(std::u16string_view value, const CrosstabRefReplace& replace) {
    size_t tab = value.find(u'\t');
    // Without a tab there is no expression and the value comes back as it is. Otherwise the
    // default before the tab is left alone, even when it contains a name that would be replaced.
    if (tab == std::u16string_view::npos) return std::u16string(value);
    return std::u16string(value.substr(0, tab + 1)) + RewriteCrosstabRefs(value.substr(tab + 1), replace);
}

std::u16string RetargetCrosstabSyntax(std::u16string_view syntax, const CrosstabRefReplace& replace) {
    std::u16string out;
    for (size_t i = 0; i < syntax.size();) {
        if (syntax[i] != u'"') {
            out += syntax[i++];
            continue;
        }
        std::u16string value;
        size_t end = ReadQuoted(syntax, i, &value);
        // Plain values are copied from the syntax itself, not from the unescaped text, so their
        // escapes stay exactly as written.
        if (value.find(u'\t') == std::u16string::npos || KeyBefore(syntax, i).empty()) {
            out.append(syntax.substr(i, end - i));
        } else {
            out += u'"';
            out += QuoteSyntaxText(RetargetCrosstabValue(value, replace));
            out += u'"';
        }
        i = end;
    }
    return out;
}

bool CrosstabFunctionCall(std::u16string_view text, CrosstabGroupCall* call) {
    *call = CrosstabGroupCall{};
    bool any = false;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char16_t c = text[i];
        if (c == u'"' || c == u'\'') {
            size_t j = i + 1;
            while (j < n && text[j] != c) j += text[j] == u'~' ? 2 : 1;
            i = std::min(j + 1, n);
            continue;
        }
        if (!WordChar(c)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && WordChar(text[j])) ++j;
        std::u16string word = Lower(text.substr(i, j - i));
        size_t k = j;
        while (k < n && text[k] == u' ') ++k;
        // Only the name is stepped over, so the outer loop scans the arguments again and also
        // finds a crosstab call nested in them.
        i = j;
        // The length test passes over the bare word crosstab; at least one more character has to
        // follow the prefix.
        if (word.size() <= 8 || !word.starts_with(u"crosstab") || k >= n || text[k] != u'(') continue;
        any = true;
        // The arguments, split at the commas outside quotes and brackets.
        std::vector<std::pair<size_t, size_t>> arguments;
        size_t start = k + 1;
        int depth = 0;
        size_t m = start;
        for (; m < n; ++m) {
            char16_t d = text[m];
            if (d == u'"' || d == u'\'') {
                size_t q = m + 1;
                while (q < n && text[q] != d) q += text[q] == u'~' ? 2 : 1;
                // Jumps to the closing quote, so commas and brackets inside the text do not split
                // arguments. When the quote is missing, the last character is taken instead and
                // the loop ends.
                m = std::min(q, n - 1);
            } else if (d == u'(') {
                ++depth;
            } else if (d == u')' && depth > 0) {
                --depth;
            } else if ((d == u',' && depth == 0) || d == u')') {
                // Reached at a comma or closing bracket of the call itself, since nested brackets
                // are counted in depth. An argument that runs to the end of the text without a
                // closing bracket is not recorded.
                arguments.emplace_back(start, m);
                start = m + 1;
                if (d == u')') break;
            }
        }
        auto trimmed = [&](std::pair<size_t, size_t> a) {
            while (a.first < a.second && text[a.first] == u' ') ++a.first;
            while (a.second > a.first && text[a.second - 1] == u' ') --a.second;
            return a;
        };
        if (arguments.size() >= 2) {
            auto [from, to] = trimmed(arguments[1]);
            int level = 0;
            bool number = from < to;
            for (size_t d = from; d < to && number; ++d) {
                number = Digit(text[d]);
                // The cap at each digit keeps a long number from overflowing the int. An argument
                // that is not all digits, such as 1 + 1, leaves the level unchanged.
                if (number) level = std::min(level * 10 + (text[d] - u'0'), 10000);
            }
            if (number) call->level = std::max(call->level, level);
        }
        // The first quoted key wins, while later calls can still raise the level: crosstabsum(1,
        // 1, "@a") + crosstabsum(1, 2, "@b") gives level 2 with the position of "@a".
        if (arguments.size() >= 3 && call->keyStart == std::u16string::npos) {
            auto [from, to] = trimmed(arguments[2]);
            if (to - from >= 2 && text[from] == u'"' && text[to - 1] == u'"') {
                call->keyStart = from;
                call->keyEnd = to;
            }
        }
    }
    return any;
}

std::u16string CrosstabExpressionText(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'"' || c == u'~') out += u'~';
        out += c;
    }
    return out;
}

std::u16string ExpandCrosstabAtReferences(std::u16string_view text, std::u16string_view key) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'@') {
            out += text[i++];
            continue;
        }
        // The quote that ends the reference is not skipped, so the next pass copies it. With the
        // key a"b, the text "@region" becomes "a~"b".
        out += CrosstabExpressionText(key);
        while (i < text.size() && text[i] != u'"') i += text[i] == u'~' ? 2 : 1;
        i = std::min(i, text.size());
    }
    return out;
}

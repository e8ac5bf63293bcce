/*
 * Turns the validation rule and message stored for a column into attributes of report source.
 * WriteValidation looks the rule up by the column's key and picks the text conversion for its
 * type. TranslateValidationText then scans each text once, replacing place holders outside strings
 * and escaping quotes and tildes for the surrounding double quotes.
 */
#include "styles/gen_validation.h"

#include "platform/shr/text16.h"
#include "styles/gen_database.h"

namespace {

bool IsQuote(char16_t c) {
    return c == u'\'' || c == u'"';
}

bool IsNameChar(char16_t c) {
    return text16::IsAlnum(c) || c == u'_' || c == u'$';
}

// The conversion of the column's text a rule compares: by type code.
const char16_t* Replacement(int32_t type) {
    switch (type) {
    case 1: case 2: case 14: return u" gettext() ";
    case 3: case 4: case 5: case 6: case 11: case 16: case 17: case 19: case 20: case 21: case 22: case 23:
    case 25: return u" real(gettext()) ";
    case 7: return u" date(gettext()) ";
    case 8: return u" time(gettext()) ";
    case 9: return u" datetime(gettext()) ";
    default: return nullptr;
    }
}

}  // namespace

// Example: "@qty > 5" with " real(gettext()) " becomes " real(gettext())  > 5", while 'a@b'
// becomes ~'a@b~' because place holders inside a string are left alone.
std::u16string TranslateValidationText(std::u16string_view text, std::u16string_view replacement) {
    std::u16string out;
    char16_t quote = 0;  // the quote of the string being read, 0 outside strings
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool quoteFollows = i + 1 < text.size() && IsQuote(text[i + 1]);
        if (quote == 0) {
            // A letter must follow the @; otherwise the @ is copied like any other character.
            if (c == u'@' && i + 1 < text.size() && text16::IsAlpha(text[i + 1])) {
                size_t end = i + 1;
                while (end < text.size() && IsNameChar(text[end])) ++end;
                out += replacement;
                // Stops on the name's last character, since the loop's own step moves past it.
                i = end - 1;
            } else if (IsQuote(c)) {
                out.push_back(u'~');
                out.push_back(c);
                quote = c;
            } else if (c == u'~' && quoteFollows) {
                // An escaped quote of the expression: it opens no string.
                out += u"~~~";
                out.push_back(text[++i]);
            } else if (c == u'~') {
                out += u"~~";
            } else {
                out.push_back(c);
            }
            continue;
        }
        if (c == u'~' && i + 1 < text.size() && text[i + 1] == quote) {
            out += u"~~~";
            out.push_back(text[++i]);  // an escaped quote does not close the string
        } else if (c == u'~' || IsQuote(c)) {
            out.push_back(u'~');
            out.push_back(c);
            // Only the kind of quote that opened the string closes it; the other kind is escaped
            // and the string goes on.
            if (c == quote) quote = 0;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void WriteValidation(SyntaxGenContext& ctx, const DbResultColumn& column) {
    if (ctx.database == nullptr || column.validationKey.empty()) return;
    const GenValidationRule* rule = ctx.database->ValidationRule(column.validationKey);
    const char16_t* replacement = Replacement(column.type);
    // A type without a conversion writes neither attribute, not even the message.
    if (rule == nullptr || replacement == nullptr) return;
    if (rule->rule) {
        ctx.Append(u" validation=\"");
        ctx.Append(TranslateValidationText(*rule->rule, replacement));
        ctx.Append(u"\"");
    }
    if (rule->message) {
        ctx.Append(u" validationmsg=\"");
        // The message is text, so its place holder takes the unconverted text whatever the
        // column's type is.
        ctx.Append(TranslateValidationText(*rule->message, u" gettext() "));
        ctx.Append(u"\"");
    }
}

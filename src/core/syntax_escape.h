// The one escaping writer for values placed between double quotes in
// report source: whatever the value holds (quotes, tildes, line ends), the
// compiler reads it back as the same text.
#pragma once

#include <string>
#include <string_view>

// Appends text for use inside a double-quoted value of report syntax: '"'
// becomes ~", a line feed ~n, a carriage return ~r, '~' ~~.
void EscapeSyntaxText(std::u16string* out, std::u16string_view text);
// A text as a quoted value of a Modify request: "'" + the text + "'", with
// '~' before every quote of either kind and every '~', and line ends as ~n
// and ~r, so that no character of the text can end the value.
std::u16string QuoteModifyValue(std::u16string_view text);

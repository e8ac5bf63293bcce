// The blocks a report's rows are handed to an object's server in: tab
// separated text (one line per row or group, texts quoted, numbers bare)
// and an RTF table, both in the ANSI code page. Values arrive evaluated;
// choosing the server and handing the block over need a running object,
// which this platform never has.
#pragma once

#include <string>
#include <vector>

struct OleTransferValue {
    std::u16string text;
    bool number = false;  // a number or long expression: written bare
};
using OleTransferLine = std::vector<OleTransferValue>;

struct OleTextOptions {
    bool leadingEmptyLine = false;      // chart servers
    std::vector<std::u16string> headings;  // the target expressions' source texts, or none
};

// The plain text: an empty first line for a chart server, else the headings
// line when there are headings; then each line's values separated by tabs,
// each line ended by CR LF. A quoted text has its inner double quotes
// doubled, so a value cannot end its quotes early.
std::string OleTransferPlainText(const std::vector<OleTransferLine>& lines, const OleTextOptions& options);
// The RTF table: the fixed header, one table row per line with cell
// boundaries at 1157 + 1500 x i twips (the first row also sets the font),
// and the closing. Values are escaped for RTF (backslash and braces, and
// characters past ASCII as \uN?), so a value cannot change the document.
std::string OleTransferRtf(const std::vector<OleTransferLine>& lines, size_t targets);

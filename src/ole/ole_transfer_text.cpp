/*
 * Renders already evaluated lines into the two blocks an object's server can take, plain text and
 * an RTF table. Both builders gather UTF-16 in a local string and convert it to the ANSI code page
 * once, on return. Quoting and RTF escaping happen value by value before that conversion, so the
 * separators and control words around the values are never escaped themselves.
 */
#include "ole/ole_transfer_text.h"

#include "platform/shr/text16.h"

namespace {

// The document's opening: fonts, colours, styles, information and the
// paragraph numbering levels.
constexpr char16_t kRtfHeader[] = uR"rtf({\rtf1\ansi \deff4\deflang1033{\fonttbl{\f4\froman\fcharset0\fprq2 Times New Roman;}}{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;\red255\green255\blue255;\red0\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red128\green0\blue128;\red128\green0\blue0;\red128\green128\blue0;\red128\green128\blue128;\red192\green192\blue192;}{\stylesheet{\f4\fs20 \snext0 Normal;}{\*\cs10 \additive Default Paragraph Font;}}{\info{\version1}{\edmins1}{\nofpages0}{\nofwords0}{\nofchars0}{\vern49203}}\widowctrl\ftnbj\aenddoc\formshade \fet0\sectd \linex0\endnhere {\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang{\pntxta .}}{\*\pnseclvl2\pnucltr\pnstart1\pnindent720\pnhang{\pntxta .}}{\*\pnseclvl3\pndec\pnstart1\pnindent720\pnhang{\pntxta .}}{\*\pnseclvl4\pnlcltr\pnstart1\pnindent720\pnhang{\pntxta )}}{\*\pnseclvl5\pndec\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}{\*\pnseclvl6\pnlcltr\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}{\*\pnseclvl7\pnlcrm\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}{\*\pnseclvl8\pnlcltr\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}{\*\pnseclvl9\pnlcrm\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}})rtf";

// The text 5" pipe comes out as "5"" pipe", and an empty text as a bare pair of quotes. Tabs and
// line breaks pass through unchanged, held only by the quotes.
void AppendQuoted(std::u16string& out, const std::u16string& text) {
    out += u'"';
    for (char16_t c : text) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
}

void AppendRtfText(std::u16string& out, const std::u16string& text) {
    for (char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c < 0x20 || c > 0x7E) {
            // \uN with N a signed 16-bit number, and "?" for a reader
            // without Unicode.
            out += text16::FromUtf8("\\u" + std::to_string(int16_t(c)) + "?");
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string OleTransferPlainText(const std::vector<OleTransferLine>& lines, const OleTextOptions& options) {
    std::u16string out;
    if (options.leadingEmptyLine) {
        out += u"\r\n";
    } else if (!options.headings.empty()) {
        for (size_t i = 0; i < options.headings.size(); ++i) {
            if (i > 0) out += u'\t';
            AppendQuoted(out, options.headings[i]);
        }
        out += u"\r\n";
    }
    for (const OleTransferLine& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) out += u'\t';
            if (line[i].number)
                out += line[i].text;
            else
                AppendQuoted(out, line[i].text);
        }
        out += u"\r\n";
    }
    return text16::ToAnsi(out);
}

std::string OleTransferRtf(const std::vector<OleTransferLine>& lines, size_t targets) {
    std::u16string out = kRtfHeader;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) out += u' ';
        out += u"\\trowd \\trgaph108\\trleft-108 ";
        // Three targets put the cell edges at 1157, 2657 and 4157. The edges are counted by
        // targets but the cells by the line's values, so the two counts must agree.
        for (size_t i = 0; i < targets; ++i) out += text16::FromUtf8(" \\cellx" + std::to_string(1157 + 1500 * i));
        out += k == 0 ? u" \\pard\\plain \\intbl \\f4\\fs20 " : u" \\pard \\intbl ";
        for (const OleTransferValue& value : lines[k]) {
            AppendRtfText(out, value.text);
            out += u"\\cell ";
        }
        out += u"\\pard \\intbl \\row";
    }
    // The last brace closes the group that kRtfHeader opens, so even an empty list of lines gives
    // a complete document.
    out += u" \\pard \\par }";
    return text16::ToAnsi(out);
}

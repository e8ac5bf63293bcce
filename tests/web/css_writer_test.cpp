// The CSS file writer: one line per rule with selectors, the split of long
// sheets at a line end (the two files joined equal the whole sheet), the
// failures with their codes, and a split sheet read by headless Chromium.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_support.h"
#include "platform/shr/text16.h"
#include "web/css_writer.h"
#include "web/xhtml_dom.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::TempFile;

constexpr int32_t kFail = int32_t(0x80004005u);

struct Rule {
    std::vector<std::string> selectors;
    std::vector<std::pair<std::string, std::string>> declarations;
    bool withDeclarations = true;
};

// A style document as the XHTML writer builds it.
struct Styles {
    Styles() { doc.CreateDocument(u"", u"Stylesheet", u"", u"", u"", &root); }
    xmlNode* Element(const std::string& name, const std::string* text = nullptr) {
        xmlNode* e = doc.CreateElement(text16::FromUtf8(name));
        if (text != nullptr) doc.AppendText(e, text16::FromUtf8(*text));
        return e;
    }
    void Add(const Rule& r) {
        xmlNode* rule = Element("rule");
        DomAppend(root, rule);
        for (const std::string& s : r.selectors) DomAppend(rule, Element("selector", &s));
        if (!r.withDeclarations) return;
        xmlNode* declarations = Element("declarations");
        DomAppend(rule, declarations);
        for (const auto& [name, value] : r.declarations) DomAppend(declarations, Element(name, &value));
    }
    LXXML doc;
    xmlNode* root = nullptr;
};

std::u16string Wide(const std::string& s) { return text16::FromUtf8(s); }

struct Written {
    int32_t result, error, split;
    std::string first, second;
};

Written WriteSheet(const LXXML& styles) {
    TempFile a("page.css");
    const std::string second = a.folder + "/2page.css";
    LXCSSWriter writer(nullptr);
    int32_t split = 0;
    Written w{};
    w.result = writer.Write(&styles, Wide(a.path).c_str(), Wide(second).c_str(), &split);
    w.error = writer.errorCode;
    w.split = split;
    w.first = ReadFile(a.path);
    w.second = ReadFile(second);
    return w;
}

// The same sheet handed to the writer in pieces of at most pieceSize bytes
// (0: a piece for each line's part up to its "{" and one for the rest).
Written WriteSheetInPieces(const std::string& text, size_t pieceSize, const std::string& secondPath = "") {
    TempFile a("page.css");
    const std::string second = secondPath.empty() ? a.folder + "/2page.css" : secondPath;
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < text.size();) {
        size_t n = pieceSize;
        if (n == 0) {
            const size_t brace = text.find('{', at + 1);
            const size_t end = text.find('\n', at);
            n = (brace != std::string::npos && brace < end ? brace : end + 1) - at;
        }
        n = std::min(n, text.size() - at);
        pieces.push_back(std::string_view(text).substr(at, n));
        at += n;
    }
    LXCSSWriter writer(nullptr);
    int32_t split = 0;
    Written w{};
    w.result = writer.WritePieces(pieces, Wide(a.path).c_str(), Wide(second).c_str(), &split);
    w.error = writer.errorCode;
    w.split = split;
    w.first = ReadFile(a.path);
    w.second = secondPath.empty() ? ReadFile(second) : "";
    return w;
}

TEST(CssWriter, RulesAsLines) {
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no rules", {}, ""},
        {"two selectors, no declarations element", {{{".a", ".b"}, {}, false}}, ".a,.b{}\r\n"},
        {"declarations in order", {{{"#c1"}, {{"color", "#ff0000"}, {"width", "10px"}}}}, "#c1{color:#ff0000;width:10px;}\r\n"},
        {"a rule without selectors writes nothing", {{{}, {{"color", "red"}}}, {{"td"}, {{"top", "0"}}}}, "td{top:0;}\r\n"},
        {"text outside the ASCII range", {{{".\xc3\xa9"}, {{"font-family", "\"Caf\xc3\xa9\""}}}},
         ".\xc3\xa9{font-family:\"Caf\xc3\xa9\";}\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Styles s;
        for (const Rule& r : c.rules) s.Add(r);
        const Written w = WriteSheet(s.doc);
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(w.error, 0);
        EXPECT_EQ(w.split, 0);
        EXPECT_EQ(w.first, c.expected);
        EXPECT_EQ(w.second, "");
    }
}

TEST(CssWriter, DocumentWithoutRootWritesAnEmptyFile) {
    LXXML empty;
    const Written w = WriteSheet(empty);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(w.first, "");
}

// A sheet of exactly size bytes: lines of about 100 bytes, the last one
// padded.
void FillTo(Styles* s, size_t size) {
    size_t written = 0;
    for (int i = 0; written < size; ++i) {
        const std::string selector = ".r" + std::to_string(i);
        const size_t frame = selector.size() + std::string("{p:;}\r\n").size();
        size_t value = 100 - frame;
        if (size - written < 100 + 100) value = size - written - frame;
        s->Add({{selector}, {{"p", std::string(value, 'x')}}});
        written += frame + value;
    }
}

TEST(CssWriter, LongSheetsSplitAtTheLineAfterOneThird) {
    for (size_t size : {size_t(0x2C000), size_t(0x2C001), size_t(400000)}) {
        SCOPED_TRACE(size);
        Styles s;
        FillTo(&s, size);
        const std::string whole = CssRulesText(&s.doc);
        ASSERT_EQ(whole.size(), size);
        const Written w = WriteSheet(s.doc);
        EXPECT_EQ(w.result, 0);
        if (size == 0x2C000) {
            EXPECT_EQ(w.split, 0);
            EXPECT_EQ(w.first, whole);
            EXPECT_EQ(w.second, "");
            continue;
        }
        EXPECT_EQ(w.split, 1);
        EXPECT_EQ(w.first + w.second, whole);
        // The cut is the first line end at or after one third.
        const size_t cut = whole.find('\n', size / 3) + 1;
        EXPECT_EQ(w.first.size(), cut);
        EXPECT_EQ(w.first.substr(w.first.size() - 2), "\r\n");
        EXPECT_EQ(w.second.substr(0, 2), ".r");
        // Handed out in pieces, the cut falling inside one or between two.
        for (size_t pieceSize : {size_t(0), size_t(1), size_t(7), size_t(100), size_t(4096)}) {
            SCOPED_TRACE(pieceSize);
            const Written p = WriteSheetInPieces(whole, pieceSize);
            EXPECT_EQ(p.result, 0);
            EXPECT_EQ(p.split, 1);
            EXPECT_EQ(p.first, w.first);
            EXPECT_EQ(p.second, w.second);
        }
    }
    // No line end after the third: the first file holds the whole sheet.
    const std::string oneLine = ".a{" + std::string(0x2D000, 'x') + "}";
    for (size_t pieceSize : {size_t(0), size_t(7), size_t(0x10000)}) {
        const Written p = WriteSheetInPieces(oneLine, pieceSize);
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(p.split, 0);
        EXPECT_EQ(p.first, oneLine);
        EXPECT_EQ(p.second, "");
    }
}

TEST(CssWriter, SplitWithoutLineFeedAfterTheStartLeavesTheFile) {
    TempFile a("page.css");
    const std::string second = a.folder + "/2page.css";
    xml_test::WriteFile(a.path, ".a{}\r\n.b{}");
    LXCSSWriter writer(nullptr);
    EXPECT_EQ(writer.SplitAtLine(6, Wide(a.path).c_str(), Wide(second).c_str()), 1);
    EXPECT_EQ(ReadFile(a.path), ".a{}\r\n.b{}");
    EXPECT_EQ(ReadFile(second), "");
    EXPECT_EQ(writer.SplitAtLine(2, Wide(a.path).c_str(), Wide(second).c_str()), 0);
    EXPECT_EQ(ReadFile(a.path), ".a{}\r\n");
    EXPECT_EQ(ReadFile(second), ".b{}");
}

TEST(CssWriter, Failures) {
    Styles s;
    s.Add({{".a"}, {{"color", "red"}}});
    LXCSSWriter writer(nullptr);
    int32_t split = 0;
    // The first file cannot be opened: nothing is written.
    EXPECT_EQ(writer.Write(&s.doc, u"/nonexistent-folder/a.css", u"/nonexistent-folder/b.css", &split), kFail);
    EXPECT_EQ(writer.errorCode, kCssCannotOpen);
    // A device that refuses the bytes: failure 140, not a short sheet.
    LXCSSWriter full(nullptr);
    EXPECT_EQ(full.Write(&s.doc, u"/dev/full", u"/dev/null", &split), kFail);
    EXPECT_EQ(full.errorCode, kCssCannotWrite);
    EXPECT_EQ(split, 0);
    // The second file cannot be opened during a split: the first stays whole.
    Styles big;
    FillTo(&big, 0x2D000);
    TempFile a("page.css");
    LXCSSWriter splitter(nullptr);
    EXPECT_EQ(splitter.Write(&big.doc, Wide(a.path).c_str(), u"/nonexistent-folder/2page.css", &split), kFail);
    EXPECT_EQ(splitter.errorCode, kCssCannotOpen);
    EXPECT_EQ(split, 0);
    EXPECT_EQ(ReadFile(a.path), CssRulesText(&big.doc));
    // The same in pieces; and a second file that refuses its bytes keeps
    // the first file's third and fails with 140.
    const std::string whole = CssRulesText(&big.doc);
    for (size_t pieceSize : {size_t(0), size_t(100)}) {
        const Written lost = WriteSheetInPieces(whole, pieceSize, "/nonexistent-folder/2page.css");
        EXPECT_EQ(lost.result, kFail);
        EXPECT_EQ(lost.error, kCssCannotOpen);
        EXPECT_EQ(lost.first, whole);
        const Written refused = WriteSheetInPieces(whole, pieceSize, "/dev/full");
        EXPECT_EQ(refused.result, kFail);
        EXPECT_EQ(refused.error, kCssCannotWrite);
        EXPECT_EQ(refused.split, 0);
        EXPECT_EQ(refused.first, whole.substr(0, whole.find('\n', whole.size() / 3) + 1));
    }
}

// Chromium reads both halves of a split sheet linked from one page.
TEST(CssWriter, SplitSheetAppliesInChromium) {
    if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
    Styles s;
    s.Add({{".first", "#one"}, {{"color", "rgb(1, 2, 3)"}}});
    FillTo(&s, 0x2E000);
    s.Add({{".last"}, {{"color", "rgb(4, 5, 6)"}, {"margin-left", "7px"}}});
    TempFile a("page.css");
    const std::string second = a.folder + "/2page.css";
    LXCSSWriter writer(nullptr);
    int32_t split = 0;
    ASSERT_EQ(writer.Write(&s.doc, Wide(a.path).c_str(), Wide(second).c_str(), &split), 0);
    ASSERT_EQ(split, 1);
    ASSERT_EQ(ReadFile(second).find(".first"), std::string::npos);
    const std::string page = a.folder + "/page.html";
    xml_test::WriteFile(page,
                        "<html><head><link rel='stylesheet' href='page.css'><link rel='stylesheet' "
                        "href='2page.css'></head><body><p class='first'>a</p><p id='one'>b</p>"
                        "<p class='last'>c</p></body></html>");
    const std::string out = CommandOutput(
        "node tests/web/page_check.js '" + page +
        "' \"[...document.querySelectorAll('p')].map(p => getComputedStyle(p).color + ' ' + "
        "getComputedStyle(p).marginLeft).join('|')\" 2>&1");
    EXPECT_NE(out.find("\"value\":\"rgb(1, 2, 3) 0px|rgb(1, 2, 3) 0px|rgb(4, 5, 6) 7px\""), std::string::npos) << out;
}

}  // namespace

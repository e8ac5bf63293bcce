// The CSS file writer: prints the XHTML writer's style document (root,
// "rule" elements with "selector" children and one "declarations" element)
// as a plain style sheet, one line per rule, and cuts a long sheet in two
// files at a line end so that the page can link both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LXXML;
typedef struct _xmlNode xmlNode;
struct LXInstance;

// Error codes the page writer reports after a failed Write.
constexpr int32_t kCssCannotOpen = 139;   // a file could not be opened
constexpr int32_t kCssCannotWrite = 140;  // the rules could not be read or written

// Sheets longer than this many bytes are split.
constexpr long kCssSplitSize = 0x2C000;

// The style document's rules as CSS text: for every rule with a selector,
// the selectors joined by ",", "{", "name:value;" per declaration, "}" and
// CR LF. Texts are written in UTF-8.
std::string CssRulesText(const LXXML* styles);
// Appends one rule element of the style document as CSS text (nothing for a
// rule without selectors); moreSelectors (joined by ",") follow the rule's
// own.
void AppendCssRule(std::string* out, const xmlNode* rule, std::string_view moreSelectors = {});

class LXCSSWriter {
public:
    explicit LXCSSWriter(LXInstance* instance) : instance_(instance) {}

    // Writes the rules to firstPath; a sheet longer than kCssSplitSize bytes
    // keeps about its first third there and the rest goes to secondPath
    // (*split set to 1). 0 on success, E_FAIL otherwise (errorCode says why).
    int32_t Write(const LXXML* styles, const char16_t* firstPath, const char16_t* secondPath, int32_t* split);
    // The same with the rules' text given.
    int32_t WriteText(const std::string& text, const char16_t* firstPath, const char16_t* secondPath,
                      int32_t* split);
    // The same with the rules' text given in pieces, written one after the
    // other (the sheet is cut where the whole text would be).
    int32_t WritePieces(const std::vector<std::string_view>& pieces, const char16_t* firstPath,
                        const char16_t* secondPath, int32_t* split);
    // The same with the pieces handed out by emit, size bytes in all: emit
    // gives each piece in order to the sink it is passed (which answers
    // false once a write failed) and answers false when it stopped.
    using PieceSink = std::function<bool(std::string_view)>;
    int32_t WriteEmitted(size_t size, const std::function<bool(const PieceSink&)>& emit, const char16_t* firstPath,
                         const char16_t* secondPath, int32_t* split);
    // Cuts firstPath just after the first line feed at or after start: the
    // tail goes to secondPath. 0 when cut, 1 when no line feed follows the
    // start (second file left empty), E_FAIL on failure.
    int32_t SplitAtLine(long start, const char16_t* firstPath, const char16_t* secondPath);

    LXInstance* Instance() const { return instance_; }

    int32_t errorCode = 0;

private:
    LXInstance* instance_;
};

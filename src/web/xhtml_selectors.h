// XhtmlSelectors: the selectors of one rule of the XHTML writer's style
// document as text (UTF-8, as the document keeps them), with a table that
// answers whether the rule has a selector. A rule shared by the bands of
// every row gains a selector a row: they stay here, printed after the
// rule's selector elements, until someone asks for the document, which
// then gets them as elements (those already elements are marked so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XhtmlSelectors {
public:
    // Adds a selector unless the rule has it; true when added. A selector
    // added is not yet an element of the rule.
    bool Add(std::string_view selector);
    bool Contains(std::string_view selector) const;
    size_t Count() const { return ends_.size(); }
    std::string_view At(size_t i) const;
    // The selectors added and not yet elements, joined by ",".
    std::string_view Pending() const;
    bool HasPending() const { return elements_ < ends_.size(); }
    // Every selector added so far is an element of the rule (or gone with
    // the document that held it).
    void MarkElements() { elements_ = ends_.size(); }
    // Where the selectors not yet elements begin.
    size_t FirstPending() const { return elements_; }

private:
    size_t Find(std::string_view selector, uint64_t hash) const;
    void Grow();

    std::string text_;            // the selectors joined by ","
    std::vector<uint32_t> ends_;  // where each ends in the text
    std::vector<uint32_t> slots_;  // open addressing: index + 1 into ends_, 0 free
    size_t elements_ = 0;
};

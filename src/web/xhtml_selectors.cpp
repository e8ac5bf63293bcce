/*
 * Keeps the distinct selectors of one rule in a comma-joined string, with end offsets to slice it
 * and an open-addressing table to turn away duplicates. Add probes the table, appends the text and
 * records its end; Grow rebuilds the slots by hashing the stored text again, since hashes are not
 * kept. Nothing is removed, so an index stays valid.
 */
#include "web/xhtml_selectors.h"

namespace {

uint64_t Hash(std::string_view text) {
    // FNV-1a.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string_view XhtmlSelectors::At(size_t i) const {
    // An end is also the comma's position, hence the one added: for ".a,.b" the ends are 2 and 5,
    // and index 1 starts at 3.
    const size_t start = i == 0 ? 0 : ends_[i - 1] + 1;
    return std::string_view(text_).substr(start, ends_[i] - start);
}

std::string_view XhtmlSelectors::Pending() const {
    if (!HasPending()) return {};
    const size_t start = elements_ == 0 ? 0 : ends_[elements_ - 1] + 1;
    return std::string_view(text_).substr(start);
}

size_t XhtmlSelectors::Find(std::string_view selector, uint64_t hash) const {
    // The slot holding the selector, or the free slot where it would go.
    const size_t mask = slots_.size() - 1;
    // Ends because Add keeps at least half the slots free.
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        const uint32_t index = slots_[at];
        if (index == 0 || At(index - 1) == selector) return at;
    }
}

bool XhtmlSelectors::Contains(std::string_view selector) const {
    if (slots_.empty()) return false;
    return slots_[Find(selector, Hash(selector))] != 0;
}

void XhtmlSelectors::Grow() {
    std::vector<uint32_t> slots(slots_.empty() ? 16 : slots_.size() * 2, 0);
    slots_.swap(slots);
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < ends_.size(); ++i) {
        size_t at = size_t(Hash(At(i))) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = uint32_t(i + 1);
    }
}

bool XhtmlSelectors::Add(std::string_view selector) {
    // At most half the slots in use.
    if ((ends_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = Hash(selector);
    const size_t at = Find(selector, hash);
    if (slots_[at] != 0) return false;
    if (!ends_.empty()) text_.push_back(',');
    text_.append(selector);
    ends_.push_back(uint32_t(text_.size()));
    slots_[at] = uint32_t(ends_.size());
    return true;
}

// The marks that stand for the page number and the page count in the text
// of page(), pageabs() and pagecount() evaluated for XSL-FO output: Unicode
// noncharacters, kept for a program's own use, which the XSL-FO writer
// writes as its page-number and page-count elements. Every other character
// of a text, markup included, is written as text.
#pragma once

inline constexpr char16_t kXslFoPageNumberMark = u'\uFDD0';
inline constexpr char16_t kXslFoPageCountMark = u'\uFDD1';
inline constexpr char16_t kXslFoPageNumberText[] = {kXslFoPageNumberMark, 0};
inline constexpr char16_t kXslFoPageCountText[] = {kXslFoPageCountMark, 0};

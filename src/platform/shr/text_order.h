// Text order in 64-bit pieces, for sorts that order many texts by comparing
// numbers rather than texts: a text's order key (the bytes whose unsigned
// comparison orders texts as a comparison function does) taken eight bytes
// at a time, piece 0 first. Two texts compare as their pieces do, first
// piece first; texts with equal pieces through the last piece either of them
// has are equal.
//
// Three orders are offered: code units (as text16::Compare), the engine's
// collation (as text16::Collate) for texts of printable ASCII only, computed
// from a weight table, and any byte key (such as text16::CollationKey's) for
// every other text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text16 {

// Code-unit order: each unit as two big-endian bytes, the key ending after
// the last unit (texts hold no zero unit). Four units a piece.
uint64_t CodeUnitPiece(const char16_t* s, size_t length, size_t piece);
size_t CodeUnitPieces(size_t length);

// Byte keys (keys holding no zero byte, as collation keys): eight bytes a
// piece.
uint64_t BytePiece(const uint8_t* key, size_t length, size_t piece);
size_t BytePieces(size_t length);

// The weights under which texts of the printable ASCII characters (U+0020 to
// U+007E) collate as text16::Collate orders them: by their characters'
// primary weights in turn (a text that runs out first comes first), then by
// their characters' case weights in turn. The table is derived from the
// collator at first use and checked against text16::Collate; null when the
// collator does not order such texts that way.
struct AsciiCollation {
    uint8_t primary[128];  // from 1; 0 for characters outside the range
    uint8_t caseWeight[128];
};
const AsciiCollation* AsciiCollationWeights();

// True when every unit is a printable ASCII character.
bool IsPrintableAscii(const char16_t* s, size_t length);

// Collation order of a printable ASCII text: the key is the primary weights,
// a zero byte, then the case weights.
uint64_t AsciiCollationPiece(const AsciiCollation& weights, const char16_t* s, size_t length, size_t piece);
size_t AsciiCollationPieces(size_t length);

}  // namespace text16

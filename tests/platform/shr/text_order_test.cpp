/*
 * Checks that texts cut into 64-bit pieces sort the same way as the direct comparison functions.
 * Three kinds of piece are covered: collation weights for printable ASCII, raw code units, and
 * bytes of a collation key. PieceOrder compares two texts piece by piece, and its result must have
 * the sign that Collate or Compare gives for the same pair. The first two kinds are tested with
 * random texts, the third with a fixed list of words.
 */
#include "platform/shr/text_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/shr/text16.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Compares two texts piece by piece, as a sort over the pieces does.
template <typename Piece, typename Pieces>
int PieceOrder(const std::u16string& a, const std::u16string& b, Piece piece, Pieces pieces) {
    // Running to the longer count asks the shorter text for pieces past its end. Those have to be
    // valid to request and must sort below real content, or a prefix would not come first.
    size_t n = std::max(pieces(a), pieces(b));
    for (size_t p = 0; p < n; ++p) {
        // The first unequal piece decides, compared as an unsigned number, so earlier characters
        // must sit in its higher bits.
        uint64_t x = piece(a, p), y = piece(b, p);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Lengths start at 0, so empty texts occur too. The alphabet must not be empty: size() - 1 would
// wrap to a huge index.
std::u16string RandomText(std::mt19937& gen, const std::u16string& alphabet, size_t maxLength) {
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::u16string s(length(gen), u' ');
    for (char16_t& c : s) c = alphabet[pick(gen)];
    return s;
}

TEST(TextOrder, AsciiPiecesOrderAsTheCollator) {
    const text16::AsciiCollation* weights = text16::AsciiCollationWeights();
    // The table comes as a pointer that may be null, and the lambda below dereferences it, so the
    // test has to stop here in that case.
    ASSERT_NE(weights, nullptr);
    auto piece = [&](const std::u16string& s, size_t p) {
        return text16::AsciiCollationPiece(*weights, s.data(), s.size(), p);
    };
    auto pieces = [](const std::u16string& s) { return text16::AsciiCollationPieces(s.size()); };
    // Few letters in both cases with punctuation, so that many texts differ
    // only in case or in a mark; lengths across several pieces.
    std::u16string alphabet = u"aAbB zZ-'_.09";
    // A fixed seed repeats the same texts on every run, so a failing pair can be reproduced.
    std::mt19937 gen(47);
    for (int i = 0; i < 20000; ++i) {
        std::u16string a = RandomText(gen, alphabet, 11);
        // Every third pair is a text and its own upper-case form, equal in letters and different
        // at most in case. Independent random texts would seldom give such a pair.
        std::u16string b = i % 3 == 0 ? text16::ToUpper(a) : RandomText(gen, alphabet, 11);
        ASSERT_EQ(PieceOrder(a, b, piece, pieces), Sign(text16::Collate(a, b)))
            << text16::ToUtf8(a) << " / " << text16::ToUtf8(b);
    }
    std::u16string printable;
    for (char16_t c = 0x20; c <= 0x7E; ++c) printable += c;
    for (int i = 0; i < 20000; ++i) {
        std::u16string a = RandomText(gen, printable, 20), b = RandomText(gen, printable, 20);
        ASSERT_EQ(PieceOrder(a, b, piece, pieces), Sign(text16::Collate(a, b)))
            << text16::ToUtf8(a) << " / " << text16::ToUtf8(b);
    }
}

TEST(TextOrder, PrintableAsciiIsTheRangeOfTheTable) {
    EXPECT_TRUE(text16::IsPrintableAscii(u" ~azAZ09", 8));
    EXPECT_FALSE(text16::IsPrintableAscii(u"a\tb", 3));
    EXPECT_FALSE(text16::IsPrintableAscii(u"\u00e9", 1));
    // 0x7F is the first code after '~' and lies just outside the range.
    EXPECT_FALSE(text16::IsPrintableAscii(u"\x7f", 1));
}

TEST(TextOrder, CodeUnitPiecesOrderAsCompare) {
    auto piece = [](const std::u16string& s, size_t p) { return text16::CodeUnitPiece(s.data(), s.size(), p); };
    auto pieces = [](const std::u16string& s) { return text16::CodeUnitPieces(s.size()); };
    // Code units are drawn one at a time, so the two halves of the emoji also turn up alone or in
    // the wrong order. The values 0001 and FFFF probe the ends of the range.
    std::u16string alphabet = u"aAb\u00e9\uffff\U0001F600\u0001";
    std::mt19937 gen(7);
    for (int i = 0; i < 20000; ++i) {
        std::u16string a = RandomText(gen, alphabet, 9), b = RandomText(gen, alphabet, 9);
        ASSERT_EQ(PieceOrder(a, b, piece, pieces), Sign(text16::Compare(a, b)));
    }
    // A text that ends on a piece's edge comes before its continuations.
    EXPECT_EQ(PieceOrder(u"abcd", u"abcda", piece, pieces), -1);
}

TEST(TextOrder, BytePiecesOrderCollationKeys) {
    auto key = [](const std::u16string& s) { return text16::CollationKey(s); };
    auto piece = [&](const std::u16string& s, size_t p) {
        // The named string keeps the key's bytes alive while BytePiece reads them through the raw
        // pointer.
        std::string k = key(s);
        return text16::BytePiece(reinterpret_cast<const uint8_t*>(k.data()), k.size(), p);
    };
    // The piece count follows from the length of the key, not of the text.
    auto pieces = [&](const std::u16string& s) { return text16::BytePieces(key(s).size()); };
    const std::u16string words[] = {u"", u"a", u"\u00e4", u"A", u"b", u"\u00c4rger", u"arger", u"Zebra",
                                    u"zebra", u"\u4e2d", u"co-op", u"coop"};
    // Takes each word against each, itself included and in both orders: 12 * 12 = 144 pairs.
    for (const std::u16string& a : words) {
        for (const std::u16string& b : words) {
            EXPECT_EQ(PieceOrder(a, b, piece, pieces), Sign(text16::Collate(a, b)))
                << text16::ToUtf8(a) << " / " << text16::ToUtf8(b);
        }
    }
}

}  // namespace

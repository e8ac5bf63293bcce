// String functions in characters and in ANSI bytes (Windows-1252: one byte
// per character; a character the code page lacks, such as one written with
// a surrogate pair, takes one byte).
#include "eval_fixture.h"

namespace {

// Leaves name as a null string and year as a null number, so that each function can be tried with
// a null argument of either type. The other operands are literals.
class EvalStringTest : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        Set(3, Null());  // name
        Set(7, Null());  // year
    }
};

TEST_F(EvalStringTest, CharacterCodes) {
    // asc gives the UTF-16 code and asca the code page byte, so the euro sign is 8364 for one and
    // 128 for the other. In the other direction the fraction is dropped and the code wraps: -65471
    // + 65536 is 65, and for chara 256 + 66 leaves 66. Code 0 gives an empty string, not null.
    Check({
        {u"asc('A')", "number:65"},
        {u"asc('')", "number:0"},
        {u"asc('€')", "number:8364"},
        {u"asc(name)", "null"},
        {u"asca('A')", "number:65"},
        {u"asca('€')", "number:128"},
        {u"asca('')", "number:0"},
        {u"asca(name)", "null"},
        {u"char(65)", "string:A"},
        {u"char(65536 + 65)", "string:A"},
        {u"char(65.9)", "string:A"},
        {u"char(-65471)", "string:A"},   // modulo 65536
        {u"char(0)", "string:"},
        {u"char(1e300)", "string:"},
        {u"char(year)", "null"},
        {u"chara(128)", "string:€"},
        {u"chara(256 + 66)", "string:B"},
        {u"chara(0)", "string:"},
        {u"chara(year)", "null"},
    });
}

TEST_F(EvalStringTest, LengthsInCharactersAndBytes) {
    // The emoji is a surrogate pair, so len counts two units for it and one for x, giving 3. In
    // bytes the pair collapses to a single one, and lena gives 2.
    Check({
        {u"len('abc')", "number:3"},
        {u"len('')", "number:0"},
        {u"len(name)", "null"},
        {u"len('😀x')", "number:3"},
        {u"lena('😀x')", "number:2"},
        {u"lena('a€')", "number:2"},
        {u"lena(name)", "null"},
    });
}

TEST_F(EvalStringTest, LeftRightAndMid) {
    // Negative counts differ by side: left gives an empty string, while right takes the count as
    // unsigned and returns the whole text. mid counts from 1 and raises a lower start to 1 without
    // shortening the length, so a start of -5 with length 2 still gives ab. A start past the end
    // gives an empty string, and only null arguments give null. In lefta the pair turns into one
    // question mark before the bytes are counted.
    Check({
        {u"left('abcdef', 2)", "string:ab"},
        {u"left('abcdef', 2.9)", "string:ab"},
        {u"left('abcdef', 0)", "string:"},
        {u"left('abcdef', -1)", "string:"},
        {u"left('abcdef', 10)", "string:abcdef"},
        {u"left('abc', year)", "null"},
        {u"left(name, 1)", "null"},
        {u"lefta('😀xy', 2)", "string:?x"},
        {u"lefta('a€b', 2)", "string:a€"},
        {u"lefta('abc', 0)", "string:"},
        {u"right('abcdef', 2)", "string:ef"},
        {u"right('abcdef', 2.9)", "string:ef"},
        {u"right('abcdef', 0)", "string:"},
        {u"right('abcdef', -1)", "string:abcdef"},   // an unsigned count
        {u"right('abcdef', 10)", "string:abcdef"},
        {u"right('abc', year)", "null"},
        {u"righta('a€b', 2)", "string:€b"},
        {u"righta('abc', -1)", "string:abc"},
        {u"mid('abcdef', 2, 3)", "string:bcd"},
        {u"mid('abcdef', 0, 2)", "string:ab"},
        {u"mid('abcdef', -5, 2)", "string:ab"},
        {u"mid('abcdef', 3)", "string:cdef"},
        {u"mid('abcdef', 7)", "string:"},
        {u"mid('abcdef', 6)", "string:f"},
        {u"mid('abcdef', 2, 0)", "string:"},
        {u"mid('abcdef', 2, -1)", "string:"},
        {u"mid('abcdef', 2, 100)", "string:bcdef"},
        {u"mid('', 1)", "string:"},
        {u"mid('abc', year)", "null"},
        {u"mid('abc', 1, year)", "null"},
        {u"mida('a€bc', 2, 2)", "string:€b"},
        {u"mida('abc', 2)", "string:bc"},
        {u"mida('abc', 9)", "string:"},
    });
}

TEST_F(EvalStringTest, SearchForwardAndBackward) {
    // Positions count from 1, and 0 means not found. The long operand has 32000 a's followed by
    // 800 b's; a start of 40000 lies past its end, yet the search begins at 32767 and finds a b
    // there. For lastpos the third argument is the length of the prefix searched, and the match
    // must fit in it whole: bc at 5 needs 6 characters, so a prefix of 5 finds the one at 2. match
    // gives false for a null operand, where the position functions give null.
    Check({
        {u"pos('abcabc', 'c')", "number:3"},
        {u"pos('abcabc', 'c', 4)", "number:6"},
        {u"pos('abcabc', 'c', -3)", "number:3"},
        {u"pos('abc', '')", "number:0"},
        {u"pos('', 'a')", "number:0"},
        {u"pos('abc', 'x')", "number:0"},
        {u"pos('abc', 'a', 4)", "number:0"},
        {u"pos('abc', 'a', year)", "null"},
        {u"pos(name, 'a')", "null"},
        {u"pos('abc', name)", "null"},
        // A start of 40000 is taken as 32767.
        {u"pos(replace(fill('a', 32000), 32001, 0, fill('b', 800)), 'b', 40000)", "number:32767"},
        {u"pos(replace(fill('a', 32000), 32001, 0, fill('b', 800)), 'b', 32768)", "number:32767"},
        {u"posa('😀xy', 'y')", "number:3"},
        {u"pos('😀xy', 'y')", "number:4"},
        {u"posa('abc', '')", "number:0"},
        {u"lastpos('abcabc', 'bc')", "number:5"},
        {u"lastpos('abcabc', 'bc', 4)", "number:2"},
        {u"lastpos('abcabc', 'bc', 5)", "number:2"},   // the later one does not fit the prefix
        {u"lastpos('abcabc', 'bc', 6)", "number:5"},
        {u"lastpos('abcabc', 'bc', 40000)", "number:5"},
        {u"lastpos('abc', 'x')", "number:0"},
        {u"lastpos('abc', 'a', 0)", "number:0"},
        {u"lastpos('abc', 'a', -1)", "number:0"},
        {u"lastpos('', 'a')", "number:0"},
        {u"lastpos('abc', '')", "number:0"},
        {u"lastpos('abc', 'a', year)", "null"},
        {u"match('abc', '^a')", "true"},
        {u"match('abc', 'b.$')", "true"},
        {u"match('abc', 'z')", "false"},
        {u"match('abc', '[')", "false"},   // an invalid pattern
        {u"match(name, 'a')", "false"},
        {u"match('a', name)", "false"},
    });
}

TEST_F(EvalStringTest, ReplaceFillAndSpace) {
    // In replace a start of 0 counts as 1 and a negative length as 0, so the text is inserted and
    // nothing removed. fill repeats its pattern and cuts the last copy: ab to 5 characters is
    // ababa. The limits are inclusive, 32000 for fill and 64000 for filla, and beyond them or
    // below zero the result is null. space differs on both counts: 0 gives one blank, and a
    // negative count gives an empty string.
    Check({
        {u"replace('abcdef', 2, 3, 'XY')", "string:aXYef"},
        {u"replace('abc', 10, 1, 'Z')", "string:abcZ"},     // past the end: appended
        {u"replace('abc', 0, 1, 'Z')", "string:Zbc"},
        {u"replace('abc', 2, -1, 'Z')", "string:aZbc"},
        {u"replace('abc', 2, 10, 'Z')", "string:aZ"},
        {u"replace('abc', year, 1, 'Z')", "null"},
        {u"replace('abc', 1, 1, name)", "null"},
        {u"replacea('a€c', 2, 1, 'b')", "string:abc"},
        {u"replacea('abc', 9, 1, '€')", "string:abc€"},
        {u"fill('ab', 5)", "string:ababa"},
        {u"fill('', 5)", "string:"},
        {u"fill('ab', 0)", "string:"},
        {u"fill('ab', 2.7)", "string:ab"},
        {u"fill('a', -1)", "null"},
        {u"fill('a', 32001)", "null"},
        {u"len(fill('xy', 32000))", "number:32000"},
        {u"fill('a', year)", "null"},
        {u"fill(name, 3)", "null"},
        {u"filla('€b', 3)", "string:€b€"},
        {u"filla('a', 64001)", "null"},
        {u"len(filla('ab', 64000))", "number:64000"},
        {u"filla('a', -1)", "null"},
        {u"space(3)", "string:   "},
        {u"space(0)", "string: "},
        {u"space(2.9)", "string:  "},
        {u"space(-2)", "string:"},
        {u"space(year)", "null"},
        {u"len(space(100000))", "number:100000"},
        {u"space(16777216)", "null"},   // past the limit of a result
    });
}

TEST_F(EvalStringTest, TrimAndCase) {
    // Case is mapped one character to one. A full mapping would turn maße x into MASSE X, where
    // position 6 is the blank; here x stays at 6 and mid finds X. For the same reason a final
    // sigma gets the ordinary lower-case form. wordcap lowers the rest of each word and keeps
    // repeated or leading blanks.
    Check({
        {u"trim('  a b  ')", "string:a b"},
        {u"lefttrim('  a b  ')", "string:a b  "},
        {u"righttrim('  a b  ')", "string:  a b"},
        {u"trim('~ta~t')", "string:\ta\t"},   // only U+0020 is a blank
        {u"trim('   ')", "string:"},
        {u"trim(name)", "null"},
        {u"upper('abc é')", "string:ABC É"},
        {u"lower('ÀB c')", "string:àb c"},
        {u"upper(name)", "null"},
        // One character for one character, so positions found in the
        // original stay valid.
        {u"upper('straße')", "string:STRAßE"},
        {u"len(upper('straße'))", "number:6"},
        {u"lower('İstanbul')", "string:istanbul"},
        {u"len(lower('İİ'))", "number:2"},
        {u"upper('ŉ ǰ ﬀ')", "string:ŉ ǰ ﬀ"},     // no one-character upper case: kept
        {u"lower('ΣΑΣ')", "string:σασ"},
        {u"mid(upper('maße x'), pos('maße x', 'x'))", "string:X"},
        {u"upper('\U0001D41A')", "string:\U0001D41A"},   // a surrogate pair is left alone
        {u"wordcap('hello  wORLD x')", "string:Hello  World X"},
        {u"wordcap(' élan')", "string: Élan"},
        {u"wordcap('')", "string:"},
        {u"wordcap(name)", "null"},
    });
}

}  // namespace

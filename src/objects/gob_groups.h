// The attribute groups that the text-showing objects share: the font record
// (font.*), the background pair (background.*), and the web link record
// (html.link, html.linktarget, html.linkargs); with their source readers,
// Describe, Modify and writers, and the shared helpers of the objects'
// element parsers (font-record sharing, default display formats, reading a
// Modify value).
#pragma once

#include <cstdint>
#include <string_view>

#include "definition/html_link.h"

struct AttrExpr;
struct SyntaxContext;
struct KeywordEntry;

// Font record: twelve values and the drawing code's cache words.
struct FontRecord {
    AttrExpr* charset;
    AttrExpr* face;  // string
    AttrExpr* family;
    AttrExpr* height;
    AttrExpr* italic;
    AttrExpr* pitch;
    AttrExpr* strikethrough;
    AttrExpr* weight;
    AttrExpr* width;  // x units
    AttrExpr* underline;
    AttrExpr* orientation;
    AttrExpr* escapement;
    void* cachedFont;
    int16_t changed;
    int16_t shared;  // the record belongs to several objects
    int32_t value;
};

// Background pair kept inside an object's record.
struct BackgroundPair {
    AttrExpr* mode;
    AttrExpr* color;
};


// Source readers: -1 when the next word is not the group's (left in the
// stream), 0 for a missing "=" or a bad value, 1 when stored.
int ParseFontAttribute(SyntaxContext* ctx, FontRecord* font);
int ParseBackgroundAttribute(SyntaxContext* ctx, BackgroundPair* background);

// The report's record for a parsed font record: one made before in this
// context with the same twelve value pointers (equal values are already
// shared, so equal pointers mean equal values), which is then marked
// shared; else a new pool copy, remembered for later objects. A context
// without a font-record list gets a new copy every time.
FontRecord* ShareFontRecord(SyntaxContext* ctx, const FontRecord* parsed);
// Frees an object's font record with its values and clears the slot; a
// record that several objects share stays (it goes with the pool).
void FreeFontRecord(SyntaxContext* ctx, FontRecord** slot);
// The default display format of a column data type: "[time]" for time,
// "[shortdate] [time]" for datetime, "[general]" otherwise; shared.
AttrExpr* MakeDefaultFormat(SyntaxContext* ctx, int dataType);
// A compiled value of the kind (and unit kind for long holders), shared.
// Null and *err set when no string follows.
AttrExpr* ParseSharedValue(SyntaxContext* ctx, int16_t* err, int kind, int16_t unitKind = 0);

// Modify value reader: a string token, or else one word or number token
// (a number may follow a "-": x=-5, color=-1), compiled as the kind. Null
// when nothing can be read or compiled.
AttrExpr* ParseAttributeValue(SyntaxContext* ctx, int kind, int16_t unitKind = 0);
// Modify readers of an integer and of yes/no (a word or a string). 0 ok.
int ParseModifyInt(SyntaxContext* ctx, int32_t* out);
int ParseModifyBool(SyntaxContext* ctx, bool* out);

// Describe: 1 answered, -1 not the group's attribute.
int DescribeFontAttribute(SyntaxContext* ctx, const FontRecord* font, std::u16string_view name);
int DescribeBackgroundAttribute(SyntaxContext* ctx, const BackgroundPair* background, std::u16string_view name);
// Modify: 1 stored, 0 refused, -1 not the group's. The font record is copied
// first when it is shared (*font receives the copy).
int ModifyFontAttribute(SyntaxContext* ctx, FontRecord** font, std::u16string_view name);
int ModifyBackgroundAttribute(SyntaxContext* ctx, BackgroundPair* background, std::u16string_view name);

// Writers: font.* in the group's order, background.mode and .color.
void WriteFontAttributes(SyntaxContext* ctx, const FontRecord* font);
void WriteBackgroundAttributes(SyntaxContext* ctx, const BackgroundPair* background);
// html.link, html.linkArgs and html.linkTarget; nothing for a null record.
void WriteHtmlLink(SyntaxContext* ctx, const HtmlLink* link);
// The link record of an element: made when a link or an argument text is
// given (a target alone is not kept), the argument text parsed into its
// arguments (up to a fault in the text, which stays as written). Null when
// none is given; *err set when memory is short.
HtmlLink* MakeHtmlLink(SyntaxContext* ctx, AttrExpr* link, AttrExpr* target, char16_t* argText, int16_t* err);

// The id of the next word in the table, or -1 with the word left in place.
int32_t TakeGroupWord(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count);

// The lower-cased listed names of the groups' tables, TAB-separated.
// Describe "attributes": the listed keywords of a table (flag set),
// lower-cased and TAB-separated; *first tells whether one was written yet.
void AppendListedNames(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, bool* first);
void AppendFontNames(SyntaxContext* ctx, bool* first);
void AppendBackgroundNames(SyntaxContext* ctx, bool* first);

// The web link record of text, compute, column and bitmap objects and of
// the htmlgen settings: the link and target values, the html.linkArgs text
// as written, and that text parsed into named arguments, each an
// expression of any type.
//
// The argument text has the form  name='expression' | name='expression' ...
// The text is what the syntax writer writes back; the arguments are what
// web output evaluates.
#pragma once

#include <cstdint>

struct AttrExpr;
struct SyntaxContext;

struct HtmlLinkArgument {
    char16_t* name;   // as written
    AttrExpr* value;  // any type (175)
};

struct HtmlLink {
    AttrExpr* link;     // string
    AttrExpr* target;   // string
    char16_t* argText;  // html.linkArgs as written, or null
    int16_t argCount;
    HtmlLinkArgument* args;  // argCount entries, grown one at a time
};

// Parses an argument text into link's arguments (link is made, zeroed, when
// null) while the source compiles: a value that does not compile yet is
// kept as a constant and retried when the compile ends. Missing names, "="
// or quoted values, or anything but "|" or the end after a value, set *err;
// the arguments read before stay. Returns the record (null only when memory
// is short for a new one).
HtmlLink* ParseLinkArguments(SyntaxContext* ctx, int16_t* err, const char16_t* text, HtmlLink* link);
// Re-parses an argument text into an existing record: its arguments are
// freed first; a value that does not compile is an error (*err).
HtmlLink* ReparseLinkArguments(SyntaxContext* ctx, int16_t* err, const char16_t* text, HtmlLink* link);
// Modify of html.linkArgs: takes a string token and replaces the record's
// argument text and arguments by it (the record is made when *slot is
// null). 0 done; 1, with the record unchanged, when no string follows or the
// text does not parse.
int ModifyLinkArguments(SyntaxContext* ctx, HtmlLink** slot);
// Frees the arguments of a record (names and values; shared values stay) and
// sets the count to 0.
void FreeLinkArguments(SyntaxContext* ctx, HtmlLink* link);
// Frees the record with its values, texts and arguments and clears the slot.
void FreeHtmlLink(SyntaxContext* ctx, HtmlLink** slot);

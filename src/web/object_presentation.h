// The presentation of one graphic object at one row, shared by the web
// renderers (HTML and XHTML): its value text, position and size in the
// report's current pixels, font, colours, display-only switch, tab index
// and rows, and whether it is written at all.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct CellStyle;
struct GobDefinition;
struct HtmlLink;
struct LXInstance;
struct LXWebGenArgs;

// The style fields of the fonts made last, kept by a renderer for its page
// (every object of every row makes its font). Only a font record without
// expressions and with its height in points is kept: its fields follow from
// its values (as they are now: a Modify may change them in place) and the
// report's resolution and zoom.
struct WebFontMemo {
    struct Entry {
        bool used = false;
        // What the fields depend on.
        int32_t height = 0, weight = 0, italic = 0, underline = 0, strikeOut = 0;
        char16_t face[32] = {};  // the first 31 characters
        int32_t dpi = 0, zoom = 0, previewZoom = 0, units = 0, ownResolution = 0;
        bool preview = false, netscape = false;
        // The fields.
        int32_t fontHeight = 0, averageCharWidth = 0;
        int16_t fontWeight = 0;
        bool fontItalic = false, fontUnderline = false, fontStrikeOut = false;
        size_t fontLength = 0;
        char16_t font[64] = {};
    };
    Entry entries[4];
    size_t next = 0;
};

struct WebObjectPage {
    LXInstance* instance = nullptr;
    const LXWebGenArgs* settings = nullptr;  // may be null
    bool positioned = false;                 // positioned layout (thin-border corrections)
    int32_t pixelUnit = 1;                   // one screen pixel in the current units
    // Objects the page computes in the browser (computed fields get tab index 32765).
    const std::set<const GobDefinition*>* definedForClient = nullptr;
    // The report's own vertical resolution (0: unknown): fonts of a report
    // measured in pixels are sized at it.
    int32_t ownResolutionY = 0;
    // Raised to the pixels by which auto-sizing objects of the band row
    // outgrow their boxes (null: not counted).
    int32_t* autoHeight = nullptr;
    // The fonts made last (null: none kept).
    WebFontMemo* fonts = nullptr;
    // The page draws shapes other than rectangles (round rectangles,
    // ellipses) and the frames of ink pictures.
    bool shapes = false;
};

// The caller resets the style; bandColor stands behind a transparent object.
void PresentWebObject(const WebObjectPage& page, GobDefinition* object, CellStyle* style, std::u16string* text,
                      int32_t row, uint32_t bandColor);
// Whether the object is written: its kind, a button's action, the visible
// expression; an object below a band of the given height is not.
// hiddenByRow, when given, is set for an object that is not written only
// because its visible expression hides it in this row.
int IsWebObjectRendered(const WebObjectPage& page, GobDefinition* object, CellStyle* objectStyle,
                        CellStyle* bandStyle, bool* hiddenByRow = nullptr);
// A file name as the host's file-name callback maps it (the name itself
// when there is no callback or it declines).
std::u16string HostFileName(LXInstance* instance, const char16_t* file);
// The name an object goes by on a page: its own, or for an object without
// one "oN_no_name" with N its place among the report's objects (so that two
// such objects never share an id or a style), made in *room.
std::u16string_view WebObjectName(LXInstance* instance, const GobDefinition* object, std::u16string* room);
// The text a picture stands for: the object's accessible name where the
// report gives one, else its name.
std::u16string WebPictureText(LXInstance* instance, const GobDefinition* object);
// A computed field whose value names a picture file (shown as the picture
// unless the report shows its definitions).
bool IsPictureCompute(LXInstance* instance, const GobDefinition* object);
// The frame a bitmap object shows of its picture (0: the first).
int32_t PicturePage(LXInstance* instance, const GobDefinition* object);
// A bitmap object that repeats its picture across its box at the picture's
// own size (not stretched over it), as print draws it.
bool IsTiledPicture(LXInstance* instance, const GobDefinition* object);
// "&&" in a label stands for one ampersand.
std::u16string WebLabelText(std::u16string_view text);
// The link's arguments as "name=value" pairs joined by "&" (one before the
// first too when asked), names and values URL-encoded, the values those of
// the row (-1: the current one).
void WriteWebLinkArgs(std::u16string* out, LXInstance* instance, int32_t row, const HtmlLink* link,
                      bool ampersandFirst);
// The link text with its arguments after a "?" (or after the query it
// already holds).
std::u16string WebLinkWithArguments(LXInstance* instance, int32_t row, const char16_t* href, const HtmlLink* link);
// A picture's source: the host's mapping of the file name, else (when
// asked) the name under the resource base, else the name itself.
std::u16string WebPictureSource(LXInstance* instance, const char16_t* resourceBase, const char16_t* file,
                                bool underResourceBase);
// A button's picture: its action's own ("PageNext.gif" under the resource
// base) when it asks for it, else its picture file; empty for none.
std::u16string WebButtonPicture(LXInstance* instance, const char16_t* resourceBase, GobDefinition* button,
                                const char16_t* action);

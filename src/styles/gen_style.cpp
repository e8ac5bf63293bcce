/*
 * Turns the style string of a report into the values of ctx.style. ParseStyleString stores
 * defaults, runs a StyleParser over the tokens of a lexer, corrects the layout and lets
 * FinishStyleOptions fill the spacings the string left open. The parser writes into the style
 * while it reads, so a later item replaces what an earlier one set and the order of clauses
 * matters. SetStyleDefaults takes the units from ctx.prescanUnits when they are set, since the
 * default margins are converted before the report clause is read.
 */
#include "styles/gen_style.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/instance.h"
#include "core/keyword.h"
#include "platform/shr/lexer.h"
#include "platform/shr/text16.h"

namespace {

// Keyword tables, sorted as FindKeywordCode searches them (without case).
constexpr KeywordCode kClauses[] = {
    {u"COLUMN", 0}, {u"CROSSTAB", 1}, {u"GROUP", 5}, {u"HTMLTABLE", 3},
    {u"LORVANTINE", 2}, {u"STYLE", 4}, {u"TEXT", 6}, {u"TITLE", 7},
};
// The order must match the codes in kClauses, because RunClause switches on these values. The
// report clause is introduced by the word LORVANTINE.
enum Clause { cColumn, cCrosstab, cReport, cHtmlTable, cStyle, cGroup, cText, cTitle };

// HEADER_TOP_MARGIN stands before HEADERS because an underscore sorts before a lower-case s,
// although it sorts after an upper-case S. A new word has to go into its place in that order. The
// codes are the case labels in StyleClause.
constexpr KeywordCode kStyleWords[] = {
    {u"DETAIL_BOTTOM_MARGIN", 10}, {u"DETAIL_TOP_MARGIN", 9}, {u"HEADER_BOTTOM_MARGIN", 8},
    {u"HEADER_TOP_MARGIN", 7}, {u"HEADERS", 11}, {u"HORIZONTAL_SPREAD", 3}, {u"LEFT_MARGIN", 6},
    {u"REPORT", 1}, {u"TABLE_QUALIFY_NAMES", 2}, {u"TYPE", 0}, {u"VERTICAL_SIZE", 5}, {u"VERTICAL_SPREAD", 4},
};

// The codes are the case labels in Type(), not layout types: TREE is 10 here and becomes layout
// type 6 with processing 8. GRID and SPREADSHEET share a code and so mean the same.
constexpr KeywordCode kTypes[] = {
    {u"CROSSTAB", 5}, {u"FORM", 2}, {u"GRAPH", 4}, {u"GRID", 11}, {u"GRIDTREE", 9}, {u"GROUP", 6},
    {u"LABEL", 3}, {u"NESTED", 7}, {u"OLE", 8}, {u"QUERY", 12}, {u"SPREADSHEET", 11}, {u"TABULAR", 1},
    {u"TREE", 10},
};

// The codes are the case labels in ReportClause, so a new word needs a case there as well; without
// one the clause fails.
constexpr KeywordCode kReportWords[] = {
    {u"COLOR", 0}, {u"CROSSTAB.DYNAMIC", 43}, {u"LABEL.COLUMNS", 7}, {u"LABEL.COLUMNS.SPACING", 8},
    {u"LABEL.ELLIPSE_HEIGHT", 14}, {u"LABEL.ELLIPSE_WIDTH", 15}, {u"LABEL.HEIGHT", 6}, {u"LABEL.NAME", 4},
    {u"LABEL.ROWS", 9}, {u"LABEL.ROWS.SPACING", 10}, {u"LABEL.SHAPE", 12}, {u"LABEL.SHEET", 13},
    {u"LABEL.TOPDOWN", 11}, {u"LABEL.WIDTH", 5}, {u"MESSAGE.TITLE", 16}, {u"PRINT.MARGIN.BOTTOM", 20},
    {u"PRINT.MARGIN.LEFT", 17}, {u"PRINT.MARGIN.RIGHT", 18}, {u"PRINT.MARGIN.TOP", 19},
    {u"PRINT.PREVIEW.BUTTONS", 21}, {u"PROCESSING", 1}, {u"RICHTEXT.BACKCOLOR", 23},
    {u"RICHTEXT.CONTROLCHARSVISIBLE", 38}, {u"RICHTEXT.DISPLAYONLY", 32}, {u"RICHTEXT.HEADERFOOTER", 22},
    {u"RICHTEXT.INITIALFILE", 24}, {u"RICHTEXT.INPUTFIELDBACKCOLOR", 25},
    {u"RICHTEXT.INPUTFIELDNAMESVISIBLE", 27}, {u"RICHTEXT.INPUTFIELDSVISIBLE", 26},
    {u"RICHTEXT.PICTUREFRAME", 30}, {u"RICHTEXT.POPMENU", 29}, {u"RICHTEXT.READONLY", 31},
    {u"RICHTEXT.RETURNSVISIBLE", 33}, {u"RICHTEXT.RULERBAR", 34}, {u"RICHTEXT.SPACESVISIBLE", 35},
    {u"RICHTEXT.STATUSBAR", 40}, {u"RICHTEXT.TABBAR", 36}, {u"RICHTEXT.TABSVISIBLE", 37},
    {u"RICHTEXT.TOOLBAR", 39}, {u"RICHTEXT.WORDWRAP", 28}, {u"ROW.RESIZE", 41}, {u"ROWS_PER_DETAIL", 2},
    {u"TIMER_INTERVAL", 42}, {u"UNITS", 3},
};

// The same word can have another code in kTextWords: COLOR is 3 here and 0 there. FontClause
// therefore has to pair each table with its own handler.
constexpr KeywordCode kColumnWords[] = {
    {u"BACKGROUND.COLOR", 1}, {u"BACKGROUND.MODE", 2}, {u"BORDER", 0}, {u"COLOR", 3},
    {u"EDIT.AUTOHSCROLL", 5}, {u"EDIT.AUTOSELECT", 4}, {u"EDIT.AUTOVSCROLL", 6}, {u"EDIT.FOCUSRECTANGLE", 7},
};

constexpr KeywordCode kTextWords[] = {
    {u"ALIGNMENT", 1}, {u"BACKGROUND.COLOR", 2}, {u"BACKGROUND.MODE", 3}, {u"BORDER", 4}, {u"COLOR", 0},
};

constexpr KeywordCode kFontWords[] = {
    {u"FONT.CHARSET", 6}, {u"FONT.FACE", 9}, {u"FONT.FAMILY", 8}, {u"FONT.HEIGHT", 0}, {u"FONT.ITALIC", 3},
    {u"FONT.PITCH", 7}, {u"FONT.STRIKETHROUGH", 5}, {u"FONT.UNDERLINE", 4}, {u"FONT.WEIGHT", 2},
    {u"FONT.WIDTH", 1},
};

// COMPUTATIONS uses the value of NUMVALUES, so the order of these items in the string matters.
constexpr KeywordCode kCrosstabWords[] = {
    {u"COLUMNS", 0}, {u"COMPUTATIONS", 7}, {u"CROSSTABONLY", 1}, {u"NUMCOLUMNS", 6}, {u"NUMROWS", 4},
    {u"NUMVALUES", 5}, {u"ROWS", 2}, {u"SOURCENAMES", 8}, {u"VALUES", 3},
};

constexpr KeywordCode kHtmlWords[] = {
    {u"BORDER", 0}, {u"CELLPADDING", 1}, {u"CELLSPACING", 2}, {u"GENERATECSS", 3}, {u"NOWRAP", 4},
};

// YesNo takes a word token, so a flag has to be written as one of these four words.
constexpr KeywordCode kYesNo[] = {{u"FALSE", 0}, {u"NO", 0}, {u"TRUE", 1}, {u"YES", 1}};

// The array size is deduced from the table, so the count follows when a word is added. Callers
// treat a negative result as an unknown word.
template <size_t N>
int16_t Lookup(std::u16string_view word, const KeywordCode (&table)[N]) {
    return FindKeywordCode(word, table, uint16_t(N));
}

// The structure starts zeroed, which also ends the face name, as copy() writes no terminator. The
// value 0x22 is what FontItem builds from pitch 2 and family 2. The positive height is in pixels
// and, by GDI's rule, means the cell height.
const LOGFONTW kDefaultFont = [] {
    LOGFONTW f{};
    f.lfHeight = 13;
    f.lfWeight = 400;
    f.lfCharSet = 0;
    f.lfPitchAndFamily = 0x22;
    std::u16string_view face = u"Tahoma";
    face.copy(f.lfFaceName, face.size());
    return f;
}();

// Three quarters of the screen: 1920 pixels give 1440, then converted to report units. It has to
// be called again whenever the units change, as ReportClause does.
void SetMaxColumnWidth(SyntaxGenContext& ctx) {
    ctx.maxColumnWidth = GenPixelsToUnitsX(ctx, ctx.screenWidth * 3 / 4);
}

// One token taken from the lexer, released when it goes.
class Token {
public:
    Token(shPool* pool, shToken* token) : pool_(pool), token_(token) {}
    ~Token() { shTokenRelease(pool_, token_); }
    // A copy would release the same token a second time.
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    explicit operator bool() const { return token_ != nullptr; }
    // Callers copy or compare the text while the Token still exists, since its destructor releases
    // the token. A missing token reads as empty text.
    std::u16string_view text() const { return token_ != nullptr ? shTokenText(token_) : u""; }

private:
    shPool* pool_;
    shToken* token_;
};

// One method per clause, each reading what stands between the parentheses. False from any of them
// ends the whole parse, but values stored until then stay in the style. No other call takes the
// parentheses, so the parser relies on shLexerPeekType to move past one that it matches.
class StyleParser {
public:
    StyleParser(SyntaxGenContext& ctx, shLexer* lexer) : ctx_(ctx), style_(ctx.style), lexer_(lexer) {}

    // For "style(type=grid)" the word gives code 4, "(" is taken, StyleClause reads the item and
    // stops at ")", which is taken here before the next clause. The parse ends with success at the
    // first token in clause position that is no word.
    bool Parse() {
        for (;;) {
            if (shLexerNextType(lexer_) != shTokWord) return true;
            std::u16string word;
            TakeWord(&word);
            int16_t clause = Lookup(word, kClauses);
            if (clause < 0 || !shLexerPeekType(lexer_, shTokOpen)) return false;
            if (!RunClause(clause)) return false;
            if (!shLexerPeekType(lexer_, shTokClose)) return false;
        }
    }

private:
    bool TakeWord(std::u16string* word) {
        Token t(ctx_.pool, shLexerTake(lexer_, shTokWord));
        if (!t) return false;
        *word = t.text();
        return true;
    }

    // "=" after a keyword; anything else stays for the caller to see.
    bool Equals() {
        Token t(ctx_.pool, shLexerTake(lexer_, shTokPunct));
        if (!t) return false;
        if (t.text() == u"=") return true;
        return false;
    }

    // Optional "(", one optional punctuation token ("-" negates), an
    // integer, and ")" when "(" was given.
    bool Integer(int32_t* value) {
        // "(-12)" opens, takes the sign and the number, gives -12 and then needs the ")".
        // Punctuation other than "-" is skipped without effect.
        bool open = shLexerPeekType(lexer_, shTokOpen);
        bool negative = false;
        {
            Token sign(ctx_.pool, shLexerTake(lexer_, shTokPunct));
            if (sign) negative = sign.text() == u"-";
        }
        Token number(ctx_.pool, shLexerTake(lexer_, shTokInteger));
        if (!number) return false;
        long long v = 0;
        for (char16_t c : number.text()) {
            v = v * 10 + (c - u'0');
            // Checked after each digit, so v cannot overflow however long the number is. The limit
            // applies before the sign: 2147483647 and its negative pass, 2147483648 fails with
            // either sign.
            if (v > INT_MAX) return false;
        }
        *value = int32_t(negative ? -v : v);
        return !open || shLexerPeekType(lexer_, shTokClose);
    }

    // Reads into an int32_t first, so the target keeps its old value when no number can be read.
    bool Short(int16_t* value) {
        int32_t v = 0;
        if (!Integer(&v)) return false;
        *value = int16_t(v);
        return true;
    }

    bool YesNo(bool* value) {
        std::u16string word;
        if (!TakeWord(&word)) return false;
        int16_t code = Lookup(word, kYesNo);
        if (code < 0) return false;
        *value = code != 0;
        return true;
    }

    bool String(std::u16string* value) {
        Token t(ctx_.pool, shLexerTake(lexer_, shTokString));
        if (!t) return false;
        *value = t.text();
        return true;
    }

    // Reads "KEYWORD = value" items until the next token is no word; the
    // handler reads the value of a keyword found in the table.
    template <size_t N, typename Handler>
    bool Items(const KeywordCode (&table)[N], Handler handle) {
        // Items follow one another without a separator. A token that is no word ends the loop with
        // success, and Parse then insists that it is the closing parenthesis. A clause with no
        // items is therefore valid.
        while (shLexerNextType(lexer_) == shTokWord) {
            std::u16string word;
            TakeWord(&word);
            int16_t code = Lookup(word, table);
            // The order of the tests counts: the "=" is taken only after a known keyword, and the
            // handler starts right at the value. The handler must take the whole value, or the
            // rest is read as the next item.
            if (code < 0 || !Equals() || !handle(code)) return false;
        }
        return true;
    }

    // Parse has taken the opening parenthesis and takes the closing one, so a clause method must
    // leave ")" in place.
    bool RunClause(int16_t clause) {
        switch (clause) {
        case cStyle: return StyleClause();
        case cReport: return ReportClause();
        case cColumn: return FontClause(false);
        case cText: return FontClause(true);
        case cCrosstab: return CrosstabClause();
        case cHtmlTable: return HtmlTableClause();
        case cGroup: return GroupClause();
        case cTitle: {
            std::u16string title;
            if (!String(&title)) return false;
            style_.title = title;
            return true;
        }
        default: return false;
        }
    }

    bool Type() {
        std::u16string word;
        if (!TakeWord(&word)) return false;
        int16_t type = Lookup(word, kTypes);
        if (type < 0) return false;
        GenStyle& s = style_;
        auto px = [&](int32_t n) { return GenPixelsToUnitsX(ctx_, n); };
        auto py = [&](int32_t n) { return GenPixelsToUnitsY(ctx_, n); };
        // The grid family and tabular apply every time they are named; the
        // others only when the layout type is not already theirs.
        auto set = [&](int32_t layout, int32_t processing) {
            // False tells the caller to skip its further settings, so naming a form or label again
            // keeps values changed in between. Group, tree and gridtree share layout type 6: once
            // one of them is set, naming another leaves the processing as it is.
            if (s.layoutType == layout) return false;
            s.layoutType = layout;
            s.processing = processing;
            return true;
        };
        switch (type) {
        case 1:  // tabular
            s.layoutType = 1;
            s.processing = 0;
            s.column.focusRectangle = true;
            break;
        case 11:  // grid, spreadsheet
        case 12:  // query
            s.layoutType = 1;
            s.processing = 1;
            // These replace spacings read earlier in the clause, whose "given" flags stay set.
            // LEFT_MARGIN or HORIZONTAL_SPREAD must therefore follow TYPE to take effect for a
            // grid.
            s.leftMargin = s.horizontalSpread = px(3);
            s.headerTopMargin = s.headerBottomMargin = s.detailTopMargin = s.detailBottomMargin = py(2);
            if (type == 12) s.query = true;
            break;
        case 2:  // form
            if (!set(2, 0)) break;
            // Alignment 1 is right, so the texts of a form end next to their columns.
            s.text.alignment = 1;
            s.column.border = 1;
            s.text.backgroundMode = s.column.backgroundMode = 0;
            s.text.backgroundColor = s.column.backgroundColor = 1073741824;
            // FinishStyleOptions replaces this with 8 pixels for a form unless HORIZONTAL_SPREAD
            // was given.
            s.horizontalSpread = px(6);
            s.column.focusRectangle = false;
            break;
        case 3:  // label
            if (!set(3, 2)) break;
            // A report clause read later overwrites these units, with 0 if it has no UNITS item.
            s.units = 2;
            s.column.border = 0;
            s.text.backgroundMode = s.column.backgroundMode = 0;
            s.text.alignment = 1;
            s.text.backgroundColor = s.column.backgroundColor = 1073741824;
            s.horizontalSpread = px(6);
            break;
        case 4: set(4, 3); break;   // graph
        case 5: set(5, 4); break;   // crosstab
        case 6: set(6, 0); break;   // group
        case 10: set(6, 8); break;  // tree
        case 9: set(6, 9); break;   // gridtree
        case 7: set(7, 5); break;   // nested
        case 8: set(8, 6); break;   // ole
        default: return false;
        }
        return true;
    }

    bool StyleClause() {
        GenStyle& s = style_;
        return Items(kStyleWords, [&](int16_t code) {
            switch (code) {
            case 0: return Type();
            case 1: {
                if (!YesNo(&s.readOnly)) return false;
                // Read-only turns horizontal scrolling off, but a later COLUMN clause can turn it
                // on again with EDIT.AUTOHSCROLL. Setting REPORT to no does not turn it back on.
                if (s.readOnly) s.column.autoHScroll = false;
                return true;
            }
            case 2: return YesNo(&s.qualifyNames);
            // The assignment is also the return value: success records that the spacing was given,
            // which keeps FinishStyleOptions from replacing it, and failure ends the clause. The
            // cases below work the same way.
            case 3: return s.horizontalSpreadGiven = Integer(&s.horizontalSpread);
            case 4: return s.verticalSpreadGiven = Integer(&s.verticalSpread);
            case 5: return s.verticalSizeGiven = Integer(&s.verticalSize);
            case 6: return s.leftMarginGiven = Integer(&s.leftMargin);
            case 7: return s.headerTopGiven = Integer(&s.headerTopMargin);
            case 8: return s.headerBottomGiven = Integer(&s.headerBottomMargin);
            case 9: return s.detailTopGiven = Integer(&s.detailTopMargin);
            case 10: return s.detailBottomGiven = Integer(&s.detailBottomMargin);
            case 11: return Integer(&s.headerLevels);
            default: return false;
            }
        });
    }

    // The report clause works on copies of the values it stores at its end
    // (so a clause without UNITS sets units 0).
    bool ReportClause() {
        GenStyle& s = style_;
        const LXInstance* source = SourceInstance();
        // A clause without COLOR still sets the report colour, to the source report's background
        // or to this fixed value.
        int32_t color = source != nullptr ? int32_t(source->backgroundColor) : 1073741824;
        // Processing and rows per detail start from the current style and survive a clause that
        // does not name them, while units, timer and row resize fall back to 0.
        int32_t processing = s.processing, rowsPerDetail = s.rowsPerDetail, units = 0, timer = 0, rowResize = 0;
        GenRichText rich;
        rich.headerFooter = rich.wordWrap = rich.popMenu = false;
        rich.inputFieldsVisible = true;
        rich.inputFieldBackColor = rich.backColor = 0;
        // Label values, print margins, the message title and the preview and crosstab flags go
        // straight into the style. Colour, processing, units, timer and rich text values wait in
        // locals until the clause has succeeded.
        bool ok = Items(kReportWords, [&](int16_t code) {
            bool flag = false;
            switch (code) {
            case 0: return Integer(&color);
            case 1: return Integer(&processing);
            case 2: return Integer(&rowsPerDetail);
            // A number outside 0 to 3 fails the clause, and the units already in the style stay.
            case 3: return Integer(&units) && units >= 0 && units <= 3;
            case 4: {
                std::u16string name;
                if (!String(&name)) return false;
                s.labelName = name;
                return true;
            }
            case 5: return Short(&s.labelWidth);
            case 6: return Short(&s.labelHeight);
            case 7: return Short(&s.labelColumns);
            case 8: return Short(&s.labelColumnsSpacing);
            case 9: return Short(&s.labelRows);
            case 10: return Short(&s.labelRowsSpacing);
            case 11: return YesNo(&s.labelTopDown);
            case 12: {
                std::u16string shape;
                if (!TakeWord(&shape)) return false;
                // Oval and ellipse both store "oval". An unknown shape word is accepted and leaves
                // the earlier shape.
                if (text16::EqualNoCase(shape, u"oval") || text16::EqualNoCase(shape, u"ellipse")) s.labelShape = u"oval";
                else if (text16::EqualNoCase(shape, u"rectangle")) s.labelShape = u"rectangle";
                else if (text16::EqualNoCase(shape, u"roundrectangle")) s.labelShape = u"roundrectangle";
                return true;
            }
            case 13: return YesNo(&s.labelSheet);
            case 14: return Short(&s.labelEllipseHeight);
            case 15: return Short(&s.labelEllipseWidth);
            case 16: {
                std::u16string title;
                if (!String(&title)) return false;
                s.messageTitle = title;
                return true;
            }
            case 17: return Short(&s.printMarginLeft);
            case 18: return Short(&s.printMarginRight);
            case 19: return Short(&s.printMarginTop);
            case 20: return Short(&s.printMarginBottom);
            case 21: return YesNo(&s.previewButtons);
            case 22: return YesNo(&rich.headerFooter);
            case 23: return Integer(&rich.backColor);
            case 24: {
                std::u16string file;
                if (!String(&file)) return false;
                rich.initialFile = file;
                return true;
            }
            case 25: return Integer(&rich.inputFieldBackColor);
            case 26: return YesNo(&rich.inputFieldsVisible);
            case 27: return YesNo(&rich.inputFieldNamesVisible);
            case 28: return YesNo(&rich.wordWrap);
            case 29: return YesNo(&rich.popMenu);
            case 30: return YesNo(&rich.pictureFrame);
            // Both keywords set the same flag, so the later one in the string wins.
            case 31:
            case 32: return YesNo(&rich.displayOnly);
            case 33: return YesNo(&rich.returnsVisible);
            case 34: return YesNo(&rich.rulerBar);
            case 35: return YesNo(&rich.spacesVisible);
            case 36: return YesNo(&rich.tabBar);
            case 37: return YesNo(&rich.tabsVisible);
            case 38:
            case 40: return YesNo(&flag);  // read, no effect
            case 39: return YesNo(&rich.toolBar);
            case 41: return Integer(&rowResize);
            case 42: return Integer(&timer);
            case 43: return YesNo(&s.crosstabDynamic);
            default: return false;
            }
        });
        if (!ok) return false;
        s.timerInterval = timer;
        s.units = units;
        s.processing = processing;
        s.reportColor = color;
        s.rowsPerDetail = rowsPerDetail;
        s.rowResize = rowResize;
        // Comes after the units are stored, because the limit is kept in report units.
        SetMaxColumnWidth(ctx_);
        // Tested at the end, so PROCESSING may stand before or after the RICHTEXT items; for any
        // other processing those items are read and dropped. The new values replace the old ones
        // as a whole, except that a file named by an earlier clause is kept when this one names
        // none.
        if (s.processing == 7) {
            std::optional<std::u16string> file = s.richText.initialFile;
            s.richText = rich;
            if (!rich.initialFile) s.richText.initialFile = file;
        }
        return true;
    }

    // COLUMN and TEXT: font keywords build a new font that replaces the
    // clause's font at its end, also when the clause fails.
    bool FontClause(bool text) {
        // Starts zeroed instead of from the default font: a clause that gives just FONT.FACE ends
        // up with height and weight 0, not 13 and 400.
        LOGFONTW font{};
        bool fontNamed = false;
        GenStyle& s = style_;
        bool ok = true;
        while (ok && shLexerNextType(lexer_) == shTokWord) {
            std::u16string word;
            TakeWord(&word);
            int16_t fontCode = Lookup(word, kFontWords);
            // Font words are tried first and are common to both clauses; -1 marks a word found
            // there. Otherwise the clause's own table decides.
            int16_t code = fontCode >= 0 ? -1 : text ? Lookup(word, kTextWords) : Lookup(word, kColumnWords);
            if ((fontCode < 0 && code < 0) || !Equals()) {
                ok = false;
                break;
            }
            if (fontCode >= 0) {
                fontNamed = true;
                ok = FontItem(fontCode, &font);
            } else {
                ok = text ? TextItem(code) : ColumnItem(code);
            }
        }
        // A clause without font keywords, such as one that sets just a colour, leaves the current
        // font alone.
        if (fontNamed) (text ? s.textFont : s.columnFont) = font;
        return ok;
    }

    bool FontItem(int16_t code, LOGFONTW* font) {
        if (code == 9) {
            std::u16string face;
            if (!String(&face)) return false;
            // Clearing the field first removes the rest of a longer name given earlier. At most 31
            // characters are copied, so the last of the 32 stays as the terminator.
            std::fill(std::begin(font->lfFaceName), std::end(font->lfFaceName), u'\0');
            face.copy(font->lfFaceName, std::min<size_t>(face.size(), 31));
            return true;
        }
        int32_t v = 0;
        if (!Integer(&v)) return false;
        switch (code) {
        // Zero or more is a height in report units; a negative value is a size in points. At 96
        // pixels per inch, -10 gives -MulDiv(10, 96, 72), which is -13. GDI reads a negative
        // height as character height without internal leading.
        case 0: font->lfHeight = v >= 0 ? GenUnitsToPixelsY(ctx_, v) : -MulDiv(-v, ctx_.dpiY, 72); break;
        case 1: font->lfWidth = v; break;
        case 2: font->lfWeight = v; break;
        case 3: font->lfItalic = uint8_t(v); break;
        case 4: font->lfUnderline = uint8_t(v); break;
        case 5: font->lfStrikeOut = uint8_t(v); break;
        case 6: font->lfCharSet = uint8_t(v); break;
        case 7:
            // Pitch goes into the low bits and family into the high four, joined with OR, so the
            // two keywords may come in either order. Other pitch values are accepted without
            // effect.
            if (v == 0 || v == 1) font->lfPitchAndFamily |= 1;
            else if (v == 2) font->lfPitchAndFamily |= 2;
            break;
        case 8:
            // Family 2 becomes 0x20. Numbers outside 1 to 5 are ignored and do not fail the
            // clause.
            if (v >= 1 && v <= 5) font->lfPitchAndFamily |= uint8_t(v << 4);
            break;
        default: return false;
        }
        return true;
    }

    // Values go directly into the style, so they stay set even when a later item of the clause
    // fails.
    bool ColumnItem(int16_t code) {
        GenColumnStyle& c = style_.column;
        switch (code) {
        case 0: return Integer(&c.border);
        case 1: return Integer(&c.backgroundColor);
        case 2: return Integer(&c.backgroundMode);
        case 3: return Integer(&c.color);
        case 4: return YesNo(&c.autoSelect);
        case 5: return YesNo(&c.autoHScroll);
        case 6: return YesNo(&c.autoVScroll);
        case 7: return YesNo(&c.focusRectangle);
        default: return false;
        }
    }

    bool TextItem(int16_t code) {
        GenTextStyle& t = style_.text;
        switch (code) {
        case 0: return Integer(&t.color);
        case 1: return Integer(&t.alignment);
        case 2: return Integer(&t.backgroundColor);
        case 3: return Integer(&t.backgroundMode);
        case 4: return Integer(&t.border);
        default: return false;
        }
    }

    // A list text, or none when no string follows.
    void List(std::optional<std::u16string>* list) {
        // A keyword without a string is no error: it clears a list that an earlier item had set.
        std::u16string text;
        if (String(&text)) *list = text;
        else list->reset();
    }

    bool CrosstabClause() {
        GenStyle& s = style_;
        return Items(kCrosstabWords, [&](int16_t code) {
            switch (code) {
            case 0: List(&s.crosstabColumns); return true;
            case 1: return YesNo(&s.crosstabOnly);
            case 2: List(&s.crosstabRows); return true;
            case 3: List(&s.crosstabValues); return true;
            case 4: return Integer(&s.crosstabNumRows);
            case 5: return Integer(&s.crosstabNumValues);
            case 6: return Integer(&s.crosstabNumColumns);
            case 7: {
                // Every following non-empty string, as long as they fit the
                // block of NUMVALUES x 20 characters (terminators counted).
                s.crosstabComputations.clear();
                // Uses the count read so far, so NUMVALUES has to come before COMPUTATIONS. A
                // count of 2 gives room for 40 characters.
                long room = long(s.crosstabNumValues) * 20;
                std::u16string text;
                while (shLexerNextType(lexer_) == shTokString) {
                    // An empty string is taken as well and ends the list.
                    if (!String(&text) || text.empty()) break;
                    // Skips a text that does not fit but goes on, as a shorter one may. With room
                    // 40, texts of 24, 20 and 9 characters need 25, 21 and 10: the first leaves
                    // 15, the second is skipped, the third is kept and leaves 5.
                    if (long(text.size()) + 1 > room) continue;
                    room -= long(text.size()) + 1;
                    s.crosstabComputations.push_back(text);
                }
                return true;
            }
            case 8: List(&s.crosstabSourceNames); return true;
            default: return false;
            }
        });
    }

    bool HtmlTableClause() {
        GenStyle& s = style_;
        return Items(kHtmlWords, [&](int16_t code) {
            switch (code) {
            case 0: return Integer(&s.htmlBorder);
            case 1: return Integer(&s.htmlCellPadding);
            case 2: return Integer(&s.htmlCellSpacing);
            case 3: return YesNo(&s.htmlGenerateCss);
            case 4: return YesNo(&s.htmlNoWrap);
            default: return false;
            }
        });
    }

    // Column numbers (a leading punctuation token of each is skipped) and
    // the words NEWPAGE and RESETPAGECOUNT.
    bool GroupClause() {
        // "group(1 2 newpage)" adds columns 1 and 2 and sets the page flag. Columns are appended
        // in the order given, so several GROUP clauses add up.
        for (;;) {
            int type = shLexerNextType(lexer_);
            if (type == shTokWord) {
                std::u16string word;
                TakeWord(&word);
                if (text16::EqualNoCase(word, u"NEWPAGE")) style_.groupNewPage = true;
                else if (text16::EqualNoCase(word, u"RESETPAGECOUNT")) style_.groupResetPageCount = true;
                else return false;
            } else if (type == shTokInteger || type == shTokPunct || type == shTokOpen) {
                // Result columns count from 1.
                int32_t column = 0;
                // A minus sign makes the number negative, so it fails here, as 0 does.
                if (!Integer(&column) || column < 1) return false;
                style_.groupColumns.push_back(column);
            } else {
                // Any other token ends the clause; Parse then checks that it is the closing
                // parenthesis.
                return true;
            }
        }
    }

    // Null when there is no description, when it carries no attributes or when these name no
    // source report.
    const LXInstance* SourceInstance() const {
        const ResultSetDescription* d = ctx_.description;
        return d != nullptr && d->attributes != nullptr ? d->attributes->source : nullptr;
    }

    SyntaxGenContext& ctx_;
    GenStyle& style_;
    // Not owned: ParseStyleString creates the lexer and destroys it after the parse.
    shLexer* lexer_;
};

}  // namespace

// Looks for the exact lower-case text with the digit directly after "=", and judges the first
// match alone. "units=2" gives 2; a text that ends after "=" gives nothing.
std::optional<int32_t> PrescanStyleUnits(std::u16string_view style) {
    size_t at = style.find(u"units=");
    if (at == std::u16string_view::npos || at + 6 >= style.size()) return std::nullopt;
    // Only the units the report clause accepts; any other digit fails the
    // clause, and the geometry keeps the source report's units.
    char16_t c = style[at + 6];
    if (c < u'0' || c > u'3') return std::nullopt;
    return int32_t(c - u'0');
}

void SetStyleDefaults(SyntaxGenContext& ctx) {
    const ResultSetDescription* d = ctx.description;
    const LXInstance* source = d != nullptr && d->attributes != nullptr ? d->attributes->source : nullptr;
    GenStyle s;
    // Prescanned units win over those of the source report, and 0 applies without either.
    s.units = ctx.prescanUnits ? *ctx.prescanUnits : source != nullptr ? source->units : 0;
    if (source != nullptr) s.reportColor = int32_t(source->backgroundColor);
    // The style must be in the context before the margins are set, because the conversions below
    // are given the context and not the local copy. This also discards whatever style was there
    // before.
    ctx.style = s;
    GenStyle& g = ctx.style;
    g.leftMargin = g.horizontalSpread = GenPixelsToUnitsX(ctx, 1);
    g.headerTopMargin = g.headerBottomMargin = g.detailTopMargin = g.detailBottomMargin = GenPixelsToUnitsY(ctx, 1);
    g.verticalSpread = GenPixelsToUnitsY(ctx, 15);
    g.columnFont = g.textFont = kDefaultFont;
    SetMaxColumnWidth(ctx);
}

// An empty style string is valid and leaves the defaults, which still pass through the corrections
// below.
bool ParseStyleString(SyntaxGenContext& ctx) {
    SetStyleDefaults(ctx);
    bool ok = true;
    if (!ctx.styleString.empty()) {
        shLexer* lexer = shLexerCreate(ctx.pool, ctx.owner, std::u16string_view(ctx.styleString));
        // A lexer that could not be created counts as a failed parse; one that was created is
        // destroyed on success and failure alike.
        ok = lexer != nullptr && StyleParser(ctx, lexer).Parse();
        if (lexer != nullptr) shLexerDestroy(lexer);
    }
    GenStyle& s = ctx.style;
    // Decided after the whole parse, since a GROUP clause may follow the STYLE clause. A tree
    // without group columns also gets layout type 1, but keeps its processing and so its tree
    // settings.
    if (s.layoutType == 6 && s.groupColumns.empty()) s.layoutType = 1;
    // Tests the processing and not the type word, so PROCESSING in the report clause can make a
    // tree as well.
    if (s.processing == 8 || s.processing == 9) {
        s.tree = true;
        s.treeConnectLines = s.treeLeafConnectLines = true;
        s.treeNodeIcon = false;
        s.treeIndent = 32;  // pixels
        s.treeExpandLevel = 0;
        s.treeStateIconMode = 0;
    }
    if (!ok) {
        ctx.Fail(98, {ctx.styleString});
        return false;
    }
    // Runs last because it needs the final layout type, processing, borders and "given" flags.
    FinishStyleOptions(ctx);
    return true;
}

void FinishStyleOptions(SyntaxGenContext& ctx) {
    GenStyle& s = ctx.style;
    auto px = [&](int32_t n) { return GenPixelsToUnitsX(ctx, n); };
    auto py = [&](int32_t n) { return GenPixelsToUnitsY(ctx, n); };
    // A grid has processing 1 and so keeps the narrow margins from Type(). One border, on the
    // columns or on the texts, is enough.
    bool borderedTabular = s.layoutType == 1 && s.processing == 0 && (s.column.border != 0 || s.text.border != 0);
    bool groupOrTree = s.layoutType == 6 && s.processing != 9;
    if (borderedTabular || groupOrTree) {
        if (!s.horizontalSpreadGiven) s.horizontalSpread = px(4);
        // Must follow the line above, as it copies the spread: HORIZONTAL_SPREAD=20 without
        // LEFT_MARGIN gives a left margin of 20 too.
        if (!s.leftMarginGiven) s.leftMargin = s.horizontalSpread;
        if (!s.headerTopGiven) s.headerTopMargin = py(4);
        if (!s.headerBottomGiven) s.headerBottomMargin = py(4);
        if (!s.detailTopGiven) s.detailTopMargin = py(4);
        if (!s.detailBottomGiven) s.detailBottomMargin = py(4);
    }
    // A form does not meet the conditions above, so its spacings are settled here; its vertical
    // margins stay as they are.
    if (s.layoutType == 2) {
        if (!s.leftMarginGiven) s.leftMargin = px(8);
        if (!s.horizontalSpreadGiven) s.horizontalSpread = px(8);
    }
    // Zero means not set, so a margin written as 0 gets the default too. The default is a quarter
    // of an inch: 96 pixels per inch give 24 pixels, converted to report units.
    if (s.printMarginLeft == 0) s.printMarginLeft = int16_t(px(ctx.dpiX / 4));
    if (s.printMarginRight == 0) s.printMarginRight = int16_t(px(ctx.dpiX / 4));
    if (s.printMarginTop == 0) s.printMarginTop = int16_t(py(ctx.dpiY / 4));
    if (s.printMarginBottom == 0) s.printMarginBottom = int16_t(py(ctx.dpiY / 4));
}

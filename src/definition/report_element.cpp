// The report element ("lorvantine(...)"): its attributes into the instance.
#include <climits>
#include <string>

#include "definition/attr_values.h"
#include "definition/elements.h"
#include "definition/keyword_table.h"
#include "definition/report_attrs.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// An integer attribute: where it goes and its range.
struct IntRule {
    // Also the index into the arrays of ReportValues, so it must stay below 152.
    uint16_t id;
    // Both bounds are inclusive, and a value outside them makes the whole element fail.
    int32_t low;
    int32_t high;
};

// With kAny as low and kMax as high the range check lets every 32-bit value through.
constexpr int32_t kAny = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// The ranges are checked on the 32-bit value. Several rows allow up to kMax although the instance
// keeps the setting in 16 bits; ShortOr holds those to the 16-bit range when Store writes them.
constexpr IntRule kIntRules[] = {
    {raColor, kAny, kMax},           {raUnits, 0, 3},
    {raProcessing, 0, 9},            {raTimerInterval, kAny, kMax},
    {raFontBias, kAny, kMax},        {raPrintMarginLeft, kAny, kMax},
    {raPrintMarginRight, kAny, kMax}, {raPrintMarginTop, kAny, kMax},
    {raPrintMarginBottom, kAny, kMax}, {raPrintOrientation, 0, 3},
    {raPrintPaperSize, 0, 32000},    {raPrintPaperSource, 0, 32000},
    {raPrintColor, 0, 2},            {raPrintCopies, 0, kMax},
    {raPrintDuplex, 0, 3},           {raPrintQuality, 0, 4},
    {raPrintScale, 0, kMax},         {raPrintPageRangeInclude, kAny, kMax},
    {raRowsPerDetail, 1, kMax},      {raRowResize, 1, kMax},
    {raPrintColumns, 1, kMax},       {raPrintColumnsWidth, 1, kMax},
    {raPrintCustomPageWidth, 1, kMax}, {raPrintCustomPageLength, 1, kMax},
    {raGridColor, kAny, kMax},       {raGridLines, kAny, kMax},
    {raLabelWidth, kAny, kMax},      {raLabelHeight, kAny, kMax},
    {raLabelRows, kAny, kMax},       {raLabelRowsSpacing, kAny, kMax},
    {raLabelColumns, kAny, kMax},    {raLabelColumnsSpacing, kAny, kMax},
    {raLabelEllipseHeight, kAny, kMax}, {raLabelEllipseWidth, kAny, kMax},
    {raRtBackColor, kAny, kMax},     {raRtInputFieldBackColor, kAny, kMax},
};

// Null tells ReadReportAttribute that the id is no integer attribute, and it goes on to the yes/no
// table.
const IntRule* IntRuleOf(int32_t id) {
    for (const IntRule& rule : kIntRules) {
        if (rule.id == id) {
            return &rule;
        }
    }
    return nullptr;
}

// A yes/no attribute: a flag word bit, or a rich-text option.
struct BoolRule {
    // Like an integer rule's id, this indexes ReportValues::given and must stay below 152.
    uint16_t id;
    uint8_t word;  // 1-4 the instance's flag words, 5 rich-text options, 0 elsewhere
    // With bit 0 the value is parsed and then changes nothing, which keeps source containing the
    // attribute readable.
    uint32_t bit;
};

// A row with word 0 has no flag bit and needs its own case in ReadReportAttribute. raRtReadOnly
// and raRtDisplayOnly share one option bit, so when both are given the later one decides.
constexpr BoolRule kBoolRules[] = {
    {raPrintButtons, 4, lxFlag4PrintButtons},
    {raPrintCanUseDefaultPrinter, 1, lxFlag1CanUseDefaultPrinter},
    {raPrintClipText, 1, lxFlag1PrintClipText},
    {raPrintOverridePrintJob, 1, lxFlag1OverridePrintJob},
    {raPrintPreview, 0, 0},
    {raPrintPrompt, 3, lxFlag3PrintPrompt},
    {raPrintCollate, 3, lxFlag3CollateCopies},
    {raPrintPreviewButtons, 4, lxFlag4PreviewButtons},
    {raPrintPreviewOutline, 4, lxFlag4PreviewOutline},
    {raSelectedMouse, 2, lxFlag2SelectedMouse},
    {raGridColumnMove, 3, lxFlag3GridColumnsMovable},
    {raLabelTopDown, 0, 0},
    {raLabelSheet, 0, 0},
    {raHtmlLx, 0, 0},
    {raNoUserPrompt, 3, lxFlag3NoUserPrompts},
    {raHideGrayLine, 4, lxFlag4HideGreyLine},
    {raCrosstabDynamic, 0, 0},
    {raCrosstabIgnoreNew, 0, 0},
    {raRtHeaderFooter, 5, rtOptHeaderFooter},
    {raRtWordWrap, 5, rtOptWordWrap},
    {raRtPopMenu, 5, rtOptPopMenu},
    {raRtPictureFrame, 5, rtOptPictureFrame},
    {raRtInputFieldNamesVisible, 5, rtOptFieldNamesVisible},
    {raRtInputFieldsVisible, 5, rtOptFieldsVisible},
    {raRtTabsVisible, 5, rtOptTabsVisible},
    {raRtSpacesVisible, 5, rtOptSpacesVisible},
    {raRtReturnsVisible, 5, rtOptReturnsVisible},
    {raRtTabBar, 5, rtOptTabBar},
    {raRtRulerBar, 5, rtOptRulerBar},
    {raRtToolBar, 5, rtOptToolBar},
    {raRtReadOnly, 5, rtOptReadOnly},
    {raRtDisplayOnly, 5, rtOptReadOnly},
    {raRtControlCharsVisible, 5, 0},
    {raRtStatusBar, 5, 0},
};

// Null means the id is no yes/no attribute, and the reader tries its texts and special words next.
const BoolRule* BoolRuleOf(int32_t id) {
    for (const BoolRule& rule : kBoolRules) {
        if (rule.id == id) {
            return &rule;
        }
    }
    return nullptr;
}

// Collects the parsed attributes apart from the instance, which Store fills once the whole element
// has been read. The array size 152 is the bound that ParseLorvantineElement checks each id
// against; a larger attribute table needs both changed together.
struct ReportValues {
    int32_t ints[152] = {};
    // Tells a given 0 from an absent attribute, so that IntOr can choose the fallback for the
    // latter alone.
    bool given[152] = {};
    // A bit here says the attribute was written in the source; the same bit in flagsOn holds its
    // value. "no" therefore gives 1 here and 0 there, while an absent attribute gives 0 in both
    // and takes its default.
    uint32_t flags[5] = {};  // words 1-4 and the rich-text options, bits given
    uint32_t flagsOn[5] = {};
    int16_t printPreview = 0;
    int16_t labelTopDown = 0;
    int16_t labelSheet = 0;
    int16_t htmlLx = 0;
    // The default 6 is the code that "roundrectangle" gets below.
    int16_t labelShape = 6;
    // Null means not given. Store passes these pointers on without copying the text.
    char16_t* texts[152] = {};
};

// Reads the value after the equals sign, trying the integer rules, then the yes/no rules, then
// texts and special words. Returns 0 when the value was taken and 1 when it is bad or the id is
// unknown. A repeated attribute overwrites its earlier value.
int ReadReportAttribute(SyntaxContext* ctx, ReportValues& v, int32_t id) {
    if (const IntRule* rule = IntRuleOf(id)) {
        int32_t value = 0;
        // ParseSignedInt reports success with 0, so a non-zero result means no number could be
        // read.
        if (ParseSignedInt(ctx, &value) != 0 || value < rule->low || value > rule->high) {
            return 1;
        }
        v.ints[id] = value;
        v.given[id] = true;
        return 0;
    }
    if (const BoolRule* rule = BoolRuleOf(id)) {
        int16_t err = 0;
        int on = ParseBoolWord(ctx, &err);
        if (err != 0) {
            return 1;
        }
        v.given[id] = true;
        // Each word 0 rule needs a case here. In the default branch its word - 1 would wrap to 255
        // and index far beyond the five flag words.
        switch (id) {
        case raPrintPreview: v.printPreview = int16_t(on); break;
        case raLabelTopDown: v.labelTopDown = int16_t(on); break;
        case raLabelSheet: v.labelSheet = int16_t(on); break;
        case raHtmlLx: v.htmlLx = int16_t(on); break;
        // This attribute and raCrosstabIgnoreNew are opposites over one context flag: dynamic
        // "yes" and ignore-new "no" both set it. When both appear in the source, the later one
        // wins.
        case raCrosstabDynamic:
            ctx->flags = uint8_t(on ? (ctx->flags | lxSyntaxCrosstabDynamic) : (ctx->flags & ~lxSyntaxCrosstabDynamic));
            break;
        case raCrosstabIgnoreNew:
            ctx->flags = uint8_t(on ? (ctx->flags & ~lxSyntaxCrosstabDynamic) : (ctx->flags | lxSyntaxCrosstabDynamic));
            break;
        default: {
            // Rule words count from 1 and the arrays from 0: print prompt has word 3 and lands in
            // index 2, the rich-text options have word 5 and land in index 4.
            uint8_t w = uint8_t(rule->word - 1);
            v.flags[w] |= rule->bit;
            v.flagsOn[w] = on ? (v.flagsOn[w] | rule->bit) : (v.flagsOn[w] & ~rule->bit);
            break;
        }
        }
        return 0;
    }
    switch (id) {
    case raMessageTitle:
    case raOleClientClass:
    case raOleClientName:
    case raPrintDocumentName:
    case raPrintFileName:
    case raPrintPageRange:
    case raPointer:
    case raLabelName:
    case raRtInitialFile:
        v.texts[id] = ParseStringLiteral(ctx);
        return v.texts[id] == nullptr ? 1 : 0;
    case raPrintPrinterName:
    case raPrinter:
        // Both ids fill the one printer name slot. Unlike the texts above, a missing or unreadable
        // name is no error and leaves the slot as it was.
        if (shLexerNextType(ctx->lexer) == shTokString) {
            v.texts[raPrintPrinterName] = ParseStringLiteral(ctx);
        }
        return 0;
    case raLabelShape: {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            return 1;
        }
        // The view points at the token's text, so the token is released after the last comparison,
        // on the failing path as well.
        std::u16string_view shape = shTokenText(word);
        int result = 0;
        if (text16::EqualNoCase(shape, u"rectangle")) {
            // The shape codes 5, 6 and 3 must match those that ModifySpecial stores for the same
            // words.
            v.labelShape = 5;
        } else if (text16::EqualNoCase(shape, u"roundrectangle")) {
            v.labelShape = 6;
        } else if (text16::EqualNoCase(shape, u"oval") || text16::EqualNoCase(shape, u"ellipse")) {
            v.labelShape = 3;
        } else {
            result = 1;
        }
        shTokenRelease(ctx->pool, word);
        return result;
    }
    default:
        return 1;
    }
}

// The fallback need not lie in the attribute's own range: several settings use 0 for "not given"
// where the rule demands at least 1.
int32_t IntOr(const ReportValues& v, uint16_t id, int32_t fallback) {
    return v.given[id] ? v.ints[id] : fallback;
}

// A 16-bit setting: the value held to the 16-bit range, so that a large
// value never turns negative (a negative print scale or row resize would
// not read back).
int16_t ShortOr(const ReportValues& v, uint16_t id, int32_t fallback) {
    int32_t value = IntOr(v, id, fallback);
    // A print scale of 40000 is stored as 32767; a plain cast would have made it -25536.
    return int16_t(value > INT16_MAX ? INT16_MAX : value < INT16_MIN ? INT16_MIN : value);
}

// Writes the collected values into the instance. Numbers and flags that were not given are set to
// their defaults, while absent texts leave the instance's fields alone. The order matters: the
// style and the units are stored first because the selection default and the rich-text block read
// them back.
void Store(SyntaxContext* ctx, ReportValues& v) {
    LXInstance* in = ctx->instance;
    in->backgroundColor = uint32_t(IntOr(v, raColor, 0x40000000));
    in->units = ShortOr(v, raUnits, 0);
    in->presentationStyle = ShortOr(v, raProcessing, 0);
    in->timerInterval = IntOr(v, raTimerInterval, 0);
    in->fontBias = ShortOr(v, raFontBias, 0);
    in->printMarginLeft = IntOr(v, raPrintMarginLeft, 0);
    in->printMarginRight = IntOr(v, raPrintMarginRight, 0);
    in->printMarginTop = IntOr(v, raPrintMarginTop, 0);
    in->printMarginBottom = IntOr(v, raPrintMarginBottom, 0);
    in->printOrientation = ShortOr(v, raPrintOrientation, 0);
    in->printPaperSize = ShortOr(v, raPrintPaperSize, 0);
    in->printPaperSource = ShortOr(v, raPrintPaperSource, 0);
    in->printColorMode = ShortOr(v, raPrintColor, 0);
    int16_t copies = ShortOr(v, raPrintCopies, 0);
    // An absent or zero copy count becomes 1. StoreInt applies the same rule when the attribute is
    // modified later.
    in->printCopies = int16_t(copies == 0 ? 1 : copies);
    in->printDuplex = ShortOr(v, raPrintDuplex, 0);
    in->printQuality = ShortOr(v, raPrintQuality, 0);
    in->printScale = ShortOr(v, raPrintScale, 0);
    in->printPageRangeInclude = ShortOr(v, raPrintPageRangeInclude, 0);
    in->rowsPerDetail = IntOr(v, raRowsPerDetail, 1);
    // The rule accepts 1 and up, so a 0 stored here means the attribute was absent. The column
    // width and the custom page sizes below work the same way.
    in->rowResize = ShortOr(v, raRowResize, 0);
    in->printColumns = ShortOr(v, raPrintColumns, 1);
    in->printColumnWidth = IntOr(v, raPrintColumnsWidth, 0);
    in->customPageWidth = IntOr(v, raPrintCustomPageWidth, 0);
    in->customPageLength = IntOr(v, raPrintCustomPageLength, 0);
    in->gridColor = IntOr(v, raGridColor, -1);
    in->gridLines = ShortOr(v, raGridLines, 0);
    in->labelWidth = ShortOr(v, raLabelWidth, 0);
    in->labelHeight = ShortOr(v, raLabelHeight, 0);
    in->labelRows = ShortOr(v, raLabelRows, 0);
    in->labelRowSpacing = ShortOr(v, raLabelRowsSpacing, 0);
    in->labelColumns = ShortOr(v, raLabelColumns, 0);
    in->labelColumnSpacing = ShortOr(v, raLabelColumnsSpacing, 0);
    in->labelEllipseHeight = ShortOr(v, raLabelEllipseHeight, 0);
    in->labelEllipseWidth = ShortOr(v, raLabelEllipseWidth, 0);
    in->labelShape = v.labelShape;
    in->labelTopDown = v.labelTopDown;
    in->labelSheet = v.labelSheet;
    in->printPreviewSetting = v.printPreview;
    in->htmlLx = v.htmlLx;
    // Taken from the context flag rather than from ReportValues, because the two crosstab
    // attributes write that flag directly while they are being read.
    in->crosstabDynamic = int16_t((ctx->flags & lxSyntaxCrosstabDynamic) != 0 ? 1 : 0);

    // Flag words: defaults, then the given values. NOUSERPROMPT keeps a host
    // context's "no prompts": the source cannot turn prompts back on.
    bool hostNoPrompts = in->hostContext != nullptr && in->hostContext->noUserPrompts != 0;
    uint32_t* words[4] = {&in->flags1, &in->flags2, &in->flags3, &in->flags4};
    // Collating copies, movable grid columns and the preview outline are on unless the source says
    // "no"; the other table bits start off.
    uint32_t defaultsOn[4] = {0, 0, lxFlag3CollateCopies | lxFlag3GridColumnsMovable, lxFlag4PreviewOutline};
    for (const BoolRule& rule : kBoolRules) {
        // Leaves out the rules with a field of their own (word 0) and the rich-text options (word
        // 5), which are handled further down.
        if (rule.word < 1 || rule.word > 4 || rule.bit == 0) {
            continue;
        }
        uint32_t& word = *words[rule.word - 1];
        uint8_t w = uint8_t(rule.word - 1);
        // A given bit takes its value from flagsOn, any other its default. Print collate left out
        // is on through defaultsOn[2]; with "no" its bit is set in flags and clear in flagsOn, so
        // it goes off. Flag bits outside the table are not touched.
        bool on = (v.flags[w] & rule.bit) != 0 ? (v.flagsOn[w] & rule.bit) != 0
                                               : (defaultsOn[w] & rule.bit) != 0;
        word = on ? (word | rule.bit) : (word & ~rule.bit);
    }
    // Must follow the loop, which has just written this same bit from the source or its default
    // and would undo an earlier setting.
    if (hostNoPrompts) {
        in->SetFlag3(lxFlag3NoUserPrompts, true);
    }
    // The loop has cleared this flag for an absent attribute; here the default follows the style
    // instead: on for grid, crosstab and grid tree, off for the others.
    if (!v.given[raSelectedMouse]) {
        int16_t style = in->presentationStyle;
        in->SetFlag2(lxFlag2SelectedMouse,
                     style == lxStyleGrid || style == lxStyleCrosstab || style == lxStyleGridTree);
    }

    if (v.texts[raMessageTitle] != nullptr) in->messageTitle = v.texts[raMessageTitle];
    if (v.texts[raPrintDocumentName] != nullptr) in->printDocumentName = v.texts[raPrintDocumentName];
    if (v.texts[raPrintFileName] != nullptr) in->printFileName = v.texts[raPrintFileName];
    if (v.texts[raPrintPageRange] != nullptr) in->printPageRange = v.texts[raPrintPageRange];
    if (v.texts[raPrintPrinterName] != nullptr) in->printerName = v.texts[raPrintPrinterName];
    if (v.texts[raLabelName] != nullptr) in->labelName = v.texts[raLabelName];
    if (v.texts[raPointer] != nullptr) in->pointerText = v.texts[raPointer];
    // The two OLE names go to the context, not to the instance.
    if (v.texts[raOleClientClass] != nullptr) ctx->oleClientClass = v.texts[raOleClientClass];
    if (v.texts[raOleClientName] != nullptr) ctx->oleClientName = v.texts[raOleClientName];

    if (in->presentationStyle == lxStyleRichText) {
        RichTextSettings* rt = RichTextSettingsOf(in);
        if (rt != nullptr) {
            rt->backColor = IntOr(v, raRtBackColor, 0x40000000);
            rt->inputFieldBackColor = IntOr(v, raRtInputFieldBackColor, 0x40000000);
            // Reads the units stored at the top of this function: units 2 gives 1000, the others
            // 2540.
            rt->unitScale = int16_t(in->units == 2 ? 1000 : 2540);
            uint32_t defaults = rtOptHeaderFooter | rtOptPopMenu | rtOptWordWrap;
            // Keeps the defaults the source did not mention and adds the given options that are
            // on. Word wrap "no" is masked out of the defaults and not added back; tool bar "yes"
            // joins the three defaults. Earlier options in the settings are replaced entirely.
            rt->options = (defaults & ~v.flags[4]) | (v.flagsOn[4] & v.flags[4]);
            if (v.texts[raRtInitialFile] != nullptr) rt->initialFile = v.texts[raRtInitialFile];
        }
    }
}

}  // namespace

// Reads name=value pairs until the next token is no word, then stores them all at once. Returning
// 1 on a bad pair comes before Store, so a failed element leaves the instance's settings
// unwritten; a crosstab flag already read stays changed in the context.
int ParseLorvantineElement(SyntaxContext* ctx) {
    uint16_t count = 0;
    const KeywordEntry* table = ReportAttributeTable(&count);
    ReportValues v;
    for (;;) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            break;
        }
        int32_t id = FindKeyword(shTokenText(word), table, count);
        // A negative low half marks a word the table does not have: both -1 and 65535 turn into -1
        // in 16 bits. The upper test guards the arrays of ReportValues. The message needs the
        // token's text and so comes before the release.
        if (int16_t(id) < 0 || id >= 152) ReportUnknownWord(ctx, u"has no attribute", shTokenText(word));
        shTokenRelease(ctx->pool, word);
        // The conditions run from left to right: nothing is read from the source for an unknown
        // word, and the value is read after its equals sign.
        if (int16_t(id) < 0 || id >= 152 || !ParseEquals(ctx) || ReadReportAttribute(ctx, v, id) != 0) {
            return 1;
        }
    }
    Store(ctx, v);
    return 0;
}

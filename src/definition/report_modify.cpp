// Report attribute Modify: the root's own attributes changed one request at
// a time, with the relayout, repaint and print-metrics steps each needs;
// element prefixes ("detail.", "table.", "header[2].") go to their objects.
#include <algorithm>
#include <climits>
#include <string>

#include "core/report_workers.h"
#include "definition/elements.h"
#include "definition/attr_values.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/report_attrs.h"
#include "definition/report_query_modify.h"
#include "definition/report_syntax.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "definition/report_walk.h"
#include "core/units.h"
#include "objects/crosstab.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/window.h"
#include "styles/crosstab_lists.h"

namespace {

constexpr int32_t kAny = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;
constexpr int kScrollToPosition = 1000;  // scroll worker code: to the given pixel position
constexpr uint32_t kCreateSplitPanes = 0x1;  // creation style of a split-pane report
constexpr int kRightPaneScrollBar = 2;   // child id of the right pane's scroll bar

// Bits that the setting tables combine and ApplyEffects carries out. They share one uint8_t.
enum : uint8_t {
    efRelayout = 0x1,    // the rows are laid out again
    efInvalidate = 0x2,  // the window is repainted
    efMetrics = 0x4,     // the printer metrics are read again
    efLabel = 0x8,       // the label sheet is laid out again
    efPreviewMetrics = 0x10,  // print metrics only while in print preview
    efFonts = 0x20,      // the cached fonts, pens and brushes are made again
};

// An integer attribute: its range, whether a bad value is ignored with
// success (the setter attributes) or refused, and what changing it needs.
struct IntSetting {
    // StoreInt needs a case for each id in the table; without one the value would be accepted and
    // dropped.
    uint16_t id;
    int32_t low;
    int32_t high;
    // Covers both an unreadable value and one out of range.
    bool lenient;
    // Zero when storing the value is enough, as for the number of copies.
    uint8_t effects;
};

// Where StoreInt narrows a setting to 16 bits, the range here must fit in 16 bits, since that cast
// does not clamp. The element reader differs: it accepts wider values and clamps them in ShortOr.
constexpr IntSetting kIntSettings[] = {
    {raColor, kAny, kMax, false, efInvalidate},
    {raProcessing, 0, 9, true, efInvalidate},
    {raPrintMarginLeft, kAny, kMax, false, efRelayout | efMetrics},
    {raPrintMarginRight, kAny, kMax, false, efRelayout | efMetrics},
    {raPrintMarginTop, kAny, kMax, false, efRelayout | efMetrics},
    {raPrintMarginBottom, kAny, kMax, false, efRelayout | efMetrics},
    {raPrintOrientation, 0, 3, false, efRelayout | efMetrics},
    {raPrintPaperSize, 0, 32000, true, efRelayout | efMetrics},
    {raPrintPaperSource, 0, 32000, true, efRelayout | efPreviewMetrics},
    {raPrintColor, 0, 2, true, efRelayout | efPreviewMetrics},
    {raPrintScale, 0, 32767, true, efRelayout | efMetrics},
    // The report element reads a column width of 1 or more only.
    {raPrintColumnsWidth, 1, kMax, true, efRelayout | efPreviewMetrics},
    {raPrintColumns, 1, 32000, true, efRelayout | efPreviewMetrics},
    {raPrintCopies, 0, 32767, true, 0},
    {raPrintDuplex, 0, 3, true, 0},
    {raPrintQuality, 0, 4, true, 0},
    {raPrintPageRangeInclude, 0, 2, false, 0},
    {raTimerInterval, kAny, kMax, false, 0},
    {raFontBias, INT16_MIN, INT16_MAX, false, efInvalidate | efFonts},
    {raLabelWidth, 0, 32000, true, efLabel | efPreviewMetrics},
    {raLabelHeight, 0, 32000, true, efLabel | efPreviewMetrics},
    {raLabelColumns, 0, 32000, true, efLabel | efPreviewMetrics},
    {raLabelColumnsSpacing, 0, 32000, true, efLabel | efPreviewMetrics},
    {raLabelRows, 0, 32000, true, efLabel | efPreviewMetrics},
    {raLabelRowsSpacing, 0, 32000, true, efLabel | efPreviewMetrics},
    {raLabelEllipseHeight, 0, 32000, true, efLabel},
    {raLabelEllipseWidth, 0, 32000, true, efLabel},
    {raGridLines, INT16_MIN, INT16_MAX, false, efInvalidate},
    {raRowResize, 0, 32767, true, efInvalidate},
    {raHelpCommand, INT16_MIN, INT16_MAX, false, 0},
    {raPrintCustomPageWidth, 1, kMax, false, efMetrics},
    {raPrintCustomPageLength, 1, kMax, false, efMetrics},
    {raZoom, 1, 32000, true, efRelayout | efFonts},
    {raPrintPreviewZoom, INT16_MIN, 32000, true, efRelayout | efPreviewMetrics},
};

// Expects a value that ModifyAttribute has already checked against the table. It stores and does
// nothing else visible; the relayout, repaint or metrics follow from ApplyEffects.
void StoreInt(LXInstance* in, uint16_t id, int32_t value) {
    auto narrow = [](int32_t v) { return int16_t(v); };
    switch (id) {
    case raColor: in->backgroundColor = uint32_t(value); break;
    case raProcessing: in->presentationStyle = narrow(value); break;
    case raPrintMarginLeft: in->printMarginLeft = value; break;
    case raPrintMarginRight: in->printMarginRight = value; break;
    case raPrintMarginTop: in->printMarginTop = value; break;
    case raPrintMarginBottom: in->printMarginBottom = value; break;
    case raPrintOrientation: in->printOrientation = narrow(value); break;
    case raPrintPaperSize: in->printPaperSize = narrow(value); break;
    case raPrintPaperSource: in->printPaperSource = narrow(value); break;
    case raPrintColor: in->printColorMode = narrow(value); break;
    case raPrintScale: in->printScale = narrow(value); break;
    case raPrintColumnsWidth: in->printColumnWidth = value; break;
    case raPrintColumns: in->printColumns = narrow(value); break;
    // Zero copies becomes one, as in the report element.
    case raPrintCopies: in->printCopies = narrow(value == 0 ? 1 : value); break;
    case raPrintDuplex: in->printDuplex = narrow(value); break;
    case raPrintQuality: in->printQuality = narrow(value); break;
    case raPrintPageRangeInclude: in->printPageRangeInclude = narrow(value); break;
    // An interval of 0 is stored as 60000. The report element, by contrast, stores a 0 as it
    // stands.
    case raTimerInterval: in->timerInterval = value == 0 ? 60000 : value; break;
    case raFontBias: in->fontBias = narrow(value); break;
    case raLabelWidth: in->labelWidth = narrow(value); break;
    case raLabelHeight: in->labelHeight = narrow(value); break;
    case raLabelColumns: in->labelColumns = narrow(value); break;
    case raLabelColumnsSpacing: in->labelColumnSpacing = narrow(value); break;
    case raLabelRows: in->labelRows = narrow(value); break;
    case raLabelRowsSpacing: in->labelRowSpacing = narrow(value); break;
    case raLabelEllipseHeight: in->labelEllipseHeight = narrow(value); break;
    case raLabelEllipseWidth: in->labelEllipseWidth = narrow(value); break;
    case raGridLines: in->gridLines = narrow(value); break;
    case raRowResize: in->rowResize = narrow(value); break;
    case raHelpCommand: in->helpCommand = narrow(value); break;
    case raPrintCustomPageWidth: in->customPageWidth = value; break;
    case raPrintCustomPageLength: in->customPageLength = value; break;
    // The scroll positions are pixels measured at the old zoom, so they go back to the start
    // instead of pointing at some other place.
    case raZoom:
        in->zoom = narrow(value);
        in->hScrollPosition = 0;
        in->vScrollPosition = 0;
        break;
    case raPrintPreviewZoom:
        in->previewZoom = narrow(value);
        // The sign is kept in a flag as well as in the value, and a later zoom of 0 or more clears
        // the flag again.
        in->SetFlag2(lxFlag2NegativePreviewZoom, value < 0);
        break;
    default: break;
    }
}

// A yes/no attribute kept as a flag word bit.
struct BoolSetting {
    uint16_t id;
    uint8_t word;  // 1-4
    // Set for yes, cleared for no; the rest of the word is kept.
    uint32_t bit;
    uint8_t effects;
};

// Unlike the element's table, this one holds flag word bits alone. Yes/no attributes with a field
// of their own, such as the label sheet, are handled in ModifySpecial.
constexpr BoolSetting kBoolSettings[] = {
    {raPrintButtons, 4, lxFlag4PrintButtons, 0},
    {raPrintClipText, 1, lxFlag1PrintClipText, 0},
    {raPrintOverridePrintJob, 1, lxFlag1OverridePrintJob, 0},
    {raPrintPrompt, 3, lxFlag3PrintPrompt, 0},
    {raPrintCollate, 3, lxFlag3CollateCopies, 0},
    {raSelectedMouse, 2, lxFlag2SelectedMouse, 0},
    {raGridColumnMove, 3, lxFlag3GridColumnsMovable, 0},
    {raPrintPreviewButtons, 4, lxFlag4PreviewButtons, efRelayout},
    {raPrintPreviewOutline, 4, lxFlag4PreviewOutline, efRelayout},
    {raPrintPreviewRulers, 2, lxFlag2PreviewRulers, efPreviewMetrics},
    {raReadOnly, 2, lxFlag2ReadOnly, efInvalidate},
    {raReplaceTabWithSpace, 4, lxFlag4TabsToSpaces, efInvalidate},
    {raShowDefinition, 2, lxFlag2ShowDefinition, efInvalidate},
    {raNoUserPrompt, 3, lxFlag3NoUserPrompts, 0},
    {raHideGrayLine, 4, lxFlag4HideGreyLine, 0},
    {raScrollByPage, 4, lxFlag4ScrollByPage, 0},
    {raShowBackColorOnXp, 4, lxFlag4ThemedBackground, 0},
};

// Serves both setting tables, as it needs no more of an entry than its id. Null lets
// ModifyAttribute go on to the next kind of attribute.
template <typename T, size_t N>
const T* SettingOf(const T (&table)[N], int32_t id) {
    for (const T& entry : table) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Returns a reference so that the caller changes the word in place. A word outside 1 to 3 ends up
// at flags4, so the table must hold 1 to 4.
uint32_t& FlagWord(LXInstance* in, uint8_t word) {
    switch (word) {
    case 1: return in->flags1;
    case 2: return in->flags2;
    case 3: return in->flags3;
    default: return in->flags4;
    }
}

bool IsRichTextFlag(int32_t id) {
    // Takes the whole rich-text range except the two colors and the initial file, which are no
    // yes/no values and have cases of their own in ModifySpecial.
    return id >= raRtHeaderFooter && id <= raRtStatusBar && id != raRtBackColor && id != raRtInputFieldBackColor &&
           id != raRtInitialFile;
}

// The text fields a string value replaces; null for other attributes.
char16_t** TextField(LXInstance* in, int32_t id) {
    // Returns the address of the field, so that ModifyAttribute can put the new string in place
    // whichever field it is.
    switch (id) {
    case raMessageTitle: return &in->messageTitle;
    case raPrintDocumentName: return &in->printDocumentName;
    case raPrintFileName: return &in->printFileName;
    case raPrintPageRange: return &in->printPageRange;
    case raLabelName: return &in->labelName;
    case raHelpFile: return &in->helpFile;
    default: break;
    }
    // Uses the same index arithmetic as the Describe side, so the ids and the array have to keep
    // the same order.
    if (id >= raHelpTypeId && id <= raHelpTypeIdSetSortExpr) return &in->helpTypeIds[id - raHelpTypeId];
    // The OLE names live in the table data. Without it the result is null and the request goes on
    // to ModifySpecial, which has no case for them.
    if (in->tableData != nullptr && id == raOleClientClass) return &in->tableData->oleClientClass;
    if (in->tableData != nullptr && id == raOleClientName) return &in->tableData->oleClientName;
    return nullptr;
}

void Invalidate(LXInstance* in) { InvalidateReportRect(in, nullptr, true); }

// Relayout and label layout are merely noted in the context, so several requests can share one
// pass later; the other effects happen here at once. It must run after the new value is stored,
// because the workers receive the instance and work from its state.
void ApplyEffects(SyntaxContext* ctx, uint8_t effects) {
    LXInstance* in = ctx->instance;
    if ((effects & efRelayout) != 0) NoteModify(ctx, lxModifyHeightsChanged);
    if ((effects & efLabel) != 0) NoteModify(ctx, lxModifyLabelLayout);
    if ((effects & efFonts) != 0) CurrentReportWorkers().FreeGdiCache(in);
    // Changing the paper source reads the metrics while print preview is on and skips that
    // otherwise; changing a margin reads them in either case.
    if ((effects & efMetrics) != 0 || ((effects & efPreviewMetrics) != 0 && in->Flag2(lxFlag2PrintPreview))) {
        CurrentReportWorkers().UpdatePrintMetrics(in);
    }
    if ((effects & efInvalidate) != 0) Invalidate(in);
}

// "header." or "trailer." n "." attribute on group n: 0 success, 1 failure.
int ModifyGroupAttribute(LXLorvantine* root, SyntaxContext* ctx, std::u16string_view text) {
    std::u16string attribute;
    LXGroup* group = GroupOfAttribute(root, text, &attribute);
    // The equals sign is read once the group is known, so an unknown group fails without using up
    // any of the request.
    if (group == nullptr || lxmod::ParseModifyEquals(ctx) == 0) return 1;
    // The group reports success with a value above 0, which is turned round into this function's
    // 0.
    return group->Modify(ctx, attribute.c_str()) > 0 ? 0 : 1;
}

// "header[n].attribute": Modify of that header band.
int ModifyHeaderBand(LXLorvantine* root, SyntaxContext* ctx, std::u16string_view text) {
    // For "header[2].height" the bracket is found at 8, the number is the one character from 7,
    // and the attribute starts at 10.
    size_t close = text.find(u"].");
    if (close == std::u16string_view::npos) return 1;
    size_t end = 0;
    long long n = text16::ToLong(text.substr(7, close - 7), &end);
    // The number must fill the brackets: "header[2x]." stops after one of two characters and is
    // refused.
    if (end != close - 7) return 1;
    for (LXHeaderBand* band = root->firstHeader; band != nullptr; band = static_cast<LXHeaderBand*>(band->next)) {
        // The request counts headers from 1 and headerNumber from 0, so "header[2]" finds the band
        // numbered 1. A number without a band ends in the failure below.
        if (band->definition->headerNumber + 1 == n) {
            std::u16string rest(text.substr(close + 2));
            return band->Modify(ctx, rest.c_str()) > 0 ? 0 : 1;
        }
    }
    return 1;
}

// The yes/no value of a request: 0 or 1, or -1 when none can be read.
int ReadBool(SyntaxContext* ctx) {
    // Callers test for a negative result to spot an unreadable value, and may otherwise store the
    // result directly as 0 or 1.
    int16_t err = 0;
    int on = lxmod::ParseModifyBool(ctx, &err);
    return err != 0 ? -1 : (on != 0 ? 1 : 0);
}

// The scroll positions (report units, scrolled to through the scroll
// worker) and the split of a split-pane report. Setter attributes: an
// unreadable value changes nothing and succeeds.
int ModifyScrolling(SyntaxContext* ctx, int32_t id) {
    // When the request carries an outer instance, that one is scrolled, not the context's own.
    LXInstance* in = ctx->modify != nullptr && ctx->modify->outer != nullptr ? ctx->modify->outer : ctx->instance;
    ReportWorkers& workers = CurrentReportWorkers();
    int32_t value = 0;
    // ParseModifyInt returns 0 for failure, the opposite of ParseSignedInt in the element reader.
    if (lxmod::ParseModifyInt(ctx, &value) == 0) return 0;
    if (id == raVerticalScrollPosition) {
        // A negative position is raised to 0, the top of the report.
        int32_t pixels = std::max(UnitsToPixelsY(in, value), 0);
        // With the pages out of date the row layout is computed first, so that the scroll worker
        // moves over current rows.
        if (in->Flag2(lxFlag2PagesOutOfDate)) {
            // Redraw is held off during the layout and then put back to its earlier state;
            // switching it on outright would end a hold that the caller had begun.
            bool held = in->Flag2(lxFlag2RedrawOff);
            in->SetFlag2(lxFlag2RedrawOff, true);
            workers.ComputeRowLayout(in, false);
            in->SetFlag2(lxFlag2RedrawOff, held);
        }
        workers.OnVScroll(in, nullptr, pixels, kScrollToPosition);
        return 0;
    }
    int32_t pixels = UnitsToPixelsX(in, value);
    if (int16_t(pixels) < 0) pixels = 0;
    if (id == raHorizontalScrollPosition) {
        workers.OnHScroll(in, nullptr, pixels, kScrollToPosition);
        return 0;
    }
    // The second pane and the split exist only in a split-pane report.
    if ((in->creationStyle & kCreateSplitPanes) == 0) return 0;
    if (id == raHorizontalScrollSplit) {
        workers.SetHorizontalSplit(in, pixels);
    } else {
        // The second pane is told apart by its scroll bar's handle, where the first pane passes
        // null. A report without a window has no child to look up and passes null too.
        HWND rightBar = in->window != nullptr ? GetDlgItem(in->window, kRightPaneScrollBar) : nullptr;
        workers.OnHScroll(in, rightBar, pixels, kScrollToPosition);
    }
    return 0;
}

// The attributes that are neither plain integers, flag bits nor texts.
int ModifySpecial(SyntaxContext* ctx, int32_t id) {
    LXInstance* in = ctx->instance;
    switch (id) {
    case raPrintCanUseDefaultPrinter: {
        int on = ReadBool(ctx);
        // The setting counts once a printer name is set. Without a name, or with an unreadable
        // value, the request succeeds and changes nothing.
        if (on >= 0 && in->printerName != nullptr) in->SetFlag1(lxFlag1CanUseDefaultPrinter, on != 0);
        return 0;
    }
    case raPrintPrinterName:
    case raPrinter: {
        char16_t* name = lxmod::ParseModifyString(ctx);
        if (name == nullptr) {
            // Kept as the report always did it: a missing name still lets
            // the report print on the default printer, and fails.
            in->SetFlag1(lxFlag1CanUseDefaultPrinter, true);
            return 1;
        }
        in->printerName = name;
        // An empty name stands for the default printer and therefore permits its use. A name with
        // text leaves the flag as it was.
        if (name[0] == u'\0') in->SetFlag1(lxFlag1CanUseDefaultPrinter, true);
        return 0;
    }
    case raPrintPreview: {
        int on = ReadBool(ctx);
        if (on < 0) return 0;
        // A label report and a nested report may not leave print preview, so "no" is refused for
        // them, before anything is changed.
        if (on == 0 && (in->presentationStyle == lxStyleLabel || in->Flag3(lxFlag3NestedReport))) return 1;
        // The setting and the live preview flag are changed together, and the flag must be in
        // place before ApplyEffects has the metrics read again.
        in->printPreviewSetting = int16_t(on);
        in->SetFlag2(lxFlag2PrintPreview, on != 0);
        in->hScrollPosition = 0;
        in->vScrollPosition = 0;
        ApplyEffects(ctx, efRelayout | efMetrics | efFonts);
        return 0;
    }
    case raLabelTopDown:
    case raLabelSheet:
    case raHtmlLx: {
        int on = ReadBool(ctx);
        if (on < 0) return 0;
        // Binds to the one field the id means, so that the store below serves all three
        // attributes.
        int16_t& field = id == raLabelTopDown ? in->labelTopDown : id == raLabelSheet ? in->labelSheet : in->htmlLx;
        field = int16_t(on);
        // raHtmlLx has no part in the label layout and asks for no new one.
        if (id != raHtmlLx) NoteModify(ctx, lxModifyLabelLayout);
        return 0;
    }
    case raLabelShape: {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        // The string is tried when no word was there, so both shape=oval and a quoted "oval" are
        // read.
        char16_t* quoted = word == nullptr ? lxmod::ParseModifyString(ctx) : nullptr;
        // Makes a copy of the text, because the token is released before the comparisons below.
        std::u16string shape = word != nullptr ? std::u16string(shTokenText(word)) : quoted != nullptr ? quoted : u"";
        if (word != nullptr) shTokenRelease(ctx->pool, word);
        // Gives the same codes as the report element. Zero marks an unknown or empty shape, which
        // is refused with the old shape kept.
        int16_t value = text16::EqualNoCase(shape, u"rectangle")        ? 5
                        : text16::EqualNoCase(shape, u"roundrectangle") ? 6
                        : text16::EqualNoCase(shape, u"ellipse") || text16::EqualNoCase(shape, u"oval") ? 3
                                                                                                         : 0;
        if (value == 0) return 1;
        in->labelShape = value;
        NoteModify(ctx, lxModifyLabelLayout);
        return 0;
    }
    case raPointer: {
        int16_t err = 0;
        AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, 43);
        if (value == nullptr || err != 0) return 1;
        // The old expression is freed once the new one has parsed without error, so a bad request
        // leaves the pointer usable.
        FreeExpression(ctx, in->pointer);
        in->pointer = value;
        in->stateFlags |= lxStatePointerValues;
        return 0;
    }
    case raRtBackColor:
    case raRtInputFieldBackColor: {
        int32_t value = 0;
        RichTextSettings* rt = in->presentationStyle == lxStyleRichText ? RichTextSettingsOf(in) : nullptr;
        // The value is read before the style is looked at, so a report of another style also takes
        // it from the request, and succeeds without a change.
        if (lxmod::ParseModifyInt(ctx, &value) != 0 && rt != nullptr) {
            (id == raRtBackColor ? rt->backColor : rt->inputFieldBackColor) = value;
            NoteModify(ctx, lxModifyHeightsChanged);
        }
        return 0;
    }
    case raRtInitialFile:
        // Accepted without effect: the rich-text control loads its file.
        if (shLexerNextType(ctx->lexer) != shTokEnd) {
            int type = 0;
            shTokenRelease(ctx->pool, shLexerTakeAny(ctx->lexer, &type));
        }
        return 0;
    case raRetrieveAsNeeded: {
        int on = ReadBool(ctx);
        // An unreadable value or a report without table data leaves things as they are and still
        // succeeds.
        if (on >= 0 && in->tableData != nullptr) in->tableData->retrieveAsNeeded = int16_t(on);
        return 0;
    }
    case raStoragePageSize: {
        // "large", "medium" or "default", as a word or a string.
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        char16_t* quoted = word == nullptr ? lxmod::ParseModifyString(ctx) : nullptr;
        // Copied for the same reason as the label shape: the token goes before the text is
        // compared.
        std::u16string size = word != nullptr ? std::u16string(shTokenText(word)) : quoted != nullptr ? quoted : u"";
        if (word != nullptr) shTokenRelease(ctx->pool, word);
        // PageSizeName turns the first two sizes back into their names for Describe. Zero marks a
        // word that is none of the three and is refused.
        uint32_t bytes = text16::EqualNoCase(size, u"large")     ? 0xFFFF
                         : text16::EqualNoCase(size, u"medium")  ? 0x7FFF
                         : text16::EqualNoCase(size, u"default") ? shPoolDefaultPageSize
                                                                 : 0;
        if (bytes == 0) return 1;
        shPoolSetPageSize(in->pool, bytes);
        return 0;
    }
    case raSparse: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text != nullptr) {
            // The old text goes back to the pool before its pointer is overwritten.
            // ParseColumnList receives nothing but the instance, so the new text has to be stored
            // before that call. An unreadable string keeps the old list.
            if (in->sparseColumnText != nullptr) shPoolFree(in->pool, in->sparseColumnText);
            in->sparseColumnText = text;
            ParseColumnList(in);
            Invalidate(in);
        }
        return 0;
    }
    case raCrosstabStaticMode: {
        // The displayed crosstab, or a report over a crosstab's source.
        LXInstance* target = ctx->modify != nullptr && ctx->modify->outer != nullptr ? ctx->modify->outer
                             : in->crosstabSource != nullptr                          ? in
                                                                                      : nullptr;
        // Unlike most yes/no requests here, an unreadable value is refused, as is a report with
        // neither an outer instance nor a crosstab source.
        int on = ReadBool(ctx);
        if (target == nullptr || on < 0) return 1;
        // The flag goes to the target, which may be the outer instance, while the notes below go
        // to the request's context.
        target->SetFlag3(lxFlag3CrosstabStatic, on != 0);
        NoteModify(ctx, lxModifyCrosstabDefinition);
        NoteModify(ctx, lxModifyStop);
        return 0;
    }
    case raCrosstabColumns:
    case raCrosstabRows:
    case raCrosstabValues:
    case raCrosstabSourceNames: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return 1;
        int result = id == raCrosstabSourceNames ? ModifyCrosstabSourceNames(ctx, text)
                                                 : ModifyCrosstabList(ctx, text, id);
        // The text is freed whether or not the change worked, so the two functions above must not
        // keep a pointer into it.
        shPoolFree(in->pool, text);
        return result;
    }
    case raCrosstabDynamic:
    case raCrosstabIgnoreNew: {
        // Only "yes" while the crosstab is not dynamic yet.
        LXInstance* target = ctx->modify != nullptr && ctx->modify->outer != nullptr ? ctx->modify->outer : in;
        CrosstabDefinition* crosstab = FindCrosstabObject(target);
        int on = ReadBool(ctx);
        // Refuses a report without a crosstab, a "no", an unreadable value, and a crosstab that is
        // dynamic already.
        if (crosstab == nullptr || on != 1 || crosstab->dynamic != 0) return 1;
        return MakeCrosstabDynamic(ctx);
    }
    case raSyntaxModified: {
        int on = ReadBool(ctx);
        if (on >= 0) in->syntaxModified = int16_t(on);
        NoteModify(ctx, lxModifyCrosstabDefinition);
        return 0;
    }
    case raDataStoreHeight:
    case raDataStoreWidth: {
        // The size a report without a window is laid out in, pixels.
        int32_t value = 0;
        // A size that is unreadable, negative or above 32767, the most an int16_t holds, is
        // ignored with success. So is any size for a report with a window.
        if (lxmod::ParseModifyInt(ctx, &value) == 0 || value < 0 || value > 0x7FFF || in->window != nullptr) return 0;
        (id == raDataStoreHeight ? in->clientHeight : in->clientWidth) = int16_t(value);
        NoteModify(ctx, lxModifyHeightsChanged);
        return 0;
    }
    case raHorizontalScrollPosition:
    case raHorizontalScrollPosition2:
    case raHorizontalScrollSplit:
    case raVerticalScrollPosition: return ModifyScrolling(ctx, id);
    case raSelected: {
        char16_t* text = lxmod::ParseModifyString(ctx);
        if (text == nullptr) return 0;
        // The worker answers non-zero for success, the reverse of the result wanted here. An
        // unreadable list has already returned success above, with the selection unchanged.
        return CurrentReportWorkers().SetSelectionList(in, text) != 0 ? 0 : 1;
    }
    case raQueryClear:
    case raQueryMode:
    case raQuerySort: return ModifyQueryAttribute(ctx, id);
    default: break;
    }
    // Reached after the switch because these ids are recognised by range and not by a case each.
    if (IsRichTextFlag(id)) {
        int on = ReadBool(ctx);
        RichTextSettings* rt = in->presentationStyle == lxStyleRichText ? RichTextSettingsOf(in) : nullptr;
        uint32_t option = RichTextOptionBit(id);
        // The value has been read by now; if it is unreadable, the style is another one or the
        // option has no bit, the request succeeds without a change.
        if (on >= 0 && rt != nullptr && option != 0) {
            rt->options = on != 0 ? (rt->options | option) : (rt->options & ~option);
            NoteModify(ctx, lxModifyHeightsChanged);
        }
        return 0;
    }
    return 1;
}

// Looks for the id among the integers, the flag bits and the text fields, in that order, and
// leaves the rest to ModifySpecial. Expects the equals sign to have been read.
int ModifyAttribute(SyntaxContext* ctx, int32_t id) {
    LXInstance* in = ctx->instance;
    if (const IntSetting* setting = SettingOf(kIntSettings, id)) {
        // A crosstab keeps its presentation style. The refusal comes before the value is read, so
        // even a valid number fails.
        if (id == raProcessing && in->presentationStyle == lxStyleCrosstab) return 1;
        if (id == raZoom && (in->presentationStyle == lxStyleGraph || in->presentationStyle == lxStyleOle)) return 1;
        int32_t value = 0;
        if (lxmod::ParseModifyInt(ctx, &value) == 0 || value < setting->low || value > setting->high) {
            // A paper size of 40000 is out of range but lenient: it changes nothing and succeeds.
            // An orientation of 5 fails.
            return setting->lenient ? 0 : 1;
        }
        // Stored before the effects, which work on the instance as it then stands.
        StoreInt(in, setting->id, value);
        ApplyEffects(ctx, setting->effects);
        return 0;
    }
    if (const BoolSetting* setting = SettingOf(kBoolSettings, id)) {
        if (id == raReadOnly && in->presentationStyle == lxStyleCrosstab) return 1;
        int on = ReadBool(ctx);
        // An unreadable yes/no value changes nothing and succeeds, whichever flag it was meant
        // for.
        if (on < 0) return 0;
        uint32_t& word = FlagWord(in, setting->word);
        word = on != 0 ? (word | setting->bit) : (word & ~setting->bit);
        ApplyEffects(ctx, setting->effects);
        return 0;
    }
    if (char16_t** field = TextField(in, id)) {
        char16_t* text = lxmod::ParseModifyString(ctx);
        // Here an unreadable string is refused, and the field keeps its old text.
        if (text == nullptr) return 1;
        *field = text;
        return 0;
    }
    return ModifySpecial(ctx, id);
}

}  // namespace

// Finds the target of one request and returns 0 for success, 1 for failure. It tries a numbered
// header band, then an element prefix, then the report's own attribute table, and last the groups.
int LXLorvantine::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    if (ctx == nullptr || ctx->instance == nullptr) return 1;
    std::u16string_view text = attribute != nullptr ? attribute : u"";
    // Comes before the prefix search, so that the bracketed form is handled by its own parser.
    // substr stops at the end of a shorter text, so short names are fine here.
    if (text16::EqualNoCase(text.substr(0, 7), u"header[")) return ModifyHeaderBand(this, ctx, text);
    size_t dot = ElementPrefixEnd(text);
    // A digit after the dot means a group number, as in "header.1.height", so such a name skips
    // the object lookup and can reach ModifyGroupAttribute. A dot at the very end is no prefix
    // either.
    if (dot != std::u16string_view::npos && dot + 1 < text.size() && !text16::IsDigit(text[dot + 1])) {
        bool known = false;
        LXObject* object = PrefixObject(this, text.substr(0, dot), &known);
        if (known) {
            if (object == nullptr) return 1;
            std::u16string rest(text.substr(dot + 1));
            int answer = object->Modify(ctx, rest.c_str());
            // Objects answer the other way round, 1 for success and 0 for failure. Any other
            // answer falls through, and the full name is looked up among the report's own
            // attributes.
            if (answer == 1) return 0;
            if (answer == 0) return 1;
        }
    }
    uint16_t count = 0;
    const KeywordEntry* table = ReportAttributeTable(&count);
    int32_t id = FindKeyword(text, table, count);
    if (int16_t(id) < 0) {
        // A name the table does not hold may still be a group's header or trailer attribute;
        // anything else unknown fails.
        if (dot != std::u16string_view::npos &&
            (text16::EqualNoCase(text.substr(0, dot), u"header") || text16::EqualNoCase(text.substr(0, dot), u"trailer"))) {
            return ModifyGroupAttribute(this, ctx, text);
        }
        return 1;
    }
    // A keyword match on the bare header or trailer entry also means a group. The whole text is
    // passed on, because the group number and attribute are still in it.
    if (id == raHeader || id == raTrailer) return ModifyGroupAttribute(this, ctx, text);
    // Read this late because ModifyGroupAttribute reads the equals sign itself; taking it earlier
    // would leave that function without one.
    if (lxmod::ParseModifyEquals(ctx) == 0) return 1;
    // The heights-changed mark is acted on by the Modify entry, which lays
    // the report out again once every request has run.
    return ModifyAttribute(ctx, id);
}

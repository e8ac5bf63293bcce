// The XHTML page laid out by absolute positions: every band row one band
// element stacked below the one before it, its objects placed inside by
// their positions, and the page root sized to hold them.
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "objects/gob.h"
#include "objects/report_gob.h"
#include "paint/report_geometry.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "platform/win/sysmetrics.h"
#include "styles/nested_child.h"
#include "web/control_labels.h"
#include "web/detail_line_rows.h"
#include "web/html_generate.h"
#include "web/html_stylesheet_writer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"

namespace {

constexpr uint32_t kTransparentBit = 0x20000000u;
constexpr uint32_t kTransparentBits = 0x60000000u;

bool GridLike(const LXInstance* in) {
    return in->presentationStyle == lxStyleGrid || in->presentationStyle == lxStyleCrosstab ||
           in->presentationStyle == lxStyleGridTree;
}

int32_t Evaluated(LXInstance* in, AttrExpr* a, bool vertical) {
    if (a == nullptr) return -1;
    const int32_t value = EvalAttrLong(in, a);
    return vertical ? UnitsToPixelsY(in, value) : UnitsToPixelsX(in, value);
}

// A length of one report's page in another's: the pages of pixel reports
// measure in CSS pixels (96 to the inch), the others in thousandths of an
// inch.
int32_t ChildLength(int32_t value, const LXInstance* child, const LXInstance* parent) {
    const bool childPixels = child->units == 1, parentPixels = parent->units == 1;
    if (childPixels == parentPixels) return value;
    return int32_t(childPixels ? int64_t(value) * 1000 / 96 : int64_t(value) * 96 / 1000);
}

// A nested report of the band row: its box and how much its page outgrew it.
struct NestedBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t growth = 0;
};

}  // namespace

class LXXHTMLAbsPositionRegion : public LXTextRegion {
public:
    LXXHTMLAbsPositionRegion(LXXHTMLAbsPositionRenderer* renderer, LXInstance* instance, BandDefinition* band)
        : renderer_(renderer), instance_(instance), band_(band) {}

    void Render(int32_t row, int headerCell, int32_t endRow) override;

private:
    LXXHTMLAbsPositionRenderer* renderer_;
    LXInstance* instance_;
    BandDefinition* band_;
};

void LXXHTMLAbsPositionRegion::Render(int32_t row, int headerCell, int32_t endRow) {
    LXXHTMLAbsPositionRenderer& r = *renderer_;
    LXXHTML10* w = r.Writer();
    LXXHTMLGenArgs* s = r.Settings();
    if (w == nullptr || s == nullptr || row == kPageBreakRow) return;
    if (band_->firstGob == nullptr && band_->height == 0) return;
    const int32_t rows = instance_->tableData != nullptr ? GetRowCount(instance_->tableData, bufferPrimary) : 0;
    if (s->quiet && rows == 0 && !(band_ != instance_->footerBand && headerCell == 0)) return;
    const bool embedded = s->nestedRun != 0;

    // The band's box.
    const uint32_t color = band_->color != nullptr ? uint32_t(EvalAttrLong(instance_, band_->color)) : 0xFFFFFFFFu;
    CellStyle box;
    box.Reset();
    box.backColor = color;
    box.transparent = band_->height <= 0 || (color & kTransparentBit) != 0;
    const bool detail = band_ == instance_->detailBand;
    if (detail && band_->height > 0 && instance_->rowsPerDetail <= 1 && !embedded && row >= 0 &&
        IsRowSelected(instance_, row + 1) == 1) {
        box.backColor = GetSysColor(COLOR_HIGHLIGHT);
        box.transparent = 0;
    }
    const bool layer = band_ == instance_->backgroundBand || band_ == instance_->foregroundBand;
    box.x = 0;
    box.absolute = 1;
    if (band_->height > 0 || !layer) {
        box.y = r.pageHeight_;
        box.height = UnitsToPixelsY(instance_, band_->height);
        r.pageHeight_ += box.height;
    } else {
        // A layer without height covers the report's view.
        w->EndFineUnits();
        const int32_t units = PixelsToUnitsY(instance_, instance_->clientHeight);
        w->BeginFineUnits();
        box.y = 0;
        box.height = UnitsToPixelsY(instance_, units);
    }
    box.width = 100;
    box.widthPercent = 1;

    // The band row's nested reports are rendered first: a child's page
    // reaching below the band makes the band higher, and one that outgrew
    // its box (an auto-height object in an auto-sizing band) pushes down the
    // objects below it.
    std::map<const GobDefinition*, NestedBox> nested;
    if (s->omitItemScript == 0 && row >= 0) {
        for (GobDefinition* object = band_->firstGob; object != nullptr; object = object->next) {
            if ((object->kind & 0xFF) != gobReport) continue;
            auto* report = static_cast<ReportGobDefinition*>(object);
            NestedBox b;
            b.x = Evaluated(instance_, report->x, false);
            b.y = Evaluated(instance_, report->y, true);
            b.width = Evaluated(instance_, report->width, false);
            b.height = Evaluated(instance_, report->height, true);
            const int32_t made = r.RenderNestedReport(object, row);
            if (made > b.height && band_->autosize && (object->flags & gobFlagHeightAutosize) != 0)
                b.growth = made - b.height;
            b.height = std::max(b.height, made);
            const int32_t bottom = b.y + b.height;
            if (box.height > 0 && bottom > box.height && !layer) {
                r.pageHeight_ += bottom - box.height;
                box.height = bottom;
            }
            nested[object] = b;
        }
    }

    // Auto-sizing objects whose text wraps to more lines make the row higher.
    r.overflowHeight_ = 0;
    if (s->omitItemScript == 0 && detail && band_->autosize && headerCell == 0 && box.height > 0) {
        WebObjectPage measure = r.ObjectPage();
        measure.autoHeight = &r.overflowHeight_;
        for (GobDefinition* object = band_->firstGob; object != nullptr; object = object->next) {
            CellStyle measured;
            measured.Reset();
            std::u16string text;
            PresentWebObject(measure, object, &measured, &text, row, box.backColor);
        }
        box.height += r.overflowHeight_;
        r.pageHeight_ += r.overflowHeight_;
    }

    // The band's attributes and name, made in the renderer's kept room
    // (BandBegin takes them over).
    std::u16string& attrs = r.bandEvents_;
    attrs.clear();
    r.AppendRegionEvents(&attrs, band_);
    // The header line over a table's columns is its row of column headers.
    if (band_ == instance_->headerBands && !WebColumnHeaders(instance_).empty()) attrs += u" role=\"row\"";
    std::u16string& id = r.bandName_;
    id.clear();
    if (!embedded) r.AppendBandName(&id, band_, row);
    int32_t index = 0;
    const char16_t* kind = nullptr;
    if (detail && (embedded || s->xmlWeb)) {
        kind = u"detail";
        index = r.detailCounter_ * std::max<int32_t>(1, instance_->rowsPerDetail);
        ++r.detailCounter_;
    } else {
        index = r.regionCounter_++;
    }
    r.WalkFinishedBands();
    w->BandBegin(index, attrs.empty() ? nullptr : attrs.c_str(), &box, kind, id.empty() ? nullptr : id.c_str(),
                 uint32_t(s->callerValue2));
    const WebObjectPage page = r.ObjectPage();
    const bool grid = GridLike(instance_);
    int32_t smallestX = INT32_MAX;
    uint32_t columns = 0;
    for (GobDefinition* object = band_->firstGob; grid && object != nullptr; object = object->next)
        smallestX = std::min(smallestX, UnitsToPixelsX(instance_, ObjectX(instance_, object)));
    // A line of several rows (rows across, a block of labels): each object
    // shows its own row, the first of a further row starting it.
    DetailLineRows lineRows(instance_, band_, row, endRow, true);
    const int32_t saved = r.currentRow_;
    // Each object's text in turn, in the renderer's kept room (a band that
    // BeginRow renders meanwhile uses it before this one's next object).
    std::u16string& text = r.objectText_;
    // Print draws a band's objects in order, so each one after a group box
    // covers it; a page may write the box after them (a row's template
    // keeps its boxes past its cells), so each box begins a layer over the
    // objects before it.
    int32_t stacked = 0;
    for (GobDefinition* object = band_->firstGob; object != nullptr; object = object->next) {
        CellStyle style;
        style.Reset();
        style.layer = stacked;
        if ((object->kind & 0xFF) == gobGroupBox) ++stacked;
        bool starts = false;
        const int32_t objectRow = lineRows.RowOf(object, &starts);
        if (objectRow < 0) continue;
        if (starts) r.BeginRow(objectRow, 0);
        r.currentRow_ = objectRow == row ? saved : objectRow;
        PresentWebObject(page, object, &style, &text, row, box.backColor);
        style.absolute = 1;
        auto own = nested.find(object);
        if (own != nested.end()) {
            style.x = own->second.x;
            style.y = own->second.y;
            style.width = own->second.width;
            style.height = own->second.height;
        }
        // Objects below a grown nested report and beside it move down with it.
        for (const auto& [report, b] : nested) {
            if (report == object || b.growth == 0 || style.y == -1 || b.y >= style.y) continue;
            const int32_t right = style.x + std::max(style.width, 0);
            if (style.x < b.x + b.width && b.x < right) style.y += b.growth;
        }
        // The rows of an XML page are made from its first detail band: an
        // object that a row hides is written there hidden and empty, so
        // that the rows showing it have its element.
        bool hiddenByRow = false;
        const bool rowsShared = detail && r.RowsFromFirstDetail() && instance_->rowsPerDetail <= 1 &&
                                instance_->presentationStyle != lxStyleLabel;
        bool rendered = r.IsObjectRendered(object, &style, &box, rowsShared ? &hiddenByRow : nullptr) != 0;
        if (hiddenByRow) {
            style.hiddenInRow = 1;
            text.clear();
            rendered = true;
        }
        if (s->omitItemScript == 0 && rendered) {
            r.pageWidth_ = std::max(r.pageWidth_, style.x + std::max(style.width, 0));
            if (band_->height == 0 && !layer) style.height = 0;
        }
        if (hiddenByRow)
            r.RenderObject(object, &style, text.c_str(), headerCell);
        else
            r.RenderObjectIfRendered(object, &style, &box, text.c_str(), headerCell);
        // Grid-like reports: each further column of the first band written
        // gets its vertical line.
        if (grid && rendered && style.x != smallestX) {
            ++columns;
            if (r.regionCounter_ + r.detailCounter_ == 1) {
                CellStyle rule = style;
                w->VerticalRule(columns, &rule, uint32_t(s->callerValue2));
            }
        }
    }
    r.currentRow_ = saved;
    if (columns > 0 && (row == endRow - 1 || row == r.endRow_ - 1))
        w->VerticalRuleSelectors(r.pageHeight_, columns, uint32_t(s->callerValue2));
    w->BandEnd();
    r.DropNestedFragments();

    // An embedded page shows the trailers of its groups after its one row.
    if (embedded && detail && row == 0) {
        std::vector<GroupDefinition*> groups;
        for (GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) groups.push_back(g);
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            BandDefinition* trailer = (*it)->trailer;
            if (trailer != nullptr && trailer->height > 1 && trailer->firstGob != nullptr) r.RenderBand(trailer, 0, 0);
        }
    }
}

bool LXXHTMLAbsPositionRenderer::RendersBackground() { return settings_ != nullptr && settings_->renderBackground; }
bool LXXHTMLAbsPositionRenderer::RendersForeground() { return settings_ != nullptr && settings_->renderForeground; }
bool LXXHTMLAbsPositionRenderer::RendersZeroHeightBands() {
    return settings_ != nullptr && settings_->renderGobsInZeroHeightBand;
}

void LXXHTMLAbsPositionRenderer::BeginDocument() {
    LXXHTMLRenderer::BeginDocument();
    LXXHTML10* w = Writer();
    if (w != nullptr && settings_->clientCallbackable && !XmlMode() && !Embedded() && !Nested())
        w->DivBegin(nullptr, nullptr, nullptr, nullptr, GetControlObjectName().c_str());
    overflowHeight_ = pageHeight_ = pageWidth_ = regionCounter_ = detailCounter_ = 0;
}

void LXXHTMLAbsPositionRenderer::RenderBand(BandDefinition* band, int32_t row, int headerCell) {
    std::unique_ptr<LXTextRegion> region(CreateRegion(band));
    region->Render(row, headerCell, kNoEndRow);
}

int32_t LXXHTMLAbsPositionRenderer::RenderNestedReport(GobDefinition* object, int32_t row) {
    auto* report = static_cast<ReportGobDefinition*>(object);
    LXXHTML10* w = Writer();
    if (w == nullptr || w->PageDocument() == nullptr || RetrieveNestedChild(instance_, report, row, true) == 0)
        return -1;
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(instance_, int(report->objectIndex) - 1, row, report->band, report);
    if (child == nullptr) return -1;
    // The child's page shares this page's style document; its rules are
    // named by the parent row.
    XhtmlRunRequest request;
    request.quiet = 1;
    request.callerValue1 = settings_->callerValue1;
    request.callerValue2 = row;
    request.outerStyles = w->StyleDocument();
    request.outerStyleKeys = w->StyleKeys();
    // Each row's child is a client object of its own, named by its parent
    // rows, so that its elements and field names are its own.
    request.nameSuffix = u"_" + text16::FromUtf8(std::to_string(row)) + settings_->nameSuffix;
    // The child posts through the form of the page that holds them all.
    const char16_t* parentName =
        Nested() && settings_->masterObjectName != nullptr ? settings_->masterObjectName : settings_->objectName;
    const bool xml = XmlMode();
    const std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& childSettings) {
        childSettings.masterObjectName = parentName;
        // On an XML page the child is the row's data, which the browser
        // inserts without running scripts: it is shown without any.
        if (xml) childSettings.generateJavaScript = childSettings.inputForm = 0;
    };
    int32_t height = -1;
    xmlNode* fragment = nullptr;
    const std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& page) {
        xmlNode* root = page.Writer() != nullptr && page.Writer()->PageDocument() != nullptr
                            ? page.Writer()->PageDocument()->Root()
                            : nullptr;
        if (root == nullptr) return;
        fragment = DomCopy(root, w->PageDocument()->Doc(), true);
        height = ChildLength(page.PageHeight(), child, instance_);
    };
    std::u16string text;
    if (!GenerateXHTML(child, request, &text, &prepare, &after) || fragment == nullptr) return -1;
    auto kept = nestedFragments_.find(object);
    if (kept != nestedFragments_.end()) DomRemove(kept->second);
    nestedFragments_[object] = fragment;
    return height;
}

void LXXHTMLAbsPositionRenderer::DropNestedFragments() {
    for (auto& kept : nestedFragments_) DomRemove(kept.second);
    nestedFragments_.clear();
}

LXTextRegion* LXXHTMLAbsPositionRenderer::CreateRegion(BandDefinition* band) {
    return new LXXHTMLAbsPositionRegion(this, instance_, band);
}

std::u16string XhtmlPageRootStyle(LXInstance* instance, LXXHTML10* writer, bool nested, bool explorer,
                                  int32_t pageHeight, int32_t pageWidth) {
    const int32_t units = instance->units;
    int32_t height = pageHeight;
    if (instance->presentationStyle == lxStyleGraph && writer != nullptr) {
        writer->EndFineUnits();
        const int32_t u = PixelsToUnitsY(instance, instance->clientHeight);
        writer->BeginFineUnits();
        height = UnitsToPixelsY(instance, u);
    }
    std::u16string text = nested ? u"position:absolute; height:" : u"position:relative; height:";
    text += FormatLength(height, units);
    text += u"; width:";
    text += pageWidth == 0 ? std::u16string(u"100%;") : FormatLength(pageWidth, units) + u";";
    if ((instance->backgroundColor & kTransparentBits) == 0) {
        char16_t color[64] = {};
        if (writer != nullptr) writer->FormatColor(instance->backgroundColor, color);
        text += u"background-color:" + std::u16string(color) + u";";
    } else if (explorer) {
        text += u"background-color:transparent;";
    }
    if (GridLike(instance)) text += u"border-style:ridge;border-width:1px;overflow:hidden;";
    return text;
}

void LXXHTMLAbsPositionRenderer::EndDocument(shTextBuffer* out) {
    LXXHTML10* w = Writer();
    if (w == nullptr || Embedded()) {
        LXXHTMLRenderer::EndDocument(out);
        return;
    }
    const std::u16string style =
        XhtmlPageRootStyle(instance_, w, Nested(), settings_->browser.isMSIE != 0, pageHeight_, pageWidth_);
    const bool callbackLayout = settings_->clientCallbackable && !XmlMode();
    if (!callbackLayout) {
        xmlNode* root = w->PageDocument() != nullptr ? w->PageDocument()->Root() : nullptr;
        if (root == nullptr) {
            w->ReportError(138);
        } else {
            DomSetAttr(root, u"style", style);
            DomSetAttr(root, u"id", GetControlObjectName());
            if (!WebColumnHeaders(instance_).empty()) DomSetAttr(root, u"role", u"table");
        }
    } else {
        w->DivEnd();
        // The inner division takes the page's style.
        xmlNode* inner = w->GetLastWritten();
        if (inner != nullptr) DomSetAttr(inner, u"style", style);
        if (inner != nullptr && !WebColumnHeaders(instance_).empty()) DomSetAttr(inner, u"role", u"table");
    }
    LXXHTMLRenderer::EndDocument(out);
}

// How the XHTML renderer writes one graphic object at one row: whether it
// is written, the control a column becomes by its edit style, static text,
// pictures, buttons, group boxes, lines and rectangles, and the client
// events each carries.
#include <algorithm>

#include "control/dropdown_helper.h"
#include "core/instance.h"
#include "core/units.h"
#include "platform/shr/code_table_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/html_link.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "objects/bitmap.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/graph.h"
#include "objects/groupbox.h"
#include "objects/text.h"
#include "paint/report_geometry.h"
#include "web/control_labels.h"
#include "web/graph_image.h"
#include "web/html_control_choice.h"
#include "web/html_escape.h"
#include "web/html_presentation.h"
#include "web/object_presentation.h"
#include "web/shape_css.h"
#include "web/web_eval.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xhtml_writer.h"

namespace {

// A label or static text as the page's text: "&&" is one ampersand, an
// ampersand that begins "&nbsp;" a non-breaking blank, any other ampersand
// (an accelerator mark) is dropped. The text goes into a text node, which
// escapes it once.
std::u16string Accelerated(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            out.push_back(u'&');
            ++i;
        } else if (text.substr(i, 6) == u"&nbsp;") {
            out.push_back(char16_t(0x00A0));
            i += 5;
        }
    }
    return out;
}

const char16_t* OrNull(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

int LXXHTMLRenderer::IsObjectRendered(GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle,
                                      bool* hiddenByRow) {
    // Nested reports are written (as the page of their child) unless they
    // start below the band or are not visible.
    if (object != nullptr && (object->kind & 0xFF) == gobReport) {
        if (objectStyle != nullptr && bandStyle != nullptr && bandStyle->height > 0 &&
            bandStyle->height < objectStyle->y)
            return 0;
        return object->visible == nullptr || EvalAttrLong(instance_, object->visible) != 0;
    }
    return IsWebObjectRendered(ObjectPage(), object, objectStyle, bandStyle, hiddenByRow);
}

void LXXHTMLRenderer::RenderObjectIfRendered(GobDefinition* object, CellStyle* style, CellStyle* bandStyle,
                                             const char16_t* text, int outsideDetail) {
    if (IsObjectRendered(object, style, bandStyle)) RenderObject(object, style, text, outsideDetail);
}

std::u16string LXXHTMLRenderer::ControlEvents(GobDefinition* object, const char16_t* section, int32_t column) {
    std::u16string events;
    AppendControlEvents(&events, object, section, column);
    return events;
}

void LXXHTMLRenderer::AppendControlEvents(std::u16string* events, GobDefinition* object, const char16_t* section,
                                          int32_t column) {
    if (settings_ == nullptr || !settings_->generateJavaScript || settings_->omitItemScript) return;
    int32_t offset = 0;
    if ((object->kind & 0xFF) == gobColumn) offset = static_cast<ColumnDefinition*>(object)->rowInDetail;
    args_->Init(currentRow_, column, object->name, offset);
    args_->numbers[1] = GetBandKind(object->band);
    if ((object->kind & 0xFF) == gobColumn) {
        auto* c = static_cast<ColumnDefinition*>(object);
        const uint32_t s = c->editStyle;
        args_->flags[0] = WebColumnRequired(s);
        args_->flags[1] = (s & 0x100000u) != 0;
        args_->autoSelect = (s & 0x20000000u) != 0;
        args_->numbers[0] = (s & 0x80000000u) ? 1 : (s & 0x40000000u) ? 2 : -1;
    }
    Expand(events, section);
}

std::u16string LXXHTMLRenderer::AppendedHtml(AttrExpr* appended, bool withEvents) {
    if (!withEvents || appended == nullptr) return std::u16string();
    const char16_t* text = EvalWebText(instance_, appended);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

void LXXHTMLRenderer::RenderObject(GobDefinition* object, CellStyle* style, const char16_t* text, int outsideDetail) {
    LXXHTML10* w = Writer();
    if (w == nullptr || object == nullptr) return;
    const char16_t* value = text != nullptr ? text : u"";
    LXXHTMLTemplateParser* parser = w->Parser();
    std::u16string room;
    if (parser != nullptr)
        parser->SetCurrentControl(WebObjectName(instance_, object, &room), object->band == instance_->detailBand,
                                  currentRow_ - firstRow_);
    switch (object->kind & 0xFF) {
    case gobBitmap: WritePicture(object, style, value, static_cast<BitmapDefinition*>(object)->htmlLink); break;
    case gobColumn:
        if (currentRow_ != -1) WriteColumn(object, style, value);
        break;
    case gobCompute: WriteCompute(object, style, value); break;
    case gobLine: w->HorizontalRule(style, uint32_t(settings_->callerValue2)); break;
    case gobRectangle:
    case gobRoundRectangle:
    case gobEllipse:
    case gobInkPicture:
    case gobTableBlob: {
        const std::u16string events = ControlEvents(object, u"TextEvents", -1);
        w->DivBegin(nullptr, OrNull(events), style, nullptr, GetObjectName(object, 0).c_str());
        w->DivEnd();
        break;
    }
    case gobText: {
        auto* t = static_cast<TextDefinition*>(object);
        WriteStaticText(object, style, value, t->htmlLink, t->htmlValueIsHtml, t->htmlAppendedHtml, true,
                        outsideDetail != 0);
        break;
    }
    case gobButton: WriteButton(object, style, value); break;
    case gobGroupBox: WriteGroupBox(object, style, value); break;
    case gobGraph: case gobOle: WriteGraph(object, style); break;
    case gobReport: WriteNestedReport(object, style); break;
    default: break;
    }
    if (parser != nullptr) {
        xmlNode* written = w->GetLastWritten();
        if (written != nullptr) parser->MergeGenerated(written);
    }
}

// A header text of a grid-like XML page above a detail column, computed
// field or text (the one at its x) sorts the page by it in the browser.
bool LXXHTMLRenderer::HeaderSortOf(const CellStyle* style, std::u16string* name, const char16_t** type) const {
    const int p = instance_->presentationStyle;
    if (!XmlMode() || instance_->detailBand == nullptr ||
        (p != lxStyleGrid && p != lxStyleCrosstab && p != lxStyleGridTree))
        return false;
    for (GobDefinition* g = instance_->detailBand->firstGob; g != nullptr; g = g->next) {
        const int kind = g->kind & 0xFF;
        if (kind != gobColumn && kind != gobCompute && kind != gobText) continue;
        if (UnitsToPixelsX(instance_, ObjectX(instance_, g)) != style->x) continue;
        *type = u"text";
        TableData* table = instance_->tableData;
        if (kind == gobColumn && table != nullptr) {
            const int c = static_cast<ColumnDefinition*>(g)->column;
            const int t = c > 0 && c < table->slotCount ? table->columns[c].type : 0;
            if (t == colTypeNumber || (t >= colTypeDecimal && t <= colTypeULong)) *type = u"number";
        } else if (kind == gobCompute) {
            auto* cd = static_cast<ComputeDefinition*>(g);
            const ExprNode* tree = cd->expression != nullptr ? cd->expression->tree : nullptr;
            const ExprType result = tree != nullptr ? ExprResultType(tree) : exprUntyped;
            if (result == exprNumber || result == exprDecimal) *type = u"number";
        }
        *name = settings_->shortName + u"_" + (g->name != nullptr ? g->name : u"no_name");
        return true;
    }
    return false;
}

void LXXHTMLRenderer::WriteStaticText(GobDefinition* object, CellStyle* style, const char16_t* text, HtmlLink* link,
                                      AttrExpr* valueIsHtml, AttrExpr* appended, bool isText, bool header) {
    LXXHTML10* w = Writer();
    const bool withEvents = settings_->generateJavaScript && (!settings_->omitItemScript || text[0] == 0);
    // Every row's cells: their texts go into the renderer's kept room.
    std::u16string& events = cellEvents_;
    events.clear();
    std::u16string sortName;
    const char16_t* sortType = nullptr;
    if (withEvents && header && HeaderSortOf(style, &sortName, &sortType)) {
        args_->Init(currentRow_, -1, object->name, 0);
        args_->numbers[1] = GetBandKind(object->band);
        args_->action = sortName.c_str();
        args_->text = sortType;
        Expand(&events, u"TextEventsSort");
        style->cursor = settings_->browser.isMSIE ? 5 : 10;
    } else if (withEvents) {
        AppendControlEvents(&events, object, u"TextEvents", -1);
    }
    if (header) {
        const std::vector<const GobDefinition*> headers = WebColumnHeaders(instance_);
        if (std::find(headers.begin(), headers.end(), object) != headers.end()) events += u" role=\"columnheader\"";
    }
    const std::u16string html = AppendedHtml(appended, withEvents);
    // Texts of a fixed height are clipped to it.
    if (style->height == -1)
        style->height = UnitsToPixelsY(instance_, DesignHeight(object));
    style->overflow = 2;
    if (style->fontHeight == 0 || style->height <= style->fontHeight * 15 / 10) style->wordBreak = 3;
    std::u16string& id = cellName_;
    id.clear();
    AppendObjectName(&id, object, -1);
    w->DivBegin(nullptr, OrNull(events), style, OrNull(html), id.c_str());
    const char16_t* href = link != nullptr && link->link != nullptr ? EvalWebText(instance_, link->link) : nullptr;
    const bool anchored = href != nullptr && href[0] != 0;
    if (anchored) {
        const std::u16string url = WebLinkWithArguments(instance_, currentRow_, href, link);
        const char16_t* target = link->target != nullptr ? EvalWebText(instance_, link->target) : nullptr;
        const std::u16string kept = target != nullptr ? target : u"";
        w->AnchorBegin(id.c_str(), url.c_str(), OrNull(kept), nullptr, nullptr);
    }
    // A text's accelerator marks go; any other value is shown as it is.
    const char16_t* shown = text;
    if (isText && std::u16string_view(text).find(u'&') != std::u16string_view::npos) {
        cellText_ = Accelerated(text);
        shown = cellText_.c_str();
    }
    if (style->height != 0) {
        if (valueIsHtml != nullptr && EvalAttrLong(instance_, valueIsHtml) != 0)
            w->WriteMarkupText(shown, true);
        else
            w->AddText(shown);
    }
    if (anchored) w->AnchorEnd();
    w->DivEnd();
}

int32_t LXXHTMLRenderer::DesignHeight(const GobDefinition* object) {
    // As ObjectHeight without auto-size: the display's height, else the
    // object's; its object is looked for once a page (every row asks).
    if (object != nullptr && (object->flags & gobFlagSizeToDisplay) != 0) return instance_->clientHeight;
    LXGob* gob = nullptr;
    if (nextPageGob_ == pageGobs_.size()) nextPageGob_ = 0;
    if (nextPageGob_ < pageGobs_.size() && pageGobs_[nextPageGob_].first == object) {
        gob = pageGobs_[nextPageGob_++].second;
    } else {
        auto [place, added] = pageGobPlaces_.try_emplace(object, pageGobs_.size());
        if (added)
            pageGobs_.emplace_back(object, object != nullptr && instance_ != nullptr && instance_->root != nullptr
                                               ? instance_->root->FindGob(object)
                                               : nullptr);
        gob = pageGobs_[place->second].second;
        nextPageGob_ = place->second + 1;
    }
    return gob != nullptr ? gob->GetHeight() : 0;
}

void LXXHTMLRenderer::WritePicture(GobDefinition* object, CellStyle* style, const char16_t* file, HtmlLink* link) {
    LXXHTML10* w = Writer();
    // The picture beside the page (or as the host names it); a picture that
    // cannot be read shows nothing, as in print.
    WebPictureSize own;
    std::u16string picture = WebPagePicture(instance_, file != nullptr ? file : u"", PicturePage(instance_, object),
                                            WebPictureKey(instance_, object), &own);
    std::replace(picture.begin(), picture.end(), u'\\', u'/');
    const bool rowCell = RowsFromFirstDetail() && object->band == instance_->detailBand;
    // A picture that does not read leaves its frame, as print draws it.
    if (picture.empty() && !rowCell) {
        if (style->borderStyle >= 1 && style->borderStyle <= 8) {
            std::copy_n(u"DUMMY", 6, style->font);
            w->DivBegin(nullptr, nullptr, style, nullptr, GetObjectName(object, -1).c_str());
            w->DivEnd();
        }
        return;
    }
    // Repeated at its own size across a box of another size.
    const bool tiled = !picture.empty() && IsTiledPicture(instance_, object) && own.width > 0 &&
                       (own.width != style->width || own.height != style->height);
    const char16_t* source = picture.c_str();
    const char16_t* href = link != nullptr && link->link != nullptr ? EvalWebText(instance_, link->link) : nullptr;
    const bool anchored = href != nullptr && href[0] != 0;
    const std::u16string id = GetObjectName(object, -1);
    if (anchored) {
        const std::u16string url = WebLinkWithArguments(instance_, currentRow_, href, link);
        const std::u16string events = ControlEvents(object, u"AnchorEvents", -1);
        w->AnchorBegin(id.c_str(), url.c_str(), nullptr, OrNull(events), nullptr);
    }
    const bool netscape = settings_->browser.isNetscape != 0;
    const std::u16string alt = WebPictureText(instance_, object);
    if (!anchored && RowsFromFirstDetail() && object->band == instance_->detailBand) {
        // The rows of an XML page are made from its first detail band: each
        // row's picture is the cell's content, so that every row shows its
        // own (or none).
        if (picture.empty()) {
            w->DivBegin(nullptr, nullptr, style, u" valueishtml=\"1\"", id.c_str());
        } else {
            w->DivBegin(nullptr, nullptr, style, nullptr, id.c_str());
            const std::u16string markup =
                tiled ? u"<div role=\"img\" aria-label=" + XhtmlQuoted(alt) + u" style=" +
                            XhtmlQuoted(TiledPictureCss(picture, style->width, style->height)) + u"></div>"
                      : u"<img src=" + XhtmlQuoted(picture) + u" alt=" + XhtmlQuoted(alt) +
                            u" style=\"width:100%;height:100%;border:0\" />";
            w->WriteMarkupText(markup.c_str(), true);
        }
        w->DivEnd();
        return;
    }
    if (tiled) {
        const std::u16string attrs = u" role=\"img\" aria-label=" + XhtmlQuoted(alt) + u" style=" +
                                     XhtmlQuoted(TiledPictureCss(picture, style->width, style->height));
        std::copy_n(u"DUMMY", 6, style->font);
        w->DivBegin(nullptr, attrs.c_str(), style, nullptr, id.c_str());
        w->DivEnd();
    } else {
        w->Image(id.c_str(), source, alt.c_str(), netscape ? style->height : -1, netscape ? style->width : -1,
                 nullptr, style);
    }
    if (anchored) w->AnchorEnd();
}

void LXXHTMLRenderer::WriteCompute(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ComputeDefinition*>(object);
    // A computed field whose value names a picture shows the picture.
    if (IsPictureCompute(instance_, object)) {
        WritePicture(object, style, text, c->htmlLink);
        return;
    }
    if (settings_->inputForm && clientModel_.IsDefined(object)) {
        std::u16string events = ControlEvents(object, u"ComputeEvents", -1);
        const std::u16string html = AppendedHtml(c->htmlAppendedHtml, !events.empty());
        events += u" aria-label=" + XhtmlQuoted(ControlAccessibleName(instance_, object));
        style->displayOnly = 1;
        const int32_t size = style->averageCharWidth > 0 ? style->width / style->averageCharWidth : 0;
        Writer()->InputText(1, GetObjectName(object, -1).c_str(), size, 0, text, events.c_str(), style, OrNull(html));
        return;
    }
    WriteStaticText(object, style, text, c->htmlLink, c->htmlValueIsHtml, c->htmlAppendedHtml, false, false);
}

void LXXHTMLRenderer::WriteButton(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* b = static_cast<ButtonDefinition*>(object);
    LXXHTML10* w = Writer();
    if ((b->buttonFlags & buttonFlagEnabled) == 0) style->enabled = 0;
    const int32_t code = b->action != nullptr ? EvalAttrLong(instance_, b->action) : 0;
    const char16_t* action = nullptr;
    switch (code) {
    case 1:
    case 2: action = u"Retrieve"; break;
    case 4: action = u"PageNext"; break;
    case 5: action = u"PagePrior"; break;
    case 6: action = u"PageFirst"; break;
    case 7: action = u"PageLast"; break;
    case 10: action = u"DeleteRow"; break;
    case 11: action = u"AppendRow"; break;
    case 12: action = u"InsertRow"; break;
    case 13: action = u"Update"; break;
    default: break;
    }
    const std::u16string label = Accelerated(text);
    const std::u16string id = GetObjectName(object, -1);
    if (settings_->documentPage) {
        // Shown as print draws it, with its picture; nothing to press.
        style->enabled = 0;
        const char16_t* named = code >= 1 && code <= 20 ? ButtonActionWebName(code) : nullptr;
        const std::u16string picture = WebButtonPicture(instance_, settings_->resourceBase, object, named);
        const std::u16string alt = !label.empty() ? label : WebPictureText(instance_, object);
        const std::u16string attrs = u" id=" + XhtmlQuoted(id);
        if (!picture.empty())
            w->PictureButton(id.c_str(), picture.c_str(), alt.c_str(), attrs.c_str(), style);
        else
            w->InputButton(id.c_str(), label.c_str(), attrs.c_str(), style);
        return;
    }
    if (settings_->generateJavaScript) {
        const bool clientPaging = settings_->xmlPagingMethod == 2 && settings_->browser.isMSIE &&
                                  ((code >= 4 && code <= 7) || (code >= 10 && code <= 12));
        std::u16string events;
        if (!settings_->omitItemScript) {
            args_->Init(currentRow_, -1, object->name, 0);
            args_->numbers[1] = GetBandKind(object->band);
            args_->action = action != nullptr ? action : u"";
            Expand(&events, clientPaging ? u"CSPagingButtonEvents" : u"ButtonEvents");
        }
        std::u16string attrs = events;
        attrs += u" id=" + XhtmlQuoted(id);
        const std::u16string picture = WebButtonPicture(instance_, settings_->resourceBase, object, action);
        const std::u16string alt = !label.empty() ? label : WebPictureText(instance_, object);
        if (!picture.empty())
            w->PictureButton(id.c_str(), picture.c_str(), alt.c_str(), attrs.c_str(), style);
        else
            w->InputButton(id.c_str(), label.c_str(), attrs.c_str(), style);
        return;
    }
    if (action == nullptr) return;
    // Without script an action is a link that posts it with the context.
    std::u16string href;
    const char16_t* self = settings_->selfLink != nullptr && settings_->selfLink->link != nullptr
                               ? EvalWebText(instance_, settings_->selfLink->link)
                               : nullptr;
    href = self != nullptr && self[0] != 0 ? self : u"****** ERROR NO SELF LINK SPECIFIED! ******";
    href += href.find(u'?') == std::u16string::npos ? u"?" : u"&";
    std::u16string context;
    WriteContext(&context);
    AppendActionQuery(&href, settings_->objectName, action, context);
    w->AnchorBegin(id.c_str(), href.c_str(), nullptr, nullptr, nullptr);
    w->AddText(label.c_str());
    w->AnchorEnd();
}

void LXXHTMLRenderer::WriteGroupBox(GobDefinition* object, CellStyle* style, const char16_t* text) {
    LXXHTML10* w = Writer();
    const std::u16string events = ControlEvents(object, u"TextEvents", -1);
    const std::u16string id = GetObjectName(object, -1);
    // The box is the object's box, border included; the frame runs through
    // the middle of the caption, which stands a gap in from the left edge
    // with a little room either side, as print draws them.
    std::u16string attrs = events;
    attrs += u" style=\"margin:0;padding:0;box-sizing:border-box;min-width:0\"";
    w->FieldsetBegin(nullptr, attrs.c_str(), style, id.c_str());
    CellStyle caption = *style;
    caption.borderStyle = -1;
    caption.x = caption.y = caption.width = caption.height = -1;
    caption.absolute = 0;
    caption.layer = 0;
    w->LegendBegin(nullptr, u"style=\"margin-left:6px;padding:0 2px;border:none\"", &caption,
                   GetObjectName(object, 0).c_str());
    w->AddText(Accelerated(text).c_str());
    w->LegendEnd();
    w->FieldsetEnd();
}

void LXXHTMLRenderer::WriteNestedReport(GobDefinition* object, CellStyle* style) {
    auto kept = nestedFragments_.find(object);
    if (kept == nestedFragments_.end()) return;
    xmlNode* fragment = kept->second;
    nestedFragments_.erase(kept);
    // The child's page keeps its own identifier (its control's, named by
    // the parent row), by which its script finds its rows.
    // On an XML page the style sheet makes one template of the first row's
    // elements: each row's child page becomes that row's data, a markup
    // cell named by the object that holds the page.
    // The cell is placed where the child's page is but takes no height of
    // its own: the template is the first row's, while each row's child page
    // inside it is as high as that row's child (a copied height would stand
    // over the rows below and past the page's end).
    std::u16string box = DomAttr(fragment, u"style");
    if (const size_t at = box.find(u"height:"); at != std::u16string::npos && (at == 0 || box[at - 1] == u' ' ||
                                                                             box[at - 1] == u';')) {
        const size_t end = box.find(u';', at);
        box.erase(at, end == std::u16string::npos ? std::u16string::npos : end + 1 - at);
    }
    xmlNode* cell = XmlMode() ? DomWrap(fragment, "div") : nullptr;
    if (cell != nullptr) {
        DomSetAttr(cell, u"style", box);
        DomSetAttr(cell, u"id", GetObjectName(object, -1));
        DomSetAttr(cell, u"valueishtml", u"1");
        fragment = cell;
    }
    Writer()->PlaceTemplateElement(fragment, style);
    DomRemove(fragment);
}

void LXXHTMLRenderer::WriteGraph(GobDefinition* object, CellStyle* style) {
    LXXHTML10* w = Writer();
    const PictureBox g = PictureBoxOf(object);
    // The bitmap is sized in screen pixels.
    w->EndFineUnits();
    const int32_t width = g.width != nullptr ? UnitsToPixelsX(instance_, EvalAttrLong(instance_, g.width)) : 0;
    const int32_t height = g.height != nullptr ? UnitsToPixelsY(instance_, EvalAttrLong(instance_, g.height)) : 0;
    w->BeginFineUnits();
    const std::u16string source = WebGraphImageSource(instance_, object, currentRow_, width, height, true);
    const std::u16string id = GetObjectName(object, -1);
    if (!source.empty()) {
        const bool netscape = settings_->browser.isNetscape != 0;
        const std::u16string attrs = u"id=" + XhtmlQuoted(id);
        const std::u16string alt = WebPictureText(instance_, object);
        w->Image(id.c_str(), source.c_str(), alt.c_str(), netscape ? style->height : -1,
                 netscape ? style->width : -1, attrs.c_str(), style);
        return;
    }
    // Without an image from the host the graph shows its frame and title
    // (an OLE object its frame).
    auto* graph = object->kind == gobGraph ? static_cast<GraphDefinition*>(object) : nullptr;
    const char16_t* title =
        graph != nullptr && graph->title != nullptr ? EvalWebText(instance_, graph->title) : nullptr;
    const std::u16string kept = title != nullptr ? title : u"";
    if (style->font[0] == 0) std::copy_n(u"10pt sans-serif", 16, style->font);
    style->borderStyle = 2;
    style->borderWidth = 1;
    style->overflow = 2;
    w->DivBegin(nullptr, nullptr, style, nullptr, id.c_str());
    if (!kept.empty()) w->AddText(kept.c_str());
    w->DivEnd();
}

// ---- Columns ------------------------------------------------------------------

void LXXHTMLRenderer::WriteColumn(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ColumnDefinition*>(object);
    TableData* table = instance_->tableData;
    const ColumnDesc* desc =
        table != nullptr && c->column > 0 && c->column < table->slotCount ? &table->columns[c->column] : nullptr;
    ColumnControlFacts facts;
    facts.inputForm = settings_->inputForm != 0;
    facts.editStyle = c->editStyle;
    facts.picture = (c->columnFlags & colFlagBitmapName) != 0;
    facts.currentBrowser = IsCurrentBrowser(settings_->browser, settings_->javaScript40);
    facts.displayOnly = style->displayOnly != 0;
    facts.outsideTabOrder = c->tabSequence == 32766;
    facts.linkOrMarkup = (c->htmlLink != nullptr && c->htmlLink->link != nullptr) || c->htmlValueIsHtml != nullptr;
    facts.codeTable = desc != nullptr && desc->values != nullptr && desc->values[0] != 0;
    if (!facts.inputForm) style->displayOnly = 1;
    if (settings_->controlDisable) style->enabled = 0;
    switch (ChooseColumnControl(facts)) {
    case ColumnControl::Picture: WritePicture(object, style, text, c->htmlLink); return;
    case ColumnControl::RadioButtons: WriteRadioButtons(object, style, text, !facts.inputForm); return;
    case ColumnControl::CheckBox: WriteCheckBox(object, style, text, !facts.inputForm); return;
    case ColumnControl::DropDownList:
    case ColumnControl::DropDownReport: WriteDropDownList(object, style, text); return;
    case ColumnControl::Edit:
    case ColumnControl::InkEdit:
    case ColumnControl::EditMask: WriteEdit(object, style, text); return;
    case ColumnControl::StaticText:
        WriteStaticText(object, style, text, c->htmlLink, c->htmlValueIsHtml, c->htmlAppendedHtml, false, false);
        return;
    }
}

// An input box is drawn where print draws its object, border and all (where
// a text of the object stands, its border around the object's box): the
// browser's padding goes, and its border (the object's, or the browser's
// own for a borderless column) is drawn inside that box.
void LXXHTMLRenderer::ControlInBox(GobDefinition* object, CellStyle* style, std::u16string* attrs) {
    const WebObjectPage page = ObjectPage();
    const ThinBorderPage thin{settings_ != nullptr && settings_->browser.isMSIE != 0, page.positioned,
                              settings_ != nullptr && settings_->standardCompliant != 0, page.pixelUnit};
    const int32_t by = ThinBorderInset(style->borderStyle, thin);
    if (style->width != -1 && !style->widthPercent) style->width += 2 * by;
    // As high as the object, not as the browser makes a line of its font.
    if (style->height == -1) style->height = UnitsToPixelsY(instance_, DesignHeight(object));
    style->height += 2 * by;
    style->borderInside = 1;
    *attrs += u" style=\"padding:0\"";
}

void LXXHTMLRenderer::WriteEdit(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ColumnDefinition*>(object);
    LXXHTML10* w = Writer();
    const uint32_t s = c->editStyle;
    const uint32_t code = s & colStyleMask;
    const char16_t* section = u"InputEventsEdit";
    if (code == colStyleEditMask) {
        const bool calendar = (s & 0x2000000u) != 0;
        if (calendar) calendarNeeded_ = 1;
        section = calendar ? u"InputEventsCalendar" : u"InputEvents";
    }
    const std::u16string events = ControlEvents(object, section, c->column);
    const std::u16string html = AppendedHtml(c->htmlAppendedHtml, !events.empty());
    const std::u16string name = GetObjectName(object, -1);
    std::u16string attrs = events;
    ControlInBox(object, style, &attrs);
    attrs += u" id=" + XhtmlQuoted(name) + u" aria-label=" + XhtmlQuoted(ControlAccessibleName(instance_, object));
    if (style->multiLine && code != colStyleEditMask) {
        w->TextAreaBegin(name.c_str(), style->textRows, -1, (s & 0x08000000u) == 0, attrs.c_str(), style, OrNull(html));
        w->AddText(text);
        w->TextAreaEnd();
        return;
    }
    const int32_t size = style->averageCharWidth > 0 ? style->width / style->averageCharWidth : 0;
    if (code == colStyleEdit && (s & 0x10000000u) != 0)
        w->InputPassword(name.c_str(), size, c->limit, text, attrs.c_str(), style, OrNull(html));
    else
        w->InputText(1, name.c_str(), size, c->limit, text, attrs.c_str(), style, OrNull(html));
}

void LXXHTMLRenderer::WriteDropDownList(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ColumnDefinition*>(object);
    LXXHTML10* w = Writer();
    TableData* table = instance_->tableData;
    const ColumnDesc& desc = table->columns[c->column];
    std::vector<CodeTablePair> pairs =
        desc.values != nullptr ? ParseCodeTableText(desc.values) : std::vector<CodeTablePair>();
    // A drop-down report offers the rows of its child report.
    std::vector<DropDownEntry> entries;
    if ((c->editStyle & colStyleMask) == colStyleDdlx && DropDownEntries(instance_, c, &entries)) {
        pairs.clear();
        for (DropDownEntry& e : entries) pairs.push_back(CodeTablePair{std::move(e.display), std::move(e.data), true});
    }
    const std::u16string events = ControlEvents(object, u"InputEventsWithAcceptText", c->column);
    const std::u16string html = AppendedHtml(c->htmlAppendedHtml, !events.empty());
    const std::u16string name = GetObjectName(object, -1);
    std::u16string attrs = events;
    ControlInBox(object, style, &attrs);
    attrs += u" id=" + XhtmlQuoted(name) + u" aria-label=" + XhtmlQuoted(ControlAccessibleName(instance_, object));
    w->SelectBegin(name.c_str(), attrs.c_str(), style, OrNull(html));
    bool matched = false;
    // A list whose empty choice stands for null offers a blank in every
    // row; others only show the blank of an empty value (below).
    const uint32_t kind = c->editStyle & colStyleMask;
    const bool nilIsNull = (kind == colStyleDdlb || kind == colStyleDdlx) && (c->editStyle & 0x800000u) != 0;
    if (nilIsNull && std::none_of(pairs.begin(), pairs.end(), [](const CodeTablePair& p) { return p.display.empty(); })) {
        matched = text[0] == 0;
        w->OptionBegin(u"", matched, false);
        w->OptionEnd();
    }
    for (const CodeTablePair& p : pairs) {
        const bool selected = p.display == text;
        matched = matched || selected;
        w->OptionBegin((p.hasData ? p.data : p.display).c_str(), selected, false);
        w->AddText(p.display.c_str());
        w->OptionEnd();
    }
    // A value outside the code table is still shown, selected; marked as
    // the row's own even when there is no table at all (a drop-down report
    // that cannot be found), so that every row shows its own value.
    if (!matched) {
        w->OptionBegin(text, true, settings_->xmlWeb != 0);
        w->AddText(text);
        w->OptionEnd();
    }
    w->SelectEnd();
}

void LXXHTMLRenderer::WriteRadioButtons(GobDefinition* object, CellStyle* style, const char16_t* text,
                                        bool disabledGiven) {
    auto* c = static_cast<ColumnDefinition*>(object);
    LXXHTML10* w = Writer();
    TableData* table = instance_->tableData;
    const ColumnDesc& desc = table->columns[c->column];
    const std::vector<CodeTablePair> pairs =
        desc.values != nullptr ? ParseCodeTableText(desc.values) : std::vector<CodeTablePair>();
    int16_t tabIndex = style->tabIndex;
    bool disabled = disabledGiven || style->displayOnly != 0;
    if (tabIndex == 32766) {
        tabIndex = -1;
        disabled = true;
    }
    const std::u16string events = ControlEvents(object, u"InputEventsRadio", c->column);
    const std::u16string html = AppendedHtml(c->htmlAppendedHtml, !events.empty());
    const std::u16string name = GetObjectName(object, -1);
    // Zero columns across counts as one (every option on a line of its own).
    const size_t across = size_t(std::max<int32_t>(1, c->limit));
    const bool left = (c->editStyle & 0x80000000u) != 0;
    w->DivBegin(nullptr, nullptr, style, nullptr, name.c_str());
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i != 0 && i % across == 0) w->LineBreak();
        const std::u16string label = Accelerated(pairs[i].display);
        // One row's buttons are one group: one name, each button its own
        // id and its option's text as its name for assistive technology.
        const std::u16string entry = GetObjectName(object, int32_t(i));
        if (left) w->AddText(label.c_str());
        std::u16string attrs = html;
        attrs += u" id=" + XhtmlQuoted(entry) + u" aria-label=" + XhtmlQuoted(WebLabelText(pairs[i].display));
        w->InputRadio(name.c_str(), (pairs[i].hasData ? pairs[i].data : pairs[i].display).c_str(),
                      pairs[i].display == text, OrNull(events), tabIndex, disabled, OrNull(attrs));
        if (!left) w->AddText(label.c_str());
    }
    w->DivEnd();
}

void LXXHTMLRenderer::WriteCheckBox(GobDefinition* object, CellStyle* style, const char16_t* text, bool disabledGiven) {
    auto* c = static_cast<ColumnDefinition*>(object);
    LXXHTML10* w = Writer();
    auto* box = static_cast<CheckboxSettings*>(c->styleSettings);
    const std::u16string on = box != nullptr && box->on != nullptr ? box->on : u"";
    const std::u16string off = box != nullptr && box->off != nullptr ? box->off : u"";
    int16_t tabIndex = style->tabIndex;
    bool disabled = disabledGiven || style->displayOnly != 0;
    if (tabIndex == 32766) {
        tabIndex = -1;
        disabled = true;
    }
    std::u16string onOff = u"'";
    EscapeScriptString(&onOff, on);
    onOff += u"', '";
    EscapeScriptString(&onOff, off);
    onOff += u"'";
    std::u16string events;
    if (settings_->generateJavaScript && !settings_->omitItemScript) {
        args_->Init(currentRow_, c->column, object->name, c->rowInDetail);
        args_->numbers[1] = GetBandKind(object->band);
        args_->flags[0] = WebColumnRequired(c->editStyle);
        args_->text = onOff.c_str();
        Expand(&events, u"InputEventsCheckbox");
    }
    std::u16string html = AppendedHtml(c->htmlAppendedHtml, !events.empty());
    const std::u16string name = GetObjectName(object, -1);
    const bool left = (c->editStyle & 0x80000000u) != 0;
    const std::u16string label = Accelerated(box != nullptr && box->text != nullptr ? box->text : u"");
    html += u" aria-label=" + XhtmlQuoted(label.empty() ? ControlAccessibleName(instance_, object) : label);
    w->DivBegin(nullptr, nullptr, style, nullptr, name.c_str());
    if (left) w->AddText(label.c_str());
    w->InputCheckbox(name.c_str(), text, on == text, OrNull(events), tabIndex, disabled, OrNull(html));
    if (!left) w->AddText(label.c_str());
    w->DivEnd();
}

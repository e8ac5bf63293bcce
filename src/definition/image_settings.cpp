// The stored form of the report's settings records in the definition image:
// the web output settings (htmltable 28 bytes, htmlgen 104, xhtmlgen 12,
// cssgen 16, xmlgen 16, xsltgen 12, jsgen 12), the rich-text settings (58)
// and the tree settings (40, with 24-byte level records and a 4-byte
// selection record). Run-time parts (the htmlgen page state, the xhtmlgen
// run-time word, the rich-text module) are not stored; the loader makes the
// htmlgen page state afresh.
#include "definition/image_records.h"
#include "definition/richtext_settings.h"
#include "definition/web_settings.h"
#include "styles/tree.h"

namespace {

template <size_t N>
void Values(ImageFields& f, uint32_t at, AttrExpr** const (&values)[N]) {
    for (uint32_t i = 0; i < N; ++i) {
        f.Value(at + 4 * i, *values[i]);
    }
}

void HTMLTableFields(ImageFields& f, HTMLTableDefinition& r) {
    Values(f, 0, {&r.generateCSS, &r.noWrap, &r.border, &r.cellSpacing, &r.cellPadding});
    f.Text(20, r.styleSheet);
    f.Value(24, r.width);
}

void HTMLGenFields(ImageFields& f, HTMLGenDefinition& r) {
    Values(f, 0,
           {&r.generateJavaScript, &r.clientEvents, &r.clientValidation, &r.clientComputedFields,
            &r.clientFormatting, &r.clientScriptable, &r.firstOnPage, &r.pageSize});
    f.RecordOf(32, r.selfLink, lxImageHtmlLinkKind);
    Values(f, 36,
           {&r.encodeSelfLinkArgs, &r.objectName, &r.browser, &r.htmlVersion, &r.resourceBase, &r.commonJSFile,
            &r.dateJSFile, &r.numberJSFile, &r.stringJSFile, &r.userJSFile, &r.netscapeLayers, &r.tabIndexBase});
    f.I16(84, r.pagingMethod);
    f.Value(88, r.generateDDLXFrames);
    f.I32(96, r.reserved[0]);
    f.I32(100, r.reserved[1]);
}

void XHTMLGenFields(ImageFields& f, XHTMLGenDefinition& r) {
    f.Value(0, r.browser);
    f.I32(8, r.reserved);
}
void CSSGenFields(ImageFields& f, CSSGenDefinition& r) {
    Values(f, 0, {&r.resourceBase, &r.publishPath, &r.sessionSpecific});
    f.I32(12, r.reserved);
}
void XMLGenFields(ImageFields& f, XMLGenDefinition& r) {
    Values(f, 0, {&r.resourceBase, &r.publishPath, &r.inlineData});
    f.I32(12, r.reserved);
}
void JSGenFields(ImageFields& f, JSGenDefinition& r) {
    Values(f, 0, {&r.resourceBase, &r.publishPath});
    f.I32(8, r.reserved);
}
void XSLTGenFields(ImageFields& f, XSLTGenDefinition& r) {
    Values(f, 0, {&r.resourceBase, &r.publishPath});
    f.I32(8, r.reserved);
}

// Rich-text settings: 0 initial file, 4 and 8 the two colours, 12 body,
// 16 header and 20 footer texts, 24 and 28 the last column and compute
// field, 32 and 36 the column-field and compute-field lists, 40 options
// (32), 48 unit scale.
void RichTextFields(ImageFields& f, RichTextSettings& r) {
    f.Text(0, r.initialFile);
    f.I32(4, r.backColor);
    f.I32(8, r.inputFieldBackColor);
    f.Text(12, r.bodyText);
    f.Text(16, r.headerText);
    f.Text(20, r.footerText);
    f.GobLink(24, r.lastColumnField);
    f.GobLink(28, r.lastComputeField);
    f.GobList(32, r.firstColumnField);
    f.GobList(36, r.firstComputeField);
    f.U32(40, r.options);
    f.I16(48, r.unitScale);
}

// Tree settings.
void TreeLevelFields(ImageFields& f, TreeLevelSettings& r);
const ImageRecordKind kTreeLevelKind = FixedImageKind<TreeLevelSettings, TreeLevelFields>("tree level", 24);
void TreeLevelFields(ImageFields& f, TreeLevelSettings& r) {
    Values(f, 0, {&r.expandedIcon, &r.collapsedIcon, &r.expandedTransparentColor, &r.collapsedTransparentColor});
    f.RecordOf(16, r.next, kTreeLevelKind);
    f.RecordOf(20, r.previous, kTreeLevelKind, true);
}
void TreeSelectionFields(ImageFields& f, TreeSelectionSettings& r) {
    f.I16(0, r.selectNodeByMouse);
    f.I16(2, r.rightToLeft);
}
const ImageRecordKind kTreeSelectionKind =
    FixedImageKind<TreeSelectionSettings, TreeSelectionFields>("tree selection", 4);

// 0 level records (32), 4 and 6 the connect lines, 8 indent (32),
// 12 node icon, 16 first and 20 last level, 24 type (32), 28 selection,
// 32 default expand level (32), 36 state icon alignment.
void TreeFields(ImageFields& f, TreeDefinition& r) {
    f.I32(0, r.levelRecordCount);
    f.I16(4, r.showConnectLines);
    f.I16(6, r.showLeafConnectLines);
    f.I32(8, r.indent);
    f.I16(12, r.showNodeIcon);
    f.RecordOf(16, r.firstLevel, kTreeLevelKind);
    f.RecordOf(20, r.lastLevel, kTreeLevelKind, true);
    f.I32(24, r.type);
    f.RecordOf(28, r.selection, kTreeSelectionKind);
    f.I32(32, r.defaultExpandLevel);
    f.I16(36, r.stateIconAlignMode);
    if (f.Reading()) {
        // The level list: linked both ways, ending at the last level.
        const TreeLevelSettings* previous = nullptr;
        int32_t count = 0;
        for (const TreeLevelSettings* l = r.firstLevel; l != nullptr; l = l->next) {
            if (l->previous != previous || ++count > r.levelRecordCount) {
                f.Refuse();
                return;
            }
            previous = l;
        }
        if (previous != r.lastLevel || count != r.levelRecordCount) {
            f.Refuse();
        }
    }
}

}  // namespace

const ImageRecordKind lxImageHTMLTableKind =
    FixedImageKind<HTMLTableDefinition, HTMLTableFields>("htmltable settings", 28);
const ImageRecordKind lxImageHTMLGenKind = FixedImageKind<HTMLGenDefinition, HTMLGenFields>("htmlgen settings", 104);
const ImageRecordKind lxImageXHTMLGenKind =
    FixedImageKind<XHTMLGenDefinition, XHTMLGenFields>("xhtmlgen settings", 12);
const ImageRecordKind lxImageCSSGenKind = FixedImageKind<CSSGenDefinition, CSSGenFields>("cssgen settings", 16);
const ImageRecordKind lxImageXMLGenKind = FixedImageKind<XMLGenDefinition, XMLGenFields>("xmlgen settings", 16);
const ImageRecordKind lxImageXSLTGenKind = FixedImageKind<XSLTGenDefinition, XSLTGenFields>("xsltgen settings", 12);
const ImageRecordKind lxImageJSGenKind = FixedImageKind<JSGenDefinition, JSGenFields>("jsgen settings", 12);
const ImageRecordKind lxImageRichTextKind = FixedImageKind<RichTextSettings, RichTextFields>("rich-text settings", 58);
const ImageRecordKind lxImageTreeKind = FixedImageKind<TreeDefinition, TreeFields>("tree settings", 40);

// The record kinds of the definition image that the writer and reader
// dispatch on: the instance record, the expression nodes by opcode and the
// graphic-object kinds by kind code.
#pragma once

#include "definition/image_fields.h"

struct LXInstance;

// Block 1: the instance record (1004 bytes).
extern const ImageRecordKind lxImageInstanceKind;
// Band definitions (64 bytes; the walkers of the object lists use it too).
extern const ImageRecordKind lxImageBandKind;
// FontRecord (60 bytes) and HtmlLink (16 + 8 n) of the object kinds.
extern const ImageRecordKind lxImageFontKind;
extern const ImageRecordKind lxImageHtmlLinkKind;
// The settings records (image_settings.cpp).
extern const ImageRecordKind lxImageHTMLTableKind;
extern const ImageRecordKind lxImageHTMLGenKind;
extern const ImageRecordKind lxImageXHTMLGenKind;
extern const ImageRecordKind lxImageCSSGenKind;
extern const ImageRecordKind lxImageXMLGenKind;
extern const ImageRecordKind lxImageXSLTGenKind;
extern const ImageRecordKind lxImageJSGenKind;
extern const ImageRecordKind lxImageRichTextKind;
extern const ImageRecordKind lxImageTreeKind;
// The export chain and the import list (image_templates.cpp), written from
// the instance's lists at the two offsets; read into plain records that
// MakeLoadedTemplateLists turns into the instance's lists once the whole
// image was checked (false when memory ran out: no list is left).
void TemplateListFields(ImageFields& f, uint32_t exportOffset, uint32_t importOffset, LXInstance& in);
bool MakeLoadedTemplateLists(LXInstance* instance);
void ForgetLoadedTemplateLists();
// The stored form of an expression node of the opcode (holders included);
// null for an opcode that no compiled tree holds.
const ImageRecordKind* ExprImageKind(int opcode);
// The fields of a graphic-object kind after the 36-byte header (their
// offsets counted from the start of the record); null for a kind that has
// no image form yet. memoryBytes is the in-memory record of the kind.
const ImageRecordKind* GobImageKind(int kind);

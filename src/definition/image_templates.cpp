// The stored form of the export and import template lists in the
// definition image. The lists are reference-counted objects, not pool
// records, so the image goes through plain records: written from the lists,
// read into the new report's pool and made into lists only once the whole
// image has been checked (a refused image leaves no list behind).
//   XMLExportBlock (24): 0 PDF block, 4 useTemplate, 8 headGroups,
//     12 includeWhitespace (values), 16 metaDataType, 18 saveMetaData,
//     20 first XML template
//   XMLTemplateBlock (40): 0 next, 4 previous, 8-36 the eight texts (name,
//     comment, xml, encoding, publicid, systemid, internalsubset, options)
//   PDFExportBlock (20): 0 XHTML block, 4 the XML block before it, 8 method,
//     12 distill.customPostScript and 16 xslfop.print values
//   XHTMLExportBlock (16): 4 the PDF block before it, 8 useTemplate,
//     12 first XHTML template
//   XHTMLTemplateBlock (20): 0 next, 4 previous, 8 name, 12 comment, 16 xhtml
//   XMLImportBlock (8): 4 useTemplate
#include <deque>
#include <new>

#include "definition/export_settings.h"
#include "definition/image_records.h"
#include "core/instance.h"
#include "definition/template_lists.h"
#include "definition/template_release.h"
#include "platform/com/string_object.h"

namespace {

// The link fields stand first and the texts follow in index order, so text i lands at offset 8 + 4
// * i of the record: text 0 at 8, text 7 at 36, which fills the 40 bytes. Reordering the text
// indexes would change the stored form.
struct XMLTemplateImage {
    XMLTemplateImage* next;
    XMLTemplateImage* previous;
    char16_t* texts[xtCount];
};
struct XHTMLTemplateImage {
    XHTMLTemplateImage* next;
    XHTMLTemplateImage* previous;
    char16_t* texts[xhCount];
};
struct XMLExportImage;
struct PDFExportImage;
// The image record is 16 bytes, but its field function starts at offset 4, so the first four bytes
// have no member here.
struct XHTMLExportImage {
    PDFExportImage* before;
    AttrExpr* useTemplate;
    XHTMLTemplateImage* first;
};
// The middle record of the export chain: xhtml leads on to the next record and before leads back
// to the XML one. The reader checks that both directions agree.
struct PDFExportImage {
    XHTMLExportImage* xhtml;
    XMLExportImage* before;
    int16_t method;
    AttrExpr* customPostScript;
    AttrExpr* xslFopPrint;
};
struct XMLExportImage {
    PDFExportImage* pdf;
    AttrExpr* useTemplate;
    AttrExpr* headGroups;
    AttrExpr* includeWhitespace;
    int16_t metaDataType;
    int16_t saveMetaData;
    XMLTemplateImage* first;
};
struct XMLImportImage {
    AttrExpr* useTemplate;
};

// Declared ahead because the dependency runs both ways: a record kind takes its field function as
// a template argument, and the field functions name the kinds of the records they point to,
// including their own.
void XMLTemplateFields(ImageFields& f, XMLTemplateImage& r);
void XHTMLTemplateFields(ImageFields& f, XHTMLTemplateImage& r);
void XMLExportFields(ImageFields& f, XMLExportImage& r);
void PDFExportFields(ImageFields& f, PDFExportImage& r);
void XHTMLExportFields(ImageFields& f, XHTMLExportImage& r);
void XMLImportFields(ImageFields& f, XMLImportImage& r) { f.Value(4, r.useTemplate); }

const ImageRecordKind kXMLTemplateKind = FixedImageKind<XMLTemplateImage, XMLTemplateFields>("xml template", 40);
const ImageRecordKind kXHTMLTemplateKind =
    FixedImageKind<XHTMLTemplateImage, XHTMLTemplateFields>("xhtml template", 20);
const ImageRecordKind kXMLExportKind = FixedImageKind<XMLExportImage, XMLExportFields>("export.xml", 24);
const ImageRecordKind kPDFExportKind = FixedImageKind<PDFExportImage, PDFExportFields>("export.pdf", 20);
const ImageRecordKind kXHTMLExportKind = FixedImageKind<XHTMLExportImage, XHTMLExportFields>("export.xhtml", 16);
const ImageRecordKind kXMLImportKind = FixedImageKind<XMLImportImage, XMLImportFields>("import.xml", 8);

void XMLTemplateFields(ImageFields& f, XMLTemplateImage& r) {
    f.RecordOf(0, r.next, kXMLTemplateKind);
    // The links passed with a final true are those that lead back to a record reached earlier; the
    // forward links are passed without it. Here next carries the chain and previous only refers
    // back along it.
    f.RecordOf(4, r.previous, kXMLTemplateKind, true);
    for (uint32_t i = 0; i < xtCount; ++i) {
        f.Text(8 + 4 * i, r.texts[i]);
    }
}
void XHTMLTemplateFields(ImageFields& f, XHTMLTemplateImage& r) {
    f.RecordOf(0, r.next, kXHTMLTemplateKind);
    f.RecordOf(4, r.previous, kXHTMLTemplateKind, true);
    for (uint32_t i = 0; i < xhCount; ++i) {
        f.Text(8 + 4 * i, r.texts[i]);
    }
}
void XMLExportFields(ImageFields& f, XMLExportImage& r) {
    // The XML record is the root of the whole export chain. From here the field functions reach
    // the PDF record, from there the XHTML record, and the two template chains through their first
    // records.
    f.RecordOf(0, r.pdf, kPDFExportKind);
    f.Value(4, r.useTemplate);
    f.Value(8, r.headGroups);
    f.Value(12, r.includeWhitespace);
    f.I16(16, r.metaDataType);
    f.I16(18, r.saveMetaData);
    f.RecordOf(20, r.first, kXMLTemplateKind);
}
void PDFExportFields(ImageFields& f, PDFExportImage& r) {
    f.RecordOf(0, r.xhtml, kXHTMLExportKind);
    f.RecordOf(4, r.before, kXMLExportKind, true);
    // A 16-bit value in a four-byte place: the next field starts at 12, so bytes 10 and 11 are not
    // named by a field.
    f.I16(8, r.method);
    f.Value(12, r.customPostScript);
    f.Value(16, r.xslFopPrint);
}
void XHTMLExportFields(ImageFields& f, XHTMLExportImage& r) {
    f.RecordOf(4, r.before, kPDFExportKind, true);
    f.Value(8, r.useTemplate);
    f.RecordOf(12, r.first, kXHTMLTemplateKind);
}

// The text is borrowed from the string object, not copied, so the lists must stay unchanged while
// the records are in use. The cast drops const only because the image structs serve reading as
// well; a null string gives a null text.
char16_t* TextOf(const shComString* s) { return s != nullptr ? const_cast<char16_t*>(s->Text()) : nullptr; }

// The records of the lists, made for writing; they live while the instance
// record is written.
struct WrittenLists {
    // A deque keeps its elements in place when it grows at the end. The next, previous and first
    // pointers point straight at these elements, so a container that moves them would leave the
    // links dangling.
    std::deque<XMLTemplateImage> xmlTemplates;
    std::deque<XHTMLTemplateImage> xhtmlTemplates;
    XMLExportImage xml{};
    PDFExportImage pdf{};
    XHTMLExportImage xhtml{};
    XMLImportImage import{};
};

// The records of a template chain, kept in store, the first in *first.
template <int N, typename Template, typename Image>
void CollectTemplates(Template* t, std::deque<Image>& store, Image** first) {
    // The loop keeps the record before the current one, sets the back link from it and then hangs
    // the new record on its next, or on *first for the first template. With an empty chain *first
    // is not touched and keeps the null it was initialised with.
    Image* previous = nullptr;
    for (; t != nullptr; t = t->GetNextTemplate()) {
        Image& r = store.emplace_back();
        r = Image{};
        r.previous = previous;
        for (int i = 0; i < N; ++i) {
            r.texts[i] = TextOf(t->GetText(i));
        }
        (previous != nullptr ? previous->next : *first) = &r;
        previous = &r;
    }
}

// False for a chain that is not XML export, PDF, XHTML export in this order.
bool CollectLists(const LXInstance& in, WrittenLists& w) {
    // A dynamic_cast yields null for a list of another type, so a missing or misplaced list shows
    // up as a null pointer in the test below. An instance without export lists passes that test
    // and leaves the export records empty.
    const CLX_ExportDataXMLTemplateList* xml = in.exportTemplates;
    auto* pdf = xml != nullptr ? dynamic_cast<CLX_ExportDataPDF*>(xml->GetNextList()) : nullptr;
    auto* xhtml = pdf != nullptr ? dynamic_cast<CLX_ExportDataXHTMLTemplateList*>(pdf->GetNextList()) : nullptr;
    if (xml != nullptr && (pdf == nullptr || xhtml == nullptr || xhtml->GetNextList() != nullptr)) {
        return false;
    }
    if (xml != nullptr) {
        CollectTemplates<xtCount>(xml->FirstTemplate(), w.xmlTemplates, &w.xml.first);
        w.xml.pdf = &w.pdf;
        w.xml.useTemplate = xml->Entry();
        w.xml.headGroups = xml->HeadGroups();
        w.xml.includeWhitespace = xml->IncludeWhitespace();
        // The two metadata settings and the PDF method are narrowed to 16 bits, the width of their
        // image fields.
        w.xml.metaDataType = int16_t(xml->GetMetaDataType());
        w.xml.saveMetaData = int16_t(xml->GetSaveMetaData());
        w.pdf.xhtml = &w.xhtml;
        w.pdf.before = &w.xml;
        w.pdf.method = int16_t(pdf->GetMethod());
        w.pdf.customPostScript = pdf->CustomPostScript();
        w.pdf.xslFopPrint = pdf->XslFopPrint();
        w.xhtml.before = &w.pdf;
        w.xhtml.useTemplate = xhtml->Entry();
        CollectTemplates<xhCount>(xhtml->FirstTemplate(), w.xhtmlTemplates, &w.xhtml.first);
    }
    // The entry value is the one thing stored for the import list. Its templates are views of the
    // export templates, and MakeLoadedTemplateLists derives them again.
    if (in.importTemplates != nullptr) {
        w.import.useTemplate = in.importTemplates->Entry();
    }
    return true;
}

// What the reader found, made into lists by MakeLoadedTemplateLists.
thread_local XMLExportImage* tLoadedExport = nullptr;
// Both pointers are per thread, so MakeLoadedTemplateLists must run on the thread that read the
// image, before another read on that thread resets them.
thread_local XMLImportImage* tLoadedImport = nullptr;

// Builds list templates from a chain of records in the same order. Null is returned both for an
// empty chain and for a failure, so the caller has to look at first to tell them apart.
template <typename T, typename Image, int N>
T* MakeTemplates(const Image* first) {
    T* made = nullptr;
    T* last = nullptr;
    const Image* previous = nullptr;
    for (const Image* r = first; r != nullptr; previous = r, r = r->next) {
        // A record whose back link disagrees is treated like a failed allocation: t stays null and
        // the templates made so far are undone.
        T* t = r->previous == previous ? new (std::nothrow) T() : nullptr;
        if (t == nullptr) {
            while (made != nullptr) {
                // The successor is fetched before DeleteTemplate, since the template may be gone
                // afterwards.
                T* next = made->GetNextTemplate();
                made->DeleteTemplate();
                made = next;
            }
            return nullptr;
        }
        for (int i = 0; i < N; ++i) {
            // A null text in the record leaves the new template's text as its constructor set it.
            if (r->texts[i] != nullptr) {
                shComString* text = WideToComString(r->texts[i]);
                t->SetText(i, text);
                if (text != nullptr) {
                    // Gives up this function's own reference once the template has been handed the
                    // text.
                    text->Release();
                }
            }
        }
        if (last == nullptr) {
            made = t;
        } else {
            last->InsertTemplateAfter(t);
        }
        last = t;
    }
    return made;
}

// A template chain read from the image: each record's previous is the one
// before it (the chain ends: a next that runs back was refused as a cycle).
template <typename Image>
bool LinkedBothWays(const Image* first) {
    // An empty chain passes. For records A, B, C the expected back links are null, A and B; the
    // first one that differs ends the walk with false.
    const Image* previous = nullptr;
    for (const Image* r = first; r != nullptr; previous = r, r = r->next) {
        if (r->previous != previous) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Serves both directions: when writing it first turns the instance's lists into records, when
// reading it leaves the records in the two thread pointers and does not touch the instance.
void TemplateListFields(ImageFields& f, uint32_t exportOffset, uint32_t importOffset, LXInstance& in) {
    if (!f.Reading()) {
        // The records live on this stack frame, so both RecordOf calls must come before the return
        // that destroys them.
        WrittenLists w;
        if (!CollectLists(in, w)) {
            f.Refuse();
            return;
        }
        // A list the instance lacks is passed as a null pointer, not as an empty record, so that
        // reading can tell the two cases apart.
        XMLExportImage* xml = in.exportTemplates != nullptr ? &w.xml : nullptr;
        XMLImportImage* import = in.importTemplates != nullptr ? &w.import : nullptr;
        f.RecordOf(exportOffset, xml, kXMLExportKind);
        f.RecordOf(importOffset, import, kXMLImportKind);
        return;
    }
    // Clears what an earlier read on this thread may have left, so that a refused image cannot
    // hand on old records.
    tLoadedExport = nullptr;
    tLoadedImport = nullptr;
    f.RecordOf(exportOffset, tLoadedExport, kXMLExportKind);
    f.RecordOf(importOffset, tLoadedImport, kXMLImportKind);
    const XMLExportImage* xml = tLoadedExport;
    // No export chain is a valid image, also when an import record was found.
    if (xml == nullptr) {
        return;
    }
    // The tests run from the outer record inwards and stop at the first null, so each pointer is
    // checked before it is followed. MakeLoadedTemplateLists relies on this when it uses
    // xml->pdf->xhtml without testing it.
    if (xml->pdf == nullptr || xml->pdf->before != xml || xml->pdf->xhtml == nullptr ||
        xml->pdf->xhtml->before != xml->pdf || !LinkedBothWays(xml->first) || !LinkedBothWays(xml->pdf->xhtml->first)) {
        f.Refuse();
    }
}

void ForgetLoadedTemplateLists() {
    tLoadedExport = nullptr;
    tLoadedImport = nullptr;
}

bool MakeLoadedTemplateLists(LXInstance* in) {
    const XMLExportImage* xml = tLoadedExport;
    const XMLImportImage* import = tLoadedImport;
    // The pointers are taken over and cleared at once, so one read is turned into lists at most
    // once, whichever way this function returns.
    ForgetLoadedTemplateLists();
    // The fields are overwritten without a release, so they must not own lists when this is
    // called. With both null, EnsureTemplateLists below starts from nothing.
    in->exportTemplates = nullptr;
    in->importTemplates = nullptr;
    if (xml == nullptr && import == nullptr) {
        return true;
    }
    // The lists are made even if just one of the two records was found, because the import list
    // takes its templates from the export list.
    bool ok = EnsureTemplateLists(in);
    CLX_ExportDataXMLTemplateList* xmlList = in->exportTemplates;
    // FindList is asked for a fixed kind, and the cast depends on that kind belonging to exactly
    // this class.
    auto* pdf = xmlList != nullptr ? static_cast<CLX_ExportDataPDF*>(xmlList->FindList(tlKindPDF)) : nullptr;
    auto* xhtml =
        xmlList != nullptr ? static_cast<CLX_ExportDataXHTMLTemplateList*>(xmlList->FindList(tlKindXHTML)) : nullptr;
    ok = ok && pdf != nullptr && xhtml != nullptr;
    if (ok && xml != nullptr) {
        xmlList->SetEntry(xml->useTemplate);
        xmlList->SetHeadGroups(xml->headGroups);
        xmlList->SetIncludeWhitespace(xml->includeWhitespace);
        xmlList->SetMetaDataType(xml->metaDataType);
        xmlList->SetSaveMetaData(xml->saveMetaData);
        auto* templates = MakeTemplates<CLX_ExportDataXMLTemplate, XMLTemplateImage, xtCount>(xml->first);
        // A null result counts as a failure only if the image had templates to make.
        ok = templates != nullptr || xml->first == nullptr;
        xmlList->SetFirstTemplate(templates);
        pdf->SetMethod(xml->pdf->method);
        pdf->SetCustomPostScript(xml->pdf->customPostScript);
        pdf->SetXslFopPrint(xml->pdf->xslFopPrint);
        const XHTMLExportImage* x = xml->pdf->xhtml;
        xhtml->SetEntry(x->useTemplate);
        auto* xhtmlTemplates = MakeTemplates<CLX_ExportDataXHTMLTemplate, XHTMLTemplateImage, xhCount>(x->first);
        // The earlier result is kept in ok, so a failure in the XML templates is not covered up by
        // success here.
        ok = ok && (xhtmlTemplates != nullptr || x->first == nullptr);
        xhtml->SetFirstTemplate(xhtmlTemplates);
    }
    if (ok && import != nullptr) {
        in->importTemplates->SetEntry(import->useTemplate);
        // The import list reads the export templates through their views.
        in->importTemplates->SetFirstTemplate(CLX_ExportDataXMLTemplate::GetImportTemplate(xmlList->FirstTemplate()));
    }
    if (!ok) {
        // After a failure both lists go, including parts that were already filled, so the instance
        // is left with no half-made list.
        ReleaseExportTemplates(in);
        ReleaseImportTemplates(in);
    }
    return ok;
}

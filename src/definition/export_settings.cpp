// Parsing, Describe, Modify and the written syntax of export.xml,
// import.xml, export.pdf and export.xhtml over the instance's template lists.
#include "definition/export_settings.h"

#include <new>
#include <string>

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "definition/template_lists.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// These ids are what FindKeyword returns, not positions in the table: TEMPLATECOUNT stands before
// USETEMPLATE in the table but has the higher id. The switches in ParseXMLExport, Describe and
// Modify go by the id.
enum : uint16_t { xeHeadGroups, xeIncludeWhitespace, xeMetaDataType, xeSaveMetaData, xeTemplate, xeUseTemplate, xeTemplateCount };
constexpr KeywordEntry kXMLExportWords[] = {
    {u"HEADGROUPS", xeHeadGroups, 1},     {u"INCLUDEWHITESPACE", xeIncludeWhitespace, 1},
    {u"METADATATYPE", xeMetaDataType, 1}, {u"SAVEMETADATA", xeSaveMetaData, 1},
    {u"TEMPLATE", xeTemplate, 1},         {u"TEMPLATECOUNT", xeTemplateCount, 1},
    {u"USETEMPLATE", xeUseTemplate, 1},
};
// Template properties; the ids are the XMLTemplateText order.
constexpr KeywordEntry kXMLTemplateWords[] = {
    {u"COMMENT", xtComment, 1},   {u"ENCODING", xtEncoding, 1}, {u"INTERNALSUBSET", xtInternalSubset, 1},
    {u"NAME", xtName, 1},         {u"OPTIONS", xtOptions, 1},   {u"PUBLICID", xtPublicId, 1},
    {u"SYSTEMID", xtSystemId, 1}, {u"XML", xtXml, 1},
};
enum : uint16_t { xiTrace, xiTraceFile, xiUseTemplate };
constexpr KeywordEntry kXMLImportWords[] = {{u"TRACE", xiTrace, 1}, {u"TRACEFILE", xiTraceFile, 1}, {u"USETEMPLATE", xiUseTemplate, 1}};
enum : uint16_t { pdCustomPostScript, pdMethod, pdXslFopPrint };
// Two of these keywords contain a dot. ParsePDFExport looks up a single word token, so the lexer
// has to deliver a dotted name as one word for it to match.
constexpr KeywordEntry kPDFWords[] = {
    {u"DISTILL.CUSTOMPOSTSCRIPT", pdCustomPostScript, 1}, {u"METHOD", pdMethod, 1}, {u"XSLFOP.PRINT", pdXslFopPrint, 1}};
enum : uint16_t { xxTemplate, xxUseTemplate, xxTemplateCount };
constexpr KeywordEntry kXHTMLExportWords[] = {
    {u"TEMPLATE", xxTemplate, 1}, {u"TEMPLATECOUNT", xxTemplateCount, 1}, {u"USETEMPLATE", xxUseTemplate, 1}};
// The ids double as indexes into the texts and given arrays of ParseTemplate and into
// kXHTMLTemplateNames, so each must stay below xhCount.
constexpr KeywordEntry kXHTMLTemplateWords[] = {{u"COMMENT", xhComment, 1}, {u"NAME", xhName, 1}, {u"XHTML", xhXhtml, 1}};

// Indexed by property id through the order array of WriteTemplateList. A new property needs its
// name here at the position of its id, otherwise the written syntax pairs a text with the wrong
// name.
constexpr const char16_t* kXMLTemplateNames[xtCount] = {u"name",     u"comment",  u"xml",            u"encoding",
                                                        u"publicid", u"systemid", u"internalsubset", u"options"};
constexpr const char16_t* kXHTMLTemplateNames[xhCount] = {u"name", u"comment", u"xhtml"};

// What the shared code needs to know about one element kind: its keyword in source, its attribute
// table and the number of entries in that table.
struct ElementInfo {
    const char16_t* keyword;
    const KeywordEntry* table;
    uint16_t count;
};
// Indexed directly by ExportSettingsKind, so the rows must keep the order of that enum.
const ElementInfo kElements[exKindCount] = {
    {u"export.xml", kXMLExportWords, KeywordCount(kXMLExportWords)},
    {u"import.xml", kXMLImportWords, KeywordCount(kXMLImportWords)},
    {u"export.pdf", kPDFWords, KeywordCount(kPDFWords)},
    {u"export.xhtml", kXHTMLExportWords, KeywordCount(kXHTMLExportWords)},
};

// The XML export list is also the head of the chain that holds the PDF and XHTML lists, which is
// why PDFList and XHTMLList start their search from it.
CLX_ExportDataXMLTemplateList* XMLList(const LXInstance* in) {
    return in->exportTemplates;
}
// Null both when the chain has no head yet and when the head finds no list of this kind. The cast
// relies on the kind tag matching the class.
CLX_ExportDataPDF* PDFList(const LXInstance* in) {
    return in->exportTemplates != nullptr ? static_cast<CLX_ExportDataPDF*>(in->exportTemplates->FindList(tlKindPDF))
                                          : nullptr;
}
CLX_ExportDataXHTMLTemplateList* XHTMLList(const LXInstance* in) {
    return in->exportTemplates != nullptr
               ? static_cast<CLX_ExportDataXHTMLTemplateList*>(in->exportTemplates->FindList(tlKindXHTML))
               : nullptr;
}

// Takes the next word token and returns a copy of its text, or an empty string when the next token
// is not a word. The copy is needed because the token is released before the return.
std::u16string TakeWord(SyntaxContext* ctx) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    std::u16string text(word != nullptr ? shTokenText(word) : u"");
    if (word != nullptr) shTokenRelease(ctx->pool, word);
    return text;
}

// Parses one attribute value of the given holder kind and passes it through ShareExpression.
// Callers must look at err before they store the result.
AttrExpr* ReadSourceValue(SyntaxContext* ctx, int kind, int16_t* err) {
    return ShareExpression(ctx, ParseExpressionString(ctx, err, kind));
}

// One parenthesised template: the texts by property, or false when the list
// yields no template.
template <size_t N>
bool ParseTemplateTexts(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, std::u16string (&texts)[N],
                        bool (&given)[N]) {
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) return false;
    while (shLexerNextType(ctx->lexer) == shTokWord) {
        int32_t id = FindKeyword(TakeWord(ctx), table, count);
        // The id is tested as a signed 16-bit number, so a lookup result of -1 and one of 0xFFFF
        // both count as unknown. The test against N keeps it inside the two arrays.
        if (int16_t(id) < 0 || size_t(id) >= N || !ParseEquals(ctx)) return false;
        shToken* text = shLexerTake(ctx->lexer, shTokString);
        if (text == nullptr) return false;
        // A property given twice keeps the last text.
        texts[id] = shTokenText(text);
        // Separates a property set to an empty text from one that was left out: ParseTemplate
        // calls SetText for the first and not for the second.
        given[id] = true;
        shTokenRelease(ctx->pool, text);
    }
    // The loop ends at the first token that is not a word, so the list counts as complete only if
    // that token is the closing parenthesis.
    return shLexerPeekType(ctx->lexer, shTokClose);
}

// Builds a template from one parenthesised list. Null means either a malformed list or no memory;
// the element parsers treat both alike and add nothing to their chain. The texts are collected
// first, so a malformed list never creates an object.
template <typename T, size_t N>
T* ParseTemplate(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count) {
    std::u16string texts[N];
    bool given[N] = {};
    if (!ParseTemplateTexts(ctx, table, count, texts, given)) return nullptr;
    T* t = new (std::nothrow) T();
    if (t == nullptr) return nullptr;
    for (size_t i = 0; i < N; ++i) {
        if (!given[i]) continue;
        shComString* text = WideToComString(texts[i].c_str());
        t->SetText(int(i), text);
        // Gives up this function's own reference once SetText has run, so the template has to hold
        // one of its own.
        if (text != nullptr) text->Release();
    }
    return t;
}

// Deletes a whole chain; a null first is an empty chain. Used for templates that were read and
// then dropped as well as for those a new element replaces.
template <typename T>
void DeleteTemplates(T* first) {
    while (first != nullptr) {
        // Must be read before DeleteTemplate, because the template is not to be touched
        // afterwards.
        T* next = first->GetNextTemplate();
        first->DeleteTemplate();
        first = next;
    }
}

// Appends t after last (the first template when there is none yet).
template <typename T>
void ChainTemplate(T*& first, T*& last, T* t) {
    if (last == nullptr) {
        first = t;
    } else {
        last->InsertTemplateAfter(t);
    }
    // Following the newest template keeps the chain in source order without walking it. That order
    // is what "template[n]" counts by in DescribeTemplate.
    last = t;
}

// Replaces the useTemplate value of a list from a Modify.
int ModifyUseTemplate(SyntaxContext* ctx, CLX_DataTemplateList* list) {
    int16_t err = 0;
    AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, opHolderString);
    // An unreadable value fails the request before the list is touched, so the old value stays.
    if (err != 0) return 0;
    if (value == nullptr || list == nullptr) {
        // The value was not handed to a list, so it is freed here. With no value or no list the
        // request still counts as successful.
        FreeExpression(ctx, value);
        return 1;
    }
    if (list->IsUsableTemplateValue(value) == 0) {
        // A plain name of no template is not stored; the request succeeds.
        FreeExpression(ctx, value);
        return 1;
    }
    // The old expression is freed before the pointer to it is overwritten; after SetEntry nothing
    // here could reach it any more.
    FreeExpression(ctx, list->Entry());
    list->SetEntry(value);
    return 1;
}

// An integer value replacing one of the number-and-text values.
template <typename Get, typename Set>
int ModifyNumberValue(SyntaxContext* ctx, Get get, Set set) {
    int16_t err = 0;
    AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, opHolderLong);
    // A read error gives 0. No value without an error gives 1 and leaves the current value in
    // place.
    if (err != 0 || value == nullptr) return err != 0 ? 0 : 1;
    // The getter and setter let one function serve several fields of different list classes. The
    // old expression is fetched and freed before the setter replaces it.
    FreeExpression(ctx, get());
    set(value);
    return 1;
}

// "template[n].property" in a Describe request, after TEMPLATE. 1 answered,
// 0 failed.
template <typename T, size_t N>
int DescribeTemplate(SyntaxContext* ctx, T* first, const KeywordEntry* table, uint16_t count) {
    // Without templates the answer text is "?", yet the request is reported as failed.
    if (first == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    if (ctx->lexer == nullptr) return 0;
    shToken* open = shLexerTake(ctx->lexer, shTokPunct);
    if (open == nullptr) return 0;
    if (std::u16string_view(shTokenText(open)) != u"[") {
        // A bare "template" without an index succeeds with no text. The token belongs to whatever
        // follows, so it goes back to the lexer and is released here only if the lexer does not
        // accept it.
        if (!shLexerPushBack(ctx->lexer, open)) shTokenRelease(ctx->pool, open);
        return 1;
    }
    shTokenRelease(ctx->pool, open);
    shToken* number = shLexerTake(ctx->lexer, shTokInteger);
    if (number == nullptr) return 0;
    long long n = text16::ToLong(shTokenText(number));
    shTokenRelease(ctx->pool, number);
    if (lxmod::ParseModifyPunct(ctx, u"]") == 0) return 0;
    T* t = first;
    // Counts from 1 and starts at the first template, so n = 3 takes two steps (i = 2 and 3) and
    // ends at the third. An index of 1 or less takes no step and gives the first; one beyond the
    // end leaves t null and fails.
    for (long long i = 2; i <= n && t != nullptr; ++i) t = t->GetNextTemplate();
    if (t == nullptr) return 0;
    if (lxmod::ParseModifyPunct(ctx, u".") == 0 && !shLexerPeekType(ctx->lexer, shTokPeriod)) return 0;
    int32_t id = FindKeyword(TakeWord(ctx), table, count);
    if (int16_t(id) < 0 || size_t(id) >= N) return 0;
    shComString* text = t->GetText(int(id));
    // A property that was never set is answered with an empty text and still counts as a success,
    // unlike an unknown property name.
    DescribeText(ctx, text != nullptr ? text->Text() : u"");
    return 1;
}

// " template=(" and the set properties, the last one without a blank.
template <typename T>
void WriteTemplateList(SyntaxContext* ctx, const T* first, const uint8_t* order, size_t count,
                       const char16_t* const* names, int noBlankAfter) {
    // Writes one block for each template in chain order, so reading the text back gives the
    // templates the same index numbers.
    for (const T* t = first; t != nullptr; t = t->GetNextTemplate()) {
        AppendOut(ctx, u" template=(");
        for (size_t i = 0; i < count; ++i) {
            shComString* text = t->GetText(order[i]);
            // Unset properties are left out rather than written empty, which keeps the difference
            // that ParseTemplate makes between the two.
            if (text == nullptr) continue;
            AppendOut(ctx, names[order[i]]);
            AppendOut(ctx, u"=");
            WriteQuoted(ctx, text->Text());
            // The blank depends on the property id, not on the position. For an XHTML template
            // with name and xhtml set, a blank follows name and none follows xhtml; with only name
            // set, its blank stays before the parenthesis.
            if (order[i] != noBlankAfter) AppendOut(ctx, u" ");
        }
        AppendOut(ctx, u")");
    }
}

// The name must bring its own equals sign: "method=" with 1 writes "method=1 " with the blank that
// parts it from the next attribute.
void WriteNumber(SyntaxContext* ctx, const char16_t* name, long long n) {
    AppendOut(ctx, name);
    AppendOutNumber(ctx, n);
    AppendOut(ctx, u" ");
}

// ---- parsers ----

int ParseXMLExport(SyntaxContext* ctx) {
    // All values are collected in locals and stored only after the whole attribute list has been
    // read, so an attribute that cannot be read leaves the stored list unchanged. The result is 0
    // in both cases, unlike in the other three parsers.
    LXInstance* in = ctx->instance;
    CLX_ExportDataXMLTemplateList* list = XMLList(in);
    AttrExpr* values[3] = {};  // useTemplate, headGroups, includeWhitespace
    int32_t metaDataType = 0;
    int32_t saveMetaData = 0;
    CLX_ExportDataXMLTemplate* first = nullptr;
    CLX_ExportDataXMLTemplate* last = nullptr;
    // A break inside the switch leaves only the switch, so this flag carries the stop out to the
    // loop.
    bool ended = false;
    while (!ended && shLexerNextType(ctx->lexer) == shTokWord) {
        int32_t id = FindKeyword(TakeWord(ctx), kXMLExportWords, KeywordCount(kXMLExportWords));
        // TEMPLATECOUNT is in the table for Describe only. In source it ends the reading like an
        // unknown word.
        if (int16_t(id) < 0 || id == xeTemplateCount || !ParseEquals(ctx)) {
            ended = true;
            break;
        }
        int16_t err = 0;
        switch (id) {
        case xeHeadGroups:
        case xeIncludeWhitespace:
        case xeUseTemplate: {
            int slot = id == xeUseTemplate ? 0 : id == xeHeadGroups ? 1 : 2;
            AttrExpr* value = ReadSourceValue(ctx, id == xeUseTemplate ? opHolderString : opHolderBoolean, &err);
            if (err != 0) {
                ended = true;
                break;
            }
            // A repeated attribute replaces the earlier one, whose expression would otherwise be
            // lost.
            FreeExpression(ctx, values[slot]);
            values[slot] = value;
            break;
        }
        case xeMetaDataType:
        case xeSaveMetaData: {
            int32_t n = 0;
            ParseSignedInt(ctx, &n);  // a missing integer leaves 0
            (id == xeMetaDataType ? metaDataType : saveMetaData) = n;
            break;
        }
        case xeTemplate:
            if (auto* t = ParseTemplate<CLX_ExportDataXMLTemplate, xtCount>(ctx, kXMLTemplateWords,
                                                                             KeywordCount(kXMLTemplateWords))) {
                ChainTemplate(first, last, t);
            }
            break;
        default: ended = true; break;
        }
    }
    if (ended) {
        // Slots that were never filled are still null here, so FreeExpression has to accept null.
        for (AttrExpr* value : values) FreeExpression(ctx, value);
        DeleteTemplates(first);
        return 0;
    }
    // The element replaces the list as a whole. An attribute missing from the source does not keep
    // its former value: expressions become null, the two numbers become 0 and the old templates
    // are deleted even if no new ones were given.
    FreeExpression(ctx, list->Entry());
    list->SetEntry(values[0]);
    FreeExpression(ctx, list->HeadGroups());
    list->SetHeadGroups(values[1]);
    FreeExpression(ctx, list->IncludeWhitespace());
    list->SetIncludeWhitespace(values[2]);
    list->SetMetaDataType(metaDataType);
    list->SetSaveMetaData(saveMetaData);
    DeleteTemplates(list->FirstTemplate());
    list->SetFirstTemplate(first);
    // The import list reads the export templates through their views.
    if (in->importTemplates != nullptr) {
        // The chain it was set to before has just been deleted, so it must be moved to the new
        // first template before anything reads it.
        in->importTemplates->SetFirstTemplate(CLX_ExportDataXMLTemplate::GetImportTemplate(first));
    }
    return 0;
}

int ParseXMLImport(SyntaxContext* ctx) {
    LXInstance* in = ctx->instance;
    CLX_ImportDataXMLTemplateList* list = in->importTemplates;
    AttrExpr* useTemplate = nullptr;
    int trace = 0;
    char16_t* traceFile = nullptr;
    // Serves as loop condition and return value: the first error code stored here stops the
    // reading.
    int result = 0;
    while (result == 0 && shLexerNextType(ctx->lexer) == shTokWord) {
        int32_t id = FindKeyword(TakeWord(ctx), kXMLImportWords, KeywordCount(kXMLImportWords));
        if (int16_t(id) < 0 || !ParseEquals(ctx)) {
            result = 1;
            break;
        }
        int16_t err = 0;
        if (id == xiTrace) {
            trace = ParseBoolWord(ctx, &err);
        } else if (id == xiTraceFile) {
            char16_t* text = ParseStringLiteral(ctx);
            if (text == nullptr) {
                err = 1;
            } else {
                // The text from an earlier tracefile attribute is still held only by this local,
                // so it is freed before the new one takes its place.
                if (traceFile != nullptr) shPoolFree(in->pool, traceFile);
                traceFile = text;
            }
        } else {
            // USETEMPLATE is the only id left at this point.
            AttrExpr* value = ReadSourceValue(ctx, opHolderString, &err);
            if (err == 0) {
                FreeExpression(ctx, useTemplate);
                useTemplate = value;
            }
        }
        result = err;
    }
    if (result != 0) {
        FreeExpression(ctx, useTemplate);
        if (traceFile != nullptr) shPoolFree(in->pool, traceFile);
        return result;
    }
    // The list is used without a null test because ParseExportSettingsElement runs
    // EnsureTemplateLists before it calls any of these parsers.
    FreeExpression(ctx, list->Entry());
    list->SetEntry(useTemplate);
    if (in->exportTemplates != nullptr && in->exportTemplates->FirstTemplate() != nullptr) {
        list->SetFirstTemplate(CLX_ExportDataXMLTemplate::GetImportTemplate(in->exportTemplates->FirstTemplate()));
    }
    // Set on each successful parse, so an import.xml element without trace turns tracing off.
    in->SetFlag4(lxFlag4XmlImportTrace, trace != 0);
    // Unlike trace, a missing tracefile keeps the name already stored. The text is owned by the
    // instance and must come from its pool, since it is freed there.
    if (traceFile != nullptr) {
        if (in->xmlImportTraceFile != nullptr) shPoolFree(in->pool, in->xmlImportTraceFile);
        in->xmlImportTraceFile = traceFile;
    }
    return 0;
}

int ParsePDFExport(SyntaxContext* ctx) {
    CLX_ExportDataPDF* list = PDFList(ctx->instance);
    AttrExpr* values[2] = {};  // distill.customPostScript, xslfop.print
    int32_t method = 0;
    int result = 0;
    while (result == 0 && shLexerNextType(ctx->lexer) == shTokWord) {
        int32_t id = FindKeyword(TakeWord(ctx), kPDFWords, KeywordCount(kPDFWords));
        if (int16_t(id) < 0 || !ParseEquals(ctx)) {
            result = 1;
            break;
        }
        if (id == pdMethod) {
            // The number is not checked against a range. Describe knows 0 and 1 and answers "?"
            // for anything else.
            ParseSignedInt(ctx, &method);  // a missing integer leaves 0
            continue;
        }
        int16_t err = 0;
        AttrExpr* value = ReadSourceValue(ctx, opHolderBoolean, &err);
        if (err == 0) {
            // PDMethod was handled above, so slot 1 can only be xslfop.print.
            int slot = id == pdCustomPostScript ? 0 : 1;
            FreeExpression(ctx, values[slot]);
            values[slot] = value;
        }
        result = err;
    }
    if (result != 0) {
        // Nothing has reached the list yet, so freeing the collected expressions is all the
        // undoing needed.
        for (AttrExpr* value : values) FreeExpression(ctx, value);
        return result;
    }
    list->SetMethod(method);
    FreeExpression(ctx, list->CustomPostScript());
    list->SetCustomPostScript(values[0]);
    FreeExpression(ctx, list->XslFopPrint());
    list->SetXslFopPrint(values[1]);
    return 0;
}

int ParseXHTMLExport(SyntaxContext* ctx) {
    CLX_ExportDataXHTMLTemplateList* list = XHTMLList(ctx->instance);
    AttrExpr* useTemplate = nullptr;
    CLX_ExportDataXHTMLTemplate* first = nullptr;
    CLX_ExportDataXHTMLTemplate* last = nullptr;
    int result = 0;
    while (result == 0 && shLexerNextType(ctx->lexer) == shTokWord) {
        int32_t id = FindKeyword(TakeWord(ctx), kXHTMLExportWords, KeywordCount(kXHTMLExportWords));
        if (int16_t(id) < 0 || id == xxTemplateCount || !ParseEquals(ctx)) {
            result = 1;
            break;
        }
        if (id == xxTemplate) {
            if (auto* t = ParseTemplate<CLX_ExportDataXHTMLTemplate, xhCount>(ctx, kXHTMLTemplateWords,
                                                                              KeywordCount(kXHTMLTemplateWords))) {
                ChainTemplate(first, last, t);
            }
            // A template list that yields no template does not set result; the loop simply goes on
            // with the next token.
            continue;
        }
        int16_t err = 0;
        AttrExpr* value = ReadSourceValue(ctx, opHolderString, &err);
        if (err == 0) {
            FreeExpression(ctx, useTemplate);
            useTemplate = value;
        }
        result = err;
    }
    if (result != 0) {
        FreeExpression(ctx, useTemplate);
        DeleteTemplates(first);
        return result;
    }
    // As with export.xml, the new element replaces everything: without useTemplate the entry
    // becomes null, and without templates the chain becomes empty.
    FreeExpression(ctx, list->Entry());
    list->SetEntry(useTemplate);
    DeleteTemplates(list->FirstTemplate());
    list->SetFirstTemplate(first);
    return 0;
}

}  // namespace

// A kind out of range gives an empty text rather than null, so the result can be used without a
// null test.
const char16_t* ExportSettingsKeyword(ExportSettingsKind kind) {
    return kind < exKindCount ? kElements[kind].keyword : u"";
}

// For a kind out of range the table is null and the count 0, so a loop over the entries runs zero
// times.
const KeywordEntry* ExportSettingsTable(ExportSettingsKind kind, uint16_t* count) {
    *count = kind < exKindCount ? kElements[kind].count : 0;
    return kind < exKindCount ? kElements[kind].table : nullptr;
}

// The import list has a field of its own; the three export lists share one chain. The result can
// be null until EnsureTemplateLists has run.
CLX_DataTemplateList* ExportSettingsList(const LXInstance* instance, ExportSettingsKind kind) {
    switch (kind) {
    case exXML: return XMLList(instance);
    case exImportXML: return instance->importTemplates;
    case exPDF: return PDFList(instance);
    case exXHTML: return XHTMLList(instance);
    default: return nullptr;
    }
}

// Creates only the lists that are missing, so it can run before every element without disturbing
// what earlier elements stored. On failure, lists already created stay with the instance and a
// later call goes on from there.
bool EnsureTemplateLists(LXInstance* in) {
    if (in->exportTemplates == nullptr) {
        in->exportTemplates = new (std::nothrow) CLX_ExportDataXMLTemplateList();
        if (in->exportTemplates == nullptr) return false;
    }
    // The chain is kept in the order XML export, PDF, XHTML export whatever
    // order the source gives the elements in.
    if (PDFList(in) == nullptr) {
        auto* pdf = new (std::nothrow) CLX_ExportDataPDF();
        if (pdf == nullptr) return false;
        // Lists are added with AppendList, so a PDF list added now would come after an existing
        // XHTML list and break the order.
        CLX_DataTemplateList* xhtml = XHTMLList(in);
        if (xhtml != nullptr) {
            // Only reachable through a chain made elsewhere without a PDF list.
            pdf->Release();
            return false;
        }
        // From here the chain holds the list, so it is not released in this function.
        in->exportTemplates->AppendList(pdf);
    }
    if (XHTMLList(in) == nullptr) {
        auto* xhtml = new (std::nothrow) CLX_ExportDataXHTMLTemplateList();
        if (xhtml == nullptr) return false;
        in->exportTemplates->AppendList(xhtml);
    }
    if (in->importTemplates == nullptr) {
        in->importTemplates = new (std::nothrow) CLX_ImportDataXMLTemplateList();
        if (in->importTemplates == nullptr) return false;
        // The import list is made last because it takes over the view of the first export
        // template, which may already exist.
        if (in->exportTemplates->FirstTemplate() != nullptr) {
            in->importTemplates->SetFirstTemplate(
                CLX_ExportDataXMLTemplate::GetImportTemplate(in->exportTemplates->FirstTemplate()));
        }
    }
    return true;
}

int ParseExportSettingsElement(SyntaxContext* ctx, ExportSettingsKind kind) {
    // Must come first: the parsers use their lists without testing for null.
    if (!EnsureTemplateLists(ctx->instance)) return 1;
    switch (kind) {
    case exXML: return ParseXMLExport(ctx);
    case exImportXML: return ParseXMLImport(ctx);
    case exPDF: return ParsePDFExport(ctx);
    case exXHTML: return ParseXHTMLExport(ctx);
    default: return 1;
    }
}

// Looked up afresh on each call, so an object made before the lists existed finds them once they
// do.
CLX_DataTemplateList* LXExportSettings::List() const {
    return ExportSettingsList(instance_, kind_);
}

int LXExportSettings::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    // The kind is used as an index without a check, so the object must have been made with a valid
    // kind.
    const ElementInfo& info = kElements[kind_];
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", info.table, info.count);
    // -1 says the attribute is not one of this element's; 1 means answered and 0 failed.
    if (int16_t(id) < 0) return -1;
    LXInstance* in = instance_;
    // The trace flag and file name are kept in the instance, not in the list, so both are answered
    // before the list is looked up and even when there is none.
    if (kind_ == exImportXML && id == xiTrace) {
        DescribeYesNo(ctx, in->Flag4(lxFlag4XmlImportTrace));
        return 1;
    }
    if (kind_ == exImportXML && id == xiTraceFile) {
        DescribeText(ctx, in->xmlImportTraceFile != nullptr ? in->xmlImportTraceFile : u"");
        return 1;
    }
    CLX_DataTemplateList* list = List();
    if (list == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    switch (kind_) {
    case exXML: {
        auto* xml = static_cast<CLX_ExportDataXMLTemplateList*>(list);
        switch (id) {
        case xeHeadGroups: DescribeValue(ctx, xml->HeadGroups()); return 1;
        case xeIncludeWhitespace: DescribeValue(ctx, xml->IncludeWhitespace()); return 1;
        case xeUseTemplate: DescribeValue(ctx, xml->Entry()); return 1;
        case xeMetaDataType: {
            int32_t n = xml->GetMetaDataType();
            // The source parser stores any integer, so a number without a name has to be covered:
            // 2 answers "XMLDTD!", while 3 or -1 answers "?".
            DescribeText(ctx, n == 0 ? u"XMLNone!" : n == 1 ? u"XMLSchema!" : n == 2 ? u"XMLDTD!" : u"?");
            return 1;
        }
        case xeSaveMetaData: {
            int32_t n = xml->GetSaveMetaData();
            DescribeText(ctx, n == 0 ? u"MetaDataInternal!" : n == 1 ? u"MetaDataExternal!" : u"?");
            return 1;
        }
        case xeTemplateCount: DescribeLong(ctx, CountTemplates(xml->FirstTemplate())); return 1;
        case xeTemplate:
            return DescribeTemplate<CLX_ExportDataXMLTemplate, xtCount>(ctx, xml->FirstTemplate(), kXMLTemplateWords,
                                                                       KeywordCount(kXMLTemplateWords));
        default: return -1;
        }
    }
    case exImportXML: DescribeValue(ctx, list->Entry()); return 1;
    case exPDF: {
        auto* pdf = static_cast<CLX_ExportDataPDF*>(list);
        if (id == pdMethod) {
            int32_t n = pdf->GetMethod();
            DescribeText(ctx, n == 0 ? u"Distill!" : n == 1 ? u"XSLFOP!" : u"?");
        } else {
            DescribeValue(ctx, id == pdCustomPostScript ? pdf->CustomPostScript() : pdf->XslFopPrint());
        }
        return 1;
    }
    case exXHTML: {
        auto* xhtml = static_cast<CLX_ExportDataXHTMLTemplateList*>(list);
        if (id == xxUseTemplate) {
            DescribeValue(ctx, xhtml->Entry());
            return 1;
        }
        if (id == xxTemplateCount) {
            DescribeLong(ctx, CountTemplates(xhtml->FirstTemplate()));
            return 1;
        }
        // The two other ids have returned above, so this can only be TEMPLATE, whose index and
        // property are still waiting in the token stream.
        return DescribeTemplate<CLX_ExportDataXHTMLTemplate, xhCount>(ctx, xhtml->FirstTemplate(),
                                                                     kXHTMLTemplateWords,
                                                                     KeywordCount(kXHTMLTemplateWords));
    }
    default: return -1;
    }
}

int LXExportSettings::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    const ElementInfo& info = kElements[kind_];
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", info.table, info.count);
    // Unknown names return before the equals sign is read, so the token stream is still untouched
    // for the caller.
    if (int16_t(id) < 0) return -1;
    if (lxmod::ParseModifyEquals(ctx) == 0) return 0;
    LXInstance* in = instance_;
    CLX_DataTemplateList* list = List();
    switch (kind_) {
    case exXML: {
        auto* xml = static_cast<CLX_ExportDataXMLTemplateList*>(list);
        if (xml == nullptr) return 0;
        switch (id) {
        case xeHeadGroups:
            return ModifyNumberValue(ctx, [&] { return xml->HeadGroups(); }, [&](AttrExpr* v) { xml->SetHeadGroups(v); });
        case xeIncludeWhitespace:
            return ModifyNumberValue(ctx, [&] { return xml->IncludeWhitespace(); },
                                     [&](AttrExpr* v) { xml->SetIncludeWhitespace(v); });
        case xeMetaDataType: {
            // The names follow the order of the numbers Describe translates: 0 none, 1 schema, 2
            // DTD. Changing the order here would change what a request stores.
            static const char16_t* const kNames[] = {u"xmlnone", u"xmlschema", u"xmldtd"};
            int32_t n = 0;
            if (lxmod::ParseModifyChoice(ctx, kNames, 3, &n) == 0) return 0;
            xml->SetMetaDataType(n);
            return 1;
        }
        case xeSaveMetaData: {
            static const char16_t* const kNames[] = {u"metadatainternal", u"metadataexternal"};
            int32_t n = 0;
            if (lxmod::ParseModifyChoice(ctx, kNames, 2, &n) == 0) return 0;
            xml->SetSaveMetaData(n);
            return 1;
        }
        case xeUseTemplate: return ModifyUseTemplate(ctx, xml);
        default: return 0;  // TEMPLATE and TEMPLATECOUNT
        }
    }
    // This case does not test the list: trace and tracefile do not need it, and ModifyUseTemplate
    // copes with a null one.
    case exImportXML: {
        if (id == xiTrace) {
            int16_t err = 0;
            int on = lxmod::ParseModifyBool(ctx, &err);
            if (err != 0) return 0;
            in->SetFlag4(lxFlag4XmlImportTrace, on != 0);
            return 1;
        }
        if (id == xiTraceFile) {
            char16_t* text = lxmod::ParseModifyString(ctx);
            // The old name is freed whether or not a new one could be read. After a failed read
            // the field is null and the request returns 0.
            if (in->xmlImportTraceFile != nullptr) shPoolFree(in->pool, in->xmlImportTraceFile);
            in->xmlImportTraceFile = text;
            return text != nullptr ? 1 : 0;
        }
        return ModifyUseTemplate(ctx, list);
    }
    case exPDF: {
        auto* pdf = static_cast<CLX_ExportDataPDF*>(list);
        if (pdf == nullptr) return 0;
        if (id == pdMethod) {
            static const char16_t* const kNames[] = {u"distill", u"xslfop"};
            int32_t n = 0;
            if (lxmod::ParseModifyChoice(ctx, kNames, 2, &n) == 0) return 0;
            pdf->SetMethod(n);
            return 1;
        }
        if (id == pdCustomPostScript) {
            return ModifyNumberValue(ctx, [&] { return pdf->CustomPostScript(); },
                                     [&](AttrExpr* v) { pdf->SetCustomPostScript(v); });
        }
        return ModifyNumberValue(ctx, [&] { return pdf->XslFopPrint(); }, [&](AttrExpr* v) { pdf->SetXslFopPrint(v); });
    }
    case exXHTML:
        // Templates and their count cannot be changed by Modify; only useTemplate gets through.
        if (list == nullptr || id != xxUseTemplate) return 0;
        return ModifyUseTemplate(ctx, list);
    default: return 0;
    }
}

int LXExportSettings::WriteSyntax(SyntaxContext* ctx) {
    CLX_DataTemplateList* list = List();
    // An element that was never set up writes nothing, and that counts as success.
    if (list == nullptr) return 1;
    LXInstance* in = instance_;
    switch (kind_) {
    case exXML: {
        auto* xml = static_cast<CLX_ExportDataXMLTemplateList*>(list);
        AppendOut(ctx, u"export.xml(");
        WriteAttribute(ctx, xml->Entry(), u"useTemplate");
        WriteAttribute(ctx, xml->HeadGroups(), u"headGroups");
        WriteAttribute(ctx, xml->IncludeWhitespace(), u"includewhitespace");
        // Both numbers are written even when they are 0, while unset template properties are left
        // out.
        WriteNumber(ctx, u"metadatatype=", xml->GetMetaDataType());
        WriteNumber(ctx, u"savemetadata=", xml->GetSaveMetaData());
        // The order in which the properties are written, separate from the id order. Each element
        // is one byte, so sizeof gives the number of entries; a wider element type would need a
        // division.
        static const uint8_t kOrder[] = {xtComment, xtEncoding, xtInternalSubset, xtName,
                                         xtPublicId, xtSystemId, xtXml, xtOptions};
        WriteTemplateList(ctx, xml->FirstTemplate(), kOrder, sizeof kOrder, kXMLTemplateNames, xtXml);
        break;
    }
    case exImportXML:
        AppendOut(ctx, u"import.xml(");
        WriteAttribute(ctx, list->Entry(), u"useTemplate");
        // Written only when on, because ParseXMLImport starts from off and reads a missing trace
        // as off.
        if (in->Flag4(lxFlag4XmlImportTrace)) AppendOut(ctx, u" trace=yes");
        // An empty name is treated like none, so no tracefile attribute appears for it.
        if (in->xmlImportTraceFile != nullptr && in->xmlImportTraceFile[0] != 0) {
            AppendOut(ctx, u" tracefile=");
            WriteQuoted(ctx, in->xmlImportTraceFile);
            AppendOut(ctx, u" ");
        }
        break;
    case exPDF: {
        auto* pdf = static_cast<CLX_ExportDataPDF*>(list);
        AppendOut(ctx, u"export.pdf(");
        WriteNumber(ctx, u"method=", pdf->GetMethod());
        WriteAttribute(ctx, pdf->CustomPostScript(), u"distill.customPostScript");
        WriteAttribute(ctx, pdf->XslFopPrint(), u"xslfop.print");
        break;
    }
    case exXHTML: {
        auto* xhtml = static_cast<CLX_ExportDataXHTMLTemplateList*>(list);
        AppendOut(ctx, u"export.xhtml(");
        WriteAttribute(ctx, xhtml->Entry(), u"useTemplate");
        static const uint8_t kOrder[] = {xhComment, xhName, xhXhtml};
        WriteTemplateList(ctx, xhtml->FirstTemplate(), kOrder, sizeof kOrder, kXHTMLTemplateNames, xhXhtml);
        break;
    }
    default: return 1;
    }
    // Shared end of all four kinds: each case above only opens its element and writes the
    // attributes.
    AppendOut(ctx, u")\r\n");
    return 1;
}

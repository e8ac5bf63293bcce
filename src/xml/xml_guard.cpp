/*
 * Hooks libxml2's SAX callbacks so that a parse stops at the first entity declaration and its
 * errors are gathered as text. The callbacks are handed only the parser context, so they reach the
 * shared XmlParseGuard through its _private pointer, which has to be set before parsing begins.
 * XmlGuardedResult judges the finished parse.
 */
#include "xml/xml_guard.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "platform/shr/text16.h"

namespace {

XmlParseGuard* Guard(void* ctx) {
    return static_cast<XmlParseGuard*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void RefuseEntity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    // This flag, not the stopped parser, makes XmlGuardedResult refuse the document, even when a
    // tree was built and counts as well formed.
    Guard(ctx)->entityDeclared = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void RefuseUnparsedEntity(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    RefuseEntity(ctx, nullptr, 0, nullptr, nullptr, nullptr);
}

xmlParserInputPtr NoExternalEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

void CollectError(void* ctx, xmlErrorPtr error) {
    XmlParseGuard* guard = Guard(ctx);
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    // The break goes between reasons, never after the last one.
    if (!guard->reasons.empty()) guard->reasons += u"\r\n";
    std::string message = error->message != nullptr ? error->message : "error";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    guard->reasons += text16::FromUtf8("line " + std::to_string(error->line) + ": " + message);
}

}  // namespace

void XmlGuardParser(xmlParserCtxt* parser, XmlParseGuard* guard) {
    parser->_private = guard;
    parser->sax->entityDecl = RefuseEntity;
    parser->sax->unparsedEntityDecl = RefuseUnparsedEntity;
    parser->sax->resolveEntity = NoExternalEntity;
    // The structured handler receives level and line number, which the plain error callbacks below
    // do not get as separate values.
    parser->sax->serror = CollectError;
    parser->sax->error = nullptr;
    parser->sax->warning = nullptr;
    parser->vctxt.error = nullptr;
    parser->vctxt.warning = nullptr;
}

int XmlGuardedOptions() { return XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING; }

bool XmlGuardedResult(const xmlParserCtxt* parser, bool parsed, const XmlParseGuard& guard, std::u16string* why) {
    const bool ok = parsed && parser->wellFormed && !guard.entityDeclared;
    *why = guard.reasons;
    if (guard.entityDeclared) {
        if (!why->empty()) *why += u"\r\n";
        *why += u"entity declarations are not accepted";
    }
    if (!ok && why->empty()) *why = u"the document does not parse";
    return ok;
}

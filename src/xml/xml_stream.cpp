/*
 * Parses a document with libxml2 and lets the library's own SAX2 handlers build the tree, wrapped
 * by StartElement and EndElement. Both reach the shared StreamState through the parser context's
 * _private. StartElement pushes a line and EndElement pops it, so the stack's size after the pop
 * is the closing element's depth. The handler then sees the element, and its answer decides
 * whether the finished nodes are freed. XmlParseStreamed sets this up, runs the parse and cleans
 * up.
 */
#include "xml/xml_stream.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <exception>
#include <vector>

#include "xml/xml_document.h"
#include "xml/xml_guard.h"

namespace {

struct StreamState : XmlParseGuard {
    const XmlByteSource* read = nullptr;
    const XmlElementEnd* onEnd = nullptr;
    std::vector<int32_t> lines;  // the start line of every open element
    std::exception_ptr thrown;
};

StreamState* State(void* ctx) {
    return static_cast<StreamState*>(static_cast<XmlParseGuard*>(static_cast<xmlParserCtxtPtr>(ctx)->_private));
}

void StartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, int defaultedCount, const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    State(ctx)->lines.push_back(parser->input != nullptr ? int32_t(parser->input->line) : 0);
    xmlSAX2StartElementNs(ctx, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
}

void EndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    StreamState* state = State(ctx);
    xmlNodePtr element = parser->node;  // the element closing
    int32_t line = 0;
    if (!state->lines.empty()) {
        line = state->lines.back();
        state->lines.pop_back();
    }
    const int depth = int(state->lines.size());
    bool done = false;
    // Once an exception is held the handler is not called again, even if more end events arrive
    // before the parser stops.
    if (element != nullptr && !state->thrown) {
        // No exception may cross the parser (C code).
        try {
            done = (*state->onEnd)(element, depth, line);
        } catch (...) {
            state->thrown = std::current_exception();
            xmlStopParser(parser);
        }
    }
    // This makes the parent the parser's current node, so it has to run before the element is
    // freed below; the parser would otherwise go on with a dangling node.
    xmlSAX2EndElementNs(ctx, localName, prefix, uri);
    if (done && depth > 0 && element != nullptr && element->parent != nullptr &&
        element->parent->type == XML_ELEMENT_NODE) {
        while (element->prev != nullptr) {
            xmlNodePtr earlier = element->prev;
            xmlUnlinkNode(earlier);
            xmlFreeNode(earlier);
        }
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }
}

int Read(void* context, char* buffer, int size) {
    auto* state = static_cast<StreamState*>(context);
    if (size <= 0) return 0;
    long n = (*state->read)(buffer, size_t(size));
    return n < 0 ? -1 : int(n);
}

int Close(void*) { return 0; }

}  // namespace

int32_t XmlParseStreamed(const XmlByteSource& read, const XmlElementEnd& onEnd, std::u16string* why) {
    why->clear();
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (parser == nullptr) return xmlFail;
    StreamState state;
    state.read = &read;
    state.onEnd = &onEnd;
    XmlGuardParser(parser, &state);
    parser->sax->startElementNs = StartElement;
    parser->sax->endElementNs = EndElement;
    xmlDocPtr document = xmlCtxtReadIO(parser, Read, Close, &state, nullptr, nullptr, XmlGuardedOptions());
    const bool ok = XmlGuardedResult(parser, document != nullptr, state, why);
    xmlFreeParserCtxt(parser);
    if (document != nullptr) xmlFreeDoc(document);
    // Rethrown only after the parser and the document are freed, so a throwing handler leaks
    // neither.
    if (state.thrown) std::rethrow_exception(state.thrown);
    return ok ? xmlOk : xmlFail;
}

/*
 * Holds two process-wide factory pointers, null until set; a setter just replaces the pointer and
 * does not delete the previous factory.
 */
#include "web/page_writers.h"

namespace {

HtmlWriterFactory* htmlFactory = nullptr;
XhtmlWriterFactory* xhtmlFactory = nullptr;

}  // namespace

void SetHtmlWriterFactory(HtmlWriterFactory* factory) { htmlFactory = factory; }
HtmlWriterFactory* GetHtmlWriterFactory() { return htmlFactory; }
void SetXhtmlWriterFactory(XhtmlWriterFactory* factory) { xhtmlFactory = factory; }
XhtmlWriterFactory* GetXhtmlWriterFactory() { return xhtmlFactory; }

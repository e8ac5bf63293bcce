// Where the settings of a web generation run get their page writers: the
// HTML dialect writers, the XHTML writer and the XHTML page template parser
// live in modules of their own, which install a factory here. A run creates
// its writer through the installed factory, owns it, and writes its script
// includes through it; with no factory installed the run has no writer and
// writes nothing.
#pragma once

#include <cstdint>

#include "web/script_includes.h"

class CLX_ExportDataXHTMLTemplate;
class LXHTML32;
class LXXHTML10;
class LXXHTMLTemplateParser;
class LXXML;
struct LXInstance;

// What an HTML dialect writer is made on.
struct HtmlWriterArgs {
    HtmlDialect dialect = HtmlDialect::Html32;
    LXInstance* instance = nullptr;
    const char16_t* objectName = nullptr;
    int32_t isMSIE = 0;
    int32_t isNetscape = 0;
    int32_t gridStyle = 0;
    int32_t browserVersion = 0;
};

class HtmlWriterFactory {
public:
    virtual LXHTML32* Create(const HtmlWriterArgs& args) = 0;
    virtual void Destroy(LXHTML32* writer) = 0;
    // A script element of the language; src null for an inline block.
    virtual void ScriptBegin(LXHTML32* writer, const char16_t* language, const char16_t* src) = 0;
    virtual void ScriptEnd(LXHTML32* writer) = 0;

protected:
    ~HtmlWriterFactory() = default;
};

// What the XHTML writer is made on; the two outer objects come from the
// page of a nested run and are passed on unread.
struct XhtmlWriterArgs {
    LXInstance* instance = nullptr;
    LXXML* document = nullptr;
    LXXHTMLTemplateParser* parser = nullptr;
    const char16_t* objectName = nullptr;
    int32_t omitItemScript = 0;
    const char16_t* shortName = nullptr;
    int32_t isMSIE = 0;
    int32_t isNetscape = 0;
    int32_t gridStyle = 0;
    void* outerStyles = nullptr;
    void* outerStyleKeys = nullptr;
    int32_t browserVersion = 0;
};

class XhtmlWriterFactory {
public:
    virtual LXXHTML10* Create(const XhtmlWriterArgs& args) = 0;
    virtual void Destroy(LXXHTML10* writer) = 0;
    // A script element of the type with src, through the XML-web variant
    // when xmlWeb is set; it stays open until ScriptEnd.
    virtual void ScriptBegin(LXXHTML10* writer, const char16_t* type, const char16_t* src, int32_t xmlWeb) = 0;
    virtual void ScriptEnd(LXXHTML10* writer) = 0;
    // The page template parser over a template, loaded; null when it does
    // not load.
    virtual LXXHTMLTemplateParser* CreateParser(LXInstance* instance, LXXML* document,
                                                CLX_ExportDataXHTMLTemplate* pageTemplate) = 0;
    virtual void DestroyParser(LXXHTMLTemplateParser* parser) = 0;

protected:
    ~XhtmlWriterFactory() = default;
};

// Installed once at start-up by the writers' module; null uninstalls.
void SetHtmlWriterFactory(HtmlWriterFactory* factory);
HtmlWriterFactory* GetHtmlWriterFactory();
void SetXhtmlWriterFactory(XhtmlWriterFactory* factory);
XhtmlWriterFactory* GetXhtmlWriterFactory();

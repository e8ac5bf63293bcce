// The head every page the engine writes as a document shares: the document
// type, the language of its texts, its character set and its title.
#pragma once

#include <string>
#include <string_view>

// The language of the pages' texts: [web] Language (a language tag such as
// "de" or "pt-BR"), else "en", the language of the engine's own texts.
std::u16string WebPageLanguage();

// "<!DOCTYPE html>" and the html, head (character set, title) and body
// start tags, one a line. The title is escaped as text; the character set is
// the encoding's label ("utf-8", "windows-1252", "utf-16").
std::u16string WebDocumentStart(std::u16string_view title, std::u16string_view charset);
// The body and html end tags.
std::u16string_view WebDocumentEnd();

// The title of a report's page: the document name it prints under, else the
// given name (the report's).
std::u16string WebReportTitle(const char16_t* documentName, std::u16string_view name);

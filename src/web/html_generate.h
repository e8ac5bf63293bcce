// The report's HTML: the table and page forms that save-as writes to a file
// and the web entries return as text.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

// The report's HTML into a title part and a body part. titleOnly clears the
// web control mode (and makes the title part); clearInputForm writes the
// columns as text rather than input controls. Reports are laid out as a
// table of their bands; graph (unless graphs are rendered), nested, OLE and
// rich-text reports get the plain table of their rows. False when nothing
// could be generated.
bool GenerateHTMLTable(LXInstance* instance, bool clearInputForm, bool titleOnly, std::u16string* title,
                       std::u16string* body);

// Save-as types 14 (table form) and 16 (page form, wrapped in HTML and BODY
// elements): the number of rows, or -1 when nothing was generated or the
// file could not be written (the file is replaced only once complete).
int32_t SaveAsHTML(LXInstance* instance, const std::u16string& fileName, bool pageForm, int32_t encoding);

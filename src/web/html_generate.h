// The report's HTML: the table and page forms that save-as writes to a file
// and the web entries return as text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class LXHTMLGenArgs;
class LXHTMLRenderer;
class LXXHTMLAbsPositionRenderer;
class LXXHTMLGenArgs;
struct LXInstance;
struct XhtmlRunRequest;

// The renderer that lays out a report's HTML page, taking the settings
// over: the grid layout for grid, crosstab and grid-tree reports, absolute
// positions for other reports on HTML 4.0 pages, else the table layout.
std::unique_ptr<LXHTMLRenderer> ChooseHtmlRenderer(LXHTMLGenArgs* settings);

// The report's HTML into a title part and a body part. titleOnly clears the
// web control mode (and makes the title part); clearInputForm writes the
// columns as text rather than input controls. Reports are laid out by the
// renderer ChooseHtmlRenderer picks; graph (unless graphs are rendered), nested, OLE and
// rich-text reports get the plain table of their rows. False when nothing
// could be generated.
// afterPass, when given, sees the renderer once the page is written (the
// posted context and the page's rows are its state then).
bool GenerateHTMLTable(LXInstance* instance, bool clearInputForm, bool titleOnly, std::u16string* title,
                       std::u16string* body, const std::function<void(LXHTMLRenderer&)>* afterPass = nullptr);

// The page of a drop-down report's child, embedded in its parent's page:
// rendered as a drop-down child page (no web control mode, no input form,
// the parent's browser), named control_column unless its own settings name
// it, and wrapped in the hidden frame and division that show the list
// (appended to out). False when nothing could be generated.
bool GenerateDropDownHTML(LXInstance* child, LXInstance* parent, const std::u16string& control,
                          const std::u16string& column, int32_t width, int32_t height, std::u16string* out);

// Save-as types 14 (table form: the report's values as shown) and 16 (page
// form: with the input controls of its edit styles), each written as an
// HTML document titled by the report's document name, else reportName,
// else the file's name: the number of rows, or -1 when nothing was
// generated or the file could not be written (the file is replaced only
// once complete).
int32_t SaveAsHTML(LXInstance* instance, const std::u16string& fileName, bool pageForm, int32_t encoding,
                   std::u16string_view reportName = {});

// The report's XHTML page through the absolute-position renderer. prepare,
// when given, sees the run's settings before the pass (a host may place
// the side files); afterPass sees the renderer once the page is written
// (with the whole page document; without it, the finished bands of an XML
// page are let go as the page is written).
// False when no page could be made (no writer installed).
bool GenerateXHTML(LXInstance* instance, const XhtmlRunRequest& request, std::u16string* page,
                   const std::function<void(LXXHTMLGenArgs&)>* prepare = nullptr,
                   const std::function<void(LXXHTMLAbsPositionRenderer&)>* afterPass = nullptr);

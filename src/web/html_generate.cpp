// HTML generation entries: the renderer chosen for the report, run through
// the render pass, and the page written to a file.
#include "web/html_generate.h"

#include <algorithm>
#include <memory>

#include "core/instance.h"
#include "definition/web_settings.h"
#include "data/buffer.h"
#include "platform/shr/files.h"
#include "platform/shr/code_page_label.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html32_writer.h"
#include "web/html_abs_renderer.h"
#include "web/html_gen_args.h"
#include "web/html_grid_renderer.h"
#include "web/html_table_renderer.h"
#include "web/page_head.h"
#include "web/text_render_pass.h"
#include "web/web_eval.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"

namespace {

// Sets the web rendering flag for the length of a scope and then puts back the value it found, on
// every return path. Because the old value is kept rather than cleared, a scope nested on the same
// instance does not end the outer one's rendering. Copying is deleted so that the flag is restored
// once.
class WebRenderingScope {
public:
    explicit WebRenderingScope(LXInstance* instance) : instance_(instance), was_(instance->Flag4(lxFlag4WebRendering)) {
        instance_->SetFlag4(lxFlag4WebRendering, true);
    }
    ~WebRenderingScope() { instance_->SetFlag4(lxFlag4WebRendering, was_); }
    WebRenderingScope(const WebRenderingScope&) = delete;
    WebRenderingScope& operator=(const WebRenderingScope&) = delete;

private:
    LXInstance* instance_;
    bool was_;
};

// Decides between a laid-out page and the plain table of rows. It reads htmlLX and renderGraph
// from the settings, so it must be called after the caller has made its own changes to them.
bool LaidOut(const LXInstance* instance, const LXHTMLGenArgs& settings) {
    if (instance->htmlGen == nullptr && instance->htmlTable == nullptr && !settings.htmlLX) return false;
    switch (instance->presentationStyle) {
    case lxStyleNested:
    case lxStyleOle:
    case lxStyleRichText: return false;
    case lxStyleGraph: return settings.renderGraph != 0;
    default: return true;
    }
}

}  // namespace

std::unique_ptr<LXHTMLRenderer> ChooseHtmlRenderer(LXHTMLGenArgs* settings) {
    // Grid style is tested before html40, so a grid report on an HTML 4.0 page still gets the grid
    // renderer.
    if (settings->gridStyle) return std::make_unique<LXHTMLGridRenderer>(settings);
    if (settings->html40) return std::make_unique<LXHTMLAbsPositionRenderer>(settings);
    return std::make_unique<LXHTMLTableRenderer>(settings, -1, -1, 8, 8, 1);
}

namespace {

// GenerateHTMLTable with the body left in the pass's buffer (freed by the
// caller).
bool GenerateHTMLPage(LXInstance* instance, bool clearInputForm, bool titleOnly, std::u16string* title,
                      shTextBuffer* page, const std::function<void(LXHTMLRenderer&)>* afterPass,
                      bool document = false) {
    if (instance == nullptr) return false;
    // Declared first and so destroyed last: the flag covers the making of the settings, the render
    // pass, afterPass and the destruction of the renderer.
    WebRenderingScope rendering(instance);
    // Held by a raw pointer because the renderer takes it over. Until a renderer exists, an early
    // return has to delete it, as the writer test below does.
    auto* settings = new LXHTMLGenArgs(instance);
    settings->documentPage = document ? 1 : 0;
    // These overrides come after the constructor, which would otherwise set the fields again from
    // the report. Clearing htmlLX here also makes the title line below be written.
    if (titleOnly) settings->htmlLX = 0;
    if (clearInputForm) settings->inputForm = 0;
    if (!settings->htmlLX) title->append(u"<title></title>\r\n");
    // The title may already have been appended when this returns false.
    if (settings->writer == nullptr) {
        delete settings;
        return false;
    }
    const bool laidOut = LaidOut(instance, *settings);
    if (!laidOut) settings->useStyleSheet = 0;
    std::unique_ptr<LXHTMLRenderer> chosen;
    if (laidOut) {
        chosen = ChooseHtmlRenderer(settings);
        if (instance->window == nullptr) chosen->SetUseReportWindow(0);
        TextRenderPass(chosen.get(), instance).Run(page, 0);
        chosen->WriteAfterPage(page);
    } else {
        // Nothing to lay out: the table of the rows.
        auto table = std::make_unique<LXHTMLTableRenderer>(settings, -1, -1, 8, 8, 1);
        if (instance->window == nullptr) table->SetUseReportWindow(0);
        table->WriteRawDataTable(instance, page);
        chosen = std::move(table);
    }
    // Both the pointer and the function it points to may be empty. The call is made while the
    // renderer is still alive, and after everything has been written to the page.
    if (afterPass != nullptr && *afterPass) (*afterPass)(*chosen);
    return true;
}

// The text into the file a piece at a time, converted as it goes; a piece
// never ends inside a surrogate pair.
bool WriteInPieces(shFile* file, std::u16string_view text, int32_t encoding) {
    constexpr size_t kPiece = size_t(1) << 16;
    while (!text.empty()) {
        size_t n = std::min(kPiece, text.size());
        // When the cut would fall just after a high surrogate, the piece gives that unit up to the
        // next one: 65536 units become 65535. The piece can never shrink to nothing, so the loop
        // always moves on. The last piece is not shortened, since nothing follows it.
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        // The result is compared with the UTF-16 bytes taken in, two per unit, whatever the target
        // encoding is.
        if (shFileWriteEncoded(file, text.substr(0, n), encoding) != n * 2) return false;
        text.remove_prefix(n);
    }
    return true;
}

}  // namespace

bool GenerateHTMLTable(LXInstance* instance, bool clearInputForm, bool titleOnly, std::u16string* title,
                       std::u16string* body, const std::function<void(LXHTMLRenderer&)>* afterPass) {
    shTextBuffer page{};
    const bool made = GenerateHTMLPage(instance, clearInputForm, titleOnly, title, &page, afterPass);
    // The body is appended to only on success, while the buffer is freed either way.
    if (made) body->append(shTextBufferView(&page));
    shTextBufferFree(&page);
    return made;
}

bool GenerateDropDownHTML(LXInstance* child, LXInstance* parent, const std::u16string& control,
                          const std::u16string& column, int32_t width, int32_t height, std::u16string* out) {
    if (child == nullptr || child->tableData == nullptr || parent == nullptr) return false;
    WebRenderingScope rendering(child);
    // The child's page is made for the parent's browser.
    HTMLGenDefinition* own = child->htmlGen;
    AttrExpr* ownBrowser = own != nullptr ? own->browser : nullptr;
    // The parent's browser expression is lent to the child's definition only while the settings
    // are constructed, which is when the user agent is evaluated. It is put back right afterwards,
    // so the child's definition does not keep an expression that belongs to the parent.
    if (own != nullptr && parent->htmlGen != nullptr) own->browser = parent->htmlGen->browser;
    auto* settings = new LXHTMLGenArgs(child);
    if (own != nullptr) own->browser = ownBrowser;
    settings->htmlLX = 0;
    settings->inputForm = 0;
    settings->dropDownChild = 1;
    // objectName may point into this string, so it is declared before the renderers and outlives
    // them. Control "lx" and column "dept" give "lx_dept".
    const std::u16string name = control + u"_" + column;
    const char16_t* named = own != nullptr ? EvalWebText(child, own->objectName) : nullptr;
    if (named == nullptr || named[0] == 0) settings->objectName = name.c_str();
    if (settings->writer == nullptr) {
        delete settings;
        return false;
    }
    const bool laidOut = LaidOut(child, *settings);
    if (!laidOut) settings->useStyleSheet = 0;
    // Two typed pointers are kept beside the common one, because the plain table of rows needs the
    // table renderer and the content height needs the positioned one. When laidOut is false the
    // last branch is taken, so table is set for the call that writes the rows.
    std::unique_ptr<LXHTMLTableRenderer> table;
    std::unique_ptr<LXHTMLAbsPositionRenderer> positioned;
    LXHTMLRenderer* renderer = nullptr;
    if (laidOut && settings->gridStyle) {
        table = std::make_unique<LXHTMLGridRenderer>(settings);
        renderer = table.get();
    } else if (laidOut && settings->html40) {
        positioned = std::make_unique<LXHTMLAbsPositionRenderer>(settings);
        renderer = positioned.get();
    } else {
        table = std::make_unique<LXHTMLTableRenderer>(settings, -1, -1, 8, 8, 1);
        renderer = table.get();
    }
    if (child->window == nullptr) renderer->SetUseReportWindow(0);
    shTextBuffer page{};
    if (laidOut)
        TextRenderPass(renderer, child).Run(&page, 0);
    else
        table->WriteRawDataTable(child, &page);
    // The text is copied out before the buffer it views is freed.
    const std::u16string text(shTextBufferView(&page));
    shTextBufferFree(&page);
    renderer->WriteDropDownFrame(out, text, control, column, width, height,
                                 positioned != nullptr ? positioned->GetContentHeight() : 0);
    return true;
}

bool GenerateXHTML(LXInstance* instance, const XhtmlRunRequest& request, std::u16string* page,
                   const std::function<void(LXXHTMLGenArgs&)>* prepare,
                   const std::function<void(LXXHTMLAbsPositionRenderer&)>* afterPass) {
    if (instance == nullptr) return false;
    WebRenderingScope rendering(instance);
    auto* settings = new LXXHTMLGenArgs(instance, request);
    if (settings->writer == nullptr) {
        delete settings;
        return false;
    }
    // Runs after the writer test and before the renderer gets the settings, so changes made here
    // are in place when the renderer is constructed.
    if (prepare != nullptr && *prepare) (*prepare)(*settings);
    LXXHTMLAbsPositionRenderer renderer(settings);
    // Nobody looks at the page document afterwards: what is finished of it
    // may go as the page is written.
    renderer.KeepPageDocument(afterPass != nullptr && *afterPass);
    shTextBuffer out{};
    TextRenderPass(&renderer, instance).Run(&out, 0);
    page->append(shTextBufferView(&out));
    shTextBufferFree(&out);
    if (afterPass != nullptr && *afterPass) (*afterPass)(renderer);
    return true;
}

int32_t SaveAsHTML(LXInstance* instance, const std::u16string& fileName, bool pageForm, int32_t encoding,
                   std::u16string_view reportName) {
    std::u16string title;
    shTextBuffer body{};
    // Frees the body on every return below, including the failures after the file has been opened.
    struct Free {
        shTextBuffer* b;
        ~Free() { shTextBufferFree(b); }
    } freeBody{&body};
    // The page is generated before the file is opened, so a report that yields nothing never
    // touches the file. The table form passes true for both clearInputForm and titleOnly; the page
    // form passes false for both.
    if (!GenerateHTMLPage(instance, !pageForm, !pageForm, &title, &body, nullptr, true) || body.length == 0) return -1;
    shFile* file = shFileOpenWrite(fileName);
    if (file == nullptr) return -1;
    // Any encoding other than these three is written as UTF-8, and the character set named in the
    // head follows this resolved code.
    const int32_t code = encoding == shEncAnsi || encoding == shEncUtf16LE || encoding == shEncUtf16BE ? encoding : shEncUtf8;
    const std::u16string charset = code == shEncUtf8   ? std::u16string(u"utf-8")
                                   : code == shEncAnsi ? text16::FromUtf8(text16::AnsiCodePageLabel())
                                                       : std::u16string(u"utf-16");
    // Both forms are documents of their own: the title (the report's
    // document name, else its name, else the file's) in the head with the
    // character set and language.
    std::u16string name(reportName);
    if (name.empty()) {
        const size_t slash = fileName.find_last_of(u"/\\");
        name = fileName.substr(slash == std::u16string::npos ? 0 : slash + 1);
        const size_t dot = name.rfind(u'.');
        // Only the last extension is cut: "out/sales.north.htm" gives "sales.north". A name whose
        // only dot comes first, such as ".htm", is kept whole.
        if (dot != std::u16string::npos && dot > 0) name.erase(dot);
    }
    const std::u16string start = WebDocumentStart(WebReportTitle(instance->printDocumentName, name), charset);
    // The page goes out as it stands in the pass's buffer, converted a
    // piece at a time rather than copied whole.
    bool written = WriteInPieces(file, start, code) && WriteInPieces(file, shTextBufferView(&body), code) &&
                   WriteInPieces(file, WebDocumentEnd(), code);
    if (!written) {
        shFileDiscard(file);
        return -1;
    }
    // The close can still fail, and then the save counts as failed too. A report without table
    // data returns 0, which is a success with no rows.
    if (!shFileClose(file)) return -1;
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

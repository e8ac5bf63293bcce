// The XHTML writer's compound controls (picture button, button), scripts
// inline and in files, markup fragments, the text section outside the page
// document, template expansion and the assembled page.
#include <libxml/tree.h>

#include <cstdio>

#include "core/instance.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html_escape.h"
#include "web/html_stylesheet_writer.h"
#include "web/text_renderer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"

namespace {

// The quotes are part of the result, so a caller writes action= and adds none of its own.
// keepLineFeeds is handed on to EscapeXhtmlText.
std::u16string TextQuoted(std::u16string_view value, bool keepLineFeeds) {
    std::u16string out = u"\"";
    EscapeXhtmlText(&out, value, keepLineFeeds);
    out.push_back(u'"');
    return out;
}

// Inline script text can never end its element: "</script" (any case)
// becomes "<\/script", the same text to JavaScript inside strings, regular
// expressions and comments.
std::u16string NeutralScript(std::u16string_view text) {
    // Works on a copy: each "</script" grows by one backslash, all other text stays as it is.
    // "a</SCRIPT>" becomes "a<\/SCRIPT>".
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // The length test on i + 1 comes first, so i + 2 is at most the size and substr cannot
        // throw. Text that ends in "</" compares an empty string and stays unchanged.
        if (text[i] == u'<' && i + 1 < text.size() && text[i + 1] == u'/' &&
            text16::EqualNoCase(text.substr(i + 2, 6), u"script"))
            out.push_back(u'\\');
    }
    return out;
}

}  // namespace

// Builds one of two shapes. With isNetscape_ set, a bordered div holds the picture, inside a link
// when the button is enabled; otherwise a single input of type image does the work. In the first
// shape a disabled button has no link, so its events are not written at all.
int32_t LXXHTML10::PictureButton(const char16_t* name, const char16_t* src, const char16_t* alt,
                                 const char16_t* events, CellStyle* style) {
    if (style == nullptr) return xhInvalidArg;
    // A picture from data may only come from http, https or a relative URL.
    const char16_t* source = IsSafeLinkUrl(TextOrEmpty(src)) ? src : u"";
    if (isNetscape_) {
        xmlNode* div = Create("div");
        if (div == nullptr) return xhFail;
        Set(div, "style", u"display:block;visibility:visible;border-width:3px;border-style:outset;");
        int32_t status = Enter(div);
        if (status < 0) return status;
        bool anchor = false;
        if (style->enabled) {
            xmlNode* a = Create("a");
            if (a == nullptr) return xhFail;
            Set(a, "href", u"#");
            Parse(a, events);
            if ((status = Enter(a)) < 0) return status;
            anchor = true;
        }
        xmlNode* img = Create("img");
        if (img == nullptr) return xhFail;
        SetEmpty(img, "name", name);
        SetEmpty(img, "src", source);
        Set(img, "alt", alt);
        SetNumber(img, "width", style->width);
        SetNumber(img, "height", style->height);
        Attach(img);
        // Leave must match Enter one for one: an enabled button entered the div and the link and
        // leaves twice, a disabled one entered and leaves only the div.
        if (anchor) Leave();
        return Leave();
    }
    xmlNode* input = Create("input");
    if (input == nullptr) return xhFail;
    Set(input, "type", u"image");
    SetEmpty(input, "name", name);
    SetEmpty(input, "src", source);
    Set(input, "alt", alt);
    // The caller's style itself is changed: borderStyle goes from -1 to 7 here and borderInside is
    // set below, and both stay so after the call. Both must be set before Style reads them.
    if (style->borderStyle == -1) style->borderStyle = 7;
    // As large as print draws the button, its border inside, the picture
    // at its own size in the middle.
    style->borderInside = 1;
    Style(input, style, name, true);
    if (!style->enabled) Set(input, "disabled", u"disabled");
    Set(input, "style", style->enabled ? u"object-fit:none" : u"object-fit:none;filter:gray");
    Parse(input, events);
    return Attach(input);
}

// The button element is entered, its content written inside it, and then left. The text serves
// twice: as the value attribute, and as the visible content when there is no image.
int32_t LXXHTML10::Button(const char16_t* name, const char16_t* image, const char16_t* text, const char16_t* html,
                          CellStyle* style, int32_t) {
    if (style == nullptr) return xhInvalidArg;
    xmlNode* button = Create("button");
    if (button == nullptr) return xhFail;
    Set(button, "type", u"button");
    SetEmpty(button, "name", name);
    SetEmpty(button, "value", text);
    // Must come before Style and before the content style is derived, since both read the style
    // this call is given to change.
    DropButtonFaceColor(style);
    Style(button, style, name, true);
    if (!style->enabled) Set(button, "disabled", u"disabled");
    Parse(button, html);
    int32_t status = Enter(button);
    if (status < 0) return status;

    CellStyle content = ButtonContentStyle(*style, instance_, &fine_);
    // The content style starts from the button's own; emptying the class name keeps the button's
    // class from being applied a second time to the element inside it.
    content.className[0] = 0;
    // An image wins over text, and with neither the button stays empty. Only a null image counts
    // as none here: an empty string still takes the image branch.
    if (image != nullptr) {
        Image(nullptr, image, nullptr, -1, -1, nullptr, &content);
    } else if (text != nullptr) {
        DivBegin(nullptr, nullptr, &content, nullptr, nullptr);
        AddText(text);
        DivEnd();
    }
    return Leave();
}

int32_t LXXHTML10::ScriptBegin(const char16_t* type, const char16_t* src, const char16_t* id) {
    // The factory's ScriptEnd reads this flag to choose the matching end call, so a script opened
    // here is closed with ScriptEnd, and one opened by ScriptBeginText with ScriptEndText.
    scriptInText_ = false;
    xmlNode* e = Create("script");
    if (e == nullptr) return xhFail;
    Set(e, "id", id);
    SetEmpty(e, "type", type);
    if (IsGiven(src)) Set(e, "src", src);
    return Enter(e);
}

// Writes the text as UTF-8 and returns true only when the write and the close both succeed. The
// text goes in without NeutralScript, because in a file of its own there is no script element it
// could end.
bool LXXHTML10::WriteScriptFile(const char16_t* scriptText, const char16_t* fileName) {
    shFile* file = shFileOpenWrite(TextOrEmpty(fileName));
    if (file == nullptr) return false;
    const std::u16string_view text = TextOrEmpty(scriptText);
    // Success is counted in bytes of the UTF-16 source, not of the UTF-8 file: a text of 10 units
    // must give 20, whatever length the file gets.
    if (shFileWriteEncoded(file, text, shEncUtf8) != 2 * text.size()) {
        shFileDiscard(file);
        return false;
    }
    return shFileClose(file);
}

// Closes the element ScriptBegin entered, in one of three ways: with no text it is just left, with
// a file name the text goes to that file at most, and otherwise the text becomes its content.
// Every path ends in Leave, also after an error, so that current_ returns to the parent.
int32_t LXXHTML10::ScriptEnd(const char16_t* scriptText, const char16_t* fileName, bool writeFile) {
    if (scriptText == nullptr) return Leave();
    if (IsGiven(fileName)) {
        if (writeFile && !WriteScriptFile(scriptText, fileName)) ReportError(141);
        return Leave();
    }
    if (current_ == nullptr || page_ == nullptr) return Leave();
    // "/*" before the section, "*/" at its start and "//" at its end: read
    // as HTML, the CDATA marks sit inside script comments; read as XML, the
    // script is the empty comment, the text and an empty line comment.
    xmlNode* open = page_->CreateTextNode(u"/*");
    if (open == nullptr) {
        ReportError(137);
        return Leave();
    }
    DomAppend(current_, open);
    std::u16string text = u"*/" + NeutralScript(scriptText);
    text += u"//";
    // "]]>" inside the text would end the section: it is split over two
    // sections ("]]" ends one, ">" begins the next).
    size_t start = 0;
    while (true) {
        const size_t end = text.find(u"]]>", start);
        const std::u16string_view part = end == std::u16string::npos
                                             ? std::u16string_view(text).substr(start)
                                             : std::u16string_view(text).substr(start, end + 2 - start);
        xmlNode* section = page_->CreateCDATASection(part);
        if (section == nullptr) {
            ReportError(137);
            break;
        }
        DomAppend(current_, section);
        if (end == std::u16string::npos) break;
        start = end + 2;
    }
    return Leave();
}

// Text that parses as XML with a root element goes in as elements, anything else as plain text
// through AddText, so markup that is not well formed shows up literally.
int32_t LXXHTML10::WriteMarkupText(const char16_t* text, bool markAsHtml) {
    if (text == nullptr) return xhFail;
    StopRecording();
    LXXML fragment;
    int32_t status = xhFail;
    if (fragment.LoadText(text) >= 0 && fragment.Root() != nullptr && page_ != nullptr) {
        // The copy is made for the page's document because fragment, which holds the parsed tree,
        // goes away when this method returns.
        xmlNode* copy = DomCopy(fragment.Root(), page_->Doc(), true);
        status = Attach(copy);
    } else {
        status = AddText(text);
    }
    if (markAsHtml && current_ != nullptr) Set(current_, "valueishtml", u"1");
    return status;
}

// Attaches a copy, so the template's node stays where it is and can be placed again. Only an
// element that already has a style attribute is moved to the position in style; others are
// attached unchanged.
int32_t LXXHTML10::PlaceTemplateElement(xmlNode* node, CellStyle* style) {
    if (node == nullptr || page_ == nullptr) return xhInvalidArg;
    xmlNode* copy = DomCopy(node, page_->Doc(), true);
    if (copy == nullptr) {
        ReportError(136);
        return xhFail;
    }
    const std::u16string old = DomAttr(copy, u"style");
    if (!old.empty() && style != nullptr) {
        const int32_t units = instance_ != nullptr ? instance_->units : 1;
        // The position is added after the old declarations because in CSS the later of two equal
        // properties wins: a left or top in the template gives way to these.
        DomSetAttr(copy, u"style",
                   old + u" left:" + FormatLength(style->x, units) + u"; top:" + FormatLength(style->y, units) + u";");
    }
    return Attach(copy);
}

// ---- the text section ------------------------------------------------------

void LXXHTML10::FormBeginText(const char16_t* name, const char16_t* method, const char16_t* action) {
    // These methods append to text_ as they are called, so the order of calls is the order in the
    // output. An action that IsSafeLinkUrl refuses is written as an empty one; the form itself is
    // still opened.
    text_ += u"<form name=" + XhtmlQuoted(TextOrEmpty(name)) + u" method=" + XhtmlQuoted(TextOrEmpty(method)) + u" action=" +
             TextQuoted(IsSafeLinkUrl(TextOrEmpty(action)) ? TextOrEmpty(action) : u"", true) + u">\r\n";
}

void LXXHTML10::FormEndText() { text_ += u"</form>\r\n"; }

void LXXHTML10::HiddenInputText(const char16_t* name, const char16_t* value, bool) {
    // The value is always escaped for the attribute: a backslash escape
    // means nothing there.
    text_ += u"<input type=\"hidden\" name=" + XhtmlQuoted(TextOrEmpty(name)) + u" value=" + XhtmlQuoted(TextOrEmpty(value)) +
             u" />\r\n";
}

void LXXHTML10::ScriptBeginText(const char16_t* type, const char16_t* src, const char16_t* id) {
    scriptInText_ = true;
    // A null id leaves the attribute out, while an empty one is written as an empty id.
    if (id != nullptr)
        text_ += u"<script id=" + XhtmlQuoted(id) + u" type=" + XhtmlQuoted(TextOrEmpty(type));
    else
        text_ += u"<script type=" + XhtmlQuoted(TextOrEmpty(type));
    if (IsGiven(src)) text_ += u" src=" + XhtmlQuoted(src);
    text_ += u">\r\n";
}

// Unlike ScriptEnd, the text goes in without CDATA sections, and a failed file write also shows in
// the status. The closing tag is written in every case, so the element opened by ScriptBeginText
// does not stay open.
int32_t LXXHTML10::ScriptEndText(const char16_t* scriptText, const char16_t* fileName, bool writeFile) {
    int32_t status = xhOk;
    if (IsGiven(fileName)) {
        if (writeFile && !WriteScriptFile(scriptText, fileName)) {
            ReportError(141);
            status = xhFail;
        }
    } else if (scriptText != nullptr) {
        text_ += NeutralScript(scriptText);
        text_ += u"\r\n";
    }
    text_ += u"</script>\r\n";
    return status;
}

void LXXHTML10::ExpandSection(const char16_t* library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                              shTextBuffer* target) {
    ExpandSection(std::u16string_view(TextOrEmpty(library)), section, args, target);
}

// The expansion is built apart and then appended as a whole: to target when one is given, else to
// the text section at its present end.
void LXXHTML10::ExpandSection(std::u16string_view library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                              shTextBuffer* target) {
    std::u16string out;
    expander_.ExpandSection(library, TextOrEmpty(section), &out, args);
    if (target != nullptr)
        shTextBufferAppend(target, out);
    else
        text_ += out;
}

void LXXHTML10::ExpandTemplate(const char16_t* templateText, SH_TEMPLATE_ARGS* args, shTextBuffer* target) {
    std::u16string out;
    expander_.ExpandTemplate(TextOrEmpty(templateText), &out, args);
    if (target != nullptr)
        shTextBufferAppend(target, out);
    else
        text_ += out;
}

// Appends to what out already holds and leaves the text section and page alone. A null text is
// treated as an empty one.
void LXXHTML10::UrlEncode(shTextBuffer* out, const char16_t* text) {
    std::u16string encoded;
    UrlEncodeText(&encoded, TextOrEmpty(text));
    shTextBufferAppend(out, encoded);
}

void LXXHTML10::ScriptStringEncode(shTextBuffer* out, const char16_t* text) {
    std::u16string encoded;
    EscapeScriptString(&encoded, TextOrEmpty(text));
    shTextBufferAppend(out, encoded);
}

// The two outputs are separate: the text section alone, or the page document alone without the
// text section. The page is serialised into a local string first, so a failure there leaves out
// untouched.
int32_t LXXHTML10::Assemble(shTextBuffer* out, bool textSectionOnly) {
    if (textSectionOnly) return shTextBufferAppend(out, text_) ? xhOk : xhFail;
    if (page_ == nullptr) return xhFail;
    std::u16string page;
    int32_t status = page_->SaveToText(false, u"", &page);
    if (status < 0) return status;
    return shTextBufferAppend(out, page) ? xhOk : xhFail;
}

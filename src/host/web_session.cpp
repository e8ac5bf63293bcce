// The web host's report: one report kept retrieved across requests, its
// page (the report's HTML or XHTML form, editing through the report's own
// controls) and the posted form applied to it. The text the server writes into the
// page's context is signed with HMAC-SHA256 under a per-server secret, and
// a post whose server text does not carry our signature is refused.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "definition/web_settings.h"
#include "host/export.h"
#include "host/run_database.h"
#include "host/utf8_source.h"
#include "host/web_page_text.h"
#include "lorvantine.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "web/html_gen_args.h"
#include "web/html_generate.h"
#include "web/html_renderer.h"
#include "web/web_actions.h"
#include "web/web_names.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xslt_page.h"

struct lvWebReport {
    LXHostContext context{};
    LXInstance* instance = nullptr;
    std::string name;         // the page's object name
    // The page controls of the pages handed out (one per form); their
    // forms' fields begin with the name.
    std::set<std::string> controls;
    std::string selfLink;     // the address the report's own form posts to
    std::string dbError;      // the last database error the report raised
    // Signatures of the pages handed out and not yet posted back, oldest
    // first: each page's post is taken once, so a page posted again (from
    // the browser's history) cannot repeat its changes.
    std::deque<std::string> outstanding;
    // The side files of the XHTML form's last page (a folder of the
    // server's own), and their names.
    std::string sideFolder;
    std::set<std::string> sideFiles;
    std::string stylesheet, data;  // the last page's style sheet and data file names
};

namespace {

// How many pages handed out may still be posted back (several tabs or
// windows on one report); older ones are refused like a forged post.
constexpr size_t kOutstandingPages = 64;

// The server's secret: the [web] ServerSecret setting when it holds at
// least 16 characters, else 32 random bytes drawn once per process.
const std::string& ServerSecret() {
    static std::string secret;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string set = text16::ToUtf8(shProfileString(u"web", u"ServerSecret", u""));
        if (set.size() >= 16) {
            secret = set;
            return;
        }
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return;
        secret.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
    });
    return secret;
}

std::string Signature(const std::string& name, std::u16string_view serverText) {
    const std::string& key = ServerSecret();
    if (key.empty()) return std::string();
    const std::string data = name + "\n" + text16::ToUtf8(serverText);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
             data.size(), mac, &length) == nullptr)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[mac[i] >> 4]);
        hex.push_back(kHex[mac[i] & 15]);
    }
    return hex;
}

bool SameSignature(const std::string& a, const std::string& b) {
    return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

LRESULT OnWebEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext* context) {
    auto* report = reinterpret_cast<lvWebReport*>(context != nullptr ? context->hostData1 : 0);
    if (report == nullptr || uint16_t(wParam >> 16) != evDbError) return 0;
    auto word = report->instance->eventArgs.words[1];
    report->dbError = word != 0 ? text16::ToUtf8(reinterpret_cast<const char16_t*>(word)) : std::string();
    SetActionCode(report->instance, 1);
    return 0;
}

// A page name of letters, digits and "_" that begins with a letter.
std::string PageName(const char* name) {
    std::string out;
    for (const char* p = name != nullptr ? name : ""; *p != 0; ++p) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9');
        out.push_back(ok ? c : '_');
    }
    if (out.empty() || !((out[0] >= 'a' && out[0] <= 'z') || (out[0] >= 'A' && out[0] <= 'Z'))) out = "r" + out;
    return out.substr(0, 64);
}

// The report's own form posts back to the page's address: its name and
// the form's query (letters, "?" and "=" only).
bool SetSelfLink(lvWebReport* report, const std::string& query, std::string* why) {
    const std::string link = "/" + report->name + query;
    if (link == report->selfLink) return true;
    const std::u16string modify = u"lorvantine.htmlgen.selfLink='" + text16::FromUtf8(link) + u"'";
    if (char16_t* error = ModifyInstance(report->instance, modify.c_str())) {
        *why = text16::ToUtf8(error);
        shPoolFree(report->instance->pool, error);
        return false;
    }
    report->selfLink = link;
    return true;
}

void RemoveSideFiles(lvWebReport* report) {
    for (const std::string& name : report->sideFiles) std::remove((report->sideFolder + "/" + name).c_str());
    report->sideFiles.clear();
}

void Close(lvWebReport* report) {
    if (!report->sideFolder.empty()) {
        RemoveSideFiles(report);
        shTempDirRemove(text16::FromUtf8(report->sideFolder));
    }
    if (report->instance != nullptr) {
        DestroyRuntime(report->instance);
        lxDestroyInstance(report->instance);
    }
    delete report;
}

int Open(const char* source, size_t length, const char* database, const char* name, lvWebReport** out,
         char* message, size_t capacity, int* line, int* column) {
    int id = 0;
    LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
    if (instance == nullptr) return id;
    auto* report = new lvWebReport;
    report->instance = instance;
    report->name = PageName(name);
    report->context.noUserPrompts = 1;
    report->context.hostData1 = reinterpret_cast<intptr_t>(report);
    instance->hostContext = &report->context;
    instance->flags3 |= lxFlag3NoUserPrompts;
    auto fail = [&](const std::string& why) {
        CopyOut(why, message, capacity);
        Close(report);
        return 1;
    };
    if (instance->tableData == nullptr || RunWindowlessSetup(instance) == 0)
        return fail("the report has no table to show");
    // The page is the web control's: paged, with its forms and context.
    instance->htmlLx = 1;
    instance->notifyCallback = OnWebEvent;
    const EventEnable e = EventEnableOf(evDbError);
    uint32_t masks[3] = {};
    if (e.mask == 1 || e.mask == 2) masks[e.mask] |= e.bit;
    SetEventMasks(instance, masks[1], masks[2]);
    std::string why;
    if (!SetSelfLink(report, "", &why)) return fail("the page's address cannot be set: " + why);
    if (database != nullptr) {
        std::string why;
        if (!SetRunDatabase(instance, database, false, &why)) return fail(why.empty() ? "the database cannot be used" : why);
        if (RetrieveEntry(instance, 0, nullptr) < 0)
            return fail(report->dbError.empty() ? "the retrieve failed" : report->dbError);
    }
    *out = report;
    return 0;
}

// The rows of the page for the status line.
void GatherRows(LXInstance* in, WebPageParts* parts) {
    TableData* t = in->tableData;
    HTMLGenRuntime* rt = in->htmlGen != nullptr ? in->htmlGen->runtime : nullptr;
    const int32_t rows = t != nullptr ? GetRowCount(t, bufferPrimary) : 0;
    const int32_t first = rt != nullptr ? std::clamp(rt->firstRow, 0, std::max(rows, 0)) : 0;
    const int64_t size = rt != nullptr && rt->pageRows > 0 ? int64_t(rt->pageRows) * RowsAcrossOf(in) : rows;
    parts->firstRow = first;
    parts->rowCount = rows;
    parts->shownRows = int32_t(std::min<int64_t>(int64_t(first) + size, rows)) - first;
}

// The report's part of the XHTML form: the page's own text (its scripts,
// style sheet links and forms), then the division the loader fills.
bool XhtmlReport(lvWebReport* report, WebPageParts* parts, std::u16string* context) {
    LXInstance* in = report->instance;
    if (report->sideFolder.empty()) {
        report->sideFolder = text16::ToUtf8(shTempDirCreate(u"lvweb"));
        if (report->sideFolder.empty()) return false;
    }
    // The files of the previous page that this one does not name go once
    // it is made (a page's script files are written with its first page).
    std::set<std::string> previous;
    previous.swap(report->sideFiles);
    const std::u16string base = text16::FromUtf8("/" + report->name + "/files/");
    XhtmlRunRequest request;
    request.xmlWeb = 1;
    std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& settings) {
        settings.xmlInline = 0;
        settings.hostTransforms = 1;
        settings.PlaceFilesIn(report->sideFolder, base);
        for (const WebOutputNames& f : settings.files)
            if (!f.url.empty()) report->sideFiles.insert(text16::ToUtf8(f.url.substr(base.size())));
        report->stylesheet = text16::ToUtf8(settings.files[int(WebSideFile::Xslt)].url.substr(base.size()));
        report->data = text16::ToUtf8(settings.files[int(WebSideFile::XmlData)].url.substr(base.size()));
    };
    std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& renderer) {
        renderer.WriteContext(context);
        const char16_t* control = renderer.Settings()->objectName;
        parts->control = text16::ToUtf8(control != nullptr ? control : u"");
        GatherRows(in, parts);
    };
    std::u16string page;
    const bool made = GenerateXHTML(in, request, &page, &prepare, &after);
    for (const std::string& name : previous)
        if (report->sideFiles.count(name) == 0) std::remove((report->sideFolder + "/" + name).c_str());
    if (!made) return false;
    const std::string prefix = "/" + report->name + "/";
    parts->report = text16::ToUtf8(page) + "\n" +
                    XhtmlReportMarkup(prefix + "files/" + report->stylesheet, prefix + "files/" + report->data,
                                      prefix + "transformed", nullptr);
    return true;
}

std::string Page(lvWebReport* report, int result, int form) {
    LXInstance* in = report->instance;
    WebPageParts parts;
    parts.name = report->name;
    parts.result = result;
    parts.error = report->dbError;
    report->dbError.clear();
    std::u16string title, body, context;
    std::string why;
    if (!SetSelfLink(report, form == 1 ? "?form=xhtml" : "", &why)) return std::string();
    if (form == 1) {
        if (!XhtmlReport(report, &parts, &context)) return std::string();
    } else {
        std::function<void(LXHTMLRenderer&)> after = [&](LXHTMLRenderer& renderer) {
            renderer.WriteContext(&context);
            const char16_t* control = renderer.Settings()->objectName;
            parts.control = text16::ToUtf8(control != nullptr ? control : u"");
            GatherRows(in, &parts);
        };
        // The page edits through the report's own controls and posts its
        // own form.
        if (!GenerateHTMLTable(in, false, false, &title, &body, &after)) return std::string();
        parts.report = text16::ToUtf8(body);
    }
    if (!parts.control.empty()) report->controls.insert(parts.control);
    parts.signature = Signature(report->name, context);
    if (!parts.signature.empty()) {
        report->outstanding.push_back(parts.signature);
        if (report->outstanding.size() > kOutstandingPages) report->outstanding.pop_front();
    }
    return WebPageText(parts);
}

int Post(lvWebReport* report, const char* const* names, const char* const* values, size_t count) {
    // The fields of the report's own form, named after its page control.
    auto fields = [&](const std::string& prefix, const char** action, const char** context, const char** signature) {
        for (size_t i = 0; i < count; ++i) {
            if (names[i] == nullptr || values[i] == nullptr) continue;
            const std::string field = names[i];
            if (field == prefix + "action") *action = values[i];
            if (field == prefix + "context") *context = values[i];
            if (field == prefix + "signature") *signature = values[i];
        }
    };
    const char* action = nullptr;
    const char* context = nullptr;
    const char* signature = nullptr;
    for (const std::string& control : report->controls)
        if (action == nullptr && context == nullptr) fields(control + "_", &action, &context, &signature);
    if (action == nullptr && context == nullptr) return -5;
    const std::u16string action16 = text16::FromUtf8(action != nullptr ? action : "");
    const std::u16string context16 = text16::FromUtf8(context != nullptr ? context : "");
    const std::string posted = signature != nullptr ? signature : "";
    const std::string name = report->name;
    auto& outstanding = report->outstanding;
    WebServerTextCheck check = [&](std::u16string_view serverText) {
        if (!SameSignature(Signature(name, serverText), posted)) return false;
        auto page = std::find_if(outstanding.begin(), outstanding.end(),
                                 [&](const std::string& issued) { return SameSignature(issued, posted); });
        if (page == outstanding.end()) return false;
        outstanding.erase(page);
        return true;
    };
    return ApplyWebActionChecked(report->instance, action16.c_str(), context16.c_str(), &check);
}

// "files/NAME": a side file of the last XHTML page, by its plain name;
// "transformed": that page's report transformed on the server.
bool Resource(lvWebReport* report, const std::string& path, std::string* body, const char** type) {
    if (report->sideFolder.empty()) return false;
    auto read = [&](const std::string& name) {
        std::ifstream in(report->sideFolder + "/" + name, std::ios::binary);
        if (!in) return false;
        body->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    };
    if (path == "transformed") {
        *type = "text/html; charset=utf-8";
        return !report->stylesheet.empty() && !report->data.empty() &&
               ApplyXsltFiles(report->sideFolder + "/" + report->stylesheet, report->sideFolder + "/" + report->data,
                              body);
    }
    if (path.rfind("files/", 0) != 0) return false;
    const std::string name = path.substr(6);
    // Only the files this report's last page wrote.
    if (report->sideFiles.count(name) == 0) return false;
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    *type = ext == ".js"    ? "text/javascript; charset=utf-8"
            : ext == ".css" ? "text/css; charset=utf-8"
                            : "application/xml; charset=utf-8";
    return read(name);
}

char* Duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

extern "C" int lvWebOpen(const char* source, size_t length, const char* database, const char* name,
                         lvWebReport** report, char* message, size_t capacity, int* line, int* column) {
    if (report == nullptr) return -1;
    *report = nullptr;
    try {
        return Open(source, length, database, name, report, message, capacity, line, column);
    } catch (...) {
        CopyOut("internal error", message, capacity);
        return -1;
    }
}

extern "C" char* lvWebPage(lvWebReport* report, int result) { return lvWebPageForm(report, result, 0); }

extern "C" char* lvWebPageForm(lvWebReport* report, int result, int form) {
    if (report == nullptr || form < 0 || form > 1) return nullptr;
    try {
        const std::string page = Page(report, result, form);
        return page.empty() ? nullptr : Duplicate(page);
    } catch (...) {
        return nullptr;
    }
}

extern "C" int lvWebPost(lvWebReport* report, const char* const* names, const char* const* values, size_t count) {
    if (report == nullptr) return -5;
    try {
        return Post(report, names, values, count);
    } catch (...) {
        return -1;
    }
}

extern "C" char* lvWebResource(lvWebReport* report, const char* path, size_t* length, const char** type) {
    if (report == nullptr || path == nullptr || length == nullptr) return nullptr;
    try {
        std::string body;
        const char* kind = nullptr;
        if (!Resource(report, path, &body, &kind)) return nullptr;
        char* copy = static_cast<char*>(std::malloc(body.size() + 1));
        if (copy == nullptr) return nullptr;
        std::memcpy(copy, body.data(), body.size());
        copy[body.size()] = 0;
        *length = body.size();
        if (type != nullptr) *type = kind;
        return copy;
    } catch (...) {
        return nullptr;
    }
}

extern "C" const char* lvWebName(const lvWebReport* report) { return report != nullptr ? report->name.c_str() : ""; }

extern "C" void lvWebFree(char* text) { std::free(text); }

extern "C" void lvWebClose(lvWebReport* report) {
    if (report == nullptr) return;
    try {
        Close(report);
    } catch (...) {
    }
}

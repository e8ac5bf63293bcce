// The web host's reports. Every page handed out keeps rows of its own,
// retrieved for it with its retrieval arguments, and its posts are applied
// to those rows only: one page's edits, failures and pending changes never
// reach another page. A post names its page by an id and a step, and the
// text the server wrote into the page is signed with them (HMAC-SHA256
// under a per-server secret); a post whose signature does not match is
// refused, one from an older step of its page (the browser's history)
// changes nothing, and one from a page that ended (idle too long) gets a
// new page with its typed changes kept, to be posted again. Posted rows are
// found by their key values; a post may change only rows its page showed and
// columns it offers for editing, and its values must pass the checks the
// report's window makes of typed ones, else nothing of it is applied. Saving
// compares each changed row's original values with the database, so a row
// another page changed or deleted in between is a conflict and nothing is
// written; the page shows the database's words without the statement. Each
// page runs under a content security policy of its own.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/instance.h"
#include "data/arg_prompt.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "definition/web_settings.h"
#include "host/entry_failure.h"
#include "host/host_warnings.h"
#include "host/run_args.h"
#include "host/run_database.h"
#include "host/shutdown.h"
#include "host/stored_report.h"
#include "host/utf8_source.h"
#include "host/web_page_store.h"
#include "host/web_page_policy.h"
#include "host/web_page_text.h"
#include "host/web_row_originals.h"
#include "host/web_signature.h"
#include "lorvantine.h"
#include "platform/db/statement_cancel.h"
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "web/graph_image.h"
#include "web/html_gen_args.h"
#include "web/html_generate.h"
#include "web/html_renderer.h"
#include "web/web_actions.h"
#include "web/web_context.h"
#include "web/web_names.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xslt_page.h"

namespace {

struct WebPage;
using Pairs = std::vector<std::pair<std::string, std::string>>;

WebPageLimits LimitsFromSettings() {
    WebPageLimits limits;
    const int32_t idle = shProfileInt(u"web", u"PageIdleSeconds", 1800);
    const int32_t perClient = shProfileInt(u"web", u"PagesPerClient", 100);
    const int32_t total = shProfileInt(u"web", u"Pages", 1000);
    if (idle > 0) limits.idleMs = uint32_t(std::min<int64_t>(int64_t(idle) * 1000, INT32_MAX));
    if (perClient > 0) limits.perClient = size_t(perClient);
    if (total > 0) limits.total = size_t(total);
    return limits;
}

}  // namespace

struct lvWebReport {
    lvWebReport() : pages(LimitsFromSettings()) {}
    ~lvWebReport() {
        pages.Clear();
        if (probe != nullptr) DestroyRuntime(probe);
    }
    std::string source;
    std::string database;  // empty: the report's own data
    std::string name;      // the page's object name
    Pairs args;            // the retrieval arguments every page starts from
    struct Declared {
        std::string name, type;
    };
    std::vector<Declared> declared;
    bool editable = false;  // the report saves rows to an update table
    // The report compiled once, without rows: what arguments are read by.
    LXInstance* probe = nullptr;
    LXHostContext probeContext{};
    mutable std::mutex probeLock;  // the probe reads one call's arguments at a time
    WebPageStore<WebPage> pages;
    // Each call's bound in time (ms; 0 none), and the stop that ends every
    // call (lvWebSetDeadline, lvWebStop).
    std::atomic<uint32_t> deadlineMs{0};
    std::atomic<bool> stopping{false};
};

namespace {

// One page handed out: the report retrieved for it, and what its next post
// must carry.
struct WebPage {
    lvWebReport* report = nullptr;
    LXHostContext context{};
    LXInstance* instance = nullptr;
    std::string id;
    uint32_t step = 0;    // the last page made from it
    int form = 0;         // 0 the HTML form, 1 the XHTML form
    Pairs args;           // its retrieval arguments
    std::string link;     // its address: the report's, the form and the arguments
    std::string selfLink; // what the report's own form posts to, as last set
    int32_t shownFirst = 0, shownCount = 0;  // the rows the last page showed (0-based)
    std::string dbError;  // the last database error the report raised, without its statement
    std::string dbLog;    // the same with its statement, for the server's log
    // The side files of the XHTML form's last page (a folder of the page's
    // own), and their names.
    std::string sideFolder;
    std::set<std::string> sideFiles;
    std::string stylesheet, data;
    // Set while a call works on the page: one at a time (PageHold).
    std::mutex busyLock;
    std::condition_variable busyEnded;
    bool busy = false;

    WebPage() = default;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;
    ~WebPage() {
        if (!sideFolder.empty()) {
            for (const std::string& file : sideFiles) std::remove((sideFolder + "/" + file).c_str());
            shTempDirRemove(text16::FromUtf8(sideFolder));
        }
        // Ends the report and the instance with it.
        if (instance != nullptr) DestroyRuntime(instance);
    }
};

// One call on a web report, on the thread that makes it: its bound in time
// and the report's stop, which every statement the call runs asks
// (statement_cancel.h), and the pages it holds for itself alone.
class WebCall {
public:
    explicit WebCall(lvWebReport* report)
        : report_(report), limitMs_(report->deadlineMs.load()), start_(Clock::now()), outer_(tCall) {
        previous_ = shDbSetThreadCancel({&WebCall::Check, this});
        tCall = this;
    }
    ~WebCall() {
        shDbSetThreadCancel(previous_);
        tCall = outer_;
    }
    WebCall(const WebCall&) = delete;
    WebCall& operator=(const WebCall&) = delete;

    // Past its time, or the report stopped.
    bool Over() const {
        return report_->stopping.load() ||
               (limitMs_ != 0 && Clock::now() - start_ >= std::chrono::milliseconds(limitMs_));
    }
    // True once a statement of the call was stopped for it.
    bool Stopped() const { return stopped_; }
    uint32_t LimitMs() const { return limitMs_; }
    static WebCall* Current() { return tCall; }

private:
    using Clock = std::chrono::steady_clock;
    static bool Check(void* self) {
        auto* call = static_cast<WebCall*>(self);
        if (!call->Over()) return false;
        call->stopped_ = true;
        return true;
    }
    lvWebReport* report_;
    uint32_t limitMs_;
    Clock::time_point start_;
    WebCall* outer_;
    shDbThreadCancel previous_;
    bool stopped_ = false;
    static inline thread_local WebCall* tCall = nullptr;
};

// A page held for the calling thread's call while this lives.
class PageHold {
public:
    PageHold() = default;
    ~PageHold() { Release(); }
    PageHold(const PageHold&) = delete;
    PageHold& operator=(const PageHold&) = delete;

    // False when another call kept the page until this one was over.
    bool Take(WebPage* page) {
        Release();
        const WebCall* call = WebCall::Current();
        std::unique_lock<std::mutex> hold(page->busyLock);
        while (page->busy) {
            page->busyEnded.wait_for(hold, std::chrono::milliseconds(100));
            if (page->busy && call != nullptr && call->Over()) return false;
        }
        page->busy = true;
        page_ = page;
        return true;
    }

private:
    void Release() {
        if (page_ == nullptr) return;
        {
            std::lock_guard<std::mutex> hold(page_->busyLock);
            page_->busy = false;
        }
        page_->busyEnded.notify_one();
        page_ = nullptr;
    }
    WebPage* page_ = nullptr;
};

// What a request is answered with.
struct Answer {
    int status = 200;
    int result = INT32_MIN;
    std::string body;
    const char* type = "text/html; charset=utf-8";
    std::string log;  // for the server's log: a database error with its statement
    std::string policy = PolicyHeader(WebPagePolicy());  // the answer's content security policy
};

std::string IdleText(uint32_t ms) {
    const uint32_t seconds = ms / 1000;
    if (seconds % 60 == 0 && seconds >= 60)
        return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// A database error: the page shows the database's words without the
// statement that failed (the web user is not shown SQL); the server's log
// has the whole text.
LRESULT OnWebEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext* context) {
    auto* page = reinterpret_cast<WebPage*>(context != nullptr ? context->hostData1 : 0);
    if (page == nullptr || uint16_t(wParam >> 16) != evDbError) return 0;
    const intptr_t* words = page->instance->eventArgs.words;
    const std::u16string text = words[1] != 0 ? reinterpret_cast<const char16_t*>(words[1]) : u"";
    const std::u16string statement = words[2] != 0 ? reinterpret_cast<const char16_t*>(words[2]) : u"";
    std::u16string shown = text;
    if (!statement.empty()) {
        const size_t at = shown.find(statement);
        if (at != std::u16string::npos) shown.erase(at);
    }
    while (!shown.empty() && (shown.back() == u'\r' || shown.back() == u'\n' || shown.back() == u' ')) shown.pop_back();
    page->dbError = text16::ToUtf8(shown);
    page->dbLog = text16::ToUtf8(text);
    SetActionCode(page->instance, 1);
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

// A text for an address's query: every character but letters, digits, "-",
// "_" and "." as %XX (so it also stays plain inside a quoted Modify value).
std::string Encoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.') {
            out.push_back(char(c));
        } else {
            out += '%';
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// The page's address: the report's, with the form and the arguments.
std::string PageLink(const lvWebReport* report, int form, const Pairs& args) {
    std::string query;
    if (form == 1) query = "form=xhtml";
    for (const auto& [name, value] : args) query += (query.empty() ? "" : "&") + Encoded(name) + "=" + Encoded(value);
    return "/" + report->name + (query.empty() ? "" : "?" + query);
}

// The report's own form posts back to the page's address.
bool SetSelfLink(WebPage* page, std::string* why) {
    if (page->link == page->selfLink) return true;
    const std::u16string modify = u"lorvantine.htmlgen.selfLink='" + text16::FromUtf8(page->link) + u"'";
    if (char16_t* error = ModifyInstance(page->instance, modify.c_str())) {
        *why = text16::ToUtf8(error);
        shPoolFree(page->instance->pool, error);
        return false;
    }
    page->selfLink = page->link;
    return true;
}

bool SameName(const std::string& a, const std::string& b) {
    return text16::EqualNoCase(text16::FromUtf8(a), text16::FromUtf8(b));
}

// The arguments of a page: the report's, each replaced by one of the
// address of the same name. Fields for the argument form; false when one
// is missing or does not read as its type.
bool PageArguments(const lvWebReport* report, const Pairs& given, Pairs* args,
                   std::vector<WebArgumentField>* fields) {
    *args = report->args;
    for (const auto& pair : given) {
        const auto& name = pair.first;
        auto same = std::find_if(args->begin(), args->end(), [&](const auto& a) { return SameName(a.first, name); });
        if (same != args->end())
            same->second = pair.second;
        else
            args->emplace_back(name, pair.second);
    }
    bool complete = true;
    std::lock_guard<std::mutex> probe(report->probeLock);
    for (const lvWebReport::Declared& d : report->declared) {
        auto it = std::find_if(args->begin(), args->end(), [&](const auto& a) { return SameName(a.first, d.name); });
        WebArgumentField field{d.name, d.type, it != args->end() ? it->second : "", ""};
        if (it == args->end()) {
            complete = false;
        } else if (!CheckRunArgValue(report->probe, d.name.c_str(), it->second.c_str()).empty()) {
            field.problem = "'" + it->second + "' is not a valid " + d.type + ".";
            complete = false;
        }
        fields->push_back(std::move(field));
    }
    return complete;
}

// Compiles the report for a page (or for the report's own checks) with the
// settings every page of it has.
LXInstance* CompileReport(const lvWebReport* report, std::string* why) {
    char message[1024] = {};
    int id = 0;
    LXInstance* instance = CompileUtf8(report->source.data(), report->source.size(), message, sizeof message, &id,
                                       nullptr, nullptr);
    if (instance == nullptr) *why = message;
    return instance;
}

// Retrieves the page's rows with its own arguments: the row count, or -1
// with the reason in the page's database error.
int RetrievePage(WebPage* page) {
    std::vector<const char*> names, values;
    for (const auto& [n, v] : page->args) {
        names.push_back(n.c_str());
        values.push_back(v.c_str());
    }
    RetrievalArgList* list = nullptr;
    const std::string wrong =
        BuildRunArgs(page->instance, names.data(), values.data(), names.size(), &list);
    int rows = -1;
    if (wrong.empty()) rows = RetrieveEntry(page->instance, 0, list);
    FreeRetrievalArgs(page->instance, list);
    if (!wrong.empty()) page->dbError = wrong;
    return rows;
}

// A new page of the report: its own instance, retrieved with the arguments.
std::unique_ptr<WebPage> MakePage(lvWebReport* report, int form, const Pairs& args, std::string* why,
                                  std::string* log = nullptr) {
    auto page = std::make_unique<WebPage>();
    page->report = report;
    page->form = form;
    page->args = args;
    page->link = PageLink(report, form, args);
    page->instance = CompileReport(report, why);
    LXInstance* in = page->instance;
    if (in == nullptr) return nullptr;
    page->context.noUserPrompts = 1;
    page->context.hostData1 = reinterpret_cast<intptr_t>(page.get());
    in->hostContext = &page->context;
    in->flags3 |= lxFlag3NoUserPrompts;
    if (in->tableData == nullptr || RunWindowlessSetup(in) == 0) {
        *why = "the report has no table to show";
        return nullptr;
    }
    // The page is the web control's: paged, with its forms and context.
    in->htmlLx = 1;
    in->notifyCallback = OnWebEvent;
    const EventEnable e = EventEnableOf(evDbError);
    uint32_t masks[3] = {};
    if (e.mask == 1 || e.mask == 2) masks[e.mask] |= e.bit;
    SetEventMasks(in, masks[1], masks[2]);
    auto* gen = static_cast<HTMLGenDefinition*>(EnsureWebSettingsRecord(in, webHTMLGen));
    // Its graphs are images among the page's files.
    WebShowGraphs(in);
    // A report that saves nothing shows its rows without edit controls.
    if (!report->editable && gen != nullptr && gen->runtime != nullptr) gen->runtime->displayOnly = 1;
    // A save finds each changed row by its key and the original values of
    // the columns it changes: a row another page changed or deleted since
    // this one was retrieved is not overwritten.
    if (in->tableData->updateWhere == 0) in->tableData->updateWhere = 2;
    if (!SetSelfLink(page.get(), why)) {
        *why = "the page's address cannot be set: " + *why;
        return nullptr;
    }
    if (!report->database.empty()) {
        if (!SetRunDatabase(in, report->database.c_str(), false, why)) {
            if (why->empty()) *why = "the database cannot be used";
            return nullptr;
        }
        if (RetrievePage(page.get()) < 0) {
            *why = page->dbError.empty() ? "the retrieve failed" : page->dbError;
            if (log != nullptr) *log = page->dbLog;
            return nullptr;
        }
    } else if (LoadStoredRows(in, report->source.data(), report->source.size(), why) < 0) {
        return nullptr;  // a saved-report file's rows that do not read
    }
    return page;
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

// Where a page's side files are found: "/NAME/p/ID/".
std::string PagePrefix(const WebPage* page) { return "/" + page->report->name + "/p/" + page->id + "/"; }

// The report's part of the XHTML form: the page's own text (its scripts,
// style sheet links and forms), then the division the loader fills.
bool XhtmlReport(WebPage* page, WebPageParts* parts, std::u16string* context) {
    LXInstance* in = page->instance;
    if (page->sideFolder.empty()) {
        page->sideFolder = text16::ToUtf8(shTempDirCreate(u"lvweb"));
        if (page->sideFolder.empty()) return false;
    }
    // The files of the previous page that this one does not name go once
    // it is made (a page's script files are written with its first page).
    std::set<std::string> previous;
    previous.swap(page->sideFiles);
    const std::string prefix = PagePrefix(page);
    const std::u16string base = text16::FromUtf8(prefix + "files/");
    XhtmlRunRequest request;
    request.xmlWeb = 1;
    request.callerPlacesFiles = 1;  // in the page's folder, below
    std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& settings) {
        settings.xmlInline = 0;
        settings.hostTransforms = 1;
        settings.PlaceFilesIn(page->sideFolder, base, text16::FromUtf8(page->report->name));
        for (const WebOutputNames& f : settings.files)
            if (!f.url.empty()) page->sideFiles.insert(text16::ToUtf8(f.url.substr(base.size())));
        page->stylesheet = text16::ToUtf8(settings.files[int(WebSideFile::Xslt)].url.substr(base.size()));
        page->data = text16::ToUtf8(settings.files[int(WebSideFile::XmlData)].url.substr(base.size()));
    };
    std::function<void(LXXHTMLAbsPositionRenderer&)> after = [&](LXXHTMLAbsPositionRenderer& renderer) {
        renderer.WriteContext(context);
        const char16_t* control = renderer.Settings()->objectName;
        parts->control = text16::ToUtf8(control != nullptr ? control : u"");
        GatherRows(in, parts);
    };
    std::u16string text;
    WebGraphImageScope graphs(GraphImageFiles(page->sideFolder, prefix + "files/", "graph", &page->sideFiles));
    const bool made = GenerateXHTML(in, request, &text, &prepare, &after);
    for (const std::string& name : previous)
        if (page->sideFiles.count(name) == 0) std::remove((page->sideFolder + "/" + name).c_str());
    if (!made) return false;
    parts->report = text16::ToUtf8(text) + "\n" +
                    XhtmlReportMarkup(prefix + "files/" + page->stylesheet, prefix + "files/" + page->data,
                                      prefix + "transformed", nullptr);
    return true;
}

std::string FormText(int form) { return form == 1 ? "xhtml" : "html"; }

// What a page carries back is signed with the page, its step and form, its
// control, the originals of its rows and the server's text.
std::string PageSignature(const std::string& report, const std::string& id, uint32_t step, const std::string& form,
                          const std::string& control, const std::string& originals, std::u16string_view serverText) {
    return WebSignature({report, id, std::to_string(step), form, control, originals, text16::ToUtf8(serverText)});
}

// While a page is made, the report's child reports read their rows through
// a connection of their own: the report connects by itself for each of its
// operations, and its children retrieve through their root's connection
// while the page is written. Read-only, and closed once the page is made,
// so it holds no lock between pages.
class ChildReportsConnection {
public:
    explicit ChildReportsConnection(WebPage* page) : instance_(page->instance) {
        if (instance_ == nullptr || !instance_->Flag3(lxFlag3NestedReport) || page->report->database.empty()) return;
        std::string why;
        connection_ = OpenRunDatabase(page->report->database.c_str(), true, &why);
        if (connection_ != nullptr && SetTransObject(instance_, connection_) != 1) {
            shDbRelease(connection_);
            connection_ = nullptr;
        }
    }
    ~ChildReportsConnection() {
        if (connection_ == nullptr) return;
        SetTransObject(instance_, nullptr);
        shDbRelease(connection_);
    }
    ChildReportsConnection(const ChildReportsConnection&) = delete;
    ChildReportsConnection& operator=(const ChildReportsConnection&) = delete;

private:
    LXInstance* instance_;
    shTransaction* connection_ = nullptr;
};

// The page as it is now, as the next step of it; the outcome of the last
// post in parts. Empty when no page could be made.
std::string PageText(WebPage* page, WebPageParts parts, WebPagePolicy* policy) {
    LXInstance* in = page->instance;
    parts.name = page->report->name;
    parts.editable = page->report->editable;
    if (!page->dbError.empty()) parts.error = page->dbError;
    page->dbError.clear();
    std::u16string title, body, context;
    std::string why;
    if (!SetSelfLink(page, &why)) return std::string();
    ChildReportsConnection children(page);
    if (page->form == 1) {
        if (!XhtmlReport(page, &parts, &context)) return std::string();
    } else {
        std::function<void(LXHTMLRenderer&)> after = [&](LXHTMLRenderer& renderer) {
            renderer.WriteContext(&context);
            const char16_t* control = renderer.Settings()->objectName;
            parts.control = text16::ToUtf8(control != nullptr ? control : u"");
            GatherRows(in, &parts);
        };
        // The page edits through the report's own controls and posts its
        // own form; its graphs are images among its files (those of its
        // previous step that it does not show again go).
        if (page->sideFolder.empty()) page->sideFolder = text16::ToUtf8(shTempDirCreate(u"lvweb"));
        if (page->sideFolder.empty()) return std::string();
        std::set<std::string> previous;
        previous.swap(page->sideFiles);
        bool made = false;
        {
            WebGraphImageScope graphs(
                GraphImageFiles(page->sideFolder, PagePrefix(page) + "files/", "graph", &page->sideFiles));
            made = GenerateHTMLTable(in, false, false, &title, &body, &after);
        }
        for (const std::string& name : previous)
            if (page->sideFiles.count(name) == 0) std::remove((page->sideFolder + "/" + name).c_str());
        if (!made) return std::string();
        parts.report = text16::ToUtf8(body);
    }
    ++page->step;
    page->shownFirst = parts.firstRow;
    page->shownCount = parts.shownRows;
    parts.originals = WebRowOriginals(in, parts.firstRow, parts.shownRows);
    const std::string signature = PageSignature(page->report->name, page->id, page->step, FormText(page->form),
                                                parts.control, parts.originals, context);
    if (signature.empty()) return std::string();
    parts.signature = page->id + "." + std::to_string(page->step) + "." + signature;
    // The page runs its own scripts only: those it carries get its nonce,
    // and the handlers of its report (the XHTML form's as its browser makes
    // them from the page's files) their digests.
    policy->nonce = NewPolicyNonce();
    if (policy->nonce.empty()) return std::string();
    if (page->form == 1 && !page->stylesheet.empty() && !page->data.empty()) {
        std::string made;
        if (ApplyXsltFiles(page->sideFolder + "/" + page->stylesheet, page->sideFolder + "/" + page->data, &made))
            GatherPageHandlers(made, policy);
    }
    return MarkPageScripts(WebPageText(parts), policy);
}

void AnswerPage(WebPage* page, const WebPageParts& parts, Answer* answer) {
    answer->log = page->dbLog;
    page->dbLog.clear();
    WebPagePolicy policy;
    answer->body = PageText(page, parts, &policy);
    answer->policy = PolicyHeader(policy);
    answer->result = parts.result;
    if (answer->body.empty()) {
        answer->status = 500;
        answer->body = WebNoticePage(page->report->name, "The page could not be made.", page->link);
    }
}

void AnswerNotice(const lvWebReport* report, int status, const std::string& message, const std::string& link,
                  Answer* answer) {
    answer->status = status;
    answer->body = WebNoticePage(report->name, message, link);
}

// The action as the button that posts it reads.
std::string ActionName(std::u16string_view action) {
    const int keyword = FindWebKeyword(action);
    return "\"" + WebActionWords(text16::ToUtf8(keyword >= 0 ? WebKeywordText(keyword) : action)) + "\"";
}

// The words for a post's result.
void DescribeResult(int keyword, int result, const std::u16string& refusal, WebPageParts* parts) {
    parts->result = result;
    parts->outcome = result < 0 ? (result == -5 ? "refused" : "failed") : "done";
    switch (result) {
    case -1:
        parts->message = keyword == webUpdate
                             ? "Nothing was saved: the database refused the changes. When another user changed or "
                               "deleted these rows since this page was made, retrieve to see them as they are now."
                             : "The action failed.";
        return;
    case -2:
        parts->message = "This report has no rows to edit or save here.";
        return;
    case -4:
        parts->message = "The action was stopped by the report's host.";
        return;
    case -5:
        parts->message = !refusal.empty() ? text16::ToUtf8(refusal)
                                          : "The post was refused: its action or context is not one this page "
                                            "makes. Nothing was changed.";
        return;
    case -9:
        parts->message = "The save was stopped before it began. Nothing was saved.";
        return;
    default: break;
    }
    if (result < 0) {
        parts->message = "The action failed (code " + std::to_string(result) + ").";
        return;
    }
    switch (keyword) {
    case webUpdate: parts->message = "Saved."; return;
    case webAppendRow:
    case webInsertRow: parts->message = "Row " + std::to_string(result) + " added: fill it in and save."; return;
    case webDeleteRow: parts->message = "Row deleted from the page: save to delete it from the database."; return;
    case webRetrieve: parts->message = std::to_string(result) + " rows retrieved."; return;
    default: parts->message = "Done."; return;
    }
}

// A post's fields: the action, the context and the signature of one page
// control ("NAME_action", "NAME_context", "NAME_signature").
struct PostFields {
    std::string control, action, context, signature, originals;
    std::string id;
    uint32_t step = 0;
    std::string mac;
};

bool ReadPostFields(const char* const* names, const char* const* values, size_t count, PostFields* f) {
    const std::string suffix = "_signature";
    for (size_t i = 0; i < count; ++i) {
        if (names[i] == nullptr || values[i] == nullptr) continue;
        const std::string field = names[i];
        if (field.size() > suffix.size() && field.compare(field.size() - suffix.size(), suffix.size(), suffix) == 0) {
            f->control = field.substr(0, field.size() - suffix.size());
            f->signature = values[i];
        }
    }
    if (f->control.empty()) return false;
    for (size_t i = 0; i < count; ++i) {
        if (names[i] == nullptr || values[i] == nullptr) continue;
        const std::string field = names[i];
        if (field == f->control + "_action") f->action = values[i];
        if (field == f->control + "_context") f->context = values[i];
        if (field == f->control + "_originals") f->originals = values[i];
    }
    // "ID.STEP.SIGNATURE"
    const size_t a = f->signature.find('.');
    const size_t b = a == std::string::npos ? a : f->signature.find('.', a + 1);
    if (b == std::string::npos) return false;
    f->id = f->signature.substr(0, a);
    const std::string step = f->signature.substr(a + 1, b - a - 1);
    f->mac = f->signature.substr(b + 1);
    if (step.empty() || step.size() > 9 || step.find_first_not_of("0123456789") != std::string::npos) return false;
    f->step = uint32_t(std::stoul(step));
    return !f->id.empty() && f->id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Answers with the form that asks for the arguments when one is missing or
// does not read as its type (then true).
bool AskForArguments(lvWebReport* report, int form, const Pairs& given, Pairs* args, Answer* answer) {
    std::vector<WebArgumentField> fields;
    if (PageArguments(report, given, args, &fields)) return false;
    bool wrong = false;
    for (const WebArgumentField& f : fields) wrong = wrong || !f.problem.empty();
    answer->status = wrong ? 400 : 200;
    answer->body = WebArgumentsPage(report->name, "/" + report->name, FormText(form), fields);
    return true;
}

// A new page kept for the client, or the answer that none could be made.
std::shared_ptr<WebPage> NewPage(lvWebReport* report, int form, const Pairs& args, const std::string& client,
                                 Answer* answer) {
    std::string why;
    std::shared_ptr<WebPage> page = MakePage(report, form, args, &why, &answer->log);
    if (page == nullptr) {
        AnswerNotice(report, 500, "The report's rows could not be retrieved: " + why, "/" + report->name, answer);
        return nullptr;
    }
    // Nobody knows its id before the answer: the call has it alone.
    const std::string id = report->pages.Add(client, page);
    if (id.empty()) {
        AnswerNotice(report, 503, "Too many pages of this server are open; try again in a while.",
                     "/" + report->name, answer);
        return nullptr;
    }
    page->id = id;
    return page;
}

// The form (0 or 1) an address asks for, and its other arguments; false
// when it names another form or an argument the report does not declare.
bool ReadQuery(const lvWebReport* report, const char* const* names, const char* const* values, size_t count,
               int* form, Pairs* args, std::string* why) {
    *form = 0;
    for (size_t i = 0; i < count; ++i) {
        if (names[i] == nullptr) continue;
        const std::string name = names[i], value = values[i] != nullptr ? values[i] : "";
        if (name == "form") {
            if (value == "xhtml") {
                *form = 1;
            } else if (value != "html") {
                *why = "form is html or xhtml";
                return false;
            }
            continue;
        }
        const bool declared = std::any_of(report->declared.begin(), report->declared.end(),
                                          [&](const lvWebReport::Declared& d) { return SameName(d.name, name); });
        if (!declared) {
            *why = "the report declares no retrieval argument '" + name + "'";
            return false;
        }
        args->emplace_back(name, value);
    }
    return true;
}

void Get(lvWebReport* report, const lvWebRequest& r, Answer* answer) {
    int form = 0;
    Pairs given, args;
    std::string why;
    if (!ReadQuery(report, r.queryNames, r.queryValues, r.queryCount, &form, &given, &why)) {
        AnswerNotice(report, 400, "The address is not one of this report's pages: " + why + ".", "/" + report->name,
                     answer);
        return;
    }
    if (AskForArguments(report, form, given, &args, answer)) return;
    const std::shared_ptr<WebPage> page = NewPage(report, form, args, r.client != nullptr ? r.client : "", answer);
    if (page != nullptr) AnswerPage(page.get(), WebPageParts(), answer);
}

// A post whose page ended: a new page retrieved as that one was, with the
// post's changes applied again for the user to post them once more.
void PostToEndedPage(lvWebReport* report, int form, const Pairs& given, const PostFields& f, const WebContext& posted,
                     const lvWebRequest& r, Answer* answer) {
    Pairs args;
    if (AskForArguments(report, form, given, &args, answer)) return;
    // Why it ended: its idle time, or room made for newer pages of its client.
    const std::string ended =
        report->pages.EndedForRoom(f.id)
            ? "This page had ended to make room for newer pages of this report opened from the same address (" +
                  std::to_string(report->pages.Limits().perClient) + " are kept for each)"
            : "This page had ended after " + IdleText(report->pages.Limits().idleMs) + " without use";
    std::shared_ptr<WebPage> page = NewPage(report, form, args, r.client != nullptr ? r.client : "", answer);
    if (page == nullptr) return;
    WebPageParts parts;
    parts.outcome = "expired";
    const std::u16string action = text16::FromUtf8(f.action);
    if (FindWebKeyword(action) == webRetrieve) {
        parts.message = ended + "; it was made again from the database.";
        AnswerPage(page.get(), parts, answer);
        return;
    }
    WebPostRules rules;
    rules.strict = true;
    // The rows it changes must still hold what the ended page showed.
    std::vector<WebRowAction> changes = posted.serverActions;
    changes.insert(changes.end(), posted.clientActions.begin(), posted.clientActions.end());
    const std::u16string context = text16::FromUtf8(f.context);
    const int applied = SameRowOriginals(page->instance, changes, f.originals, &rules.refusal)
                            ? ApplyWebActionRules(page->instance, u"", context.c_str(), &rules)
                            : -5;
    if (applied == 0) {
        parts.message = ended +
                        ", so it was made again from the database with your changes kept. Nothing "
                        "was posted: press " +
                        ActionName(action) + " again to post them.";
    } else {
        // The changes did not fit the rows as they are now: a page of
        // those rows alone.
        report->pages.Remove(page->id);
        page = NewPage(report, form, args, r.client != nullptr ? r.client : "", answer);
        if (page == nullptr) return;
        parts.outcome = "expired-refused";
        parts.message = ended + ", and its changes could not be kept: " + text16::ToUtf8(rules.refusal) +
                        " It was made again from the database.";
    }
    AnswerPage(page.get(), parts, answer);
}

void Post(lvWebReport* report, const lvWebRequest& r, Answer* answer) {
    int form = 0;
    Pairs given;
    std::string why;
    const std::string home = "/" + report->name;
    if (!ReadQuery(report, r.queryNames, r.queryValues, r.queryCount, &form, &given, &why)) {
        AnswerNotice(report, 400, "The address is not one of this report's pages: " + why + ".", home, answer);
        return;
    }
    PostFields f;
    WebContext parsed;
    const bool read = ReadPostFields(r.fieldNames, r.fieldValues, r.fieldCount, &f);
    const std::u16string posted = text16::FromUtf8(f.context);
    if (!read || ParseWebContext(posted, &parsed) != 0) {
        answer->result = -5;
        AnswerNotice(report, 400, "The post was refused: it is not a form of a page of this report. Nothing was "
                                  "changed.",
                     home, answer);
        return;
    }
    // The signature covers the page, its step and what the server wrote.
    const std::u16string_view serverText = std::u16string_view(posted).substr(0, parsed.serverTextLength);
    const std::string expected =
        PageSignature(report->name, f.id, f.step, FormText(form), f.control, f.originals, serverText);
    if (!SameWebSignature(expected, f.mac)) {
        answer->result = -5;
        AnswerNotice(report, 400, "The post was refused: it does not carry the signature of the page it names. "
                                  "Nothing was changed.",
                     home, answer);
        return;
    }
    const std::shared_ptr<WebPage> page = report->pages.Find(f.id);
    if (page == nullptr) {
        PostToEndedPage(report, form, given, f, parsed, r, answer);
        return;
    }
    PageHold hold;
    if (!hold.Take(page.get())) {
        AnswerNotice(report, 503, "This page is still busy with an earlier request; try again in a while.",
                     page->link, answer);
        return;
    }
    WebPageParts parts;
    if (f.step != page->step) {
        parts.result = -5;
        parts.outcome = "stale";
        parts.message = "This page was posted before (from the browser's history, or twice); nothing was changed. "
                        "The page is shown as it is now.";
        AnswerPage(page.get(), parts, answer);
        answer->status = 409;
        return;
    }
    const std::u16string action = text16::FromUtf8(f.action);
    const int keyword = FindWebKeyword(action);
    int result = 0;
    WebPostRules rules;
    rules.strict = true;
    if (keyword == webRetrieve) {
        // Its own arguments, not a prompt.
        result = RetrievePage(page.get());
        if (HTMLGenRuntime* rt = page->instance->htmlGen != nullptr ? page->instance->htmlGen->runtime : nullptr)
            rt->firstRow = 0;
    } else if (!ShownRows(page->instance, parsed.clientActions, f.originals, page->shownFirst, page->shownCount,
                          &rules.refusal) ||
               (keyword == webDeleteRow &&
                !ShownActionRow(page->instance, parsed.clientActions, parsed.postedRow, parsed.currentRow,
                                page->shownFirst, page->shownCount, &rules.refusal))) {
        // A row the page never showed: nothing of the post is applied.
        rules.refusal += u" Nothing was changed.";
        result = -5;
    } else {
        result = ApplyWebActionRules(page->instance, action.c_str(), posted.c_str(), &rules);
    }
    DescribeResult(keyword, result, rules.refusal, &parts);
    AnswerPage(page.get(), parts, answer);
    if (result == -5) answer->status = 400;
}

// "p/ID/files/NAME": a side file of the page's last form (its graph images,
// the XHTML form's scripts, style sheets and data), by its plain name; "p/ID/transformed": that page's report transformed on the server.
bool Resource(lvWebReport* report, const std::string& path, std::string* body, const char** type) {
    if (path.rfind("p/", 0) != 0) return false;
    const size_t slash = path.find('/', 2);
    if (slash == std::string::npos) return false;
    const std::shared_ptr<WebPage> page = report->pages.Find(path.substr(2, slash - 2));
    PageHold hold;
    if (page == nullptr || !hold.Take(page.get()) || page->sideFolder.empty()) return false;
    const std::string rest = path.substr(slash + 1);
    if (rest == "transformed") {
        *type = "text/html; charset=utf-8";
        return !page->stylesheet.empty() && !page->data.empty() &&
               ApplyXsltFiles(page->sideFolder + "/" + page->stylesheet, page->sideFolder + "/" + page->data, body);
    }
    if (rest.rfind("files/", 0) != 0) return false;
    const std::string name = rest.substr(6);
    // Only the files this page's last form wrote.
    if (page->sideFiles.count(name) == 0) return false;
    std::ifstream in(page->sideFolder + "/" + name, std::ios::binary);
    if (!in) return false;
    body->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    *type = ext == ".js"    ? "text/javascript; charset=utf-8"
            : ext == ".css" ? "text/css; charset=utf-8"
            : ext == ".png" ? "image/png"
                            : "application/xml; charset=utf-8";
    return true;
}

// The reports lvWebOpen handed out and lvWebClose has not closed: a
// pointer the library did not hand out is never read or written through.
std::mutex gOpenLock;
std::unordered_set<const lvWebReport*> gOpen;

void Remember(const lvWebReport* report) {
    std::lock_guard<std::mutex> hold(gOpenLock);
    gOpen.insert(report);
}

bool IsOpen(const lvWebReport* report) {
    std::lock_guard<std::mutex> hold(gOpenLock);
    return report != nullptr && gOpen.count(report) != 0;
}

bool Forget(const lvWebReport* report) {
    std::lock_guard<std::mutex> hold(gOpenLock);
    return report != nullptr && gOpen.erase(report) != 0;
}

int Open(const char* source, size_t length, const char* database, const char* name, const char* const* argNames,
         const char* const* argValues, size_t argCount, lvWebReport** out, char* message, size_t capacity,
         int* line, int* column) {
    if (std::string unreadable = CheckRunArgArrays(argNames, argValues, argCount); !unreadable.empty()) {
        CopyOut(unreadable, message, capacity);
        return 1;
    }
    int id = 0;
    LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
    if (instance == nullptr) return id;
    auto report = std::make_unique<lvWebReport>();
    report->probe = instance;
    report->source.assign(source, length);
    report->database = database != nullptr ? database : "";
    report->name = PageName(name);
    report->probeContext.noUserPrompts = 1;
    instance->hostContext = &report->probeContext;
    instance->flags3 |= lxFlag3NoUserPrompts;
    if (instance->tableData == nullptr || RunWindowlessSetup(instance) == 0) {
        CopyOut("the report has no table to show", message, capacity);
        return 1;
    }
    const TableArgumentList& declared = instance->tableData->arguments;
    for (uint16_t a = 0; a < declared.count; ++a) {
        const TableArgument& d = declared.items[a];
        report->declared.push_back({text16::ToUtf8(d.name), text16::ToUtf8(ArgumentTypeText(d.type, d.isList != 0))});
    }
    for (size_t i = 0; i < argCount; ++i) {
        const bool known = std::any_of(report->declared.begin(), report->declared.end(),
                                       [&](const lvWebReport::Declared& d) { return SameName(d.name, argNames[i]); });
        if (known) report->args.emplace_back(argNames[i], argValues[i]);
    }
    char16_t* table = DescribeInstance(instance, u"lorvantine.table.updatetable");
    report->editable = table != nullptr && table[0] != u'?' && table[0] != 0 && HasColumnObjects(instance);
    if (table != nullptr) shPoolFree(instance->pool, table);
    // A value given that does not read as its type is refused now; when
    // every argument is given the rows are retrieved once, so that a report
    // that cannot be served says so at once.
    Pairs args;
    std::vector<WebArgumentField> fields;
    const bool complete = PageArguments(report.get(), Pairs(), &args, &fields);
    for (const WebArgumentField& f : fields) {
        if (f.problem.empty()) continue;
        CopyOut("argument " + f.name + ": " + f.problem, message, capacity);
        return 1;
    }
    if (complete && !report->database.empty()) {
        std::string why;
        if (MakePage(report.get(), 0, args, &why) == nullptr) {
            CopyOut(why, message, capacity);
            return 1;
        }
    }
    *out = report.release();
    Remember(*out);
    return 0;
}

void Take(Answer&& answer, lvWebAnswer* out) {
    out->status = answer.status;
    out->result = answer.result;
    out->type = answer.type;
    out->log = nullptr;
    out->policy = static_cast<char*>(std::malloc(answer.policy.size() + 1));
    if (out->policy != nullptr) std::memcpy(out->policy, answer.policy.c_str(), answer.policy.size() + 1);
    if (!answer.log.empty()) {
        out->log = static_cast<char*>(std::malloc(answer.log.size() + 1));
        if (out->log != nullptr) std::memcpy(out->log, answer.log.c_str(), answer.log.size() + 1);
    }
    out->length = answer.body.size();
    out->body = static_cast<char*>(std::malloc(answer.body.size() + 1));
    if (out->body == nullptr) {
        out->status = 500;
        out->length = 0;
        return;
    }
    std::memcpy(out->body, answer.body.data(), answer.body.size());
    out->body[answer.body.size()] = 0;
}

// The answer of a call whose database work was stopped (past its time, or
// the server stopping): 503, whatever it had made so far.
void AnswerStopped(const lvWebReport* report, const WebCall& call, Answer* answer) {
    const std::string why = report->stopping.load()
                                ? "The server is stopping"
                                : "The request took longer than " + IdleText(call.LimitMs());
    answer->status = 503;
    answer->result = INT32_MIN;
    answer->type = "text/html; charset=utf-8";
    answer->policy = PolicyHeader(WebPagePolicy());
    answer->body = WebNoticePage(report->name, why + ": its database work was stopped. Try again in a while.",
                                 "/" + report->name);
    std::string log = why + " and its statement was stopped";
    log[0] = char(std::tolower(static_cast<unsigned char>(log[0])));
    answer->log = log + (answer->log.empty() ? std::string() : " (" + answer->log + ")");
}

template <typename F>
int Answered(lvWebReport* report, lvWebAnswer* out, F&& make) {
    if (out == nullptr) return -1;
    *out = lvWebAnswer{500, INT32_MIN, nullptr, 0, "text/plain; charset=utf-8", nullptr, nullptr};
    if (!IsOpen(report)) return -1;
    try {
        Answer answer;
        if (report->stopping.load()) {
            AnswerNotice(report, 503, "The server is stopping; try again in a while.", "/" + report->name, &answer);
        } else {
            WebCall call(report);
            make(&answer);
            if (call.Stopped()) AnswerStopped(report, call, &answer);
        }
        Take(std::move(answer), out);
        return 0;
    } catch (...) {
        Answer answer;
        answer.status = 500;
        answer.body = "internal error\n";
        answer.type = "text/plain; charset=utf-8";
        Take(std::move(answer), out);
        return -1;
    }
}

}  // namespace

extern "C" int lvWebOpen(const char* source, size_t length, const char* database, const char* name,
                         const char* const* argNames, const char* const* argValues, size_t argCount,
                         lvWebReport** report, char* message, size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (report == nullptr) return -1;
    *report = nullptr;
    try {
        // What the report warned of while it was read and its rows first
        // retrieved (a drop-down report not found, ...) goes back with it,
        // once; the pages made of it later do not say it again.
        WarningCollector warnings;
        const int rc = Open(source, length, database, name, argNames, argValues, argCount, report, message, capacity,
                            line, column);
        if (rc == 0) CopyOut(warnings.Text(), message, capacity);
        return rc;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvWebDeclares(const lvWebReport* report, const char* name) {
    if (!IsOpen(report) || name == nullptr) return 0;
    return std::any_of(report->declared.begin(), report->declared.end(),
                       [&](const lvWebReport::Declared& d) { return SameName(d.name, name); })
               ? 1
               : 0;
}

extern "C" int lvWebGet(lvWebReport* report, const lvWebRequest* request, lvWebAnswer* answer) {
    return Answered(report, answer, [&](Answer* a) {
        if (request != nullptr) Get(report, *request, a);
    });
}

extern "C" int lvWebPost(lvWebReport* report, const lvWebRequest* request, lvWebAnswer* answer) {
    return Answered(report, answer, [&](Answer* a) {
        if (request != nullptr) Post(report, *request, a);
    });
}

extern "C" int lvWebFile(lvWebReport* report, const char* path, lvWebAnswer* answer) {
    return Answered(report, answer, [&](Answer* a) {
        const char* type = nullptr;
        if (path != nullptr && Resource(report, path, &a->body, &type)) {
            a->type = type;
            return;
        }
        a->status = 404;
        a->body = "no such file\n";
        a->type = "text/plain; charset=utf-8";
    });
}

extern "C" void lvWebAnswerFree(lvWebAnswer* answer) {
    if (answer == nullptr) return;
    std::free(answer->body);
    std::free(answer->log);
    std::free(answer->policy);
    answer->body = nullptr;
    answer->log = nullptr;
    answer->policy = nullptr;
    answer->length = 0;
}

extern "C" void lvWebSetDeadline(lvWebReport* report, unsigned milliseconds) {
    if (IsOpen(report)) report->deadlineMs.store(uint32_t(milliseconds));
}

extern "C" void lvWebStop(lvWebReport* report) {
    if (IsOpen(report)) report->stopping.store(true);
}

extern "C" const char* lvWebName(const lvWebReport* report) { return IsOpen(report) ? report->name.c_str() : ""; }

extern "C" size_t lvWebPageCount(const lvWebReport* report) { return IsOpen(report) ? report->pages.Count() : 0; }

extern "C" void lvWebClose(lvWebReport* report) {
    if (!Forget(report)) return;
    try {
        delete report;
    } catch (...) {
    }
}

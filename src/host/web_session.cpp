// The web host's report: one report kept retrieved across requests, its
// page (the report's HTML with the host's form and row editor around it)
// and the posted form applied to it. The text the server writes into the
// page's context is signed with HMAC-SHA256 under a per-server secret, and
// a post whose server text does not carry our signature is refused.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/nested_items.h"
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
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "web/html_generate.h"
#include "web/html_renderer.h"
#include "web/web_actions.h"

struct lvWebReport {
    LXHostContext context{};
    LXInstance* instance = nullptr;
    std::string name;         // the page's object name
    std::string dbError;      // the last database error the report raised
    // Signatures of the pages handed out and not yet posted back, oldest
    // first: each page's post is taken once, so a page posted again (from
    // the browser's history) cannot repeat its changes.
    std::deque<std::string> outstanding;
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

void Close(lvWebReport* report) {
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
    if (database != nullptr) {
        std::string why;
        if (!SetRunDatabase(instance, database, false, &why)) return fail(why.empty() ? "the database cannot be used" : why);
        if (RetrieveEntry(instance, 0, nullptr) < 0)
            return fail(report->dbError.empty() ? "the retrieve failed" : report->dbError);
    }
    *out = report;
    return 0;
}

std::string Page(lvWebReport* report, int result) {
    LXInstance* in = report->instance;
    WebPageParts parts;
    parts.name = report->name;
    parts.result = result;
    parts.error = report->dbError;
    report->dbError.clear();
    std::u16string title, body, context;
    std::function<void(LXHTMLRenderer&)> after = [&](LXHTMLRenderer& renderer) {
        renderer.WriteContext(&context);
        TableData* t = in->tableData;
        HTMLGenRuntime* rt = in->htmlGen != nullptr ? in->htmlGen->runtime : nullptr;
        const int32_t rows = t != nullptr ? GetRowCount(t, bufferPrimary) : 0;
        const int32_t first = rt != nullptr ? std::clamp(rt->firstRow, 0, std::max(rows, 0)) : 0;
        const int64_t size = rt != nullptr && rt->pageRows > 0 ? int64_t(rt->pageRows) * RowsAcrossOf(in) : rows;
        const int32_t end = int32_t(std::min<int64_t>(int64_t(first) + size, rows));
        parts.firstRow = first;
        parts.rowCount = rows;
        for (int c = 1; t != nullptr && c < t->slotCount; ++c) {
            const ColumnDesc& d = t->columns[c];
            parts.columns.push_back(text16::ToUtf8(d.name != nullptr ? d.name : u""));
        }
        for (int32_t r = first; r < end; ++r) {
            WebPageRow row;
            row.index = r;
            std::u16string keys;
            renderer.WriteRowKeyValues(&keys, bufferPrimary, r);
            row.keys = text16::ToUtf8(keys);
            for (int c = 1; c < t->slotCount; ++c) {
                std::u16string text;
                int isNull = 0;
                NestedIsItemNull(in, r + 1, c, bufferPrimary, 0, &isNull);
                if (!isNull) NestedGetItemString(in, r + 1, c, bufferPrimary, 0, &text);
                row.values.push_back(isNull ? std::optional<std::string>() : text16::ToUtf8(text));
            }
            parts.rows.push_back(std::move(row));
        }
    };
    // The page edits through the host's row editor: the report is shown as
    // text, not as a second set of controls that would not be posted.
    if (!GenerateHTMLTable(in, true, false, &title, &body, &after)) return std::string();
    parts.report = text16::ToUtf8(body);
    parts.context = text16::ToUtf8(context);
    parts.signature = Signature(report->name, context);
    if (!parts.signature.empty()) {
        report->outstanding.push_back(parts.signature);
        if (report->outstanding.size() > kOutstandingPages) report->outstanding.pop_front();
    }
    return WebPageText(parts);
}

int Post(lvWebReport* report, const char* const* names, const char* const* values, size_t count) {
    const std::string prefix = report->name + "_";
    const char* action = nullptr;
    const char* context = nullptr;
    const char* signature = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (names[i] == nullptr || values[i] == nullptr) continue;
        const std::string field = names[i];
        if (field == prefix + "action") action = values[i];
        if (field == prefix + "context") context = values[i];
        if (field == prefix + "signature") signature = values[i];
    }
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

extern "C" char* lvWebPage(lvWebReport* report, int result) {
    if (report == nullptr) return nullptr;
    try {
        const std::string page = Page(report, result);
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

extern "C" const char* lvWebName(const lvWebReport* report) { return report != nullptr ? report->name.c_str() : ""; }

extern "C" void lvWebFree(char* text) { std::free(text); }

extern "C" void lvWebClose(lvWebReport* report) {
    if (report == nullptr) return;
    try {
        Close(report);
    } catch (...) {
    }
}

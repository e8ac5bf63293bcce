#include "host/host_api.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "definition/report_syntax.h"

#include <vector>

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/item_text.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "host/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"

#include "host/compile.h"
#include "host/control_window.h"
#include "host/source_text.h"
#include "platform/shr/messages.h"
#include "platform/shr/text16.h"

namespace {

void CopyOut(const std::string& text, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) {
        return;
    }
    // Cut on a character boundary.
    size_t n = text.size() < capacity ? text.size() : capacity - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

extern "C" const char* lvLibraryVersion() {
    return LV_VERSION;
}

namespace {

// Compiles UTF-8 source; the instance, or null with the refusal filled in
// (id, message, position). id -1: the engine could not run.
LXInstance* CompileUtf8(const char* source, size_t length, char* message, size_t capacity, int* id,
                        int* line, int* column) {
    CopyOut(std::string(), message, capacity);
    int32_t l = 0;
    int32_t c = 0;
    SourceText decoded = DecodeSourceBytes(std::string_view(source != nullptr ? source : "", source ? length : 0));
    const std::u16string& text = decoded.text;
    if (decoded.nulLine != 0) {
        // The compiler would stop at the NUL and drop the text after it.
        *id = 93;
        if (line != nullptr) *line = decoded.nulLine;
        if (column != nullptr) *column = decoded.nulColumn;
        CopyOut(text16::ToUtf8(shFormatMessage(93, {decoded.nulLine, decoded.nulColumn})), message, capacity);
        return nullptr;
    }
    char16_t error[lxErrorTextCapacity] = {};
    int32_t messageId = 0;
    LXInstance* instance = CompileReport(text.c_str(), error, nullptr, &messageId, &l, &c);
    *id = 0;
    if (line != nullptr) *line = l;
    if (column != nullptr) *column = c;
    if (instance != nullptr) {
        return instance;
    }
    if (messageId == 0) {
        if (!text.empty() && text[0] != 0) {
            CopyOut("out of memory", message, capacity);
            *id = -1;
            return nullptr;
        }
        // The engine refuses an empty source silently; say why here.
        *id = 104;
        if (line != nullptr) *line = 1;
        if (column != nullptr) *column = 1;
        CopyOut(text16::ToUtf8(shFormatMessage(104)), message, capacity);
        return nullptr;
    }
    CopyOut(text16::ToUtf8(error), message, capacity);
    *id = messageId;
    return nullptr;
}

}  // namespace

extern "C" int lvCheckSourceAt(const char* source, size_t length, char* message, size_t capacity, int* line,
                               int* column) {
    try {
        int id = 0;
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        if (instance != nullptr) {
            lxDestroyInstance(instance);
        }
        return id;
    } catch (...) {
        CopyOut("internal error", message, capacity);
        return -1;
    }
}

extern "C" int lvCheckSource(const char* source, size_t length, char* message, size_t capacity) {
    return lvCheckSourceAt(source, length, message, capacity, nullptr, nullptr);
}

extern "C" int lvSyntaxSource(const char* source, size_t length, char** text, char* message, size_t capacity,
                              int* line, int* column) {
    if (text != nullptr) {
        *text = nullptr;
    }
    try {
        int id = 0;
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        if (instance == nullptr) {
            return id;
        }
        std::string written = text16::ToUtf8(WriteReportSyntax(instance));
        lxDestroyInstance(instance);
        if (text != nullptr) {
            *text = static_cast<char*>(std::malloc(written.size() + 1));
            if (*text == nullptr) {
                CopyOut("out of memory", message, capacity);
                return -1;
            }
            std::memcpy(*text, written.c_str(), written.size() + 1);
        }
        return 0;
    } catch (...) {
        CopyOut("internal error", message, capacity);
        return -1;
    }
}

extern "C" void lvFreeText(char* text) {
    std::free(text);
}

namespace {

// The host context of a command-line run: no prompts, and the text of the
// last database error event.
struct RunContext : LXHostContext {
    std::u16string error;
};

LXInstance* gRunInstance = nullptr;

LRESULT OnRunEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext* context) {
    uint16_t code = uint16_t(wParam >> 16);
    if (code == evDbError && gRunInstance != nullptr) {
        auto* run = static_cast<RunContext*>(context);
        const auto* text = reinterpret_cast<const char16_t*>(gRunInstance->eventArgs.words[1]);
        run->error = text != nullptr ? text : u"";
        SetActionCode(gRunInstance, 1);  // the run reports it: no message box
    }
    return 0;
}

// One value of a declared argument from its text; false when it does not
// read as that type.
bool ParseArgValue(shPool* pool, uint16_t type, std::u16string_view text, void** out) {
    *out = nullptr;
    std::u16string s(text);
    switch (type) {
    case argString:
        *out = shPoolStrDup(pool, s);
        return *out != nullptr;
    case argNumber: {
        size_t end = 0;
        shNumberTextNormalize(s.data());  // the locale decimal separator reads as "."
        double v = text16::ToDouble(s, &end);
        if (s.empty() || end != s.size()) return false;
        auto* p = static_cast<double*>(shPoolAlloc(pool, sizeof(double)));
        if (p == nullptr) return false;
        *p = v;
        *out = p;
        return true;
    }
    case argDateTime:
    case argDate:
    case argTime: {
        shDateTime d;
        int kind = type == argDateTime ? shDateKindDateTime : type == argDate ? shDateKindDate : shDateKindTime;
        if (shParseDateTime(&d, s.c_str(), kind) != 0) return false;
        auto* p = static_cast<shDateTime*>(shPoolAlloc(pool, sizeof d));
        if (p == nullptr) return false;
        *p = d;
        *out = p;
        return true;
    }
    case argDecimal: {
        shNumberTextNormalize(s.data());
        shDecimal d;
        if (shDecimalFromText(&d, s.c_str()) != shDecimalOk) return false;
        auto* p = static_cast<shDecimal*>(shPoolAlloc(pool, sizeof d));
        if (p == nullptr) return false;
        *p = d;
        *out = p;
        return true;
    }
    default:
        return false;
    }
}

// The argument list for the declared arguments from NAME=VALUE pairs; an
// empty text on success, else what is wrong.
std::string BuildRunArgs(LXInstance* instance, const char* const* names, const char* const* values, size_t count,
                         RetrievalArgList** out) {
    *out = nullptr;
    const TableArgumentList& declared = instance->tableData->arguments;
    for (size_t i = 0; i < count; ++i) {
        bool known = false;
        for (uint16_t a = 0; a < declared.count; ++a) {
            known = known || text16::EqualNoCase(text16::FromUtf8(names[i]), declared.items[a].name);
        }
        if (!known) return std::string("the report declares no retrieval argument '") + names[i] + "'";
    }
    if (declared.count == 0) return std::string();
    shPool* pool = instance->pool;
    auto* list = static_cast<RetrievalArgList*>(shPoolAllocZero(pool, sizeof(RetrievalArgList)));
    if (list == nullptr) return "out of memory";
    list->items = static_cast<RetrievalArg*>(shPoolAllocZero(pool, sizeof(RetrievalArg) * declared.count));
    if (list->items == nullptr) return "out of memory";
    *out = list;
    for (uint16_t a = 0; a < declared.count; ++a) {
        const TableArgument& d = declared.items[a];
        const char* value = nullptr;
        for (size_t i = 0; i < count; ++i) {
            if (text16::EqualNoCase(text16::FromUtf8(names[i]), d.name)) value = values[i];
        }
        std::string name = text16::ToUtf8(d.name);
        if (value == nullptr) return "missing --arg " + name + "=VALUE";
        RetrievalArg& arg = list->items[a];
        list->count = int16_t(a + 1);
        arg.type = uint8_t(d.type);
        arg.count = -1;
        std::u16string text = text16::FromUtf8(value);
        if (d.isList == 0) {
            if (!ParseArgValue(pool, d.type, text, &arg.value)) return "argument " + name + ": '" + value + "' is not a valid value";
            continue;
        }
        std::vector<std::u16string> parts;
        size_t start = 0;
        // List elements are separated by commas, or by blanks where the comma
        // is the decimal separator.
        const char16_t separator = shGetDecimalSeparator() == u',' ? u' ' : u',';
        for (;;) {
            size_t comma = text.find(separator, start);
            parts.push_back(text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
            if (comma == std::u16string::npos) break;
            start = comma + 1;
        }
        auto** elements = static_cast<void**>(shPoolAllocZero(pool, sizeof(void*) * (parts.size() + 1)));
        if (elements == nullptr) return "out of memory";
        arg.value = elements;
        arg.count = int16_t(parts.size());
        for (size_t k = 0; k < parts.size(); ++k) {
            if (!ParseArgValue(pool, d.type, parts[k], &elements[k])) {
                return "argument " + name + ": '" + text16::ToUtf8(parts[k]) + "' is not a valid value";
            }
        }
    }
    return std::string();
}

char* MallocText(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int RunReport(const char* source, size_t length, const char* databasePath, const char* const* argNames,
              const char* const* argValues, size_t argCount, char** rows, char* message, size_t capacity) {
    int id = 0;
    LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, nullptr, nullptr);
    if (instance == nullptr) return id;
    RunContext context{};
    context.noUserPrompts = 1;
    instance->hostContext = &context;
    instance->flags3 |= lxFlag3NoUserPrompts;
    struct Destroy {
        LXInstance* instance;
        ~Destroy() {
            gRunInstance = nullptr;
            DestroyRuntime(instance);
        }
    } destroy{instance};
    if (instance->tableData == nullptr || RunWindowlessSetup(instance) == 0) {
        CopyOut("the report has no table to retrieve", message, capacity);
        return 1;
    }
    RetrievalArgList* args = nullptr;
    std::string wrong = BuildRunArgs(instance, argNames, argValues, argCount, &args);
    if (!wrong.empty()) {
        FreeRetrievalArgs(instance, args);
        CopyOut(wrong, message, capacity);
        return 1;
    }
    // The report connects by itself: "postgresql:CONNINFO" names a server by
    // its libpq connection text, anything else is an SQLite database file.
    std::u16string path = text16::FromUtf8(databasePath != nullptr ? databasePath : "");
    const char16_t* dbms = u"SQLite";
    if (path.starts_with(u"postgresql:")) {
        dbms = u"PostgreSQL";
        path.erase(0, 11);
    }
    const char16_t* params[8] = {dbms, u"", u"", u"", path.c_str(), u"", u"", u""};
    for (int i = 0; i < 8; ++i) SetTransParam(instance, i + 1, params[i]);
    instance->notifyCallback = OnRunEvent;
    gRunInstance = instance;
    SetEventMasks(instance, 0x20000000u, 0);  // the database error event only
    int n = RetrieveEntry(instance, 0, args);
    FreeRetrievalArgs(instance, args);
    if (n < 0) {
        std::string text = context.error.empty() ? std::string("the retrieve failed") : text16::ToUtf8(context.error);
        for (char& c : text) {
            if (c == '\r') c = ' ';
        }
        // "Cannot connect!  \n  reason" reads better on one line.
        std::string flat;
        for (char c : text) {
            if (c == '\n') {
                while (!flat.empty() && flat.back() == ' ') flat.pop_back();
                flat += ' ';
            } else if (!(c == ' ' && !flat.empty() && flat.back() == ' ')) {
                flat += c;
            }
        }
        CopyOut(flat, message, capacity);
        return 1;
    }
    TableData* table = instance->tableData;
    std::u16string out;
    for (int32_t r = 0; r < GetRowCount(table, bufferPrimary); ++r) {
        for (int c = 1; c < table->slotCount; ++c) {
            if (c > 1) out.push_back(u'\t');
            out += GetItemDisplayText(instance, bufferPrimary, r, c);
        }
        out.push_back(u'\n');
    }
    if (rows != nullptr) {
        *rows = MallocText(text16::ToUtf8(out));
        if (*rows == nullptr) {
            CopyOut("out of memory", message, capacity);
            return -1;
        }
    }
    return 0;
}

}  // namespace

extern "C" int lvRunReport(const char* source, size_t length, const char* databasePath, const char* const* argNames,
                           const char* const* argValues, size_t argCount, char** rows, char* message,
                           size_t capacity) {
    if (rows != nullptr) *rows = nullptr;
    try {
        return RunReport(source, length, databasePath, argNames, argValues, argCount, rows, message, capacity);
    } catch (...) {
        CopyOut("internal error", message, capacity);
        return -1;
    }
}

// The entries of liblorvantine.so that serve the command-line host: version,
// compile check and the written-back source (the run entry lives in
// run_report.cpp).
#include "host/entry_failure.h"
#include "host/host_api.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "definition/report_syntax.h"
#include "definition/compile_report.h"
#include "definition/uncompiled_values.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "host/host_warnings.h"
#include "host/shutdown.h"
#include "host/source_text.h"
#include "host/stored_report.h"
#include "host/utf8_source.h"
#include "platform/shr/files.h"
#include "platform/shr/messages.h"
#include "platform/shr/progress.h"
#include "platform/shr/text16.h"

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

std::string SavedReportTooLarge() {
    static_assert(shMaxStoredReportBytes == LV_MAX_STORED_REPORT_BYTES);
    return "the saved report would be larger than 2 GiB (2,147,483,647 bytes), the most a saved-report file holds; "
           "nothing was written";
}

std::string WriteFailure(const std::string& path, const std::string& otherwise) {
    const int error = shFileLastError();
    if (error != 0) return "cannot write '" + path + "': " + std::strerror(error);
    return otherwise + " ('" + path + "')";
}

namespace {

struct ProgressTarget {
    lvProgressReporter report = nullptr;
    void* context = nullptr;
} gProgressTarget;

void PassProgress(void* target, const char* what, int64_t done, int64_t total) {
    auto* t = static_cast<ProgressTarget*>(target);
    t->report(t->context, what, static_cast<long long>(done), static_cast<long long>(total));
}

}  // namespace

extern "C" void lvSetProgressReporter(lvProgressReporter report, void* context) {
    gProgressTarget = {report, context};
    shProgressSetReporter(report != nullptr ? PassProgress : nullptr, &gProgressTarget);
}

extern "C" const char* lvLibraryVersion() {
    return LV_VERSION;
}

namespace {

// A value as report source writes it between its quotes.
std::string AsWritten(const std::u16string& value) {
    std::u16string out;
    for (char16_t c : value) {
        switch (c) {
        case u'\t': out += u"~t"; break;
        case u'\n': out += u"~n"; break;
        case u'\r': out += u"~r"; break;
        case u'"': out += u"~\""; break;
        case u'~': out += u"~~"; break;
        default: out += c;
        }
    }
    return text16::ToUtf8(out);
}

// A value that compiles to a constant although it was meant as an
// expression (a misspelt column in a filter, a computed field or a group's
// columns, a sort key naming no column) refuses the report, with its place
// and the reason, as the compiler's own refusals say them.
int RefuseUncompiled(const UncompiledValue& value, char* message, size_t capacity, int* line, int* column) {
    std::string text;
    if (value.line > 0)
        text = "Line " + std::to_string(value.line) + "  Column " + std::to_string(value.column) + ": ";
    text += "the value \"" + AsWritten(value.text) + "\" does not compile";
    if (!value.message.empty()) text += ": " + text16::ToUtf8(value.message);
    if (value.splitValue && value.text.find(u'\t') == std::u16string::npos)
        text += " An expression in this attribute follows its constant value and \"~t\", as in \"0~t" +
                AsWritten(value.text) + "\".";
    CopyOut(text, message, capacity);
    if (line != nullptr) *line = value.line;
    if (column != nullptr) *column = value.column;
    return value.messageId != 0 ? value.messageId : 8;
}

}  // namespace

LXInstance* CompileUtf8(const char* source, size_t length, char* message, size_t capacity, int* id,
                        int* line, int* column) {
    CopyOut(std::string(), message, capacity);
    if (IsStoredReport(source, source != nullptr ? length : 0)) {
        std::string why;
        LXInstance* stored = LoadStoredReport(source, length, &why);
        *id = stored != nullptr ? 0 : -1;
        if (line != nullptr) *line = 0;
        if (column != nullptr) *column = 0;
        if (stored == nullptr) CopyOut(why, message, capacity);
        return stored;
    }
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
    if (decoded.badLine != 0) {
        // A replacement character would silently change a name or a text.
        *id = 93;
        if (line != nullptr) *line = decoded.badLine;
        if (column != nullptr) *column = decoded.badColumn;
        char text[128];
        std::snprintf(text, sizeof text, "Line %d  Column %d: the byte 0x%02X is not UTF-8 text.",
                      int(decoded.badLine), int(decoded.badColumn), unsigned(decoded.badByte));
        CopyOut(text, message, capacity);
        return nullptr;
    }
    char16_t error[lxErrorTextCapacity] = {};
    int32_t messageId = 0;
    UncompiledValue uncompiled;
    LXInstance* instance = CompileReport(text.c_str(), error, nullptr, &messageId, &l, &c, &uncompiled);
    *id = 0;
    if (line != nullptr) *line = l;
    if (column != nullptr) *column = c;
    if (instance != nullptr && !uncompiled.text.empty()) {
        lxDestroyInstance(instance);
        *id = RefuseUncompiled(uncompiled, message, capacity, line, column);
        return nullptr;
    }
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

extern "C" int lvCheckSourceAt(const char* source, size_t length, char* message, size_t capacity, int* line,
                               int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    try {
        int id = 0;
        WarningCollector warnings;
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        if (instance != nullptr) {
            // Made ready as a run makes it (no rows retrieved), so that what
            // the report names beside itself, such as the report of a
            // drop-down report column, is looked for and warned of alike.
            if (instance->tableData != nullptr) RunWindowlessSetup(instance);
            lxDestroyInstance(instance);
        }
        if (id == 0) CopyOut(warnings.Text(), message, capacity);
        return id;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvCheckSource(const char* source, size_t length, char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return lvCheckSourceAt(source, length, message, capacity, nullptr, nullptr);
}

extern "C" int lvSyntaxSource(const char* source, size_t length, char** text, char* message, size_t capacity,
                              int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return lvSyntaxSourceModified(source, length, nullptr, 0, text, message, capacity, line, column);
}

extern "C" void lvFreeText(char* text) {
    std::free(text);
}


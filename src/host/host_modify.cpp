/*
 * Applies Modify texts to a compiled instance, answers Describe requests on it, and joins compile,
 * modify and write-back into one exported entry. The two helpers work on an instance their caller
 * owns and let exceptions pass; lvSyntaxSourceModified creates and destroys its own instance and
 * turns exceptions into an EntryFailure code. Texts the engine returns belong to the instance's
 * pool, so they are converted to UTF-8 and given back before the instance goes.
 */
#include "host/entry_failure.h"
#include "host/host_modify.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "definition/report_syntax.h"
#include "control/control_window.h"
#include "definition/describe_entry.h"
#include "host/host_api.h"
#include "core/instance.h"
#include "host/shutdown.h"
#include "host/utf8_source.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

int ApplyHostModifies(LXInstance* instance, const char* const* modifies, size_t count, char* message,
                      size_t capacity, int* line, int* column) {
    for (size_t i = 0; modifies != nullptr && i < count; ++i) {
        // A null entry counts as an empty text. Changes made by earlier entries stay in the
        // instance when a later one is refused.
        std::u16string text = text16::FromUtf8(modifies[i] != nullptr ? modifies[i] : "");
        char16_t* error = ModifyInstance(instance, text.c_str());
        if (error == nullptr) continue;
        std::string why = text16::ToUtf8(error);
        shPoolFree(instance->pool, error);
        int l = 0;
        int c = 0;
        std::sscanf(why.c_str(), "Line %d Column %d", &l, &c);
        if (line != nullptr) *line = l;
        if (column != nullptr) *column = c;
        CopyOut(why, message, capacity);
        return lvModifyRefused;
    }
    return 0;
}

int HostDescribe(LXInstance* instance, const char* const* requests, size_t count, char** answer, char* message,
                 size_t capacity) {
    std::string joined;
    // A blank goes before each entry but the first, even around a null one: "a", null, "b" become
    // "a", two blanks, "b".
    for (size_t i = 0; requests != nullptr && i < count; ++i)
        joined += (i > 0 ? " " : "") + std::string(requests[i] != nullptr ? requests[i] : "");
    std::u16string request = text16::FromUtf8(joined);
    int status = 0;
    char16_t* text = DescribeInstanceEx(instance, request.c_str(), &status, nullptr, nullptr);
    if (text == nullptr) {
        CopyOut("out of memory", message, capacity);
        return -1;
    }
    std::string out = text16::ToUtf8(text);
    shPoolFree(instance->pool, text);
    if (answer != nullptr) {
        *answer = static_cast<char*>(std::malloc(out.size() + 1));
        if (*answer == nullptr) {
            CopyOut("out of memory", message, capacity);
            return -1;
        }
        std::memcpy(*answer, out.c_str(), out.size() + 1);
    }
    // The answer is delivered even when a request was refused; the status adds only the message
    // and the result 1.
    if (status != 0) CopyOut("a request was refused", message, capacity);
    return status != 0 ? 1 : 0;
}

extern "C" int lvSyntaxSourceModified(const char* source, size_t length, const char* const* modifies,
                                      size_t modifyCount, char** text, char* message, size_t capacity, int* line,
                                      int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (text != nullptr) *text = nullptr;
    try {
        int id = 0;
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        if (instance == nullptr) return id;
        id = ApplyHostModifies(instance, modifies, modifyCount, message, capacity, line, column);
        // The source must be written before the instance is destroyed, and only when every Modify
        // text was accepted.
        std::string written = id == 0 ? text16::ToUtf8(WriteReportSyntax(instance)) : std::string();
        lxDestroyInstance(instance);
        if (id != 0) return id;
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
        return EntryFailure(message, capacity);
    }
}

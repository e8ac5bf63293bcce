#include "host/run_args.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "data/arg_prompt.h"
#include "data/select.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/services.h"
#include "platform/shr/text16.h"
#include "lorvantine.h"

namespace {

// The prompt every run uses for missing arguments: process-wide, so it is
// set and read under a lock, and each run takes the pair once as it starts.
struct ArgPrompt {
    lvArgumentPrompt prompt = nullptr;
    void* context = nullptr;
};
std::mutex gPromptLock;
ArgPrompt gPrompt;

ArgPrompt InstalledPrompt() {
    std::lock_guard<std::mutex> hold(gPromptLock);
    return gPrompt;
}

// Asks for argument index until its text converts (an empty answer is a
// null value, as an empty edit of the dialog is); false when the prompt
// gives no answer.
bool PromptArgument(const ArgPrompt& ask, LXInstance* instance, RetrievalArgList* list, uint16_t index) {
    const TableArgument& d = instance->tableData->arguments.items[index];
    std::string name = text16::ToUtf8(d.name);
    std::string type = text16::ToUtf8(ArgumentTypeText(d.type, d.isList != 0));
    std::string complaint;
    char answer[4096];
    for (int tries = 0; tries < 100; ++tries) {
        answer[0] = 0;
        shHostCallScope host;
        if (ask.prompt(ask.context, name.c_str(), type.c_str(), complaint.empty() ? nullptr : complaint.c_str(),
                    answer, sizeof answer) != 1)
            return false;
        answer[sizeof answer - 1] = 0;
        std::u16string text = text16::FromUtf8(answer);
        if (!ConvertArgumentText(instance, list, index, text.c_str())) return false;
        if (text.empty() || ArgumentHasValue(list->items[index])) return true;
        complaint = "'" + std::string(answer) + "' is not a valid " + type;
    }
    return false;
}

// The text of a value (in the neutral number form) as the declared type.
bool ParseArgText(shPool* pool, uint16_t type, std::u16string& s, void** out) {
    switch (type) {
    case argString:
        *out = shPoolStrDup(pool, s);
        return *out != nullptr;
    case argNumber: {
        size_t end = 0;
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
        if (shParseDateTime(&d, s.c_str(), kind) != 0) {
            // A plain date fills a datetime argument as midnight, as
            // date-only text fills a datetime column.
            if (type != argDateTime || shParseDateTime(&d, s.c_str(), shDateKindDate) != 0) return false;
            d.hour = d.minute = d.second = 0;
            d.fraction = 0;
        }
        auto* p = static_cast<shDateTime*>(shPoolAlloc(pool, sizeof d));
        if (p == nullptr) return false;
        *p = d;
        *out = p;
        return true;
    }
    case argDecimal: {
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

// What ParseArgValue found wrong with a text.
enum class ArgFault { none, invalid, ambiguous };

// One value of a declared argument from its text: numbers in the locale's
// form (a text that reads as two numbers under it is refused as ambiguous),
// dates in ISO form or the short date pattern's order and separator.
ArgFault ParseArgValue(shPool* pool, uint16_t type, std::u16string_view text, void** out) {
    *out = nullptr;
    std::u16string s(text);
    if (type == argNumber || type == argDecimal) {
        if (shNumberTextFromLocale(s.data()) == shNumberTextAmbiguous) return ArgFault::ambiguous;
        s.resize(std::char_traits<char16_t>::length(s.c_str()));  // group separators went
    }
    return ParseArgText(pool, type, s, out) ? ArgFault::none : ArgFault::invalid;
}

// The complaint about the text of argument name, empty when it read.
std::string ArgComplaint(ArgFault fault, const std::string& name, const std::string& text) {
    if (fault == ArgFault::none) return std::string();
    if (fault == ArgFault::invalid) return "argument " + name + ": '" + text + "' is not a valid value";
    // Both readings, as the user would write each unambiguously.
    std::string decimal = text16::ToUtf8(std::u16string(1, shGetDecimalSeparator()));
    std::string whole, fraction;
    for (char c : text) {
        if (c != '.') whole += c;
        if (c == '.') fraction += decimal;
        else fraction += c;
    }
    return "argument " + name + ": '" + text + "' is ambiguous where '" + decimal + "' is the decimal separator: write " +
           whole + " or " + fraction;
}

// The declared argument's value into arg (a list's values separated by
// commas, or by blanks where the comma is the decimal separator); an empty
// text, else what is wrong. Values already converted stay in arg.
std::string ConvertArg(shPool* pool, const TableArgument& d, const char* value, RetrievalArg* out) {
    RetrievalArg& arg = *out;
    const std::string name = text16::ToUtf8(d.name);
    arg.type = uint8_t(d.type);
    arg.count = -1;
    std::u16string text = text16::FromUtf8(value);
    if (d.isList == 0) {
        return ArgComplaint(ParseArgValue(pool, d.type, text, &arg.value), name, value);
    }
    std::vector<std::u16string> parts;
    size_t start = 0;
    const char16_t separator = shGetDecimalSeparator() == u',' ? u' ' : u',';
    for (;;) {
        size_t comma = text.find(separator, start);
        parts.push_back(text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
        if (comma == std::u16string::npos) break;
        start = comma + 1;
    }
    // The list's element count is a 16-bit number.
    if (parts.size() > size_t(kMaxListValues)) {
        return "argument " + name + ": a list takes at most " + std::to_string(kMaxListValues) + " values, not " +
               std::to_string(parts.size());
    }
    auto** elements = static_cast<void**>(shPoolAllocZero(pool, sizeof(void*) * (parts.size() + 1)));
    if (elements == nullptr) return "out of memory";
    arg.value = elements;
    arg.count = int16_t(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string wrong = ArgComplaint(ParseArgValue(pool, d.type, parts[k], &elements[k]), name,
                                         text16::ToUtf8(parts[k]));
        if (!wrong.empty()) return wrong;
    }
    return std::string();
}

}  // namespace

std::string CheckTextArray(const char* const* texts, size_t count, const char* what) {
    if (count == 0) return std::string();
    if (texts == nullptr) return std::string("no ") + what + " for a count of " + std::to_string(count);
    for (size_t i = 0; i < count; ++i) {
        if (texts[i] == nullptr) return std::string("no text for ") + what + " " + std::to_string(i + 1);
    }
    return std::string();
}

std::string CheckRunArgArrays(const char* const* names, const char* const* values, size_t count) {
    std::string wrong = CheckTextArray(names, count, "retrieval argument names");
    if (wrong.empty()) wrong = CheckTextArray(values, count, "retrieval argument values");
    return wrong;
}

std::string CheckRunArgNames(LXInstance* instance, const char* const* names, size_t count) {
    const TableArgumentList& declared = instance->tableData->arguments;
    if (std::string wrong = CheckTextArray(names, count, "retrieval argument names"); !wrong.empty()) return wrong;
    for (size_t i = 0; i < count; ++i) {
        bool known = false;
        for (uint16_t a = 0; a < declared.count; ++a) {
            known = known || text16::EqualNoCase(text16::FromUtf8(names[i]), declared.items[a].name);
        }
        if (!known) return std::string("the report declares no retrieval argument '") + names[i] + "'";
    }
    return std::string();
}

std::string BuildRunArgs(LXInstance* instance, const char* const* names, const char* const* values, size_t count,
                         RetrievalArgList** out) {
    *out = nullptr;
    const TableArgumentList& declared = instance->tableData->arguments;
    if (std::string wrong = CheckRunArgNames(instance, names, count); !wrong.empty()) return wrong;
    if (std::string wrong = CheckTextArray(values, count, "retrieval argument values"); !wrong.empty()) return wrong;
    if (declared.count == 0) return std::string();
    const ArgPrompt ask = InstalledPrompt();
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
        RetrievalArg& arg = list->items[a];
        list->count = int16_t(a + 1);
        if (value == nullptr) {
            if (ask.prompt != nullptr && PromptArgument(ask, instance, list, a)) continue;
            return "no value was given for the retrieval argument '" + name + "'";
        }
        if (std::string wrong = ConvertArg(pool, d, value, &arg); !wrong.empty()) return wrong;
    }
    return std::string();
}


extern "C" void lvSetArgumentPrompt(lvArgumentPrompt prompt, void* context) {
    std::lock_guard<std::mutex> hold(gPromptLock);
    gPrompt = ArgPrompt{prompt, context};
}

std::string CheckRunArgValue(LXInstance* instance, const char* name, const char* value) {
    const TableArgumentList& declared = instance->tableData->arguments;
    for (uint16_t a = 0; a < declared.count; ++a) {
        if (!text16::EqualNoCase(text16::FromUtf8(name), declared.items[a].name)) continue;
        auto* list = static_cast<RetrievalArgList*>(shPoolAllocZero(instance->pool, sizeof(RetrievalArgList)));
        if (list == nullptr) return "out of memory";
        list->items = static_cast<RetrievalArg*>(shPoolAllocZero(instance->pool, sizeof(RetrievalArg)));
        if (list->items == nullptr) {
            FreeRetrievalArgs(instance, list);
            return "out of memory";
        }
        list->count = 1;
        std::string wrong = ConvertArg(instance->pool, declared.items[a], value, list->items);
        FreeRetrievalArgs(instance, list);
        return wrong;
    }
    return std::string("the report declares no retrieval argument '") + name + "'";
}

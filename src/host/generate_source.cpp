// The entry of liblorvantine.so behind the host's generate command: report
// source for a select, described by the database the command names.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/entry_failure.h"
#include "host/run_database.h"
#include "host/shutdown.h"
#include "host/utf8_source.h"
#include "lorvantine.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"
#include "styles/gen_database.h"
#include "styles/gen_entries.h"
#include "styles/gen_header.h"

namespace {

// The type code of an argument's type word, 0 when it is none.
uint8_t ArgumentType(const char* word) {
    // A null word is compared as empty text, which lets the caller pass null when it has no types
    // array.
    std::u16string w = text16::FromUtf8(word != nullptr ? word : "");
    // Codes are tried upward from 1 and the first match wins, ignoring case. That leaves 0 free to
    // mean that no word matched.
    for (uint8_t type = 1; type <= 12; ++type)
        if (text16::EqualNoCase(w, GenArgumentTypeWord(type))) return type;
    return 0;
}

}  // namespace

extern "C" int lvGenerateSource(const char* database, const char* select, const char* style,
                                const char* const* argNames, const char* const* argTypes, size_t argCount,
                                char** text, char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    CopyOut(std::string(), message, capacity);
    // The result is cleared before any check, so the failure returns below leave the caller with a
    // null text and not an old pointer.
    if (text != nullptr) *text = nullptr;
    try {
        if (text == nullptr || select == nullptr) {
            CopyOut("no select or no place for the text", message, capacity);
            return 1;
        }
        GenRequest request;
        for (size_t i = 0; i < argCount; ++i) {
            // A missing types array gives type 0 here, so a count above zero without arrays ends
            // in the message below instead of a null read.
            uint8_t type = ArgumentType(argTypes != nullptr ? argTypes[i] : nullptr);
            if (type == 0 || argNames == nullptr || argNames[i] == nullptr || *argNames[i] == '\0') {
                CopyOut("an argument needs a name and one of the types number, string, date, datetime, time, "
                        "decimal (or their list forms)",
                        message, capacity);
                return 1;
            }
            request.arguments.push_back({text16::FromUtf8(argNames[i]), type});
        }
        std::string why;
        shTransaction* t = OpenRunDatabase(database, true, &why);
        if (t == nullptr) {
            CopyOut(why, message, capacity);
            return 1;
        }
        TransactionGenDatabase db(t);
        request.database = &db;
        request.source = text16::FromUtf8(select);
        if (style != nullptr) request.style = text16::FromUtf8(style);
        std::u16string source, error;
        bool ok = GenerateFromSQL(request, &source, &error);
        // The transaction is needed only while the select is described. The source and error texts
        // are strings of their own and stay usable after the release.
        shDbRelease(t);
        // The text is copied before ok is tested, so whatever the generator left in error reaches
        // the caller on success too.
        CopyOut(text16::ToUtf8(error), message, capacity);
        if (!ok) return 1;
        std::string utf8 = text16::ToUtf8(source);
        *text = static_cast<char*>(std::malloc(utf8.size() + 1));
        if (*text == nullptr) {
            CopyOut("out of memory", message, capacity);
            return 1;
        }
        // The extra byte carries the terminating zero. The block comes from malloc, so it must be
        // given back with free.
        std::memcpy(*text, utf8.c_str(), utf8.size() + 1);
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

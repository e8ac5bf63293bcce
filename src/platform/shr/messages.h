// Message texts by id, and their printf-style expansion.
//
// The texts live in the engine's string table (src/resources/); this library
// is linked without the engine, so the engine hands its table over once at
// start-up with shSetMessageTable and every lookup here goes through it.
//
// Expansion rules (shFormatText): "%d" and "%ld" write the next argument as
// a 32-bit signed integer (a line number past 32767 stays whole), "%s"
// as a wide text copied as it is; "%l" followed by any other character
// copies "%", "l" and that character; "%" followed by any other character
// (a second "%" too) copies both; a "%" at the very end is copied. Arguments
// are taken in the order of their place holders. A missing argument writes
// nothing; a text given for "%d"/"%ld" is copied as text, a number given for
// "%s" is written in decimal; a null text writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct shMessageEntry {
    uint16_t id;
    const char16_t* text;
};

// Installs the string table (not copied: it must outlive every lookup; null
// or count 0 removes it). Entries need not be sorted; for a repeated id the
// first entry counts.
void shSetMessageTable(const shMessageEntry* entries, size_t count);

// The text of an id, or null when the table has none. Id 1 never has a text.
const char16_t* shFindMessage(unsigned id);
// LoadString form: copies at most capacity - 1 characters and a NUL; returns
// the number copied, 0 when the id has no text.
size_t shLoadMessage(unsigned id, char16_t* buffer, size_t capacity);

// One argument of an expansion: a number or a wide text.
class shMsgArg {
public:
    shMsgArg(int v) : number_(v) {}
    shMsgArg(long v) : number_(v) {}
    shMsgArg(long long v) : number_(v) {}
    shMsgArg(unsigned v) : number_(v) {}
    shMsgArg(unsigned long v) : number_(static_cast<long long>(v)) {}
    shMsgArg(const char16_t* s) : isText_(true), text_(s ? std::u16string_view(s) : std::u16string_view()) {}
    shMsgArg(std::u16string_view s) : isText_(true), text_(s) {}
    shMsgArg(const std::u16string& s) : isText_(true), text_(s) {}

    bool IsText() const { return isText_; }
    long long Number() const { return number_; }
    std::u16string_view Text() const { return text_; }

private:
    bool isText_ = false;
    long long number_ = 0;
    std::u16string_view text_;
};

std::u16string shFormatText(std::u16string_view pattern, const shMsgArg* args, size_t count);
inline std::u16string shFormatText(std::u16string_view pattern, std::initializer_list<shMsgArg> args) {
    return shFormatText(pattern, args.begin(), args.size());
}

// The text of the id (at most 255 characters of it, as a 256-character load
// buffer keeps) expanded with the arguments; a missing id gives
// "Message %d not in resource file." with the id; id 1 gives the empty text.
std::u16string shFormatMessage(unsigned id, const shMsgArg* args, size_t count);
inline std::u16string shFormatMessage(unsigned id, std::initializer_list<shMsgArg> args = {}) {
    return shFormatMessage(id, args.begin(), args.size());
}

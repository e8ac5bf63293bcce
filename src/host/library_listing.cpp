/*
 * Turns the entry directory of an object library into text for listings. Both list functions clear
 * their output, then let ForEntries open the library, pick entries by their ending and pass them
 * to a callback that appends to the text. An empty text with true means no entry matched; false
 * means the library did not open.
 */
#include "host/library_listing.h"

#include <cstdio>

#include "platform/com/object_library.h"
#include "platform/shr/text16.h"

namespace {

// The name must be longer than the ending, so an entry called just ".lxo" is not listed.
bool EndsWithNoCase(std::u16string_view name, std::u16string_view tail) {
    return name.size() > tail.size() && text16::CompareNoCase(name.substr(name.size() - tail.size()), tail) == 0;
}

// "emp.v2.lxo" gives "emp"; a name without a dot is kept whole.
std::u16string UpToFirstDot(std::u16string_view name) {
    return std::u16string(name.substr(0, name.find(u'.')));
}

// Lists a library's entries that end in tail through add; false when the
// library cannot be opened.
template <class Add>
bool ForEntries(std::u16string_view library, std::u16string_view tail, Add add) {
    shLibrary* lib = shLibOpen(library, shLibRead);
    if (lib == nullptr) return false;
    for (const shLibEntryInfo& e : shLibEntries(lib))
        if (EndsWithNoCase(e.name, tail)) add(e);
    shLibClose(lib);
    return true;
}

}  // namespace

std::string FormatEntryTime(int64_t seconds) {
    // Rounds down for times before 1970 too: -1 gives day -1 and a rest of 86399, which is
    // 23:59:59.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t rest = seconds - days * 86400;
    // Civil date of a day count (days since 1970-01-01).
    int64_t z = days + 719468;
    // Counts in 400-year eras of 146097 days, with years that begin in March so that a leap day
    // comes last. For day 0, z is 719468, era 4, yoe 369, doy 306 and mp 10, which gives January
    // 1; January and February belong to the next civil year, hence 1970.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", int(month), int(day), int(year),
                  int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return text;
}

bool LibraryObjectList(std::u16string_view library, std::u16string* text) {
    text->clear();
    return ForEntries(library, u".lxo", [&](const shLibEntryInfo& e) {
        if (!text->empty()) *text += u'\t';
        *text += UpToFirstDot(e.name);
    });
}

bool LibraryEntryList(std::u16string_view library, std::u16string* text) {
    text->clear();
    size_t dot = library.rfind(u'.');
    bool sources = dot != library.npos && text16::CompareNoCase(library.substr(dot + 1), u"qvl") == 0;
    return ForEntries(library, sources ? u".srl" : u".lxo", [&](const shLibEntryInfo& e) {
        if (!text->empty()) *text += u"\r\n";
        std::u16string comment = e.comment;
        for (char16_t& c : comment)
            if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
        *text += UpToFirstDot(e.name) + u'\t' + text16::FromUtf8(FormatEntryTime(e.modified)) + u'\t' + comment;
    });
}

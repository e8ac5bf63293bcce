/*
 * Copies a SELECT piece by piece, putting a constant in place of each host variable the marker
 * scanner finds, and then turns a lone TOP 0 in the finished copy into TOP 1. Along the way it
 * notes which arguments were met, so that the caller can learn of an unused one. A name that
 * matches no argument ends the run with null, not with a partly replaced text.
 */
#include "core/select_top.h"

#include <string>
#include <vector>

#include "platform/db/sqltext.h"
#include "platform/shr/datetime.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

bool IsSelectBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A dummy literal of an argument type, as the describe-only run takes it.
std::u16string DummyValue(uint8_t type) {
    shDateTime d{};
    char16_t text[64] = {};
    // A list type gets the same single value as its scalar type; an unknown code gives empty text,
    // so its marker simply disappears.
    switch (type) {
    case selArgString: case selArgStringList: return u"'0'";
    case selArgNumber: case selArgNumberList: case selArgDecimal: case selArgDecimalList: return u"0";
    case selArgDateTime: case selArgDateTimeList:
        d = shDateTime{0, 90, 6, 14, 0, 0, 0, 0};
        shDateTimeToText(d, 1, text, 64);
        return u"'" + std::u16string(text) + u"'";
    case selArgDate: case selArgDateList:
        d = shDateTime{0, 90, 6, 14, 0, 0, 0, 0};
        shDateTimeToText(d, 2, text, 64);
        return u"'" + std::u16string(text) + u"'";
    case selArgTime: case selArgTimeList:
        shDateTimeToText(d, 3, text, 64);
        return u"'" + std::u16string(text) + u"'";
    default: return u"";
    }
}

// "TOP" followed by blanks and a "0" that stands alone becomes "TOP ... 1".
void RaiseTopZero(std::u16string& text) {
    std::u16string upper = text16::ToUpper(text);
    if (upper.find(u"SELECT") == std::u16string::npos) return;
    size_t top = upper.find(u"TOP");
    if (top == std::u16string::npos) return;
    // In "SELECT TOP 0 id" the word is found at 7 and i moves from 10 to 11, where the 0 has a
    // blank after it and becomes 1. "TOP 05" and a 0 that ends the text stay unchanged.
    size_t i = top + 3;
    while (i < text.size() && IsSelectBlank(text[i])) ++i;
    if (i + 1 < text.size() && text[i] == u'0' && IsSelectBlank(text[i + 1])) text[i] = u'1';
}

}  // namespace

char16_t* ParseSelectTop(shPool* pool, const char16_t* select, const void*, const SelectArgumentList* arguments,
                         int16_t* index) {
    // Set before the first check, so that every early return, and a failed pool copy at the end,
    // leaves -2.
    if (index != nullptr) *index = -2;
    if (pool == nullptr || select == nullptr) return nullptr;
    std::vector<bool> referenced(arguments != nullptr ? arguments->count : 0, false);
    std::u16string_view in(select);
    std::u16string out;
    out.reserve(in.size() + 1);
    // The markers as the retrieve reads them: never inside quotes, comments
    // or a type cast ("id::text").
    size_t pos = 0;
    shSqlMarker m{};
    while (shSqlNextMarker(in, pos, &m)) {
        out.append(in.substr(pos, m.start - pos));
        std::u16string_view name = in.substr(m.start + 1, m.length - 1);
        // Tested only once a marker turns up: a SELECT without host variables needs no argument
        // list.
        if (arguments == nullptr || arguments->items == nullptr) return nullptr;
        int found = -1;
        for (int a = 0; a < arguments->count && found < 0; ++a)
            if (arguments->items[a].name != nullptr && text16::EqualNoCase(arguments->items[a].name, name)) found = a;
        if (found < 0) return nullptr;
        referenced[size_t(found)] = true;
        out += DummyValue(arguments->items[found].type);
        pos = m.start + m.length;
    }
    out.append(in.substr(pos));
    int16_t first = -1;
    for (size_t a = 0; a < referenced.size() && first < 0; ++a)
        if (!referenced[a]) first = int16_t(a);
    RaiseTopZero(out);
    char16_t* result = shPoolStrDup(pool, out);
    if (result != nullptr && index != nullptr) *index = first;
    return result;
}


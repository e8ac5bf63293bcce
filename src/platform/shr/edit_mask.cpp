/*
 * Turns an edit mask into a table of typing places and converts between typed text, the masked
 * picture and values. Compiling fills two parallel strings, places and literals, with one entry
 * per picture character: a zero place marks a fixed character, any other names what may be typed
 * there. Filling, caret movement, character checks and the date conversions all walk these strings
 * by index, so a mask has to be compiled first and a picture has to keep its length. Number and
 * decimal masks get no places; their text goes through a compiled number format instead.
 */
#include "platform/shr/edit_mask.h"

#include <algorithm>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/number_picture.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"

namespace {

constexpr size_t kFormatRoom = 512;

bool IsDateKind(int kind) {
    return kind == shMaskDate || kind == shMaskTime || kind == shMaskDateTime;
}

// The date and time letters a run of places is made of.
bool IsDateLetter(char16_t c) {
    switch (text16::ToLower(c)) {
    case u'y':
    case u'm':
    case u'd':
    case u'h':
    case u's':
    case u'f': return true;
    default: return false;
    }
}

// places and literals must grow together, since the rest of the code uses one index for both. The
// zero in places is what marks the character as fixed.
void AddLiteral(shEditMask* m, char16_t c) {
    m->places += char16_t(0);
    m->literals += c;
}

// The blank put into literals for each place makes that string double as the empty picture.
void AddPlaces(shEditMask* m, char16_t what, size_t count) {
    m->places.append(count, what);
    m->literals.append(count, u' ');
}

void CompileString(shEditMask* m, std::u16string_view mask) {
    for (size_t i = 0; i < mask.size(); ++i) {
        char16_t c = mask[i];
        // A backslash makes the next character fixed, so "\#" shows a "#" instead of taking a
        // digit. A backslash at the very end has nothing to protect and becomes a literal itself.
        if (c == u'\\' && i + 1 < mask.size()) {
            AddLiteral(m, mask[++i]);
            continue;
        }
        // "(###)" gives the places 0, #, #, #, 0 with the literals "(", three blanks and ")".
        // Letters are folded to lower case, so shEditMaskTakes has one form to test.
        switch (c) {
        case u'#':
        case u'!':
        case u'^': AddPlaces(m, c, 1); break;
        case u'a':
        case u'A': AddPlaces(m, u'a', 1); break;
        case u'x':
        case u'X': AddPlaces(m, u'x', 1); break;
        default: AddLiteral(m, c); break;
        }
    }
}

void CompileDate(shEditMask* m, std::u16string_view mask) {
    bool afterHour = m->kind == shMaskTime;  // an "m" run after an hour (or in a time) is minutes
    for (size_t i = 0; i < mask.size();) {
        char16_t c = mask[i];
        // Date masks have no escape: a letter of the set becomes a place wherever it stands, and
        // everything else, a backslash included, is fixed.
        if (!IsDateLetter(c)) {
            AddLiteral(m, c);
            ++i;
            continue;
        }
        const char16_t letter = text16::ToLower(c);
        size_t n = 0;
        while (i + n < mask.size() && text16::ToLower(mask[i + n]) == letter) ++n;
        i += n;
        char16_t what = letter;
        size_t count = std::max<size_t>(n, 2);
        switch (letter) {
        // The number of places need not match the run: "y" and "yy" give two, "yyy" and longer
        // give four.
        case u'y': count = n <= 2 ? 2 : 4; break;
        case u'm':
            what = afterHour ? u'm' : u'M';
            count = 2;
            break;
        case u'f': count = std::min<size_t>(n, 6); break;
        default: count = 2; break;
        }
        // In "dd/mm/yyyy hh:mm" the first "mm" follows a day and means months (M), the second
        // follows the hour and means minutes (m). Other letters leave the state as it is.
        if (letter == u'h') afterHour = true;
        else if (letter == u'y' || letter == u'd') afterHour = false;
        AddPlaces(m, what, count);
    }
}

// Digits of places of one kind, in order; -1 when none of them is typed,
// -2 when only some are.
int FieldValue(const shEditMask& m, std::u16string_view picture, char16_t what, size_t* digits) {
    int value = 0;
    size_t typed = 0, count = 0;
    for (size_t i = 0; i < m.places.size(); ++i) {
        if (m.places[i] != what) continue;
        ++count;
        // A picture shorter than the mask counts as blank from its end on.
        char16_t c = i < picture.size() ? picture[i] : u' ';
        if (text16::IsDigit(c)) {
            ++typed;
            value = value * 10 + (c - u'0');
        }
    }
    *digits = count;
    if (typed == 0) return -1;
    return typed == count ? value : -2;
}

// Writes a field's digits into its places, right-aligned with leading zeros.
void PutField(const shEditMask& m, std::u16string* picture, char16_t what, long value) {
    // Counts the places wherever they stand in the mask; they need not be adjacent. The picture
    // must be as long as m.places, because it is written by the same index.
    size_t count = size_t(std::count(m.places.begin(), m.places.end(), what));
    if (count == 0) return;
    std::u16string digits(count, u'0');
    long v = value < 0 ? -value : value;
    // Fills from the right and stops when the places run out, so 7 in two places gives "07" and
    // higher digits that do not fit are cut off.
    for (size_t k = count; k > 0 && v > 0; --k) {
        digits[k - 1] = char16_t(u'0' + v % 10);
        v /= 10;
    }
    size_t next = 0;
    for (size_t i = 0; i < m.places.size(); ++i) {
        if (m.places[i] == what) (*picture)[i] = digits[next++];
    }
}

// The mask compiled as a number format; empty (the general form) when it
// does not compile.
std::u16string CompiledNumberFormat(const shEditMask& m) {
    std::u16string compiled;
    // The callers turn an empty result into a null format pointer.
    if (!m.mask.empty()) shFormatCompileText(shFormatCompileNumber, m.mask.c_str(), &compiled);
    return compiled;
}

}  // namespace

shEditMask shEditMaskCompile(int kind, std::u16string_view mask) {
    shEditMask m;
    // A kind out of range is treated as a string mask.
    m.kind = kind >= shMaskString && kind <= shMaskDecimal ? kind : shMaskString;
    m.mask = mask;
    if (m.kind == shMaskString) CompileString(&m, mask);
    else if (IsDateKind(m.kind)) CompileDate(&m, mask);
    return m;
}

bool shEditMaskPositional(const shEditMask& m) {
    return m.kind != shMaskNumber && m.kind != shMaskDecimal;
}

std::u16string shEditMaskBlank(const shEditMask& m) {
    return m.literals;
}

// The search includes from itself, so callers pass place + 1 to move on. A negative from starts at
// the beginning.
int shEditMaskNextPlace(const shEditMask& m, int from) {
    for (int i = std::max(from, 0); i < int(m.places.size()); ++i) {
        if (m.places[size_t(i)] != 0) return i;
    }
    return -1;
}

// Unlike shEditMaskNextPlace, this looks strictly before from, and a from past the end is pulled
// back to the end.
int shEditMaskPreviousPlace(const shEditMask& m, int from) {
    for (int i = std::min(from, int(m.places.size())) - 1; i >= 0; --i) {
        if (m.places[size_t(i)] != 0) return i;
    }
    return -1;
}

// Besides answering, it may change *ch: "!" and "^" places convert the case, so the caller has to
// store the character as it is after the call.
bool shEditMaskTakes(const shEditMask& m, int place, char16_t* ch) {
    // Control characters are refused for all places, even "x", which otherwise takes anything.
    if (place < 0 || size_t(place) >= m.places.size() || *ch < 0x20) return false;
    switch (m.places[size_t(place)]) {
    case 0: return false;
    case u'#': return text16::IsDigit(*ch);
    case u'a': return text16::IsAlnum(*ch);
    case u'x': return true;
    case u'!': *ch = text16::ToUpper(*ch); return true;
    case u'^': *ch = text16::ToLower(*ch); return true;
    default: return text16::IsDigit(*ch);  // date and time places
    }
}

bool shEditMaskTakesNumberChar(std::u16string_view text, size_t at, char16_t ch) {
    if (text16::IsDigit(ch)) return true;
    // A sign is accepted at the very start, and just when the text has none yet.
    if (ch == u'-' || ch == u'+') return at == 0 && text.find_first_of(u"-+") == std::u16string_view::npos;
    if (ch == shGetDecimalSeparator()) return text.find(ch) == std::u16string_view::npos;
    return false;
}

std::u16string shEditMaskFill(const shEditMask& m, std::u16string_view value) {
    std::u16string picture = shEditMaskBlank(m);
    // The value may be bare characters or a whole picture. It counts as a picture when its length
    // matches and each fixed character is where the mask has it; its fixed characters are then
    // skipped below instead of being typed into places.
    const bool isPicture = value.size() == m.places.size() && [&] {
        for (size_t i = 0; i < value.size(); ++i) {
            if (m.places[i] == 0 && value[i] != m.literals[i]) return false;
        }
        return true;
    }();
    int place = shEditMaskNextPlace(m, 0);
    for (size_t i = 0; i < value.size() && place >= 0; ++i) {
        if (isPicture && m.places[i] == 0) continue;
        char16_t c = value[i];
        // A refused character still uses up its place, which stays blank, so the ones after it
        // keep their positions. With the mask "##-##", "1234" gives "12-34" and "1x34" gives "1
        // -34".
        if (shEditMaskTakes(m, place, &c)) picture[size_t(place)] = c;
        place = shEditMaskNextPlace(m, place + 1);
    }
    return picture;
}

std::u16string shEditMaskValueText(const shEditMask& m, std::u16string_view picture) {
    std::u16string value;
    for (size_t i = 0; i < m.places.size() && i < picture.size(); ++i) {
        // Blanks between typed characters are kept, since shEditMaskFill relies on position: "1
        // -34" becomes "1 34" and fills back to the same picture. Just the trailing ones are
        // removed.
        if (m.places[i] != 0) value += picture[i];
    }
    while (!value.empty() && value.back() == u' ') value.pop_back();
    return value;
}

std::u16string shEditMaskFormatDateTime(const shEditMask& m, const shDateTime* value) {
    std::u16string picture = shEditMaskBlank(m);
    if (value == nullptr || (shDateIsNull(*value) && shTimeIsNull(*value))) return picture;
    // The date and the time are written independently, so a value with one of them null leaves
    // those places blank.
    if (!shDateIsNull(*value)) {
        // The record counts years from 1900 and months from 0, hence the additions here and below.
        const long year = long(value->year) + 1900;
        const size_t yearPlaces = size_t(std::count(m.places.begin(), m.places.end(), u'y'));
        PutField(m, &picture, u'y', yearPlaces <= 2 ? year % 100 : year);
        PutField(m, &picture, u'M', long(value->month) + 1);
        PutField(m, &picture, u'd', value->day);
    }
    if (!shTimeIsNull(*value)) {
        PutField(m, &picture, u'h', value->hour);
        PutField(m, &picture, u'm', value->minute);
        PutField(m, &picture, u's', value->second);
        const size_t fractionPlaces = size_t(std::count(m.places.begin(), m.places.end(), u'f'));
        long fraction = value->fraction;
        // The fraction is held in six digits, so fewer places take its leading ones: 123456 in
        // three places shows 123, cut and not rounded.
        for (size_t k = fractionPlaces; k < 6; ++k) fraction /= 10;
        PutField(m, &picture, u'f', fraction);
    }
    return picture;
}

// Answers 0 with *value set, 1 when no field is completely typed, and 2 when some fields are
// incomplete or the values are out of range. *value is left alone unless the answer is 0.
int shEditMaskParseDateTime(const shEditMask& m, std::u16string_view picture, shDateTime* value) {
    // One kind of place with what FieldValue found for it; digits is 0 when the mask lacks it.
    struct Field {
        char16_t what;
        int value;
        size_t digits;
    };
    Field fields[] = {{u'y', 0, 0}, {u'M', 0, 0}, {u'd', 0, 0}, {u'h', 0, 0}, {u'm', 0, 0}, {u's', 0, 0}, {u'f', 0, 0}};
    bool any = false, all = true;
    for (Field& f : fields) {
        f.value = FieldValue(m, picture, f.what, &f.digits);
        if (f.digits == 0) continue;
        if (f.value >= 0) any = true;
        if (f.value < 0) all = false;
    }
    if (!any) return 1;
    if (!all) return 2;
    // The fallback applies to fields the mask does not have. Those it has are complete by now, so
    // their value is a real number.
    auto get = [&](char16_t what, int fallback) {
        for (const Field& f : fields) {
            if (f.what == what) return f.digits > 0 ? f.value : fallback;
        }
        return fallback;
    };
    shDateTime d{};
    // Starting from null leaves the date null for a time mask, as the date branch is then skipped.
    shDateTimeSetNull(&d);
    if (m.kind != shMaskTime) {
        int year = get(u'y', 1900);
        size_t yearPlaces = size_t(std::count(m.places.begin(), m.places.end(), u'y'));
        // Two-digit years turn at 30: 29 is read as 2029 and 30 as 1930. shEditMaskFieldText uses
        // the same limit, so the two have to change together.
        if (yearPlaces == 2) year += year < 30 ? 2000 : 1900;
        if (year < 1 || shDateTimeFromYMD(&d, year, get(u'M', 1), get(u'd', 1)) != 0) return 2;
        if (m.kind == shMaskDate) shDateTimeSetTimeNull(&d);
    }
    if (m.kind != shMaskDate) {
        const int hour = get(u'h', 0), minute = get(u'm', 0), second = get(u's', 0);
        if (hour > 23 || minute > 59 || second > 59) return 2;
        int fraction = get(u'f', 0);
        const size_t fractionPlaces = size_t(std::count(m.places.begin(), m.places.end(), u'f'));
        // Scales the typed digits up to six, the reverse of the formatting: "250" in three places
        // becomes 250000.
        for (size_t k = fractionPlaces; k < 6; ++k) fraction *= 10;
        d.hour = uint8_t(hour);
        d.minute = uint8_t(minute);
        d.second = uint8_t(second);
        d.fraction = fraction;
    }
    *value = d;
    return 0;
}

// Rearranges the typed characters into year-month-day and hour:minute:second order without
// checking them, so blanks in a field stay blanks. With the mask "dd/mm/yy", "05/07/24" gives
// "2024-07-05". A fraction is left out.
std::u16string shEditMaskFieldText(const shEditMask& m, std::u16string_view picture) {
    auto field = [&](char16_t what, size_t width) {
        std::u16string digits;
        for (size_t i = 0; i < m.places.size(); ++i) {
            if (m.places[i] == what) digits += i < picture.size() ? picture[i] : u' ';
        }
        if (what == u'y' && digits.size() == 2 && text16::IsDigit(digits[0]) && text16::IsDigit(digits[1]))
            digits = (digits < u"30" ? u"20" : u"19") + digits;
        // Stands in for fields the mask does not contain, with the same defaults as
        // shEditMaskParseDateTime.
        if (digits.empty()) digits = what == u'M' || what == u'd' ? u"01" : what == u'y' ? u"1900" : u"00";
        while (digits.size() < width) digits.insert(digits.begin(), u'0');
        return digits;
    };
    std::u16string text;
    if (m.kind != shMaskTime) text = field(u'y', 4) + u"-" + field(u'M', 2) + u"-" + field(u'd', 2);
    if (m.kind != shMaskDate) {
        if (!text.empty()) text += u' ';
        text += field(u'h', 2) + u":" + field(u'm', 2) + u":" + field(u's', 2);
    }
    return text;
}

std::u16string shEditMaskFormatNumber(const shEditMask& m, double value, bool isNull) {
    if (isNull) return std::u16string();
    const std::u16string format = CompiledNumberFormat(m);
    char16_t out[kFormatRoom + 1] = {};  // the formatters write up to kFormatRoom characters
    shFormatNumber(out, kFormatRoom + 1, format.empty() ? nullptr : format.c_str(), value, 0);
    return out;
}

// Hands the decimal itself to the formatter, so no digits are lost by going through a double.
std::u16string shEditMaskFormatDecimal(const shEditMask& m, const shDecimal& value) {
    if (shDecimalIsNull(value)) return std::u16string();
    const std::u16string format = CompiledNumberFormat(m);
    char16_t out[kFormatRoom + 1] = {};  // the formatters write up to kFormatRoom characters
    shFormatDecimal(out, kFormatRoom + 1, format.empty() ? nullptr : format.c_str(), &value, 0);
    return out;
}

bool shEditMaskNumberText(const shEditMask& m, std::u16string_view text, std::u16string* number) {
    const std::u16string format = CompiledNumberFormat(m);
    // Reading the text as a formatted picture comes first; the looser reading below is tried when
    // this one fails.
    if (shNumberPictureRead(format.empty() ? nullptr : format.c_str(), text, number)) return true;
    // A number typed in place of the picture.
    return shNumberTyped(format.empty() ? nullptr : format.c_str(), text, number);
}

bool shEditMaskPlainNumber(std::u16string_view text, std::u16string* number) {
    const char16_t group = shGetGroupSeparator();
    std::u16string plain;
    for (char16_t c : text) {
        // Group separators and blanks are dropped wherever they stand, without checking the
        // grouping: with "," as separator, both "1,234" and "12,34" become "1234".
        if (c == group || c == u' ') continue;
        plain += c;
    }
    number->clear();
    // Empty text is a valid answer with an empty number, so callers have to look at *number to
    // tell it from a typed value. On false it is empty too.
    if (plain.empty()) return true;
    if (!shIsNumberText(plain.c_str())) return false;
    *number = plain;
    return true;
}

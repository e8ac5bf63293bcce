/*
 * Gives a report instance its default display formats and derives from them the copies used for
 * editing dates and times. MakeDefaultDisplayFormats fills only the fields that are still null,
 * compiling into the instance's pool, and NormalizeStateList then rewrites the editing copies in
 * place. Each rewrite swaps one unit for one unit, so no string changes length. A field left null
 * makes the result false, and a later call tries it again.
 */
#include "data/default_formats.h"

#include <cstring>
#include <string>

#include "core/instance.h"
#include "platform/shr/format.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/pool.h"

namespace {

// Compiled date-time codes (see the format compiler).
enum : char16_t {
    codeLiteralStart = 23,
    codeLiteralEnd = 24,
    codeFraction = 26,
    codeColour = 27,
};

// Codes not listed pass through, the fixed-width results among them, so a second pass changes
// nothing: 9 becomes 10, and 10 stays 10.
char16_t FixedWidth(char16_t code) {
    switch (code) {
    case 1: case 3: case 4: return 2;      // day
    case 5: case 7: case 8: return 6;      // month
    case 9: return 10;                     // year
    case 11: case 13: case 14: return 12;  // hour, on a 24-hour clock
    case 15: return 16;                    // minute
    case 17: return 18;                    // second
    case 19: case 20: case 21: case 22: return u' ';  // am/pm marker
    default: return code;
    }
}

// A pool copy of the compiled format; null when it does not compile or the
// pool ran out.
char16_t* Compile(LXInstance* instance, shFormatCompiler compile, const char16_t* text) {
    std::u16string compiled;
    if (shFormatCompileText(compile, text, &compiled) != shFormatOk) {
        return nullptr;
    }
    return shPoolStrDup(instance->pool, compiled);
}

// Works on a copy so that the display format keeps its variable widths; NormalizeStateList accepts
// the null of a failed copy.
char16_t* EditCopy(LXInstance* instance, const char16_t* compiled) {
    if (compiled == nullptr) {
        return nullptr;
    }
    char16_t* copy = shPoolStrDup(instance->pool, compiled);
    NormalizeStateList(copy);
    return copy;
}

}  // namespace

void NormalizeStateList(char16_t* compiled) {
    if (compiled == nullptr) {
        return;
    }
    char16_t* p = compiled;
    if (*p == 29 || *p == 30 || *p == 31) {
        ++p;  // the kind unit
    }
    while (*p != 0) {
        switch (*p) {
        case codeLiteralStart:
            // Literal units may equal codes, so they are passed over unchanged; a run without its
            // end code stops at the terminator.
            ++p;
            while (*p != 0 && *p != codeLiteralEnd) {
                ++p;
            }
            if (*p != 0) {
                ++p;
            }
            break;
        case codeFraction:
            ++p;
            // Overwriting the terminator with 6 would send the walk past the end of the string.
            if (*p != 0) {
                *p++ = 6;
            }
            break;
        case codeColour:
            ++p;
            // These units belong to the colour: a 5 among them would otherwise become 6.
            for (int i = 0; i < 2 && *p != 0; ++i) {
                ++p;
            }
            break;
        default:
            *p = FixedWidth(*p);
            ++p;
            break;
        }
    }
}

bool MakeDefaultDisplayFormats(LXInstance* instance) {
    if (instance == nullptr) {
        return false;
    }
    if (instance->numberFormat == nullptr) {
        instance->numberFormat = Compile(instance, shFormatCompileNumber, u"[GENERAL]");
    }
    if (instance->dateTimeFormat == nullptr) {
        instance->dateTimeFormat = Compile(instance, shFormatCompileDateTime, u"[SHORTDATE] [TIME]");
    }
    if (instance->dateFormat == nullptr) {
        instance->dateFormat = Compile(instance, shFormatCompileDateTime, u"[SHORTDATE]");
    }
    if (instance->timeFormat == nullptr) {
        instance->timeFormat = Compile(instance, shFormatCompileDateTime, u"[TIME]");
    }
    // Made last, since each copy starts from the display format the field holds now, even one set
    // before this call.
    if (instance->dateTimeEditFormat == nullptr) {
        instance->dateTimeEditFormat = EditCopy(instance, instance->dateTimeFormat);
    }
    if (instance->dateEditFormat == nullptr) {
        instance->dateEditFormat = EditCopy(instance, instance->dateFormat);
    }
    if (instance->timeEditFormat == nullptr) {
        instance->timeEditFormat = EditCopy(instance, instance->timeFormat);
    }
    return instance->numberFormat != nullptr && instance->dateTimeFormat != nullptr &&
           instance->dateFormat != nullptr && instance->timeFormat != nullptr &&
           instance->dateTimeEditFormat != nullptr && instance->dateEditFormat != nullptr &&
           instance->timeEditFormat != nullptr;
}

// Plain text of common values for hosts that print many rows: the text the
// formatters (format.h) give, written as ASCII bytes without the wide-text
// round trip. Each writer answers 0, writing nothing, for a value it leaves
// to the formatters; then the caller formats it in full. Nothing is written
// that would need escaping in printed rows (control characters, "\\") or is
// not ASCII. The formatters' short cuts setting turns these writers off too.
#pragma once

#include <cstddef>
#include <cstdint>

struct shDateTime;

// Room a writer needs at out.
constexpr size_t shPlainRoom = 168;

// A compiled date-time format's first section prepared once for
// shWritePlainDateTime: numeric elements, AM/PM marks and ASCII literals.
struct shPlainDateTimeForm {
    uint8_t ops[32];  // codes below 32 (a fraction's code is followed by its digit count), else characters
    uint8_t count = 0;
    bool usable = false;
};

// Prepares form from a compiled date-time format; false (form unusable) for
// a format with names, colours, the general or current element, characters
// outside printable ASCII or "\\", or more elements than the form holds.
bool shPreparePlainDateTime(const char16_t* compiled, shPlainDateTimeForm* form);

// The text of shFormatDateTime (and of shFormatDateTimeExact) for a value
// with a date and a time, no fraction of a second and a year from 0 on;
// answers its length (0 for other values or an unusable form).
size_t shWritePlainDateTime(const shPlainDateTimeForm& form, const shDateTime& value, char* out);

// True when a compiled number format shows values in the general form, as
// no format does: null, no number format, or "[GENERAL]" alone.
bool shFormatShowsGeneral(const char16_t* compiled);

// The general form of a double (shFormatNumber without a format) when it
// needs neither an exponent nor rounding of its shortest digits and the
// decimal separator is plain ASCII; answers its length (0 otherwise).
size_t shWritePlainGeneral(double value, char* out);

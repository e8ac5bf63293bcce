// The report's default display formats (number, date-time, date, time) and
// the editing copies of the date and time formats.
#pragma once

struct LXInstance;

// Rewrites a compiled date-time format in place for editing: every
// variable-width element becomes its fixed-width form (d, ddd, dddd -> dd;
// m, mmm, mmmm -> mm; yy -> yyyy; 12-hour h, hh -> 24-hour hh; h -> hh;
// minutes and seconds two digits; am/pm markers -> a blank; fractions six
// digits). Literal runs and colours stay as they are. Null does nothing.
void NormalizeStateList(char16_t* compiled);

// Compiles "[GENERAL]", "[SHORTDATE] [TIME]", "[SHORTDATE]" and "[TIME]" into
// the instance's pool as its default formats, and the editing copies of the
// last three. Formats the instance already has are kept. False when the pool
// ran out (what was made stays).
bool MakeDefaultDisplayFormats(LXInstance* instance);

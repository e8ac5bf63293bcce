// Spinning a masked editor's value: a number stepped by the spin increment
// within the spin range, the date or time part at the caret stepped, and a
// list of values (a code table's) stepped through in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct shEditMask;

// The spin range "low~high"; either side may be empty (no bound).
struct shSpinRange {
    std::u16string low, high;
};
shSpinRange shEditMaskSpinRange(std::u16string_view text);

// A number moved by steps times the increment (0 counts as 1) and kept
// inside the range. A null value starts at 0, or at the bound nearer to 0
// when 0 lies outside the range, and takes no step.
double shEditMaskSpinNumber(double value, bool isNull, int increment, int steps, const shSpinRange& range);

// A date or time picture spun at a picture index: the part the place
// belongs to (year, month, day, hour, minute, second; a literal takes the
// part before it) moves by steps times the increment. A month or year step
// keeps the day inside the month; a time mask wraps round midnight, a
// date-time mask carries into the date. A blank picture starts at the
// current date and time and takes no step. The result is kept inside the
// range (bounds as texts of the date parser). False, with nothing changed,
// for a picture that is no value or a year past 1..9999.
bool shEditMaskSpinDateTime(const shEditMask& m, std::u16string_view picture, int at, int increment, int steps,
                            const shSpinRange& range, std::u16string* out);

// The index of the entry steps on from the current text in a list, stopping
// at either end; a text not in the list starts at the first entry (forward)
// or the last (backward). -1 for an empty list.
int shEditMaskSpinList(const std::vector<std::u16string>& values, std::u16string_view current, int steps);

/*
 * Holds a chart's data values as labels, numbers or date-times behind one base class, and
 * converts, compares, formats, measures and draws them. A value points to a text object that
 * carries the font and display format; several values may share one, and a value that needs
 * another format first takes a copy of its own. Measuring and drawing get the string from the
 * value's Format and leave fonts and line steps to the text object. Date-time values derive their
 * kind from the null parts of their record. The functions at the end build values from host data,
 * plain strings and report items.
 */
#include "graph/graph_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "graph/graph_color.h"
#include "graph/graph_text_report.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/text16.h"
#include "resources/graph_strings.h"

namespace {

// Both capacities count the closing zero: measuring and report reads work on at most 1023
// characters, drawing on at most 2047.
constexpr int kItemTextCapacity = 1024;
constexpr int kDrawCapacity = 2048;

std::u16string FromAscii(const char* text) {
    std::u16string out;
    // The step through uint8_t keeps bytes of 0x80 and above from being sign-extended where char
    // is signed.
    for (; *text != 0; ++text) out.push_back(char16_t(uint8_t(*text)));
    return out;
}

// Copies at most capacity - 1 characters and closes with a zero: capacity 4 and "ABCDE" give
// "ABC". A null text gives an empty one, and a capacity of 0 or less writes nothing.
void CopyCut(char16_t* buffer, int capacity, const char16_t* text) {
    if (capacity <= 0) return;
    int n = 0;
    for (; text != nullptr && text[n] != 0 && n < capacity - 1; ++n) buffer[n] = text[n];
    buffer[n] = 0;
}

// The null year alone marks a missing date, as the null hour alone marks a missing time; the other
// fields are not looked at.
bool HasDate(const shDateTime& d) {
    return d.year != shDateNullYear;
}
bool HasTime(const shDateTime& d) {
    return d.hour != shTimeNullHour;
}

int Sign(long long v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// A copy of a value on another object's heap, its text object matched to
// its kind.
template <class Value>
GraphValue* CloneOnto(const Value& value, const HeapObject* owner) {
    Value* copy = HeapNewLike<Value>(owner, value);
    // The copy constructors do not adapt the text's format, so it is done here, once the copy is
    // complete and its Kind() can be asked.
    if (copy != nullptr) copy->MatchTextKind();
    return copy;
}

// The kind a date-time record gives: a time without date, a date without
// time, else a date-time.
int KindOfRecord(const shDateTime& d) {
    // A year with a null hour is a date, an hour with a null year a time. A record with neither
    // counts as a date-time, so an empty value has that kind.
    const bool date = HasDate(d), time = HasTime(d);
    return !date && time ? graphKindTime : date && !time ? graphKindDate : graphKindDateTime;
}

}  // namespace

shDateTime GraphEmptyDateTime() {
    shDateTime d{};
    d.year = shDateNullYear;
    d.hour = shTimeNullHour;
    return d;
}

// ---- GraphValue ----

GraphValue::GraphValue(const GraphValue& source) : HeapObject(source), text_(source.text_), ownsText_(0) {
    // A shared text stays shared, while an owned one is duplicated so that the two destructors do
    // not delete the same object. If the duplicate cannot be made, the new value borrows the
    // source's text without owning it.
    if (source.ownsText_ != 0 && source.text_ != nullptr) {
        text_ = HeapNewLike<GraphText>(this, *source.text_);
        ownsText_ = text_ != nullptr ? 1 : 0;
        if (text_ == nullptr) text_ = source.text_;
    }
}

GraphValue::~GraphValue() {
    if (ownsText_ != 0) HeapDelete(text_);
}

// The base class refuses every setter and getter with -1; each kind of value overrides those it
// supports.
int GraphValue::SetDateTime(const shDateTime&) {
    return -1;
}
int GraphValue::SetNumber(double) {
    return -1;
}
// The refusing getters still write their output (null, an empty record or 0.0), so a caller never
// reads an uninitialized variable.
int GraphValue::GetDateTimeRecord(const shDateTime** record) const {
    *record = nullptr;
    return -1;
}
int GraphValue::GetDateTime(shDateTime* record) const {
    *record = GraphEmptyDateTime();
    return -1;
}
int GraphValue::GetNumber(double* value) const {
    *value = 0.0;
    return -1;
}
int GraphValue::GetText(const char16_t** text) {
    *text = nullptr;
    return -1;
}

// Copy on write: the first call replaces a shared text with a private copy, later calls return
// that copy. If the copy fails, the shared text itself comes back and ownsText_ stays 0; null
// means the value has no text at all.
GraphText* GraphValue::OwnText() {
    if (ownsText_ == 0 && text_ != nullptr) {
        if (GraphText* copy = HeapNewLike<GraphText>(this, *text_)) {
            text_ = copy;
            ownsText_ = 1;
        }
    }
    return text_;
}

int GraphValue::SetDisplayFormat(const char16_t* format, bool store) {
    GraphText* text = OwnText();
    return text != nullptr ? text->SetDisplayFormat(format, Kind(), store) : -1;
}

// Borrows the text: the caller keeps it alive. Passing the text the value already owns does not
// delete it but gives up the ownership, so the caller has to delete it from then on.
void GraphValue::ShareText(GraphText* text) {
    if (ownsText_ != 0 && text_ != text) HeapDelete(text_);
    text_ = text;
    ownsText_ = 0;
}

// Takes the text over, so the destructor deletes it. The comparison keeps a text that is adopted a
// second time from being deleted while still in use.
void GraphValue::AdoptText(GraphText* text) {
    if (ownsText_ != 0 && text_ != text) HeapDelete(text_);
    text_ = text;
    ownsText_ = text != nullptr ? 1 : 0;
}

// A text's format is compiled for one kind. When a value of another kind meets a shared text, it
// changes a copy of its own and leaves the format of the other values alone.
void GraphValue::MatchTextKind() {
    if (text_ == nullptr || text_->formatKind() == Kind()) return;
    if (GraphText* own = OwnText()) own->SetDisplayFormat(GraphString(5191), Kind(), true);
}

int GraphValue::MeasureText(HDC dc, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (text_ == nullptr) return -1;
    char16_t buffer[kItemTextCapacity] = {};
    Format(buffer, kItemTextCapacity, nullptr);
    return text_->RotatedExtent(dc, buffer, width, height);
}

int GraphValue::TextPlacement(HDC dc, int x, int y, int* left, int* top, int* width, int* height) {
    return TextPlacement(dc, x, y, graphAlignOwn, graphAlignOwn, left, top, width, height);
}

// Gives the upright rectangle that encloses the turned text when its alignment point lies at x, y.
// If there is no text or measuring fails, the outputs stay an empty box at the anchor.
int GraphValue::TextPlacement(HDC dc, int x, int y, int horizontal, int vertical, int* left, int* top, int* width,
                              int* height) {
    *left = x;
    *top = y;
    *width = 0;
    *height = 0;
    if (text_ == nullptr) return -1;
    char16_t buffer[kItemTextCapacity] = {};
    Format(buffer, kItemTextCapacity, nullptr);
    int w = 0, h = 0;
    const int measured = text_->MeasureTextExtent(dc, buffer, &w, &h);
    if (measured != 0) return measured;
    // The unturned box relative to the anchor, by the text's alignment.
    double bx = 0, by = 0;
    if (horizontal == graphAlignOwn) horizontal = text_->horizontalAlignment();
    if (vertical == graphAlignOwn) vertical = text_->verticalAlignment();
    // Horizontal 1 centres the box on the anchor and 2 puts its right edge there; any other value
    // starts it at the anchor. The half is taken in whole pixels, so a width of 5 shifts by 2.
    if (horizontal == 1) bx = -w / 2;
    else if (horizontal == 2) bx = -w;
    // Vertical 1 puts the bottom edge on the anchor and 2 the baseline, which lies one ascent
    // below the top; otherwise the top edge is on the anchor.
    if (vertical == 1) {
        by = -h;
    } else if (vertical == 2) {
        TEXTMETRICW tm{};
        HFONT font = text_->CreateFont(false);
        HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
        GetTextMetricsW(dc, &tm);
        // The old font goes back into the device context first, because GDI does not allow a font
        // to be deleted while it is selected.
        if (font != nullptr) {
            SelectObject(dc, old);
            DeleteObject(font);
        }
        by = -tm.tmAscent;
    }
    // The escapement is in tenths of a degree and may be negative. The double remainder brings it
    // into 0 to 3599: -900 becomes 2700, which is 270 degrees, then radians.
    const double a = ((text_->font().lfEscapement % 3600) + 3600) % 3600 / 10.0 * 0.01745328888888889;
    const double cs = std::cos(a), sn = std::sin(a);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // Bit 0 of corner picks the right edge and bit 1 the bottom edge. A box 40 wide and 10 high
    // that starts at the anchor and is turned by 90 degrees spans about 0 to 10 across and -40 to
    // 0 down, so its top is y - 40. Rounding goes outward so that no part of the text is cut off.
    for (int corner = 0; corner < 4; ++corner) {
        const double px = bx + ((corner & 1) != 0 ? w : 0);
        const double py = by + ((corner & 2) != 0 ? h : 0);
        // Counter-clockwise on the screen, whose y runs down.
        const double rx = px * cs + py * sn;
        const double ry = -px * sn + py * cs;
        minX = std::min(minX, rx);
        maxX = std::max(maxX, rx);
        minY = std::min(minY, ry);
        maxY = std::max(maxY, ry);
    }
    *left = x + int(std::floor(minX));
    *top = y + int(std::floor(minY));
    *width = int(std::ceil(maxX - minX));
    *height = int(std::ceil(maxY - minY));
    return 0;
}

int GraphValue::DrawText(HDC reference, HDC dc, const GraphTextLayout& layout, bool withOrientation) {
    (void)reference;
    if (text_ == nullptr || dc == nullptr) return -1;
    std::u16string formatted(kDrawCapacity, u'\0');
    uint32_t color = 0;
    Format(formatted.data(), kDrawCapacity, &color);
    // The colour chosen by the display format is handed over before the attributes are selected
    // into the device context below.
    text_->SetFormatColor(color);
    std::u16string expanded(kDrawCapacity, u'\0');
    // ExpandEscapes is given no capacity, so the expanded text must fit the kDrawCapacity
    // characters reserved for it.
    ExpandEscapes(expanded.data(), formatted.c_str());
    // Drops the zero padding, so that the size used by the line loop is the length of the text.
    expanded.resize(std::char_traits<char16_t>::length(expanded.c_str()));

    GraphTextDrawState state;
    text_->SelectTextAttributes(dc, layout.horizontal, layout.vertical, withOrientation, &state);
    // The background is filled before the text is drawn over it, and only for a box with a real
    // size whose back colour is not transparent.
    if (layout.boxWidth > 0 && layout.boxHeight > 0 && (text_->BackColor() & graphColorTransparent) == 0 &&
        text_->set() != nullptr) {
        const RECT box{layout.boxX, layout.boxY, layout.boxX + layout.boxWidth, layout.boxY + layout.boxHeight};
        if (HBRUSH brush = text_->set()->back()->GetBrush(IsMonochromeDevice(dc))) FillRect(dc, &box, brush);
    }
    int x = layout.x, y = layout.y;
    size_t start = 0;
    // The position advances before every line but the first, also for empty ones, so blank lines
    // keep their height: "A", two line feeds and "B" draw B two steps below A. An empty text ends
    // after one pass.
    for (bool first = true;; first = false) {
        size_t end = expanded.find(u'\n', start);
        if (end == std::u16string::npos) end = expanded.size();
        if (!first) text_->NextLineOffset(dc, 2, &x, &y);
        std::u16string line = expanded.substr(start, end - start);
        // Carriage returns are removed, so texts with CR LF line ends draw no stray character.
        line.erase(std::remove(line.begin(), line.end(), u'\r'), line.end());
        if (!line.empty()) TextOutW(dc, x, y, line.c_str(), int(line.size()));
        if (end >= expanded.size()) break;
        start = end + 1;
    }
    GraphText::RestoreTextAttributes(dc, &state);
    return 0;
}

// ---- GraphLabel ----

GraphLabel::GraphLabel(GraphText* text, const char16_t* label) : GraphValue(text, false) {
    if (label != nullptr) label_.Assign(label);
}

GraphLabel::GraphLabel(GraphAttributeSet* set, const char16_t* label) : GraphValue(nullptr, false) {
    // The new text is allocated next to this value and owned by it, so the label does not depend
    // on any shared text.
    AdoptText(HeapNewLike<GraphText>(this, set));
    if (label != nullptr) label_.Assign(label);
}

GraphLabel::GraphLabel(const GraphLabel& source) : GraphValue(source) {
    label_.AssignString(source.label_);
    if (source.label_.text() != nullptr && label_.text() == nullptr) label_.GetBuffer();
}

int GraphLabel::StoreToReportItem(GraphTextReport* report, int row, int column) const {
    if (report == nullptr) return -1;
    // The report is passed an empty string in place of a null label, and its answer is narrowed to
    // 16 bits.
    return int16_t(report->SetItemString(row, column, label_.text() != nullptr ? label_.text() : u""));
}

int GraphLabel::LoadFromReportItem(GraphTextReport* report, int row, int column) {
    if (report == nullptr) return -1;
    char16_t buffer[kItemTextCapacity] = {};
    // The buffer starts out zeroed and is assigned whatever the result, so a read that writes
    // nothing leaves an empty label.
    const int result = report->GetItemString(row, column, buffer, kItemTextCapacity);
    label_.Assign(buffer);
    return result;
}

// Values of different kinds answer -1 whichever side is asked, so the sign gives an order only
// between values of one kind. The kind test also has to come before the cast.
int GraphLabel::Compare(const GraphValue& other) const {
    if (other.Kind() != graphKindText) return -1;
    const auto& o = static_cast<const GraphLabel&>(other);
    if (HeapTextLess(label_.text(), o.label_.text())) return -1;
    return HeapTextEqual(label_.text(), o.label_.text()) ? 0 : 1;
}

char16_t* GraphLabel::Format(char16_t* buffer, int capacity, uint32_t* formatResult) {
    if (capacity <= 0) return buffer;
    const char16_t* compiled = text() != nullptr ? text()->GetCompiledFormat() : nullptr;
    uint32_t color = 0;
    // Without a compiled format the label is copied as it is, cut to the buffer, and the reported
    // colour is 0.
    if (compiled != nullptr) {
        color = shFormatString(buffer, size_t(capacity), compiled, label_.text() != nullptr ? label_.text() : u"", 0);
    } else {
        CopyCut(buffer, capacity, label_.text());
    }
    if (formatResult != nullptr) *formatResult = color;
    return buffer;
}

int GraphLabel::SetText(const char16_t* text) {
    label_.Assign(text != nullptr ? text : u"");
    return 0;
}

int GraphLabel::Assign(const GraphValue& other) {
    if (other.Kind() != graphKindText) return -1;
    label_.AssignString(static_cast<const GraphLabel&>(other).label_);
    return 0;
}

int GraphLabel::GetText(const char16_t** text) {
    *text = label_.GetBuffer();
    return 0;
}

GraphValue* GraphLabel::CloneTo(const HeapObject* owner) const {
    return CloneOnto(*this, owner);
}

// ---- GraphNumberValue ----

GraphNumberValue::GraphNumberValue(GraphText* text, double number) : GraphValue(text, false), number_(number) {
    // Called from this constructor and not from the base one, where a virtual Kind() would not yet
    // reach this class.
    MatchTextKind();
}

GraphNumberValue::GraphNumberValue(const GraphNumberValue& source) : GraphValue(source), number_(source.number_) {}

int GraphNumberValue::StoreToReportItem(GraphTextReport* report, int row, int column) const {
    if (report == nullptr) return -1;
    return int16_t(report->SetItemNumber(row, column, number_));
}

int GraphNumberValue::LoadFromReportItem(GraphTextReport* report, int row, int column) {
    // The result is 0 even without a report or when the read is refused, so callers cannot tell
    // from it whether the number was loaded.
    if (report != nullptr) report->GetItemNumber(row, column, &number_);
    return 0;
}

int GraphNumberValue::Compare(const GraphValue& other) const {
    if (other.Kind() != graphKindNumber) return -1;
    const double o = static_cast<const GraphNumberValue&>(other).number_;
    // A NaN is neither less nor greater, so it compares as equal to any number.
    return number_ < o ? -1 : number_ > o ? 1 : 0;
}

char16_t* GraphNumberValue::Format(char16_t* buffer, int capacity, uint32_t* formatResult) {
    if (capacity <= 0) return buffer;
    const char16_t* compiled = text() != nullptr ? text()->GetCompiledFormat() : nullptr;
    uint32_t color = 0;
    if (compiled != nullptr) {
        color = shFormatNumber(buffer, size_t(capacity), compiled, number_, 0);
    } else {
        const double rounded = std::trunc(number_ + 0.5);
        // Converting a double outside the range of long long is undefined, so large values are
        // clamped first: 1e19 prints as the largest 64-bit integer.
        const long long whole = rounded >= 9.2e18 ? INT64_MAX : rounded <= -9.2e18 ? INT64_MIN : (long long)rounded;
        char text[32];
        std::snprintf(text, sizeof text, "%lld", whole);
        CopyCut(buffer, capacity, FromAscii(text).c_str());
    }
    if (formatResult != nullptr) *formatResult = color;
    return buffer;
}

int GraphNumberValue::SetNumber(double value) {
    number_ = value;
    return 0;
}

int GraphNumberValue::SetText(const char16_t* text) {
    double value = 0;
    const int result = ParseGraphDouble(&value, text);
    // The text is parsed into a local variable, so a text that is no number leaves the old value
    // in place.
    if (result == 0) number_ = value;
    return result;
}

int GraphNumberValue::Assign(const GraphValue& other) {
    if (other.Kind() != graphKindNumber) return -1;
    number_ = static_cast<const GraphNumberValue&>(other).number_;
    return 0;
}

int GraphNumberValue::GetNumber(double* value) const {
    *value = number_;
    return 0;
}

GraphValue* GraphNumberValue::CloneTo(const HeapObject* owner) const {
    return CloneOnto(*this, owner);
}

// ---- GraphDateTimeValue ----

GraphDateTimeValue::GraphDateTimeValue(GraphText* text, const shDateTime* record)
    : GraphValue(text, false), record_(record != nullptr ? *record : GraphEmptyDateTime()),
      kind_(KindOfRecord(record_)) {
    // MatchTextKind needs kind_, which the initializer list computes from record_; record_ must
    // therefore be declared before kind_ in the class. Recompute follows, so it works on a text
    // already set to this kind.
    MatchTextKind();
    Recompute();
}

GraphDateTimeValue::GraphDateTimeValue(const GraphDateTimeValue& source)
    : GraphValue(source), record_(source.record_), kind_(source.kind_) {}

// Has to run after a new record is stored, since the record may have changed kind. The general
// format becomes the time format for a pure time and the time format the general one for anything
// else; another format keeps its wording and is set again for the new kind.
void GraphDateTimeValue::Recompute() {
    kind_ = KindOfRecord(record_);
    GraphText* t = text();
    if (t == nullptr) return;
    const HeapString& format = t->format();
    if (kind_ == graphKindTime && format.text() != nullptr && text16::EqualNoCase(format.view(), u"[general]")) {
        t->SetDisplayFormat(u"[TIME]", kind_, true);
    } else if (kind_ != graphKindTime && format.text() != nullptr && text16::EqualNoCase(format.view(), u"[time]")) {
        t->SetDisplayFormat(u"[General]", kind_, true);
    } else if (format.text() != nullptr) {
        t->SetDisplayFormat(format.text(), kind_, false);
    }
}

int GraphDateTimeValue::StoreToReportItem(GraphTextReport* report, int row, int column) const {
    if (report == nullptr) return -1;
    return int16_t(report->SetItemDateTime(row, column, record_));
}

int GraphDateTimeValue::LoadFromReportItem(GraphTextReport* report, int row, int column) {
    // Kind and format are worked out again only after a successful read; the result is 0 in either
    // case.
    if (report != nullptr && report->GetItemDateTime(row, column, &record_) >= 0) Recompute();
    return 0;
}

int GraphDateTimeValue::Compare(const GraphValue& other) const {
    if (other.Kind() != kind_) return -1;
    const shDateTime& o = static_cast<const GraphDateTimeValue&>(other).record_;
    // Parts are compared from the largest to the smallest, and the first difference decides. Date
    // or time parts that either side lacks are left out.
    if (HasDate(record_) && HasDate(o)) {
        if (int c = Sign(int64_t(record_.year) - int64_t(o.year))) return c;
        if (int c = Sign(int64_t(record_.month) - int64_t(o.month))) return c;
        if (int c = Sign(int64_t(record_.day) - int64_t(o.day))) return c;
    }
    if (HasTime(record_) && HasTime(o)) {
        if (int c = Sign(int64_t(record_.hour) - int64_t(o.hour))) return c;
        if (int c = Sign(int64_t(record_.minute) - int64_t(o.minute))) return c;
        if (int c = Sign(int64_t(record_.second) - int64_t(o.second))) return c;
        if (int c = Sign(int64_t(record_.fraction) - int64_t(o.fraction))) return c;
    }
    return 0;
}

char16_t* GraphDateTimeValue::Format(char16_t* buffer, int capacity, uint32_t* formatResult) {
    if (capacity <= 0) return buffer;
    const char16_t* compiled = text() != nullptr ? text()->GetCompiledFormat() : nullptr;
    uint32_t color = 0;
    if (compiled != nullptr) {
        // The formatter is told that the value is null only when both date and time are missing.
        const bool null = !HasDate(record_) && !HasTime(record_);
        color = shFormatDateTime(buffer, size_t(capacity), compiled, &record_, null ? 1 : 0);
    } else {
        char text[96];
        // Year and month are stored from 1900 and 0, so year 95, month 0, day 1 at hour 8 prints
        // as "1995/1/1 8:0 0.0".
        std::snprintf(text, sizeof text, "%ld/%d/%d %d:%d %d.%d", long(record_.year) + 1900, record_.month + 1,
                      record_.day, record_.hour, record_.minute, record_.second, int(record_.fraction));
        CopyCut(buffer, capacity, FromAscii(text).c_str());
    }
    if (formatResult != nullptr) *formatResult = color;
    return buffer;
}

int GraphDateTimeValue::SetDateTime(const shDateTime& value) {
    record_ = value;
    Recompute();
    return 0;
}

// A number is accepted with 0 but ignored, unlike in the base class, which refuses it.
int GraphDateTimeValue::SetNumber(double) {
    return 0;
}

int GraphDateTimeValue::SetText(const char16_t* text) {
    // The old record is dropped before parsing, so a null or unreadable text leaves the value
    // empty. The kinds are tried as time, date and date-time, and the first that parses is taken.
    record_ = GraphEmptyDateTime();
    if (text == nullptr) return -1;
    shDateTime parsed = GraphEmptyDateTime();
    for (int kind : {shDateKindTime, shDateKindDate, shDateKindDateTime}) {
        if (shParseDateTime(&parsed, text, kind) == 0) {
            record_ = parsed;
            Recompute();
            return 0;
        }
    }
    return -1;
}

int GraphDateTimeValue::Assign(const GraphValue& other) {
    const int k = other.Kind();
    // The range test relies on the date-time, date and time kinds being consecutive numbers; all
    // three are held by this class, which makes the cast below valid.
    if (k < graphKindDateTime || k > graphKindTime) return -1;
    record_ = static_cast<const GraphDateTimeValue&>(other).record_;
    Recompute();
    return 0;
}

// The pointer leads into this object: it is valid only while the value lives and shows later
// changes to it.
int GraphDateTimeValue::GetDateTimeRecord(const shDateTime** record) const {
    *record = &record_;
    return 0;
}

int GraphDateTimeValue::GetDateTime(shDateTime* record) const {
    *record = record_;
    return 0;
}

GraphValue* GraphDateTimeValue::CloneTo(const HeapObject* owner) const {
    return CloneOnto(*this, owner);
}

// Meant for a record with a date: the null year is an ordinary number here and would be moved like
// any other.
int GraphDateTimeValue::AddYears(int n) {
    record_.year = int16_t(record_.year + n);
    return 0;
}

int GraphDateTimeValue::AddMonths(int n) {
    // Months count from 0, so November (10) plus 3 gives 13, which is month 1, February, of the
    // next year. Nothing is borrowed from the year, so n must not take the month below 0. The day
    // stays as it is.
    const int sum = record_.month + n;
    if (sum < 12) {
        record_.month = uint8_t(sum);
    } else {
        record_.month = uint8_t(sum % 12);
        record_.year = int16_t(record_.year + sum / 12);
    }
    return 0;
}

int GraphDateTimeValue::AddDays(int n) {
    // The step is made on a copy, so a failed one leaves the record unchanged; the result is 0
    // either way.
    shDateTime moved = record_;
    if (shDateAddDays(&moved, n) == 0) record_ = moved;
    return 0;
}

int GraphDateTimeValue::AddHours(int n) {
    const int sum = record_.hour + n;
    // With a date, full days are carried over: hour 22 plus 5 becomes 3 on the next day. A time
    // without a date has no day to carry into and counts on to 27; the limit of 128 below applies
    // to such times.
    if (sum >= 24 && HasDate(record_)) {
        record_.hour = uint8_t(sum % 24);
        return AddDays(sum / 24);
    }
    if (sum > 128) return -1;
    record_.hour = uint8_t(sum);
    return 0;
}

int GraphDateTimeValue::AddMinutes(int n) {
    const int sum = record_.minute + n;
    if (sum < 60) {
        record_.minute = uint8_t(sum);
        return 0;
    }
    // Full hours are passed on: minute 50 plus 75 is 125, which leaves 5 and adds 2 hours. The
    // result is then that of AddHours, which may refuse.
    record_.minute = uint8_t(sum % 60);
    return AddHours(sum / 60);
}

int GraphDateTimeValue::AddSeconds(int n) {
    const int sum = record_.second + n;
    if (sum < 60) {
        record_.second = uint8_t(sum);
        return 0;
    }
    // Second 45 plus 200 is 245, which leaves 5 and carries 4 minutes.
    record_.second = uint8_t(sum % 60);
    return AddMinutes(sum / 60);
}

int GraphDateTimeValue::AddMicroseconds(int n) {
    // Summed in 64 bits, since a large n plus the fraction could overflow an int. A fraction of
    // 900000 plus 2300000 leaves 200000 and carries 3 seconds.
    const long long sum = (long long)record_.fraction + n;
    if (sum < 1000000) {
        record_.fraction = int32_t(sum);
        return 0;
    }
    record_.fraction = int32_t(sum % 1000000);
    return AddSeconds(int(sum / 1000000));
}

// ---- conversions ----

int GraphConvertHostValue(const HeapObject* owner, GraphText* text, const GraphHostValue* host, GraphValue** value) {
    // Most causes of failure have a negative code of their own. Once value is known to be usable
    // it is set to null, so after -4 and the later codes the caller finds null there.
    if (owner == nullptr) return -1;
    if (host == nullptr) return -2;
    if (value == nullptr) return -3;
    *value = nullptr;
    if ((host->flags & 0x0001) != 0) return -4;
    // Types 1, 2, 3, 9 and 10 carry the datum in the value field itself.
    const auto bits = uint64_t(reinterpret_cast<uintptr_t>(host->value));
    double number = 0;
    // The signed and unsigned types read the same bits differently: 0xFFFF is -1 as type 1 and
    // 65535 as type 9. The numeric cases leave the switch and share the creation of a number value
    // at the end.
    switch (host->type) {
    case 1: number = int16_t(uint16_t(bits)); break;
    case 2: number = int32_t(uint32_t(bits)); break;
    case 3: {
        const uint32_t raw = uint32_t(bits);
        float f;
        // The bits are copied because reading an integer through a float pointer would break the
        // aliasing rules.
        std::memcpy(&f, &raw, sizeof f);
        number = f;
        break;
    }
    case 9: number = uint16_t(bits); break;
    case 10: number = uint32_t(bits); break;
    case 4:
        if (host->value == nullptr) return -5;
        number = *static_cast<const double*>(host->value);
        break;
    case 5:
        if (host->value == nullptr) return -15;
        number = shDecimalToDouble(*static_cast<const shDecimal*>(host->value));
        break;
    case 6: {
        if (host->value == nullptr) return -7;
        *value = HeapNewLike<GraphLabel>(owner, text, static_cast<const char16_t*>(host->value));
        return *value != nullptr ? 0 : -8;
    }
    case 12:
    case 13:
    case 14: {
        if (host->value == nullptr) return host->type == 12 ? -9 : host->type == 13 ? -10 : -11;
        // A copy of the host's record is marked as a date or a time; the
        // host's own stays as it was (it may be constant).
        shDateTime record = *static_cast<const shDateTime*>(host->value);
        // The value's constructor derives its kind from the null marks, so setting one here is
        // what turns the record into a date or a time. Type 14 keeps both parts.
        if (host->type == 12) record.hour = shTimeNullHour;
        if (host->type == 13) record.year = shDateNullYear;
        *value = HeapNewLike<GraphDateTimeValue>(owner, text, &record);
        return *value != nullptr ? 0 : -13;
    }
    default:
        return -14;
    }
    *value = HeapNewLike<GraphNumberValue>(owner, text, number);
    return *value != nullptr ? 0 : -6;
}

int GraphParseValue(const HeapObject* owner, GraphText* text, const char16_t* source, GraphValue** value, int kind) {
    if (value == nullptr) return -1;
    *value = nullptr;
    if (owner == nullptr || source == nullptr) return -1;
    // Kind 0 tries date and time first, then number, and ends as a label. A request for any one of
    // the date and time kinds accepts all three forms, and the parsed record decides the kind of
    // the result.
    if (kind == 0 || (kind >= graphKindDateTime && kind <= graphKindTime)) {
        const bool colon = std::u16string_view(source).find(u':') != std::u16string_view::npos;
        shDateTime parsed = GraphEmptyDateTime();
        // A text is tried as a bare time only if it has a colon.
        bool ok = colon && shParseDateTime(&parsed, source, shDateKindTime) == 0;
        if (!ok) {
            // Reset because the failed attempt may have left parts of a time in the record.
            parsed = GraphEmptyDateTime();
            ok = shParseDateTime(&parsed, source, shDateKindDate) == 0 ||
                 shParseDateTime(&parsed, source, shDateKindDateTime) == 0;
        }
        if (ok) {
            *value = HeapNewLike<GraphDateTimeValue>(owner, text, &parsed);
            return *value != nullptr ? 0 : -1;
        }
        // A caller that asked for a date or time gets a failure here, never a number or a label.
        if (kind != 0) return -1;
    }
    if (kind == 0 || kind == graphKindNumber) {
        double number = 0;
        if (ParseGraphDouble(&number, source) == 0) {
            *value = HeapNewLike<GraphNumberValue>(owner, text, number);
            return *value != nullptr ? 0 : -1;
        }
        if (kind == graphKindNumber) return -1;
    }
    *value = HeapNewLike<GraphLabel>(owner, text, source);
    return *value != nullptr ? 0 : -1;
}

int GraphValueFromReportItem(const HeapObject* owner, GraphText* text, GraphTextReport* report, int row, int column,
                             GraphValue** value) {
    if (owner == nullptr) return -1;
    if (report == nullptr) return -2;
    if (value == nullptr) return -3;
    *value = nullptr;
    // The column's kind decides how the item is read; a bad column answers -2 and ends as -4.
    const int type = report->ColumnType(column);
    if (type < 1 || type > 5) return -4;
    if (type == graphKindText) {
        char16_t buffer[kItemTextCapacity] = {};
        // The result is not checked: if nothing is read, the zeroed buffer gives an empty label.
        report->GetItemString(row, column, buffer, kItemTextCapacity);
        *value = HeapNewLike<GraphLabel>(owner, text, buffer);
        return *value != nullptr ? 0 : -8;
    }
    if (type == graphKindNumber) {
        double number = 0;
        if (report->GetItemNumber(row, column, &number) < 0) return -6;
        *value = HeapNewLike<GraphNumberValue>(owner, text, number);
        return *value != nullptr ? 0 : -6;
    }
    shDateTime record = GraphEmptyDateTime();
    // All three date and time column kinds are read the same way. The value's kind then comes from
    // the record, so a date-time column whose item has no time gives a date.
    if (report->GetItemDateTime(row, column, &record) < 0) return -10;
    *value = HeapNewLike<GraphDateTimeValue>(owner, text, &record);
    return *value != nullptr ? 0 : -10;
}

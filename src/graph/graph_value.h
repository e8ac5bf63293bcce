// Graph values: every datum of a chart (a category, a point's x and y, a
// series name, the title, an axis label, an axis range end) is a typed
// value of kind text (GraphLabel), number (GraphNumberValue) or date-time
// (GraphDateTimeValue, also plain dates and plain times), paired with the
// text object it is formatted and drawn with. Also the host's value
// records, parsing, the report-item round trip of the chart's text report
// and the date-time stepping of time axes.
#pragma once

#include <cstdint>

#include "graph/graph_engine.h"
#include "graph/graph_heap.h"
#include "graph/graph_text.h"
#include "platform/shr/datetime.h"

class GraphTextReport;

// Value kinds (shared with axis data types and text report column types).
enum : int {
    graphKindText = 1,
    graphKindNumber = 2,
    graphKindDateTime = 3,
    graphKindDate = 4,
    graphKindTime = 5,
};

// Where and how one text is drawn: the anchor, the alignment codes (88: the
// text's own) and the background box (filled when its width is positive).
struct GraphTextLayout {
    int x = 0, y = 0;
    int horizontal = graphAlignOwn;
    int vertical = graphAlignOwn;
    int boxX = 0, boxY = 0, boxWidth = -1, boxHeight = -1;
};

class GraphValue : public HeapObject {
public:
    GraphValue(GraphText* text, bool ownsText) : text_(text), ownsText_(ownsText ? 1 : 0) {}
    // Copies the datum; a private text object is copied, a shared one shared.
    GraphValue(const GraphValue& source);
    ~GraphValue() override;

    // The report-item round trip (row and column from 1).
    virtual int StoreToReportItem(GraphTextReport* report, int row, int column) const = 0;
    virtual int LoadFromReportItem(GraphTextReport* report, int row, int column) = 0;
    // -1, 0 or 1; values of different kinds compare as -1 both ways.
    virtual int Compare(const GraphValue& other) const = 0;
    // The display text through the text's format; formatResult receives the
    // colour of the format section (0 none) when not null.
    virtual char16_t* Format(char16_t* buffer, int capacity, uint32_t* formatResult) = 0;
    // Refused operations answer -1 and change nothing.
    virtual int SetDateTime(const shDateTime& value);
    virtual int SetNumber(double value);
    virtual int SetText(const char16_t* text) = 0;
    virtual int Assign(const GraphValue& other) = 0;
    virtual int GetDateTimeRecord(const shDateTime** record) const;
    virtual int GetDateTime(shDateTime* record) const;
    virtual int GetNumber(double* value) const;
    virtual int GetText(const char16_t** text);
    // A copy on the heap of another object (or of this one).
    virtual GraphValue* CloneTo(const HeapObject* owner) const = 0;
    GraphValue* Clone() const { return CloneTo(this); }
    virtual int Kind() const = 0;

    GraphText* text() const { return text_; }
    bool ownsText() const { return ownsText_ != 0; }
    // The text object made private first (every change of display
    // attributes goes through it).
    GraphText* OwnText();
    int SetDisplayFormat(const char16_t* format, bool store);
    // Makes the value use a shared text object, dropping a private one.
    void ShareText(GraphText* text);

    // Text display for the display list and the builders (dc measures).
    int MeasureText(HDC dc, int* width, int* height);
    // The bounds of the value drawn at (x, y) with its text's alignment.
    int TextPlacement(HDC dc, int x, int y, int* left, int* top, int* width, int* height);
    // The same with an alignment of its own (graphAlignOwn: the text's).
    int TextPlacement(HDC dc, int x, int y, int horizontal, int vertical, int* left, int* top, int* width,
                      int* height);
    // Draws the value's lines; withOrientation turns the glyphs too.
    int DrawText(HDC reference, HDC dc, const GraphTextLayout& layout, bool withOrientation);

    // The own-text rule: a text object whose format kind is not the
    // value's kind is replaced by a private copy with the default format.
    void MatchTextKind();

protected:
    // Makes a new text object the value's private one.
    void AdoptText(GraphText* text);

private:
    GraphText* text_;
    int32_t ownsText_;
};

class GraphLabel : public GraphValue {
public:
    // A label sharing the text object.
    GraphLabel(GraphText* text, const char16_t* label);
    // A label with a private text object of the default attributes on the
    // set (no text: a label without a buffer).
    GraphLabel(GraphAttributeSet* set, const char16_t* label);
    GraphLabel(const GraphLabel& source);

    int StoreToReportItem(GraphTextReport* report, int row, int column) const override;
    int LoadFromReportItem(GraphTextReport* report, int row, int column) override;
    int Compare(const GraphValue& other) const override;
    char16_t* Format(char16_t* buffer, int capacity, uint32_t* formatResult) override;
    int SetText(const char16_t* text) override;
    int Assign(const GraphValue& other) override;
    int GetText(const char16_t** text) override;
    GraphValue* CloneTo(const HeapObject* owner) const override;
    int Kind() const override { return graphKindText; }

    const HeapString& label() const { return label_; }

private:
    HeapString label_{place()};
};

class GraphNumberValue : public GraphValue {
public:
    GraphNumberValue(GraphText* text, double number);
    GraphNumberValue(const GraphNumberValue& source);

    int StoreToReportItem(GraphTextReport* report, int row, int column) const override;
    int LoadFromReportItem(GraphTextReport* report, int row, int column) override;
    int Compare(const GraphValue& other) const override;
    char16_t* Format(char16_t* buffer, int capacity, uint32_t* formatResult) override;
    int SetNumber(double value) override;
    int SetText(const char16_t* text) override;
    int Assign(const GraphValue& other) override;
    int GetNumber(double* value) const override;
    GraphValue* CloneTo(const HeapObject* owner) const override;
    int Kind() const override { return graphKindNumber; }

    double number() const { return number_; }

private:
    double number_;
};

class GraphDateTimeValue : public GraphValue {
public:
    // A null record gives the empty value (no date, no time).
    GraphDateTimeValue(GraphText* text, const shDateTime* record);
    GraphDateTimeValue(const GraphDateTimeValue& source);

    int StoreToReportItem(GraphTextReport* report, int row, int column) const override;
    int LoadFromReportItem(GraphTextReport* report, int row, int column) override;
    int Compare(const GraphValue& other) const override;
    char16_t* Format(char16_t* buffer, int capacity, uint32_t* formatResult) override;
    int SetDateTime(const shDateTime& value) override;
    // Succeeds and changes nothing.
    int SetNumber(double value) override;
    int SetText(const char16_t* text) override;
    int Assign(const GraphValue& other) override;
    int GetDateTimeRecord(const shDateTime** record) const override;
    int GetDateTime(shDateTime* record) const override;
    GraphValue* CloneTo(const HeapObject* owner) const override;
    int Kind() const override { return kind_; }

    const shDateTime& record() const { return record_; }

    // Calendar steps (n is not negative); AddHours refuses a time-only sum
    // above 128 with -1.
    int AddYears(int n);
    int AddMonths(int n);
    int AddDays(int n);
    int AddHours(int n);
    int AddMinutes(int n);
    int AddSeconds(int n);
    int AddMicroseconds(int n);

private:
    // The kind from the record, then the text's format adjusted to it.
    void Recompute();

    shDateTime record_{};
    int32_t kind_ = graphKindDateTime;
};

// The empty date-time record: no date part, no time part.
shDateTime GraphEmptyDateTime();

// A value from a host record: 0, or -1 no owner, -2 no record, -3 no
// result, -4 null, -5 no double, -15 no decimal, -6 no memory for a number,
// -7 no text, -8 no memory for a label, -9/-10/-11 no date, time or
// date-time record, -13 no memory for a date-time, -14 a type not taken.
int GraphConvertHostValue(const HeapObject* owner, GraphText* text, const GraphHostValue* host, GraphValue** value);
// A value parsed from text for a requested kind (0 any): 0, or -1.
int GraphParseValue(const HeapObject* owner, GraphText* text, const char16_t* source, GraphValue** value,
                    int kind);
// An item of a report read as the kind its column has: 0, or -1 no owner,
// -2 no report, -3 no result, -4 a column type outside 1..5, -6/-7/-8/-10
// when the value cannot be read or made.
int GraphValueFromReportItem(const HeapObject* owner, GraphText* text, GraphTextReport* report, int row,
                             int column, GraphValue** value);

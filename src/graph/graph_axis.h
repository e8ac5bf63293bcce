// The axes of a chart: 0 the series (depth) axis, 1 the category axis, 2 the
// value axis. An axis holds its settings (the "series.", "category." and
// "values." attributes of a graph object), its data type, its title label
// and the text of its tick labels, and the scale computed for every
// rendering: the transforms, automatic scaling of number axes and the
// mapping of values to device positions. Also the tick label cursor that
// walks an axis's labels and the measuring of labels and title.
#pragma once

#include <cstdint>

#include "graph/graph_attributes.h"
#include "graph/graph_text.h"
#include "platform/shr/datetime.h"
#include "platform/win/types.h"

class GraphLabel;
class GraphModel;
class GraphText;
class GraphValue;

enum : int { graphAxisIdSeries = 0, graphAxisIdCategory = 1, graphAxisIdValue = 2 };

// The host's record of one axis: its settings, the styles of its tick
// labels and title, and its own ends (number or date-time) when it does not
// scale itself. The tick lengths and the computed scale are not part of it.
struct GraphAxisRecord {
    const char16_t* label;  // on reading, the axis's own title text
    int32_t autoscale;
    double minimum;  // number axes without automatic scaling, else 0
    double maximum;
    double roundTo;
    int16_t majorDivisions;
    int16_t minorDivisions;
    int32_t scaleValue;
    int32_t scaleType;
    int32_t frame;
    int32_t primaryLine;
    int32_t secondaryLine;
    int32_t majorGridLine;
    int32_t minorGridLine;
    int32_t dropLines;
    int32_t originLine;
    int32_t majorTic;
    int32_t minorTic;
    int32_t shadeBackEdge;
    GraphTextRecord valueText;
    GraphTextRecord labelText;
    int32_t dataType;  // on writing, 0 keeps or chooses the default
    int32_t roundToUnit;
    int16_t displayEveryNLabels;
    shDateTime minimumDateTime;  // date-time axes without automatic scaling
    shDateTime maximumDateTime;
};

class GraphAxis : public GraphAttributeHolder {
public:
    // The label and tick label texts copied from the base text, then the
    // chart type's defaults and the defaults of a new axis.
    GraphAxis(GraphModel* graph, int kind, GraphAttributeSet* set, const GraphText& baseText);
    GraphAxis(GraphModel* graph, const GraphAxis& source, GraphAttributeSet* set);
    ~GraphAxis() override;

    // 9 series, 10 category, 11 value axis.
    int ObjectType() const override { return 9 + kind; }

    // True for a number axis: data type 2 on the value axis or on the
    // category axis of a Scatter chart.
    bool IsNumeric() const;
    // True when the axis's values are positions on a scale (the value axis,
    // the category axis of a Scatter chart).
    bool IsScaleAxis() const;
    // The defaults a chart type gives (alignment, rotation, data type).
    void ApplyTypeDefaults();
    // 1 unchanged, 0 changed (discarding the chart's affected data), -1
    // refused.
    int SetDataType(int type);
    int SetRoundToUnit(int unit);
    // Number axes only (else 1): 0 stored, -1 when the range would be empty
    // or an end is not finite.
    int SetMinimum(double value);
    int SetMaximum(double value);
    int SetRange(double minimum, double maximum);
    // Date-time ends: 0 stored, negative when refused.
    int SetMinimumDateTime(const shDateTime& value);
    int SetMaximumDateTime(const shDateTime& value);
    int SetDateTimeRange(const shDateTime& minimum, const shDateTime& maximum);
    // The ends and the rounding given as text (graph_axis_texts.cpp). A
    // number axis parses a number; a date, time or date-time axis a
    // date-time value sharing the tick text. SetMinimumText and
    // SetMaximumText: 0 stored, -1 unreadable, -2 the range would be empty,
    // -8 no value could be made, 1 another data type. SetRangeText: 0, -1
    // or -2 the first or second end unreadable, -3 an empty range, -1
    // another data type, -8..-11 no value could be made.
    int SetMinimumText(const char16_t* text);
    int SetMaximumText(const char16_t* text);
    int SetRangeText(const char16_t* minimum, const char16_t* maximum);
    // The number parser's result (0, -1 no number, -2 trailing characters,
    // -3 out of range); roundto changes only on 0.
    int SetRoundToText(const char16_t* text);
    // The ends as text into the buffer: a number axis's with "[General]",
    // a date-time axis's with its text (empty without an end); null for
    // another data type.
    char16_t* MinimumText(char16_t* buffer, int capacity) const;
    char16_t* MaximumText(char16_t* buffer, int capacity) const;
    // The column of row 1 the axis's tick values go to: 5, 6 or 7 by kind,
    // 0 for another kind.
    int TextId() const;
    // Lets go of the tick label cursor (a text element owns it by then) and
    // deletes the current tick value.
    void ClearLabels();
    // The axis title.
    int SetLabelText(const char16_t* text);
    // The host's record: 0.
    int GetAttributes(GraphAxisRecord* record);
    int SetAttributes(const GraphAxisRecord& record);

    // The scale for one rendering from the data's smallest and largest
    // values (either may be null: 1, the previous scale kept).
    int Scale(const GraphValue* minimum, const GraphValue* maximum);
    int AutoscaleNumber(const GraphValue* minimum, const GraphValue* maximum);
    // Calendar scaling of a date, time or date-time axis: the unit and step,
    // the ends aligned to whole steps, the divisions. 0, or 1 when an end
    // is missing (nothing changes).
    int AutoscaleDateTime(const GraphValue* minimum, const GraphValue* maximum);
    // The device position of a date-time value between the ends.
    int32_t DateTimePosition(int32_t start, int32_t end, const GraphValue* value) const;
    // Moves a tick value one major step on: 0, or -1 past the maximum or
    // for a unit that does not step.
    int StepDateTime(GraphValue* value) const;
    // The distance between two major ticks of a number or date-time scale
    // drawn over a length.
    double MajorPitch(double length) const;
    double ToScale(double value) const;
    double FromScale(double value) const;
    int32_t Position(int32_t start, int32_t end, double value) const;
    double PositionExact(int32_t start, int32_t end, double value) const;
    int32_t ZeroPosition(int32_t start, int32_t end) const;
    double ZeroPositionExact(int32_t start, int32_t end) const;
    int32_t ValuePosition(int32_t start, int32_t end, const GraphValue* value) const;
    int32_t LogTickPosition(int32_t start, int32_t end, int index) const;

    // Font heights of automatically sized texts.
    void SetTextHeight(int height);
    void ScaleTextHeight(double factor);

    // The tick label cursor: 0 or a negative code.
    int FirstLabel();
    int NextLabel();
    int PreviousLabel();
    // The largest tick label: 0, or 1 when the axis is hidden.
    int MeasureLabels(HDC dc, int* width, int* height);
    // The axis title's display text measured: 0, or negative.
    int MeasureTitle(HDC dc, int* width, int* height);
    // The number format that suits the axis: the tick label text's own
    // format when it has one other than the shared default, else "#,##0"
    // with as many decimals as the range needs (two for a range below 10,
    // three below 1, ...). Copied into the buffer (capacity characters).
    char16_t* DefaultNumberFormat(char16_t* buffer, int capacity) const;
    // Takes the current display value away from the cursor (the caller owns
    // it from then on); null without one.
    GraphValue* TakeLabelCursor();

    GraphModel* graph;
    int32_t kind;
    GraphLabel* label = nullptr;
    int32_t autoscale = 1;
    double minimumValue = 0;
    double maximumValue = 0;
    double majorStep = 0;
    double minorStep = 0;
    double roundTo = 0;
    int16_t majorDivisions = 0;
    int16_t minorDivisions = 0;
    int16_t divisions = 0;
    int32_t scaleValue = 0;
    int32_t scaleType = 0;
    int32_t frame = 0;
    int32_t primaryLine = 0;
    int32_t secondaryLine = 5;
    int32_t majorGridLine = 5;
    int32_t minorGridLine = 5;
    int32_t dropLines = 5;
    int32_t originLine = 5;
    int32_t majorTic = 2;
    int32_t minorTic = 0;
    int32_t majorTicLength = 0;
    int32_t minorTicLength = 0;
    int32_t shadeBackEdge = 0;
    int32_t dataType = 1;
    GraphText* valueText = nullptr;
    int32_t ownsValueText = 0;
    GraphValue* labelCursor = nullptr;
    GraphValue* labelValue = nullptr;
    int16_t textId = 0;
    int16_t textColumn = 0;
    int32_t labelIndex = 0;
    // The steps taken since the first label, up and down: a walk ends
    // after a bounded number of them whatever the scale.
    int32_t labelsWalked = 0;
    GraphValue* minValDateTime = nullptr;
    GraphValue* maxValDateTime = nullptr;
    int16_t displayEveryNLabels = 0;
    int32_t roundToUnit = 0;
    int32_t tickUnit = 0;
    // How the tick labels fit along the axis in this rendering (set by the
    // layout, graph_axis_fit.h): every fitEvery-th label is shown; fitMode
    // 0 as their text has them, 1 staggered on two lines, 2 turned upright.
    // A category or series label longer than fitRoom pixels (0: no limit)
    // is wrapped onto at most fitLines lines of that width, the last ending
    // in an ellipsis. fitText, when there is one, is the copy of the tick
    // text they are drawn with: turned, or showing every number in one
    // notation.
    int16_t fitEvery = 1;
    int16_t fitMode = 0;
    int16_t fitLines = 1;
    int32_t fitRoom = 0;
    int16_t fitFloor = 0;  // the smallest height the tick text may take (pixels)
    // The share of the distance between two ticks that the view of a 3D
    // chart leaves on the screen (1 in a flat chart): the labels are fitted
    // to what is left.
    double viewPitch = 1.0;
    // The widest and highest label as the plan measured them (0 unplanned).
    int32_t fitWidth = 0, fitHeight = 0;
    GraphText* fitText = nullptr;
    // The text the tick labels are drawn with.
    GraphText* LabelText() const { return fitText != nullptr ? fitText : valueText; }

private:
    void ApplyNewAxisDefaults();
    void ReplaceValue(GraphValue*& slot, GraphValue* value);
    // Makes the cursor the current one and loads it with the display value of
    // labelValue: 0, or -1 without a cursor.
    int UseCursor(GraphValue* cursor);
};

// The first significant digit g of a range and the position p of its
// decimal point relative to that digit (digits before the point, or minus
// the zeros after it), at any magnitude; 0 and 0 for 0.
void GraphLeadingDigit(double range, int* g, int* p);
// The decimal form of a range rounded to places digits: its first
// significant digit g and the position p of its decimal point relative to
// that digit (digits before the point, or minus the zeros after it).
void GraphRangeDigits(double range, int places, int* g, int* p);

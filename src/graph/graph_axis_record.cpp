// An axis's settings exchanged with the host as one record.
#include "graph/graph_axis.h"
#include "graph/graph_value.h"

namespace {

// The record's eleven line and tick settings and the wall shading, in the
// record's order, as members of the axis.
constexpr int32_t GraphAxis::* kStyles[] = {
    &GraphAxis::scaleValue,    &GraphAxis::scaleType,     &GraphAxis::frame,     &GraphAxis::primaryLine,
    &GraphAxis::secondaryLine, &GraphAxis::majorGridLine, &GraphAxis::minorGridLine, &GraphAxis::dropLines,
    &GraphAxis::originLine,    &GraphAxis::majorTic,      &GraphAxis::minorTic,  &GraphAxis::shadeBackEdge,
};

// Entry i here must name the same setting as entry i of kStyles, because both copy loops walk the
// two tables by one index.
constexpr int32_t GraphAxisRecord::* kRecordStyles[] = {
    &GraphAxisRecord::scaleValue,    &GraphAxisRecord::scaleType,     &GraphAxisRecord::frame,
    &GraphAxisRecord::primaryLine,   &GraphAxisRecord::secondaryLine, &GraphAxisRecord::majorGridLine,
    &GraphAxisRecord::minorGridLine, &GraphAxisRecord::dropLines,     &GraphAxisRecord::originLine,
    &GraphAxisRecord::majorTic,      &GraphAxisRecord::minorTic,      &GraphAxisRecord::shadeBackEdge,
};

// Only the lengths are compared. Two entries swapped in one table would still compile, all being
// int32_t, and would exchange two settings.
static_assert(sizeof kStyles / sizeof kStyles[0] == sizeof kRecordStyles / sizeof kRecordStyles[0]);

bool IsDateTimeKind(int32_t type) {
    return type >= graphKindDateTime && type <= graphKindTime;
}

}  // namespace

int GraphAxis::GetAttributes(GraphAxisRecord* record) {
    if (record == nullptr) return -1;
    *record = GraphAxisRecord{};
    record->autoscale = autoscale;
    if (autoscale == 0 && dataType == graphKindNumber) {
        record->minimum = minimumValue;
        record->maximum = maximumValue;
    } else if (autoscale == 0 && IsDateTimeKind(dataType)) {
        if (minValDateTime != nullptr) minValDateTime->GetDateTime(&record->minimumDateTime);
        if (maxValDateTime != nullptr) maxValDateTime->GetDateTime(&record->maximumDateTime);
    }
    record->roundTo = roundTo;
    record->majorDivisions = majorDivisions;
    record->minorDivisions = minorDivisions;
    for (size_t i = 0; i < sizeof kStyles / sizeof kStyles[0]; ++i) record->*kRecordStyles[i] = this->*kStyles[i];
    record->dataType = dataType;
    record->displayEveryNLabels = displayEveryNLabels;
    record->roundToUnit = roundToUnit;
    // The record borrows the label's characters, so the pointer is good only while the axis keeps
    // that text.
    record->label = label != nullptr && label->label().text() != nullptr ? label->label().text() : u"";
    if (valueText != nullptr) valueText->GetTextAttributes(&record->valueText);
    if (label != nullptr && label->text() != nullptr) label->text()->GetTextAttributes(&record->labelText);
    return 0;
}

int GraphAxis::SetAttributes(const GraphAxisRecord& record) {
    autoscale = record.autoscale;
    // The old ends go first. With autoscale on, or a type neither branch takes, this block leaves
    // 0 and 0 and no date-time ends.
    minimumValue = maximumValue = 0;
    ReplaceValue(minValDateTime, nullptr);
    ReplaceValue(maxValDateTime, nullptr);
    if (record.autoscale == 0) {
        // IsNumeric still answers for the axis's present type, since SetDataType runs further
        // down. A record of type 0 with 10 and 50 thus sets that range on a number axis, but on a
        // date axis sets no ends.
        if (record.dataType == graphKindNumber || (record.dataType == 0 && IsNumeric())) {
            SetRange(record.minimum, record.maximum);
        } else if (IsDateTimeKind(record.dataType)) {
            SetDateTimeRange(record.minimumDateTime, record.maximumDateTime);
        }
    }
    roundTo = record.roundTo;
    displayEveryNLabels = record.displayEveryNLabels;
    majorDivisions = record.majorDivisions;
    minorDivisions = record.minorDivisions;
    for (size_t i = 0; i < sizeof kStyles / sizeof kStyles[0]; ++i) this->*kStyles[i] = record.*kRecordStyles[i];
    // A refused type or unit leaves the old one.
    SetDataType(record.dataType);
    SetRoundToUnit(record.roundToUnit);
    SetLabelText(record.label != nullptr ? record.label : u"");
    // A tick text the axis does not own is replaced by a copy before it is written to, so the
    // record's attributes do not reach others using the shared one. Setting the flag with the
    // pointer makes a later call reuse that copy.
    if (ownsValueText == 0 && valueText != nullptr) {
        if (GraphText* own = HeapNewLike<GraphText>(this, *valueText)) {
            valueText = own;
            ownsValueText = 1;
        }
    }
    // dataType is read here as SetDataType left it, so a refused type means the old one is passed
    // on.
    if (valueText != nullptr) valueText->SetTextAttributes(record.valueText, dataType);
    if (label != nullptr) {
        if (GraphText* own = label->OwnText()) own->SetTextAttributes(record.labelText, graphKindText);
    }
    return 0;
}

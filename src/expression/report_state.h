// What the report functions of the expression language (isexpanded(),
// lookupdisplay(), gettext(), describe() and the crosstab functions) ask of
// subsystems that keep their own state: the tree presentation, the
// crosstab, drop-down reports, item validation, the in-place editor and the
// Describe interpreter. The subsystems install their answers; the defaults
// answer "none" except Describe, which runs the report's Describe entry.
#pragma once

#include <cstdint>
#include <string>

struct GobDefinition;
struct LXInstance;

class ReportStateSource {
public:
    virtual ~ReportStateSource() = default;

    // Tree presentation: false when the report has no tree presentation;
    // else *expanded is the expanded state of the node of the row at the
    // 0-based level (false when there is no such node).
    virtual bool TreeExpanded(LXInstance* instance, int32_t row, int32_t level, bool* expanded);

    // Crosstab: whether a column (1-based) belongs to value group n, and
    // whether it belongs to group n with its header at level m matching s.
    // False on a report without a crosstab.
    virtual bool CrosstabColumnInGroup(LXInstance* instance, int column, int group);
    virtual bool CrosstabColumnMatches(LXInstance* instance, int column, int group, int m, const char16_t* s);

    // The display text of a row's value as a column's drop-down report
    // shows it; false when none can be given.
    virtual bool DropDownDisplayText(LXInstance* instance, int32_t row, const GobDefinition* column,
                                     std::u16string* text);

    // The item text being validated (while a validation rule runs), else
    // the in-place editor's current text; false when neither exists.
    virtual bool EditText(LXInstance* instance, std::u16string* text);

    // Runs a Describe request against the report: true with the answer,
    // false when there is none.
    virtual bool Describe(LXInstance* instance, const char16_t* request, std::u16string* answer);
};

// Installs a source (null: the default); returns the previous one.
ReportStateSource* SetReportStateSource(ReportStateSource* source);
ReportStateSource& GetReportStateSource();

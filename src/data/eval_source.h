// The data layer's item source for the expression evaluators: column items
// of the report's rows (current or saved original, in memory or in the disk
// item store), the bound retrieval arguments, computed fields by name and
// the entries of the report's aggregate lists. Installed at library
// start-up, so that every expression a running report evaluates reads its
// rows.
#pragma once

class EvalItemSource;

// The one data-layer source (made on first use, lives until exit).
EvalItemSource* DataEvalSource();

// Makes the data-layer source the evaluators' source / restores the default
// one (only when the data-layer source is the installed one).
void InstallDataEvalSource();
void UninstallDataEvalSource();

// While it lives, the item of `column` in a row (its item block, the same
// in every report that shows the row) reads as `value` (a value block of the
// item store's formats; null for null) in every expression: a column's
// validation rule and its message judge the value being accepted, not the
// one the row still holds. Scopes nest: each item reads as its innermost
// scope says (several items of a row may be under test at once).
class CandidateItemScope {
public:
    CandidateItemScope(const void* rowBlock, int column, const void* value);
    ~CandidateItemScope();
    CandidateItemScope(const CandidateItemScope&) = delete;
    CandidateItemScope& operator=(const CandidateItemScope&) = delete;

    const void* rowBlock;
    int column;
    const void* value;
    // The scope this one is inside, or null.
    const CandidateItemScope* Outer() const { return outer_; }

private:
    const CandidateItemScope* outer_;
};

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

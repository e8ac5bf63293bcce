// The crosstab base record an instance may keep (CrosstabBaseRecord in
// host/instance.h): the table record of the report a crosstab was generated
// from and the temporary file holding its rows.
#pragma once

struct LXInstance;
struct TableData;

// Keeps a base record of the table and the file name (a report pool text the
// record takes over). A record kept before is released first (its file is
// deleted). False when memory ran out; the name is then freed and its file
// deleted.
bool KeepCrosstabBase(LXInstance* instance, TableData* table, char16_t* tempFileName);
// Regenerates the crosstab from the kept base record, once: deletes the
// base's temporary file, runs the report root's Regenerate with the base
// table record made current (the instance's own table record is current
// again afterwards, unless the regeneration made a new one of its own
// current) and frees the record. False when no record is kept.
bool RegenerateFromCrosstabBase(LXInstance* instance);
// While RegenerateFromCrosstabBase runs the root's Regenerate: the
// crosstab's own table (the base table is current then); else null.
TableData* CrosstabRegenerationTarget(const LXInstance* instance);
// Deletes the kept record's file and frees the record (nothing without one).
void ReleaseCrosstabBase(LXInstance* instance);

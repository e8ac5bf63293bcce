// The dBASE reader of imports: dBASE II and dBASE III tables (with or
// without a memo file) read into import records, every length and count
// checked against the bytes the file has.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct ImportRecord;

// The records of a dBASE table, one field per column of the table in the
// file's field order: character, logical and numeric fields as their text
// in the ANSI code page without the blanks around it; dates as month, day
// and year joined by "/" in the date order (shDateOrderMDY, DMY or YMD), a
// blank month or day read as 01 and a blank year as no date; fields of any
// other type empty. Deleted records are left out, and the table ends at the
// end of the bytes or at the end mark 0x1A. NULs that pad a field's text
// are dropped as its blanks are, and a date of NULs is no date. 0;
// importBadVersion for a version byte other than 2, 3 or 0x83;
// importBadRecord for a header or record the bytes do not hold, or a field
// list that does not fit the record length (*badRecord the 1-based record,
// 0 for the header); importNulCharacter for a field whose text holds a NUL
// (*badRecord its record).
int ReadDbaseRecords(std::string_view bytes, int dateOrder, std::vector<ImportRecord>* records, int32_t* badRecord);

// Number cells of an Office Open XML workbook with every digit: the
// workbook writer library prints numbers with sixteen significant digits,
// which do not read back as every double (0.1 + 0.2, the largest double,
// which becomes infinity). The cells whose printed text loses the value are
// noted while the sheet is written and given the shortest text that reads
// back as their value once the workbook is packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WorkbookNumber {
    uint32_t row;     // 0-based
    uint16_t column;  // 0-based
    double value;
};

// Whether the writer library's text of the value reads back as the value.
bool WorkbookPrintsExactly(double value);

// Rewrites the packed workbook file at path: the cells (row-major, as the
// sheet was written) of its first worksheet get the shortest text of their
// value. The file is replaced only once the new one is complete; false when
// it cannot be read or written (the file is then as it was).
bool RewriteWorkbookNumbers(const std::string& path, const std::vector<WorkbookNumber>& cells);

/* The public header is C: this file compiles it as C and calls one slot by
 * position, as a C host would. */
#include "lorvantine.h"

int32_t lvRowCountFromC(lvSemanticFunctions* functions, LXInstance* report) {
    int32_t rows = 0;
    if (functions->slots->GetRowCount(functions, report, &rows) != 1) return -1;
    return rows;
}

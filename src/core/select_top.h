// A SELECT made ready for a describe-only run: its host variables replaced
// by constants of their arguments' types, so that the database can describe
// the statement's result without the argument values.
#pragma once

#include <cstdint>

struct shPool;

// Host-variable type codes of a retrieval argument list.
enum : uint8_t {
    selArgNumber = 1, selArgNumberList, selArgString, selArgStringList, selArgDateTime, selArgDateTimeList,
    selArgDate, selArgDateList, selArgTime, selArgTimeList, selArgDecimal, selArgDecimalList,
};
// A retrieval argument: its name and type code (the layout of the public
// interface's argument records).
struct SelectArgument {
    const char16_t* name;
    uint8_t type;
};
struct SelectArgumentList {
    uint16_t count;
    const SelectArgument* items;
};
// The SELECT with every ":name" host variable replaced by a dummy value of
// its argument's type, and "TOP 0" made "TOP 1", as a new pool text; null
// (index -2) when a name is no argument or no list is given. *index is -1
// when every argument was used, else the position of the first unused one.
// dateContext is kept for the date-time texts of the shared library (null:
// its standard forms).
char16_t* ParseSelectTop(shPool* pool, const char16_t* select, const void* dateContext,
                         const SelectArgumentList* arguments, int16_t* index);

// Describing a select from some of its rows: the generator's way to type
// and size the result columns a database leaves open.
#pragma once

#include <cstdint>
#include <vector>

struct shTransaction;
struct shList;

// As shDbDescribeOnly, after reading up to `rows` rows of a prepared
// statement that only reads (then reset, so its execute starts over): a
// column without a declared type takes the type of the values read.
// sampledLengths (may be null) receives, per result column, the characters
// of its longest value as shown (binary data "0x" and two digits a byte),
// 0 when no value was read. A PostgreSQL statement is described without
// its rows (lengths 0).
void shDbDescribeFromRows(shTransaction* t, int rows, shList** out, std::vector<int32_t>* sampledLengths);

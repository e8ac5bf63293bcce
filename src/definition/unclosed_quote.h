// Why a source was refused where a quote went astray: a quote never closed,
// or a quoted text that ran on over line ends up to the place the compile
// stopped (a closing quote left out, so the next quote closes it instead).
#pragma once

#include <string>
#include <string_view>

struct shPool;

// The reason for a syntax error at line and column of the source when it is
// of that shape ("the quote at line 3, column 63 is never closed", "the
// text quoted from line 3, column 63 runs on to here; its closing quote may
// be missing"); empty otherwise.
std::u16string UnclosedQuoteReason(shPool* pool, std::u16string_view source, int line, int column);

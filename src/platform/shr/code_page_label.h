// The name documents give the ANSI code page as their character set.
#pragma once

#include <string>

namespace text16 {

// The label of the ANSI code page in force ("windows-1252"), as a page's
// character set names it.
std::string AnsiCodePageLabel();

}  // namespace text16

// The pages an earlier render left in a folder: render writes page-1.png to
// page-N.png, and a longer report drawn there before left more.
#pragma once

#include <string>

namespace lvcli {

// Removes DIR/page-K.png for every K above pages (K written as render
// writes it: decimal, no leading zero); no other file is touched. False
// with the reason (the file and the system's message) when one could not
// be removed.
bool RemovePagesBeyond(const char* dir, long pages, std::string* why);

}  // namespace lvcli

// Reading a user's file a piece at a time, for files too large to hold
// whole while they are read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Reads a regular file of at most limit bytes (the checks of
// shFileReadWhole, files.h) a piece at a time, at most 1 MiB each, handing
// each piece to onPiece, which returns false to stop reading. The results
// of shFileReadWhole (shReadOk also when stopped).
int shFileReadPieces(std::u16string_view path, size_t limit, const std::function<bool(std::string_view)>& onPiece);
int shFileReadPieces(const std::string& nativePath, size_t limit,
                     const std::function<bool(std::string_view)>& onPiece);

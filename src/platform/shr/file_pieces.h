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

// The same file read as the caller asks for its bytes (a parser that pulls
// its input). Open makes the checks and answers as shFileReadWhole does;
// Read fills at most size bytes: the count, 0 at the end, -1 on a read
// error or once the file grew past the limit (Result() then says which).
class shFilePieceReader {
public:
    shFilePieceReader() = default;
    ~shFilePieceReader();
    shFilePieceReader(const shFilePieceReader&) = delete;
    shFilePieceReader& operator=(const shFilePieceReader&) = delete;

    int Open(std::u16string_view path, size_t limit);
    int Open(const std::string& nativePath, size_t limit);
    long Read(char* buffer, size_t size);
    // shReadOk, or why the open or a read failed.
    int Result() const { return result_; }

private:
    int fd_ = -1;
    size_t limit_ = 0;
    size_t total_ = 0;
    int result_ = 0;
};

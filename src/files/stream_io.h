// Buffered reading and writing of a stream through one 64,000-byte buffer
// per operation, as every saved-report and compiled-object transfer does.
// The reader knows how many bytes the stream has left, so that a count or
// length read from it is checked before anything is made of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/com/istorage.h"

constexpr size_t streamBufferBytes = 64000;

class StreamWriter {
public:
    explicit StreamWriter(IStream* stream);
    // False once a write to the stream failed (nothing more is written).
    bool Write(const void* data, size_t bytes);
    bool Put16(uint16_t v);
    bool Put32(uint32_t v);
    // Writes what the buffer holds: true when everything written so far
    // reached the stream.
    bool Flush();
    bool Ok() const { return ok_; }

private:
    IStream* stream_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t used_ = 0;
    bool ok_;
};

class StreamReader {
public:
    explicit StreamReader(IStream* stream);
    // Exactly bytes, or false (and nothing more is read) when the stream
    // has fewer.
    bool Read(void* out, size_t bytes);
    bool Get16(uint16_t* v, bool swap = false);
    bool Get32(uint32_t* v, bool swap = false);
    // Bytes the stream has beyond those read.
    uint64_t Left() const { return left_; }
    bool Ok() const { return ok_; }

private:
    bool Fill();
    IStream* stream_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t at_ = 0;
    size_t have_ = 0;
    uint64_t left_ = 0;
    bool ok_;
};

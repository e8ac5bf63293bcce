/*
 * Collects small writes into one buffer and serves small reads from another, so that the stream
 * sees few large transfers. Both classes keep an ok_ flag that starts false without a stream or
 * buffer and stays false after the first failure, so callers may check once at the end. A writer
 * must be ended with Flush, since its destruction writes nothing.
 */
#include "files/stream_io.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/shr/byteorder.h"

StreamWriter::StreamWriter(IStream* stream)
    : stream_(stream), buffer_(new (std::nothrow) uint8_t[streamBufferBytes]), ok_(stream != nullptr && buffer_) {}

bool StreamWriter::Write(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (ok_ && bytes > 0) {
        // A full buffer is flushed only when more data arrives: 150,000 bytes cause two writes of
        // 64,000 and leave 22,000 waiting.
        if (used_ == streamBufferBytes && !Flush()) break;
        size_t n = std::min(bytes, streamBufferBytes - used_);
        std::memcpy(buffer_.get() + used_, p, n);
        used_ += n;
        p += n;
        bytes -= n;
    }
    return ok_;
}

bool StreamWriter::Put16(uint16_t v) {
    uint8_t b[2];
    shWriteLE16(b, v);
    return Write(b, 2);
}

bool StreamWriter::Put32(uint32_t v) {
    uint8_t b[4];
    shWriteLE32(b, v);
    return Write(b, 4);
}

bool StreamWriter::Flush() {
    if (!ok_) return false;
    if (used_ != 0) {
        uint32_t written = 0;
        // A short write counts as a failure, even with a success code.
        ok_ = stream_->Write(buffer_.get(), uint32_t(used_), &written) >= 0 && written == used_;
        used_ = 0;
    }
    return ok_;
}

StreamReader::StreamReader(IStream* stream)
    : stream_(stream), buffer_(new (std::nothrow) uint8_t[streamBufferBytes]), ok_(stream != nullptr && buffer_) {
    ComStatStg stat{};
    if (ok_ && stream_->Stat(&stat, statflagNoName) >= 0) {
        // This is the whole size, so the stream must stand at its start.
        left_ = stat.size;
    } else {
        ok_ = false;
    }
}

bool StreamReader::Fill() {
    uint32_t n = 0;
    if (stream_->Read(buffer_.get(), uint32_t(streamBufferBytes), &n) < 0 || n == 0) return false;
    at_ = 0;
    have_ = n;
    return true;
}

bool StreamReader::Read(void* out, size_t bytes) {
    // Checked before copying, so an oversized request leaves out untouched.
    if (!ok_ || bytes > left_) return ok_ = false;
    auto* p = static_cast<uint8_t*>(out);
    while (bytes > 0) {
        if (at_ == have_ && !Fill()) return ok_ = false;
        size_t n = std::min(bytes, have_ - at_);
        std::memcpy(p, buffer_.get() + at_, n);
        at_ += n;
        p += n;
        bytes -= n;
        left_ -= n;
    }
    return true;
}

bool StreamReader::Get16(uint16_t* v, bool swap) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    *v = swap ? shReadBE16(b) : shReadLE16(b);
    return true;
}

bool StreamReader::Get32(uint32_t* v, bool swap) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    *v = swap ? shReadBE32(b) : shReadLE32(b);
    return true;
}

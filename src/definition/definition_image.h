// The definition image: a compiled report as numbered blocks (block 1 the
// instance record; pointers replaced by 1-based block indexes, 0 for null)
// in the compiled-object container: "QLX", the version digits "1050", a
// byte-order byte (0 little-endian, anything else big-endian) and the 32-bit
// block count N, then N blocks, each a 32-bit length and that many bytes.
//
// The writer writes every record, text, list and expression tree that the
// instance reaches once, shared records by one block. The reader loads an
// image into a new report without compiling anything; it trusts nothing:
// every index, length and count is checked against the bytes present, a
// record reached in a cycle or as two different kinds is refused, and the
// loaded lists, column numbers and aggregate references are checked before
// the report is made. A refused image leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LXInstance;
struct LXHostContext;

constexpr uint32_t lxImageHeaderBytes = 12;

// The compiled-object bytes of the report; empty (with the reason in *error
// when given) when a record of the report has no image form. bigEndian
// writes the image in the other byte order (byte-order byte 1).
std::vector<uint8_t> WriteDefinitionImage(const LXInstance* instance, bool bigEndian = false,
                                          std::string* error = nullptr);

// A new report from compiled-object bytes, or null (with the reason in
// *error when given) for an image that is damaged or not one.
LXInstance* ReadDefinitionImage(const uint8_t* bytes, size_t size, LXHostContext* hostContext = nullptr,
                                std::string* error = nullptr);

// The data side of an ink picture cell: its stored ink kept byte for byte,
// in memory up to 10,240 bytes and above that in a private temporary file
// ("QVLX", 0600) that goes with the cell; and the pointer names a cell's
// control takes. No ink control exists here, so the ink is only kept and
// saved back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Largest ink kept in memory.
constexpr size_t oleInkMemoryLimit = 10240;

class OleInkStore {
public:
    OleInkStore() = default;
    ~OleInkStore();
    OleInkStore(const OleInkStore&) = delete;
    OleInkStore& operator=(const OleInkStore&) = delete;

    // Keeps the ink (replacing what was kept): false when a temporary file
    // could not be written (nothing is kept then).
    bool Keep(const uint8_t* bytes, size_t size);
    // The ink kept, read back from its file when it is in one; false when
    // that file cannot be read.
    bool Read(std::vector<uint8_t>* out) const;
    // Lets the ink and its file go.
    void Clear();
    bool InFile() const { return !file_.empty(); }
    const std::u16string& FileName() const { return file_; }

private:
    std::vector<uint8_t> memory_;
    std::u16string file_;
};

// The control's value of a mouse-pointer name ("SIZEWE!" 7, ...; compared
// without case); 0 for any other text.
int32_t MapInkPointerName(std::u16string_view name);

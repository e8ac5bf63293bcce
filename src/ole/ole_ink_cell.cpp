/*
 * Keeps ink either in memory or in a temporary file, never both, since Keep clears the old ink
 * first; a non-empty file name is what tells Read and Clear that a file holds it.
 */
#include "ole/ole_ink_cell.h"

#include <string>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

OleInkStore::~OleInkStore() { Clear(); }

void OleInkStore::Clear() {
    memory_.clear();
    if (!file_.empty()) shFileDelete(file_);
    file_.clear();
}

bool OleInkStore::Keep(const uint8_t* bytes, size_t size) {
    Clear();
    // The limit is inclusive: 10,240 bytes stay in memory, 10,241 go to a file.
    if (size <= oleInkMemoryLimit) {
        memory_.assign(bytes, bytes + size);
        return true;
    }
    std::u16string name = shTempFileName(u"QVLX");
    if (name.empty()) return false;
    shFile* file = shFileOpenWrite(name);
    bool written = file != nullptr && shFileWrite(file, bytes, size) == size;
    // The close comes before the test of written, so that the file is closed even after a short
    // write.
    written = file != nullptr && shFileClose(file) && written;
    if (!written) {
        shFileDelete(name);
        return false;
    }
    file_ = name;
    return true;
}

bool OleInkStore::Read(std::vector<uint8_t>* out) const {
    // Also the path when nothing is kept: the answer is then empty ink and true.
    if (file_.empty()) {
        *out = memory_;
        return true;
    }
    std::string bytes;
    if (shFileReadWhole(file_, SIZE_MAX, &bytes) != 0) return false;
    out->assign(bytes.begin(), bytes.end());
    return true;
}

int32_t MapInkPointerName(std::u16string_view name) {
    static const struct {
        const char16_t* name;
        int32_t value;
    } kNames[] = {
        {u"APPSTARTING!", 11}, {u"ARROW!", 1},     {u"IBEAM!", 3},     {u"CROSS!", 2},    {u"HELP!", 12},
        {u"HOURGLASS!", 9},    {u"HYPERLINK!", 14}, {u"ICON!", 1},     {u"NO!", 10},      {u"SIZE!", 13},
        {u"SIZENESW!", 4},     {u"SIZENS!", 5},     {u"SIZENWSE!", 6}, {u"SIZEWE!", 7},   {u"UPARROW!", 8},
    };
    for (const auto& entry : kNames)
        if (text16::CompareNoCase(name, entry.name) == 0) return entry.value;
    return 0;
}

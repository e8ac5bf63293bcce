// The object descriptor's layout and size (with and without a source name),
// and the name of a class's kind from the registry store, "Unknown Type"
// for a class it does not know.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ole/ole_descriptor.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/settings.h"

namespace {

// Builds object descriptors from three pairs of texts and reads the memory back byte by byte, then
// looks up a class's display name in a registry store kept in a temporary folder. Both tests share
// this class id: one finds its bytes inside the descriptor, the other uses its text form as the
// registry key. The second test points the process at its own settings file and must undo that,
// because the environment outlives a test.
const ComIid kClass = MakeComIid(0x8A4C1E20, 0x3B57, 0x4D6A, {0x9C, 0x1F, 0x2E, 0x7B, 0x5D, 0x8A, 0x0C, 0x31});

// Reads little-endian UTF-16 from a byte offset up to a zero unit, so the text must be terminated
// inside the block.
std::u16string TextAt(const uint8_t* block, uint32_t offset) {
    std::u16string out;
    for (const uint8_t* p = block + offset; p[0] != 0 || p[1] != 0; p += 2) out.push_back(char16_t(p[0] | p[1] << 8));
    return out;
}

TEST(OleDescriptor, LayoutAndSizeFollowTheTexts) {
    struct Case {
        const char16_t* type;
        const char16_t* source;
        uint32_t size;
        std::u16string sourceText;
    };
    // After 52 fixed bytes each text takes two bytes per unit plus a terminator: 12 units make 26
    // bytes and 10 make 22, so the sizes are 100, 104 and 56.
    const Case cases[] = {
        {u"Sketch Board", u"Lorvantine", 52 + 2 * 13 + 2 * 11, u"Lorvantine"},
        {u"Sketch Board", nullptr, 52 + 2 * 13 + 2 * 13, u"Sketch Board"},  // the type name repeated
        {u"", u"", 52 + 2 + 2, u""},
    };
    for (const Case& c : cases) {
        OleDescriptorFields f;
        f.classId = kClass;
        f.aspect = 1;
        f.cx = 2540;
        f.cy = 1270;
        f.x = 7;
        f.y = 9;
        f.status = 0x10;
        f.typeName = c.type;
        f.source = c.source;
        HGLOBAL memory = OleBuildObjectDescriptor(f);
        ASSERT_NE(memory, nullptr);
        ASSERT_EQ(GlobalSize(memory), c.size);
        const auto* b = static_cast<const uint8_t*>(GlobalLock(memory));
        EXPECT_EQ(shReadLE32(b), c.size);
        ComIid stored{};
        std::memcpy(stored.bytes, b + 4, 16);
        EXPECT_EQ(stored, kClass);
        const uint32_t fields[] = {1, 2540, 1270, 7, 9, 0x10};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(shReadLE32(b + 20 + 4 * i), fields[i]) << i;
        EXPECT_EQ(shReadLE32(b + 44), 52u);
        EXPECT_EQ(TextAt(b, 52), c.type);
        const uint32_t sourceAt = shReadLE32(b + 48);
        // The source starts right after the type name's terminator: 52 + 26 = 78 for Sketch Board,
        // 54 for an empty name.
        EXPECT_EQ(sourceAt, 52u + 2u * uint32_t(std::u16string(c.type).size() + 1));
        EXPECT_EQ(TextAt(b, sourceAt), c.sourceText);
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
}

TEST(OleDescriptor, TheNameOfAClassKindComesFromTheRegistryStore) {
    EXPECT_EQ(ComIidRegistryText(kClass), u"{8A4C1E20-3B57-4D6A-9C1F-2E7B5D8A0C31}");
    char dir[] = "/tmp/lv-ole-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/lorvantine.ini";
    setenv("LORVANTINE_INI", ini.c_str(), 1);
    shSettingsReload();
    char16_t name[32];
    EXPECT_EQ(OleUserTypeOfClass(kClass, name, 32), 12);
    EXPECT_EQ(std::u16string(name), u"Unknown Type");
    ASSERT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\CLSID\\{8A4C1E20-3B57-4D6A-9C1F-2E7B5D8A0C31}", u"@",
                                u"Sketch Board"));
    // Both names are 12 units long, so the text check is what tells the stored name from the
    // fallback.
    EXPECT_EQ(OleUserTypeOfClass(kClass, name, 32), 12);
    EXPECT_EQ(std::u16string(name), u"Sketch Board");
    EXPECT_EQ(OleUserTypeOfClass(kClass, name, 7), 6);  // cut to the buffer
    EXPECT_EQ(std::u16string(name), u"Sketch");
    unsetenv("LORVANTINE_INI");
    shSettingsReload();
    std::remove((std::string(dir) + "/lorvantine-registry.ini").c_str());
    std::remove(ini.c_str());
    rmdir(dir);
}

}  // namespace

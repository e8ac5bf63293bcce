// Stored ink: up to 10,240 bytes in memory, one byte more in a private
// temporary file named "QVLX..." that goes when the ink is let go; either
// way the same bytes come back. The pointer names of the ink control.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ole/ole_ink_cell.h"
#include "platform/shr/text16.h"

namespace {

std::vector<std::string> FilesIn(const char* dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(OleInkStore, SmallInkStaysInMemoryLargerInkGoesToAPrivateFile) {
    char dir[] = "/tmp/lv-ink-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("TMPDIR", dir, 1);
    for (size_t size : {size_t(0), size_t(10240), size_t(10241), size_t(70000)}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> ink(size);
        for (size_t i = 0; i < size; ++i) ink[i] = uint8_t(i * 7 + 3);
        {
            OleInkStore store;
            ASSERT_TRUE(store.Keep(ink.data(), ink.size()));
            EXPECT_EQ(store.InFile(), size > 10240);
            std::vector<std::string> files = FilesIn(dir);
            if (size > 10240) {
                ASSERT_EQ(files.size(), 1u);
                EXPECT_EQ(files[0].rfind("QVLX", 0), 0u);
                struct stat st {};
                ASSERT_EQ(stat(text16::ToUtf8(store.FileName()).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            } else {
                EXPECT_TRUE(files.empty());
            }
            std::vector<uint8_t> back;
            ASSERT_TRUE(store.Read(&back));
            EXPECT_EQ(back, ink);
        }
        EXPECT_TRUE(FilesIn(dir).empty());  // let go with the store
    }
    unsetenv("TMPDIR");
    EXPECT_EQ(rmdir(dir), 0);
}

TEST(OleInkStore, PointerNames) {
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"sizewe!", 7}, {u"SIZEWE!", 7}, {u"Arrow!", 1}, {u"icon!", 1}, {u"HyperLink!", 14},
        {u"UPARROW!", 8}, {u"SIZEWE", 0}, {u"", 0}, {u"pointer.cur", 0},
    };
    for (const auto& [name, value] : cases) EXPECT_EQ(MapInkPointerName(name), value) << text16::ToUtf8(name);
}

}  // namespace

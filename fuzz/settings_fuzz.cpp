// The settings reader: the input is written as the settings file and read
// back through the profile calls. Reading must finish and answer the
// default for what the file does not hold.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shr/settings.h"

namespace {

char settingsFile[] = "/tmp/lorvantine-settings-fuzz-XXXXXX";

// The settings file goes when the run ends.
void RemoveSettingsFile() { ::unlink(settingsFile); }

const std::string& FilePath() {
    static const std::string path = [] {
        int fd = ::mkstemp(settingsFile);
        if (fd >= 0) {
            ::close(fd);
            std::atexit(RemoveSettingsFile);
        }
        ::setenv("LORVANTINE_INI", settingsFile, 1);
        return std::string(settingsFile);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FilePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    shSettingsReload();
    char16_t buffer[8];
    shProfileRead(u"intl", u"sDecimal", u".", buffer, 8);
    shProfileString(u"a", u"b", u"");
    shProfileInt(u"a", u"n", 7);
    shProfileSwitch(u"x", u"y", u"NO");
    if (shProfileString(u"no such section \u00e9", u"k", u"default") != u"default") std::abort();
    return 0;
}

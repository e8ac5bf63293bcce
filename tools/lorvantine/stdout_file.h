// "--out -": an output written to a private file first, then copied to
// standard output once the command has written it whole.
#pragma once

#include <string>

namespace lvcli {

class StdoutFile {
public:
    StdoutFile() = default;
    ~StdoutFile();  // removes the file and its folder
    StdoutFile(const StdoutFile&) = delete;
    StdoutFile& operator=(const StdoutFile&) = delete;

    // The path to write to in place of standard output; empty (with the
    // reason in *why) when no private folder could be made.
    const std::string& Open(std::string* why);
    // Copies the written file to standard output; false with the reason.
    bool CopyOut(std::string* why);

private:
    std::string folder_;
    std::string path_;
};

// True when an --out argument names standard output.
inline bool IsStdout(const char* out) { return out != nullptr && out[0] == '-' && out[1] == '\0'; }

}  // namespace lvcli

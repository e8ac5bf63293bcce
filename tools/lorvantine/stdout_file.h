// "--out -": an output written to a private file first, then copied to
// standard output once the command has written it whole.
#pragma once

#include <string>

namespace lvcli {

class StdoutFile {
public:
    StdoutFile() = default;
    ~StdoutFile();  // removes the folder and all it holds
    StdoutFile(const StdoutFile&) = delete;
    StdoutFile& operator=(const StdoutFile&) = delete;

    // The path to write to in place of standard output, a file called name
    // ("out" when name is empty or not a plain file name) in a private
    // folder; empty (with the reason in *why) when the folder could not be
    // made. Formats that name something after their file (the SQL export's
    // table) take the name.
    const std::string& Open(std::string* why, const std::string& name = "out");
    // Copies the written file to standard output; false with the reason.
    bool CopyOut(std::string* why);
    // True when the command wrote files beside the one it was given (the
    // pictures of an HTML page), which standard output cannot take.
    bool WroteBeside() const;

private:
    std::string folder_;
    std::string path_;
};

// True when an --out argument names standard output.
inline bool IsStdout(const char* out) { return out != nullptr && out[0] == '-' && out[1] == '\0'; }
// An output argument as messages name it: "standard output" for "-", else
// the path in quotes.
inline std::string Shown(const char* out) { return IsStdout(out) ? "standard output" : "'" + std::string(out) + "'"; }

}  // namespace lvcli

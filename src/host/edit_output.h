// Where a command of an edit script writes its FILE: the file of that name,
// or for "-" standard output, as the commands take "-": the file is made
// whole first, in a private folder, and only then are its bytes handed to
// the host.
#pragma once

#include <string>
#include <string_view>

struct EditSession;

// True when a command's FILE stands for standard output.
bool IsStandardOutput(std::string_view file);

class EditFileTarget {
public:
    explicit EditFileTarget(std::string_view file);
    ~EditFileTarget();
    EditFileTarget(const EditFileTarget&) = delete;
    EditFileTarget& operator=(const EditFileTarget&) = delete;

    // The path the command writes; empty when standard output's private
    // file cannot be made.
    const std::u16string& path() const { return path_; }
    // Once the command has written the file whole: for standard output, its
    // bytes handed to the session's host and the private file removed.
    // False, with the reason in *why, when they could not be read or the
    // host did not take them (the session then stops).
    bool HandOut(EditSession& s, std::string* why);

private:
    std::u16string folder_;
    std::u16string path_;
};

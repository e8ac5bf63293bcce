/*
 * Runs a helper program to its end while gathering the tail of its error output, and makes and
 * deletes private temporary folders. A run goes from pipe to spawn, then reading to end of file,
 * then waitpid; waiting first could hang, since a child blocks on a full pipe.
 */
#include "platform/shr/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

extern char** environ;

namespace {

constexpr size_t kKeptErrorBytes = 4096;

}  // namespace

int shRunProgram(const std::string& program, const std::vector<std::string>& args, std::string* errors) {
    if (errors != nullptr) errors->clear();
    if (program.empty() || program[0] != '/') return -1;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copy on descriptor 2 does not inherit close-on-exec, while the two original pipe ends
    // still close when the program starts.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before the read loop, or read would never report end
    // of file.
    close(pipeFds[1]);
    if (started != 0) {
        close(pipeFds[0]);
        return -1;
    }
    std::string tail;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        tail.append(buffer, size_t(n));
        // Trimming only above 8192 bytes saves an erase per read: 8193 bytes shrink to the last
        // 4096.
        if (tail.size() > 2 * kKeptErrorBytes) tail.erase(0, tail.size() - kKeptErrorBytes);
    }
    close(pipeFds[0]);
    if (tail.size() > kKeptErrorBytes) tail.erase(0, tail.size() - kKeptErrorBytes);
    if (errors != nullptr) *errors = tail;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Exit statuses run from 0 to 255, so -1 stays distinct for a program ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shPrivateTempFolder(const char* prefix) {
    std::string pattern = text16::ToUtf8(shTempDirectory()) + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void shRemoveTempFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

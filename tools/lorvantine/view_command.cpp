// The view command: opens a report over its database in a window of the
// desktop (view_shell.h), after reading its arguments and the report.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "refused_argument.h"
#include "source_file.h"
#include "view_module.h"

namespace lvcli {

namespace {

// Reads a size such as 800x600 and writes the outputs only when the whole text is accepted, so a
// refused size leaves the caller's defaults alone. The final %c is there to catch leftovers:
// 800x600 fills two fields and passes, 800x600px fills three and is refused.
bool ParseSize(const char* text, int* width, int* height) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 50 || h < 50 || w > 16384 || h > 16384) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace

int RunView(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    std::vector<std::string> names;
    std::vector<std::string> values;
    int width = 800, height = 600;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // A negative result is a usage error and a positive one means the argument was handled;
        // zero leaves it to the tests below.
        int taken = TakeDbOrArgOption("view", args, &i, &database, &names, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        // A --size with nothing after it fails this test and, starting with --, cannot be the
        // report either, so it ends in RefuseArgument.
        if (a == "--size" && i + 1 < args.size()) {
            if (!ParseSize(args[++i], &width, &height)) {
                std::fprintf(stderr, "lorvantine view: --size expects WIDTHxHEIGHT (50 to 16384 pixels each)\n");
                return kExitUsage;
            }
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            return RefuseArgument("view", args, i);
        }
    }
    if (report == nullptr) return MissingArgument("view", "REPORT");
    std::string source;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine view: cannot read '%s': %s\n", report, why.c_str());
        return kExitRefused;
    }
    // The desktop first: without one nothing is compiled or retrieved.
    DesktopModule desktop;
    if (!LoadDesktopModule(&desktop, &why)) {
        std::fprintf(stderr, "lorvantine view: %s\n", why.c_str());
        return kExitRefused;
    }
    if (desktop.open() == 0) {
        std::fprintf(stderr, "lorvantine view: cannot open the display\n");
        return kExitRefused;
    }
    ArgPointers p = PointersOf(names, values);
    char message[1024] = {};
    lvView* view = nullptr;
    int rc = lvViewOpen(source.data(), source.size(), database, p.names.data(), p.values.data(), p.names.size(),
                        width, height, &view, message, sizeof message);
    // Codes above 1 are left to ReportRefusal, while 1 prints the message as it stands; the view
    // is run and closed only after 0.
    if (rc > 1) return ReportRefusal("view", report, rc, message, 0, 0);
    if (rc != 0) {
        std::fprintf(stderr, "lorvantine view: %s\n", message);
        return kExitRefused;
    }
    SayWarning("view", message);
    const char* slash = std::strrchr(report, '/');
    std::string title = std::string(slash != nullptr ? slash + 1 : report) + " - Lorvantine";
    // Returns once the window is destroyed, having taken its callbacks off the view, so the view
    // is closed after it and not before.
    desktop.run(view, title.c_str(), width, height);
    lvViewClose(view);
    return kExitOk;
}

}  // namespace lvcli

// export REPORT [--db DB] [--arg NAME=VALUE]... --as FORMAT --out FILE [--headers] [--encoding ENC]
//        [--template NAME]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "source_file.h"

namespace lvcli {

namespace {

struct EncodingName {
    const char* name;
    int code;
};
constexpr EncodingName kEncodings[] = {{"utf8", 4}, {"ansi", 2}, {"utf16le", 8}, {"utf16be", 9}};

}  // namespace

int RunExport(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    const char* format = nullptr;
    const char* out = nullptr;
    const char* xmlTemplate = nullptr;
    bool headers = false;
    int encoding = 4;
    std::vector<std::string> pairs;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        int taken = TakeDbOrArgOption("export", args, &i, &database, &pairs, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (a == "--as" && i + 1 < args.size()) {
            format = args[++i];
        } else if (a == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == "--template" && i + 1 < args.size()) {
            xmlTemplate = args[++i];
        } else if (a == "--headers") {
            headers = true;
        } else if (a == "--encoding" && i + 1 < args.size()) {
            const char* name = args[++i];
            encoding = 0;
            for (const EncodingName& e : kEncodings) {
                if (std::strcmp(name, e.name) == 0) encoding = e.code;
            }
            if (encoding == 0) {
                std::fprintf(stderr, "lorvantine export: --encoding expects utf8, ansi, utf16le or utf16be\n");
                return kExitUsage;
            }
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            std::fprintf(stderr, "lorvantine export: unexpected argument '%s'\n", args[i]);
            return kExitUsage;
        }
    }
    if (report == nullptr || format == nullptr || out == nullptr) {
        std::fprintf(stderr,
                     "lorvantine export: expects REPORT [--db %s] [--arg NAME=VALUE]... --as FORMAT --out FILE"
                     " [--headers] [--encoding ENC] [--template NAME]\n",
                     kDbSynopsis);
        return kExitUsage;
    }
    std::string source;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine export: cannot read '%s': %s\n", report, why.c_str());
        return kExitUsage;
    }
    ArgPointers a = PointersOf(pairs, values);
    char message[1024] = {};
    int line = 0;
    int column = 0;
    int32_t rows = 0;
    int rc = lvExportReport(source.data(), source.size(), database, a.names.data(), a.values.data(), a.names.size(),
                            format, out, headers ? 1 : 0, encoding, xmlTemplate, &rows, message, sizeof message, &line, &column);
    if (rc == 1) {
        std::fprintf(stderr, "lorvantine export: %s\n", message);
        return kExitRefused;
    }
    if (rc != 0) return ReportRefusal("export", rc, message, line, column);
    std::printf("%d rows written to %s\n", int(rows), out);
    return kExitOk;
}

}  // namespace lvcli

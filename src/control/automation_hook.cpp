/*
 * Carries out one request left in an ini file inside the allowed folder and writes a text answer.
 * RunAutomationHook finds the folder, dispatches on the request code and reads each argument
 * through RequestFile, whose OutputPath also confines the files written. The cases fill one shared
 * answer string, which WriteAnswer puts in the file named in the Output section. That name is
 * looked up last, so -1 can follow a save that has already been done.
 */
#include "control/automation_hook.h"

#include <cstring>
#include <string>

#include "control/report_window.h"
#include "core/instance.h"
#include "data/data_entries.h"
#include "data/nested_items.h"
#include "definition/describe_entry.h"
#include "platform/shr/files.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

// Counted in UTF-16 units, not bytes; longer values from the request file are cut, not refused.
constexpr size_t kTextMax = 512;
constexpr int kMissing = -5;
constexpr int kFailed = -1;
constexpr int32_t kSaveEncoding = shEncUtf16LE;

struct RequestFile {
    std::string folder;  // canonical
    std::string path;

    std::u16string Text(std::u16string_view section, std::u16string_view key) const {
        std::u16string value;
        // A refused request file, a failed read and an empty value all give empty text, so callers
        // cannot tell them apart.
        if (path.empty() || !shIniFileRead(path, section, key, &value)) return std::u16string();
        if (value.size() > kTextMax) value.resize(kTextMax);
        return value;
    }
    long Int(std::u16string_view section, std::u16string_view key) const {
        return shProfileTextToInt(Text(section, key), 0);
    }
    // A file the hook writes: a bare or relative name is taken in the
    // folder; the result must lie inside it. Empty when refused.
    std::u16string OutputPath(const std::u16string& name) const {
        if (name.empty()) return std::u16string();
        // With folder /a, "out.txt" becomes /a/out.txt, while "/b/out.txt" is kept; both then pass
        // the same policy check.
        std::u16string full = name.front() == u'/' ? name : text16::FromUtf8(folder) + u"/" + name;
        std::string allowed = shAllowedOutputPath(shPathUse::AutomationFile, full);
        return allowed.empty() ? std::u16string() : text16::FromUtf8(allowed);
    }
};

int WriteAnswer(const std::u16string& path, const std::u16string& answer) {
    shFile* file = shFileOpenWrite(path);
    if (file == nullptr) return kFailed;
    static const unsigned char mark[2] = {0xFF, 0xFE};
    // The byte order mark goes first, so an empty answer still leaves a two-byte file.
    bool whole = shFileWrite(file, mark, 2) == 2;
    // Each unit takes two bytes: an answer of 3 units must report 6 written, or the file is
    // discarded.
    if (whole && !answer.empty()) whole = shFileWriteText(file, answer, shEncUtf16LE, false) == answer.size() * 2;
    if (!whole) {
        shFileDiscard(file);
        return kFailed;
    }
    return shFileClose(file) ? 0 : kFailed;
}

}  // namespace

int RunAutomationHook(LXInstance* instance, intptr_t request) {
    if (instance == nullptr) return kFailed;
    RequestFile ini;
    ini.folder = shFirstAllowedFolder(shPathUse::AutomationFile);
    if (ini.folder.empty()) return kFailed;
    // The request file where it really is (a link leading out of the
    // folder counts as no file: every value reads empty).
    ini.path = shAllowedFilePath(shPathUse::AutomationFile, text16::FromUtf8(ini.folder + "/qmqalxi.ini"));
    std::u16string answer;
    switch (request) {
    case kAutomationDescribe: {
        std::u16string command = ini.Text(u"Describe", u"Command");
        if (command.empty()) return kMissing;
        char16_t* text = DescribeInstance(instance, command.c_str());
        if (text != nullptr) {
            // Copied before the text goes back to the report's pool; a null text leaves the answer
            // empty, and the file is still written.
            answer = text;
            shPoolFree(instance->pool, text);
        }
        break;
    }
    case kAutomationItem: {
        long row = ini.Int(u"Item", u"Row");
        long column = ini.Int(u"Item", u"Column");
        if (row == 0 || column == 0) return kMissing;
        int rc = NestedGetItemString(instance, int32_t(row), int(column), 0, 0, &answer);
        if (rc < 0) return rc;
        if (answer.size() > kTextMax - 1) answer.resize(kTextMax - 1);
        break;
    }
    case kAutomationSave: {
        std::u16string name = ini.Text(u"Save", u"Filename");
        if (name.empty()) return kFailed;
        std::u16string path = ini.OutputPath(name);
        // At most 255 units, which leaves room for a terminator within 256. The copy below brings
        // none; the zeroed record supplies it.
        if (path.empty() || path.size() >= 256) return kFailed;
        SaveAsRequest save{};
        std::memcpy(save.fileName, path.data(), path.size() * sizeof(char16_t));
        // Moved up by one so that the sign can carry the headings choice even for type 0: Type 0
        // gives 1, or -1 with headings; Type 4 gives 5 or -5.
        int32_t type = int32_t(ini.Int(u"Save", u"Type")) + 1;
        save.type = ini.Int(u"Save", u"Headings") != 0 ? -type : type;
        save.encoding = kSaveEncoding;
        int rc = SaveAsEntry(instance, &save);
        if (rc < 0) return rc;
        break;
    }
    default:
        break;
    }
    std::u16string output = ini.OutputPath(ini.Text(u"Output", u"Filename"));
    if (output.empty()) return kFailed;
    return WriteAnswer(output, answer);
}

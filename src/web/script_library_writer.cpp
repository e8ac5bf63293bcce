// Writes the client script library file: the header section, then the
// common classes and the date, number and string modules with their helper
// functions, as the options ask, expanded under fixed page settings.
#include "web/script_library_writer.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/shr/text16.h"
#include "web/client_library.h"
#include "web/template_args.h"
#include "web/template_expander.h"
#include "web/web_gen_args.h"
#include "web/web_services.h"

namespace {

using Sections = std::initializer_list<const char16_t*>;

constexpr Sections kCommon = {u"CommonClass", u"LX_ShowCodeTableDisplayValue", u"LX_Between", u"LX_BetweenByFunc",
                              u"LX_In", u"LX_InByFunc"};
constexpr Sections kDatetime = {u"DatetimeManagement", u"LX_FormatDate",     u"LX_DaysAfter",
                                u"LX_SecondsAfter",    u"LX_DatetimeToDate", u"LX_DatetimeToTime",
                                u"LX_RelativeDate",    u"LX_RelativeTime",   u"LX_DatetimeCompare",
                                u"LX_DateCompare",     u"LX_TimeCompare",    u"LX_DayNumber",
                                u"LX_DayName"};
constexpr Sections kNumber = {u"NumberManagement", u"LX_FormatNumber", u"LX_Fact", u"LX_Sign", u"LX_Truncate"};
constexpr Sections kString = {u"StringManagement", u"LX_FormatString", u"LX_LeftTrim", u"LX_RightTrim",
                              u"LX_ConvertLike",   u"LX_Fill",         u"LX_Mid",      u"LX_Replace",
                              u"LX_Right",         u"LX_Space",        u"LX_WordCap"};

struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f != nullptr) std::fclose(f);
    }
};

}  // namespace

void ClientScriptOptionsFromWords(uint32_t first, uint32_t second, int32_t options[7]) {
    for (int i = 0; i < 4; ++i) options[i] = (first >> i) & 1u;
    options[4] = second & 1u;
    options[5] = (second >> 1) & 1u;
    options[6] = 1;
}

int32_t WriteClientScriptLibraryFrom(std::u16string_view templateText, const char16_t* fileName,
                                     const int32_t options[7]) {
    if (fileName == nullptr || fileName[0] == 0) return kScriptLibraryFail;
    // Script files are written in UTF-8, the encoding of the pages that
    // include them; the sections themselves are plain ASCII.
    const std::string path = text16::ToUtf8(fileName);
    FileCloser file{std::fopen(path.c_str(), "w")};
    if (file.f == nullptr) return kScriptLibraryCannotOpen;
    if (templateText.empty()) return kScriptLibraryFail;

    // The settings of a report without web settings, with the page features
    // that the library's sections test forced on.
    LXWebGenArgs settings;
    settings.objectName = u"htmllx";
    settings.xmlWeb = 1;
    settings.inputForm = 1;
    settings.rowFocusIndicator = 1;
    settings.clientCallbackable = 1;
    settings.shareDataRendering = 1;
    settings.queryModeRendering = 1;
    settings.javaScript40 = 1;
    settings.clientEvents = options[4] != 0;
    settings.clientScriptable = options[5] != 0;
    LXHTMLTemplateArgs args(&settings);
    SH_TEMPLATE_EXPANDER expander;

    bool written = true;
    auto write = [&](const Sections& names) {
        for (const char16_t* name : names) {
            std::u16string text;
            // A section the template lacks adds nothing.
            expander.ExpandSection(templateText, name, &text, &args);
            const std::string bytes = text16::ToUtf8(text);
            if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.f) != bytes.size())
                written = false;
        }
    };
    write({u"CommonClassHeader"});
    if (options[0] != 0) write(kCommon);
    if (options[1] != 0) write(kDatetime);
    if (options[2] != 0) write(kNumber);
    if (options[3] != 0) write(kString);
    const bool closed = std::fclose(file.f) == 0;
    file.f = nullptr;
    // A write the disk refused is a failure, not a short library.
    return written && closed ? 0 : kScriptLibraryFail;
}

int32_t WriteClientScriptLibrary(const char16_t* fileName, const int32_t options[7]) {
    return WriteClientScriptLibraryFrom(ClientScriptLibrary(), fileName, options);
}

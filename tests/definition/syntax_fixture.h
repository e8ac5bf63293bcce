// Compiling report source in tests: the instance, the refusal with its
// position, the written syntax and Describe answers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "definition/report_syntax.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

// The one element every report needs.
inline const std::u16string kOneColumnTable = u"table(column=(type=long name=a dbname=\"t.a\"))\n";

class Compiled {
public:
    explicit Compiled(const std::u16string& source) {
        char16_t buffer[lxErrorTextCapacity] = {};
        instance = CompileReport(source.c_str(), buffer, nullptr, &messageId, &line, &column);
        error = buffer;
    }
    ~Compiled() {
        if (instance != nullptr) {
            lxDestroyInstance(instance);
        }
    }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    bool ok() const { return instance != nullptr; }
    std::string Error() const { return text16::ToUtf8(error); }
    std::u16string Syntax() const { return WriteReportSyntax(instance); }
    // The answer, or "!" when the request failed.
    std::string Describe(const char16_t* attribute) const {
        int result = 1;
        std::u16string answer = DescribeReportAttribute(instance, attribute, &result);
        return result == 0 ? text16::ToUtf8(answer) : "!";
    }

    LXInstance* instance = nullptr;
    int32_t messageId = 0;
    int32_t line = 0;
    int32_t column = 0;
    std::u16string error;
};

inline std::u16string Source(const char* utf8) {
    return text16::FromUtf8(utf8);
}

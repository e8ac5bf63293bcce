// Services installed by number, and the warning output through the host's
// diagnostic service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shr/services.h"

namespace {

// Records the warnings it receives as "caption|text" and lets the test choose what Active answers.
// ShowWarning builds strings straight from its arguments, so both must be non-null when it is
// called.
struct Diagnostics final : shDiagnosticService {
    int32_t state = 1;
    std::vector<std::u16string> shown;
    int32_t Active() override { return state; }
    void ShowWarning(const char16_t* caption, const char16_t* text) override {
        shown.push_back(std::u16string(caption) + u"|" + text);
    }
};

struct OtherService final : shService {};

TEST(Services, InstalledByNumberAndRemoved) {
    Diagnostics d;
    OtherService other;
    // shSetService returns the service previously held under that number: nullptr on this first
    // installation, &d on the removal below.
    EXPECT_EQ(shSetService(shServiceDiagnostic, &d), nullptr);
    EXPECT_EQ(shSetService(7, &other), nullptr);
    EXPECT_EQ(shGetService(shServiceDiagnostic), &d);
    EXPECT_EQ(shGetService(7), &other);
    EXPECT_EQ(shGetDiagnosticService(), &d);
    for (int bad : {-1, 32, 1000}) {
        EXPECT_EQ(shSetService(bad, &other), nullptr);
        EXPECT_EQ(shGetService(bad), nullptr);
    }
    // The services are locals but the registrations outlive the test body. They are removed here
    // so that no dangling pointer remains and the next test starts with nothing installed.
    EXPECT_EQ(shSetService(shServiceDiagnostic, nullptr), &d);
    EXPECT_EQ(shSetService(7, nullptr), &other);
    EXPECT_EQ(shGetService(shServiceDiagnostic), nullptr);
}

TEST(Services, WarningsReachOnlyAnInstalledDiagnosticService) {
    // Nothing installed: nothing active, nothing shown, no fault.
    EXPECT_FALSE(shDiagnosticsActive());
    shReportWarning(u"c", u"t");

    // A service of another kind under number 3 is no diagnostic service.
    OtherService other;
    shSetService(shServiceDiagnostic, &other);
    EXPECT_EQ(shGetDiagnosticService(), nullptr);
    EXPECT_FALSE(shDiagnosticsActive());
    shReportWarning(u"c", u"t");

    Diagnostics d;
    shSetService(shServiceDiagnostic, &d);
    // Only a positive state counts as active: -1 and 0 do not, 1 and 5 do.
    for (int32_t state : {-1, 0, 1, 5}) {
        d.state = state;
        EXPECT_EQ(shDiagnosticsActive(), state > 0) << state;
    }
    shReportWarning(u"Caption", u"Text");
    shReportWarning(nullptr, nullptr);
    shSetService(shServiceDiagnostic, nullptr);
    shReportWarning(u"late", u"late");
    // The null pair arrives as "|", so null strings reach the service as empty ones. The "late"
    // warning is absent because the service was removed before it.
    EXPECT_EQ(d.shown, (std::vector<std::u16string>{u"Caption|Text", u"|"}));
}

}  // namespace

/*
 * Gives the control tests their common ground: it attaches the library to the test process, makes
 * owner windows and runs the ReportWindowTest fixture. SetUp puts the fixture's own workers and
 * host in global places before the owner window and report exist. From then on OwnerProc and
 * HostCallback both pass WM_COMMAND to that host through gTestHost. TearDown takes the window, the
 * report and the owner down in that order, then restores the workers and clears gTestHost, because
 * both point into the fixture object.
 */
#include "control_fixture.h"

#include "data/runtime.h"
#include "host/startup.h"
#include "core/instance_registry.h"
#include "platform/shr/text16.h"

namespace {

// Its address is what counts: non-null and unique in the process, it serves as the module handle.
char moduleAnchor;

// The static engine has no load hook: the test program attaches itself.
class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OnProcessAttach(TestModule()); }
    void TearDown() override { OnProcessDetach(); }
};

// The initializer registers the environment before the tests run; GoogleTest owns the object and
// deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

constexpr char16_t kOwnerClass[] = u"lvTestReportOwner";

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && gTestHost != nullptr) {
        gTestHost->Handle(hwnd, reinterpret_cast<HWND>(lParam), wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT HostCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LXHostContext*) {
    if (message == WM_COMMAND && gTestHost != nullptr) {
        gTestHost->Handle(nullptr, window, wParam, lParam);
    }
    // The host's answer does not travel in this result; Handle stores it with SetActionCode.
    return 0;
}

}  // namespace

TestHost* gTestHost = nullptr;

HINSTANCE TestModule() {
    return reinterpret_cast<HINSTANCE>(&moduleAnchor);
}

OwnerWindow::OwnerWindow(const char16_t* className) : className_(className) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = TestModule();
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    window = CreateWindowExW(0, className, u"owner", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, TestModule(),
                             nullptr);
}

OwnerWindow::~OwnerWindow() {
    DestroyWindow(window);
    // Windows refuses to unregister a class that still has a window, so the window goes first.
    UnregisterClassW(className_, TestModule());
}

bool TestHost::IsInstanceLive() const {
    return report != nullptr && IsLiveInstance(report);
}

void ReportWindowTest::SetUp() {
    previousWorkers_ = SetReportWorkers(&workers_);
    gTestHost = &host_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = TestModule();
    wc.lpszClassName = kOwnerClass;
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, kOwnerClass, u"owner", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             TestModule(), nullptr);
    ASSERT_NE(owner_, nullptr);
    instance_ = lxCompile(u"release 10.5; table(column=(type=long dbname=\"t.a\"))", nullptr, nullptr, 0);
    ASSERT_NE(instance_, nullptr);
    host_.report = instance_;
}

void ReportWindowTest::TearDown() {
    // A test may already have destroyed the window, the report or both, so each is checked before
    // it is destroyed.
    if (window_ != nullptr && IsWindow(window_)) {
        DestroyWindow(window_);
    }
    if (instance_ != nullptr && IsLiveInstance(instance_)) {
        DestroyRuntime(instance_);
    }
    DestroyWindow(owner_);
    UnregisterClassW(kOwnerClass, TestModule());
    lvResetQueue();
    // workers_ dies with the fixture object, so the library must not keep pointing at it.
    SetReportWorkers(previousWorkers_);
    gTestHost = nullptr;
}

HWND ReportWindowTest::Create(DWORD style, const char16_t* text) {
    window_ = lxCreateControlWindow(nullptr, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, owner_,
                                    reinterpret_cast<HMENU>(intptr_t(7)), nullptr, instance_);
    // The callback goes in after creation, and just when the window really holds this report.
    if (window_ != nullptr && GetWindowInstance(window_) == instance_) {
        instance_->notifyCallback = HostCallback;
    }
    // Drops the calls that creation made, so a test compares its own calls alone.
    workers_.calls.clear();
    return window_;
}

void ReportWindowTest::DestroyReport() {
    // instance_ keeps its old value; the IsLiveInstance check in TearDown prevents a second
    // destruction.
    DestroyRuntime(instance_);
}

HWND OpenReportWindow(HWND owner, const std::u16string& source, int width, int height, LXInstance** instance) {
    char16_t error[256] = {};
    *instance = lxCompile(source.c_str(), error, nullptr, 0);
    if (*instance == nullptr) {
        ADD_FAILURE() << text16::ToUtf8(error);
        return nullptr;
    }
    HWND window = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, width, height, owner,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, *instance);
    if (window == nullptr) {
        ADD_FAILURE() << "no report window";
        // *instance stays set here, so the caller still has to pass it to CloseReportWindow, which
        // accepts a null window.
        return nullptr;
    }
    lvPumpMessages();
    UpdateWindow(window);
    return window;
}

void CloseReportWindow(HWND window, LXInstance* instance) {
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    if (instance != nullptr && IsLiveInstance(instance)) DestroyRuntime(instance);
    lvResetQueue();
}

// The client script library's display formats and parsing, run in headless
// Chromium: every case of the engine's display-format table
// (tests/platform/shr/format_cases.txt, which the engine's own format tests
// read too) must show the engine's text, colour included, and every typed
// text of tests/web/parse_cases.txt must give its value.
#include <gtest/gtest.h>

#include <string>

#include "command_support.h"
#include "platform/shr/text16.h"
#include "web/script_library_writer.h"
#include "web/web_services.h"
#include "xml/xml_test_support.h"

namespace {

TEST(ClientFormats, BrowserShowsTheEngineTextAndReadsTypedValues) {
    if (!HaveCommand("node")) GTEST_SKIP() << "node is not installed";
    xml_test::TempFile page("formats.html");
    const std::string library = page.folder + "/lx.js";
    int32_t options[7];
    ClientScriptOptionsFromWords(0xF, 0, options);
    ASSERT_EQ(WriteClientScriptLibrary(text16::FromUtf8(library).c_str(), options), 0);
    xml_test::WriteFile(page.path,
                        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>formats</title>"
                        "<script src=\"lx.js\"></script></head><body></body></html>\n");
    std::string out;
    ASSERT_EQ(RunCommand("node tests/web/format_check.js '" + page.path +
                             "' tests/platform/shr/format_cases.txt tests/web/parse_cases.txt 2>&1",
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"failures\":[]"), std::string::npos) << out;
    // Both tables were read whole (a run that stops early reports less).
    size_t at = out.find("\"formats\":");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::stoi(out.substr(at + 10)), 150) << out;
    at = out.find("\"parses\":");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::stoi(out.substr(at + 9)), 100) << out;
}

}  // namespace

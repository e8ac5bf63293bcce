// The semantic interface's print and plain-text slots over a retrieved
// report: Print, PrintWithProxy and PrintSimple run the print job to the
// report's printer (the document read back with pdftotext), the print
// dialog's answer decides; SaveAsAscii and SaveAsAsciiEx write the report as
// lines of text in the encoding asked for.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "iface_fixture.h"

#include "command_support.h"
#include "core/instance.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi_config.h"

namespace {

using Sem = lvSemanticFunctions;

class PrintTextSlotsTest : public IfaceTest {
protected:
    void SetUp() override {
        IfaceTest::SetUp();
        sem = CreateSemanticFunctions();
        ASSERT_NE(sem, nullptr);
        pdf = text16::ToUtf8(Path(u"printed.pdf"));
        PrinterConfig c;
        c.name = u"Slot Printer";
        c.dpi = 100;
        c.defaultOutput = pdf;
        lvGdiSetPrinter(c);
        previousDefault = lvGdiDefaultPrinter();
        ASSERT_TRUE(lvGdiSetDefaultPrinter(u"Slot Printer"));
        // The rows show: the fixture's report has no detail height.
        char16_t* error = nullptr;
        ASSERT_EQ(S().Modify(sem, report, u"lorvantine.detail.height=20", &error), 1);
        ASSERT_TRUE(error == nullptr || error[0] == 0) << text16::ToUtf8(error);
        // The print dialog is asked (its answer is the test's).
        report->SetFlag3(lxFlag3NoUserPrompts, false);
    }
    void TearDown() override {
        lvGdiSetDefaultPrinter(previousDefault);
        lvResetUi();
        if (sem != nullptr) sem->slots->Release(sem);
        IfaceTest::TearDown();
    }
    const lvSemanticFunctionsSlots& S() const { return *sem->slots; }
    std::string Printed() {
        std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
        std::remove(pdf.c_str());
        return text;
    }
    static std::string Bytes(const std::u16string& path) {
        std::ifstream in(text16::ToUtf8(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Sem* sem = nullptr;
    std::string pdf;
    std::u16string previousDefault;
};

TEST_F(PrintTextSlotsTest, PrintSlotsPrintTheRowsAndTheDialogDecides) {
    struct Case {
        const char* slot;
        int32_t (*call)(Sem*, LXInstance*, int32_t*);
        bool dialog;  // asks the print dialog first
    };
    const Case cases[] = {
        {"Print", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Print(s, r, 0, o); }, false},
        {"PrintWithProxy", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintWithProxy(s, r, 0, o); }, true},
        {"PrintSimple", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintSimple(s, r, 0, o); }, true},
    };
    for (const Case& c : cases) {
        if (c.dialog) lvScriptPrintDialog({});
        int32_t out = 77;
        EXPECT_EQ(c.call(sem, report, &out), 1) << c.slot;
        EXPECT_EQ(out, 0) << c.slot;
        std::string text = Printed();
        EXPECT_NE(text.find("Anna"), std::string::npos) << c.slot << ": " << text;
        EXPECT_NE(text.find("Bo"), std::string::npos) << c.slot;
        EXPECT_NE(text.find("108.5"), std::string::npos) << c.slot << ": the total";
        if (!c.dialog) continue;
        // A cancelled dialog prints nothing.
        lvScriptPrintDialog({false});
        out = 77;
        EXPECT_EQ(c.call(sem, report, &out), 1) << c.slot;
        EXPECT_EQ(out, -1) << c.slot;
        EXPECT_EQ(Printed(), "") << c.slot;
    }
    // A nested child report does not print by itself.
    report->SetFlag3(lxFlag3NestedInstance, true);
    int32_t out = 77;
    EXPECT_EQ(S().Print(sem, report, 0, &out), 1);
    EXPECT_EQ(out, -1);
    report->SetFlag3(lxFlag3NestedInstance, false);
}

// The library's own printer has no paper: the dialog slots print to the
// report's print.filename as PDF inside a PrintFolders folder and refuse a
// print.filename outside them, with the reason as the report's message.
TEST_F(PrintTextSlotsTest, DialogSlotsOnTheLibrarysPrinterPrintOnlyToAnAllowedPrintFile) {
    const std::string allowed = text16::ToUtf8(Path(u"allowed"));
    ASSERT_TRUE(std::filesystem::create_directory(allowed));
    const std::string ini = text16::ToUtf8(Path(u"paper.ini"));
    std::ofstream(ini) << "[Lorvantine]\nPrintFolders=" << allowed << "\n";
    const char* oldIni = std::getenv("LORVANTINE_INI");
    const std::string savedIni = oldIni != nullptr ? oldIni : "";
    setenv("LORVANTINE_INI", ini.c_str(), 1);
    shSettingsReload();
    ASSERT_TRUE(lvGdiSetDefaultPrinter(previousDefault));
    auto messageText = [&] {
        char16_t* text = nullptr;
        EXPECT_EQ(S().GetMessageText(sem, report, &text), 1);
        return text16::ToUtf8(text != nullptr ? text : u"");
    };
    struct Case {
        const char* slot;
        int32_t (*call)(Sem*, LXInstance*, int32_t*);
    };
    const Case cases[] = {
        {"PrintWithProxy", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintWithProxy(s, r, 0, o); }},
        {"PrintSimple", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintSimple(s, r, 0, o); }},
    };
    for (const Case& c : cases) {
        const std::string file = allowed + "/" + c.slot + ".pdf";
        char16_t* error = nullptr;
        ASSERT_EQ(S().Modify(sem, report, (u"lorvantine.print.filename='" + text16::FromUtf8(file) + u"'").c_str(),
                             &error),
                  1);
        lvScriptPrintDialog({});
        int32_t out = 77;
        EXPECT_EQ(c.call(sem, report, &out), 1) << c.slot;
        EXPECT_EQ(out, 0) << c.slot << ": " << messageText();
        std::string text = CommandOutput("pdftotext -layout '" + file + "' - 2>/dev/null");
        EXPECT_NE(text.find("Anna"), std::string::npos) << c.slot << ": " << text;
        // A file outside the allowed folders: nothing printed, and why.
        const std::string outside = text16::ToUtf8(Path(u"outside.pdf"));
        ASSERT_EQ(S().Modify(sem, report,
                             (u"lorvantine.print.filename='" + text16::FromUtf8(outside) + u"'").c_str(), &error),
                  1);
        lvScriptPrintDialog({});
        out = 77;
        EXPECT_EQ(c.call(sem, report, &out), 1) << c.slot;
        EXPECT_EQ(out, -1) << c.slot;
        EXPECT_FALSE(std::filesystem::exists(outside)) << c.slot;
        EXPECT_NE(messageText().find("PrintFolders"), std::string::npos) << c.slot << ": " << messageText();
    }
    if (oldIni != nullptr)
        setenv("LORVANTINE_INI", savedIni.c_str(), 1);
    else
        unsetenv("LORVANTINE_INI");
    shSettingsReload();
}

// The printer a report names: one the library does not know prints nothing
// unless print.canusedefaultprinter lets the default printer stand in, and
// the report's message names the printer that was not found.
TEST_F(PrintTextSlotsTest, PrintToAPrinterNotFoundSaysWhichPrinter) {
    struct Case {
        const char16_t* settings;
        int32_t out;
        const char* message;  // in the report's message after a refusal
    };
    const Case cases[] = {
        {u"lorvantine.print.printername='Front Office' lorvantine.print.canusedefaultprinter=no", -1,
         "the printer 'Front Office' that print.printername names was not found"},
        {u"lorvantine.print.printername='Front Office' lorvantine.print.canusedefaultprinter=yes", 0, nullptr},
        {u"lorvantine.print.printername='Slot Printer' lorvantine.print.canusedefaultprinter=no", 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = text16::ToUtf8(c.settings);
        char16_t* error = nullptr;
        ASSERT_EQ(S().Modify(sem, report, c.settings, &error), 1) << what;
        int32_t out = 77;
        EXPECT_EQ(S().Print(sem, report, 0, &out), 1) << what;
        EXPECT_EQ(out, c.out) << what;
        const std::string text = Printed();
        char16_t* message = nullptr;
        EXPECT_EQ(S().GetMessageText(sem, report, &message), 1) << what;
        const std::string said = text16::ToUtf8(message != nullptr ? message : u"");
        if (c.message != nullptr) {
            EXPECT_EQ(text, "") << what;
            EXPECT_NE(said.find(c.message), std::string::npos) << what << ": " << said;
        } else {
            EXPECT_NE(text.find("Anna"), std::string::npos) << what << ": " << text;
        }
    }
}

TEST_F(PrintTextSlotsTest, SaveAsAsciiWritesTheLaidOutRowsAsText) {
    const std::u16string path = Path(u"rows.txt");
    int32_t out = 77;
    auto text = [](const char16_t* t) { return reinterpret_cast<intptr_t>(t); };
    ASSERT_EQ(S().SaveAsAscii(sem, report, path.c_str(), text(u";"), text(u"'"), text(u"\n"), 0, &out), 1);
    EXPECT_EQ(out, 1);
    std::string written = Bytes(path);
    EXPECT_NE(written.find("'1';'Anna';"), std::string::npos) << written;
    EXPECT_NE(written.find("'4';'Bo';"), std::string::npos) << written;
    EXPECT_EQ(written.find('\r'), std::string::npos);
    // The Ex slot takes the encoding: UTF-16LE starts with its mark.
    out = 77;
    ASSERT_EQ(S().SaveAsAsciiEx(sem, report, path.c_str(), text(u"\t"), 0, text(u"\r\n"), 0, 8, &out), 1);
    EXPECT_EQ(out, 1);
    written = Bytes(path);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written.substr(0, 2), std::string("\xff\xfe", 2));
    EXPECT_EQ(written.substr(2, 2), std::string("1\0", 2));
    // No file name, or a folder that does not exist: -1, nothing written.
    const std::u16string missing = Path(u"no/such/folder.txt");
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", missing.c_str()}) {
        out = 77;
        EXPECT_EQ(S().SaveAsAscii(sem, report, name, 0, 0, 0, 0, &out), 1);
        EXPECT_EQ(out, -1);
    }
    // Without a report: the frame's -13.
    out = 77;
    EXPECT_EQ(S().SaveAsAsciiEx(sem, nullptr, path.c_str(), 0, 0, 0, 0, 2, &out), 0);
    EXPECT_EQ(out, -13);
}

}  // namespace

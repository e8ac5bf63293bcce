// Printer DCs: documents of pages written as PDF or PostScript, device
// capabilities of the virtual printers, and the recorded page sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gdi_fixture.h"
#include "platform/shr/text16.h"

using namespace gditest;

namespace {

// A temporary file name of this process.
std::string tempFile(const char* name) {
    // The process id keeps test runs that share a temporary directory from overwriting each
    // other's files.
    return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The output of pdfinfo for a file (empty when it fails).
std::string pdfinfo(const std::string& path) {
    // The quotes keep a path with spaces in one piece, and error text is dropped so that only the
    // report itself is returned.
    std::string cmd = "pdfinfo '" + path + "' 2>/dev/null";
    // With pclose as the deleter the pipe is closed on every way out; a null pointer is not passed
    // to it.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    // This catches a pipe that could not be opened. If the shell cannot find pdfinfo, the pipe
    // opens but yields nothing, and the result is empty as well.
    if (!p) return {};
    std::string out;
    // A line longer than 255 characters arrives in several pieces, which the loop joins again.
    std::array<char, 256> buf;
    while (fgets(buf.data(), int(buf.size()), p.get())) out += buf.data();
    return out;
}

// Leaves three operations in the log of a recording DC: Rectangle, ExtTextOutW and StretchBlt.
// WritesAMultiPagePdf filters out exactly these names, so another kind of recorded call here must
// be added to that filter too.
void drawPage(HDC dc, int n) {
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 100, 100, 2000, 600);
    // Converts 12 points to device pixels: 12 * 600 / 72 = 100 at 600 dpi, 50 at 300 dpi. The
    // minus sign asks for character height instead of cell height.
    HFONT f = pinnedFont(u"Arial", -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72));
    HGDIOBJ old = SelectObject(dc, f);
    std::u16string text = u"Page " + text16::FromUtf8(std::to_string(n));
    TextOutW(dc, 100, 700, text.c_str(), int(text.size()));
    // The font must leave the DC before it is deleted, or its deletion would stay pending.
    SelectObject(dc, old);
    DeleteObject(f);
    // A bitmap copied onto the page.
    HDC mem = CreateCompatibleDC(dc);
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The bitmap takes its format from the screen DC. In Win32 a new memory DC holds a monochrome
    // bitmap, and one made to match mem would be monochrome too.
    HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ ob = SelectObject(mem, bm);
    RECT r{0, 0, 8, 8};
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // The 16 x 16 source is enlarged 25 times on each side, to 400 x 400 device pixels.
    EXPECT_TRUE(StretchBlt(dc, 100, 900, 400, 400, mem, 0, 0, 16, 16, SRCCOPY));
    SelectObject(mem, ob);
    DeleteObject(bm);
    DeleteDC(mem);
    DeleteDC(screen);
}

TEST(GdiPrinter, WritesAMultiPagePdf) {
    HDC dc = CreateDCW(nullptr, u"Lorvantine PDF Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Recording must be on before StartDocW, because the start of the document is part of the
    // sequence compared at the end.
    lvDcSetRecording(dc, true);
    std::string path = tempFile("gdi_printer_test.pdf");
    std::u16string out = text16::FromUtf8(path);
    // The structure holds only pointers, so out has to stay alive while di is in use.
    DOCINFOW di{sizeof(DOCINFOW), u"Quarterly report", out.c_str(), nullptr, 0};
    EXPECT_GT(StartDocW(dc, &di), 0);
    // The refused start must leave the open document alone: three pages still follow, and the log
    // below holds a single StartDocW.
    EXPECT_EQ(StartDocW(dc, &di), SP_ERROR);  // one document at a time
    for (int page = 1; page <= 3; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        drawPage(dc, page);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    std::string info = pdfinfo(path);
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // Skips the six characters of "Pages:"; atoi passes over the blanks before the number.
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 3) << info;
    // The size follows from the printer's pixels: 5100 / 600 * 72 = 612 points wide and 6600 / 600
    // * 72 = 792 high.
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;  // US Letter
    EXPECT_NE(info.find("Quarterly report"), std::string::npos) << info;
    std::remove(path.c_str());

    // Dropping the drawing calls leaves only the document and page calls, whose order is then
    // compared as a whole.
    std::vector<std::string> seq;
    for (const LvDrawOp& op : lvDcRecordedOps(dc))
        if (op.name != "Rectangle" && op.name != "ExtTextOutW" && op.name != "StretchBlt")
            seq.push_back(op.name);
    EXPECT_EQ(seq, (std::vector<std::string>{"StartDocW", "StartPage", "EndPage", "StartPage", "EndPage",
                                             "StartPage", "EndPage", "EndDoc"}));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiPrinter, AbortDocRemovesThePartialFile) {
    HDC dc = CreateDCW(nullptr, nullptr, nullptr, nullptr);  // the screen
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(StartDocW(dc, nullptr), SP_ERROR);
    DeleteDC(dc);
    // The driver name may be given or null, as in the test above; the printer is found by its
    // device name either way.
    dc = CreateDCW(u"WINSPOOL", u"Lorvantine PDF Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::string path = tempFile("gdi_printer_abort.pdf");
    std::u16string out = text16::FromUtf8(path);
    DOCINFOW di{sizeof(DOCINFOW), u"Aborted", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    StartPage(dc);
    drawPage(dc, 1);
    EndPage(dc);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(exists(path));
    // AbortDoc has already ended the document, so there is none left for EndDoc to finish.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
}

// A document replaces the file of its name only once it is complete; one
// that cannot be written whole fails at its end with the system's reason
// and leaves that file as it was.
TEST(GdiPrinter, DocumentThatCannotBeWrittenKeepsTheFileThatWasThere) {
    std::string path = tempFile("gdi_printer_kept.pdf");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("the file that was there", f);
        std::fclose(f);
    }
    // Reads the file afresh on each call. A missing file gives an empty string, which fails the
    // comparisons below instead of crashing.
    auto content = [&] {
        std::string bytes;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // c is an int so that EOF stays distinct from a byte of value 0xFF.
        for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;) bytes += char(c);
        if (f != nullptr) std::fclose(f);
        return bytes;
    };
    // One way for a document to end: where it goes, which call ends it, whether it replaces the
    // file at path, and the error text expected afterwards.
    struct Case {
        const char16_t* output;
        bool end;  // EndDoc, else AbortDoc
        bool written;
        const char* reason;
    } const cases[] = {
        {u"", false, false, ""},                                // aborted
        {u"/dev/full", true, false, "No space left on device"},  // the device takes nothing
        {u"", true, true, ""},                                  // complete: in place
    };
    // The order of the cases matters. The one that completes must come last, since it replaces the
    // file whose old text every pass expects to find while printing.
    for (const Case& c : cases) {
        HDC dc = CreateDCW(nullptr, u"Lorvantine PDF Printer", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        std::u16string out = c.output[0] != 0 ? std::u16string(c.output) : text16::FromUtf8(path);
        DOCINFOW di{sizeof(DOCINFOW), u"Kept", out.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &di), 0);
        StartPage(dc);
        drawPage(dc, 1);
        EndPage(dc);
        EXPECT_EQ(content(), "the file that was there");  // not touched while printing
        int ended = c.end ? EndDoc(dc) : AbortDoc(dc);
        // AbortDoc is expected to succeed although nothing is written, so only a failed EndDoc may
        // return 0 or less. For the full device c.written is false and c.end is true, which makes
        // the expected value false.
        EXPECT_EQ(ended > 0, c.written || !c.end) << text16::ToUtf8(out);
        EXPECT_EQ(lvGdiDocumentError(), c.reason);
        if (!c.written) {
            EXPECT_EQ(content(), "the file that was there");
        }
        DeleteDC(dc);
    }
    // The file at path can now be read as a PDF, so the last case did replace the old text.
    EXPECT_NE(pdfinfo(path).find("Pages:"), std::string::npos);
    std::remove(path.c_str());
}

TEST(GdiPrinter, OrderErrorsAndBadOutput) {
    HDC dc = CreateDCW(nullptr, u"Lorvantine PDF Printer", nullptr, nullptr);
    // No document has been started yet, so each of the four calls is out of order.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    DOCINFOW bad{sizeof(DOCINFOW), u"x", u"/nonexistent-dir/sub/out.pdf", nullptr, 0};
    // A missing directory is reported at the start, whereas the full device in the test above
    // fails only at EndDoc. The failed start does not block the next StartDocW on this DC.
    EXPECT_EQ(StartDocW(dc, &bad), SP_ERROR);
    // No output file: pages are drawn and dropped.
    DOCINFOW none{sizeof(DOCINFOW), u"x", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &none), 0);
    EXPECT_GT(StartPage(dc), 0);
    // The page is still open here; EndDoc succeeds without an EndPage before it.
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
}

TEST(GdiPrinter, DeviceCapsFollowTheConfiguration) {
    HDC dc = CreateDCW(nullptr, u"Lorvantine PDF Printer", nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 6600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 99);
    // The printable width is the paper less the margin on both sides: 5100 - 198 = 4902 pixels.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 5100 - 2 * 99);
    // The printable width in millimetres: 4902 / 600 * 25.4 = 207.5, rounded to 208.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 208);
    // A memory DC made for the printer measures like it.
    HDC mem = CreateCompatibleDC(dc);
    EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 600);
    DeleteDC(mem);
    DeleteDC(dc);

    PrinterConfig a4;
    a4.name = u"Test A4 Landscape";
    a4.dpi = 300;
    // Paper sizes are in tenths of a millimetre, so this is 210 mm.
    a4.paperWidth = 2100;
    a4.paperHeight = 2970;
    a4.landscape = true;
    a4.marginX = a4.marginY = 0;
    lvGdiSetPrinter(a4);
    dc = CreateDCW(nullptr, u"Test A4 Landscape", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Landscape swaps the sides, so the width comes from paperHeight: 297 / 25.4 * 300 = 3507.9,
    // rounded to 3508. The height is 210 / 25.4 * 300 = 2480.3, rounded to 2480.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3508);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3508);
    // PostScript when the output file says so.
    std::string path = tempFile("gdi_printer_test.ps");
    std::u16string out = text16::FromUtf8(path);
    DOCINFOW di{sizeof(DOCINFOW), u"PS", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    StartPage(dc);
    drawPage(dc, 1);
    EndPage(dc);
    EndDoc(dc);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Four bytes are read into five zeroed ones, which leaves a terminator for the string
    // comparison.
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(head), "%!PS");
    std::remove(path.c_str());
    DeleteDC(dc);
    EXPECT_TRUE(lvGdiSetDefaultPrinter(u"Test A4 Landscape"));
    EXPECT_EQ(lvGdiDefaultPrinter(), u"Test A4 Landscape");
    // Leaves the PDF printer as the default instead of the A4 printer made for this test.
    EXPECT_TRUE(lvGdiSetDefaultPrinter(u"Lorvantine PDF Printer"));
    EXPECT_FALSE(lvGdiSetDefaultPrinter(u"Nope"));
}

TEST(GdiPrinter, MonochromePrinterSaysSo) {
    PrinterConfig mono;
    mono.name = u"Test Mono";
    mono.color = false;
    lvGdiSetPrinter(mono);
    HDC dc = CreateDCW(nullptr, u"Test Mono", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Colour depth is bits per pixel times planes; one bit in total gives the two colours checked
    // next.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 2);
    DeleteDC(dc);
    // Bad configurations are ignored.
    PrinterConfig bad;
    bad.name = u"Bad";
    // A resolution of zero makes the configuration unusable. The call reports nothing, so the
    // proof is that no DC can be made under this name.
    bad.dpi = 0;
    lvGdiSetPrinter(bad);
    EXPECT_EQ(CreateDCW(nullptr, u"Bad", nullptr, nullptr), nullptr);
}

}  // namespace

// Metafile output: the placeable header's bytes and checksum, the enhanced
// metafile's header and description, a report of 100 rows saved as both
// types, the refusal of a picture higher than 32,767 pixels (no file left),
// and the report's print preview and layout back as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include <string>

#include "core/instance.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "files/metafile_output.h"
#include "files/save_as.h"
#include "files_fixture.h"
#include "paint/report_geometry.h"
#include "platform/win/metafile.h"

namespace {

using files_test::ReadFile;
using files_test::Report;
using files_test::W;
using testing_ole::TempFolder;

uint16_t Word(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

uint32_t Long(const std::string& b, size_t at) {
    return uint32_t(Word(b, at)) | (uint32_t(Word(b, at + 2)) << 16);
}

TEST(MetafileBits, PlaceableHeaderBytesAndChecksum) {
    struct Case {
        int width, height, dpi;
        const char* bytes;  // the 22 bytes in hex
    } cases[] = {
        // key, handle, left, top, right, bottom, units per inch, reserved,
        // checksum: the box is the picture's pixels, its resolution the
        // units per inch.
        {308, 127, 96, "d7cdc69a 0000 0000 0000 3401 7f00 6000 00000000 3a56"},
        {2000, 300, 120, "d7cdc69a 0000 0000 0000 d007 2c01 7800 00000000 9551"},
        {32767, 32767, 96, "d7cdc69a 0000 0000 0000 ff7f ff7f 6000 00000000 7157"},
        {0, 0, 96, "d7cdc69a 0000 0000 0000 0000 0000 6000 00000000 7157"},
        // Sides outside 0 to 32,767 are held inside; no resolution is 96.
        {40000, -5, 96, "d7cdc69a 0000 0000 0000 ff7f 0000 6000 00000000 8e28"},
        {5, 7, 0, "d7cdc69a 0000 0000 0000 0500 0700 6000 00000000 7357"},
    };
    for (const Case& c : cases) {
        MetafilePicture picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.dpiX = picture.dpiY = c.dpi;
        std::string header = PlaceableMetafileHeader(picture);
        ASSERT_EQ(header.size(), 22u);
        std::string hex;
        const int groups[] = {4, 2, 2, 2, 2, 2, 2, 4, 2};
        size_t at = 0;
        for (int g : groups) {
            if (!hex.empty()) hex += ' ';
            for (int i = 0; i < g; ++i, ++at) {
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", uint8_t(header[at]));
                hex += digits;
            }
        }
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2) sum ^= Word(header, i);
        EXPECT_EQ(Word(header, 20), sum) << c.width;
        EXPECT_EQ(hex, c.bytes) << c.width << "x" << c.height;
    }
}

TEST(MetafileBits, EnhancedHeaderAndRecords) {
    std::string pixels(4 * 3 * 2, '\xFF');
    MetafilePicture picture{reinterpret_cast<const unsigned char*>(pixels.data()), 12, 3, 2};
    std::string emf = EnhMetafileBits(picture, kEnhMetafileDescription);
    EXPECT_EQ(Long(emf, 0), 1u);
    EXPECT_EQ(Long(emf, 40), 0x464D4520u);               // " EMF"
    EXPECT_EQ(Long(emf, 48), emf.size());                // every byte counted
    EXPECT_EQ(Long(emf, 52), 3u);                        // header, bits, end
    EXPECT_EQ(Long(emf, 60), 44u);                       // description characters
    EXPECT_EQ(Long(emf, 24 + 8), 79u);                   // frame right: 3 px at 96 dpi in 0.01 mm
    std::u16string description;
    for (size_t i = 0; i < 44; ++i) description += char16_t(Word(emf, Long(emf, 64) + 2 * i));
    EXPECT_EQ(description, std::u16string(u"Quintalvaris Lorvantine Enhanced Metafile\0\0\0", 44));
    size_t next = Long(emf, 4);
    EXPECT_EQ(Long(emf, next), 81u);                     // stretch DIB bits
    next += Long(emf, next + 4);
    EXPECT_EQ(Long(emf, next), 14u);                     // end of file
    EXPECT_EQ(next + 20, emf.size());
}

std::string Rows(int count, int detailHeight) {
    std::string source =
        "release 10;\n"
        "lorvantine(units=1 processing=0)\n"
        "header(height=24)\n"
        "detail(height=" + std::to_string(detailHeight) + ")\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n"
        " column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "text(band=header text=\"Rows\" x=\"2\" y=\"2\" height=\"16\" width=\"60\" name=t_title)\n"
        "column(band=detail id=1 x=\"2\" y=\"2\" height=\"16\" width=\"40\" name=id)\n"
        "column(band=detail id=2 x=\"50\" y=\"2\" height=\"16\" width=\"120\" name=name)\n"
        "data(";
    for (int i = 1; i <= count; ++i) source += (i > 1 ? ", " : "") + std::to_string(i) + ", \"row " + std::to_string(i) + "\"";
    return source + ")\n";
}

int32_t SaveAs(LXInstance* instance, int32_t type, const std::string& path) {
    SaveAsOptions options;
    options.instance = instance;
    options.type = type;
    options.fileName = W(path);
    return SaveAsDispatch(options);
}

TEST(MetafileOutput, AHundredRowsAsBothTypes) {
    TempFolder dir;
    Report report(Rows(100, 20));
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    report.instance->SetFlag2(lxFlag2PrintPreview, true);
    const int16_t width = report.instance->clientWidth;
    ASSERT_EQ(SaveAs(report.instance, 13, dir.File("rows.wmf")), 100);
    std::string wmf = ReadFile(dir.File("rows.wmf"));
    ASSERT_GT(wmf.size(), 22u + 18u);
    EXPECT_EQ(wmf.substr(0, 4), "\xD7\xCD\xC6\x9A");
    EXPECT_EQ(Word(wmf, 14), 96);  // units per inch: the picture's pixels at 96 dpi
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= Word(wmf, i);
    EXPECT_EQ(Word(wmf, 20), sum);
    const int pictureWidth = ReportWidthPixels(report.instance) + 8;
    EXPECT_EQ(Word(wmf, 22), 1);                 // the metafile's own header follows
    EXPECT_EQ(Long(wmf, 22 + 6) * 2, wmf.size() - 22);  // its size in words
    ASSERT_EQ(SaveAs(report.instance, 21, dir.File("rows.emf")), 100);
    std::string emf = ReadFile(dir.File("rows.emf"));
    EXPECT_EQ(Long(emf, 40), 0x464D4520u);
    // Every row and the header band: 24 + 100 x 20 pixels, and the layout's
    // few pixels below the last row.
    EXPECT_GE(Long(emf, 20) + 1, 24u + 2000u);  // bounds bottom
    EXPECT_LE(Long(emf, 20) + 1, 24u + 2000u + 8u);
    // The box is the picture's pixels (the enhanced metafile's bounds),
    // also for a picture over 2,024 pixels high, whose size in 0.01 mm
    // would not fit the box.
    EXPECT_EQ(Word(wmf, 10), pictureWidth);
    EXPECT_EQ(Word(wmf, 10), Long(emf, 16) + 1);
    EXPECT_EQ(Word(wmf, 12), Long(emf, 20) + 1);
    // The report is back in print preview with its own layout.
    EXPECT_TRUE(report.instance->Flag2(lxFlag2PrintPreview));
    EXPECT_FALSE(report.instance->Flag3(lxFlag3MetafileCopy));
    EXPECT_EQ(report.instance->clientWidth, width);
}

// The records of an enhanced metafile by type, and the texts of its
// EMR_EXTTEXTOUTW records with their reference points.
struct EmfText {
    std::string text;
    int32_t x, y;
};
std::vector<EmfText> EmfTexts(const std::string& emf, std::map<uint32_t, int>* types) {
    std::vector<EmfText> texts;
    for (size_t at = 0; at + 8 <= emf.size();) {
        const uint32_t type = Long(emf, at), size = Long(emf, at + 4);
        if (size < 8 || at + size > emf.size()) break;
        ++(*types)[type];
        if (type == 84) {
            const uint32_t count = Long(emf, at + 44), offset = Long(emf, at + 48);
            std::string text;
            for (uint32_t i = 0; i < count && offset + 2 * i + 1 < size; ++i)
                text.push_back(char(Word(emf, at + offset + 2 * i)));
            texts.push_back({text, int32_t(Long(emf, at + 36)), int32_t(Long(emf, at + 40))});
        }
        at += size;
    }
    return texts;
}

TEST(MetafileOutput, TheDrawingIsKeptAsRecordsWithTheTextsAsText) {
    TempFolder dir;
    Report report(Rows(19, 20));
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    ASSERT_EQ(SaveAs(report.instance, 21, dir.File("rows.emf")), 19);
    const std::string emf = ReadFile(dir.File("rows.emf"));
    EXPECT_LT(emf.size(), 32768u) << "a picture of records, not of pixels";
    std::map<uint32_t, int> types;
    std::vector<EmfText> texts = EmfTexts(emf, &types);
    EXPECT_EQ(types[81], 0) << "no bitmap: the report has no picture";
    EXPECT_GE(types[82], 1) << "a font";
    // The title and every row's two items, each where its row is.
    ASSERT_EQ(texts.size(), 1u + 2u * 19u);
    EXPECT_EQ(texts[0].text, "Rows");
    int32_t lastY = texts[0].y;
    for (int row = 1; row <= 19; ++row) {
        const EmfText& id = texts[size_t(2 * row - 1)];
        const EmfText& name = texts[size_t(2 * row)];
        EXPECT_EQ(id.text, std::to_string(row));
        EXPECT_EQ(name.text, "row " + std::to_string(row));
        EXPECT_EQ(id.y, name.y);
        EXPECT_GT(name.x, id.x);
        EXPECT_EQ(id.y - lastY, row == 1 ? id.y - lastY : 20) << row;
        lastY = id.y;
    }
    // The Windows metafile: its text records carry the same texts.
    ASSERT_EQ(SaveAs(report.instance, 13, dir.File("rows.wmf")), 19);
    const std::string wmf = ReadFile(dir.File("rows.wmf"));
    EXPECT_LT(wmf.size(), 32768u);
    int textRecords = 0;
    bool sawRow19 = false;
    for (size_t at = 22 + 18; at + 6 <= wmf.size();) {
        const uint32_t words = Long(wmf, at);
        const uint16_t function = Word(wmf, at + 4);
        if (words < 3 || at + 2 * words > wmf.size()) break;
        if (function == 0x0A32) {
            ++textRecords;
            const uint16_t count = Word(wmf, at + 10);
            const std::string text = wmf.substr(at + 6 + 8 + 8, count);
            sawRow19 = sawRow19 || text == "row 19";
        }
        at += 2 * words;
    }
    EXPECT_EQ(textRecords, 1 + 2 * 19);
    EXPECT_TRUE(sawRow19);
}

TEST(MetafileOutput, MoreThan32767PixelsIsRefused) {
    TempFolder dir;
    Report report(Rows(100, 330));  // 24 + 33,000 pixels
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    for (int32_t type : {13, 21}) {
        std::string path = dir.File(type == 13 ? "tall.wmf" : "tall.emf");
        EXPECT_EQ(SaveAs(report.instance, type, path), -1);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    Report fits(Rows(99, 330));  // 24 + 32,670 pixels
    ASSERT_EQ(RunWindowlessSetup(fits.instance), 1);
    EXPECT_EQ(SaveAs(fits.instance, 21, dir.File("fits.emf")), 99);
}

}  // namespace

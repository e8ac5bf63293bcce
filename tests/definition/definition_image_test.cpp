// The definition image: a compiled report written as blocks and loaded back
// writes the same source in either byte order; damaged images are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/definition_image.h"
#include "definition/describe_every.h"
#include "definition/describe_modify.h"
#include "definition/group.h"
#include "platform/shr/byteorder.h"
#include "request_text.h"
#include "syntax_fixture.h"

namespace {

std::u16string ReadExample(const std::string& name) {
    // The path is relative, so the tests must run from the directory that holds examples. A file
    // that cannot be opened gives an empty text, which does not compile and fails the caller's
    // check.
    std::ifstream in("examples/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text16::FromUtf8(text);
}

// A loaded report, destroyed at the end of the scope.
struct Loaded {
    // The read is done in the body because error is declared after instance and would not yet
    // exist while instance is initialised. Callers pass temporary images that are gone after this
    // call, so a loaded instance must not point into the bytes.
    explicit Loaded(const std::vector<uint8_t>& image) {
        instance = ReadDefinitionImage(image.data(), image.size(), nullptr, &error);
    }
    ~Loaded() {
        if (instance != nullptr) {
            lxDestroyInstance(instance);
        }
    }
    LXInstance* instance = nullptr;
    std::string error;
};

// The blocks of a little-endian image, and the image made of blocks again.
std::vector<std::vector<uint8_t>> Blocks(const std::vector<uint8_t>& image) {
    std::vector<std::vector<uint8_t>> blocks;
    // The count of blocks is at byte 8 and the blocks follow from byte 12, each as a 4-byte length
    // and then its bytes. The first block's bytes therefore start at 16. Lengths are not checked,
    // so this takes only images that the writer made.
    uint32_t count = shReadLE32(image.data() + 8);
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = shReadLE32(image.data() + at);
        at += 4;
        blocks.emplace_back(image.begin() + long(at), image.begin() + long(at + length));
        at += length;
    }
    return blocks;
}
std::vector<uint8_t> Image(const std::vector<std::vector<uint8_t>>& blocks) {
    std::vector<uint8_t> out(12);
    // Eight bytes are copied for seven letters: the zero that ends the literal becomes byte 7,
    // which marks the image as little-endian.
    std::memcpy(out.data(), "QLX1050", 8);
    shWriteLE32(out.data() + 8, uint32_t(blocks.size()));
    for (const auto& b : blocks) {
        uint8_t length[4];
        shWriteLE32(length, uint32_t(b.size()));
        out.insert(out.end(), length, length + 4);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}
// Reads a 32-bit field at a byte offset from the start of a block. A field that refers to another
// block holds its number counted from 1, with 0 for none, so the block is found at blocks[number -
// 1].
uint32_t Field32(const std::vector<uint8_t>& block, uint32_t offset) { return shReadLE32(block.data() + offset); }
void SetField32(std::vector<uint8_t>& block, uint32_t offset, uint32_t v) { shWriteLE32(block.data() + offset, v); }

class ExampleImage : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

// The reports are compared by the source they write and not by their bytes. Both sides are turned
// to UTF-8 so that a failure prints readable text.
TEST_P(ExampleImage, LoadsBackToTheSameSource) {
    auto [name, big] = GetParam();
    Compiled compiled(ReadExample(name));
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    std::string error;
    std::vector<uint8_t> image = WriteDefinitionImage(compiled.instance, big, &error);
    ASSERT_FALSE(image.empty()) << error;
    EXPECT_EQ(std::string(image.begin(), image.begin() + 7), "QLX1050");
    // Byte 7 tells the reader the byte order of all numbers that follow: 0 for little-endian, 1
    // for big-endian.
    EXPECT_EQ(image[7], big ? 1 : 0);
    Loaded loaded(image);
    ASSERT_NE(loaded.instance, nullptr) << loaded.error;
    EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded.instance)), text16::ToUtf8(compiled.Syntax()));
}

// Four example reports in two byte orders make eight tests.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleImage,
                         ::testing::Combine(::testing::Values("employee_form.lxs", "employee_list.lxs",
                                                              "orders_by_employee.lxs", "salary_by_department.lxs"),
                                            ::testing::Bool()));

// The inline data element, retrieval arguments, a sort, a filter, key
// columns and update settings travel with the table.
const char16_t* const kTableReport =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long key=yes name=l dbname=\"t.l\")\n"
    u" column=(type=char(20) update=yes name=s dbname=\"t.s\" values=\"One\t1/Two\t2\" initial=\"x\")\n"
    u" column=(type=number name=n dbname=\"t.n\" validation=\"n > 0\" validationmsg=\"'positive'\")\n"
    u" column=(type=decimal(2) name=d dbname=\"t.d\")\n"
    u" column=(type=real name=r dbname=\"t.r\")\n"
    u" column=(type=datetime name=dt dbname=\"t.dt\")\n"
    u" column=(type=date name=da dbname=\"t.da\")\n"
    u" column=(type=time name=ti dbname=\"t.ti\")\n"
    u" column=(type=timestamp name=ts dbname=\"t.ts\")\n"
    u" retrieve=\"SELECT l, s, n, d, r, dt, da, ti, ts FROM t WHERE l > :low\"\n"
    u" update=\"t\" updatewhere=1 updatekeyinplace=yes arguments=((\"low\", number))\n"
    u" sort=\"s A, n D\" filter=\"l < 100\")\n"
    u"compute(band=detail name=total expression=\"sum(n for all) + count(l for all)\" x=\"1\" y=\"1\" "
    u"height=\"10\" width=\"10\")\n"
    u"data(7, \"a ~\"q~\" b\", 1.5, 12.25, 0.1, 2024-02-29 23:59:58:000123, 2023-01-02, 10:11:12:5,"
    u" \"2024-01-01 10:00:00.5\",\n"
    u" -3, null, -1e-7, -0.5, -2, 2024-06-30 08:00:00, 2024-01-01, 00:00:01, null)\n";

// The table has nine columns and the data element eighteen values, so two rows must arrive. They
// are still pending after the load and become rows of the primary buffer only through the setup.
TEST(DefinitionImage, TableWithInlineRowsRoundTripsInBothByteOrders) {
    Compiled compiled(kTableReport);
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    for (bool big : {false, true}) {
        std::string error;
        std::vector<uint8_t> image = WriteDefinitionImage(compiled.instance, big, &error);
        ASSERT_FALSE(image.empty()) << error;
        Loaded loaded(image);
        ASSERT_NE(loaded.instance, nullptr) << loaded.error;
        EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded.instance)), text16::ToUtf8(compiled.Syntax()));
        const TableData* table = loaded.instance->tableData;
        EXPECT_EQ(table->pendingRowCount, 2);
        EXPECT_EQ(table->updateKeyInPlace, 1);
        // Set up, the loaded report holds the same rows as the compiled one.
        Compiled again(kTableReport);
        // The comparison uses a second compile, because the setup changes a report. The first one
        // stays as it was compiled and can be written again in the other byte order.
        RunWindowlessSetup(again.instance);
        RunWindowlessSetup(loaded.instance);
        EXPECT_EQ(Describe(loaded.instance, u"lorvantine.syntax.data"), Describe(again.instance, u"lorvantine.syntax.data"));
        EXPECT_EQ(Describe(loaded.instance, u"evaluate('1+1', 1)"), "2");
        EXPECT_EQ(Describe(loaded.instance, u"evaluate('string(l)', 1)"), Describe(again.instance, u"evaluate('string(l)', 1)"));
        EXPECT_EQ(Describe(loaded.instance, u"evaluate('string(total)', 1)"),
                  Describe(again.instance, u"evaluate('string(total)', 1)"));
    }
}

// The round rectangle leaves out its pen, brush and background, so the test also shows that
// attributes which were never given do not appear after loading.
TEST(DefinitionImage, LinesShapesAndButtonsRoundTripInBothByteOrders) {
    Compiled compiled(
        u"release 10;\nlorvantine(units=1)\nheader(height=40)\ndetail(height=20)\n" + kOneColumnTable +
        u"line(band=header name=l background.mode=\"1\" pen.style=\"2\" pen.width=\"3\" pen.color=\"255\" "
        u"x1=\"1\" y1=\"2\" x2=\"90\" y2=\"2\")\n"
        u"rectangle(band=header name=r pen.color=\"1\" brush.hatch=\"6\" brush.color=\"65280\" "
        u"background.color=\"7\" x=\"1\" y=\"5\" height=\"9\" width=\"20\" moveable=1)\n"
        u"roundrectangle(band=detail name=rr x=\"1\" y=\"1\" height=\"9\" width=\"20\" ellipseheight=\"3\" "
        u"ellipsewidth=\"4\")\n"
        u"button(band=detail name=b font.face=\"Arial\" background.mode=\"2\" filename=\"a.png\" action=\"11\" "
        u"vtextalign=\"1\" htextalign=\"2\" x=\"30\" y=\"1\" height=\"9\" width=\"20\" color=\"255\" "
        u"text=\"Add\" transparentcolor=\"1\" rotation=\"90\" page=\"2\" border=\"6\" defaultpicture=yes "
        u"enabled=no accessiblename=\"n\" accessiblerole=4)\n");
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    for (bool big : {false, true}) {
        std::string error;
        std::vector<uint8_t> image = WriteDefinitionImage(compiled.instance, big, &error);
        ASSERT_FALSE(image.empty()) << error;
        Loaded loaded(image);
        ASSERT_NE(loaded.instance, nullptr) << loaded.error;
        EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded.instance)), text16::ToUtf8(compiled.Syntax()));
    }
}

// Values are compared by address and not by content. One record that two bands refer to must
// become one object again, and not two equal ones.
TEST(DefinitionImage, SharedValuesStayShared) {
    Compiled compiled(u"release 10;\nlorvantine(units=1)\nheader(height=20 color=\"255\")\n"
                      u"detail(height=20 color=\"255\")\n" +
                      kOneColumnTable);
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    // The compile itself has to share the two equal colors. If it did not, the loaded report would
    // have nothing to keep shared.
    ASSERT_EQ(compiled.instance->headerBands->color, compiled.instance->detailBand->color);
    Loaded loaded(WriteDefinitionImage(compiled.instance));
    ASSERT_NE(loaded.instance, nullptr) << loaded.error;
    // Needed because two null pointers would also compare equal below.
    ASSERT_NE(loaded.instance->detailBand->color, nullptr);
    EXPECT_EQ(loaded.instance->headerBands->color, loaded.instance->detailBand->color);
}

// A report with a group, aggregates, text, column and compute objects.
std::vector<uint8_t> SalaryImage() {
    // The compiled report is destroyed on return, so the image has to stand on its own. If the
    // compile fails, the callers notice it by the missing instance or the empty image.
    Compiled compiled(ReadExample("salary_by_department.lxs"));
    return WriteDefinitionImage(compiled.instance);
}

// Not all bad values are refused. A plain number out of range is replaced by its default, while
// damaged references and counts make the whole image fail, as the tests below show.
TEST(DefinitionImage, StoredValuesOutOfRangeReadAsTheirDefaults) {
    auto blocks = Blocks(SalaryImage());
    uint32_t detail = Field32(blocks[0], 40);
    // The height is stored as 32 bits, so -5 is written as 0xFFFFFFFB and must be read back as a
    // signed number to be seen as negative.
    SetField32(blocks[detail - 1], 8, uint32_t(-5));  // height
    shWriteLE16(blocks[0].data() + 442, 0);            // print copies
    Loaded loaded(Image(blocks));
    ASSERT_NE(loaded.instance, nullptr) << loaded.error;
    EXPECT_EQ(loaded.instance->detailBand->height, 0);
    EXPECT_EQ(loaded.instance->printCopies, 1);
}

// The object records of a band's list, from the block of its first record.
std::vector<uint32_t> BandObjects(const std::vector<std::vector<uint8_t>>& blocks, uint32_t band) {
    std::vector<uint32_t> objects;
    // The band record holds its first object at offset 16, and each object record holds the next
    // one at offset 0. A 0 ends the list. It must not run in a circle, or this loop would not end.
    for (uint32_t g = Field32(blocks[band - 1], 16); g != 0; g = Field32(blocks[g - 1], 0)) {
        objects.push_back(g);
    }
    return objects;
}
// Returns the block number of the first match, or 0 when the band has none. Callers use the number
// minus 1 as an index, so the example must hold an object of the kind they ask for.
uint32_t FirstObjectOfKind(const std::vector<std::vector<uint8_t>>& blocks, uint32_t band, uint16_t kind) {
    for (uint32_t g : BandObjects(blocks, band)) {
        if (shReadLE16(blocks[g - 1].data() + 32) == kind) {
            return g;
        }
    }
    return 0;
}

// One way to spoil a good image, with the name that a failing check prints.
struct Damage {
    const char* name;
    std::function<void(std::vector<std::vector<uint8_t>>&)> apply;
};

TEST(DefinitionImage, DamagedImagesAreRefused) {
    using Blocks_ = std::vector<std::vector<uint8_t>>;
    // Most entries change a single field and leave the rest as it was, so that the image stays
    // well formed as a container and only the check for that field can refuse it. Several use
    // numbers of blocks that do exist but hold a different kind of record, which a plain range
    // check would let through.
    const Damage damages[] = {
        {"band index past the table", [](Blocks_& b) { SetField32(b[0], 40, uint32_t(b.size() + 1)); }},
        {"text index past the table", [](Blocks_& b) { SetField32(b[0], 400, 0x7FFFFFFF); }},
        {"short instance block", [](Blocks_& b) { b[0].resize(600); }},
        {"short band block", [](Blocks_& b) { b[Field32(b[0], 40) - 1].resize(20); }},
        {"short object block",
         [](Blocks_& b) { b[FirstObjectOfKind(b, Field32(b[0], 40), 2) - 1].resize(60); }},
        {"table slots past the block",
         [](Blocks_& b) {
             // Both counts are raised to the same number, so they agree with each other and only
             // the size of the block speaks against them.
             auto& t = b[Field32(b[0], 28) - 1];
             shWriteLE16(t.data() + 234, 5000);
             shWriteLE16(t.data() + 242, 5000);
         }},
        {"inline row count past the block", [](Blocks_& b) { SetField32(b[Field32(b[0], 28) - 1], 200, 1000000); }},
        // Refused before thousands of millions of rows are made.
        {"inline row count near the largest", [](Blocks_& b) { SetField32(b[Field32(b[0], 28) - 1], 200, 0xFFFFFFF0); }},
        {"filter that is no value holder",
         [](Blocks_& b) {
             // Goes from the compute object to its value holder and from there to the expression
             // tree. The table's filter is then pointed at that tree node, a block that exists and
             // is sound but is no holder.
             uint32_t compute = FirstObjectOfKind(b, Field32(b[0], 40), 2);
             uint32_t holder = Field32(b[compute - 1], 72);
             SetField32(b[Field32(b[0], 28) - 1], 60, Field32(b[holder - 1], 8));
         }},
        {"group by-values past the block", [](Blocks_& b) { shWriteLE16(b[Field32(b[0], 56) - 1].data() + 30, 900); }},
        {"text without its zero",
         [](Blocks_& b) {
             // Cuts the last 16-bit character, which is the ending zero. A reader that searched
             // for the zero would run past the block.
             auto& text = b[Field32(b[0], 400) - 1];
             text.resize(text.size() - 2);
         }},
        {"band that is its own next band",
         [](Blocks_& b) { SetField32(b[Field32(b[0], 40) - 1], 0, Field32(b[0], 40)); }},
        {"group that is its own next group",
         [](Blocks_& b) { SetField32(b[Field32(b[0], 56) - 1], 0, Field32(b[0], 56)); }},
        {"value whose tree is itself",
         [](Blocks_& b) {
             // Makes the smallest possible circle. A reader that follows trees without noticing a
             // block it is already reading would go on without end.
             uint32_t compute = FirstObjectOfKind(b, Field32(b[0], 40), 2);
             uint32_t holder = Field32(b[compute - 1], 72);
             SetField32(b[holder - 1], 8, holder);
         }},
        {"object list that runs back into itself",
         [](Blocks_& b) {
             // The last object now leads to the first, so the list has no end. Each single link is
             // in range, and only remembering the objects already read reveals the fault.
             auto objects = BandObjects(b, Field32(b[0], 40));
             SetField32(b[objects.back() - 1], 0, objects.front());
         }},
        {"back link to a band not read yet",
         [](Blocks_& b) { SetField32(b[Field32(b[0], 40) - 1], 4, Field32(b[0], 44)); }},
        {"band read as a text", [](Blocks_& b) { SetField32(b[0], 40, Field32(b[0], 400)); }},
        {"text read as a band", [](Blocks_& b) { SetField32(b[0], 400, Field32(b[0], 40)); }},
        {"column object past the table",
         [](Blocks_& b) {
             uint32_t column = FirstObjectOfKind(b, Field32(b[0], 40), 1);
             shWriteLE16(b[column - 1].data() + 88, 99);
         }},
        {"aggregate reference past its list",
         [](Blocks_& b) {
             // Only the list's first value is set to 0. The expressions that refer into it stay as
             // they are and so point past its end.
             uint32_t list = Field32(b[Field32(b[0], 56) - 1], 24);
             shWriteLE16(b[list - 1].data(), 0);
         }},
        {"unknown opcode",
         [](Blocks_& b) {
             // The opcode is the first 16-bit value of the holder's record, and 400 is none the
             // reader knows.
             uint32_t compute = FirstObjectOfKind(b, Field32(b[0], 40), 2);
             shWriteLE16(b[Field32(b[compute - 1], 72) - 1].data(), 400);
         }},
        {"group count differing from the list", [](Blocks_& b) { SetField32(b[0], 60, 3); }},
    };
    std::vector<uint8_t> good = SalaryImage();
    ASSERT_FALSE(good.empty());
    {
        // The untouched image must load first. Otherwise every refusal below could have a cause
        // other than the damage.
        Loaded loaded(good);
        ASSERT_NE(loaded.instance, nullptr) << loaded.error;
    }
    for (const Damage& d : damages) {
        // Each damage starts from a fresh copy, so that the effects do not add up.
        auto blocks = Blocks(good);
        d.apply(blocks);
        Loaded loaded(Image(blocks));
        EXPECT_EQ(loaded.instance, nullptr) << d.name;
        // A refusal must also give a reason; null alone is not enough.
        EXPECT_FALSE(loaded.error.empty()) << d.name;
    }
}

TEST(DefinitionImage, DamagedContainersAreRefused) {
    std::vector<uint8_t> good = SalaryImage();
    auto refused = [](std::vector<uint8_t> bytes) {
        Loaded loaded(bytes);
        return loaded.instance == nullptr && !loaded.error.empty();
    };
    // Every cut of the image short of its end.
    for (size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 37)) {
        EXPECT_TRUE(refused(std::vector<uint8_t>(good.begin(), good.begin() + long(n)))) << n;
    }
    // Writes over bytes in a copy without changing its length, so the damage is in the values
    // alone.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + long(at));
        return copy;
    };
    EXPECT_TRUE(refused(patched(0, {'Q', 'L', 'Y'})));
    // Bytes 3 to 6 are the version in digits. 1049 is too low and 10x0 is no number, while the
    // later 1100 is accepted at the end of this test.
    EXPECT_TRUE(refused(patched(3, {'1', '0', '4', '9'})));
    EXPECT_TRUE(refused(patched(3, {'1', '0', 'x', '0'})));
    EXPECT_TRUE(refused(patched(8, {0xFF, 0xFF, 0xFF, 0x0F})));  // block count past the bytes
    EXPECT_TRUE(refused(patched(12, {0xFF, 0xFF, 0xFF, 0x7F})));  // first block past the bytes
    // Only the mark changes and not the numbers. A count of 5, stored as 05 00 00 00, would then
    // be read as 83886080, far more blocks than the bytes can hold.
    EXPECT_TRUE(refused(patched(7, {1})));                         // read in the other byte order
    // A later version is read.
    Loaded later(patched(3, {'1', '1', '0', '0'}));
    EXPECT_NE(later.instance, nullptr) << later.error;
}

// The settings elements, the tree settings, the template lists and the
// shape and button objects travel with the report.
TEST(DefinitionImage, SettingsRecordsRoundTrip) {
    const std::u16string head = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n" + kOneColumnTable;
    // Each source covers another set of records, so a failure points to the elements it holds. The
    // source with export.pdf alone has no XML templates, which tests the export records without
    // any list behind them.
    const std::u16string sources[] = {
        head + u"htmltable(border=\"2\" cellPadding=\"3\" generateCSS=\"yes\" width=\"500\" "
               u"styleSheet=\"td ~{ color: ~\"red~\" ~}\")\n"
               u"htmlgen(browser=\"Firefox\" clientEvents=\"no\" commonJSFile=\"js/common.js\" pageSize=\"25\" "
               u"pagingMethod=2 resourceBase=\"/res\" selfLink=\"page.html\" selfLinkArgs=\"k='a' | j='b'\" "
               u"tabIndexBase=\"10\")\n"
               u"xhtmlgen(browser=\"IE\") cssgen(publishPath=\"/pub/css\" sessionSpecific=\"yes\")\n"
               u"xmlgen(publishPath=\"/pub/xml\" inline=\"yes\") xsltgen(resourceBase=\"/r/xsl\")\n"
               u"jsgen(publishPath=\"/pub/js\")\n",
        head + u"export.xml(useTemplate=\"second\" headGroups=\"0\" includewhitespace=\"1\" metadatatype=2 "
               u"savemetadata=1 template=(name=\"first\" comment=\"c ~\"1~\"\" encoding=\"UTF-8\" "
               u"internalsubset=\"<!ENTITY a 'b'>\" publicid=\"-//P\" systemid=\"s.dtd\" xml=\"<r/>\" options=\"o\") "
               u"template=(name=\"second\" xml=\"<s/>\"))\n"
               u"import.xml(useTemplate=\"first\" trace=yes tracefile=\"/tmp/trace ~~ log.txt\")\n"
               u"export.pdf(method=1 distill.customPostScript=\"1\" xslfop.print=\"1\")\n"
               u"export.xhtml(useTemplate=\"x1\" template=(name=\"x1\" comment=\"xc\" xhtml=\"<p/>\") "
               u"template=(name=\"x2\"))\n",
        head + u"export.pdf(method=1)\n",
        // Every attribute of the line, rectangle, round rectangle and button.
        u"release 10;\nlorvantine(units=1)\nheader(height=40)\ndetail(height=20)\n" + kOneColumnTable +
            u"line(band=header name=rule pointer=\"HyperLink!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 "
            u"hidesnaked=1 slideleft=yes slideup=directlyabove background.mode=\"1\" background.color=\"255\" "
            u"pen.style=\"2\" pen.width=\"3\" pen.color=\"65280\" x1=\"100\" y1=\"50\" x2=\"20\" y2=\"10\")\n"
            u"rectangle(band=header name=box visible=\"if(1=1,1,0)\" background.mode=\"2\" "
            u"background.color=\"16777215\" brush.hatch=\"6\" brush.color=\"255\" pen.style=\"0\" pen.width=\"1\" "
            u"pen.color=\"0\" x=\"5\" y=\"6\" height=\"30\" width=\"40\")\n"
            u"roundrectangle(band=detail name=pill brush.hatch=\"6\" x=\"5\" y=\"6\" height=\"30\" width=\"40\" "
            u"ellipseheight=\"8\" ellipsewidth=\"9\")\n"
            u"button(band=header name=go font.face=\"Arial\" font.height=\"-8\" background.mode=\"2\" "
            u"filename=\"go.bmp\" action=\"4\" vtextalign=\"1\" htextalign=\"2\" x=\"10\" y=\"2\" height=\"20\" "
            u"width=\"60\" color=\"255\" text=\"&Next\" transparentcolor=\"16777215\" rotation=\"90\" page=\"2\" "
            u"border=\"6\" defaultpicture=yes suppresseventprocessing=yes enabled=no accessibledescription=\"next\" "
            u"accessiblename=\"Next\" accessiblerole=43)\n",
        u"release 10;\nlorvantine(units=1 processing=8)\nheader(height=20) detail(height=20) footer(height=0)\n"
        u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
        u"group(level=1 header.height=20 trailer.height=0 by=(\"a\"))\n"
        u"group(level=2 header.height=24 trailer.height=0 by=(\"b\"))\n"
        u"tree(type=1 showconnectlines=yes indent=64 showtreenodeicon=yes defaultexpandtolevel=2 "
        u"stateiconalignmode=1 selectnodebymouse=yes\n"
        u"level=(treenodeiconname=\"open.bmp\" collapsedtreenodeIconname=\"closed.bmp\")\n"
        u"level=(collapsedtreenodeicontranscolor=\"16777215\"))\n",
    };
    for (const std::u16string& source : sources) {
        Compiled compiled(source);
        ASSERT_TRUE(compiled.ok()) << compiled.Error();
        // The answers are taken once, before any image is written, and serve as the measure for
        // both byte orders.
        auto before = DescribeEveryAttribute(compiled.instance);
        for (bool big : {false, true}) {
            std::string error;
            std::vector<uint8_t> image = WriteDefinitionImage(compiled.instance, big, &error);
            ASSERT_FALSE(image.empty()) << error;
            Loaded loaded(image);
            ASSERT_NE(loaded.instance, nullptr) << loaded.error;
            EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded.instance)), text16::ToUtf8(compiled.Syntax()));
            // The source may leave out what is at its default, so every attribute is asked for as
            // well. The result is empty when all answers agree, and otherwise shows the first that
            // differs.
            EXPECT_EQ(text16::ToUtf8(FirstDifferentAnswer(before, DescribeEveryAttribute(loaded.instance))), "");
        }
    }
}

// The export chain's blocks are checked like every other record; a refused
// image makes no template list.
TEST(DefinitionImage, DamagedTemplateChainsAreRefused) {
    Compiled compiled(u"release 10;\nlorvantine(units=1)\ndetail(height=20)\n" + kOneColumnTable +
                      u"export.xml(template=(name=\"a\" xml=\"<r/>\") template=(name=\"b\"))\n"
                      u"export.xhtml(template=(name=\"x\"))\n");
    ASSERT_TRUE(compiled.ok()) << compiled.Error();
    std::vector<uint8_t> good = WriteDefinitionImage(compiled.instance);
    ASSERT_FALSE(good.empty());
    using Blocks_ = std::vector<std::vector<uint8_t>>;
    // The instance record refers to the XML export record at offset 868. That record leads to the
    // PDF block at offset 0 and to its first template at offset 20, and the damages below start
    // from there.
    auto xml = [](Blocks_& b) -> std::vector<uint8_t>& { return b[Field32(b[0], 868) - 1]; };
    const Damage damages[] = {
        {"PDF block that does not point back", [&](Blocks_& b) { SetField32(b[Field32(xml(b), 0) - 1], 4, 0); }},
        {"export chain without its PDF block", [&](Blocks_& b) { SetField32(xml(b), 0, 0); }},
        {"template that is its own next", [&](Blocks_& b) {
             // A template record holds the next one at offset 0. Pointing it at itself makes a
             // list without an end.
             uint32_t first = Field32(xml(b), 20);
             SetField32(b[first - 1], 0, first);
         }},
        {"second template pointing back elsewhere", [&](Blocks_& b) {
             // The back link at offset 4 should name the template before. Here the second names
             // itself, so going forward still works and only checking the link against the way
             // taken shows the damage.
             uint32_t second = Field32(b[Field32(xml(b), 20) - 1], 0);
             SetField32(b[second - 1], 4, second);
         }},
        {"template text read as a template", [&](Blocks_& b) {
             // Offset 8 refers to a text. It gets the number of the template itself, a block that
             // exists and has already been read as something else.
             uint32_t first = Field32(xml(b), 20);
             SetField32(b[first - 1], 8, first);
         }},
    };
    for (const Damage& d : damages) {
        auto blocks = Blocks(good);
        d.apply(blocks);
        Loaded loaded(Image(blocks));
        EXPECT_EQ(loaded.instance, nullptr) << d.name;
    }
}

// Every 16- and 32-bit position of every block set to values a damaged
// image holds (null, the first block, the last block, a count far past any
// block): each image is refused or loads to a report that writes its source.
// Fields that each hold a value they may hold can still make a report the
// compiler would refuse: such an image is refused with the reason, never
// loaded as a report whose source does not compile.
TEST(DefinitionImage, WhatTheCompilerRefusesIsRefused) {
    const std::vector<uint8_t> good = SalaryImage();
    // Writes the low byte first, as the image is little-endian: 99 becomes 63 00 in hexadecimal.
    // Only two bytes may change, or the field behind it would be damaged too.
    auto set16 = [](std::vector<uint8_t>& block, uint32_t offset, uint16_t v) {
        block[offset] = uint8_t(v);
        block[offset + 1] = uint8_t(v >> 8);
    };
    // Each case changes one field of the instance record to a value that is legal in itself: 0 is
    // a valid "none" for a reference, and the others are ordinary numbers. The refusal therefore
    // has to come from looking at the report as a whole.
    const struct {
        const char* what;
        uint32_t offset;  // in the instance record (the first block)
        int bits;
        uint32_t value;
        const char* error;
    } cases[] = {
        {"no table", 28, 32, 0, "the report has no table"},
        {"no header band", 32, 32, 0, "a header, detail, footer or summary band is missing"},
        {"no footer band", 36, 32, 0, "a header, detail, footer or summary band is missing"},
        {"no summary band", 44, 32, 0, "a header, detail, footer or summary band is missing"},
        {"units past their range", 104, 16, 9, "the report's source does not compile: Line 2"},
        {"no such presentation style", 106, 16, 99, "the report's source does not compile: Line 2"},
    };
    Loaded intact(good);
    ASSERT_NE(intact.instance, nullptr) << intact.error;
    for (const auto& c : cases) {
        auto blocks = Blocks(good);
        if (c.bits == 32) {
            SetField32(blocks[0], c.offset, c.value);
        } else {
            set16(blocks[0], c.offset, uint16_t(c.value));
        }
        Loaded loaded(Image(blocks));
        EXPECT_EQ(loaded.instance, nullptr) << c.what;
        // The message has to start with the expected text. What follows may vary, such as the
        // column of a syntax error, so the whole is not compared.
        EXPECT_EQ(loaded.error.find(c.error), 0u) << c.what << ": " << loaded.error;
    }
}

TEST(DefinitionImage, EveryFieldDamagedLoadsOrIsRefused) {
    std::vector<uint8_t> good = SalaryImage();
    auto blocks = Blocks(good);
    // Blocks are numbered from 1, so their count is also the number of the last block.
    const auto n = uint32_t(blocks.size());
    int loadedCount = 0;
    for (uint32_t b = 0; b < n; ++b) {
        // Steps of two bytes put a 32-bit write on each even offset, so both halves of every field
        // are reached. The loop stops where four bytes no longer fit; a block shorter than that is
        // passed over.
        for (uint32_t at = 0; at + 4 <= blocks[b].size(); at += 2) {
            // 0x7FFF7FFF has 32767 in both halves, so it is a large positive number whether the
            // field is read as 16 or as 32 bits.
            for (uint32_t value : {0u, 1u, n, 0x7FFF7FFFu}) {
                auto damaged = blocks;
                SetField32(damaged[b], at, value);
                Loaded loaded(Image(damaged));
                if (loaded.instance != nullptr) {
                    ++loadedCount;
                    // Loading is allowed, as many fields may hold other values, but the report
                    // must then be sound enough to write its whole source without failing.
                    EXPECT_FALSE(WriteReportSyntax(loaded.instance).empty());
                }
            }
        }
    }
    // At least one damaged image has to load. Without this, a reader that refused everything would
    // pass the test without its loaded reports ever being checked.
    EXPECT_GT(loadedCount, 0);
}

}  // namespace

// The group box, ellipse, bitmap, table blob and ink picture elements:
// parse failures, the written syntax as a fixed point with every attribute
// set, the definition image, and the Describe and Modify rules of each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "definition/definition_image.h"
#include "data/table_data.h"
#include "definition/describe_every.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/gob_factory.h"
#include "objects/groupbox.h"
#include "objects_fixture.h"
#include "platform/shr/files.h"
#include "platform/shr/services.h"
#include "platform/shr/settings.h"
#include "temp_folder.h"

namespace {

// A table with a blob column (2) beside a key and a text column.
std::u16string BlobReport(const std::string& objects) {
    // The report has both a header and a detail band because the elements under test name one or
    // the other. The objects come after the table, so an id=2 in them refers to the blob column
    // declared there. Several objects may be passed, separated by line breaks.
    std::string s = "release 10;\nlorvantine(units=1)\nheader(height=20)\ndetail(height=40)\n";
    s += "table(column=(type=long key=yes name=id dbname=\"pics.id\")\n"
         " column=(type=blob name=pic dbname=\"pics.pic\")\n"
         " column=(type=char(10) name=label dbname=\"pics.label\")\n"
         " retrieve=\"SELECT id, pic, label FROM pics\" update=\"pics\")\n";
    return text16::FromUtf8(s + objects + "\n");
}

// The text holds an escaped quote pair, which Describe answers as Caption "q". The righttoleft=1
// is turned off again by a later Modify test.
const char* const kFullGroupBox =
    "groupbox(band=header name=gb pointer=\"Arrow!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "righttoleft=1 slideleft=yes slideup=allabove font.face=\"Arial\" font.height=\"-10\" font.weight=\"700\" "
    "background.mode=\"2\" background.color=\"255\" color=\"65280\" border=\"2\" x=\"5\" y=\"6\" height=\"30\" "
    "width=\"40\" text=\"Caption ~\"q~\"\" accessibledescription=\"d\" accessiblename=\"n\" accessiblerole=9)";
// There is no border here: an ellipse refuses that attribute when it is parsed.
const char* const kFullEllipse =
    "ellipse(band=header name=ov pointer=\"Cross!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "slideleft=yes slideup=directlyabove background.mode=\"1\" background.color=\"255\" brush.hatch=\"6\" "
    "brush.color=\"255\" pen.style=\"2\" pen.width=\"3\" pen.color=\"65280\" x=\"1\" y=\"2\" height=\"3\" "
    "width=\"4\")";
// No test creates pictures/logo.png, since a bitmap compiles without its file being there.
const char* const kFullBitmap =
    "bitmap(band=header name=bm pointer=\"Arrow!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "slideleft=yes slideup=allabove filename=\"pictures/logo.png\" x=\"1\" y=\"2\" height=\"3\" width=\"4\" "
    "stretch=\"1\" border=\"2\" invert=\"1\" rotation=\"90\" page=\"2\" transparentcolor=\"16777215\" "
    "html.link=\"http://x/\" html.linktarget=\"_blank\" html.appendedhtml=\"<b>\" accessibledescription=\"d\" "
    "accessiblename=\"n\" accessiblerole=4)";
// The id must name the blob column, which is 2. The doubled quotes in the key clause are SQL for
// one quote and have to survive as they are. Either template or oleclass would be enough; both are
// given so that both get written.
const char* const kFullTableBlob =
    "tableblob(band=detail name=tb pointer=\"Arrow!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "slideleft=yes slideup=allabove id=2 x=\"1\" y=\"2\" height=\"30\" width=\"40\" border=\"1\" table=\"pics\" "
    "keyclause=\"id = :id and kind = 'a''b'\" template=\"doc.tpl\" oleclass=\"Word.Document\" "
    "clientname=\"Picture ~\"1~\"\" accessibledescription=\"d\" accessiblename=\"n\" accessiblerole=3)";
// Several values are the opposite of what an ink picture gets when they are left out: four
// switches are no where the default is yes, and the eraser width is 300 where it is 212. A value
// lost on the way would come back as the default and be seen.
const char* const kFullInkPic =
    "inkpic(band=detail name=ink pointer=\"Cross!\" tag=\"t\" visible=\"1\" moveable=1 resizeable=1 hidesnaked=1 "
    "slideleft=yes slideup=allabove id=2 x=\"1\" y=\"2\" height=\"30\" width=\"40\" border=\"1\" table=\"pics\" "
    "keyclause=\"id = :#1\" backimage=\"label\" inkpic.autoerase=yes inkpic.backcolor=255 "
    "inkpic.dynamicrendering=no inkpic.highcontrastink=no inkpic.inkenabled=no enabled=no ink.antialiased=yes "
    "ink.ignorepressure=yes inkpic.collectionmode=1 inkpic.editmode=2 inkpic.eraserwidth=300 inkpic.erasermode=1 "
    "inkpic.marginx=5 inkpic.marginy=6 inkpic.picturesizemode=3 ink.color=65280 ink.height=7 ink.width=8 "
    "ink.pentip=1 ink.transparency=128 accessibledescription=\"d\" accessiblename=\"n\" accessiblerole=2)";

// The written syntax of the first object of the band, "" when the report
// does not compile.
std::string WriteFirst(const std::string& element, bool detail) {
    Compiled report(BlobReport(element));
    EXPECT_TRUE(report.ok()) << element << " " << report.Error();
    if (!report.ok()) return "";
    // Callers pass a single element, so the first object of its band is the one under test. The
    // flag has to match the band named in the element, or the wrong band is looked at.
    BandDefinition* band = detail ? report.instance->detailBand : report.instance->headerBands;
    std::unique_ptr<LXGob> gob(NewGobForDefinition(report.instance, band->firstGob));
    ObjectRequest request(report.instance);
    return gob != nullptr ? request.Write(gob.get()) : "";
}

TEST(DecorBlobSyntax, EveryAttributeIsAFixedPoint) {
    // The fragments prove that an attribute is written at all, because a fixed point alone would
    // also hold for a writer that drops it both times. Unquoted values end in a blank so that a
    // longer number does not match. The bitmap reads html.linktarget but is written as
    // html.linkTarget, so the reader has to take both spellings.
    struct Case {
        const char* element;
        bool detail;
        std::vector<const char*> written;
    } cases[] = {
        {kFullGroupBox, false,
         {"groupbox(", "righttoleft=1", "font.face=\"Arial\"", "background.color=\"255\"", "color=\"65280\"",
          "border=\"2\"", "text=\"Caption ~\"q~\"\"", "accessiblerole=9", "width=\"40\""}},
        {kFullEllipse, false,
         {"ellipse(", "pen.style=\"2\"", "brush.hatch=\"6\"", "background.mode=\"1\"", "height=\"3\""}},
        {kFullBitmap, false,
         {"bitmap(", "filename=\"pictures/logo.png\"", "stretch=\"1\"", "invert=\"1\"", "rotation=\"90\"",
          "page=\"2\"", "transparentcolor=\"16777215\"", "html.link=\"http://x/\"", "html.linkTarget=\"_blank\"",
          "html.appendedhtml=\"<b>\"", "accessiblerole=4"}},
        {kFullTableBlob, true,
         {"tableblob(", "id=2 ", "table=\"pics\"", "keyclause=\"id = :id and kind = 'a''b'\"", "template=\"doc.tpl\"",
          "oleclass=\"Word.Document\"", "clientname=\"Picture ~\"1~\"\"", "accessiblerole=3"}},
        {kFullInkPic, true,
         {"inkpic(", "id=2 ", "keyclause=\"id = :#1\"", "backimage=\"label\"", "inkpic.autoerase=yes ",
          "inkpic.backcolor=255 ", "inkpic.dynamicrendering=no ", "inkpic.highcontrastink=no ",
          "inkpic.inkenabled=no ", "enabled=no ", "ink.antialiased=yes ", "ink.ignorepressure=yes ",
          "inkpic.collectionmode=1 ", "inkpic.editmode=2 ", "inkpic.eraserwidth=300 ", "inkpic.erasermode=1 ",
          "inkpic.marginx=5 ", "inkpic.marginy=6 ", "inkpic.picturesizemode=3 ", "ink.color=65280 ",
          "ink.height=7 ", "ink.width=8 ", "ink.pentip=1 ", "ink.transparency=128 ", "accessiblerole=2"}},
    };
    for (const Case& c : cases) {
        // Names the element in each failure of this pass, including those from the checks on the
        // whole report.
        SCOPED_TRACE(c.element);
        std::string first = WriteFirst(c.element, c.detail);
        for (const char* part : c.written) EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
        // If the written text no longer compiles, the second call returns "" and this comparison
        // fails as well.
        EXPECT_EQ(WriteFirst(first, c.detail), first);

        // The whole report too, and the compiled copy answers alike.
        Compiled one(BlobReport(c.element));
        ASSERT_TRUE(one.ok()) << one.Error();
        Compiled two(one.Syntax());
        ASSERT_TRUE(two.ok()) << two.Error();
        EXPECT_EQ(text16::ToUtf8(two.Syntax()), text16::ToUtf8(one.Syntax()));
        // The result is "" when the two lists of answers agree. This compares what Describe says
        // rather than what is written, and the two differ: a bitmap's stretch, for one, is written
        // but not answered.
        EXPECT_EQ(text16::ToUtf8(FirstDifferentAnswer(DescribeEveryAttribute(one.instance),
                                                      DescribeEveryAttribute(two.instance))),
                  "");
    }
}

TEST(DecorBlobSyntax, DefinitionImageKeepsEveryKind) {
    // The two blob kinds take turns because both are bound to column 2, and a column points to one
    // object. The other three kinds sit in the header band and are the same in both passes.
    for (const char* last : {kFullTableBlob, kFullInkPic}) {
        std::string source = std::string(kFullGroupBox) + "\n" + kFullEllipse + "\n" + kFullBitmap + "\n" + last;
        Compiled first(BlobReport(source));
        ASSERT_TRUE(first.ok()) << first.Error();
        // Taken once from the compiled report and used for both image forms, so each loaded copy
        // is measured against the source and not against the other copy.
        auto before = DescribeEveryAttribute(first.instance);
        for (bool big : {false, true}) {
            std::string why;
            std::vector<uint8_t> image = WriteDefinitionImage(first.instance, big, &why);
            ASSERT_FALSE(image.empty()) << why;
            LXInstance* loaded = ReadDefinitionImage(image.data(), image.size(), nullptr, &why);
            ASSERT_NE(loaded, nullptr) << why;
            EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded)), text16::ToUtf8(first.Syntax()));
            EXPECT_EQ(text16::ToUtf8(FirstDifferentAnswer(before, DescribeEveryAttribute(loaded))), "");
            // The blob object is its column's object again.
            EXPECT_EQ(loaded->tableData->columns[2].object, loaded->detailBand->firstGob);
            lxDestroyInstance(loaded);
        }
    }
}

// Gives each test a settings file of its own whose PictureFolders names just the allowed folder.
// The other folder holds a file that exists but lies outside the setting. The environment variable
// belongs to the whole process, so it has to be put back afterwards.
class PictureFolders : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        // Kept apart from the value, so that a variable that was set but empty is not mistaken for
        // one that was not set. The value is copied because a later setenv may invalidate the
        // pointer from getenv.
        hadOld_ = old != nullptr;
        if (old) oldValue_ = old;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvpictures"));
        // Without this stop an empty name would turn the paths below into /allowed and /other at
        // the root.
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(std::system(("mkdir -p " + dir_ + "/allowed " + dir_ + "/other").c_str()), 0);
        // The content is no real picture; these tests need only the name to exist. Each stream is
        // a temporary that closes at the end of its statement, so the files are complete before
        // the settings are read.
        std::ofstream(dir_ + "/allowed/a.png") << "x";
        std::ofstream(dir_ + "/other/b.png") << "x";
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << dir_ << "/allowed\n";
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        // Has to come last: the settings file must be written and the variable must point to it
        // before the reload can find the folder.
        shSettingsReload();
    }
    void TearDown() override {
        if (hadOld_) {
            setenv("LORVANTINE_INI", oldValue_.c_str(), 1);
        } else {
            unsetenv("LORVANTINE_INI");
        }
        // The variable is restored before this reload, so the next test starts with the settings
        // that were in force before, and the folder goes only once they no longer refer to it.
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
    }
    std::string dir_;
    bool hadOld_ = false;
    std::string oldValue_;
};

TEST_F(PictureFolders, ParseFailures) {
    // The four values every element here needs. Cases that test a missing one spell out the rest
    // by hand instead.
    const std::string place = " x=\"1\" y=\"2\" height=\"3\" width=\"4\"";
    // All that a table blob and an ink picture have in common. A table blob still needs a
    // clientname and one of oleclass and template, and an ink picture still needs a backimage.
    const std::string blob = " id=2 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" keyclause=\"id = :id\"";
    // The ids follow the columns of the report: 2 is the blob and is taken, 1 is a long and 3 a
    // text column and are refused, and 9 does not exist. For file names the line runs between a
    // plain path, which compiles even when it leaves the folders through .., and a URL or a device
    // or process path, which is refused. A key clause may compare a column with an argument but
    // not add a statement or an always-true condition.
    struct Case {
        std::string element;
        bool ok;
    } cases[] = {
        {"groupbox(band=header" + place + ")", true},
        {"groupbox(band=header x=\"1\" y=\"2\" height=\"3\")", false},  // no width
        {"groupbox(band=header" + place + " type=groupbox)", false},
        {"ellipse(band=header" + place + ")", true},
        {"oval(band=header" + place + ")", true},
        {"ellipse(band=header x=\"1\" height=\"3\" width=\"4\")", false},  // no y
        {"ellipse(band=header" + place + " border=\"1\")", false},          // not an ellipse attribute
        {"bitmap(band=header" + place + " filename=\"" + dir_ + "/allowed/a.png\")", true},
        {"bitmap(band=header" + place + " filename=\"" + dir_ + "/allowed/later.png\")", true},  // not there yet
        {"bitmap(band=header" + place + " filename=\"label + '.png'\")", true},  // checked when painted
        // A file outside the picture folders compiles as a missing one does
        // (it draws its empty frame): the report tells nothing of it.
        {"bitmap(band=header" + place + " filename=\"" + dir_ + "/other/b.png\")", true},
        {"bitmap(band=header" + place + " filename=\"" + dir_ + "/allowed/../other/b.png\")", true},
        {"bitmap(band=header" + place + " filename=\"http://example.com/a.png\")", false},
        {"bitmap(band=header" + place + " filename=\"/dev/zero\")", false},
        {"bitmap(band=header" + place + " filename=\"/proc/self/environ\")", false},
        {"bitmap(band=header x=\"1\" y=\"2\" height=\"3\")", false},
        {"tableblob(band=detail" + blob + " clientname=\"c\" oleclass=\"Cls\")", true},
        {"tableblob(band=detail" + blob + " clientname=\"c\" template=\"t.doc\")", true},
        {"tableblob(band=detail" + blob + " clientname=\"c\")", false},  // neither oleclass nor template
        {"tableblob(band=detail" + blob + " oleclass=\"Cls\")", false},  // no clientname
        {"tableblob(band=detail id=2 x=\"1\" y=\"2\" height=\"3\" width=\"4\" keyclause=\"id = :id\" "
         "clientname=\"c\" oleclass=\"Cls\")",
         false},  // no table
        {"tableblob(band=detail id=3 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" keyclause=\"id = :id\" "
         "clientname=\"c\" oleclass=\"Cls\")",
         false},  // a text column
        {"tableblob(band=detail id=9 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" keyclause=\"id = :id\" "
         "clientname=\"c\" oleclass=\"Cls\")",
         false},  // no such column
        {"tableblob(band=detail id=2 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" "
         "keyclause=\"id = 1; drop table pics\" clientname=\"c\" oleclass=\"Cls\")",
         false},
        {"tableblob(band=detail id=2 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" "
         "keyclause=\"id = :id or 1 = 1\" clientname=\"c\" oleclass=\"Cls\")",
         false},
        {"inkpic(band=detail" + blob + " backimage=\"label\")", true},
        {"inkpic(band=detail" + blob + " backimage=\"label\" template=\"t\")", true},
        {"inkpic(band=detail" + blob + ")", false},  // no backimage
        {"inkpic(band=detail id=2 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" backimage=\"label\")",
         false},  // no keyclause
        {"inkpic(band=detail id=1 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" keyclause=\"id = :id\" "
         "backimage=\"label\")",
         false},  // a long column
        {"inkpic(band=detail" + blob + " backimage=\"label\" ink.fittocurve=yes)", false},
        {"inkpic(band=detail" + blob + " backimage=\"label\" keyclause=\"id = (select 1)\")", false},
    };
    for (const Case& c : cases) {
        Compiled report(BlobReport(c.element));
        EXPECT_EQ(report.ok(), c.ok) << c.element << " " << report.Error();
    }
}

// The diagnostic warnings sent while it lives.
struct Warnings : shDiagnosticService {
    std::vector<std::string> texts;
    // The service that was in place before, put back on destruction. Objects of this type must
    // therefore end in the reverse order of their creation.
    shService* previous;
    // The service is registered by its own address, so this object must stay where it is and
    // outlive the compile it listens to.
    Warnings() { previous = shSetService(shServiceDiagnostic, this); }
    ~Warnings() override { shSetService(shServiceDiagnostic, previous); }
    int32_t Active() override { return 1; }
    void ShowWarning(const char16_t*, const char16_t* text) override { texts.push_back(text16::ToUtf8(text)); }
};

// A picture no folder of the setting holds is taken with a warning naming
// the setting, the same whether a file of that name exists elsewhere or
// not at all; one the folders hold is taken without a word.
TEST_F(PictureFolders, APictureNoFolderHoldsIsTakenWithTheSameWarning) {
    const std::string place = " x=\"1\" y=\"2\" height=\"3\" width=\"4\"";
    // Compiles one bitmap and returns all its warnings joined together. An empty result means
    // there was none, and a second, unexpected warning would break the exact comparison.
    auto warning = [&](const std::string& file) {
        // Declared before the report, so it is already listening during the compile and is removed
        // only after the report is gone.
        Warnings warnings;
        Compiled report(BlobReport("bitmap(band=header" + place + " filename=\"" + file + "\")"));
        EXPECT_TRUE(report.ok()) << file << " " << report.Error();
        std::string all;
        for (const std::string& text : warnings.texts) all += text;
        return all;
    };
    EXPECT_EQ(warning(dir_ + "/allowed/a.png"), "");
    const std::string expected = "is no file in a folder of [Lorvantine] PictureFolders: it shows its empty frame";
    // The three files differ in why they are not found: the first exists outside the folders, the
    // second does not exist there, and the third is missing inside the allowed folder. The texts
    // may differ in the file name alone, or the report would reveal which files exist.
    for (const std::string& file : {dir_ + "/other/b.png", dir_ + "/other/none.png", dir_ + "/allowed/later.png"})
        EXPECT_EQ(warning(file), "the picture '" + file + "' " + expected);
}

// Describe and Modify of one object of a compiled report.
class OneObject {
public:
    // Takes the first object of the band, so the element passed should be the only one there, and
    // detail has to agree with the band it names.
    explicit OneObject(const std::string& element, bool detail = false) : report_(BlobReport(element)) {
        EXPECT_TRUE(report_.ok()) << report_.Error();
        if (!report_.ok()) return;
        BandDefinition* band = detail ? report_.instance->detailBand : report_.instance->headerBands;
        gob_.reset(NewGobForDefinition(report_.instance, band->firstGob));
        request_ = std::make_unique<ObjectRequest>(report_.instance);
    }
    std::string Describe(const char16_t* name) { return request_->Describe(gob_.get(), name); }
    // Returns 0 when the value was taken and 1 when it was refused.
    int Modify(const char16_t* name, const char16_t* value) { return request_->Modify(gob_.get(), name, value); }
    std::string Write() { return request_->Write(gob_.get()); }
    LXGob* gob() { return gob_.get(); }

private:
    // Declared first and so destroyed last: the gob and the request both work on this report's
    // instance.
    Compiled report_;
    std::unique_ptr<LXGob> gob_;
    std::unique_ptr<ObjectRequest> request_;
};

TEST(DecorBlobRequests, GroupBoxAndEllipse) {
    OneObject box(kFullGroupBox);
    EXPECT_EQ(box.Describe(u"type"), "groupbox");
    EXPECT_EQ(box.Describe(u"righttoleft"), "1");
    EXPECT_EQ(box.Describe(u"text"), "Caption \"q\"");
    EXPECT_EQ(box.Describe(u"font.face"), "Arial");
    EXPECT_EQ(box.Modify(u"righttoleft", u"0"), 0);
    EXPECT_EQ(box.Describe(u"righttoleft"), "0");
    // Turned off, the attribute is still answered as 0 but is no longer written.
    EXPECT_EQ(box.Write().find("righttoleft"), std::string::npos);
    EXPECT_EQ(box.Modify(u"text", u"'New'"), 0);
    EXPECT_EQ(box.Describe(u"text"), "New");
    EXPECT_EQ(box.Modify(u"name", u"x"), 1);

    OneObject bare("groupbox(band=header x=\"1\" y=\"2\" height=\"3\" width=\"4\")");
    EXPECT_EQ(bare.Write().find("text="), std::string::npos);

    OneObject oval("oval(band=header x=\"1\" y=\"2\" height=\"3\" width=\"4\")");
    // An rfind from position 0 finds only a match at the very start, so this checks that an oval
    // is written as an ellipse.
    EXPECT_EQ(oval.Write().rfind("ellipse(", 0), 0u);
    EXPECT_EQ(oval.Describe(u"type"), "ellipse");
    EXPECT_EQ(oval.Describe(u"border"), "!");
    // The name border is not answered for an ellipse, yet the getter shared by the gobs still has
    // to return a plain 0.
    EXPECT_EQ(oval.gob()->GetBorder(), 0);
    // The number may come as a quoted text: '5' is stored and answered as 5.
    EXPECT_EQ(oval.Modify(u"pen.width", u"'5'"), 0);
    EXPECT_EQ(oval.Describe(u"pen.width"), "5");
}

TEST(DecorBlobRequests, Bitmap) {
    OneObject bitmap(kFullBitmap);
    EXPECT_EQ(bitmap.Describe(u"stretch"), "!");  // written, not answered
    EXPECT_EQ(bitmap.Describe(u"attributes").find("stretch"), std::string::npos);
    EXPECT_EQ(bitmap.Describe(u"filename"), "pictures/logo.png");
    EXPECT_EQ(bitmap.Describe(u"html.linktarget"), "_blank");
    EXPECT_EQ(bitmap.Modify(u"filename", u"'other.png'"), 0);
    EXPECT_EQ(bitmap.Describe(u"filename"), "other.png");
    // A URL or a device is refused and the old name stays.
    EXPECT_EQ(bitmap.Modify(u"filename", u"'http://example.com/x.png'"), 1);
    EXPECT_EQ(bitmap.Modify(u"filename", u"'/dev/zero'"), 1);
    // This is the name from the accepted Modify, so neither refusal above replaced or cleared it.
    EXPECT_EQ(bitmap.Describe(u"filename"), "other.png");
    EXPECT_EQ(bitmap.Modify(u"type", u"x"), 1);
}

TEST(DecorBlobRequests, TableBlobAndInkPicture) {
    OneObject blob(kFullTableBlob, true);
    EXPECT_EQ(blob.Describe(u"type"), "tableblob");
    EXPECT_EQ(blob.Describe(u"id"), "2");
    // The doubled quotes come back as they were written, since the clause is kept as SQL text and
    // not as a resolved string.
    EXPECT_EQ(blob.Describe(u"keyclause"), "id = :id and kind = 'a''b'");
    EXPECT_EQ(blob.Describe(u"oleclass"), "Word.Document");
    // An argument may be given by number as well as by name, in Modify as in the parsed element.
    EXPECT_EQ(blob.Modify(u"keyclause", u"'id = :#1'"), 0);
    EXPECT_EQ(blob.Describe(u"keyclause"), "id = :#1");
    // A key clause that would add SQL is refused; the old one stays.
    EXPECT_EQ(blob.Modify(u"keyclause", u"'id = :id; delete from pics'"), 1);
    // Needs no semicolon to be refused: a select inside the clause is enough, because it would
    // read other rows than the key names.
    EXPECT_EQ(blob.Modify(u"keyclause", u"'id in (select id from pics)'"), 1);
    EXPECT_EQ(blob.Describe(u"keyclause"), "id = :#1");
    for (const char16_t* name : {u"id", u"name", u"band", u"type"}) EXPECT_EQ(blob.Modify(name, u"3"), 1);

    // Only what an ink picture cannot do without, plus a template, so the text written below shows
    // the defaults.
    OneObject plain("inkpic(band=detail id=2 x=\"1\" y=\"2\" height=\"3\" width=\"4\" table=\"pics\" "
                    "keyclause=\"id = :id\" backimage=\"label\" template=\"t.bmp\")",
                    true);
    std::string written = plain.Write();
    for (const char* part : {"inkpic.dynamicrendering=yes ", "inkpic.highcontrastink=yes ", "inkpic.inkenabled=yes ",
                             "enabled=yes ", "inkpic.eraserwidth=212 "})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    // The template is accepted by the parser but not kept: it is neither written nor answered.
    EXPECT_EQ(written.find("template"), std::string::npos);
    EXPECT_EQ(plain.Describe(u"ink.fittocurve"), "!");
    EXPECT_EQ(plain.Describe(u"template"), "!");
    EXPECT_EQ(plain.Describe(u"enabled"), "yes");
    EXPECT_EQ(plain.Modify(u"enabled", u"no"), 0);
    EXPECT_EQ(plain.Describe(u"enabled"), "no");
    EXPECT_EQ(plain.Modify(u"ink.pentip", u"65537"), 0);  // the low 16 bits
    // 65537 is 65536 + 1, so cutting it to 16 bits leaves 1. The value is taken and shortened, not
    // refused.
    EXPECT_EQ(plain.Describe(u"ink.pentip"), "1");
    EXPECT_EQ(plain.Modify(u"ink.color", u"x"), 1);
    EXPECT_EQ(plain.Modify(u"pointer", u"'Cross!'"), 0);
    // Only looks for the name inside the answer, so the test does not depend on what else the
    // answer holds.
    EXPECT_NE(plain.Describe(u"pointer").find("Cross!"), std::string::npos);
    EXPECT_EQ(plain.Modify(u"ink.rasteroperation", u"1"), 1);
}

}  // namespace

// The column object through the definition image: every edit style with
// its settings loads back with the same answers in either byte order, the
// ink settings travel with the ink edit style only, and a masked edit with
// both spin control and calendar loads back with the spin control alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/definition_image.h"
#include "definition/request_text.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects_fixture.h"

namespace {

struct Loaded {
    explicit Loaded(const std::vector<uint8_t>& image) {
        instance = ReadDefinitionImage(image.data(), image.size(), nullptr, &error);
    }
    ~Loaded() {
        if (instance != nullptr) lxDestroyInstance(instance);
    }
    LXInstance* instance = nullptr;
    std::string error;
};

const char* const kColumns =
    "column(band=detail name=c_edit id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" edit.format=\"@@~\"\" "
    "edit.focusrectangle=no edit.case=lower edit.limit=20 edit.imemode=2 tabsequence=3 accelerator=\"e\" "
    "ink.color=9)\n"
    "column(band=detail name=c_ddlb id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" ddlb.sorted=yes ddlb.limit=5)\n"
    "column(band=detail name=c_ddlx id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" ddlx.name=d ddlx.datacolumn=id "
    "ddlx.displaycolumn=name ddlx.lines=4 ddlx.percentwidth=120)\n"
    "column(band=detail name=c_cb id=1 x=\"1\" y=\"2\" height=\"16\" width=\"80\" checkbox.text=\"T\" "
    "checkbox.on=\"1\" checkbox.off=\"0\" checkbox.other=\"2\")\n"
    "column(band=detail name=c_rb id=1 x=\"1\" y=\"2\" height=\"16\" width=\"80\" radiobuttons.columns=2)\n"
    "column(band=detail name=c_em id=3 x=\"1\" y=\"2\" height=\"16\" width=\"80\" editmask.mask=\"##0\" "
    "editmask.ddcalendar=yes editmask.ddcal_backcolor=5 editmask.spin=yes editmask.spinrange=\"1~~9\")\n"
    "column(band=detail name=c_ie id=2 x=\"1\" y=\"2\" height=\"16\" width=\"80\" inkedit.factoid=\"f\" "
    "inkedit.zoomfactor=2 inkedit.recognitiontimer=700 ink.color=7 ink.pentip=3 ink.fittocurve=yes)\n";

const char16_t* const kRequests[] = {
    u"c_edit.edit.style c_edit.edit.format c_edit.edit.focusrectangle c_edit.edit.case c_edit.edit.limit "
    u"c_edit.edit.imemode c_edit.tabsequence c_edit.accelerator c_edit.id",
    u"c_ddlb.edit.style c_ddlb.ddlb.sorted c_ddlb.ddlb.limit",
    u"c_ddlx.edit.style c_ddlx.ddlx.name c_ddlx.ddlx.datacolumn c_ddlx.ddlx.displaycolumn c_ddlx.ddlx.lines "
    u"c_ddlx.ddlx.percentwidth",
    u"c_cb.edit.style c_cb.checkbox.text c_cb.checkbox.on c_cb.checkbox.off c_cb.checkbox.other",
    u"c_rb.edit.style c_rb.radiobuttons.columns",
    u"c_em.edit.style c_em.editmask.mask c_em.editmask.spin c_em.editmask.spinrange",
    u"c_ie.edit.style c_ie.inkedit.factoid c_ie.inkedit.zoomfactor c_ie.inkedit.recognitiontimer "
    u"c_ie.ink.color c_ie.ink.pentip c_ie.ink.fittocurve",
};

TEST(ColumnImage, EveryStyleLoadsBackInEitherByteOrder) {
    Compiled report(ObjectsReport(kColumns));
    ASSERT_TRUE(report.ok()) << report.Error();
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string error;
        std::vector<uint8_t> image = WriteDefinitionImage(report.instance, bigEndian, &error);
        ASSERT_FALSE(image.empty()) << error;
        Loaded loaded(image);
        ASSERT_NE(loaded.instance, nullptr) << loaded.error;
        for (const char16_t* request : kRequests) {
            EXPECT_EQ(Describe(loaded.instance, request), Describe(report.instance, request))
                << text16::ToUtf8(request);
        }
        // The ink settings of a column that is no ink edit stay behind; the
        // masked edit keeps its spin control and loses its calendar.
        EXPECT_EQ(Describe(report.instance, u"c_edit.ink.color"), "9");
        EXPECT_EQ(Describe(loaded.instance, u"c_edit.ink.color"), "?");
        EXPECT_EQ(Describe(report.instance, u"c_em.editmask.ddcalendar"), "yes");
        EXPECT_EQ(Describe(loaded.instance, u"c_em.editmask.ddcalendar c_em.editmask.ddcal_backcolor"), "no\n?");
    }
}

}  // namespace

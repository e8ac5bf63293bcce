// The sparse list: the objects whose repeated values a report leaves out,
// resolved from the list's names and numbers when the report is prepared,
// again when the list changes, and without an object that was destroyed.
#include "inline_report.h"

#include "definition/describe_entry.h"
#include "definition/elements.h"
#include "objects/gob.h"
#include "platform/shr/pool.h"

namespace {

constexpr const char16_t* kSparseSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(10) name=Region dbname=\"t.region\")\n"
    u" column=(type=char(10) name=city dbname=\"t.city\"))\n"
    u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"column(band=detail id=2 name=region_obj x=\"50\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"column(band=detail id=3 name=city_obj x=\"100\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"compute(band=detail name=tag expression=\"region + city\" x=\"150\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"sparse(names=\"REGION~t3~tnosuch~ttag~t0~t99\")\n";

class SparseListTest : public InlineReportTest {
protected:
    SparseListTest() : InlineReportTest(kSparseSource) {}
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int16_t i = 0; i < report->sparseColumnCount; ++i) {
            const GobDefinition* o = report->sparseObjects[i];
            out.push_back(o != nullptr && o->name != nullptr ? text16::ToUtf8(o->name) : "?");
        }
        return out;
    }
    void Modify(const char16_t* request) {
        char16_t* answer = ModifyInstance(report, request);
        EXPECT_TRUE(answer == nullptr || answer[0] == 0) << text16::ToUtf8(answer);
        if (answer != nullptr) shPoolFree(report->pool, answer);
    }
};

TEST_F(SparseListTest, NamesAndNumbersGiveTheirObjectsInOrder) {
    // A column name (any case) or number gives the column's object, another
    // name a detail object; 0, 99 and unknown names give nothing.
    EXPECT_EQ(Names(), (std::vector<std::string>{"region_obj", "city_obj", "tag"}));
    Modify(u"lorvantine.sparse='1~tcity'");
    EXPECT_EQ(Names(), (std::vector<std::string>{"id_obj", "city_obj"}));
    Modify(u"destroy city_obj");
    EXPECT_EQ(Names(), (std::vector<std::string>{"id_obj"}));
    Modify(u"lorvantine.sparse=''");
    EXPECT_TRUE(Names().empty());
}

}  // namespace

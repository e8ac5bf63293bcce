// XML export template items: the tree the template parsers make of the part
// of a template that repeats per row or per group. Literal pieces are
// copied; pieces bound to the report (a control named by an element's text
// or an attribute's value, an expression after "~t") write the report's
// value for the row. Also the XML forms of dates, times and column values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shr/datetime.h"

struct LXInstance;
struct GobDefinition;
struct AttrExpr;
class LXXML;
typedef struct _xmlNode xmlNode;

// Item type codes: the XML node types and the report-bound kinds.
enum : int {
    xmlItemElement = 1, xmlItemAttribute = 2, xmlItemCData = 4, xmlItemPI = 7, xmlItemComment = 8,
    xmlItemControl = 100, xmlItemControlAttribute = 101, xmlItemExprText = 102, xmlItemExprAttribute = 103,
    xmlItemExprCData = 104, xmlItemGroupDetail = 105,
};

// "yyyy-mm-dd"; "" for a null date.
std::u16string XmlDateText(const shDateTime& value);
// The date form without a time; else date, "T" (iso) or a blank, and
// hh:mm:ss with ".ffffff" when there are microseconds.
std::u16string XmlDateTimeText(const shDateTime& value, bool iso);
// hh:mm:ss with ".ffffff" when there are microseconds; "" without a time.
std::u16string XmlTimeText(const shDateTime& value);
// The XML text of an item of the primary buffer (0-based row, 1-based
// column) by the column's type: dates and date-times in their XML forms,
// numbers plainly with "." as decimal point, "" for null, blob, OLE and
// boolean items.
std::u16string XmlColumnValueText(LXInstance* instance, int column, int32_t row, bool iso);
// A row's blob (0-based row, 1-based column) as hexadecimal text, two
// uppercase digits per byte; "" for a blob of four bytes or fewer, a null
// one or no such item.
std::u16string XmlBlobHexText(LXInstance* instance, int column, int32_t row);
// The XML text of a control for a row by the object's kind.
std::u16string XmlControlValueText(LXInstance* instance, GobDefinition* control, int32_t row, bool iso);

// What one write of items shares.
struct XmlWriteRun {
    LXInstance* instance;
    LXXML* document;
    int32_t rowCount;
    // Streaming: the element whose completed children are spooled out.
    bool stream = false;
    // Dates and times in the XML Schema forms (a nested report's export
    // follows the enclosing one).
    bool isoValues = false;
    // A group level could not write its rows.
    bool failed = false;
};

class LXXMLItem {
public:
    virtual ~LXXMLItem() = default;
    virtual int GetType() const = 0;
    // The item's node for the row (0-based), not yet in the tree; null when
    // it makes none. A group detail item writes whole rows itself and
    // moves row past them.
    virtual xmlNode* Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) = 0;
    // The text written last (the xsi:nil rule reads it).
    virtual bool WroteEmptyText() const { return false; }
    // Whether writing the item writes rows of its own (a group level, or
    // an element holding one) and so moves the row on.
    virtual bool WritesRows() const { return false; }
};

using XmlItemList = std::vector<std::unique_ptr<LXXMLItem>>;

// A nested report object's XML for the row (0-based): the object's child
// report for that row, rendered by its own template (or its band template
// named after its dataobject), as a node of the run's document; an empty
// text node when the row has no child (xml_nested.cpp).
xmlNode* NestedReportXml(XmlWriteRun& run, GobDefinition* control, int32_t row);

class LXXMLElementItem : public LXXMLItem {
public:
    explicit LXXMLElementItem(std::u16string name) : name(std::move(name)) {}
    int GetType() const override { return xmlItemElement; }
    xmlNode* Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) override;
    bool WritesRows() const override;

    XmlItemList attributes;
    XmlItemList children;
    // In a group template's path to the group level: what follows the path
    // in this element, written into each copy once its group's rows are in.
    XmlItemList after;
    bool nillable = false;
    bool groupContent = false;  // receives the repeated content of a group template
    std::u16string name;

private:
    mutable int writesRows_ = -1;  // known once the tree is complete
};

// A literal attribute, processing instruction, CDATA section or comment.
class LXXMLLiteralItem : public LXXMLItem {
public:
    LXXMLLiteralItem(int type, std::u16string name, std::u16string value)
        : type_(type), name_(std::move(name)), value_(std::move(value)) {}
    int GetType() const override { return type_; }
    xmlNode* Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) override;

private:
    int type_;
    std::u16string name_, value_;
};

// A report control's value as a text node, or as an attribute (attribute
// name given).
class LXXMLLXControlItem : public LXXMLItem {
public:
    LXXMLLXControlItem(GobDefinition* control, bool iso, std::u16string attribute = {})
        : control_(control), iso_(iso), attribute_(std::move(attribute)) {}
    int GetType() const override { return attribute_.empty() ? xmlItemControl : xmlItemControlAttribute; }
    xmlNode* Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) override;
    bool WroteEmptyText() const override { return empty_; }

private:
    GobDefinition* control_;
    bool iso_;
    std::u16string attribute_;
    bool empty_ = false;
};

// An expression's value as a text node, an attribute or a CDATA section;
// an expression that does not compile writes its source text.
class LXXMLLXExprItem : public LXXMLItem {
public:
    LXXMLLXExprItem(LXInstance* instance, int type, std::u16string source, bool iso, std::u16string attribute = {});
    ~LXXMLLXExprItem() override;
    int GetType() const override { return type_; }
    xmlNode* Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) override;
    bool WroteEmptyText() const override { return empty_; }
    bool Compiled() const { return holder_ != nullptr; }
    // The value for a row (0-based).
    std::u16string Evaluate(int32_t row);

private:
    LXInstance* instance_;
    int type_;
    std::u16string source_;
    bool iso_;
    std::u16string attribute_;
    AttrExpr* holder_ = nullptr;
    bool empty_ = false;
};

// A group level: writes its element tree for this row and the following
// ones until a row that begins a group of the report's level <= level
// (0 for the report's first group).
class LXXMLGroupDetailItem : public LXXMLItem {
public:
    LXXMLGroupDetailItem(std::unique_ptr<LXXMLElementItem> element, int level)
        : element_(std::move(element)), level_(level) {}
    int GetType() const override { return xmlItemGroupDetail; }
    xmlNode* Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) override;
    bool WritesRows() const override { return true; }

private:
    std::unique_ptr<LXXMLElementItem> element_;
    int level_;
};

// Writes an item for the row and appends its node to parent; an element's
// children are written into it, then its attributes (with the values of
// the row it began at), then the xsi:nil rule. False when the document
// refused a node.
bool WriteXmlItem(XmlWriteRun& run, LXXMLItem& item, xmlNode* parent, int32_t& row);
// Writes items in order into parent. An item that follows one that wrote
// rows shows the last of those rows (what follows a group's rows is its
// trailer); row ends past every row written.
bool WriteXmlItems(XmlWriteRun& run, XmlItemList& items, xmlNode* parent, int32_t& row);
// The xsi:nil rule: "xsi:nil" = "true" on the element's node when the item
// is nillable and its one child, a control or expression text, wrote an
// empty value.
void ApplyXmlNilRule(const LXXMLElementItem& element, xmlNode* node);
// The level (0 outermost) of the outermost group beginning at a row, or -1.
int XmlRowGroupBreak(LXInstance* instance, int32_t row);

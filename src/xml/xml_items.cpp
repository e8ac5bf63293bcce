/*
 * Turns report data into XML text and writes a tree of items as libxml2 nodes. WriteXmlItems walks
 * a list; WriteXmlItem has each item make its node, hangs it under the parent and, for an element,
 * goes on into its children and then its attributes. The row number travels by reference through
 * this walk, and LXXMLGroupDetailItem moves it on while repeating its element's children. Values
 * come from columns, controls or compiled expressions; a null and an empty value both end up as
 * empty text.
 */
#include "xml/xml_items.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/group_compute.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "definition/object_aggregates.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "objects/bitmap.h"
#include "objects/blob_io.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/groupbox.h"
#include "objects/text.h"
#include "platform/shr/pool.h"
#include "xml/xml_document.h"

namespace {

// Widens byte by byte, which is right only for 7-bit text such as the digits and separators
// formatted below.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// "." as the decimal point of a number's text.
std::u16string WithDecimalPoint(std::u16string text, char16_t separator) {
    if (separator != 0 && separator != u'.') {
        // Only the first separator found is replaced: with a comma as separator, "3,5" becomes
        // "3.5".
        size_t at = text.find(separator);
        if (at != std::u16string::npos) text[at] = u'.';
    }
    return text;
}

// The formatted text belongs to the instance's pool, so it is copied and then given back. The type
// code must fit what value points at: ExprXmlText passes 2 with a double and 10 with an shDecimal.
std::u16string Formatted(LXInstance* instance, const void* value, int typeCode) {
    char16_t* text = FormatItemText(instance, value, typeCode, static_cast<const char16_t*>(nullptr));
    if (text == nullptr) return {};
    std::u16string out = text;
    shPoolFree(instance->pool, text);
    return out;
}

// An expression's value for a row in XML form; general numbers, decimals
// and strings. compute: numbers plain with ".", other kinds by the
// compute's display format.
std::u16string ExprXmlText(LXInstance* instance, const ExprNode* node, int32_t row, bool iso, bool* isNull) {
    TableData* table = instance->tableData;
    int32_t rows = table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
    // The row is forced into the buffer's range: row 5 of 5 rows evaluates as row 4, and an empty
    // or missing buffer gives row 0.
    EvalContext ctx{instance, table, std::clamp(row, 0, std::max(rows - 1, 0))};
    int32_t saved = table != nullptr ? table->currentRow : 0;
    // The table's current row is moved for the evaluation and put back at the end. A case below
    // must therefore leave by break, not return, or the table would stay on this row.
    if (table != nullptr) table->currentRow = ctx.row;
    std::u16string out;
    *isNull = false;
    // A holder carries the type of its value: a tree that is only an
    // aggregate (sum(x for all)) is itself untyped, the holder is not.
    ExprType type = node != nullptr && node->opcode == opHolderLong ? exprNumber : ExprResultType(node);
    // A holder that is itself untyped is replaced by the tree inside it, whose type then picks the
    // branch. If that is untyped as well, the default branch leaves the text empty and the value
    // counts as null.
    if (type == exprUntyped && node != nullptr && IsHolderOpcode(node->opcode)) {
        const ExprNode* tree = static_cast<const AttrExpr*>(node)->tree;
        if (tree != nullptr) {
            node = tree;
            type = ExprResultType(tree);
        }
    }
    switch (type) {
    case exprString: {
        ExprString* s = EvalExprString(node, ctx);
        if (s != nullptr) {
            out = ExprStringText(s);
            ReleaseEvalString(ctx, s);
        } else {
            *isNull = true;
        }
        break;
    }
    case exprBoolean: {
        // The result has three states: negative is null and writes nothing, 0 is false, anything
        // above is true.
        int16_t b = EvalExprBool(node, ctx);
        if (b >= 0) out = b != 0 ? u"true" : u"false";
        break;
    }
    case exprNumber: {
        double v = EvalExprDouble(node, ctx);
        if (!IsNullNumber(v)) out = WithDecimalPoint(Formatted(instance, &v, 2), instance->decimalSeparator);
        break;
    }
    case exprDecimal: {
        shDecimal d{};
        EvalExprDecimal(&d, node, ctx);
        if (!shDecimalIsNull(d)) out = WithDecimalPoint(Formatted(instance, &d, 10), instance->decimalSeparator);
        break;
    }
    case exprDate: {
        shDateTime d{};
        EvalExprDateTime(&d, node, ctx);
        out = XmlDateTimeText(d, iso);
        break;
    }
    case exprTime: {
        shDateTime d{};
        EvalExprDateTime(&d, node, ctx);
        out = XmlTimeText(d);
        break;
    }
    default: break;
    }
    if (table != nullptr) table->currentRow = saved;
    // This covers the null results of all types above, and makes an empty string count as null
    // too.
    if (out.empty()) *isNull = true;
    return out;
}

std::u16string AttributeText(LXInstance* instance, AttrExpr* holder) {
    const char16_t* text = holder != nullptr ? EvalAttrString(instance, holder) : nullptr;
    return text != nullptr ? std::u16string(text) : std::u16string();
}

}  // namespace

// The year is stored as an offset from 1900 and the month from 0, so year 124, month 0, day 5
// gives "2024-01-05".
std::u16string XmlDateText(const shDateTime& value) {
    if (shDateIsNull(value)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d", value.year + 1900, value.month + 1, value.day);
    return Ascii(text);
}

std::u16string XmlDateTimeText(const shDateTime& value, bool iso) {
    if (shDateIsNull(value)) return {};
    // A date without a time part is written as the date alone, not with a midnight time added.
    if (shTimeIsNull(value)) return XmlDateText(value);
    char text[64];
    char separator = iso ? 'T' : ' ';
    // The fraction counts millionths of a second and is padded to six digits: 5000 after 13:05:09
    // gives "13:05:09.005000". A fraction of 0 is left out together with its point.
    if (value.fraction != 0) {
        std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d%c%2.2d:%2.2d:%2.2d.%6.6d", value.year + 1900,
                      value.month + 1, value.day, separator, value.hour, value.minute, value.second, value.fraction);
    } else {
        std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d%c%2.2d:%2.2d:%2.2d", value.year + 1900, value.month + 1,
                      value.day, separator, value.hour, value.minute, value.second);
    }
    return Ascii(text);
}

// The date part is never looked at, so a value with only a time is written as well.
std::u16string XmlTimeText(const shDateTime& value) {
    if (shTimeIsNull(value)) return {};
    char text[32];
    if (value.fraction != 0) {
        std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d.%6.6d", value.hour, value.minute, value.second,
                      value.fraction);
    } else {
        std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", value.hour, value.minute, value.second);
    }
    return Ascii(text);
}

// Yields empty text for a column or row out of range, a null item, and the types without a text
// form here. Slot 0 is no column, so valid columns run from 1 to slotCount - 1.
std::u16string XmlColumnValueText(LXInstance* instance, int column, int32_t row, bool iso) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->primaryBuffer == nullptr || column < 1 || column >= table->slotCount) return {};
    if (row < 0 || row >= table->primaryBuffer->rowCount) return {};
    int type = table->columns[column].type;
    if (type < 1 || type > 13 || type == itemBlob || type == itemOle || type == itemBoolean) return {};
    void* value = table->primaryBuffer->GetItem(row, column);
    if (value == nullptr) return {};
    std::u16string out;
    switch (type) {
    case itemString: out = static_cast<const char16_t*>(value); break;
    case itemDateTime: out = XmlDateTimeText(*static_cast<const shDateTime*>(value), iso); break;
    case itemDate: out = XmlDateText(*static_cast<const shDateTime*>(value)); break;
    case itemTime: out = XmlTimeText(*static_cast<const shDateTime*>(value)); break;
    default:
        out = ItemValueAsText(instance, value, type);
        // Only these types can carry a decimal separator; the text of the other types must not be
        // altered.
        if (type == itemNumber || type == itemDecimal || type == itemReal) {
            out = WithDecimalPoint(out, instance->decimalSeparator);
        }
        break;
    }
    // The item is given back only after its text has been built, because value is read until then.
    // The returns further up happen before there is an item to release.
    table->primaryBuffer->ReleaseItemCopy(row, column, value);
    return out;
}

std::u16string XmlBlobHexText(LXInstance* instance, int column, int32_t row) {
    std::vector<uint8_t> bytes;
    // Four bytes or fewer hold no object worth writing.
    if (!GetRowBlob(instance, row, column, &bytes) || bytes.size() <= 4) return {};
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out(bytes.size() * 2, u'0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Two digits for each byte, high half first: 0x4F at index 0 fills places 0 and 1 with
        // "4F".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::u16string XmlControlValueText(LXInstance* instance, GobDefinition* control, int32_t row, bool iso) {
    if (instance == nullptr || control == nullptr) return {};
    // Only the low byte of kind selects the case; higher bits are ignored.
    switch (control->kind & 0xFF) {
    case 0: {
        std::u16string name = AttributeText(instance, static_cast<BitmapDefinition*>(control)->filename);
        // Backslashes in the path become slashes, so img\a.bmp is written as img/a.bmp.
        std::replace(name.begin(), name.end(), u'\\', u'/');
        return name;
    }
    case 1: return XmlColumnValueText(instance, static_cast<ColumnDefinition*>(control)->column, row, iso);
    case 2: {
        AttrExpr* expression = static_cast<ComputeDefinition*>(control)->expression;
        if (expression == nullptr) return {};
        bool isNull = false;
        // The null flag is not passed on, as callers recognise a missing value by the empty text.
        return ExprXmlText(instance, expression, row, iso, &isNull);
    }
    case 7: return AttributeText(instance, static_cast<TextDefinition*>(control)->text);
    case gobTableBlob: return XmlBlobHexText(instance, static_cast<TableBlobDefinition*>(control)->column, row);
    case gobInkPicture: return XmlBlobHexText(instance, static_cast<InkPicDefinition*>(control)->column, row);
    case 13: return AttributeText(instance, static_cast<ButtonDefinition*>(control)->text);
    case 14: return AttributeText(instance, static_cast<GroupBoxDefinition*>(control)->text);
    default: return {};
    }
}

// Gives the level of the first group that begins at this row, or -1 when none does.
// LXXMLGroupDetailItem compares it with its own level to find the end of its group.
int XmlRowGroupBreak(LXInstance* instance, int32_t row) {
    GroupBreakRecord* record = RowGroupBreaks(instance, row);
    return record != nullptr && record->firstBegins != nullptr ? record->firstBegins->level : -1;
}

// Makes the bare element only; WriteXmlItem attaches it and then fills in children and attributes.
xmlNode* LXXMLElementItem::Write(XmlWriteRun& run, xmlNode*, int32_t&) { return run.document->CreateElement(name); }

xmlNode* LXXMLLiteralItem::Write(XmlWriteRun& run, xmlNode*, int32_t&) {
    switch (type_) {
    case xmlItemAttribute: return run.document->CreateAttribute(name_, value_);
    case xmlItemPI: return run.document->CreateProcessingInstruction(name_, value_);
    case xmlItemCData: return run.document->CreateCDATASection(value_);
    case xmlItemComment: return run.document->CreateComment(value_);
    // A null result makes WriteXmlItem fail for every type except a processing instruction and a
    // group detail, so an unhandled type ends the writing.
    default: return nullptr;
    }
}

xmlNode* LXXMLLXControlItem::Write(XmlWriteRun& run, xmlNode*, int32_t& row) {
    if (control_ != nullptr && control_->kind == gobReport && attribute_.empty()) {
        // A nested report never counts as empty, so an element around it does not get xsi:nil.
        empty_ = false;
        return NestedReportXml(run, control_, row);
    }
    std::u16string text = XmlControlValueText(run.instance, control_, row, iso_);
    empty_ = text.empty();
    if (attribute_.empty()) return run.document->CreateTextNode(text);
    return run.document->CreateAttribute(attribute_, text);
}

LXXMLLXExprItem::LXXMLLXExprItem(LXInstance* instance, int type, std::u16string source, bool iso,
                                 std::u16string attribute)
    : instance_(instance), type_(type), source_(std::move(source)), iso_(iso), attribute_(std::move(attribute)) {
    // When no holder remains, Evaluate returns the source text unchanged for every row.
    holder_ = CompileReportExpression(instance, source_.c_str(), opHolderAny);
    if (holder_ != nullptr && holder_->tree == nullptr) {
        // A plain constant is no expression: the text is written as it stands.
        FreeExprTree(instance, holder_);
        holder_ = nullptr;
    }
    if (holder_ != nullptr) RegisterRunTimeAggregates(instance, holder_);
}

LXXMLLXExprItem::~LXXMLLXExprItem() {
    // The tree is released through the instance, which therefore has to outlive this item.
    if (holder_ != nullptr) FreeExprTree(instance_, holder_);
}

std::u16string LXXMLLXExprItem::Evaluate(int32_t row) {
    if (holder_ == nullptr) return source_;
    bool isNull = false;
    return ExprXmlText(instance_, holder_, row, iso_, &isNull);
}

xmlNode* LXXMLLXExprItem::Write(XmlWriteRun& run, xmlNode*, int32_t& row) {
    std::u16string text = Evaluate(row);
    // Set anew on each write, since the same item is written for many rows. ApplyXmlNilRule reads
    // it right after the element is filled.
    empty_ = text.empty();
    switch (type_) {
    case xmlItemExprCData: return run.document->CreateCDATASection(text);
    case xmlItemExprAttribute: return run.document->CreateAttribute(attribute_, text);
    default: return run.document->CreateTextNode(text);
    }
}

bool LXXMLElementItem::WritesRows() const {
    // A negative value means not yet worked out. The answer is kept from the first call on, so
    // children added later would not be noticed.
    if (writesRows_ < 0) {
        writesRows_ = 0;
        for (const auto& child : children)
            if (child->WritesRows()) writesRows_ = 1;
    }
    return writesRows_ != 0;
}

// Writes one copy of the element's children after another until the rows run out or the next group
// begins. The first row is not tested, because this group's own break lies on it. With level 2, a
// later row where a group of level 1 or 2 begins ends the loop, while one of level 3 stays inside.
xmlNode* LXXMLGroupDetailItem::Write(XmlWriteRun& run, xmlNode* parent, int32_t& row) {
    bool first = true;
    while (row < run.rowCount) {
        if (!first) {
            int level = XmlRowGroupBreak(run.instance, row);
            if (level >= 0 && level <= level_) break;
        }
        first = false;
        int32_t start = row;
        if (!WriteXmlItems(run, element_->children, parent, row)) {
            run.failed = true;
            return nullptr;
        }
        // Children that contain a detail of their own have already moved the row on. If none did,
        // the copy stood for a single row, and without this step the loop would never end.
        if (row == start) ++row;
        // Each completed copy leaves the tree at once when streaming.
        if (run.stream && parent->last != nullptr && parent->last->type == XML_ELEMENT_NODE) {
            if (!run.document->Spool(parent->last)) {
                run.failed = true;
                return nullptr;
            }
        }
    }
    // Null is the normal result, as the copies already hang under parent; success or failure is
    // told by run.failed alone.
    return nullptr;
}

bool WriteXmlItems(XmlWriteRun& run, XmlItemList& items, xmlNode* parent, int32_t& row) {
    // valueRow: the row whose values the items show; row: the first row
    // not yet written. They part once an item has written rows.
    int32_t valueRow = row;
    for (auto& item : items) {
        if (item->WritesRows()) {
            const int32_t start = row;
            if (!WriteXmlItem(run, *item, parent, row)) return false;
            // Items after a detail show the last row it wrote: if the detail took rows 0 to 2, row
            // is now 3 and a total behind it shows row 2. A detail that wrote nothing leaves
            // valueRow alone.
            if (row > start) valueRow = row - 1;
        } else {
            // Works on a copy, so an item that writes no rows cannot move the shared row on.
            int32_t at = valueRow;
            if (!WriteXmlItem(run, *item, parent, at)) return false;
        }
    }
    return true;
}

bool WriteXmlItem(XmlWriteRun& run, LXXMLItem& item, xmlNode* parent, int32_t& row) {
    // An element's attributes show the row it begins at.
    const int32_t start = row;
    xmlNode* node = item.Write(run, parent, row);
    // Has to come before the null test, since a group detail returns null on success too.
    if (item.GetType() == xmlItemGroupDetail) return !run.failed;
    if (node == nullptr) return item.GetType() == xmlItemPI;  // a target the document refused
    if (node->type == XML_ATTRIBUTE_NODE) {
        xmlAttrPtr attribute = reinterpret_cast<xmlAttrPtr>(node);
        // An attribute of the same name is removed first, so the one written last wins. Doing this
        // after linking could remove the new attribute instead.
        xmlUnsetProp(parent, attribute->name);
        attribute->parent = parent;
        if (parent->properties == nullptr) {
            parent->properties = attribute;
        } else {
            xmlAttrPtr last = parent->properties;
            while (last->next != nullptr) last = last->next;
            last->next = attribute;
            attribute->prev = last;
        }
        return true;
    }
    // On failure the node still belongs to this function and is freed here. On success libxml2 may
    // merge a text node into the text before it and free it, so node is used further only when it
    // is an element.
    if (xmlAddChild(parent, node) == nullptr) {
        xmlFreeNode(node);
        return false;
    }
    if (item.GetType() != xmlItemElement) return true;
    auto& element = static_cast<LXXMLElementItem&>(item);
    // Filling the children may move row far ahead. Attributes come afterwards but use start: an
    // element whose details cover rows 0 to 4 still takes its attributes from row 0.
    if (!WriteXmlItems(run, element.children, node, row)) return false;
    for (auto& attribute : element.attributes) {
        int32_t at = start;
        if (!WriteXmlItem(run, *attribute, node, at)) return false;
    }
    // Must follow the children, because the rule asks what the child has just written.
    ApplyXmlNilRule(element, node);
    return true;
}

void ApplyXmlNilRule(const LXXMLElementItem& element, xmlNode* node) {
    // A nillable element whose one child wrote an empty value.
    if (element.nillable && element.children.size() == 1) {
        int type = element.children[0]->GetType();
        // Only controls and expression texts count, as they alone can turn out empty from row to
        // row; a literal or nested element never leads to xsi:nil.
        if ((type == xmlItemControl || type == xmlItemExprText) && element.children[0]->WroteEmptyText()) {
            LXXML::SetAttribute(node, u"xsi:nil", u"true");
        }
    }
}

/*
 * Moves the rows of the primary buffer into an embedded object. OleTransferData asks the object
 * what it is and picks the route: cells written one at a time through automation, or a block of
 * text, plain or RTF, handed to its data object. Both routes get their values from LineValues,
 * which moves the table's current row; OleTransferData puts that row back at the end. With a
 * group-by list and an aggregate among the targets, the text route sorts the buffer's rows in
 * place and gives one line a group instead of one a row.
 */
#include "ole/ole_transfer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/instance.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "objects/ole_gob.h"
#include "ole/ole_codes.h"
#include "ole/ole_descriptor.h"
#include "ole/ole_site_api.h"
#include "platform/com/data_object.h"
#include "platform/com/ole_object.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/sort.h"
#include "platform/shr/text16.h"
#include "platform/win/clipboard.h"

namespace {

constexpr int32_t kTransferFailed = -8;
// The spreadsheet whose cells are filled by automation.
constexpr ComIid kWorksheetClass = MakeComIid(0x00020820, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});

struct SortContext {
    LXInstance* instance;
    const AttrExpr* groupBy;
    uint16_t keys;
};

// The first key that differs decides; 0 means that the two rows belong to the same group, which
// OleTransferLines uses to find group ends.
int CompareByGroupBy(const void* a, const void* b, void* context) {
    auto* c = static_cast<SortContext*>(context);
    for (uint16_t i = 0; i < c->keys; ++i) {
        RowCompareRequest request{c->instance, nullptr, ListHolderItem(c->groupBy, i),
                                  static_cast<ItemSlot*>(const_cast<void*>(a)),
                                  static_cast<ItemSlot*>(const_cast<void*>(b)), nullptr, false};
        if (int16_t d = CompareRowsByExpr(request); d != 0) return d;
    }
    return 0;
}

// One line: the object's aggregates over rows [first, end) when they are
// due, then each target expression's text for the first row.
OleTransferLine LineValues(LXInstance* instance, OleGobDefinition* record, int32_t first, int32_t end,
                           bool aggregates) {
    // An empty aggregate range is skipped. The aggregates are computed first because the target
    // expressions evaluated below may use them.
    if (aggregates && record->lastAggregate > record->firstAggregate)
        ComputeObjectAggregates(instance, record->firstAggregate, record->lastAggregate, first, end);
    instance->tableData->currentRow = first;
    OleTransferLine line;
    for (uint16_t i = 0; i < ListHolderCount(record->target); ++i) {
        const AttrExpr* value = ListHolderItem(record->target, i);
        OleTransferValue v;
        // An expression without text still gets its value, an empty one, so later values stay in
        // their columns. The text is copied before it goes back to the instance's pool.
        if (char16_t* text = EvalExprAsText(instance, value)) {
            v.text = text;
            shPoolFree(instance->pool, text);
        }
        v.number = value != nullptr && (value->opcode == opHolderNumber || value->opcode == opHolderLong);
        line.push_back(std::move(v));
    }
    return line;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text16::CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return text16::CompareNoCase(a, b) == 0;
}

// The programmatic name of the object's class from the registry store,
// at most 256 characters; empty when it has none.
std::u16string ProgIdOf(IOleObject* object) {
    ComIid id{};
    std::u16string name;
    // No object, no class or no registry entry all give an empty name, which matches neither of
    // the prefixes tested below.
    if (object == nullptr || !ComSucceeded(object->GetUserClassID(&id))) return name;
    if (!shRegistryRead(u"HKEY_CLASSES_ROOT\\CLSID\\" + ComIidRegistryText(id) + u"\\ProgID", u"@", &name)) return {};
    if (name.size() > 256) name.resize(256);
    return name;
}

HGLOBAL TextBlock(const std::string& bytes) {
    // One byte more than the text, zeroed by the allocation, ends it with a null: 5 bytes of text
    // take 6. The caller owns the block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes.size() + 1);
    if (block == nullptr) return nullptr;
    void* to = GlobalLock(block);
    if (to == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(to, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Puts a value into the cell (row, column) of a sheet through its "Cells".
HRESULT PutCell(IDispatch* sheet, int32_t row, int32_t column, VARIANT value) {
    // IDispatch takes arguments last to first, so the value put comes before the column and the
    // row.
    VARIANT args[3] = {value, VariantOfLong(column), VariantOfLong(row)};
    HRESULT hr = DispatchCall(sheet, u"Cells", dispatchPropertyPut, args, 3, nullptr);
    // Clears the value whatever the result, so a caller hands it over and must not clear it again.
    VariantClear(&args[0]);
    return hr;
}

}  // namespace

bool OleTransferAggregateMode(const OleGobDefinition* record) {
    // Grouping alone is not enough: without an aggregate in a target, every row keeps its own
    // line.
    if (record == nullptr || ListHolderCount(record->groupBy) == 0) return false;
    for (uint16_t i = 0; i < ListHolderCount(record->target); ++i) {
        if (ExprHasAggregate(ListHolderItem(record->target, i)) != 0) return true;
    }
    return false;
}

std::vector<OleTransferLine> OleTransferLines(LXInstance* instance, OleGobDefinition* record) {
    std::vector<OleTransferLine> lines;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = table != nullptr ? table->primaryBuffer : nullptr;
    if (primary == nullptr || record == nullptr) return lines;
    const int32_t count = primary->rowCount;
    const bool aggregate = OleTransferAggregateMode(record);
    if (!aggregate) {
        for (int32_t row = 0; row < count; ++row) lines.push_back(LineValues(instance, record, row, row + 1, false));
        return lines;
    }
    SortContext context{instance, record->groupBy, ListHolderCount(record->groupBy)};
    // LineValues addresses rows by position, so the pointers are sorted in the buffer itself to
    // make each group one range. The buffer keeps this order afterwards.
    void** rows = reinterpret_cast<void**>(primary->rows);
    (count <= 16000 ? shSortRows : shSortRowsLarge)(rows, size_t(count), CompareByGroupBy, &context);
    int32_t first = 0;
    // Runs one past the last row so that the last group is closed too. With keys A, A, B it adds
    // lines for rows [0, 2) at row 2 and [2, 3) at row 3; with no rows it adds none.
    for (int32_t row = 1; row <= count; ++row) {
        if (row < count && CompareByGroupBy(rows[row - 1], rows[row], &context) == 0) continue;
        lines.push_back(LineValues(instance, record, first, row, true));
        first = row;
    }
    return lines;
}

bool OleTransferIsSpreadsheet(IOleObject* object) {
    return StartsWithNoCase(ProgIdOf(object), u"Excel.Sheet");
}

bool OleTransferIsWordProcessor(IOleObject* object) {
    return StartsWithNoCase(ProgIdOf(object), u"Word.Document");
}

HRESULT OleSizeSheet(IDispatch* object, int32_t rows, int32_t targets) {
    // The farthest cell the data reaches, capped at row 1000 and column 256: 2500 rows and 3
    // targets give cell (1000, 3). Arguments again run last to first.
    VARIANT args[2] = {VariantOfLong(std::min(targets, 256)), VariantOfLong(std::min(rows, 1000))};
    VARIANT range;
    HRESULT hr = DispatchCall(object, u"Cells", dispatchMethod | dispatchPropertyGet, args, 2, &range);
    if (!ComSucceeded(hr)) return hr;
    // A result that is no object is still cleared, since it may own a string or other memory.
    if (range.vt != vtDispatch || range.pdispVal == nullptr) {
        VariantClear(&range);
        return dispTypeMismatch;
    }
    VARIANT value = VariantOfDouble(99.0);
    hr = DispatchCall(range.pdispVal, u"Value", dispatchPropertyPut, &value, 1, nullptr);
    VariantClear(&range);
    return hr;
}

HRESULT OleFillSheet(IDispatch* object, LXInstance* instance, OleGobDefinition* record, int32_t rows) {
    VARIANT sheet;
    HRESULT hr = DispatchCall(object, u"ActiveSheet", dispatchPropertyGet, nullptr, 0, &sheet);
    if (!ComSucceeded(hr)) return hr;
    if (sheet.vt != vtDispatch || sheet.pdispVal == nullptr) {
        VariantClear(&sheet);
        return dispTypeMismatch;
    }
    const int32_t targets = ListHolderCount(record->target);
    // Writes the farthest cell first, under the same caps as OleSizeSheet. If the sheet refuses
    // it, the loop below does not start, and the result is still comOk.
    hr = PutCell(sheet.pdispVal, std::min(rows, 1000), std::min(targets, 256), VariantOfLong(137));
    const bool aggregates = OleTransferAggregateMode(record);
    // One line a row, aggregate mode or not; the first refused put ends it.
    for (int32_t d = 1; ComSucceeded(hr) && d <= rows; ++d) {
        // Buffer rows count from 0 and sheet rows from 1: row 0 fills sheet row 1. In aggregate
        // mode each aggregate covers this one row only.
        OleTransferLine line = LineValues(instance, record, d - 1, d, aggregates);
        for (size_t i = 0; i < line.size(); ++i) {
            if (!ComSucceeded(PutCell(sheet.pdispVal, d, int32_t(i) + 1, VariantOfText(line[i].text)))) {
                VariantClear(&sheet);
                return comOk;
            }
        }
    }
    VariantClear(&sheet);
    return comOk;
}

int32_t OleTransferData(LXInstance* instance, OleSite* site, OleGobDefinition* record, IDataObject* data) {
    // The caller's reference to data passes to this function, which releases it on each path that
    // has one.
    if (data == nullptr) return kTransferFailed;
    if (instance == nullptr || instance->tableData == nullptr || record == nullptr) {
        data->Release();
        return kTransferFailed;
    }
    IOleObject* object = nullptr;
    if (!ComSucceeded(data->QueryInterface(comIidOleObject, reinterpret_cast<void**>(&object))) || object == nullptr) {
        data->Release();
        return kTransferFailed;
    }
    // No object here can be run or closed by its container: an object that
    // answers is the one that is running.
    const int32_t saved = instance->tableData->currentRow;
    const int32_t rows = instance->tableData->primaryBuffer != nullptr ? instance->tableData->primaryBuffer->rowCount : 0;
    int32_t result = 0;
    char16_t* type = nullptr;
    // Records the failure without returning, so that the clean-up at the end still runs.
    auto fail = [&] { result = kTransferFailed; };
    if (!ComSucceeded(object->GetUserType(userClassTypeFull, &type)) || type == nullptr) {
        fail();
    } else {
        std::u16string name(type);
        if (name.size() > 256) name.resize(256);
        ComTaskFree(type);
        OleTextOptions options;
        bool rtf = false;
        bool handOver = true;
        IOleTransferHeadings* headings = nullptr;
        if (ComSucceeded(object->QueryInterface(comIidTransferHeadings, reinterpret_cast<void**>(&headings))) &&
            headings != nullptr) {
            // An object with this interface decides by it alone: even when it wants no headings,
            // its type name is not looked at.
            if (headings->WantsHeadings() != 0) {
                for (uint16_t i = 0; i < ListHolderCount(record->target); ++i) {
                    const AttrExpr* value = ListHolderItem(record->target, i);
                    options.headings.push_back(value != nullptr && value->text != nullptr ? value->text : u"");
                }
            }
            headings->Release();
        } else if (StartsWithNoCase(name, u"Microsoft Graph")) {
            options.leadingEmptyLine = true;
        } else if (OleTransferIsSpreadsheet(object) || EqualsNoCase(name, u"Microsoft Excel 5.0 Worksheet") ||
                   EqualsNoCase(name, u"Microsoft Excel Worksheet") || EqualsNoCase(name, u"Microsoft Excel Macrosheet") ||
                   EqualsNoCase(name, u"Microsoft Excel 5.0 Macrosheet")) {
            ComIid id{};
            IDispatch* automation = nullptr;
            if (!ComSucceeded(object->GetUserClassID(&id))) {
                fail();
                handOver = false;
            } else {
                object->QueryInterface(comIidDispatch, reinterpret_cast<void**>(&automation));
                // For this class the cells are the transfer, so no text follows. Another
                // spreadsheet class only has its sheet sized here and then gets the plain text; if
                // that sizing fails, nothing is handed over.
                if (id == kWorksheetClass) {
                    if (automation != nullptr) OleFillSheet(automation, instance, record, rows);
                    handOver = false;
                } else if (automation == nullptr ||
                           !ComSucceeded(OleSizeSheet(automation, rows, ListHolderCount(record->target)))) {
                    fail();
                    handOver = false;
                }
                if (automation != nullptr) automation->Release();
            }
        } else if (OleTransferIsWordProcessor(object) || EqualsNoCase(name, u"Microsoft Word 6.0 Document") ||
                   EqualsNoCase(name, u"Microsoft Word Document")) {
            rtf = true;
        }
        if (handOver) {
            std::vector<OleTransferLine> lines = OleTransferLines(instance, record);
            std::string text = rtf ? OleTransferRtf(lines, ListHolderCount(record->target))
                                   : OleTransferPlainText(lines, options);
            HGLOBAL block = TextBlock(text);
            FORMATETC format = ContentFormat(
                rtf ? uint16_t(RegisterClipboardFormatW(u"Rich Text Format")) : uint16_t(cfText), tymedHGlobal);
            STGMEDIUM medium{};
            medium.tymed = tymedHGlobal;
            medium.hGlobal = block;
            // The last argument 0 leaves the block with this function, so it is freed below
            // whether or not the object took it.
            if (block == nullptr || !ComSucceeded(data->SetData(&format, &medium, 0))) {
                fail();
            } else {
                object->Update();
                if (rtf && site != nullptr) OleSiteSave(site, 0);
            }
            if (block != nullptr) GlobalFree(block);
        }
    }
    // LineValues left the current row at the last line's first row.
    instance->tableData->currentRow = saved;
    object->Release();
    data->Release();
    return result;
}

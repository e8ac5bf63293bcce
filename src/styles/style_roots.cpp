// The crosstab root's own operations: rebuilding its rows from the source
// rows it keeps. The crosstab calculation and its column matching are in
// crosstab_calculate.cpp; the label root's operations in label_layout.cpp.
// The text expansion, the source columns and the copying of an object's
// expressions are here too over the free functions the calculation and the
// rebuild call (crosstab_calculate.h, crosstab_source.h, crosstab_refs.h);
// the saving of the source rows is the files layer's
// (files/crosstab_source_rows.cpp).
#include "definition/lorvantine.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/report_workers.h"
#include "data/crosstab_retrieve.h"
#include "data/buffer.h"
#include "data/result_table.h"
#include "data/table_data.h"
#include "definition/report_relayout.h"
#include "definition/attr_values.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"
#include "styles/crosstab_base.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_calculate.h"
#include "styles/crosstab_refs.h"
#include "styles/crosstab_source.h"
#include "styles/crosstab_writer.h"

namespace {

constexpr intptr_t kStatusReadingData = 171;  // "Reading data."
constexpr intptr_t kStatusReady = 172;        // "Ready"

// The crosstab's rows made again from the source rows of its last retrieve,
// laid out again unless it is drawn inside a parent.
void RebuildFromSourceRows(LXInstance* instance, bool status) {
    if (instance == nullptr || instance->root == nullptr) return;
    if (status) instance->root->SetStatusText(kStatusReadingData);
    bool rebuilt = RecalculateCrosstabFromSnapshot(instance);
    if (status && !rebuilt) instance->root->SetStatusText(kStatusReady);
    if (rebuilt && !instance->Flag3(lxFlag3NestedInstance)) RelayoutReport(instance);
}

std::u16string CrosstabLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& ch : out)
        if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch - u'A' + u'a');
    return out;
}

}  // namespace

void LXCrosstabLX::Regenerate() {
    // A kept base table made current: its rows, when it holds any, are the
    // source the crosstab is made from again; else the source rows of the
    // last retrieve are, with the crosstab's own table current.
    TableData* own = CrosstabRegenerationTarget(instance);
    TableData* current = instance != nullptr ? instance->tableData : nullptr;
    if (own != nullptr && current != own) {
        if (current != nullptr && GetRowCount(current, bufferPrimary) > 0) {
            SetStatusText(kStatusReadingData);
            Calculate(reinterpret_cast<intptr_t>(own));
            if (!instance->Flag3(lxFlag3NestedInstance)) {
                CurrentReportWorkers().ComputeRowLayout(instance, true);
                RelayoutReport(instance);
            }
            return;
        }
        instance->tableData = own;
    }
    RebuildFromSourceRows(instance, true);
}

void LXCrosstabLX::BuildFromBuffer() {
    RebuildFromSourceRows(instance, false);
}
// (name, text): the text (a std::u16string, changed in place) with each "@"
// reference up to the next blank replaced by the name (a text). 1 when it
// held a reference, else 0 and the text stays.
int LXCrosstabLX::ExpandValueExpr(intptr_t a, intptr_t b) {
    const auto* name = reinterpret_cast<const char16_t*>(a);
    auto* text = reinterpret_cast<std::u16string*>(b);
    if (name == nullptr || text == nullptr || text->find(u'@') == std::u16string::npos) return 0;
    *text = ExpandCrosstabValueExpr(name, *text);
    return 1;
}

// The number of columns the crosstab's source select (or procedure) gives,
// described by the database without running it; 0 without a transaction or
// when it cannot be described.
int LXCrosstabLX::GetSourceColumns() {
    TableData* described = GetCrosstabSourceColumns(instance);
    if (described == nullptr) return 0;
    const int columns = described->slotCount > 1 ? described->slotCount - 1 : 0;
    FreeResultSetTableData(instance, described);
    return columns;
}

// (target, template, reference): the target object gets the expressions the
// template's attributes hold, each reference to the reference object (its
// name; for a column also its column number) made a reference to the
// target. Without a reference object they are given as they are.
void LXCrosstabLX::ModifyCrosstabGob(intptr_t a, intptr_t b, intptr_t c) {
    auto* target = reinterpret_cast<GobDefinition*>(a);
    auto* model = reinterpret_cast<GobDefinition*>(b);
    auto* reference = reinterpret_cast<GobDefinition*>(c);
    if (instance == nullptr || target == nullptr || model == nullptr) return;
    const bool column = target->kind == gobColumn;
    const bool named = target->name != nullptr && target->name[0] != 0;
    if (!column && !named) return;
    CrosstabSyntaxWriter writer(instance, "ModifyCrosstabGob");
    if (!writer.ok()) return;
    std::unique_ptr<LXGob> gob(NewGobForDefinition(instance, model));
    if (gob == nullptr) return;
    gob->WriteSyntax(&writer.ctx);
    const std::vector<CrosstabExprAttribute> attributes = CrosstabExprAttributes(writer.Take());
    auto columnOf = [](const GobDefinition* g) {
        return g != nullptr && g->kind == gobColumn ? static_cast<const ColumnDefinition*>(g)->column : 0;
    };
    const std::u16string columnRef = column ? u"#" + CrosstabNumber(columnOf(target)) : std::u16string();
    // Requests and references name the target, or its column when it has
    // no name.
    const std::u16string targetRef = named ? std::u16string(target->name) : columnRef;
    const std::u16string referenceName =
        reference != nullptr && reference->name != nullptr ? CrosstabLower(reference->name) : std::u16string();
    const int referenceColumn = columnOf(reference);
    auto replace = [&](const std::u16string& ref) -> std::optional<std::u16string> {
        if (reference == nullptr) return std::nullopt;
        if (!referenceName.empty() && ref == referenceName) return targetRef;
        if (column && referenceColumn > 0 && ref == u"#" + CrosstabNumber(referenceColumn)) return columnRef;
        return std::nullopt;
    };
    for (const CrosstabExprAttribute& attribute : attributes) {
        std::u16string value = RetargetCrosstabValue(attribute.value, replace);
        WriteQuoted(&writer.ctx, value.c_str());
        const std::u16string quoted = writer.Take();
        ApplyCrosstabRequest(instance, targetRef + u"." + attribute.attribute + u"=" + quoted);
    }
}

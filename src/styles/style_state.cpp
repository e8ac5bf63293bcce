// What the report functions of the expression language read from the
// presentation styles: the expanded state of a tree node, the value groups
// and headers of a crosstab's value columns, and the text of the current
// item (the one under validation, else the in-place editor's).
#include "data/edit_text.h"
#include "data/item_edit.h"
#include "definition/lorvantine.h"
#include "expression/report_state.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "styles/style_services.h"
#include "styles/tree.h"

namespace {

class StyleStateSource final : public ReportStateSource {
public:
    bool TreeExpanded(LXInstance* instance, int32_t row, int32_t level, bool* expanded) override {
        *expanded = false;
        LXTree* tree = instance != nullptr && instance->tree != nullptr && instance->root != nullptr
                           ? instance->root->tree
                           : nullptr;
        if (tree == nullptr) return false;
        int state = 0;
        tree->IsExpanded(row, level, &state);
        *expanded = state != 0;
        return true;
    }

    bool CrosstabColumnInGroup(LXInstance* instance, int column, int group) override {
        return instance != nullptr && instance->root != nullptr && instance->root->IsColumnOfGroup(column, group) != 0;
    }

    bool CrosstabColumnMatches(LXInstance* instance, int column, int group, int m, const char16_t* s) override {
        return instance != nullptr && instance->root != nullptr && s != nullptr &&
               instance->root->MatchesColumnHeader(column, group, m, reinterpret_cast<intptr_t>(s)) != 0;
    }

    bool DropDownDisplayText(LXInstance* instance, int32_t row, const GobDefinition* column,
                             std::u16string* text) override {
        return instance != nullptr && CurrentReportWorkers().DropDownDisplayText(instance, row, column, text);
    }

    bool EditText(LXInstance* instance, std::u16string* text) override {
        if (instance == nullptr) return false;
        if (const char16_t* pending = GetPendingItemText(instance)) {
            *text = pending;
            return true;
        }
        return GetEditorText(instance, text);
    }
};

StyleStateSource styleSource;

}  // namespace

void InstallStyleStateSource() {
    SetReportStateSource(&styleSource);
}

void UninstallStyleStateSource() {
    ReportStateSource* previous = SetReportStateSource(nullptr);
    if (previous != &styleSource) SetReportStateSource(previous);
}

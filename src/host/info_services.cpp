/*
 * Builds the texts that the host's tools need: a name for an object, and a list of the files a
 * report depends on. A loaded report is walked band by band, then through its group and table
 * expressions, and DependencyWalk gathers what it finds into one shared list in the caller's pool.
 * A report in an object library is first loaded, then walked in the same way and destroyed again.
 */
#include "host/info_services.h"

#include <array>
#include <vector>

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/object_names.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "control/control_window.h"
#include "files/compiled_object.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "platform/shr/datetime.h"
#include "platform/shr/list.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"

// A name already on the object wins over the number, so an object named "total" with number 7
// gives "total"; an unnamed one gives "#7" and stays unnamed. The answer is null without an
// instance or when no name could be generated.
char16_t* GetObjectName(LXInstance* instance, GobDefinition* object, uint32_t number) {
    if (instance == nullptr) return nullptr;
    std::u16string name;
    if (object != nullptr && object->name != nullptr) {
        name = object->name;
    } else if (object != nullptr && number == 0) {
        // The generated name stays on the object, so that later events name it alike.
        if (MakeObjectName(instance, object, nullptr) == nullptr || object->name == nullptr) return nullptr;
        name = object->name;
    } else if (number != 0) {
        name = u"#" + text16::FromUtf8(std::to_string(number));
    } else {
        name = u"lorvantine";
    }
    return shPoolStrDup(instance->pool, name);
}

int AlwaysTrueCallback(void*, void*) {
    return 1;
}

// Takes null, so a result of GetObjectName can be passed on without a test.
void FreeStringIfSet(shPool* pool, char16_t* text) {
    if (text != nullptr) shPoolFree(pool, text);
}

namespace {

// One walk over one report. The Functions overloads, Sort and Band accept null, so optional parts
// need no test by the caller; Object does not.
struct DependencyWalk {
    ExprCollector collector;

    void Add(std::u16string_view text) {
        if (char16_t* copy = shPoolStrDup(collector.pool, text, collector.owner)) shListAppend(collector.list, copy);
    }
    void Functions(const AttrExpr* holder) {
        if (holder != nullptr && holder->tree != nullptr) CollectExternalFunctionNames(&collector, holder->tree);
    }
    void Functions(ExprNode* tree) {
        if (tree != nullptr) CollectExternalFunctionNames(&collector, tree);
    }
    void Sort(ExprSortList* sort) {
        if (sort == nullptr) return;
        for (uint16_t k = 0; k < sort->count; ++k) Functions(ExprSortEntries(sort)[k].key);
    }
    void Object(GobDefinition* object) {
        switch (object->kind) {
        case gobColumn: {
            auto* column = static_cast<ColumnDefinition*>(object);
            // styleSettings is read as drop-down report settings only after the masked style says
            // so; the cast depends on this test. A report named "dept" is listed as "dept.lxo".
            if ((column->editStyle & colStyleMask) == colStyleDdlx && column->styleSettings != nullptr) {
                auto* ddlx = static_cast<DropDownReportSettings*>(column->styleSettings);
                if (ddlx->name != nullptr) Add(std::u16string(ddlx->name) + u".lxo");
            }
            break;
        }
        case gobCompute: Functions(static_cast<ComputeDefinition*>(object)->expression); break;
        default: break;  // bitmaps and nested reports add their files once those objects are built
        }
    }
    void Band(BandDefinition* band) {
        for (GobDefinition* object = band != nullptr ? band->firstGob : nullptr; object != nullptr;
             object = object->next)
            Object(object);
    }
};

}  // namespace

shList* ListInstanceDependencies(LXInstance* instance, shPool* pool, shPoolOwner* owner) {
    // Made before the instance is tested, so that a null instance gives an empty list and not
    // null.
    shList* list = shListCreate(pool, owner);
    if (list == nullptr || instance == nullptr) return list;
    DependencyWalk walk{ExprCollector{pool, owner, list}};
    walk.Band(instance->backgroundBand);
    for (BandDefinition* header = instance->headerBands; header != nullptr; header = header->next) walk.Band(header);
    walk.Band(instance->footerBand);
    walk.Band(instance->detailBand);
    walk.Band(instance->summaryBand);
    walk.Band(instance->foregroundBand);
    for (GroupDefinition* group = instance->groups; group != nullptr; group = group->next) {
        walk.Band(group->header);
        walk.Band(group->trailer);
    }
    // A second pass over the groups: their by-expressions and sorts are searched only after the
    // bands of all groups.
    for (GroupDefinition* group = instance->groups; group != nullptr; group = group->next) {
        for (uint16_t b = 0; b < group->byCount && group->by != nullptr; ++b) walk.Functions(group->by[b]);
        walk.Sort(group->sort);
    }
    if (TableData* table = instance->tableData) {
        // Slot 0 is skipped although slotCount counts it: a count of 4 visits slots 1 to 3.
        for (int i = 1; i < table->slotCount && table->columns != nullptr; ++i) {
            walk.Functions(table->columns[i].compute);
            walk.Functions(table->columns[i].validation);
        }
        walk.Functions(table->filterExpression);
        walk.Sort(table->sort);
    }
    return list;
}

shList* ListReportDependencies(shPool* pool, shPoolOwner* owner, const char16_t* library, const char16_t* object) {
    const char16_t* libraries[] = {library};
    LXInstance* loaded =
        library != nullptr && object != nullptr ? lxLoadLibrary(libraries, 1, object, nullptr) : nullptr;
    if (loaded == nullptr) return shListCreate(pool, owner);
    shList* list = ListInstanceDependencies(loaded, pool, owner);
    // The list was made in the caller's pool, not in the loaded report's, so it outlives the
    // report.
    lxDestroyInstance(loaded);
    return list;
}

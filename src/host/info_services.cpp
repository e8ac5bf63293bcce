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

namespace {

bool IsNameChar(char16_t c) {
    return text16::IsAlnum(c) || c == u'_' || c == u'$';
}

bool IsSelectBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A dummy literal of an argument type, as the describe-only run takes it.
std::u16string DummyValue(uint8_t type) {
    shDateTime d{};
    char16_t text[64] = {};
    switch (type) {
    case selArgString: case selArgStringList: return u"'0'";
    case selArgNumber: case selArgNumberList: case selArgDecimal: case selArgDecimalList: return u"0";
    case selArgDateTime: case selArgDateTimeList:
        d = shDateTime{0, 90, 6, 14, 0, 0, 0, 0};
        shDateTimeToText(d, 1, text, 64);
        return u"'" + std::u16string(text) + u"'";
    case selArgDate: case selArgDateList:
        d = shDateTime{0, 90, 6, 14, 0, 0, 0, 0};
        shDateTimeToText(d, 2, text, 64);
        return u"'" + std::u16string(text) + u"'";
    case selArgTime: case selArgTimeList:
        shDateTimeToText(d, 3, text, 64);
        return u"'" + std::u16string(text) + u"'";
    default: return u"";
    }
}

// "TOP" followed by blanks and a "0" that stands alone becomes "TOP ... 1".
void RaiseTopZero(std::u16string& text) {
    std::u16string upper = text16::ToUpper(text);
    if (upper.find(u"SELECT") == std::u16string::npos) return;
    size_t top = upper.find(u"TOP");
    if (top == std::u16string::npos) return;
    size_t i = top + 3;
    while (i < text.size() && IsSelectBlank(text[i])) ++i;
    if (i + 1 < text.size() && text[i] == u'0' && IsSelectBlank(text[i + 1])) text[i] = u'1';
}

}  // namespace

char16_t* ParseSelectTop(shPool* pool, const char16_t* select, const void*, const SelectArgumentList* arguments,
                         int16_t* index) {
    if (index != nullptr) *index = -2;
    if (pool == nullptr || select == nullptr) return nullptr;
    std::vector<bool> referenced(arguments != nullptr ? arguments->count : 0, false);
    std::u16string in(select);
    std::u16string out;
    out.reserve(in.size() + 1);
    enum { normal, quoted } state = normal;
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (state == quoted) {
            out += c;
            if (c == u'\'') {
                if (i + 1 < in.size() && in[i + 1] == u'\'') out += in[++i];
                else state = normal;
            }
            continue;
        }
        if (c == u'\'') {
            state = quoted;
            out += c;
            continue;
        }
        if (c != u':' || i + 1 >= in.size() || !text16::IsAlpha(in[i + 1])) {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < in.size() && IsNameChar(in[end])) ++end;
        std::u16string_view name(in.data() + i + 1, end - i - 1);
        if (arguments == nullptr || arguments->items == nullptr) return nullptr;
        int found = -1;
        for (int a = 0; a < arguments->count && found < 0; ++a)
            if (arguments->items[a].name != nullptr && text16::EqualNoCase(arguments->items[a].name, name)) found = a;
        if (found < 0) return nullptr;
        referenced[size_t(found)] = true;
        out += DummyValue(arguments->items[found].type);
        i = end - 1;
    }
    int16_t first = -1;
    for (size_t a = 0; a < referenced.size() && first < 0; ++a)
        if (!referenced[a]) first = int16_t(a);
    RaiseTopZero(out);
    char16_t* result = shPoolStrDup(pool, out);
    if (result != nullptr && index != nullptr) *index = first;
    return result;
}

void FreeStringIfSet(shPool* pool, char16_t* text) {
    if (text != nullptr) shPoolFree(pool, text);
}

namespace {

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
    for (GroupDefinition* group = instance->groups; group != nullptr; group = group->next) {
        for (uint16_t b = 0; b < group->byCount && group->by != nullptr; ++b) walk.Functions(group->by[b]);
        walk.Sort(group->sort);
    }
    if (TableData* table = instance->tableData) {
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
    lxDestroyInstance(loaded);
    return list;
}

// Creation and retrieval of nested children: a parent row's record, the
// child instance made for the object's first row (loaded by object name
// from the host's libraries and report folders only) and reused for the
// others, its rows retrieved with the nest arguments evaluated on the
// parent's row and bound as parameters, through a reference to the root's
// connection.
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/instance.h"
#include "core/instance_children.h"
#include "core/instance_services.h"
#include "core/diagnostic_warning.h"
#include "core/msgtext.h"
#include "core/report_folders.h"
#include "data/db_context.h"
#include "data/eval_row_scope.h"
#include "data/nested_context.h"
#include "data/notify.h"
#include "data/query_mode.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_opcodes.h"
#include "objects/report_gob.h"
#include "platform/shr/decimal.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/nested_child.h"

namespace {

// Deeper chains than this are taken for a recursion.
constexpr int kMaxNestingDepth = 32;

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

// Shows the message (unless prompts are off) and keeps its id at the root.
void NestedMessage(LXInstance* parent, uint16_t id, const char16_t* name) {
    if (NestingLink* root = EnsureNestingLink(NestedRootOf(parent))) root->lastMessage = id;
    std::u16string text = name != nullptr ? MessageString(id, {name}) : MessageString(id);
    ShowReportMessage(parent, text.c_str());
}

// The report compiled from the file; null when there is no such file (why
// left empty) or it cannot be read or compiled (why says so).
LXInstance* CompileReportFile(const std::filesystem::path& path, LXHostContext* host, std::u16string* why) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    const std::u16string shown = text16::FromUtf8(path.string());
    auto size = std::filesystem::file_size(path, error);
    if (error || size > 16u * 1024u * 1024u) {
        *why = u"cannot be read (" + shown + (error ? u")" : u" is larger than 16 MB)");
        return nullptr;
    }
    shFile* file = shFileOpenRead(shown);
    std::string bytes(size, '\0');
    bool read = file != nullptr && shFileRead(file, bytes.data(), bytes.size()) == bytes.size();
    if (file != nullptr) shFileClose(file);
    if (!read) {
        *why = u"cannot be read (" + shown + u")";
        return nullptr;
    }
    std::u16string source = text16::FromUtf8(bytes);
    char16_t errorText[lxErrorTextCapacity] = {};
    int32_t messageId = 0;
    LXInstance* report = CompileReport(source.c_str(), errorText, host, &messageId);
    if (report == nullptr) *why = u"does not compile (" + shown + (errorText[0] != 0 ? u": " : u"") + errorText + u")";
    return report;
}

// Says which nested report could not be made and why; the report shows no
// rows of it.
void WarnNotMade(const ReportGobDefinition* object, const std::u16string& why) {
    SendDiagnosticWarning(NestedReportNotMadeText(object, why));
}

}  // namespace

// The report of that object name: from the parent's object libraries, else
// as NAME.lxs from the host's report folders. A name that is a path is
// never looked up.
namespace {
NestedFileServices gFileServices{};
}  // namespace

void SetNestedFileServices(const NestedFileServices& services) {
    gFileServices = services;
}

LXInstance* ChildReportFromFile(LXInstance* parent, const char16_t* name) {
    if (gFileServices.childFromFile == nullptr || name == nullptr || !IsPlainObjectName(name)) return nullptr;
    return gFileServices.childFromFile(parent, name);
}

LXInstance* LoadNestedReport(LXInstance* parent, const char16_t* name, std::u16string* why) {
    std::u16string ignored;
    if (why == nullptr) why = &ignored;
    why->clear();
    if (parent == nullptr || name == nullptr || !IsPlainObjectName(name)) return nullptr;
    LXInstance* child = nullptr;
    if (parent->libraryNames != nullptr && parent->libraryNameCount > 0 && Services().loadLibraryReport != nullptr) {
        child = Services().loadLibraryReport(parent->libraryNames, parent->libraryNameCount, name, parent->hostContext);
    }
    for (const std::u16string& folder : ReportFolders()) {
        if (child != nullptr) break;
        std::filesystem::path path(text16::ToUtf8(folder));
        path /= text16::ToUtf8(name) + ".lxs";
        std::u16string failed;
        child = CompileReportFile(path, parent->hostContext, &failed);
        // The first file that is there and fails says why.
        if (why->empty()) *why = failed;
        if (child != nullptr && !SetReportName(child, Lower(name).c_str())) {
            Services().destroyInstance(child);
            child = nullptr;
        }
    }
    if (child != nullptr) {
        why->clear();
    } else if (why->empty()) {
        *why = u"cannot be found (no library of the report holds it and no report folder holds " + std::u16string(name) +
               u".lxs)";
    }
    return child;
}

std::u16string NestedReportNotMadeText(const ReportGobDefinition* object, const std::u16string& why) {
    const std::u16string report = object != nullptr && object->dataobject != nullptr ? object->dataobject : u"";
    const std::u16string name = object != nullptr && object->name != nullptr ? object->name : u"";
    std::u16string text = u"the nested report '" + report + u"'";
    if (!name.empty()) text += u" of report object '" + name + u"'";
    return text + u" " + why + u": the report shows none of its rows";
}

namespace {

void* PoolCopy(LXInstance* in, const void* value, size_t bytes) {
    void* p = shPoolAlloc(in->pool, bytes);
    if (p != nullptr) std::memcpy(p, value, bytes);
    return p;
}

// One argument's value for the declared type from the expression on the
// parent's current row; false when the pairing of types is not allowed.
bool NestArgumentValue(LXInstance* parent, LXInstance* child, uint16_t type, AttrExpr* e, RetrievalArg* out) {
    out->type = uint8_t(type);
    out->count = -1;
    out->value = nullptr;
    int kind = e->opcode;
    if (kind == opHolderDateTime && type == argDate) kind = opHolderDate;
    switch (type) {
    case argString: {
        if (kind != opHolderString) return false;
        const char16_t* text = EvalAttrString(parent, e);
        if (text != nullptr) out->value = shPoolStrDup(child->pool, text);
        return true;
    }
    case argNumber:
    case argDecimal: {
        if (kind != opHolderNumber && kind != opHolderLong && kind != opHolderDecimal) return false;
        double v = EvalAttrDouble(parent, e);
        if (v == kExprNullNumber) return true;
        if (type == argNumber) {
            out->value = PoolCopy(child, &v, sizeof v);
        } else {
            shDecimal d{};
            shDecimalFromDouble(&d, v);
            out->value = PoolCopy(child, &d, sizeof d);
        }
        return true;
    }
    case argDateTime:
    case argDate:
    case argTime: {
        int wanted = type == argDateTime ? opHolderDateTime : type == argDate ? opHolderDate : opHolderTime;
        if (kind != wanted) return false;
        shDateTime d = EvalAttrDateTime(parent, e);
        if (!shDateIsNull(d) || type == argTime) out->value = PoolCopy(child, &d, sizeof d);
        return true;
    }
    default: return false;
    }
}

}  // namespace

// The child's argument list from the object's nest arguments evaluated on
// the parent row (the child's pool); null after message 39 when the count
// or a type does not match the child's declared arguments.
RetrievalArgList* BuildNestArguments(LXInstance* parent, int32_t row, LXInstance* child, ReportGobDefinition* object) {
    const TableArgumentList& declared = child->tableData->arguments;
    int32_t given = object->nestArguments != nullptr ? object->nestArguments->count : 0;
    auto refuse = [&](RetrievalArgList* list) -> RetrievalArgList* {
        FreeRetrievalArgs(child, list);
        NestedMessage(parent, 39, nullptr);
        return nullptr;
    };
    if (given != declared.count) return refuse(nullptr);
    auto* list = static_cast<RetrievalArgList*>(shPoolAllocZero(child->pool, sizeof(RetrievalArgList)));
    if (list == nullptr) return nullptr;
    list->items = static_cast<RetrievalArg*>(shPoolAllocZero(child->pool, sizeof(RetrievalArg) * size_t(given)));
    if (list->items == nullptr) return refuse(list);
    EvalRowScope scope(parent, row);
    for (int32_t i = 0; i < given; ++i) {
        list->count = int16_t(i + 1);
        AttrExpr* e = object->nestArguments->items[i];
        // Lists are not nested arguments: a declared list is refused.
        if (e == nullptr || declared.items[i].isList != 0 ||
            !NestArgumentValue(parent, child, declared.items[i].type, e, &list->items[i]))
            return refuse(list);
    }
    return list;
}

// Puts the object's criteria into a new child's query rows, so that every
// retrieve of the child applies them. False when they cannot be applied: a
// child whose first column asks for the criteria dialog, a select that takes
// no criteria, or a criterion that is no valid one for its column.
bool ApplyNestedCriteria(LXInstance* child, ReportGobDefinition* object) {
    TableData* t = child->tableData;
    if (t->dataSource == 2 && t->slotCount > 1 && (t->columns[1].flags & colFlagCriteriaDialog) != 0) return false;
    if (object->criteria == nullptr || object->criteria[0] == 0 || GetRowCount(t, bufferPrimary) > 0) return true;
    // The criteria go in before the child takes its place under the parent,
    // whose business query mode of a child shown in its rows otherwise is.
    child->flags3 &= ~lxFlag3NestedInstance;
    bool applied = false;
    if (char16_t* error = ModifyInstance(child, u"lorvantine.querymode=yes")) {
        shPoolFree(child->pool, error);
    } else {
        applied = child->Flag2(lxFlag2QueryMode) && ImportCriteriaText(child, object->criteria) != 0;
        if (char16_t* left = ModifyInstance(child, u"lorvantine.querymode=no")) shPoolFree(child->pool, left);
        applied = applied && !child->Flag2(lxFlag2QueryMode);
    }
    child->flags3 |= lxFlag3NestedInstance;
    return applied;
}

bool IsNestedAncestor(LXInstance* a, LXInstance* b) {
    for (LXInstance* in = a; IsNestedChildReport(in);) {
        in = NestingLinkOf(in)->parent;
        for (LXInstance* c = b; c != nullptr; c = IsNestedChildReport(c) ? NestingLinkOf(c)->parent : nullptr) {
            if (c == in) return true;
            if (!IsNestedChildReport(c)) break;
        }
    }
    return false;
}

namespace {

// True when the name is already on the chain from the parent up (its own
// report inside itself) or the chain has grown too deep.
bool NestsItself(LXInstance* parent, const std::u16string& name) {
    if (GetNestingDepth(parent, 0) + 1 > kMaxNestingDepth) return true;
    for (LXInstance* in = parent; in != nullptr; in = IsNestedChildReport(in) ? NestingLinkOf(in)->parent : nullptr) {
        if (in->reportName != nullptr && Lower(in->reportName) == name) return true;
        if (!IsNestedChildReport(in)) break;
    }
    return false;
}

// The child made ready: a nested child of the parent, set up without a
// window, prompting nobody.
bool SetUpChild(LXInstance* parent, LXInstance* root, LXInstance* child, ReportGobDefinition* object, int32_t row) {
    child->flags3 |= lxFlag3NestedInstance | lxFlag3NoUserPrompts;
    child->creationStyle |= 0x40 | lxCreateWindowless;
    NestingLink* link = EnsureNestingLink(child);
    if (link == nullptr) return false;
    link->row = row;
    child->nestedContext->parentRow = row;
    link->root = root;
    link->parent = parent;
    link->object = object;
    child->parentInstance = parent;
    if (RunWindowlessSetup(child) == 0) return false;
    auto* node = static_cast<NestedChildNode*>(shPoolAllocZero(root->pool, sizeof(NestedChildNode)));
    if (node == nullptr) return false;
    NestingLink* rootLink = EnsureNestingLink(root);
    node->child = child;
    node->next = rootLink->children;
    rootLink->children = node;
    return true;
}

// Retrieves the row's data into the child (its buffers are empty and live
// for the time of the retrieve) through the root's connection. 1, or 0
// when the nest arguments were refused.
int FillChild(LXInstance* parent, LXInstance* root, LXInstance* child, ReportGobDefinition* object, int32_t row) {
    RetrievalArgList* args = nullptr;
    if (child->tableData->arguments.count > 0 || (object->nestArguments != nullptr && object->nestArguments->count > 0)) {
        args = BuildNestArguments(parent, row, child, object);
        if (args == nullptr) return 0;
    }
    DbRunState* rootState = DbRunStateOf(root);
    DbRunState* state = DbRunStateOf(child);
    if (rootState != nullptr && rootState->transaction == nullptr && IsEventEnabled(root, evTransactionNeeded)) {
        SetEventArgs(root, {});
        NotifyOwner(root, evTransactionNeeded);
    }
    // The child uses the root's connection by reference: no connection text
    // (and no password) is ever copied into it.
    if (state != nullptr && rootState != nullptr && rootState->transaction != nullptr &&
        child->tableData->dataSource >= 2 && child->tableData->dataSource <= 4) {
        NestingLink* link = NestingLinkOf(child);
        state->transaction = rootState->transaction;
        link->flags |= nestingBuffersLive;
        RetrieveDriver(child, 0, args);
        link->flags &= uint16_t(~nestingBuffersLive);
        state->transaction = nullptr;
    }
    FreeRetrievalArgs(child, args);
    return 1;
}

// The row's rows from the root's saved-report file into the child (its
// buffers live for the time of the read).
int FillFromFile(LXInstance* parent, LXInstance* child, ReportGobDefinition* object, int32_t row) {
    if (gFileServices.rowsFromFile == nullptr) return 1;
    NestingLink* link = NestingLinkOf(child);
    link->flags |= nestingBuffersLive;
    int filled = gFileServices.rowsFromFile(parent, child, object, row);
    link->flags &= uint16_t(~nestingBuffersLive);
    return filled;
}

struct CurrentNestedRow {
    LXInstance* in;
    int32_t saved;
    CurrentNestedRow(LXInstance* instance, int32_t row) : in(instance) {
        NestingLink* link = EnsureNestingLink(in);
        (void)link;
        saved = in->nestedContext != nullptr ? in->nestedContext->currentNestedRow : -1;
        if (in->nestedContext != nullptr) in->nestedContext->currentNestedRow = row;
    }
    ~CurrentNestedRow() {
        if (in->nestedContext != nullptr) in->nestedContext->currentNestedRow = saved;
    }
};

NestedChildRecord* MakeRecord(LXInstance* parent, ReportGobDefinition* object, int32_t row) {
    NestedChildList* list = NestedListForRow(parent, object->band, row, true);
    int index = int(object->objectIndex);
    if (list == nullptr || index < 1) return nullptr;
    if (list->count < index) {
        auto* entries = static_cast<NestedChildRecord**>(
            shPoolAllocZero(parent->pool, sizeof(NestedChildRecord*) * size_t(index)));
        if (entries == nullptr) return nullptr;
        for (int32_t i = 0; i < list->count; ++i) entries[i] = list->entries[i];
        shPoolFree(parent->pool, list->entries);
        list->entries = entries;
        list->count = index;
    }
    NestedChildRecord*& record = list->entries[index - 1];
    if (record == nullptr) {
        record = static_cast<NestedChildRecord*>(shPoolAllocZero(parent->pool, sizeof(NestedChildRecord)));
        if (record != nullptr) record->parentRow = row;
    }
    return record;
}

}  // namespace

int RetrieveNestedChild(LXInstance* parent, ReportGobDefinition* object, int32_t row, bool retrieve) {
    return RetrieveNestedChildOwnedBy(parent, object, row, retrieve, nullptr, false);
}

int RetrieveNestedChildOwnedBy(LXInstance* parent, ReportGobDefinition* object, int32_t row, bool retrieve,
                               NestedChildRecord* owner, bool ownerGiven) {
    if (parent == nullptr || object == nullptr || object->kind != gobReport || parent->tableData == nullptr) return 0;
    if (row < 0 || row >= GetRowCount(parent->tableData, bufferPrimary)) return 0;
    LXInstance* root = NestedRootOf(parent);
    NestingLink* rootLink = EnsureNestingLink(root);
    if (rootLink == nullptr || (rootLink->flags & nestingRecursion) != 0) return 0;
    if (retrieve && (rootLink->flags & nestingRetrieveCancelled) != 0) return 0;
    NestedChildRecord* record = MakeRecord(parent, object, row);
    if (record == nullptr) return 0;
    if (record->child != nullptr) return 1;
    record->object = object;
    record->parentRow = row;
    record->bandCode = NestedBandCode(parent, object->band);
    NestedChildRecord* owning = owner;
    if (!ownerGiven && object->owningRow >= 0 && object->owningRow != row)
        owning = NestedRecordOf(parent, object, object->owningRow);
    if (owning == record) owning = nullptr;
    if (owning != nullptr &&
        (owning->flags & (nestedRecordUnusable | nestedRecordLoadFailed | nestedRecordNoCriteria)) != 0)
        return 0;
    CurrentNestedRow current(parent, row);
    LXInstance* child = owning != nullptr ? owning->child : nullptr;
    if (child != nullptr) {
        NestingLinkOf(child)->row = row;
        if (retrieve && (owning->flags & nestedRecordOwnRows) != 0) {
            // Rows of the child's own: every row shows the same ones.
            record->primaryCount = owning->primaryCount;
            record->primaryCapacity = owning->primaryCapacity;
            record->primaryRows = owning->primaryRows;
            record->flags |= nestedRecordOwnRows;
        } else if (retrieve && (owning->flags & nestedRecordNoRetrieve) == 0) {
            int filled = (owning->flags & nestedRecordFromFile) != 0 ? FillFromFile(parent, child, object, row)
                                                                     : FillChild(parent, root, child, object, row);
            record->flags |= owning->flags & nestedRecordFromFile;
            CaptureNestedRecord(child, record);
            record->child = child;
            return filled;
        }
        record->child = child;
        return 1;
    }
    // Whatever becomes of the creation, later rows judge by this row's record.
    object->owningRow = row;
    std::u16string name = Lower(object->dataobject != nullptr ? object->dataobject : u"");
    if (NestsItself(parent, name)) {
        rootLink->flags |= nestingRecursion;
        NestedMessage(parent, 107, object->dataobject);
        return 0;
    }
    // A report loaded from a saved-report file takes the children stored
    // with it, and their rows.
    bool fromFile = false;
    if (gFileServices.childFromFile != nullptr && object->dataobject != nullptr && IsPlainObjectName(object->dataobject)) {
        child = gFileServices.childFromFile(parent, object->dataobject);
        if (child != nullptr && !SetReportName(child, name.c_str())) {
            Services().destroyInstance(child);
            child = nullptr;
        }
        fromFile = child != nullptr;
    }
    std::u16string why;
    if (child == nullptr) child = LoadNestedReport(parent, object->dataobject, &why);
    if (fromFile) record->flags |= nestedRecordFromFile;
    if (child == nullptr) {
        record->flags |= nestedRecordLoadFailed;
        WarnNotMade(object, why);
        NestedMessage(parent, 108, object->dataobject != nullptr ? object->dataobject : u"");
        return 0;
    }
    if (child->presentationStyle == lxStyleRichText) {
        Services().destroyInstance(child);
        record->flags |= nestedRecordUnusable;
        NestedMessage(parent, 106, object->dataobject);
        return 0;
    }
    if (!SetUpChild(parent, root, child, object, row)) {
        Services().destroyInstance(child);
        record->flags |= nestedRecordLoadFailed;
        NestedMessage(parent, 108, object->dataobject);
        return 0;
    }
    if (retrieve && !fromFile && !ApplyNestedCriteria(child, object)) {
        record->flags |= nestedRecordNoCriteria;
        NestedMessage(parent, 37, nullptr);
        CaptureNestedRecord(child, record);
        record->child = child;
        return 0;
    }
    int filled = 1;
    if (retrieve) {
        if (fromFile) {
            filled = FillFromFile(parent, child, object, row);
        } else if (GetRowCount(child->tableData, bufferPrimary) > 0) {
            record->flags |= nestedRecordOwnRows;
        } else if (child->presentationStyle == lxStyleCrosstab && parent->presentationStyle != lxStyleNested &&
                   child->tableData->arguments.count > 0) {
            record->flags |= nestedRecordUnusable;
            NestedMessage(parent, 105, object->dataobject);
            filled = 0;
        } else {
            filled = FillChild(parent, root, child, object, row);
        }
    }
    CaptureNestedRecord(child, record);
    record->child = child;
    return filled;
}

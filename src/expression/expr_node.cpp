// The opcode registry: family and result type of every opcode, node sizes
// and node allocation.
#include "expression/expr_node.h"

#include <array>
#include <cstring>

#include "core/instance.h"
#include "core/units.h"
#include "expression/attr_expr.h"
#include "platform/shr/pool.h"

namespace {

// The defaults apply to every opcode that Build does not list: it is reserved and answers number.
struct OpInfo {
    ExprFamily family = ExprFamily::Reserved;
    ExprType type = exprNumber;
};

using Registry = std::array<OpInfo, opInvalid>;

// Writes without a bounds check, so every opcode given must lie below opInvalid. A repeated opcode
// keeps the entry written last.
void Set(Registry& r, std::initializer_list<int> ops, ExprFamily f, ExprType t = exprNumber) {
    for (int op : ops) r[op] = OpInfo{f, t};
}
// Both ends are included: 311 to 314 sets four opcodes.
void SetRange(Registry& r, int first, int last, ExprFamily f, ExprType t = exprNumber) {
    for (int op = first; op <= last; ++op) r[op] = OpInfo{f, t};
}

// The table is indexed by opcode number. The family entered here decides which record
// ExprNodeBytes allocates and which size ExprNodeSize reports, so it must agree with the struct
// that the code casts the node to. Calls without a type register a number.
Registry Build() {
    Registry r{};
    using F = ExprFamily;
    // Comparisons and logic.
    SetRange(r, 0, 23, F::Binary, exprBoolean);
    SetRange(r, 286, 291, F::Binary, exprBoolean);
    Set(r, {271}, F::Binary, exprBoolean);
    Set(r, {44, 45}, F::Binary, exprBoolean);
    Set(r, {46}, F::Unary, exprBoolean);
    // Arithmetic.
    Set(r, {47}, F::Unary);
    Set(r, {292}, F::Unary, exprDecimal);
    Set(r, {48, 49, 50, 51, 159}, F::Binary);
    SetRange(r, 293, 296, F::Binary, exprDecimal);
    Set(r, {94}, F::Binary, exprString);
    // Column references.
    Set(r, {24}, F::ColumnRef);
    Set(r, {25}, F::ColumnRef, exprString);
    Set(r, {26, 28}, F::ColumnRef, exprDate);
    Set(r, {27}, F::ColumnRef, exprTime);
    Set(r, {285}, F::ColumnRef, exprDecimal);
    // This column reference has no fixed type, so ExprResultType answers untyped for it.
    Set(r, {167}, F::ColumnRef, exprUntyped);
    // Literals.
    Set(r, {29}, F::NumberLiteral);
    Set(r, {30}, F::StringLiteral, exprString);
    Set(r, {31, 33}, F::DateTimeLiteral, exprDate);
    Set(r, {32}, F::DateTimeLiteral, exprTime);
    Set(r, {335}, F::DecimalLiteral, exprDecimal);
    // Holders.
    Set(r, {34}, F::Holder, exprBoolean);
    Set(r, {35}, F::Holder);
    Set(r, {36, 38, 247}, F::Holder, exprUntyped);
    Set(r, {37, 43}, F::Holder, exprString);
    Set(r, {39, 41}, F::Holder, exprDate);
    Set(r, {40}, F::Holder, exprTime);
    Set(r, {42}, F::Holder, exprBitmap);
    Set(r, {299}, F::Holder, exprDecimal);
    Set(r, {182}, F::ListHolder, exprUntyped);
    // 175 stands for a request for any type, so it has no record family or result type of its own.
    Set(r, {175}, F::Reserved, exprUntyped);
    // Aggregates.
    Set(r, {53, 54, 55, 56, 57, 58, 59, 71, 75, 83, 87, 171, 172, 173, 174, 217, 218}, F::Aggregate);
    Set(r, {72, 76, 84, 88}, F::Aggregate, exprString);
    Set(r, {73, 77, 85, 89}, F::Aggregate, exprDate);
    Set(r, {74, 78, 86, 90}, F::Aggregate, exprTime);
    Set(r, {300, 302, 303, 306, 307, 308, 309, 315, 316, 320, 325, 326}, F::Aggregate, exprDecimal);
    // These share the ExprAggregate record with the aggregates above but form their own family,
    // because ExprNodeSize reports 24 for them instead of 16.
    Set(r, {209, 213}, F::LargeSmall);
    Set(r, {210, 214}, F::LargeSmall, exprString);
    Set(r, {211, 215}, F::LargeSmall, exprDate);
    Set(r, {212, 216}, F::LargeSmall, exprTime);
    Set(r, {319, 321}, F::LargeSmall, exprDecimal);
    // The real type depends on the aggregate that the node refers to. Code that needs it must look
    // the aggregate up, as AppendOperandText does.
    Set(r, {91, 170, 323, 336}, F::AggregateResult, exprUntyped);
    // Names whose nodes never exist, and reserved opcodes.
    Set(r, {52, 60, 61, 62, 63, 67, 64, 65, 66, 68, 69, 70, 80, 81, 82, 304, 305, 322}, F::Reserved);
    Set(r, {79}, F::Reserved, exprUntyped);
    Set(r, {155}, F::Unary);
    // String functions.
    Set(r, {92, 97, 277, 298}, F::Unary);
    Set(r, {93, 98, 99, 104, 105, 106, 107, 188, 297}, F::Unary, exprString);
    Set(r, {95, 96, 103, 278, 279, 280}, F::Binary, exprString);
    Set(r, {100, 281}, F::Ternary, exprString);
    Set(r, {101, 272, 282}, F::Ternary);
    Set(r, {102, 283}, F::Quaternary, exprString);
    Set(r, {146}, F::Binary, exprBoolean);
    // Numeric functions.
    Set(r, {108, 109, 110, 111, 112, 113, 114, 116, 117, 119, 120, 121, 122, 138, 273, 274, 275}, F::Unary);
    Set(r, {115, 118, 123}, F::Binary);
    Set(r, {310}, F::Unary, exprDecimal);
    Set(r, {324}, F::Binary, exprDecimal);
    // Date and time.
    Set(r, {124, 125, 128, 131, 132, 133, 136}, F::Unary);
    Set(r, {127}, F::Unary, exprString);
    Set(r, {126, 137}, F::Binary);
    Set(r, {129}, F::Binary, exprDate);
    Set(r, {135}, F::Binary, exprTime);
    Set(r, {130}, F::NoOperand, exprDate);
    Set(r, {134}, F::NoOperand, exprTime);
    // Conversions.
    Set(r, {139, 140, 141, 180, 332}, F::Binary, exprString);
    Set(r, {142, 163, 164, 165}, F::Unary);
    Set(r, {160, 161, 176}, F::Unary, exprDate);
    Set(r, {177}, F::Ternary, exprDate);
    Set(r, {179}, F::Binary, exprDate);
    Set(r, {162, 178}, F::Unary, exprTime);
    Set(r, {166}, F::Unary, exprBitmap);
    Set(r, {284}, F::Unary, exprDecimal);
    // Conditionals.
    Set(r, {143}, F::Ternary);
    Set(r, {144}, F::Ternary, exprString);
    Set(r, {145}, F::Ternary, exprUntyped);
    Set(r, {202}, F::Ternary, exprDate);
    Set(r, {203}, F::Ternary, exprTime);
    Set(r, {318}, F::Ternary, exprDecimal);
    Set(r, {258}, F::Case);
    Set(r, {259}, F::Case, exprString);
    Set(r, {260}, F::Case, exprDate);
    Set(r, {261}, F::Case, exprTime);
    Set(r, {317}, F::Case, exprDecimal);
    Set(r, {262}, F::Binary);
    SetRange(r, 263, 268, F::Unary);
    // The type entered here is not the one reported: a value list carries its own type in the
    // node, and ExprResultType reads it from there.
    Set(r, {250}, F::ValueList);
    // Tests.
    Set(r, {149, 150, 151, 152, 153, 154, 156, 245, 246}, F::Unary, exprBoolean);
    Set(r, {338}, F::Binary, exprBoolean);
    Set(r, {248}, F::Ternary, exprBoolean);
    Set(r, {249, 251, 252, 253, 333}, F::Binary, exprBoolean);
    Set(r, {254, 255, 256, 257, 334}, F::Ternary, exprBoolean);
    // Report state.
    Set(r, {147}, F::NoOperand, exprString);
    Set(r, {148}, F::RowArgument);
    Set(r, {168, 169, 190, 208, 243, 244, 270, 276}, F::NoOperand);
    Set(r, {181, 189}, F::Unary, exprString);
    Set(r, {157}, F::Quaternary, exprString);
    Set(r, {158}, F::Quaternary);
    Set(r, {269}, F::Ternary);
    // Crosstab.
    SetRange(r, 191, 201, F::CrosstabValue);
    SetRange(r, 311, 314, F::CrosstabValue, exprDecimal);
    SetRange(r, 228, 238, F::CrosstabCell);
    SetRange(r, 327, 330, F::CrosstabCell, exprDecimal);
    // References by name.
    Set(r, {204}, F::NamedRef);
    Set(r, {205}, F::NamedRef, exprString);
    Set(r, {206}, F::NamedRef, exprDate);
    Set(r, {207}, F::NamedRef, exprTime);
    Set(r, {301}, F::NamedRef, exprDecimal);
    Set(r, {239}, F::RowArgument);
    Set(r, {240}, F::RowArgument, exprString);
    Set(r, {241}, F::RowArgument, exprDate);
    Set(r, {242}, F::RowArgument, exprTime);
    Set(r, {331}, F::RowArgument, exprDecimal);
    // Host function calls.
    Set(r, {183}, F::HostCall, exprString);
    // Host calls have one opcode per result type, as the registry can hold only one type for each
    // opcode.
    Set(r, {184}, F::HostCall, exprDate);
    Set(r, {185}, F::HostCall);
    Set(r, {186}, F::HostCall, exprBoolean);
    Set(r, {187}, F::HostCall, exprTime);
    Set(r, {337}, F::HostCall, exprDecimal);
    // Sort keys.
    SetRange(r, 219, 227, F::SortKey, exprUntyped);
    return r;
}

const Registry& Reg() {
    // A function-local static is built on the first call and only once, even with several threads,
    // so the registry is ready for code that runs during static initialization too.
    static const Registry registry = Build();
    return registry;
}

}  // namespace

ExprFamily ExprFamilyOf(int opcode) {
    // The range test has to come first, as the array access below is unchecked. Opcodes outside
    // the registry answer Invalid, while unused ones inside it answer Reserved.
    if (opcode < 0 || opcode >= opInvalid) return ExprFamily::Invalid;
    return Reg()[opcode].family;
}

// Covers both families stored as ExprAggregate. The result nodes that take the place of registered
// aggregates are not included; IsAggregateResultOpcode tests for those.
bool IsAggregateOpcode(int opcode) {
    ExprFamily f = ExprFamilyOf(opcode);
    return f == ExprFamily::Aggregate || f == ExprFamily::LargeSmall;
}

bool IsAggregateResultOpcode(int opcode) { return ExprFamilyOf(opcode) == ExprFamily::AggregateResult; }

// Answers 0 for null, for a holder that is no list and for a plain value, so a loop up to this
// count never reads items that are not there. The cast is made only after these checks.
uint16_t ListHolderCount(const AttrExpr* list) {
    if (list == nullptr || list->opcode != opHolderList || (list->flags & exprFlagPlainValue) != 0) {
        return 0;
    }
    return reinterpret_cast<const AttrExprList*>(list)->count;
}

AttrExpr* ListHolderItem(const AttrExpr* list, int index) {
    // The count doubles as the type check: for anything but a list it is 0, which makes every
    // index fail before the items are read.
    if (index < 0 || index >= ListHolderCount(list)) {
        return nullptr;
    }
    return AttrExprListItems(reinterpret_cast<const AttrExprList*>(list))[index];
}

// List holders form a separate family because their size depends on the item count, but they count
// as holders here.
bool IsHolderOpcode(int opcode) {
    ExprFamily f = ExprFamilyOf(opcode);
    return f == ExprFamily::Holder || f == ExprFamily::ListHolder;
}

// Header, characters and terminator share one block: a text of 3 units takes sizeof(ExprString)
// plus 8 bytes. The caller owns the single reference.
ExprString* NewExprString(shPool* pool, shPoolOwner* owner, const char16_t* text, size_t length) {
    auto* s = static_cast<ExprString*>(
        shPoolAlloc(pool, sizeof(ExprString) + (length + 1) * sizeof(char16_t), owner));
    if (!s) return nullptr;
    s->count = 1;
    char16_t* out = ExprStringText(s);
    // An empty text may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (length) std::memcpy(out, text, length * sizeof(char16_t));
    out[length] = 0;
    return s;
}

void ReleaseExprString(shPool* pool, ExprString* s) {
    if (!s) return;
    // The block is freed when the last reference goes, so a caller must not use its pointer after
    // releasing it.
    if (--s->count <= 0) shPoolFree(pool, s);
}

ExprNode* NewExprNode(shPool* pool, shPoolOwner* owner, size_t bytes, int opcode) {
    // The block must at least hold the common header, or writing the opcode would run past its
    // end.
    if (bytes < sizeof(ExprNode)) bytes = sizeof(ExprNode);
    // Zeroed memory means that operands not yet set read as null, so a partly filled node can
    // still be examined.
    auto* node = static_cast<ExprNode*>(shPoolAllocZero(pool, bytes, owner));
    if (node) node->opcode = static_cast<int16_t>(opcode);
    return node;
}

// The bytes to allocate for a node in memory. Only host calls, value lists, cases and list holders
// use items, since their entries follow the fixed record; a host call with 3 arguments needs its
// record plus three pointers. Other families ignore it.
size_t ExprNodeBytes(int opcode, size_t items) {
    switch (ExprFamilyOf(opcode)) {
    case ExprFamily::NoOperand: return sizeof(ExprNode);
    case ExprFamily::RowArgument: return sizeof(ExprRowArgument);
    case ExprFamily::ColumnRef: return sizeof(ExprColumnRef);
    case ExprFamily::NumberLiteral: return sizeof(ExprNumberLiteral);
    case ExprFamily::StringLiteral: return sizeof(ExprStringLiteral);
    case ExprFamily::DateTimeLiteral: return sizeof(ExprDateTimeLiteral);
    case ExprFamily::DecimalLiteral: return sizeof(ExprDecimalLiteral);
    case ExprFamily::Unary:
    case ExprFamily::Binary:
    case ExprFamily::Ternary:
    // All operators share one record with room for every operand, whatever number they use.
    case ExprFamily::Quaternary: return sizeof(ExprOperator);
    case ExprFamily::Aggregate:
    case ExprFamily::LargeSmall: return sizeof(ExprAggregate);
    case ExprFamily::AggregateResult: return sizeof(ExprAggregateResult);
    case ExprFamily::CrosstabValue: return sizeof(ExprCrosstabValue);
    case ExprFamily::CrosstabCell: return sizeof(ExprCrosstabCell);
    case ExprFamily::NamedRef: return sizeof(ExprNamedRef);
    case ExprFamily::HostCall: return sizeof(ExprHostCall) + items * sizeof(ExprNode*);
    case ExprFamily::ValueList: return sizeof(ExprValueList) + items * sizeof(ExprNode*);
    case ExprFamily::Case: return sizeof(ExprCase) + items * sizeof(ExprCasePair);
    case ExprFamily::ListHolder: return sizeof(AttrExprList) + items * sizeof(AttrExpr*);
    case ExprFamily::Holder: return sizeof(AttrExpr);
    case ExprFamily::SortKey: return sizeof(ExprSortKey);
    case ExprFamily::Reserved:
    case ExprFamily::Invalid: break;
    }
    return sizeof(AttrExpr);  // the largest fixed record
}

// Reports fixed figures that do not follow the struct sizes, so it must not be used to allocate a
// node; ExprNodeBytes does that. The operators show the scheme of 4 per operand: 8, 12, 16 and 20
// for one to four.
uint32_t ExprNodeSize(const ExprNode* node) {
    if (!node) return 0;
    switch (ExprFamilyOf(node->opcode)) {
    case ExprFamily::NoOperand: return 4;
    case ExprFamily::RowArgument: return 6;
    case ExprFamily::ColumnRef: return 10;
    case ExprFamily::NumberLiteral: return 12;
    case ExprFamily::StringLiteral: return 8;
    case ExprFamily::DateTimeLiteral: return 16;
    case ExprFamily::DecimalLiteral: return 20;
    case ExprFamily::Unary: return 8;
    case ExprFamily::Binary: return 12;
    case ExprFamily::Ternary: return 16;
    case ExprFamily::Quaternary: return 20;
    case ExprFamily::Aggregate: return 16;
    case ExprFamily::LargeSmall: return 24;
    case ExprFamily::AggregateResult: return 8;
    case ExprFamily::CrosstabValue: return 8;
    case ExprFamily::CrosstabCell: return 16;
    case ExprFamily::NamedRef: return 12;
    // The counted families add their entries: a host call with 3 arguments gives 12 + 12 = 24, and
    // a case with 2 pairs gives 16 + 16 = 32.
    case ExprFamily::HostCall: return 12 + 4u * static_cast<const ExprHostCall*>(node)->count;
    case ExprFamily::ValueList: return 8 + 4u * static_cast<const ExprValueList*>(node)->count;
    case ExprFamily::Case: return 16 + 8u * static_cast<const ExprCase*>(node)->pairCount;
    case ExprFamily::ListHolder: return 12 + 4u * static_cast<const AttrExprList*>(node)->count;
    case ExprFamily::Holder:
        // Holders share one family but differ in size by kind, so the opcode decides here; a
        // holder opcode not listed gets 52.
        switch (node->opcode) {
        case 34: return 20;
        case 35: return 36;
        case 36: return 28;
        case 37: return 24;
        case 38: case 43: return 28;
        case 39: case 40: case 41: return 40;
        case 42: return 16;
        case 299: return 52;
        case 247: return 16;
        }
        return 52;
    case ExprFamily::SortKey:
    case ExprFamily::Reserved:
    case ExprFamily::Invalid: break;
    }
    return node->opcode == 155 ? 8 : 52;
}

ExprType ExprResultType(const ExprNode* node) {
    // WHEN items answer the type of their first operand; a list holder that of
    // its first item. Neither nests, but the loop keeps this free of recursion.
    for (int guard = 0; node && guard < 8; ++guard) {
        int op = node->opcode;
        // Must come before the registry access at the end of the loop, which does not check its
        // index.
        if (op < 0 || op >= opInvalid) return exprUntyped;
        if (op == opHolderList) {
            auto* list = static_cast<const AttrExprList*>(node);
            // An empty list has no first item to ask, so it is untyped.
            if (list->count == 0) return exprUntyped;
            node = AttrExprListItems(list)[0];
            continue;
        }
        if (op == opValueList) return static_cast<ExprType>(static_cast<const ExprValueList*>(node)->type);
        if (op >= opWhenRange && op <= opWhenNotEqual) {
            // A missing operand becomes a null node, which ends the loop and gives untyped.
            node = static_cast<const ExprOperator*>(node)->operand[0];
            continue;
        }
        // Most nodes end here on the first turn. A list whose first item is a string holder needs
        // two: the first steps to the item, the second reads its type.
        return Reg()[op].type;
    }
    // Reached for a null node, or when eight steps have not led to a typed one.
    return exprUntyped;
}

// A null string is passed on as a null text, which leaves the treatment of nulls to
// CompareStringsNullAware.
int16_t CompareStringValues(const ExprString* a, const ExprString* b, int* null) {
    return CompareStringsNullAware(a ? ExprStringText(a) : nullptr, b ? ExprStringText(b) : nullptr, null);
}

// The counterpart of CompareStringValues that uses CompareStringsByCode; nulls are handed on in
// the same way.
int16_t CompareStringValuesByCode(const ExprString* a, const ExprString* b, int* null) {
    return CompareStringsByCode(a ? ExprStringText(a) : nullptr, b ? ExprStringText(b) : nullptr, null);
}

// Gives this one holder pointer a record of its own, so that a later write does not show up
// wherever the old record is still used. The old record is not freed for the same reason. Only the
// fields named below are carried over; the rest of the copy is zero.
void CopyValueRecordOnWrite(LXInstance* instance, AttrExpr** holder, int16_t unitKind) {
    if (instance == nullptr || holder == nullptr || *holder == nullptr) return;
    const AttrExpr* shared = *holder;
    auto* copy = static_cast<AttrExpr*>(shPoolAllocZero(instance->pool, sizeof(AttrExpr)));
    // Without memory the pointer still leads to the shared record, and nothing is reported to the
    // caller.
    if (copy == nullptr) return;
    copy->opcode = shared->opcode;
    copy->dataType = shared->dataType;
    copy->longCurrent = shared->longCurrent;
    copy->longConstant = shared->longConstant;
    // The unit comes from the argument and not from the shared record; it is the one value that
    // changes with the copy.
    copy->unitKind = unitKind;
    // The text is duplicated so that the two records never point at the same block.
    if (shared->text != nullptr) copy->text = shPoolStrDup(instance->pool, shared->text);
    *holder = copy;
}

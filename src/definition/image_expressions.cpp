// The stored form of expression nodes and attribute values in the definition
// image: every node and every holder is a block of the size ExprNodeSize
// gives, its operands at the positions of the node families (32-bit block
// indexes for child nodes, texts and lists; numbers by their width).
#include "definition/image_records.h"
#include "expression/attr_expr.h"
#include "expression/expr_node.h"

namespace {

// Describes how expression nodes and attribute value holders map to blocks of the definition
// image. One listing function per layout passes each stored field with its byte offset to
// ImageFields, and that same listing runs for both writing and reading, so an offset changed here
// changes both directions. Node layouts begin with the common opcode and flags and then add their
// own operands; child nodes go back through the field interface and get blocks of their own.
// ExprImageKind is the way in: it turns an opcode into the record kind that carries the block
// size, memory size and listing.
void Header(ImageFields& f, ExprNode& n) {
    f.I16(0, n.opcode);
    f.U8(3, n.flags);
}

// List is a template argument rather than a parameter, so the lambda captures nothing and converts
// to the plain function pointer that ImageRecordKind stores. T must derive from ExprNode for the
// Header call. countOffset keeps its default of -1, which marks the kind as fixed in size;
// imageBytes must reach past the last field List names.
template <typename T, void (*List)(ImageFields&, T&)>
ImageRecordKind NodeKind(const char* name, uint32_t imageBytes) {
    return ImageRecordKind{name, imageBytes, sizeof(T), [](ImageFields& f, void* r) {
                               Header(f, *static_cast<T*>(r));
                               List(f, *static_cast<T*>(r));
                           }};
}

void NoOperand(ImageFields&, ExprNode&) {}
void RowArgument(ImageFields& f, ExprRowArgument& n) { f.I16(4, n.value); }
void ColumnRef(ImageFields& f, ExprColumnRef& n) {
    f.U16(4, n.column);
    f.U16(6, n.original);
    f.I16(8, n.rowOffset);
    // The table may not be loaded yet when this node is read, so the range check waits until the
    // report is whole. ColumnNumber, unlike OptionalColumnNumber, does not admit 0.
    f.CheckLater(ImageFields::Check::ColumnNumber, &n.column);
}
void NumberLiteral(ImageFields& f, ExprNumberLiteral& n) { f.F64(4, n.value); }
void StringLiteral(ImageFields& f, ExprStringLiteral& n) { f.SharedString(4, n.value); }
void DateTimeLiteral(ImageFields& f, ExprDateTimeLiteral& n) { f.DateTime(4, n.value); }
void DecimalLiteral(ImageFields& f, ExprDecimalLiteral& n) { f.Decimal(4, n.value); }

// Operand i sits at 4 + 4 * i, so four operands take bytes 4, 8, 12 and 16 and the block is 20
// bytes. The arities share one record type; when fewer operands are listed, the others stay null
// in the zero-filled record.
template <int Operands>
void Operator(ImageFields& f, ExprOperator& n) {
    for (int i = 0; i < Operands; ++i) {
        f.Node(uint32_t(4 + 4 * i), n.operand[i]);
    }
}

// Distinct keys: 16-bit count, then per key (8 bytes from byte 4) the
// expression and its type.
const ImageRecordKind kDistinctListKind{
    "distinct list", 4, sizeof(ExprDistinctList),
    [](ImageFields& f, void* r) {
        auto* list = static_cast<ExprDistinctList*>(r);
        f.U16(0, list->count);
        ExprDistinctKey* keys = ExprDistinctKeys(list);
        // With two keys the expressions are at 4 and 12, the types at 8 and 16, and the block is 4
        // + 8 * 2 = 20 bytes. A type fills only the first two bytes of its 4-byte place. There is
        // no node header, which is why the count can stand at byte 0.
        for (uint16_t i = 0; i < list->count; ++i) {
            f.Node(4 + 8u * i, keys[i].expr);
            f.I16(8 + 8u * i, keys[i].type);
        }
    },
    0, 8, [](uint32_t n) { return sizeof(ExprDistinctList) + n * sizeof(ExprDistinctKey); },
    [](const void* r) { return 4 + 8u * static_cast<const ExprDistinctList*>(r)->count; }};

void Aggregate(ImageFields& f, ExprAggregate& n) {
    f.Node(4, n.argument);
    // The key list is no expression node, so it goes through RecordOf with its own kind instead of
    // Node. A list shared by two aggregates is written once and read back as one.
    f.RecordOf(8, n.distinct, kDistinctListKind);
    f.I16(12, n.range);
}
// Extends the aggregate layout from byte 16 on, so a change to the size of that layout moves these
// two operands as well.
void LargeSmall(ImageFields& f, ExprAggregate& n) {
    Aggregate(f, n);
    f.Node(16, n.ranking);
    f.Node(20, n.count);
}
void AggregateResult(ImageFields& f, ExprAggregateResult& n) {
    f.I16(4, n.range);
    f.I16(6, n.index);
    // The whole node is handed over because range and index are checked together, once the report
    // is loaded.
    f.CheckLater(ImageFields::Check::AggregateResult, &n);
}
void CrosstabValue(ImageFields& f, ExprCrosstabValue& n) {
    f.I16(4, n.value);
    f.I16(6, n.slot);
}
void CrosstabCell(ImageFields& f, ExprCrosstabCell& n) {
    f.I16(4, n.column);
    f.I16(6, n.row);
    f.Text(8, n.name);
    f.I16(12, n.slot);
}
void NamedRef(ImageFields& f, ExprNamedRef& n) {
    f.Text(4, n.name);
    f.I16(8, n.slot);
}
// Only the header and the column node are carried. The other fields of a sort key are not listed
// and so read back as zero.
void SortKey(ImageFields& f, ExprSortKey& n) { f.Node(8, n.column); }

// Counted nodes: the count is read before the items (the reader made the
// record for the count in the block).
const ImageRecordKind kHostCallKind{
    "host call", 12, 0,
    [](ImageFields& f, void* r) {
        auto* n = static_cast<ExprHostCall*>(r);
        Header(f, *n);
        f.Text(4, n->name);
        f.U16(8, n->count);
        for (uint16_t i = 0; i < n->count; ++i) {
            f.Node(12 + 4u * i, ExprHostCallArgs(n)[i]);
        }
    },
    8, 4, [](uint32_t n) { return sizeof(ExprHostCall) + n * sizeof(ExprNode*); },
    [](const void* r) { return ExprNodeSize(static_cast<const ExprNode*>(r)); }};

const ImageRecordKind kValueListKind{
    "value list", 8, 0,
    [](ImageFields& f, void* r) {
        auto* n = static_cast<ExprValueList*>(r);
        Header(f, *n);
        f.U16(4, n->count);
        f.I16(6, n->type);
        for (uint16_t i = 0; i < n->count; ++i) {
            f.Node(8 + 4u * i, ExprValueListItems(n)[i]);
        }
    },
    4, 4, [](uint32_t n) { return sizeof(ExprValueList) + n * sizeof(ExprNode*); },
    [](const void* r) { return ExprNodeSize(static_cast<const ExprNode*>(r)); }};

const ImageRecordKind kCaseKind{
    "case", 16, 0,
    [](ImageFields& f, void* r) {
        auto* n = static_cast<ExprCase*>(r);
        Header(f, *n);
        f.Node(4, n->subject);
        f.Node(8, n->elseValue);
        // The count must be in the record before the loop runs, since the loop bound comes from it
        // while reading too.
        f.U16(12, n->pairCount);
        f.I16(14, n->subjectType);
        // Each pair takes 8 bytes: pair 0 has its nodes at 16 and 20, pair 1 at 24 and 28, so two
        // pairs end the block at byte 32.
        for (uint16_t i = 0; i < n->pairCount; ++i) {
            f.Node(16 + 8u * i, ExprCasePairs(n)[i].when);
            f.Node(20 + 8u * i, ExprCasePairs(n)[i].then);
        }
    },
    12, 8, [](uint32_t n) { return sizeof(ExprCase) + n * sizeof(ExprCasePair); },
    [](const void* r) { return ExprNodeSize(static_cast<const ExprNode*>(r)); }};

const ImageRecordKind kListHolderKind{
    "list holder", 12, 0,
    [](ImageFields& f, void* r) {
        auto* n = static_cast<AttrExprList*>(r);
        Header(f, *n);
        f.Text(4, n->text);
        f.U16(8, n->count);
        for (uint16_t i = 0; i < n->count; ++i) {
            // Items are attribute holders, not bare nodes, so they go through Value.
            f.Value(12 + 4u * i, AttrExprListItems(n)[i]);
        }
    },
    8, 4, [](uint32_t n) { return sizeof(AttrExprList) + n * sizeof(AttrExpr*); },
    [](const void* r) { return ExprNodeSize(static_cast<const ExprNode*>(r)); }};

// Holders: source text and tree, then the kind's cached and constant
// values. A loaded holder evaluates again on first use.
void HolderStart(ImageFields& f, AttrExpr& h) {
    f.Text(4, h.text);
    f.Node(8, h.tree);
    // The mark is stored when writing, but its stored value is ignored when reading: bytes 12 and
    // 13 are not consulted.
    if (f.Reading()) {
        h.reevaluate = 1;
    } else {
        f.I16(12, h.reevaluate);
    }
}
void HolderBoolean(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    f.I16(14, h.boolCurrent);
    f.I16(16, h.boolConstant);
}
void HolderNumber(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    // Each double takes 8 bytes, so the two values fill bytes 20 to 35 and end the 36-byte block.
    f.F64(20, h.numberCurrent);
    f.F64(28, h.numberConstant);
}
void HolderLong(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    f.I16(14, h.sharedMark);
    f.I32(16, h.longCurrent);
    f.I32(20, h.longConstant);
    f.I16(24, h.unitKind);
}
void HolderString(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    f.I16(14, h.sharedMark);
    f.Text(16, h.textCurrent);
    f.Text(20, h.textConstant);
}
void HolderFormat(ImageFields& f, AttrExpr& h) {
    HolderString(f, h);
    f.U8(24, h.dataType);
}
// Builds on HolderStart instead of HolderString so that byte 16, where a string holder keeps its
// current text, is left out. The constant text keeps the same offset as in a string holder.
void HolderPointer(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    f.I16(14, h.sharedMark);
    // The cached text and cursor entry are the run time's: not carried.
    f.Text(20, h.textConstant);
}
void HolderDate(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    f.DateTime(16, h.dateCurrent);
    f.DateTime(28, h.dateConstant);
}
// Does not use HolderStart, because byte 12 holds a text index here and not the reevaluate mark.
// The mark is therefore not stored, and has to be set again in this listing.
void HolderBitmap(ImageFields& f, AttrExpr& h) {
    f.Text(4, h.text);
    f.Node(8, h.tree);
    f.Text(12, h.ownedText);
    if (f.Reading()) {
        h.reevaluate = 1;
    }
}
void HolderDecimal(ImageFields& f, AttrExpr& h) {
    HolderStart(f, h);
    f.Decimal(20, h.decimalCurrent);
    f.Decimal(36, h.decimalConstant);
}
// Carries neither tree nor cached values, and leaves reevaluate untouched, unlike the other
// holders.
void HolderConstant(ImageFields& f, AttrExpr& h) { f.Text(4, h.text); }

// The number given to each kind is the block size in the image, not the memory size. For a column
// reference the last field starts at 8 and takes 2 bytes, hence 10; for a decimal it is 4 + 16 =
// 20.
const ImageRecordKind kNoOperandKind = NodeKind<ExprNode, NoOperand>("node", 4);
const ImageRecordKind kRowArgumentKind = NodeKind<ExprRowArgument, RowArgument>("row argument", 6);
const ImageRecordKind kColumnRefKind = NodeKind<ExprColumnRef, ColumnRef>("column reference", 10);
const ImageRecordKind kNumberKind = NodeKind<ExprNumberLiteral, NumberLiteral>("number", 12);
const ImageRecordKind kStringKind = NodeKind<ExprStringLiteral, StringLiteral>("string", 8);
const ImageRecordKind kDateTimeKind = NodeKind<ExprDateTimeLiteral, DateTimeLiteral>("date-time", 16);
const ImageRecordKind kDecimalKind = NodeKind<ExprDecimalLiteral, DecimalLiteral>("decimal", 20);
const ImageRecordKind kUnaryKind = NodeKind<ExprOperator, Operator<1>>("unary", 8);
const ImageRecordKind kBinaryKind = NodeKind<ExprOperator, Operator<2>>("binary", 12);
const ImageRecordKind kTernaryKind = NodeKind<ExprOperator, Operator<3>>("ternary", 16);
const ImageRecordKind kQuaternaryKind = NodeKind<ExprOperator, Operator<4>>("quaternary", 20);
const ImageRecordKind kAggregateKind = NodeKind<ExprAggregate, Aggregate>("aggregate", 16);
const ImageRecordKind kLargeSmallKind = NodeKind<ExprAggregate, LargeSmall>("large/small", 24);
const ImageRecordKind kAggregateResultKind =
    NodeKind<ExprAggregateResult, AggregateResult>("aggregate result", 8);
const ImageRecordKind kCrosstabValueKind = NodeKind<ExprCrosstabValue, CrosstabValue>("crosstab value", 8);
const ImageRecordKind kCrosstabCellKind = NodeKind<ExprCrosstabCell, CrosstabCell>("crosstab cell", 16);
const ImageRecordKind kNamedRefKind = NodeKind<ExprNamedRef, NamedRef>("computed-field reference", 12);
const ImageRecordKind kSortKeyKind = NodeKind<ExprSortKey, SortKey>("sort key", 52);

// The holder kinds share the record type AttrExpr, so they take equal memory while their blocks
// range from 16 to 52 bytes.
const ImageRecordKind kHolderBoolean = NodeKind<AttrExpr, HolderBoolean>("boolean value", 20);
const ImageRecordKind kHolderNumber = NodeKind<AttrExpr, HolderNumber>("number value", 36);
const ImageRecordKind kHolderLong = NodeKind<AttrExpr, HolderLong>("long value", 28);
const ImageRecordKind kHolderString = NodeKind<AttrExpr, HolderString>("string value", 24);
const ImageRecordKind kHolderFormat = NodeKind<AttrExpr, HolderFormat>("format value", 28);
const ImageRecordKind kHolderPointer = NodeKind<AttrExpr, HolderPointer>("pointer value", 28);
const ImageRecordKind kHolderDate = NodeKind<AttrExpr, HolderDate>("date value", 40);
const ImageRecordKind kHolderBitmap = NodeKind<AttrExpr, HolderBitmap>("bitmap value", 16);
const ImageRecordKind kHolderDecimal = NodeKind<AttrExpr, HolderDecimal>("decimal value", 52);
const ImageRecordKind kHolderConstant = NodeKind<AttrExpr, HolderConstant>("constant value", 16);

}  // namespace

// Returns the address of a constant with static lifetime, which the caller does not own, or
// nullptr when the opcode has no stored form. A new node layout needs its listing, its kind
// constant and a case here.
const ImageRecordKind* ExprImageKind(int opcode) {
    switch (ExprFamilyOf(opcode)) {
    case ExprFamily::NoOperand: return &kNoOperandKind;
    case ExprFamily::RowArgument: return &kRowArgumentKind;
    case ExprFamily::ColumnRef: return &kColumnRefKind;
    case ExprFamily::NumberLiteral: return &kNumberKind;
    case ExprFamily::StringLiteral: return &kStringKind;
    case ExprFamily::DateTimeLiteral: return &kDateTimeKind;
    case ExprFamily::DecimalLiteral: return &kDecimalKind;
    case ExprFamily::Unary: return &kUnaryKind;
    case ExprFamily::Binary: return &kBinaryKind;
    case ExprFamily::Ternary: return &kTernaryKind;
    case ExprFamily::Quaternary: return &kQuaternaryKind;
    case ExprFamily::Aggregate: return &kAggregateKind;
    case ExprFamily::LargeSmall: return &kLargeSmallKind;
    case ExprFamily::AggregateResult: return &kAggregateResultKind;
    case ExprFamily::CrosstabValue: return &kCrosstabValueKind;
    case ExprFamily::CrosstabCell: return &kCrosstabCellKind;
    case ExprFamily::NamedRef: return &kNamedRefKind;
    case ExprFamily::HostCall: return &kHostCallKind;
    case ExprFamily::ValueList: return &kValueListKind;
    case ExprFamily::Case: return &kCaseKind;
    case ExprFamily::ListHolder: return &kListHolderKind;
    case ExprFamily::SortKey: return &kSortKeyKind;
    // Holders form one family but differ in layout, so the opcode itself has to choose.
    case ExprFamily::Holder:
        switch (opcode) {
        case opHolderBoolean: return &kHolderBoolean;
        case opHolderNumber: return &kHolderNumber;
        case opHolderLong: return &kHolderLong;
        case opHolderString: return &kHolderString;
        case opHolderFormat: return &kHolderFormat;
        case opHolderPointer: return &kHolderPointer;
        // Date, time and date-time values share one layout of two 12-byte values.
        case opHolderDate:
        case opHolderTime:
        case opHolderDateTime: return &kHolderDate;
        case opHolderBitmap: return &kHolderBitmap;
        case opHolderDecimal: return &kHolderDecimal;
        case opHolderConstant: return &kHolderConstant;
        default: return nullptr;
        }
    case ExprFamily::Reserved:
    case ExprFamily::Invalid: return nullptr;
    }
    // Reached only if ExprFamilyOf yields a value outside the cases above.
    return nullptr;
}

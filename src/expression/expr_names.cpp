// The compile context of a report's expressions.
#include "expression/expr_names.h"

#include <string>
#include <vector>

#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "core/hashsize.h"
#include "core/instance.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

// columnCount includes slot 0, so a count of 4 makes columns 1 to 3. The blocks are allocated
// zeroed, which lets every failure hand the half-built table to FreeExprNameTable: whatever was
// not reached is still null there.
ExprNameTable* NewExprNameTable(shPool* pool, shPoolOwner* owner, const ExprColumnSource* columns,
                                uint16_t columnCount) {
    auto* names = static_cast<ExprNameTable*>(shPoolAllocZero(pool, sizeof(ExprNameTable), owner));
    if (!names) return nullptr;
    names->pool = pool;
    names->owner = owner;
    // A count of 0 is raised to 1 so that slot 0 always exists.
    names->columnCount = columnCount ? columnCount : 1;
    // Remembers the allocated size separately, because freeing must cover every slot even if
    // columnCount is lowered later.
    names->columnSlots = names->columnCount;
    names->columns = static_cast<ExprColumnEntry*>(
        shPoolAllocZero(pool, sizeof(ExprColumnEntry) * names->columnCount, owner));
    uint32_t count = names->columnCount;
    // Leaves about a quarter of spare room: 40 columns ask NextHashSize for 50.
    names->columnHash = shHashCreate(pool, NextHashSize(count + count / 4), owner);
    if (!names->columns || !names->columnHash) {
        FreeExprNameTable(names);
        return nullptr;
    }
    for (uint16_t i = 1; i < columnCount; ++i) {
        ExprColumnEntry& e = names->columns[i];
        e.column = i;
        // Without a source the entry gets its number only; type, width and name stay zero.
        if (!columns) continue;
        e.type = columns[i].type;
        e.width = columns[i].width;
        if (columns[i].name) {
            // The lower-cased copy is both the entry's name and its hash key. The hash refers to
            // the entry by address, so the column array must not be moved while the table lives.
            e.name = shPoolStrDup(pool, text16::ToLower(columns[i].name), owner);
            if (!e.name || !shHashInsert(names->columnHash, e.name, &e)) {
                FreeExprNameTable(names);
                return nullptr;
            }
        }
    }
    return names;
}

// Accepts null and partly built tables. The computed names, named values and host variables are
// not freed here, since the table only points to them.
void FreeExprNameTable(ExprNameTable* names) {
    if (!names) return;
    shPool* pool = names->pool;
    if (names->columnHash) shHashDestroy(names->columnHash);
    // Only the array goes; the argument names in it belong to the table data.
    if (names->ownedArguments) shPoolFree(pool, names->ownedArguments);
    if (names->columns) {
        // Runs over the allocated slots, not columnCount, so names beyond a lowered count are
        // freed too.
        for (uint16_t i = 0; i < names->columnSlots; ++i)
            if (names->columns[i].name) shPoolFree(pool, names->columns[i].name);
        shPoolFree(pool, names->columns);
    }
    shPoolFree(pool, names);
}

ExprNameTable* BuildExprNameTable(LXInstance* instance) {
    if (!instance) return nullptr;
    // The object model's computed-field hooks outlive a rebuild.
    shHash* computedNames = instance->exprNames ? instance->exprNames->computedNames : nullptr;
    // Both hooks must be read before the old table is freed on the next line.
    ExprComputedFieldFn computedField = instance->exprNames ? instance->exprNames->computedField : nullptr;
    FreeExprNameTable(instance->exprNames);
    // Cleared at once, so that a failure further down leaves the instance with no table instead of
    // a pointer to the freed one.
    instance->exprNames = nullptr;
    const TableData* table = instance->tableData;
    std::vector<ExprColumnSource> sources;
    if (table && table->columns && table->slotCount > 1) {
        // The sources are indexed by column number, so slot 0 stays an empty entry that
        // NewExprNameTable skips.
        sources.resize(static_cast<size_t>(table->slotCount));
        for (int i = 1; i < table->slotCount; ++i) {
            const ColumnDesc& c = table->columns[i];
            // Computed columns are reached through their compute objects.
            sources[static_cast<size_t>(i)] = ExprColumnSource{c.type, c.computeText ? nullptr : c.name, c.width};
        }
    }
    ExprNameTable* names = NewExprNameTable(instance->pool, instance->blockOwner,
                                            sources.empty() ? nullptr : sources.data(),
                                            static_cast<uint16_t>(sources.empty() ? 1 : sources.size()));
    if (!names) return nullptr;
    if (table && table->arguments.count > 0 && table->arguments.items) {
        uint16_t n = table->arguments.count;
        // The array is the name table's own but the name pointers in it are shared, so the table
        // data must outlive it or the name table must be rebuilt.
        names->ownedArguments = static_cast<ExprArgument*>(
            shPoolAlloc(instance->pool, sizeof(ExprArgument) * n, instance->blockOwner));
        if (!names->ownedArguments) {
            FreeExprNameTable(names);
            return nullptr;
        }
        for (uint16_t a = 0; a < n; ++a) {
            const TableArgument& arg = table->arguments.items[a];
            names->ownedArguments[a] = ExprArgument{arg.name, arg.type, arg.isList};
        }
        names->arguments = names->ownedArguments;
        names->argumentCount = n;
    }
    names->computedNames = computedNames;
    names->computedField = computedField;
    // A negative group count is stored as 0, as the field is unsigned.
    names->groupCount = instance->groupCount > 0 ? static_cast<uint16_t>(instance->groupCount) : 0;
    names->hostContext = instance->hostContext ? static_cast<uint32_t>(instance->hostContext->noUserPrompts) : 0;
    // The instance gets the table only once it is complete; the earlier exits leave it null.
    instance->exprNames = names;
    return names;
}

// Makes a holder for a text that needs no expression tree and records the result type and width as
// a compile would. A null text in the table is allowed and gives a holder without text.
AttrExpr* NewConstantAttrExpr(ExprNameTable* names, int kind) {
    if (!names) return nullptr;
    auto* holder = static_cast<AttrExpr*>(shPoolAllocZero(names->pool, sizeof(AttrExpr), names->owner));
    if (!holder) return nullptr;
    // "Any" is only a request, so the holder is stored under the constant opcode instead.
    holder->opcode = static_cast<int16_t>(kind == opHolderAny ? opHolderConstant : kind);
    if (names->text) {
        holder->text = shPoolStrDup(names->pool, names->text, names->owner);
        if (!holder->text) {
            // The holder is given back when its text cannot be copied, so a failure leaves no
            // block behind.
            shPoolFree(names->pool, holder);
            return nullptr;
        }
    }
    switch (kind) {
    case opHolderBoolean:
        // A boolean holder starts out true, for both its current and its constant value; the other
        // kinds keep the zeros of the allocation.
        holder->boolCurrent = holder->boolConstant = 1;
        break;
    case opHolderString: case opHolderFormat: case opHolderPointer:
        holder->reevaluate = 1;
        break;
    default:
        break;  // doubles, decimal areas and the rest stay zero
    }
    switch (kind) {
    case opHolderBoolean: case opHolderString: case opHolderFormat: case opHolderPointer: case opHolderList:
        // Boolean and list holders report the string code too, since there is no result code of
        // their own.
        names->resultType = exprCodeString;
        names->width = 10;
        break;
    case opHolderDecimal:
        names->resultType = exprCodeDecimal;
        names->width = 8;
        break;
    default:
        names->resultType = exprCodeNumber;
        names->width = 8;
        break;
    }
    return holder;
}

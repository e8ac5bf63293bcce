/*
 * Finds a free obj_n name by counting upwards and testing each candidate against the names already
 * held. MakeDefaultName keeps the counter in the context across calls and passes the compile's own
 * hash as extraNames. MakeObjectName does the search, copies the name into the instance pool and,
 * when given an object, enters it in the report's hashes so that later searches see it.
 */
#include "definition/object_names.h"

#include <cstdio>
#include <string>

#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "definition/syntax_context.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "platform/shr/clock.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// A hash that does not exist counts as holding no names.
bool Taken(const shHash* hash, std::u16string_view name) {
    return hash != nullptr && shHashFind(hash, name) != nullptr;
}

std::u16string ObjectName(uint32_t n) {
    // The buffer suffices for a 32-bit n: the longest name, obj_4294967295, has 14 characters plus
    // the terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "obj_%lu", static_cast<unsigned long>(n));
    return text16::FromUtf8(buffer);
}

void AddBandNames(shHashSet* names, const BandDefinition* band) {
    // A null band gives an empty walk, so callers may pass bands that the report does not have.
    for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        if (r->name != nullptr) {
            shHashSetAdd(names, r->name);
        }
    }
}

// The names of every object of the report's bands, for a report whose name
// hashes are not built.
shHashSet* CollectObjectNames(LXInstance* instance) {
    // The caller owns the returned set and must destroy it.
    shHashSet* names = shHashSetCreate(instance->pool, 67);
    if (names == nullptr) {
        return nullptr;
    }
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        AddBandNames(names, b);
    }
    for (const BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand,
                                    instance->backgroundBand, instance->foregroundBand}) {
        AddBandNames(names, b);
    }
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        AddBandNames(names, g->header);
        AddBandNames(names, g->trailer);
    }
    return names;
}

// Enters a newly named object in the report's hashes: through its object
// when the report's objects exist, else as a definition only.
void EnterObjectName(LXInstance* instance, GobDefinition* object) {
    LXLorvantine* root = instance->root;
    LXGob* gob = root != nullptr ? root->FindGob(object) : nullptr;
    if (gob != nullptr) {
        root->AddObjectName(gob);
    } else if (instance->definitionNames != nullptr) {
        shHashInsert(instance->definitionNames, object->name, object);
    }
}

}  // namespace

char16_t* MakeObjectName(LXInstance* instance, GobDefinition* object, uint32_t* counter, shHash* extraNames) {
    if (instance == nullptr) {
        return nullptr;
    }
    uint32_t n = counter != nullptr ? *counter : shGetTickCount();
    // The table is built on demand for its column names; if there is still none afterwards,
    // columns are not checked.
    if (instance->exprNames == nullptr) {
        BuildExprNameTable(instance);
    }
    const shHash* columns = instance->exprNames != nullptr ? instance->exprNames->columnHash : nullptr;
    const shHash* objects = instance->root != nullptr ? instance->root->objectNames : nullptr;
    shHashSet* walked = nullptr;
    // Walking the bands is needed only when neither name hash exists. Without the set, taken names
    // could not be recognised, so a failure to create it ends the call.
    if (objects == nullptr && instance->definitionNames == nullptr) {
        walked = CollectObjectNames(instance);
        if (walked == nullptr) {
            return nullptr;
        }
    }
    std::u16string name;
    // Every try moves on by one; the report holds far fewer names than there
    // are numbers, so a free one comes before the numbers wrap.
    for (;; ++n) {
        name = ObjectName(n);
        if (!Taken(objects, name) && !Taken(instance->definitionNames, name) && !Taken(columns, name) &&
            !Taken(extraNames, name) && (walked == nullptr || !shHashSetContains(walked, name))) {
            break;
        }
    }
    if (walked != nullptr) {
        shHashSetDestroy(walked);
    }
    char16_t* copy = shPoolStrDup(instance->pool, name);
    if (copy == nullptr) {
        return nullptr;
    }
    // With *counter at 7 and obj_7 taken, the name is obj_8 and *counter becomes 9. A failed copy
    // returns earlier and leaves the counter alone.
    if (counter != nullptr) {
        *counter = n + 1;
    }
    if (object != nullptr) {
        // The name must be set first, because EnterObjectName uses it as the key for
        // definitionNames.
        object->name = copy;
        EnterObjectName(instance, object);
    }
    return copy;
}

char16_t* MakeDefaultName(SyntaxContext* ctx, GobDefinition* object) {
    if (ctx == nullptr) {
        return nullptr;
    }
    // Seeded once per context, so later calls continue after the last number used instead of going
    // back to the tick count.
    if (ctx->nameCounterSeeded == 0) {
        ctx->nameCounter = shGetTickCount();
        ctx->nameCounterSeeded = 1;
    }
    char16_t* name = MakeObjectName(ctx->instance, object, &ctx->nameCounter, ctx->objectNames);
    // A record already linked during a compile missed the compile's hash.
    if (name != nullptr && object != nullptr && object->band != nullptr && ctx->objectNames != nullptr) {
        shHashInsert(ctx->objectNames, name, object);
    }
    return name;
}

// The registry of live objects handed to the host: interface objects,
// connections and storages. A pointer the host passes back is used only
// while the registry holds it under the expected kind, so a stale, freed or
// foreign pointer is recognised without reading its memory.
#pragma once

#include <cstddef>

enum class ComLiveKind {
    semanticFunctions,
    externalFunctions,
    transactionFunctions,
    graphFunctions,
    reportGraphFunctions,
    graphTextBlock,  // texts the stand-alone chart handed out
    connection,
    storage,
    retrievalArgs,  // argument lists built for the host
};

void ComRegisterLive(ComLiveKind kind, const void* object);
void ComUnregisterLive(ComLiveKind kind, const void* object);
bool ComIsLive(ComLiveKind kind, const void* object);
// How many objects are live on their own (not inside an owner).
size_t ComLiveUnownedCount();

// Objects that live inside an owner (blocks of a report's pool): live only
// for that owner, and forgotten all at once when the owner goes.
void ComRegisterOwned(ComLiveKind kind, const void* object, const void* owner);
bool ComIsLiveFor(ComLiveKind kind, const void* object, const void* owner);
void ComForgetOwnedBy(const void* owner);

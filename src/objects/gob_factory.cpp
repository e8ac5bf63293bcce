#include "objects/gob_factory.h"

#include <memory>

#include "definition/band_definition.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/text.h"

LXGob* NewGobForDefinition(LXInstance* instance, GobDefinition* definition) {
    if (definition == nullptr) {
        return nullptr;
    }
    switch (definition->kind) {
    case gobColumn:
        return new LXColumnGob(instance, definition);
    case gobCompute:
        return new LXComputeGob(instance, definition);
    case gobText:
        return new LXTextGob(instance, definition);
    default:
        return nullptr;
    }
}

void WriteGobList(SyntaxContext* ctx, LXInstance* instance, const BandDefinition* band) {
    if (band == nullptr) {
        return;
    }
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        std::unique_ptr<LXGob> gob(NewGobForDefinition(instance, r));
        if (gob != nullptr) {
            gob->WriteSyntax(ctx);
        }
    }
}

// Destroying generated objects of a crosstab report.
#include "styles/crosstab_cleanup.h"

#include <vector>

#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "definition/modify_create.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "objects/text.h"

namespace {

// The records first, then the destruction: destroying unlinks them.
std::vector<GobDefinition*> RecordsOf(const BandDefinition* band) {
    // A null band gives an empty list, so callers can pass optional bands without testing them
    // first.
    std::vector<GobDefinition*> out;
    for (GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) out.push_back(r);
    return out;
}

// The kind is tested before the cast, which is valid for text records alone. The match is exact:
// one blank passes, while an empty text, two blanks or a missing text does not.
bool IsBlankText(const GobDefinition* r) {
    if (r->kind != gobText) return false;
    const AttrExpr* text = static_cast<const TextDefinition*>(r)->text;
    return text != nullptr && text->text != nullptr && std::u16string_view(text->text) == u" ";
}

}  // namespace

void CrossTabCleanupHeader(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* in = root != nullptr ? root->instance : nullptr;
    if (in == nullptr) return;
    // With no header bands the walk ends on null and nothing is destroyed; with several, the bands
    // before the last stay untouched.
    BandDefinition* last = in->headerBands;
    while (last != nullptr && last->next != nullptr) last = last->next;
    for (GobDefinition* r : RecordsOf(last)) {
        if (IsBlankText(r)) DestroyGobByDefinition(root, ctx, r);
    }
}

void CrossTabCleanupDynamic(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* in = root != nullptr ? root->instance : nullptr;
    if (in == nullptr) return;
    // Lists the bands ahead of the destroying loop. Null entries are allowed, since a missing
    // detail band, group header or summary yields no records in RecordsOf.
    std::vector<BandDefinition*> bands;
    for (BandDefinition* h = in->headerBands; h != nullptr; h = h->next) bands.push_back(h);
    bands.push_back(in->detailBand);
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        bands.push_back(g->header);
        bands.push_back(g->trailer);
    }
    for (BandDefinition* b : {in->summaryBand, in->footerBand, in->foregroundBand, in->backgroundBand})
        bands.push_back(b);
    for (BandDefinition* band : bands) {
        for (GobDefinition* r : RecordsOf(band)) DestroyGobByDefinition(root, ctx, r);
    }
}

// Every attribute value of a graphic-object record (its colours, geometry,
// font, texts, edit-style values ...), reached through the record's listing
// in the definition image, which names each of them.
#pragma once

#include <functional>

struct AttrExpr;
struct GobDefinition;

// Calls visit with each value slot of the record (its visibility, tag and
// pointer first) and of the records it holds (its font, link and settings
// records), list holders included; null slots too. A kind without an image
// form has only the first three.
void ForEachGobValue(GobDefinition* record, const std::function<void(AttrExpr*&)>& visit);

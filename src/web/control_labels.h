// The texts that name a page's controls and head its columns.
#pragma once

#include <string>
#include <vector>

struct GobDefinition;
struct LXInstance;

// The header texts over the detail columns of a tabular or grid report:
// the lowest line of texts of its first header band, when two or more
// texts stand there each over an object of the detail band. Empty for
// other reports.
std::vector<const GobDefinition*> WebColumnHeaders(LXInstance* instance);
// The column header over the object (one of the detail band), or null.
const GobDefinition* WebColumnHeaderOf(LXInstance* instance, const GobDefinition* object);
// The name of a control for assistive technology: the text named after
// its object (NAME_t), else the column header over it, else the nearest
// text before it on its line, else the object's name.
std::u16string ControlAccessibleName(LXInstance* instance, const GobDefinition* object);

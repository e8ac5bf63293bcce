// The desktop window's graph menu: which graph of the report lies under a
// point, and its property sheet, whose settings go into the graph the
// report shows (until its rows are retrieved again, which builds the graph
// anew from the report's own settings).
#pragma once

#include <string>

#include "platform/win/types.h"

struct LXInstance;

// The name of the graph under the point (screen coordinates of the view);
// false over anything else.
bool GraphUnderPoint(LXInstance* instance, POINT at, std::u16string* name);
// Runs the property sheet of the named graph over the report's window; the
// report is drawn again after each Apply and OK. False with the reason when
// the report has no such graph, it is not drawn yet, or it is built anew at
// each drawing (a graph of the rows shown or of a group).
bool ShowGraphProperties(LXInstance* instance, const std::u16string& name, std::string* why);

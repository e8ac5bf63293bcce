// The chart of a report's graph object as the host's graph slots reach it.
#pragma once

#include "core/instance.h"

class GraphServices;
struct GobDefinition;

// The graph object of that name (cut to 49 characters, without regard to
// case) in *object, or null when the report has none; the answer is the
// services of the chart it holds, or null when it holds none that serves
// the host.
GraphServices* ReportGraphServices(LXInstance* report, const char16_t* name, GobDefinition** object);

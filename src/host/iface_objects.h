// Makers of the interface objects behind the exported factories. Each
// object is a table of slots in a block of the global allocator, entered in
// the registry of live objects until its Release.
#pragma once

#include "lorvantine.h"

lvSemanticFunctions* NewSemanticFunctions();
lvExternalFunctions* NewExternalFunctions();
lvTransactionFunctions* NewTransactionFunctions();
lvGraphFunctions* NewGraphFunctions();
lvReportGraphFunctions* NewReportGraphFunctions();

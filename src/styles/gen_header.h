// The parts of generated report source that every presentation style
// shares: the release line and report element, the retrieval arguments of
// the table element, and the closing htmltable element.
#pragma once

#include "styles/gen_context.h"

void WriteReportHeader(SyntaxGenContext& ctx);
// "arguments=((name, type), ...)" of the context's arguments.
void WriteRetrievalArguments(SyntaxGenContext& ctx);
void WriteHtmlTableElement(SyntaxGenContext& ctx);
// The type word of an argument type code (1 number ... 12 decimallist);
// null for an unknown code.
const char16_t* GenArgumentTypeWord(uint8_t type);

// The client script library built into the engine (the template whose
// sections generated pages expand), with line ends as CR LF.
#pragma once

#include <string_view>

std::u16string_view ClientScriptLibrary();

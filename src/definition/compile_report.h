// lxCompile: report source text to a new report instance.
#pragma once

#include <cstdint>

struct LXInstance;
struct LXHostContext;
struct UncompiledValue;

// Compiles wide source text into a new instance, or null. errorText is null
// or a buffer of at least 256 characters that receives the refusal; without
// one the refusal is shown in a message box unless the host context asks for
// no prompts. The fourth argument is not read.
LXInstance* lxCompile(const char16_t* source, char16_t* errorText, LXHostContext* hostContext,
                      intptr_t reserved);

// lxCompile that also gives the number of the message that refused the
// source (0 when it compiled or when nothing was reported).
// line and column (may be null) receive the position of a syntax error (1
// and 1 for a refused release line, 0 when it compiled). uncompiled (may
// be null) receives, for a source that compiled, the first attribute value
// that stayed a constant because its text does not compile (its message id
// stays 0 when there is none).
LXInstance* CompileReport(const char16_t* source, char16_t* errorText, LXHostContext* hostContext,
                          int32_t* messageId, int32_t* line = nullptr, int32_t* column = nullptr,
                          UncompiledValue* uncompiled = nullptr);

// Capacity of a caller's error text buffer.
constexpr int lxErrorTextCapacity = 256;

// The host entries' Modify and Describe steps: Modify texts applied to a
// compiled report before a command's own work, and Describe requests
// answered as UTF-8 text.
#pragma once

#include <cstddef>

struct LXInstance;

// What the entries answer when a Modify text was refused.
constexpr int lvModifyRefused = -2;

// Applies the Modify texts in order: 0, or lvModifyRefused with the error
// text of the first refused one in message and its position (within that
// text) in line and column (either may be null).
int ApplyHostModifies(LXInstance* instance, const char* const* modifies, size_t count, char* message,
                      size_t capacity, int* line, int* column);
// The Describe answers of the requests (joined by blanks into one request
// text) as a new UTF-8 text in *answer (free it with lvFreeText): 0, 1 when
// a request was refused (the answer then ends with "!"), -1 when memory is
// short.
int HostDescribe(LXInstance* instance, const char* const* requests, size_t count, char** answer, char* message,
                 size_t capacity);

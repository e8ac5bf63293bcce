// A graph of a generated page as an image: drawn for a row into a bitmap
// and handed to the host, which answers with the image's address.
#pragma once

#include <cstdint>
#include <string>

struct GobDefinition;
struct LXInstance;

// The host's namer of graph images: the graph drawn into a bitmap, the
// object's name, the row and a buffer of the capacity; a non-zero answer
// leaves the image's address in the buffer.
using LXGraphImageCallback = int32_t (*)(void* bitmap, const char16_t* objectName, int32_t row, char16_t* buffer,
                                         int32_t capacity);

// The graph object drawn for the row (-1: the current one) into a bitmap of
// width x height screen pixels on white and handed to the report's graph
// image callback: the address it answers, or empty (no callback, it
// declines, nothing to draw). freeData lets the graph's data go afterwards.
std::u16string WebGraphImageSource(LXInstance* instance, GobDefinition* object, int32_t row, int32_t width,
                                   int32_t height, bool freeData);

// What the two graph interfaces share: host value records built from slot
// arguments, the packing of line style words, the refusals that the
// attribute setters make before the chart sees a value, and the
// repaint of a report window after a change.
#pragma once

#include <cstdint>

#include "graph/graph_services.h"
#include "host/iface_frame.h"
#include "lorvantine.h"

static_assert(sizeof(lvGraphValue) == sizeof(GraphHostValue), "the host's value record is the chart's");

inline GraphHostValue TextValue(const char16_t* text) {
    return GraphHostValue{text, graphValueFlags, graphValueText};
}
inline GraphHostValue NumberValue(const double* number) {
    return GraphHostValue{number, graphValueFlags, graphValueDouble};
}
// Type 12 date, 13 time, anything else datetime.
inline GraphHostValue DateTimeValue(const void* value, int32_t type) {
    uint16_t code = type == graphValueDate || type == graphValueTime ? uint16_t(type) : uint16_t(graphValueDateTime);
    return GraphHostValue{value, graphValueFlags, code};
}

// One or two values in the order of the slot's arguments; the chart gets
// them as records with the second value first.
struct Values {
    GraphHostValue records[2];
    int count;
    explicit Values(GraphHostValue only) : records{only, {}}, count(1) {}
    Values(GraphHostValue first, GraphHostValue second) : records{second, first}, count(2) {}
};

// Style in the low byte, width in the high byte; styles 5, 88 and 99 are
// kept alone.
inline uint16_t LineStyleWord(int32_t style, int32_t width) {
    if (style == 5 || style == 88 || style == 99) return uint16_t(style);
    return uint16_t((style & 0xFF) | ((width & 0xFF) << 8));
}

// The refusals of the setters: explode percentages outside 0 to 500 and
// symbol 77.
inline bool ValidExplode(int32_t percent) {
    return percent >= 0 && percent <= 500;
}
inline bool ValidSymbol(int32_t symbol) {
    return symbol != 77;
}
// Line, pie and scatter charts keep no overlay series.
inline bool TakesOverlay(int type) {
    return type < 11 || type > 13;
}

// Attribute readers of a point (point > 0) or a series (point 0): the
// chart's answer, and the attribute through the outs when it succeeded.
inline int ReadColor(GraphServices& g, int series, int point, int kind, uint32_t* color) {
    uint32_t value = 0;
    int result = g.GetColor(series, point, kind, &value);
    if (result >= 0) Put(color, value);
    return result;
}
inline int ReadLineStyle(GraphServices& g, int series, int point, int32_t* style, int32_t* width) {
    uint16_t word = 0;
    int result = g.GetLineStyle(series, point, &word);
    if (result >= 0) {
        Put(style, word & 0xFF);
        Put(width, word >> 8);
    }
    return result;
}
inline int ReadFillPattern(GraphServices& g, int series, int point, int16_t* pattern) {
    int16_t value = 0;
    int result = g.GetFillPattern(series, point, &value);
    if (result >= 0) Put(pattern, value);
    return result;
}
template <class T>
int ReadSymbol(GraphServices& g, int series, int point, T* symbol) {
    int16_t value = 0;
    int result = g.GetSymbol(series, point, &value);
    if (result >= 0) Put(symbol, value);
    return result;
}
inline int ReadOverlay(GraphServices& g, int series, int32_t* flag) {
    int32_t value = 0;
    int result = g.GetOverlay(series, &value);
    if (result >= 0) Put(flag, value);
    return result;
}

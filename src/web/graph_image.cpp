// A graph of a generated page drawn into a bitmap and named by the host.
#include "web/graph_image.h"

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/web_settings.h"
#include "objects/graph.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"

std::u16string WebGraphImageSource(LXInstance* in, GobDefinition* object, int32_t row, int32_t width, int32_t height,
                                   bool freeData) {
    std::u16string source;
    if (in == nullptr || object == nullptr) return source;
    auto* g = static_cast<GraphDefinition*>(object);
    auto* gob = in->root != nullptr ? dynamic_cast<LXGraphGob*>(in->root->FindGob(object)) : nullptr;
    HTMLGenRuntime* runtime = in->htmlGen != nullptr ? in->htmlGen->runtime : nullptr;
    auto callback = runtime != nullptr ? reinterpret_cast<LXGraphImageCallback>(runtime->callback) : nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap =
        memory != nullptr && width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (gob != nullptr && bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        RECT area{0, 0, width, height};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(memory, &area, white);
        DeleteObject(white);
        // Painting the chart does not paint the report's window.
        const bool redrawOff = in->Flag2(lxFlag2RedrawOff);
        in->SetFlag2(lxFlag2RedrawOff, true);
        const int32_t saved = in->tableData != nullptr ? in->tableData->currentRow : -1;
        if (in->tableData != nullptr && row >= 0) in->tableData->currentRow = row;
        if (Graph* chart = gob->BuildGraphData(height, width, memory))
            LXGraphGob::PaintChart(chart, memory, memory, area, true);
        if (in->tableData != nullptr) in->tableData->currentRow = saved;
        in->SetFlag2(lxFlag2RedrawOff, redrawOff);
        SelectObject(memory, previous);
        char16_t buffer[1024] = {};
        const std::u16string name = object->name != nullptr ? object->name : u"";
        if (callback != nullptr && callback(bitmap, name.c_str(), row, buffer, 1024) != 0) {
            buffer[1023] = 0;
            source = buffer;
        }
        if (freeData) FreeGraphData(in, g, false);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return source;
}

// A graph of a generated page drawn into a bitmap and named by the host.
#include "web/graph_image.h"

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "definition/web_settings.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"

#include <cstdio>

namespace {

thread_local WebGraphImageWriter tWriter;

}  // namespace

WebGraphImageScope::WebGraphImageScope(WebGraphImageWriter writer) : previous_(std::move(tWriter)) {
    tWriter = std::move(writer);
}

WebGraphImageScope::~WebGraphImageScope() { tWriter = std::move(previous_); }

bool WebGraphImageWriterInForce() { return static_cast<bool>(tWriter); }

namespace {

// A file name made of the letters, digits and underscores of a report's or
// graph's name. A name that loses characters on the way (say "g$1" beside
// "g#1", or letters outside ASCII) or is cut short gets a hash of the whole
// name, so two graphs of one page never write the same file.
std::string PlainName(std::string_view text) {
    constexpr size_t kLongest = 64;
    std::string out;
    bool changed = false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        out.push_back(ok ? c : '_');
        changed |= !ok;
    }
    if (out.empty()) return "graph";
    if (!changed && out.size() <= kLongest) return out;
    uint32_t hash = 2166136261u;  // FNV-1a over the name's bytes
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    char suffix[10];
    std::snprintf(suffix, sizeof suffix, "_%08x", static_cast<unsigned>(hash));
    return out.substr(0, kLongest - 9) + suffix;
}

}  // namespace

WebGraphImageWriter GraphImageFiles(const std::string& folder, const std::string& prefix, const std::string& stem,
                                    std::set<std::string>* written) {
    return [=](HBITMAP bitmap, std::u16string_view object, int32_t row) -> std::u16string {
        std::string png;
        if (!lvBitmapPngBytes(bitmap, &png)) return std::u16string();
        const std::string name = PlainName(stem) + "_" + PlainName(text16::ToUtf8(object)) +
                                 (row >= 0 ? "_" + std::to_string(row + 1) : std::string()) + ".png";
        shFile* file = shFileOpenWrite(text16::FromUtf8(folder + "/" + name));
        bool ok = file != nullptr && shFileWrite(file, png.data(), png.size()) == png.size();
        if (file != nullptr && !ok)
            shFileDiscard(file);
        else if (file != nullptr)
            ok = shFileClose(file);
        if (!ok) return std::u16string();
        if (written != nullptr) written->insert(name);
        return text16::FromUtf8(prefix + name);
    };
}

PictureBox PictureBoxOf(const GobDefinition* object) {
    if (object == nullptr) return {};
    if (object->kind == gobGraph) {
        auto* g = static_cast<const GraphDefinition*>(object);
        return PictureBox{g->x, g->y, g->width, g->height};
    }
    if (object->kind == gobOle) {
        auto* o = static_cast<const OleGobDefinition*>(object);
        return PictureBox{o->x, o->y, o->width, o->height};
    }
    return {};
}

void WebShowGraphs(LXInstance* instance) {
    if (instance == nullptr) return;
    auto any = [](LXInstance*, GobDefinition*, void*) { return 1; };
    if (ForEachBandObject(instance, nullptr, any, gobGraph) == nullptr &&
        ForEachBandObject(instance, nullptr, any, gobOle) == nullptr)
        return;
    auto* gen = static_cast<HTMLGenDefinition*>(EnsureWebSettingsRecord(instance, webHTMLGen));
    if (gen != nullptr && gen->runtime != nullptr) gen->runtime->renderGraph = 1;
}

void SplitOutputPath(const std::u16string& path, std::string* folder, std::string* stem) {
    const std::string text = text16::ToUtf8(path);
    const size_t slash = text.rfind('/');
    *folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : text.substr(0, slash);
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = name.rfind('.');
    *stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::u16string WebGraphImageSource(LXInstance* in, GobDefinition* object, int32_t row, int32_t width, int32_t height,
                                   bool freeData) {
    std::u16string source;
    if (in == nullptr || object == nullptr) return source;
    const bool ole = object->kind == gobOle;
    auto* g = static_cast<GraphDefinition*>(object);
    auto* gob = !ole && in->root != nullptr ? dynamic_cast<LXGraphGob*>(in->root->FindGob(object)) : nullptr;
    HTMLGenRuntime* runtime = in->htmlGen != nullptr ? in->htmlGen->runtime : nullptr;
    auto callback = runtime != nullptr ? reinterpret_cast<LXGraphImageCallback>(runtime->callback) : nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap =
        memory != nullptr && width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if ((gob != nullptr || ole) && bitmap != nullptr) {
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
        bool drawn = true;
        if (ole) {
            drawn = PaintOleGob(in, static_cast<OleGobDefinition*>(object), row, area, memory);
        } else if (Graph* chart = gob->BuildGraphData(height, width, memory)) {
            LXGraphGob::PaintChart(chart, memory, memory, area, true);
        }
        if (in->tableData != nullptr) in->tableData->currentRow = saved;
        in->SetFlag2(lxFlag2RedrawOff, redrawOff);
        SelectObject(memory, previous);
        char16_t buffer[1024] = {};
        const std::u16string name = object->name != nullptr ? object->name : u"";
        if (!drawn) {
            // Nothing to show: no image.
        } else if (callback != nullptr) {
            if (callback(bitmap, name.c_str(), row, buffer, 1024) != 0) {
                buffer[1023] = 0;
                source = buffer;
            }
        } else if (tWriter) {
            source = tWriter(bitmap, name, row);
        }
        if (freeData && !ole) FreeGraphData(in, g, false);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return source;
}

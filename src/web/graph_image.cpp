// A graph of a generated page drawn into a bitmap and named by the host.
#include "web/graph_image.h"

#include "core/instance.h"
#include "core/units.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "definition/web_settings.h"
#include "expression/attr_eval.h"
#include "objects/bitmap.h"
#include "objects/button.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"
#include "platform/shr/files.h"
#include "platform/shr/image_cache.h"
#include "platform/shr/image_writer.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"
#include "resources/bitmaps.h"
#include "web/object_presentation.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include <cstdio>

// The writers in force on this thread, with the images written through
// them: a picture's file and frame (or a button action's name and code) to
// its address, a graph's object and row to its name, and the names taken
// by any image of the page.
struct WebGraphImageScope::Kept {
    WebImageWriters writers;
    struct Written {
        std::u16string address;
        WebPictureSize size;
    };
    // The third part of the key is the colour made transparent, or kNoPictureKey, so one file
    // cleared of two colours gives two images. Pictures that failed are kept too, with an empty
    // address, and are not tried again in this scope.
    std::map<std::tuple<std::u16string, int32_t, uint32_t>, Written> pictures;
    std::map<std::pair<const void*, int32_t>, std::string> graphs;
    std::set<std::string> names;

    // The name (with ".png") an image of the page takes: the wanted one,
    // else the first of wanted_2, wanted_3, ... that no image took.
    std::string Take(const std::string& wanted) {
        // With "chart" taken, the next image that wants it gets "chart_2.png" and the one after it
        // "chart_3.png". The set holds the names without the extension.
        std::string tried = wanted;
        for (int n = 2; names.count(tried) != 0; ++n) tried = wanted + "_" + std::to_string(n);
        names.insert(tried);
        return tried + ".png";
    }
};

namespace {

thread_local WebGraphImageScope::Kept* tKept = nullptr;

}  // namespace

// A scope starts with no pictures and no names and hides the one before it until it ends. Scopes
// must therefore end on the thread that opened them and in reverse order, since the destructor
// deletes whatever is in force.
WebGraphImageScope::WebGraphImageScope(WebImageWriters writers) : previous_(tKept) {
    tKept = new Kept{std::move(writers), {}, {}, {}};
}

WebGraphImageScope::~WebGraphImageScope() {
    delete tKept;
    tKept = previous_;
}

bool WebGraphImageWriterInForce() { return tKept != nullptr && static_cast<bool>(tKept->writers.picture); }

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
    // The bytes are read as unsigned char: a signed one above 127 would be sign-extended and
    // change the hash.
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    char suffix[10];
    std::snprintf(suffix, sizeof suffix, "_%08x", static_cast<unsigned>(hash));
    // The underscore and eight hex digits take 9 characters, so 55 of the name are kept and the
    // result is at most 64 long.
    return out.substr(0, kLongest - 9) + suffix;
}

}  // namespace

WebImageWriters GraphImageFiles(const std::string& folder, const std::string& prefix, const std::string& stem,
                                std::set<std::string>* written) {
    // The strings are copied into the function, but written is copied as a pointer, so the set
    // must outlive the writers returned.
    auto write = [=](const std::string& name, const std::string& bytes) -> std::u16string {
        shFile* file = shFileOpenWriteNoFollow(text16::FromUtf8(folder + "/" + name));
        // A short write counts as a failure and the file is discarded; after a full write the
        // result of the close decides.
        bool ok = file != nullptr && shFileWrite(file, bytes.data(), bytes.size()) == bytes.size();
        if (file != nullptr && !ok)
            shFileDiscard(file);
        else if (file != nullptr)
            ok = shFileClose(file);
        if (!ok) return std::u16string();
        if (written != nullptr) written->insert(name);
        return text16::FromUtf8(prefix + name);
    };
    WebImageWriters writers;
    writers.picture = [=](std::string_view name, const std::string& bytes) -> std::u16string {
        // The stem sets one page's files apart from another's in the same folder: stem "report"
        // and name "chart.png" give "report_chart.png". Only the stem is made plain here, so the
        // name keeps its dot.
        return write(PlainName(stem) + "_" + std::string(name), bytes);
    };
    return writers;
}

namespace {

// The name a picture wants beside its page: its file's name without the
// folder and extension, in letters, digits and "_".
std::string PictureFileName(std::u16string_view file, int32_t page) {
    const size_t slash = file.find_last_of(u"/\\");
    std::u16string_view base = slash == std::u16string_view::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind(u'.');
    // The test for dot > 0 keeps a name that begins with its only dot from becoming empty.
    // Otherwise "img/logo.bmp" with page 2 ends as "logo_2", and with page 0 as "logo".
    if (dot != std::u16string_view::npos && dot > 0) base = base.substr(0, dot);
    std::string name = PlainName(text16::ToUtf8(base));
    if (page > 0) name += "_" + std::to_string(page);
    return name;
}

// A graph's or OLE object's image for a row written through the writer in
// force, under the name the object and row took first in this page.
std::u16string WriteGraphImage(HBITMAP bitmap, const GobDefinition* object, int32_t row) {
    std::string png;
    if (!lvBitmapPngBytes(bitmap, &png)) return std::u16string();
    const auto key = std::make_pair(static_cast<const void*>(object), row);
    auto named = tKept->graphs.find(key);
    if (named == tKept->graphs.end()) {
        const std::string object16 = text16::ToUtf8(object->name != nullptr ? object->name : u"");
        // Rows count from 0 and names from 1: row 0 of "sales" wants "sales_1", while a negative
        // row wants plain "sales".
        const std::string wanted = PlainName(object16) + (row >= 0 ? "_" + std::to_string(row + 1) : std::string());
        named = tKept->graphs.emplace(key, tKept->Take(wanted)).first;
    }
    // Unlike a picture, the image is written again at each call under its kept name, so the newest
    // drawing of the object and row stands there.
    return tKept->writers.picture(named->second, png);
}

}  // namespace

uint32_t WebPictureKey(LXInstance* instance, const GobDefinition* object) {
    if (instance == nullptr || object == nullptr) return kNoPictureKey;
    AttrExpr* key = nullptr;
    if ((object->kind & 0xFF) == gobBitmap) key = static_cast<const BitmapDefinition*>(object)->transparentColor;
    if ((object->kind & 0xFF) == gobButton) key = static_cast<const ButtonDefinition*>(object)->transparentColor;
    return key != nullptr ? ResolveColor(uint32_t(EvalAttrLong(instance, key))) & 0xFFFFFFu : kNoPictureKey;
}

namespace {

// The picture with the pixels of the key colour (0x00BBGGRR) made
// transparent.
void ClearKeyColour(shImage* image, uint32_t key) {
    // The key has red in its lowest byte while a pixel has it at bit 16, so the channels are taken
    // apart before they are compared.
    const uint32_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
    for (uint32_t& p : image->pixels) {
        const uint32_t a = p >> 24;
        // Such a pixel is already transparent, and its alpha would be a division by zero below.
        if (a == 0) continue;
        // Pixels hold colours multiplied by alpha, so each channel is brought back to full
        // strength, rounded, before the comparison: 64 at alpha 128 gives (16320 + 64) / 128 =
        // 128.
        auto full = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
        if (full((p >> 16) & 0xFF) == r && full((p >> 8) & 0xFF) == g && full(p & 0xFF) == b) p = 0;
    }
}

}  // namespace

std::u16string WebPagePicture(LXInstance* instance, std::u16string_view file, int32_t page, uint32_t key,
                              WebPictureSize* size) {
    if (size != nullptr) *size = WebPictureSize{};
    // The host's own address for the file comes first.
    std::u16string mapped = HostFileName(instance, std::u16string(file).c_str());
    // A name the host changed wins and is returned with an empty size. Without a writer the file's
    // own name goes out unchanged.
    if (mapped != file || tKept == nullptr || !tKept->writers.picture) return mapped;
    if (file.empty()) return std::u16string();
    const auto at = std::make_tuple(std::u16string(file), page, key);
    auto found = tKept->pictures.find(at);
    if (found != tKept->pictures.end()) {
        if (size != nullptr) *size = found->second.size;
        return found->second.address;
    }
    std::u16string address;
    WebPictureSize own;
    if (shImageHandle image = shImageLoad(file, page)) {
        own = WebPictureSize{image->width, image->height};
        std::string png;
        bool encoded = false;
        if (key == kNoPictureKey) {
            encoded = shEncodePngKeepingAlpha(*image, &png);
        } else {
            shImage keyed = *image;
            ClearKeyColour(&keyed, key);
            encoded = shEncodePngKeepingAlpha(keyed, &png);
        }
        if (encoded) address = tKept->writers.picture(tKept->Take(PictureFileName(file, page)), png);
        shImageRelease(image);
    }
    if (address.empty()) own = WebPictureSize{};
    tKept->pictures.emplace(at, WebGraphImageScope::Kept::Written{address, own});
    if (size != nullptr) *size = own;
    return address;
}

std::u16string WebActionPicture(int32_t action, std::u16string_view name) {
    if (tKept == nullptr || !tKept->writers.picture || name.empty()) return std::u16string();
    // The "*" keeps a button action's key apart from that of a picture file with the same name and
    // number, since both share one map.
    const auto key = std::make_tuple(u"*" + std::u16string(name), action, kNoPictureKey);
    auto found = tKept->pictures.find(key);
    if (found != tKept->pictures.end()) return found->second.address;
    std::u16string address;
    if (HBITMAP bitmap = LoadResourceBitmap(ButtonDefaultPicture(action), false)) {
        std::string png;
        if (lvBitmapPngBytes(bitmap, &png))
            address = tKept->writers.picture(tKept->Take(PlainName(text16::ToUtf8(name))), png);
        DeleteObject(bitmap);
    }
    tKept->pictures.emplace(key, WebGraphImageScope::Kept::Written{address, {}});
    return address;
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
    // Only "/" parts the folder from the name. "/out/report.html" gives "/out" and "report",
    // "report.html" gives "." and "report", and "/report.html" gives "/" as its folder. A name
    // that begins with its only dot is kept whole.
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
    // Each handle is asked for only if the one before it exists, and each is released at the end
    // if it was obtained, so a failure on the way gives an empty source and leaves no handle
    // behind.
    HDC screen = GetDC(nullptr);
    HDC memory = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
    // The bitmap is made from the screen's context: a new memory context holds a one-bit bitmap,
    // and one compatible with it would be black and white. A width or height of 0 or less gives
    // none.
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
        // The table's current row is moved to the wanted one for the drawing and put back
        // afterwards; a negative row draws with the current row as it is.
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
        // The bitmap must leave the memory context before it is handed on, since Windows lets a
        // bitmap be selected into one context at a time and does not delete one that is still
        // selected.
        SelectObject(memory, previous);
        char16_t buffer[1024] = {};
        const std::u16string name = object->name != nullptr ? object->name : u"";
        if (!drawn) {
            // Nothing to show: no image.
        } else if (callback != nullptr) {
            if (callback(bitmap, name.c_str(), row, buffer, 1024) != 0) {
                // The last character is set to 0 so that a callback which fills the whole buffer
                // still gives a terminated string.
                buffer[1023] = 0;
                source = buffer;
            }
        } else if (tKept != nullptr && tKept->writers.picture) {
            source = WriteGraphImage(bitmap, object, row);
        }
        if (freeData && !ole) FreeGraphData(in, g, false);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return source;
}

// A graph or an OLE object of a generated page as an image: drawn for a row
// into a bitmap and handed to the host, which answers with the image's
// address.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

struct AttrExpr;
struct GobDefinition;
struct LXInstance;

// Where an object shown as an image sits: the position and size
// expressions of a graph or an OLE object (all null for other kinds).
struct PictureBox {
    AttrExpr* x = nullptr;
    AttrExpr* y = nullptr;
    AttrExpr* width = nullptr;
    AttrExpr* height = nullptr;
};
PictureBox PictureBoxOf(const GobDefinition* object);

// The host's namer of graph images: the graph drawn into a bitmap, the
// object's name, the row and a buffer of the capacity; a non-zero answer
// leaves the image's address in the buffer.
using LXGraphImageCallback = int32_t (*)(void* bitmap, const char16_t* objectName, int32_t row, char16_t* buffer,
                                         int32_t capacity);

// Where a page's images go when the report's host names none (its graphs
// and OLE objects drawn for a row, its picture files and the built-in
// pictures of its buttons' actions): the generating host's writer of an
// image's PNG bytes under a plain file name, answering the address it has
// beside the page (empty: none). The scope gives every image of the page a
// name of its own: a name another image took first gets a number. One
// writer is in force on a thread from the making of a scope until its end.
using WebPictureWriter = std::function<std::u16string(std::string_view name, const std::string& bytes)>;
struct WebImageWriters {
    WebPictureWriter picture;
};
class WebGraphImageScope {
public:
    explicit WebGraphImageScope(WebImageWriters writers);
    ~WebGraphImageScope();
    WebGraphImageScope(const WebGraphImageScope&) = delete;
    WebGraphImageScope& operator=(const WebGraphImageScope&) = delete;

    // What the scope keeps: its writers and the pictures written through them.
    struct Kept;

private:
    Kept* previous_;
};

// Whether a writer is in force on this thread (the outputs that show a
// graph only as an image draw graphs only then).
bool WebGraphImageWriterInForce();

// Writers of a page's images as files: each image goes to folder/STEM_NAME
// (a graph's NAME is OBJECT[_ROW].png: the object's name in letters, digits
// and "_", the row from 1 for a graph drawn for a row), replacing an older
// file (or a symbolic link standing at the name, never written through) only
// once complete; its address is prefix + that name. The names written go to
// *written (may be null). An
// image that cannot be written gets no address.
WebImageWriters GraphImageFiles(const std::string& folder, const std::string& prefix, const std::string& stem,
                                std::set<std::string>* written = nullptr);

// No transparent colour: every pixel of a picture shows as it is.
constexpr uint32_t kNoPictureKey = 0xFFFFFFFFu;
// The colour a bitmap or button draws transparent (its transparentcolor
// for the current row, resolved to 0x00BBGGRR); kNoPictureKey for none.
uint32_t WebPictureKey(LXInstance* instance, const GobDefinition* object);

// The address under which a page shows a picture file (page: the frame of
// a picture of several, 0 the first). With a writer in force: the picture
// read as drawing reads it (only from the picture folders) and written
// beside the page as PNG, keeping its transparent pixels and making those
// of the key colour transparent too, once for each file, frame and key;
// empty when it cannot be read (the page shows no picture, as print draws
// none). Without one: the name as the host maps it.
// size (may be null) receives the picture's own size in pixels (0 x 0
// when it has none here).
struct WebPictureSize {
    int32_t width = 0;
    int32_t height = 0;
};
std::u16string WebPagePicture(LXInstance* instance, std::u16string_view file, int32_t page = 0,
                              uint32_t key = kNoPictureKey, WebPictureSize* size = nullptr);
// The engine's own picture of a button action (its action code) written
// beside the page as NAME.png; empty without a writer in force or a picture
// of the action.
std::u16string WebActionPicture(int32_t action, std::u16string_view name);
// The folder and the name without extension of an output file's path.
void SplitOutputPath(const std::u16string& path, std::string* folder, std::string* stem);

// Makes the report's generated pages show its graphs and OLE objects (the
// run-time setting RENDERGRAPH on) when it has any; a report without them
// keeps its settings as they are.
void WebShowGraphs(LXInstance* instance);

// The graph object drawn for the row (-1: the current one) into a bitmap of
// width x height screen pixels on white and handed to the report's graph
// image callback, else to the writer in force: the address it answers, or
// empty (neither, it declines, nothing to draw). freeData lets the graph's
// data go afterwards. An OLE object is drawn as its site shows it (what it
// stored for presentation); one with nothing to show gives no image.
std::u16string WebGraphImageSource(LXInstance* instance, GobDefinition* object, int32_t row, int32_t width,
                                   int32_t height, bool freeData);

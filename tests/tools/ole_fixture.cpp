// Test fixture maker, independent of the engine: writes with libgsf the
// compound file of an embedded object as an object server would save it,
// and puts such an object into a saved-report file.
//
//   ole_fixture object OUT [--no-picture] [--type NAME] [--metafile wmf|emf FILE WIDTH HEIGHT]
//       a storage with "\1Ole", "\1CompObj" (user type NAME, by default
//       "Lorvantine Test Picture"), "CONTENTS" and, unless --no-picture,
//       "\2OlePres000": a cached 16 x 16 bitmap of four quadrants (red top
//       left, green top right, blue bottom left, yellow bottom right), or
//       with --metafile the Windows metafile (its records, without a
//       placeable header) or the enhanced metafile of FILE, cached at WIDTH x
//       HEIGHT in 0.01 mm
//   ole_fixture inject SAVED OBJECT OUT [--raw | --storage] [--name NAME]
//       SAVED copied to OUT with the stream "olestg/ole_1" holding the
//       object's bytes behind their 32-bit length; with --raw the stream
//       holds OBJECT's bytes as they are (a damaged stream made by the
//       caller), with --storage "olestg/ole_1" is a storage holding them as
//       its stream "CONTENTS"; with --name the element is "olestg/NAME"
//       instead (the other elements of "olestg" stay)
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutAnsi(Bytes& b, const std::string& text) {
    Put32(b, uint32_t(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}

const uint8_t kClassId[16] = {0x3A, 0x51, 0x7C, 0x20, 0x11, 0x6B, 0x42, 0x4E,
                              0x93, 0x0D, 0x58, 0xE2, 0x16, 0xA4, 0x7F, 0x09};

Bytes CompObj(const std::string& type) {
    Bytes b = {0x01, 0x00, 0xFE, 0xFF, 0x03, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    b.insert(b.end(), kClassId, kClassId + 16);
    PutAnsi(b, type);
    Put32(b, 0);  // no clipboard format
    PutAnsi(b, "LvTest.Picture");
    Put32(b, 0x71B239F4);
    Put32(b, uint32_t(type.size() + 1));
    for (char c : type) Put16(b, uint16_t(c));
    Put16(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    return b;
}

// A bottom-up 24-bit bitmap, rows padded to 4 bytes.
Bytes Dib() {
    const int w = 16, h = 16;
    Bytes b;
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, w * h * 3);
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;  // the first stored row is the bottom one
        for (int x = 0; x < w; ++x) {
            uint8_t r = 0, g = 0, bl = 0;
            if (y < h / 2) {
                (x < w / 2 ? r : g) = 255;
            } else if (x < w / 2) {
                bl = 255;
            } else {
                r = g = 255;
            }
            b.push_back(bl);
            b.push_back(g);
            b.push_back(r);
        }
    }
    return b;
}

// A cached presentation: the clipboard format, its extent in 0.01 mm and
// the picture's bytes.
Bytes Presentation(uint32_t format, uint32_t width, uint32_t height, const Bytes& picture) {
    Bytes b;
    Put32(b, 0xFFFFFFFF);
    Put32(b, format);
    Put32(b, 4);  // no target device
    Put32(b, 1);  // content
    Put32(b, 0xFFFFFFFF);
    Put32(b, 2);
    Put32(b, 0);
    Put32(b, width);
    Put32(b, height);
    Put32(b, uint32_t(picture.size()));
    b.insert(b.end(), picture.begin(), picture.end());
    return b;
}

// 16 pixels at 96 per inch, in 0.01 mm.
Bytes BitmapPresentation() {
    return Presentation(8, 423, 423, Dib());  // a device-independent bitmap
}

bool WriteChild(GsfOutfile* parent, const char* name, const Bytes& bytes) {
    GsfOutput* out = gsf_outfile_new_child(parent, name, FALSE);
    if (out == nullptr) return false;
    bool ok = bytes.empty() || gsf_output_write(out, bytes.size(), bytes.data());
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    return ok;
}

GsfOutfile* CreateFile(const char* path, GsfOutput** sink) {
    GError* error = nullptr;
    *sink = gsf_output_stdio_new(path, &error);
    if (*sink == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", path);
        return nullptr;
    }
    return gsf_outfile_msole_new(*sink);
}

bool Finish(GsfOutfile* outfile, GsfOutput* sink) {
    bool ok = gsf_output_close(GSF_OUTPUT(outfile));
    g_object_unref(outfile);
    if (!gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
    g_object_unref(sink);
    return ok;
}

struct ObjectOptions {
    bool picture = true;
    std::string type = "Lorvantine Test Picture";
    Bytes presentation;  // empty: the bitmap
};

int MakeObject(const char* path, const ObjectOptions& options) {
    GsfOutput* sink = nullptr;
    GsfOutfile* root = CreateFile(path, &sink);
    if (root == nullptr) return 1;
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root), kClassId);
    Bytes ole;
    Put32(ole, 0x02000001);
    for (int i = 0; i < 4; ++i) Put32(ole, 0);
    Bytes contents = {'L', 'v', 'T', 'e', 's', 't', 0, 1, 2, 3, 0xFE, 0xFF};
    const Bytes presentation = options.presentation.empty() ? BitmapPresentation() : options.presentation;
    bool ok = WriteChild(root, "\x01Ole", ole) && WriteChild(root, "\x01" "CompObj", CompObj(options.type)) &&
              (!options.picture || WriteChild(root, "\x02OlePres000", presentation)) &&
              WriteChild(root, "CONTENTS", contents);
    return Finish(root, sink) && ok ? 0 : 1;
}

Bytes ReadAll(GsfInput* input) {
    Bytes bytes(size_t(gsf_input_size(input)));
    if (!bytes.empty() && gsf_input_read(input, bytes.size(), bytes.data()) == nullptr) bytes.clear();
    return bytes;
}

enum class Framing { kLength, kRaw, kStorage };
Framing gFraming = Framing::kLength;
const char* gName = "ole_1";

bool WriteObjectStream(GsfOutfile* olestg, const Bytes& object) {
    if (gFraming == Framing::kRaw) return WriteChild(olestg, gName, object);
    if (gFraming == Framing::kStorage) {
        GsfOutput* dir = gsf_outfile_new_child(olestg, gName, TRUE);
        if (dir == nullptr) return false;
        bool ok = WriteChild(GSF_OUTFILE(dir), "CONTENTS", object);
        ok = gsf_output_close(dir) && ok;
        g_object_unref(dir);
        return ok;
    }
    Bytes stream;
    Put32(stream, uint32_t(object.size()));
    stream.insert(stream.end(), object.begin(), object.end());
    return WriteChild(olestg, gName, stream);
}

bool Copy(GsfInfile* from, GsfOutfile* to, bool root, const Bytes& object);

bool CopyChild(GsfInfile* from, int i, GsfOutfile* to, const Bytes& object, bool root) {
    const char* name = gsf_infile_name_by_index(from, i);
    GsfInput* child = gsf_infile_child_by_index(from, i);
    if (child == nullptr) return false;
    bool ok = true;
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
        GsfOutput* dir = gsf_outfile_new_child(to, name, TRUE);
        uint8_t clsid[16] = {};
        if (GSF_IS_INFILE_MSOLE(child) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), clsid)) {
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(dir), clsid);
        }
        const bool olestg = root && std::strcmp(name, "olestg") == 0;
        ok = Copy(GSF_INFILE(child), GSF_OUTFILE(dir), false, olestg ? object : Bytes());
        if (olestg) ok = WriteObjectStream(GSF_OUTFILE(dir), object) && ok;
        ok = gsf_output_close(dir) && ok;
        g_object_unref(dir);
    } else {
        ok = WriteChild(to, name, ReadAll(child));
    }
    g_object_unref(child);
    return ok;
}

bool Copy(GsfInfile* from, GsfOutfile* to, bool root, const Bytes& object) {
    bool ok = true;
    for (int i = 0; i < gsf_infile_num_children(from); ++i) {
        // An element of that name already there is replaced.
        if (!object.empty() && std::strcmp(gsf_infile_name_by_index(from, i), gName) == 0) continue;
        ok = CopyChild(from, i, to, object, root) && ok;
    }
    return ok;
}

int Inject(const char* saved, const char* objectPath, const char* out) {
    std::ifstream in(objectPath, std::ios::binary);
    Bytes object((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (object.empty()) {
        std::fprintf(stderr, "cannot read %s\n", objectPath);
        return 1;
    }
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(saved, &error);
    GsfInfile* infile = input != nullptr ? gsf_infile_msole_new(input, &error) : nullptr;
    if (input != nullptr) g_object_unref(input);
    if (infile == nullptr) {
        std::fprintf(stderr, "%s is no compound file\n", saved);
        return 1;
    }
    GsfOutput* sink = nullptr;
    GsfOutfile* root = CreateFile(out, &sink);
    if (root == nullptr) return 1;
    bool ok = Copy(infile, root, true, object);
    g_object_unref(infile);
    return Finish(root, sink) && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    gsf_init();
    int rc = 2;
    if (argc >= 3 && std::strcmp(argv[1], "object") == 0) {
        ObjectOptions options;
        rc = 0;
        for (int i = 3; i < argc && rc == 0; ++i) {
            if (std::strcmp(argv[i], "--no-picture") == 0) {
                options.picture = false;
            } else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
                options.type = argv[++i];
            } else if (std::strcmp(argv[i], "--metafile") == 0 && i + 4 < argc) {
                const bool enhanced = std::strcmp(argv[i + 1], "emf") == 0;
                std::ifstream in(argv[i + 2], std::ios::binary);
                Bytes picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                options.presentation = Presentation(enhanced ? 14 : 3, uint32_t(std::atoi(argv[i + 3])),
                                                    uint32_t(std::atoi(argv[i + 4])), picture);
                rc = picture.empty() ? 1 : 0;
                i += 4;
            } else {
                rc = 2;
            }
        }
        if (rc == 0) rc = MakeObject(argv[2], options);
    } else if (argc >= 5 && argc <= 8 && std::strcmp(argv[1], "inject") == 0) {
        rc = 0;
        for (int i = 5; i < argc && rc == 0; ++i) {
            if (std::strcmp(argv[i], "--raw") == 0) {
                gFraming = Framing::kRaw;
            } else if (std::strcmp(argv[i], "--storage") == 0) {
                gFraming = Framing::kStorage;
            } else if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
                gName = argv[++i];
            } else {
                rc = 2;
            }
        }
        if (rc == 0) rc = Inject(argv[2], argv[3], argv[4]);
    } else {
        std::fprintf(stderr, "usage: ole_fixture object OUT [--no-picture] [--type NAME] [--metafile wmf|emf FILE W H] | inject SAVED OBJECT OUT [--raw | --storage] [--name NAME]\n");
    }
    gsf_shutdown();
    return rc;
}

// The picture decoders and the image cache: each format decoded to its size
// and pixels, damaged data refused without a crash, and files opened only
// from the picture folders.
#include "platform/shr/image_cache.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A Windows bitmap of the bit count (8 with a palette of red, green, blue,
// white; 24; 32 with bit fields) whose pixel (x, y) is colour (x + y) % 4.
Bytes Bmp(int width, int height, int bits, bool topDown) {
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    uint32_t stride = ((uint32_t(width) * bits + 31) / 32) * 4;
    uint32_t palette = bits == 8 ? 4 * 4 : 0;
    uint32_t fields = bits == 32 ? 12 : 0;
    uint32_t offset = 14 + 40 + fields + palette;
    Bytes b{'B', 'M'};
    Put32(b, offset + stride * height);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(topDown ? -height : height));
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, bits == 32 ? 3 : 0);
    for (int i = 0; i < 3; ++i) Put32(b, 0);
    Put32(b, bits == 8 ? 4 : 0);
    Put32(b, 0);
    if (bits == 32) {
        Put32(b, 0x00FF0000);
        Put32(b, 0x0000FF00);
        Put32(b, 0x000000FF);
    }
    for (uint32_t c : colours)
        if (bits == 8) Put32(b, c);
    for (int row = 0; row < height; ++row) {
        int y = topDown ? row : height - 1 - row;
        Bytes line;
        for (int x = 0; x < width; ++x) {
            uint32_t c = colours[(x + y) % 4];
            if (bits == 8) {
                line.push_back(uint8_t((x + y) % 4));
            } else {
                line.push_back(uint8_t(c));
                line.push_back(uint8_t(c >> 8));
                line.push_back(uint8_t(c >> 16));
                if (bits == 32) line.push_back(0);
            }
        }
        line.resize(stride, 0);
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// An RGBA picture whose top-left pixel is half-transparent red.
Bytes Png(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xFF);
    rgba[0] = 0xFF, rgba[1] = 0, rgba[2] = 0, rgba[3] = 0x80;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr), 0);
    Bytes out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr), 0);
    out.resize(size);
    return out;
}

Bytes Jpeg(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3, 0x40);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

int GifWrite(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Two frames on a width x height screen: the first whole, colour 1; the
// second a 2x2 square at (1, 1), colour 2. Written record by record: the
// encoder keeps only copies of what it is given, so nothing is left behind.
Bytes Gif(int width, int height) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
    struct Frame {
        int left, top, w, h, colour;
    } frames[] = {{0, 0, width, height, 1}, {1, 1, 2, 2, 2}};
    for (const Frame& f : frames) {
        EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, false, nullptr), GIF_OK);
        std::vector<GifPixelType> row(size_t(f.w), GifPixelType(f.colour));
        for (int y = 0; y < f.h; ++y) EXPECT_EQ(EGifPutLine(gif, row.data(), f.w), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return out;
}

uint32_t Pixel(const shImage& image, int x, int y) {
    return image.pixels[size_t(y) * image.width + x];
}

TEST(ImageDecode, EachFormatToItsSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        shImageFormat format;
        int width, height;
        int32_t page;
    } cases[] = {
        {"bmp 24 bottom-up", Bmp(5, 3, 24, false), shImageFormat::Bmp, 5, 3, 0},
        {"bmp 8 top-down", Bmp(7, 2, 8, true), shImageFormat::Bmp, 7, 2, 0},
        {"bmp 32 bit fields", Bmp(3, 4, 32, false), shImageFormat::Bmp, 3, 4, 0},
        {"png", Png(7, 4), shImageFormat::Png, 7, 4, 0},
        {"jpeg", Jpeg(16, 9), shImageFormat::Jpeg, 16, 9, 0},
        {"gif", Gif(6, 5), shImageFormat::Gif, 6, 5, 0},
        {"gif page 2", Gif(6, 5), shImageFormat::Gif, 6, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shImage image;
        ASSERT_TRUE(shDecodeImage(c.bytes.data(), c.bytes.size(), &image, c.page));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels.size(), size_t(c.width) * c.height);
    }
}

TEST(ImageDecode, PixelsLandWhereTheyBelong) {
    shImage image;
    for (bool topDown : {false, true}) {
        for (int bits : {8, 24, 32}) {
            Bytes bmp = Bmp(5, 3, bits, topDown);
            ASSERT_TRUE(shDecodeImage(bmp.data(), bmp.size(), &image));
            EXPECT_EQ(Pixel(image, 0, 0), 0xFFFF0000u) << bits;  // red at the top left
            EXPECT_EQ(Pixel(image, 1, 0), 0xFF00FF00u) << bits;
            EXPECT_EQ(Pixel(image, 0, 2), 0xFF0000FFu) << bits;
        }
    }
    Bytes png = Png(2, 2);
    ASSERT_TRUE(shDecodeImage(png.data(), png.size(), &image));
    EXPECT_EQ(Pixel(image, 0, 0), 0x80800000u);  // premultiplied
    EXPECT_EQ(Pixel(image, 1, 1), 0xFFFFFFFFu);
    Bytes gif = Gif(6, 5);
    ASSERT_TRUE(shDecodeImage(gif.data(), gif.size(), &image, 2));
    EXPECT_EQ(Pixel(image, 0, 0), 0u);  // outside the second frame: clear
    EXPECT_EQ(Pixel(image, 1, 1), 0xFF00FF00u);
    EXPECT_FALSE(shDecodeImage(gif.data(), gif.size(), &image, 3));  // no third page
}

// Two frames as an animation shows them: the first whole (colour 1, shown
// 70 ms, put away as disposal says), then a 2x2 square of colour 2 at
// (1, 1) over what the first left.
TEST(ImageDecode, AnAnimationFrameShowsOverWhatTheFramesBeforeItLeft) {
    auto gif = [](int disposal) {
        Bytes out;
        int error = 0;
        GifFileType* g = EGifOpen(&out, GifWrite, &error);
        GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        ColorMapObject* map = GifMakeMapObject(4, colours);
        EXPECT_EQ(EGifPutScreenDesc(g, 6, 5, 8, 0, map), GIF_OK);
        GifFreeMapObject(map);
        struct Frame {
            int left, top, w, h, colour, delay, disposal;
        } frames[] = {{0, 0, 6, 5, 1, 7, disposal}, {1, 1, 2, 2, 2, 30, DISPOSAL_UNSPECIFIED}};
        for (const Frame& f : frames) {
            GraphicsControlBlock control{};
            control.DisposalMode = f.disposal;
            control.DelayTime = f.delay;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            size_t n = EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(n), extension), GIF_OK);
            EXPECT_EQ(EGifPutImageDesc(g, f.left, f.top, f.w, f.h, false, nullptr), GIF_OK);
            std::vector<GifPixelType> row(size_t(f.w), GifPixelType(f.colour));
            for (int y = 0; y < f.h; ++y) EXPECT_EQ(EGifPutLine(g, row.data(), f.w), GIF_OK);
        }
        EXPECT_EQ(EGifCloseFile(g, &error), GIF_OK);
        return out;
    };
    struct Case {
        const char* name;
        int disposal;
        uint32_t corner;  // (0, 0) of frame 2
    } cases[] = {
        {"left in place", DISPOSE_DO_NOT, 0xFFFF0000u},
        {"cleared", DISPOSE_BACKGROUND, 0u},
        {"screen before it restored", DISPOSE_PREVIOUS, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = gif(c.disposal);
        shImage image;
        ASSERT_TRUE(shDecodeAnimationFrame(bytes.data(), bytes.size(), &image, 2));
        EXPECT_EQ(image.frames, 2);
        EXPECT_EQ(image.delay, 300);
        EXPECT_EQ(Pixel(image, 0, 0), c.corner);
        EXPECT_EQ(Pixel(image, 1, 1), 0xFF00FF00u);
        ASSERT_TRUE(shDecodeAnimationFrame(bytes.data(), bytes.size(), &image, 1));
        EXPECT_EQ(image.delay, 70);
        EXPECT_EQ(Pixel(image, 1, 1), 0xFFFF0000u);
        EXPECT_FALSE(shDecodeAnimationFrame(bytes.data(), bytes.size(), &image, 3));
        // A page of the picture is its frame alone.
        ASSERT_TRUE(shDecodeImage(bytes.data(), bytes.size(), &image, 2));
        EXPECT_EQ(Pixel(image, 0, 0), 0u);
    }
}

TEST(ImageDecode, DamagedPicturesAreRefused) {
    std::vector<std::pair<const char*, Bytes>> damaged;
    for (auto [name, whole] : std::vector<std::pair<const char*, Bytes>>{
             {"bmp", Bmp(9, 9, 24, false)}, {"png", Png(9, 9)}, {"jpeg", Jpeg(32, 32)}, {"gif", Gif(9, 9)}}) {
        damaged.push_back({name, Bytes(whole.begin(), whole.begin() + long(whole.size() / 2))});
        damaged.push_back({name, Bytes(whole.begin(), whole.begin() + 10)});
        Bytes scrambled = whole;
        for (size_t i = 20; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
        damaged.push_back({name, scrambled});
    }
    Bytes huge = Bmp(2, 2, 24, false);
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // 2^31 - 1 pixels wide
    damaged.push_back({"huge bmp", huge});
    Bytes palette = Bmp(2, 2, 8, false);
    palette[palette.size() - 4] = 200;  // an index past the 4 colours
    damaged.push_back({"bmp palette index", palette});
    damaged.push_back({"empty", Bytes{}});
    damaged.push_back({"text", Bytes{'h', 'e', 'l', 'l', 'o'}});
    for (const auto& [name, bytes] : damaged) {
        shImage image;
        // Scrambled data may still decode (JPEG and PNG check what they can);
        // then the size is still the header's.
        bool ok = shDecodeImage(bytes.data(), bytes.size(), &image);
        if (ok) {
            EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height) << name;
        } else {
            EXPECT_TRUE(image.pixels.empty()) << name;
            EXPECT_EQ(image.width, 0) << name;
        }
    }
    // Truncated pictures never decode.
    for (Bytes whole : {Bmp(9, 9, 24, false), Png(9, 9), Jpeg(32, 32), Gif(9, 9)}) {
        Bytes half(whole.begin(), whole.begin() + long(whole.size() / 2));
        shImage image;
        EXPECT_FALSE(shDecodeImage(half.data(), half.size(), &image)) << int(shImageFormatOf(half.data(), half.size()));
    }
}

// An interlaced frame stores its rows in four passes; each lands on its own
// row (row y has colour y % 3 + 1), and the transparent colour stays clear.
TEST(ImageDecode, InterlacedGifRowsLandInOrder) {
    const int width = 3, height = 11;
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
    GraphicsControlBlock control{};
    control.TransparentColor = 2;
    GifByteType extension[4];
    size_t n = EGifGCBToExtension(&control, extension);
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), extension), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, true, nullptr), GIF_OK);
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            std::vector<GifPixelType> row(width, GifPixelType(y % 3 + 1));
            ASSERT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
        }
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    shImage image;
    ASSERT_TRUE(shDecodeImage(out.data(), out.size(), &image));
    const uint32_t shown[4] = {0, 0xFFFF0000u, 0u, 0xFF0000FFu};  // colour 2 is transparent
    for (int y = 0; y < height; ++y) EXPECT_EQ(Pixel(image, 1, y), shown[y % 3 + 1]) << y;
}

// A PNG of a size past the pixel limit that compresses to little: one bit
// a pixel, every pixel 0.
Bytes BlankPng(uint32_t width, uint32_t height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> gray(size_t(width) * height, 0);
    png_alloc_size_t size = 0;
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, gray.data(), 0, nullptr), 0);
    Bytes out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, gray.data(), 0, nullptr), 0);
    out.resize(size);
    return out;
}

// A GIF whose screen is 1 x 1 but whose frames claim width x height each,
// with a few bytes of data.
Bytes HugeFrameGif(int frames, uint16_t width, uint16_t height) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, 1), Put16(b, 1);
    b.push_back(0x80), b.push_back(0), b.push_back(0);  // a 2-colour table
    b.insert(b.end(), {0, 0, 0, 255, 255, 255});
    for (int f = 0; f < frames; ++f) {
        b.push_back(0x2C);
        Put16(b, 0), Put16(b, 0), Put16(b, width), Put16(b, height);
        b.push_back(0);
        b.push_back(2);  // LZW minimum code size
        b.insert(b.end(), {2, 0x4C, 0x01, 0});
    }
    b.push_back(0x3B);
    return b;
}

// The most address space a call reserves, measured in a child process (the
// kernel's VmPeak: what a decoder allocates counts, touched or not).
long ReservedKilobytes(const std::function<void()>& call) {
    auto peak = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmPeak:", 0) == 0) return std::atol(line.c_str() + 7);
        }
        return -1L;
    };
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        long before = peak();
        call();
        long grown = peak() - before;
        ssize_t written = ::write(fds[1], &grown, sizeof grown);
        ::_exit(written == sizeof grown ? 0 : 1);
    }
    long grown = -1;
    if (child > 0 && ::read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    ::close(fds[0]);
    ::close(fds[1]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return grown;
}

// Small files that ask for huge pictures are refused before anything of
// their size is made: a PNG past the pixel limit, GIF frames far larger
// than their screen.
TEST(ImageDecode, PicturesPastTheLimitCostNothing) {
    Bytes png = BlankPng(8000, 8000);
    EXPECT_LT(png.size(), 200000u);
    Bytes oneFrame = HugeFrameGif(1, 65535, 10178);
    Bytes manyFrames = HugeFrameGif(8, 65535, 65535);
    for (const auto& picture : std::vector<std::pair<const char*, Bytes>>{
             {"8000 x 8000 png", png}, {"huge gif frame", oneFrame}, {"huge gif frames", manyFrames}}) {
        SCOPED_TRACE(picture.first);
        const Bytes& bytes = picture.second;
        for (int32_t page : {0, 2, 8}) {
            shImage image;
            EXPECT_FALSE(shDecodeImage(bytes.data(), bytes.size(), &image, page));
            long grown = ReservedKilobytes([&] {
                shImage again;
                shDecodeImage(bytes.data(), bytes.size(), &again, page);
            });
            EXPECT_GE(grown, 0);
            EXPECT_LT(grown, 64 * 1024) << "kB reserved";
        }
    }
    // At the limit itself a picture still decodes.
    Bytes atLimit = BlankPng(4096, 4096);
    shImage image;
    EXPECT_TRUE(shDecodeImage(atLimit.data(), atLimit.size(), &image));
    EXPECT_EQ(int64_t(image.pixels.size()), shImageMaxPixels);
}

// A picture scaled to a size: every pixel the average of those it covers
// (premultiplied, so transparency averages too); at its own size the
// picture itself.
TEST(ImageDecode, ScaledCopies) {
    shImage image;
    Bytes png = Png(4, 4);
    ASSERT_TRUE(shDecodeImage(png.data(), png.size(), &image));
    std::shared_ptr<const shImage> same = shImageScaled(&image, 4, 4);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same.get(), &image);
    std::shared_ptr<const shImage> half = shImageScaled(&image, 2, 2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 2);
    EXPECT_EQ(half->height, 2);
    EXPECT_EQ(Pixel(*half, 0, 0), 0xDFDFBFBFu);  // half-transparent red among three white pixels
    EXPECT_EQ(Pixel(*half, 1, 1), 0xFFFFFFFFu);
    std::shared_ptr<const shImage> wide = shImageScaled(&image, 8, 1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->pixels.size(), 8u);
    EXPECT_EQ(shImageScaled(&image, 0, 5), nullptr);
    EXPECT_EQ(shImageScaled(&image, 20000, 20000), nullptr);  // past the limit
    EXPECT_EQ(shImageScaled(nullptr, 4, 4), nullptr);
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        hadOld_ = old != nullptr;
        if (old) oldValue_ = old;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvimages"));
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(std::system(("mkdir -p " + dir_ + "/pictures " + dir_ + "/other").c_str()), 0);
        Write(dir_ + "/pictures/a.bmp", Bmp(4, 3, 24, false));
        Write(dir_ + "/pictures/broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2});
        Write(dir_ + "/other/b.bmp", Bmp(4, 3, 24, false));
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << dir_ << "/pictures\n";
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        if (hadOld_) {
            setenv("LORVANTINE_INI", oldValue_.c_str(), 1);
        } else {
            unsetenv("LORVANTINE_INI");
        }
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
    }
    static void Write(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    std::u16string Name(const std::string& rest) { return text16::FromUtf8(dir_ + rest); }

    std::string dir_;
    bool hadOld_ = false;
    std::string oldValue_;
};

TEST_F(ImageCacheTest, LoadsOncePerFileFromThePictureFolders) {
    size_t before = shImageCacheCount();
    shImageHandle a = shImageLoad(Name("/pictures/a.bmp"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 4);
    EXPECT_EQ(a->height, 3);
    shImageHandle again = shImageLoad(Name("/pictures/../pictures/a.bmp"));
    EXPECT_EQ(again, a);
    EXPECT_EQ(shImageCacheCount(), before + 1);
    shImageRelease(again);
    EXPECT_EQ(shImageCacheCount(), before + 1);
    shImageRelease(a);
    EXPECT_EQ(shImageCacheCount(), before);

    for (const std::u16string& refused :
         {Name("/other/b.bmp"), Name("/pictures/../other/b.bmp"), Name("/pictures/missing.bmp"),
          Name("/pictures/broken.png"), std::u16string(u"http://example.com/a.bmp"), std::u16string(u"/dev/zero"),
          std::u16string(u"//server/share/a.bmp"), std::u16string(u"\\\\server\\share\\a.bmp"), std::u16string()}) {
        EXPECT_EQ(shImageLoad(refused), nullptr) << text16::ToUtf8(refused);
    }
    EXPECT_EQ(shImageCacheCount(), before);
    shImageRelease(nullptr);
}

// A held picture is scaled once per size: drawing it on many rows copies
// the scaled picture, it never scales it again.
TEST_F(ImageCacheTest, AHeldPictureKeepsItsScaledCopies) {
    shImageHandle a = shImageLoad(Name("/pictures/a.bmp"));
    ASSERT_NE(a, nullptr);
    std::shared_ptr<const shImage> first = shImageScaled(a, 8, 6);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shImageScaled(a, 8, 6), first);  // made once
    EXPECT_NE(shImageScaled(a, 9, 6), first);  // another size
    shImageRelease(a);
    EXPECT_EQ(first->width, 8);  // a copy in use outlives the picture
}

}  // namespace

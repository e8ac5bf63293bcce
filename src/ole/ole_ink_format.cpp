/*
 * Decodes serialized ink into strokes of transformed points. DecodeInk checks the version, cuts
 * out the body and hands it to InkReader, which walks the tags in order: tables and indices change
 * its state, and a stroke is built from the state at that moment, so their order in the stream
 * matters. Bytes are taken through Reader, which checks bounds, and packed packet values through
 * BitReader on top of it. Any damage throws a Failure that DecodeInk turns into false, a reason
 * and an empty drawing.
 */
#include "ole/ole_ink_format.h"

#include <cmath>
#include <cstring>

const uint8_t inkVariableBits[8][11] = {
    {0, 1, 2, 4, 6, 8, 12, 16, 24, 32, 0}, {0, 1, 1, 2, 4, 8, 12, 16, 24, 32, 0},
    {0, 1, 1, 1, 2, 4, 8, 14, 22, 32, 0},  {0, 2, 2, 3, 5, 8, 12, 16, 24, 32, 0},
    {0, 3, 4, 5, 8, 12, 16, 24, 32, 0, 0}, {0, 4, 6, 8, 12, 16, 24, 32, 0, 0, 0},
    {0, 6, 8, 12, 16, 24, 32, 0, 0, 0, 0}, {0, 7, 8, 12, 16, 24, 32, 0, 0, 0, 0},
};

// Starts at 1 and adds the number of magnitudes each shorter code covers: 2 to the power of its
// bits less one, as one bit is the sign. In table 0, entries 1, 2 and 3 have 1, 2 and 4 bits, so
// their bases are 1, 2 and 4. The entries before n must not be zero, or the shift count would be
// negative.
int64_t InkVariableBase(int table, int n) {
    if (n <= 0) return 0;
    int64_t base = 1;
    for (int i = 2; i <= n; ++i) base += int64_t(1) << (inkVariableBits[table][i - 1] - 1);
    return base;
}

namespace {

// Tags of the stream.
enum : uint32_t {
    tagInkSpaceRect = 0,
    tagGuidTable = 1,
    tagDrawAttrsTable = 2,
    tagDrawAttrsBlock = 3,
    tagStrokeDescTable = 4,
    tagStrokeDescBlock = 5,
    tagButtons = 6,
    tagNoX = 7,
    tagNoY = 8,
    tagDrawAttrsIndex = 9,
    tagStroke = 10,
    tagStrokePropertyList = 11,
    tagPointProperty = 12,
    tagStrokeDescIndex = 13,
    tagCompressionHeader = 14,
    tagTransformTable = 15,
    tagTransform = 16,
    tagTransformIsotropicScale = 17,
    tagTransformAnisotropicScale = 18,
    tagTransformRotate = 19,
    tagTransformTranslate = 20,
    tagTransformScaleAndTranslate = 21,
    tagTransformQuad = 22,
    tagTransformIndex = 23,
    tagMetricTable = 24,
    tagMetricBlock = 25,
    tagMetricIndex = 26,
    tagMantissa = 27,
    tagPersistentFormat = 28,
    tagHimetricSize = 29,
    tagStrokeIds = 30,
    tagExtendedTransformTable = 31,
    // Properties known by number; tags from 100 on name the entries of the
    // stream's own table of identifiers.
    tagX = 50,
    tagY = 51,
    tagPenStyle = 67,
    tagColor = 68,
    tagPenWidth = 69,
    tagPenHeight = 70,
    tagPenTip = 71,
    tagDrawingFlags = 72,
    tagTransparency = 80,
    tagCurveFittingError = 81,
    tagRasterOperation = 87,
    tagFirstKnownProperty = 50,
    tagLastKnownProperty = 99,
    tagFirstCustom = 100,
};

// Carries the reason from any depth of the parser up to DecodeInk, the one place that catches it,
// so the functions between need no status results.
struct Failure {
    std::string why;
};

[[noreturn]] void Fail(std::string why) { throw Failure{std::move(why)}; }

// A bounded reader of one block.
class Reader {
public:
    // Borrows the bytes and copies nothing; they must outlive this reader and the blocks cut from
    // it.
    Reader(const uint8_t* bytes, size_t size) : p_(bytes), n_(size) {}
    bool Empty() const { return at_ >= n_; }
    size_t Left() const { return n_ - at_; }

    // Adds seven bits a byte, lowest group first, until a byte without the high bit: AC 02 is 44 +
    // 2 * 128 = 300.
    uint64_t Uint() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (Empty()) Fail("the ink ends inside a number");
            uint8_t b = p_[at_++];
            // The tenth byte has room for one more bit of the 64; any higher bit would be lost by
            // the shift, so it is refused.
            if (shift == 63 && (b & 0x7E) != 0) Fail("a number of the ink is too large");
            value |= uint64_t(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return value;
        }
        Fail("a number of the ink is too long");
    }
    // A signed number: the magnitude shifted up one, the sign in bit 0.
    int64_t Sint() {
        // The shift leaves at most 63 bits, so neither the conversion nor the negation can
        // overflow. For example, 5 gives -2 and 4 gives 2.
        uint64_t v = Uint();
        int64_t magnitude = int64_t(v >> 1);
        return (v & 1) != 0 ? -magnitude : magnitude;
    }
    uint32_t Uint32(const char* what) {
        uint64_t v = Uint();
        if (v > UINT32_MAX) Fail(std::string("the ink's ") + what + " is out of range");
        return uint32_t(v);
    }
    // A block of the byte count that comes first.
    Reader Block() {
        uint64_t size = Uint();
        // Compared in 64 bits before the size is narrowed to size_t, so a huge count cannot wrap
        // into a small one.
        if (size > Left()) Fail("a block of the ink runs past its end");
        Reader inner(p_ + at_, size_t(size));
        // The outer reader moves past the whole block at once, so whatever the inner one leaves
        // unread is skipped.
        at_ += size_t(size);
        return inner;
    }
    void Skip(size_t count) {
        if (count > Left()) Fail("a block of the ink runs past its end");
        at_ += count;
    }
    // Returns a pointer into the source bytes, checked to have count bytes behind it.
    const uint8_t* Take(size_t count) {
        if (count > Left()) Fail("a block of the ink runs past its end");
        const uint8_t* at = p_ + at_;
        at_ += count;
        return at;
    }
    float Float() {
        const uint8_t* b = Take(4);
        // Put together from the lowest byte up, so the result does not depend on the machine's
        // byte order.
        uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        float f = 0;
        std::memcpy(&f, &bits, 4);
        // Infinities and NaNs are refused here so that no later point calculation has to deal with
        // them.
        if (!std::isfinite(f)) Fail("a transform of the ink is not a number");
        return f;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

// Bits, highest first, of a byte-aligned run.
class BitReader {
public:
    // Holds the byte reader by reference and takes a byte when its first bit is needed. When a run
    // ends, the byte reader already stands at the next whole byte, and the unused low bits go with
    // this object. Each run therefore needs a new BitReader.
    explicit BitReader(Reader& bytes) : r_(bytes) {}
    uint32_t Bit() {
        if (bit_ == 0) {
            byte_ = *r_.Take(1);
            bit_ = 8;
        }
        --bit_;
        return (byte_ >> bit_) & 1;
    }
    uint64_t Bits(int count) {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v = v << 1 | Bit();
        return v;
    }

private:
    Reader& r_;
    uint8_t byte_ = 0;
    int bit_ = 0;
};

// Maps a point as a row vector: x' = x * m11 + y * m21 + dx and y' = x * m12 + y * m22 + dy. The
// defaults leave points unchanged, which serves streams without a transform and kinds that set
// just some of the fields.
struct Transform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// Tells which value runs a stroke holds and in what order: x, y, then one for each property. The
// runs carry no byte count, so the undrawn ones must be known too.
struct Descriptor {
    bool hasX = true;
    bool hasY = true;
    std::vector<uint32_t> properties;  // beyond x and y, in their order
};

// Keeps the tables and the current index into each from tag to tag; strokes use them as they
// stand, and an index stays in force until another replaces it.
class InkReader {
public:
    explicit InkReader(InkDrawing* out) : out_(out) {}

    void Read(Reader& r) {
        while (!r.Empty()) Tag(r, r.Uint32("tag"));
    }

private:
    // Each case must consume exactly what belongs to its tag, or the next number read as a tag
    // would come from the middle of some data.
    void Tag(Reader& r, uint32_t tag) {
        switch (tag) {
        case tagInkSpaceRect:
            // The rectangle has no byte count, so its four numbers are read one by one and
            // dropped.
            for (int i = 0; i < 4; ++i) r.Sint();
            return;
        case tagGuidTable: {
            Reader table = r.Block();
            if (table.Left() % 16 != 0) Fail("the ink's table of identifiers is damaged");
            // Only the number of 16-byte identifiers matters here: a table of 48 bytes makes tags
            // 100 to 102 valid. It has to come before the blocks that use those tags.
            guids_ = table.Left() / 16;
            return;
        }
        case tagDrawAttrsTable: {
            Reader table = r.Block();
            attributes_.clear();
            while (!table.Empty()) {
                Reader block = table.Block();
                attributes_.push_back(Attributes(block));
            }
            return;
        }
        case tagDrawAttrsBlock: {
            Reader block = r.Block();
            // A single block stands for a table of one entry and replaces any table before it; the
            // current index is left alone.
            attributes_.assign(1, Attributes(block));
            return;
        }
        case tagStrokeDescTable: {
            Reader table = r.Block();
            descriptors_.clear();
            while (!table.Empty()) {
                Reader block = table.Block();
                descriptors_.push_back(StrokeDescriptor(block));
            }
            return;
        }
        case tagStrokeDescBlock: {
            Reader block = r.Block();
            descriptors_.assign(1, StrokeDescriptor(block));
            return;
        }
        // Indices are stored unchecked, since their table may still change; Stroke checks them
        // when it uses them.
        case tagDrawAttrsIndex: attributeIndex_ = r.Uint(); return;
        case tagStrokeDescIndex: descriptorIndex_ = r.Uint(); return;
        case tagTransformIndex: transformIndex_ = r.Uint(); return;
        // Metrics are not used, but this tag carries a bare number rather than a block, so it is
        // read as one.
        case tagMetricIndex: r.Uint(); return;
        case tagStroke: {
            Reader block = r.Block();
            Stroke(block);
            return;
        }
        case tagTransformTable: {
            Reader table = r.Block();
            // Table entries have no byte count of their own: each is a kind tag followed by as
            // many numbers as that kind needs.
            transforms_.clear();
            while (!table.Empty()) transforms_.push_back(OneTransform(table, table.Uint32("transform")));
            return;
        }
        case tagTransform: case tagTransformIsotropicScale: case tagTransformAnisotropicScale:
        case tagTransformRotate: case tagTransformTranslate: case tagTransformScaleAndTranslate:
            // Outside a table the block's own tag is the kind of transform.
            transforms_.assign(1, OneTransform(r, tag));
            return;
        // These carry a byte count and add nothing to the drawing, so the block is passed over
        // whole.
        case tagMetricTable: case tagMetricBlock: case tagPersistentFormat: case tagHimetricSize:
        case tagStrokeIds: case tagExtendedTransformTable: case tagCompressionHeader: case tagMantissa:
            r.Block();
            return;
        default:
            if (tag >= tagFirstCustom) {
                if (tag - tagFirstCustom >= guids_) Fail("the ink names an identifier its table does not hold");
                r.Block();
                return;
            }
            // Without knowing a tag's layout there is no telling where the next one starts, so
            // reading cannot go on.
            Fail("the ink holds a block of unknown kind " + std::to_string(tag));
        }
    }

    // Starts from the defaults of InkAttributes, so attributes the block does not name keep those
    // values.
    InkAttributes Attributes(Reader& r) {
        InkAttributes a;
        while (!r.Empty()) {
            uint32_t tag = r.Uint32("attribute");
            switch (tag) {
            // Cut to the three colour bytes, because the drawing code passes the value on as a
            // COLORREF, whose top byte has a meaning of its own.
            case tagColor: a.color = r.Uint32("colour") & 0xFFFFFFu; break;
            case tagPenWidth: a.width = r.Uint32("pen width"); break;
            case tagPenHeight: a.height = r.Uint32("pen height"); break;
            case tagPenTip: a.tip = r.Uint32("pen tip"); break;
            case tagDrawingFlags: a.flags = r.Uint32("drawing flags"); break;
            case tagTransparency: a.transparency = std::min<uint32_t>(r.Uint32("transparency"), 255); break;
            // Not drawn, but their single number must be consumed to reach the next attribute.
            case tagPenStyle: case tagCurveFittingError: case tagRasterOperation: r.Uint(); break;
            case tagMantissa: r.Block(); break;
            default:
                if (tag >= tagFirstCustom && tag - tagFirstCustom < guids_) {
                    r.Block();
                    break;
                }
                Fail("the ink's drawing attributes hold an unknown one, " + std::to_string(tag));
            }
        }
        return a;
    }

    // The lower bound is tested before the subtraction, which would otherwise wrap for small tags.
    bool IsProperty(uint32_t tag) const {
        return (tag >= tagFirstKnownProperty && tag <= tagLastKnownProperty) ||
               (tag >= tagFirstCustom && tag - tagFirstCustom < guids_);
    }

    Descriptor StrokeDescriptor(Reader& r) {
        Descriptor d;
        while (!r.Empty()) {
            uint32_t tag = r.Uint32("packet property");
            if (tag == tagNoX) {
                d.hasX = false;
            } else if (tag == tagNoY) {
                d.hasY = false;
            } else if (tag == tagButtons) {
                uint64_t count = r.Uint();
                // A number takes at least one byte, so a count above the bytes left cannot be
                // true; this also bounds the loop.
                if (count > r.Left()) Fail("the ink's buttons run past their block");
                for (uint64_t i = 0; i < count; ++i) r.Uint();
            } else if (tag == tagStrokePropertyList) {
                // The properties of the whole stroke follow its packets;
                // nothing of them is drawn.
                while (!r.Empty()) r.Uint();
            } else if (tag == tagX || tag == tagY) {
                // Always first when present; named again, they add nothing.
            } else if (IsProperty(tag)) {
                // Each entry makes Stroke read one more run of values, even if the same property
                // is named twice.
                d.properties.push_back(tag);
            } else {
                Fail("the ink's stroke descriptor names an unknown property, " + std::to_string(tag));
            }
        }
        return d;
    }

    Transform OneTransform(Reader& r, uint32_t tag) {
        Transform t;
        switch (tag) {
        case tagTransform:
            // The comma operator evaluates left to right, so the floats are taken in stream order.
            t.m11 = r.Float(), t.m12 = r.Float(), t.m21 = r.Float(), t.m22 = r.Float();
            t.dx = r.Float(), t.dy = r.Float();
            break;
        case tagTransformIsotropicScale: t.m11 = t.m22 = r.Float(); break;
        case tagTransformAnisotropicScale: t.m11 = r.Float(), t.m22 = r.Float(); break;
        case tagTransformRotate: {
            // Hundredths of a degree.
            double angle = double(r.Uint32("rotation") % 36000) * 3.14159265358979323846 / 18000.0;
            t.m11 = std::cos(angle), t.m12 = std::sin(angle), t.m21 = -std::sin(angle), t.m22 = std::cos(angle);
            break;
        }
        case tagTransformTranslate: t.dx = r.Float(), t.dy = r.Float(); break;
        case tagTransformScaleAndTranslate:
            t.m11 = r.Float(), t.m22 = r.Float(), t.dx = r.Float(), t.dy = r.Float();
            break;
        default: Fail("the ink holds a transform of unknown kind " + std::to_string(tag));
        }
        return t;
    }

    // One property's values of a stroke: the algorithm byte, then the
    // values, ending on a byte boundary.
    void Values(Reader& r, size_t count, std::vector<int64_t>* out) {
        out->clear();
        // A stroke of no points has no algorithm byte either, so none is taken.
        if (count == 0) return;
        uint8_t algorithm = *r.Take(1);
        // The delta bit lies outside both masks used below, 0xC0 for the codec and 0x1F for its
        // index or width, so it can go with either codec.
        const bool deltas = (algorithm & inkCodecDeltaDelta) != 0;
        BitReader bits(r);
        if ((algorithm & 0xC0) == inkCodecVariable) {
            const int table = algorithm & 0x1F;
            if (table > 7) Fail("the ink's packets use an unknown code table");
            for (size_t i = 0; i < count; ++i) {
                int n = 0;
                // In table 0 the bits 110 11 read as follows: two ones pick entry 2, which has 2
                // bits and base 2; the bits 11 add 1 to the magnitude and set the sign, giving -3.
                while (bits.Bit() != 0) {
                    // The limit is tested before the lookup, which keeps n inside the row; a zero
                    // entry means the row has no code of that length.
                    if (++n > 10 || inkVariableBits[table][n] == 0) Fail("the ink's packets hold a damaged code");
                }
                int64_t v = 0;
                if (n > 0) {
                    uint64_t raw = bits.Bits(inkVariableBits[table][n]);
                    int64_t magnitude = InkVariableBase(table, n) + int64_t(raw >> 1);
                    v = (raw & 1) != 0 ? -magnitude : magnitude;
                }
                out->push_back(v);
            }
        } else if ((algorithm & 0xC0) == inkCodecPacked) {
            const int width = algorithm & 0x1F;
            if (width == 0) Fail("the ink's packets use a width of no bits");
            for (size_t i = 0; i < count; ++i) {
                uint64_t raw = bits.Bits(width);
                int64_t v = int64_t(raw);
                // Extends the sign by hand: with width 4, 1110 is 14, its top bit is set, and 14 -
                // 16 gives -2.
                if ((raw >> (width - 1)) & 1) v -= int64_t(1) << width;
                out->push_back(v);
            }
        } else {
            Fail("the ink's packets use an unknown compression");
        }
        if (deltas) {
            // Both earlier values start at zero, so the first code is the first value itself.
            // Codes 10, -5, 0 become 10, then -5 + 20 = 15, then 0 + 30 - 10 = 20.
            int64_t previous = 0, before = 0;
            for (int64_t& v : *out) {
                int64_t value = v + 2 * previous - before;
                // Checked at each step and not just at the end, so the running sums stay small
                // enough for 64 bits.
                if (value > INT32_MAX || value < INT32_MIN) Fail("a point of the ink is out of range");
                before = previous;
                previous = value;
                v = value;
            }
        }
        // Covers values stored without deltas, where a long variable code can exceed 32 bits.
        for (int64_t v : *out) {
            if (v > INT32_MAX || v < INT32_MIN) Fail("a point of the ink is out of range");
        }
    }

    void Stroke(Reader& r) {
        static const Descriptor kDefault;
        // An empty table counts as having one entry, the default, so index 0 is valid without a
        // table and any other index is refused.
        if (descriptorIndex_ >= std::max<size_t>(descriptors_.size(), 1))
            Fail("a stroke of the ink names a descriptor its table does not hold");
        if (attributeIndex_ >= std::max<size_t>(attributes_.size(), 1))
            Fail("a stroke of the ink names drawing attributes its table does not hold");
        if (transformIndex_ >= std::max<size_t>(transforms_.size(), 1))
            Fail("a stroke of the ink names a transform its table does not hold");
        const Descriptor& d = descriptors_.empty() ? kDefault : descriptors_[size_t(descriptorIndex_)];
        uint64_t count = r.Uint();
        // Every value takes a bit at least.
        if (count > uint64_t(r.Left()) * 8 || count > inkMaxPackets - packets_)
            Fail("a stroke of the ink holds more points than its bytes can");
        packets_ += size_t(count);
        std::vector<int64_t> xs, ys, other;
        if (d.hasX) Values(r, size_t(count), &xs);
        if (d.hasY) Values(r, size_t(count), &ys);
        // The values are thrown away, but each run has to be decoded to find where the next
        // starts, and a damaged one refuses the whole ink.
        for (size_t i = 0; i < d.properties.size(); ++i) Values(r, size_t(count), &other);
        // Buttons and the stroke's own properties follow; nothing of them is
        // drawn, nor is a stroke without points.
        if (!d.hasX || !d.hasY || count == 0) return;
        InkStroke stroke;
        stroke.attributes = attributes_.empty() ? InkAttributes{} : attributes_[size_t(attributeIndex_)];
        const Transform t = transforms_.empty() ? Transform{} : transforms_[size_t(transformIndex_)];
        stroke.points.reserve(size_t(count));
        for (size_t i = 0; i < count; ++i) {
            double x = double(xs[i]), y = double(ys[i]);
            // The transform is applied here once, so the drawing code needs to know nothing of it.
            stroke.points.push_back({x * t.m11 + y * t.m21 + t.dx, x * t.m12 + y * t.m22 + t.dy});
        }
        out_->strokes.push_back(std::move(stroke));
    }

    InkDrawing* out_;
    size_t guids_ = 0;
    std::vector<InkAttributes> attributes_;
    std::vector<Descriptor> descriptors_;
    std::vector<Transform> transforms_;
    uint64_t attributeIndex_ = 0;
    uint64_t descriptorIndex_ = 0;
    uint64_t transformIndex_ = 0;
    // Packets of all strokes so far, held against inkMaxPackets.
    size_t packets_ = 0;
};

}  // namespace

bool DecodeInk(const uint8_t* bytes, size_t size, InkDrawing* out, std::string* why) {
    out->strokes.clear();
    try {
        if (bytes == nullptr || size == 0) Fail("there is no ink");
        Reader r(bytes, size);
        if (r.Uint() != 0) Fail("the bytes are not ink of a known version");
        // Bytes after the declared length are ignored.
        Reader body = r.Block();
        InkReader reader(out);
        reader.Read(body);
        return true;
    } catch (const Failure& f) {
        // Strokes read before the damage was met are dropped too, so callers never get part of a
        // drawing.
        out->strokes.clear();
        if (why != nullptr) *why = f.why;
        return false;
    } catch (const std::bad_alloc&) {
        out->strokes.clear();
        if (why != nullptr) *why = "the ink is too large";
        return false;
    }
}

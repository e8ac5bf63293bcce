// The data file of an XML page read without libxml2 (see the header).
#include "web/xslt_data_read.h"

#include <libxml/tree.h>

#include <array>
#include <cstring>

namespace {

// Parses an XML file chunk by chunk and hands out the root's child elements one at a time as
// linked nodes, which can also be copied into libxml2 nodes. Open comes first: it checks the
// declaration and keeps the root's start tag. Each call of Next then parses one child into
// index-linked records, attributes and decoded text, and turns the indices into pointers. Names
// and texts are views into the buffer or the decoded text, so an element from Next holds only
// until the following call. Input outside the accepted subset gives Irregular; inside the element
// parsers, Failed asks for more bytes.
constexpr size_t kChunk = size_t(128) << 10;
// An element this large (or this deep) is left to libxml2.
constexpr size_t kLargest = size_t(16) << 20;
constexpr int kDeepest = 64;

constexpr bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool IsNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Names starting with "xml" in any case are the language's own.
bool Reserved(std::string_view name) {
    // Shorter names are turned away first, since the next line reads three characters. Setting bit
    // 0x20 folds case: 'X' (0x58) becomes 'x' (0x78).
    if (name.size() < 3) return false;
    return (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
}

// A character as XML 1.0 allows it.
bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point of at most 0x10FFFF; ReadReference checks that first. U+20AC takes the
// three-byte branch: 0x20AC >> 12 is 2, giving E2, then 82 and AC.
void AppendUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence of an XML character at s
// (lead byte 0x80 or above), 0 when it is not one; -1 when the bytes end
// before it does.
int Utf8Length(const unsigned char* s, size_t avail) {
    const unsigned char c = s[0];
    int n = 0;
    // Bounds for the second byte only. Some lead bytes narrow them, so that overlong forms (E0,
    // F0) and values above U+10FFFF (F4) are turned away. Both bounds lie within 0x80 to 0xBF, so
    // the range check also proves a continuation byte.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (avail < size_t(n)) {
        // What is there must still fit.
        for (size_t i = 1; i < avail; ++i)
            if ((s[i] & 0xC0) != 0x80 || (i == 1 && (s[1] < lo || s[1] > hi))) return 0;
        // A sequence cut short but right so far: C3 alone gives -1, while E0 80 gives 0 at once,
        // because 80 is below A0.
        return -1;
    }
    if (s[1] < lo || s[1] > hi) return 0;
    for (int i = 2; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    // U+FFFE and U+FFFF are not characters.
    if (c == 0xEF && s[1] == 0xBF && (s[2] == 0xBE || s[2] == 0xBF)) return 0;
    return n;
}

// More means the bytes ran out although the file may go on, so the same piece can be tried again
// after a refill. Bad is final.
enum class R { Ok, More, Bad };

// Bytes that end a plain run: of a name (everything but name characters),
// of text ('<', '&', CR, ']', controls other than TAB and LF, bytes beyond
// ASCII) and of an attribute value (the quotes, '<', '&', TAB, LF, CR,
// controls, bytes beyond ASCII).
enum : unsigned char { kName = 1, kTextStop = 2, kValueStop = 4 };
// Built at compile time and indexed by an unsigned byte; the bits combine. 'a' holds 1 (kName),
// TAB holds 4 (kValueStop) and '<' holds 6 (both stops).
constexpr auto kClass = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char k = 0;
        if (IsNameChar(static_cast<unsigned char>(c))) k |= kName;
        if (c == '<' || c == '&' || c == '\r' || c == ']' || (c < 0x20 && c != '\t' && c != '\n') || c >= 0x80)
            k |= kTextStop;
        if (c == '"' || c == '\'' || c == '<' || c == '&' || c < 0x20 || c >= 0x80) k |= kValueStop;
        t[size_t(c)] = k;
    }
    return t;
}();

}  // namespace

PageDataReader::~PageDataReader() {
    if (file_ != nullptr) std::fclose(file_);
}

// Reads the next chunk after what the buffer holds, letting go of what was
// read before pos_.
bool PageDataReader::Fill() {
    if (eof_ || file_ == nullptr) return false;
    if (pos_ > 0) {
        // This moves the kept bytes to the front, so offsets and views taken before a call no
        // longer hold. Callers must start again from pos_, which is now 0.
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    const size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const size_t got = std::fread(buffer_.data() + had, 1, kChunk, file_);
    buffer_.resize(had + got);
    // A short read is either the end or an error, and ferror tells which. A file of exactly 128
    // KiB fills the first chunk with eof_ still false; the next call reads 0 bytes and sets it.
    if (got < kChunk) {
        eof_ = true;
        error_ = std::ferror(file_) != 0;
    }
    // Decoded values are never longer than their text.
    if (decoded_.capacity() < buffer_.size()) decoded_.reserve(buffer_.size());
    // False also comes at the normal end of the file, which is why callers test eof_ along with
    // it.
    return got > 0;
}

namespace {

// Shared by the readers below: the buffer and where decoded text goes.
struct Cursor {
    const std::string& buf;
    // A copy taken when the cursor is made, so a cursor must be made anew after Fill.
    bool eof;
    // Running past the buffer is worth a retry only while the file has more; at the end of the
    // file it is an error.
    R Need(size_t at) const { return at < buf.size() ? R::Ok : (eof ? R::Bad : R::More); }
    // Made unsigned because the callers compare with 0x80 and index kClass; a signed char would be
    // negative for bytes beyond ASCII.
    unsigned char At(size_t at) const { return static_cast<unsigned char>(buf[at]); }
};

// The name is a view into the buffer, and *at moves only on Ok.
R ReadName(const Cursor& c, size_t* at, std::string_view* name, bool target = false) {
    size_t i = *at;
    if (R r = c.Need(i); r != R::Ok) return r;
    if (!IsNameStart(c.At(i))) return R::Bad;
    ++i;
    while (i < c.buf.size() && (kClass[c.At(i)] & kName) != 0) ++i;
    // The byte after the name must be there too: a name that touches the end of the buffer may go
    // on in the next chunk.
    if (R r = c.Need(i); r != R::Ok) return r;
    // A prefix or a name beyond ASCII is left to libxml2.
    if (c.At(i) == ':' || c.At(i) >= 0x80) return R::Bad;
    *name = std::string_view(c.buf).substr(*at, i - *at);
    // A processing instruction's target may start so ("xml-stylesheet").
    if (!target && Reserved(*name)) return R::Bad;
    *at = i;
    return R::Ok;
}

// On Ok, *at is on a byte that exists and is not white space, so callers may use At there without
// calling Need.
R SkipSpace(const Cursor& c, size_t* at) {
    while (true) {
        if (R r = c.Need(*at); r != R::Ok) return r;
        if (!IsSpace(c.At(*at))) return R::Ok;
        ++*at;
    }
}

// A reference after '&': the character(s) it stands for appended to *out.
R ReadReference(const Cursor& c, size_t* at, std::string* out) {
    // Works on its own index; *at goes past the ';' only when the whole reference was accepted.
    size_t i = *at + 1;
    if (R r = c.Need(i); r != R::Ok) return r;
    if (c.At(i) == '#') {
        ++i;
        if (R r = c.Need(i); r != R::Ok) return r;
        // Only a small 'x' marks hexadecimal. With "&#X41;" the loop stops at 'X' with no digits,
        // and the result is Bad.
        const bool hex = c.At(i) == 'x';
        if (hex) ++i;
        uint32_t value = 0;
        size_t digits = 0;
        while (true) {
            if (R r = c.Need(i); r != R::Ok) return r;
            const unsigned char d = c.At(i);
            uint32_t v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else
                break;
            // For "&#x41;" the value goes 4, then 4 * 16 + 1 = 65, which is 'A'.
            value = value * (hex ? 16 : 10) + v;
            // Tested after each digit so that a long run cannot overflow: the largest value kept,
            // times 16 plus 15, still fits 32 bits.
            if (value > 0x10FFFF) return R::Bad;
            ++digits;
            ++i;
        }
        // Catches "&#;", a missing ';' and numbers such as 0 that are no XML character.
        if (digits == 0 || c.At(i) != ';' || !IsXmlChar(value)) return R::Bad;
        AppendUtf8(value, out);
        *at = i + 1;
        return R::Ok;
    }
    std::string_view name;
    if (R r = ReadName(c, &i, &name); r != R::Ok) return r;
    if (c.At(i) != ';') return R::Bad;
    // Only the five predefined entities are replaced; another name gives Bad, as no declarations
    // are read here.
    char ch = 0;
    if (name == "lt") ch = '<';
    else if (name == "gt") ch = '>';
    else if (name == "amp") ch = '&';
    else if (name == "quot") ch = '"';
    else if (name == "apos") ch = '\'';
    else return R::Bad;
    out->push_back(ch);
    *at = i + 1;
    return R::Ok;
}

// An attribute value after its quote, up to and past the closing quote:
// references replaced, line ends and white space made spaces.
R ReadValue(const Cursor& c, size_t* at, std::string* decoded, std::string_view* value) {
    // The caller has already checked that *at is on a quote of either kind.
    const unsigned char quote = c.At(*at);
    size_t i = *at + 1;
    const size_t start = i;
    // While plain holds, the value stays a view into the buffer and nothing is copied. The first
    // byte that needs replacing copies what came before it: in a&amp;b, "a" is copied at '&', then
    // '&' and "b" are appended.
    bool plain = true;
    // The decoded text is shared by the values and texts of an element, so this one's part starts
    // here.
    const size_t from = decoded->size();
    while (true) {
        // A run of plain bytes at once.
        size_t run = i;
        while (run < c.buf.size() && (kClass[c.At(run)] & kValueStop) == 0) ++run;
        if (!plain) decoded->append(c.buf, i, run - i);
        i = run;
        if (R r = c.Need(i); r != R::Ok) return r;
        const unsigned char ch = c.At(i);
        if (ch == quote) break;
        if (ch == '<') return R::Bad;
        if (ch == '&' || ch == '\t' || ch == '\n' || ch == '\r') {
            if (plain) {
                decoded->append(c.buf, start, i - start);
                plain = false;
            }
            if (ch == '&') {
                // The referenced character goes in as it is: "&#10;" stays a line feed, while a
                // line feed written out becomes a space below.
                if (R r = ReadReference(c, &i, decoded); r != R::Ok) return r;
                continue;
            }
            if (ch == '\r') {
                // CR LF is one line end.
                if (R r = c.Need(i + 1); r != R::Ok) return r;
                if (c.At(i + 1) == '\n') ++i;
            }
            decoded->push_back(' ');
            ++i;
            continue;
        }
        // One byte is right for the other kind of quote, which stops the run but is ordinary text
        // here.
        size_t n = 1;
        if (ch < 0x20) return R::Bad;
        if (ch >= 0x80) {
            const int len = Utf8Length(reinterpret_cast<const unsigned char*>(c.buf.data()) + i, c.buf.size() - i);
            // A character split between two chunks asks for more bytes; at the end of the file it
            // is an error.
            if (len < 0) return c.eof ? R::Bad : R::More;
            if (len == 0) return R::Bad;
            n = size_t(len);
        }
        if (!plain) decoded->append(c.buf, i, n);
        i += n;
    }
    *value = plain ? std::string_view(c.buf).substr(start, i - start)
                   : std::string_view(*decoded).substr(from);
    *at = i + 1;
    return R::Ok;
}

}  // namespace

// Failed means that the file could not be opened or its first chunk not read; other trouble gives
// Irregular. An empty root still returns Element, with ended_ set so that Next answers End at
// once.
PageDataReader::Step PageDataReader::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return Failed;
    Fill();
    if (std::ferror(file_)) return Failed;
    const Cursor c{buffer_, eof_};
    size_t at = 0;
    // The declaration: version 1.0, UTF-8 or no encoding.
    if (buffer_.compare(0, 5, "<?xml") == 0 && buffer_.size() > 5 && IsSpace(c.At(5))) {
        // The declaration must end within the first chunk, and is then compared whole with the few
        // spellings below.
        const size_t end = buffer_.find("?>");
        if (end == std::string::npos) return Irregular;
        const std::string_view decl = std::string_view(buffer_).substr(0, end + 2);
        bool fits = false;
        for (std::string_view form : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>",
                                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                      "<?xml version='1.0' encoding='UTF-8'?>", "<?xml version='1.0'?>"})
            fits = fits || decl == form;
        if (!fits) return Irregular;
        at = decl.size();
    }
    pos_ = at;
    // This may refill the buffer, so the cursor and offset from above are not used after it.
    if (SkipMisc(true) != Element) return Irregular;
    // The root's start tag, kept for the whole read.
    size_t i = pos_;
    std::string_view name;
    bool empty = false;
    built_.clear();
    attrs_.clear();
    decoded_.clear();
    // There is no refill here: a root tag that runs past the loaded bytes gives Irregular too.
    if (ReadStartTag(&i, &name, &empty) != Element) return Irregular;
    // Copied out of the buffer because later calls of Fill move or drop the bytes, while root_ has
    // to last.
    rootName_ = std::string(name);
    rootStrings_.clear();
    for (const PageDataAttr& a : attrs_) {
        rootStrings_.emplace_back(a.name);
        rootStrings_.emplace_back(a.value);
    }
    rootAttrs_.clear();
    // Views are taken in a second pass, once no more strings are added, so that growth cannot move
    // a string from under its view. Names sit at even places, values right after them.
    for (size_t k = 0; k + 1 < rootStrings_.size(); k += 2) rootAttrs_.push_back({rootStrings_[k], rootStrings_[k + 1]});
    root_ = PageDataNode();
    root_.name = rootName_;
    root_.attrs = rootAttrs_.data();
    root_.attrCount = uint32_t(rootAttrs_.size());
    pos_ = i;
    ended_ = empty;
    // Comes after the root has been copied, since SkipMisc may refill the buffer.
    if (ended_ && SkipMisc(false) != End) return Irregular;
    return Element;
}

// White space, comments and processing instructions: before the root
// (Element when its start tag is next) or after it (End at the end).
PageDataReader::Step PageDataReader::SkipMisc(bool prolog) {
    while (true) {
        while (pos_ < buffer_.size() && IsSpace(static_cast<unsigned char>(buffer_[pos_]))) ++pos_;
        // Four bytes are enough to recognise "<!--"; with fewer, more are read unless the file has
        // ended.
        if (pos_ + 4 > buffer_.size() && !eof_) {
            if (!Fill() && !eof_) return Failed;
            continue;
        }
        // A file that could not be read to its end is left to libxml2 (which
        // reports it).
        if (pos_ >= buffer_.size()) return prolog || error_ ? Irregular : End;
        if (buffer_[pos_] != '<') return Irregular;
        if (buffer_.compare(pos_, 4, "<!--") == 0 || buffer_.compare(pos_, 2, "<?") == 0) {
            const bool comment = buffer_[pos_ + 1] == '!';
            const size_t end = buffer_.find(comment ? "-->" : "?>", pos_ + (comment ? 4 : 2));
            if (end == std::string::npos) {
                if (eof_ || buffer_.size() - pos_ > kLargest) return Irregular;
                // Fill moved the data, so the loop starts again from pos_ and searches anew for
                // the terminator.
                Fill();
                continue;
            }
            const std::string_view inner = std::string_view(buffer_).substr(pos_, end - pos_);
            if (comment) {
                if (inner.find("--", 4) != std::string_view::npos || buffer_[end - 1] == '-') return Irregular;
            } else {
                // A target that is not "xml"; the rest is not checked here
                // beyond its characters.
                size_t t = pos_ + 2;
                std::string_view target;
                // The terminator has been found, so more bytes would not help; passing true for
                // eof makes Need never answer More.
                const Cursor c{buffer_, true};
                // Just "xml" in any case is refused as a target; longer ones such as
                // "xml-stylesheet" pass.
                if (ReadName(c, &t, &target, true) != R::Ok || (target.size() == 3 && Reserved(target))) return Irregular;
                if (t != end && !IsSpace(c.At(t))) return Irregular;
            }
            for (size_t k = pos_; k < end; ++k) {
                const unsigned char ch = static_cast<unsigned char>(buffer_[k]);
                if (ch < 0x20 && !IsSpace(ch)) return Irregular;
                if (ch >= 0x80) {
                    // Only the bytes before the terminator count, so a sequence cut off by it is
                    // Irregular as well.
                    const int len = Utf8Length(reinterpret_cast<const unsigned char*>(buffer_.data()) + k,
                                               end - k);
                    if (len <= 0) return Irregular;
                    k += size_t(len) - 1;
                }
            }
            pos_ = end + (comment ? 3 : 2);
            continue;
        }
        if (!prolog) return Irregular;
        if (pos_ + 1 < buffer_.size() && IsNameStart(static_cast<unsigned char>(buffer_[pos_ + 1]))) return Element;
        return Irregular;
    }
}

// A start tag at *at: its name, its attributes into attrs_, and whether it
// is empty ("/>").
PageDataReader::Step PageDataReader::ReadStartTag(size_t* at, std::string_view* name, bool* empty) {
    const Cursor c{buffer_, eof_};
    size_t i = *at + 1;
    // Running out of bytes becomes Failed, which Next answers by refilling and parsing the element
    // again from its start.
    auto fail = [&](R r) { return r == R::More ? Failed : Irregular; };
    if (R r = ReadName(c, &i, name); r != R::Ok) return fail(r);
    // Attributes of the elements read so far share attrs_; this marks where this tag's begin, so
    // names are compared for duplicates within one tag only.
    const size_t first = attrs_.size();
    while (true) {
        // If no white space was skipped since the last name or value, another attribute may not
        // start: a="1"b="2" is Irregular.
        const size_t before = i;
        if (R r = SkipSpace(c, &i); r != R::Ok) return fail(r);
        const unsigned char ch = c.At(i);
        if (ch == '>') {
            *empty = false;
            *at = i + 1;
            return Element;
        }
        if (ch == '/') {
            if (R r = c.Need(i + 1); r != R::Ok) return fail(r);
            if (c.At(i + 1) != '>') return Irregular;
            *empty = true;
            *at = i + 2;
            return Element;
        }
        // Attributes are apart.
        if (i == before) return Irregular;
        PageDataAttr a;
        if (R r = ReadName(c, &i, &a.name); r != R::Ok) return fail(r);
        if (R r = SkipSpace(c, &i); r != R::Ok) return fail(r);
        if (c.At(i) != '=') return Irregular;
        ++i;
        if (R r = SkipSpace(c, &i); r != R::Ok) return fail(r);
        if (c.At(i) != '"' && c.At(i) != '\'') return Irregular;
        if (R r = ReadValue(c, &i, &decoded_, &a.value); r != R::Ok) return fail(r);
        for (size_t k = first; k < attrs_.size(); ++k)
            if (attrs_[k].name == a.name) return Irregular;
        attrs_.push_back(a);
    }
}

// Text up to the next '<': references replaced, line ends made LF. A text
// node of parent unless there is none.
PageDataReader::Step PageDataReader::ReadText(size_t* at, int32_t parent) {
    const Cursor c{buffer_, eof_};
    size_t i = *at;
    const size_t start = i;
    bool plain = true;
    // As in ReadValue, decoding starts only at the first replaced byte. The text "a\r\nb" is
    // copied from there on and becomes "a\nb"; a text with nothing to replace stays a view.
    const size_t from = decoded_.size();
    auto fail = [&](R r) { return r == R::More ? Failed : Irregular; };
    while (true) {
        // A run of plain bytes at once.
        size_t run = i;
        while (run < buffer_.size() && (kClass[c.At(run)] & kTextStop) == 0) ++run;
        if (!plain) decoded_.append(buffer_, i, run - i);
        i = run;
        if (R r = c.Need(i); r != R::Ok) return fail(r);
        const unsigned char ch = c.At(i);
        if (ch == '<') break;
        if (ch == '&' || ch == '\r') {
            if (plain) {
                decoded_.append(buffer_, start, i - start);
                plain = false;
            }
            if (ch == '&') {
                if (R r = ReadReference(c, &i, &decoded_); r != R::Ok) return fail(r);
                continue;
            }
            if (R r = c.Need(i + 1); r != R::Ok) return fail(r);
            // CR LF gives one LF, and a lone CR gives one as well. The byte after CR must be
            // loaded first, or a pair split between chunks would count twice.
            if (c.At(i + 1) == '\n') ++i;
            decoded_.push_back('\n');
            ++i;
            continue;
        }
        size_t n = 1;
        // Two more bytes are needed to tell "]]>" from an ordinary ']', which is kept as text.
        if (ch == ']') {
            // "]]>" written out is not text.
            if (R r = c.Need(i + 2); r != R::Ok) return fail(r);
            if (c.At(i + 1) == ']' && c.At(i + 2) == '>') return Irregular;
        }
        if (ch < 0x20 && ch != '\t' && ch != '\n') return Irregular;
        if (ch >= 0x80) {
            const int len = Utf8Length(reinterpret_cast<const unsigned char*>(buffer_.data()) + i, buffer_.size() - i);
            if (len < 0) return eof_ ? Irregular : Failed;
            if (len == 0) return Irregular;
            n = size_t(len);
        }
        if (!plain) decoded_.append(buffer_, i, n);
        i += n;
    }
    Built b;
    b.node.kind = PageDataNode::Text;
    b.node.text = plain ? std::string_view(buffer_).substr(start, i - start) : std::string_view(decoded_).substr(from);
    b.parent = parent;
    // White space between child elements makes a text node too; nothing is dropped here.
    if (i > start) AddBuilt(b);
    *at = i;
    return Element;
}

// Links are indices because built_ may move as it grows. Keeping the last child makes appending
// direct: for <a>x<b/></a>, a is 0, the text 1 and b 2, so a.first is 1, the text's next is 2 and
// a.last is 2.
int32_t PageDataReader::AddBuilt(const Built& b) {
    built_.push_back(b);
    const int32_t self = int32_t(built_.size() - 1);
    if (b.parent >= 0) {
        Built& p = built_[size_t(b.parent)];
        if (p.last >= 0) built_[size_t(p.last)].next = self;
        else p.first = self;
        p.last = self;
    }
    return self;
}

PageDataReader::Step PageDataReader::ReadComment(size_t* at, int32_t parent) {
    const size_t end = buffer_.find("-->", *at + 4);
    // The size is measured from pos_, the start of the root's child being read, not from the
    // comment.
    if (end == std::string::npos) return eof_ || buffer_.size() - pos_ > kLargest ? Irregular : Failed;
    const std::string_view inner = std::string_view(buffer_).substr(*at + 4, end - *at - 4);
    // "--" may not stand inside, nor '-' right before the end: "<!--a--->" leaves "a-" and is
    // Irregular.
    if (inner.find("--") != std::string_view::npos || (!inner.empty() && inner.back() == '-')) return Irregular;
    for (size_t k = 0; k < inner.size(); ++k) {
        const unsigned char ch = static_cast<unsigned char>(inner[k]);
        if (ch < 0x20 && !IsSpace(ch)) return Irregular;
        if (ch >= 0x80) {
            const int len = Utf8Length(reinterpret_cast<const unsigned char*>(inner.data()) + k, inner.size() - k);
            if (len <= 0) return Irregular;
            k += size_t(len) - 1;
        }
    }
    // libxml2 keeps a comment's text as it stands (line ends aside).
    if (inner.find('\r') != std::string_view::npos) return Irregular;
    Built b;
    b.node.kind = PageDataNode::Comment;
    b.node.text = inner;
    b.parent = parent;
    AddBuilt(b);
    *at = end + 3;
    return Element;
}

// An element at *at (its '<'), with everything in it. Failed here means
// that the buffer ends inside it.
PageDataReader::Step PageDataReader::ReadElement(size_t* at, int32_t parent, int depth) {
    // The root's child has depth 0, so depth 64 still passes and 65 does not. This also bounds the
    // recursion.
    if (depth > kDeepest || *at - pos_ > kLargest) return Irregular;
    std::string_view name;
    bool empty = false;
    const size_t firstAttr = attrs_.size();
    size_t i = *at;
    if (Step s = ReadStartTag(&i, &name, &empty); s != Element) return s;
    Built b;
    b.node.kind = PageDataNode::Element;
    b.node.name = name;
    // The start tag is read whole before the children, so this element's attributes lie together
    // in attrs_, from firstAttr on.
    b.node.attrCount = uint32_t(attrs_.size() - firstAttr);
    b.firstAttr = uint32_t(firstAttr);
    b.parent = parent;
    // Added before its content, so that the children can name it as parent and the root's child
    // gets index 0.
    const int32_t self = AddBuilt(b);
    if (!empty) {
        // Stays good through the loop, as nothing below refills the buffer; the view in name holds
        // for the same reason.
        const Cursor c{buffer_, eof_};
        auto fail = [&](R r) { return r == R::More ? Failed : Irregular; };
        while (true) {
            if (R r = c.Need(i); r != R::Ok) return fail(r);
            if (c.At(i) != '<') {
                if (Step s = ReadText(&i, self); s != Element) return s;
                continue;
            }
            if (R r = c.Need(i + 1); r != R::Ok) return fail(r);
            const unsigned char next = c.At(i + 1);
            if (next == '/') {
                size_t k = i + 2;
                std::string_view closing;
                if (R r = ReadName(c, &k, &closing); r != R::Ok) return fail(r);
                if (closing != name) return Irregular;
                if (R r = SkipSpace(c, &k); r != R::Ok) return fail(r);
                if (c.At(k) != '>') return Irregular;
                i = k + 1;
                break;
            }
            if (next == '!') {
                // The four bytes of "<!--" must be loaded before the comparison, or a comment
                // split between chunks would look Irregular.
                if (R r = c.Need(i + 3); r != R::Ok) return fail(r);
                if (buffer_.compare(i, 4, "<!--") != 0) return Irregular;  // CDATA and the like
                if (Step s = ReadComment(&i, self); s != Element) return s;
                continue;
            }
            if (next == '?') return Irregular;
            if (Step s = ReadElement(&i, self, depth + 1); s != Element) return s;
        }
    }
    *at = i;
    return Element;
}

void PageDataReader::Link() {
    // Sized once before addresses are taken, so the pointers between nodes hold. The attribute
    // pointers are also set only now, when attrs_ no longer grows.
    nodes_.resize(built_.size());
    for (size_t k = 0; k < built_.size(); ++k) {
        const Built& b = built_[k];
        PageDataNode& n = nodes_[k];
        n = b.node;
        n.attrs = n.attrCount > 0 ? attrs_.data() + b.firstAttr : nullptr;
        // A record without a parent is the root's child, and gets the kept root_ instead.
        n.parent = b.parent >= 0 ? &nodes_[size_t(b.parent)] : &root_;
        n.firstChild = b.first >= 0 ? &nodes_[size_t(b.first)] : nullptr;
        n.next = b.next >= 0 ? &nodes_[size_t(b.next)] : nullptr;
    }
}

PageDataReader::Step PageDataReader::Next(const PageDataNode** element) {
    if (ended_) return End;
    while (true) {
        // What lies between the root's children: white space only.
        while (pos_ < buffer_.size() && IsSpace(static_cast<unsigned char>(buffer_[pos_]))) ++pos_;
        // Two bytes are needed to tell "</" from a start tag.
        if (pos_ + 2 > buffer_.size()) {
            if (eof_) return Irregular;
            if (!Fill() && !eof_) return Failed;
            continue;
        }
        if (buffer_[pos_] != '<') return Irregular;
        if (buffer_[pos_ + 1] == '/') {
            size_t k = pos_ + 2;
            std::string_view closing;
            const Cursor c{buffer_, eof_};
            const R r = ReadName(c, &k, &closing);
            if (r == R::More) {
                // The result can be ignored: if nothing came, eof_ is now set, and the next round
                // gets Bad instead of More.
                Fill();
                continue;
            }
            if (r != R::Ok || closing != root_.name) return Irregular;
            const R s = SkipSpace(c, &k);
            if (s == R::More) {
                Fill();
                continue;
            }
            if (s != R::Ok || c.At(k) != '>') return Irregular;
            pos_ = k + 1;
            ended_ = true;
            return SkipMisc(false) == End ? End : Irregular;
        }
        if (!IsNameStart(static_cast<unsigned char>(buffer_[pos_ + 1]))) return Irregular;
        // Drops the records of the previous element, or of an attempt that ran out of bytes.
        built_.clear();
        attrs_.clear();
        decoded_.clear();
        // Room is made up front because an append that reallocated would leave earlier views into
        // decoded_ dangling.
        if (decoded_.capacity() < buffer_.size()) decoded_.reserve(buffer_.size());
        size_t at = pos_;
        const Step s = ReadElement(&at, -1, 0);
        if (s == Irregular) return Irregular;
        if (s == Failed) {
            // The buffer ends inside the element: read on and start it again.
            if (eof_ || buffer_.size() - pos_ > kLargest) return Irregular;
            if (!Fill() && !eof_) return Failed;
            continue;
        }
        // Moved only after a complete element, so a retry begins at the same '<'.
        pos_ = at;
        Link();
        *element = &nodes_[0];
        return Element;
    }
}

namespace {

// Makes a zero-terminated copy, as libxml2 expects. The result lasts only until z is used again,
// so two results from one z cannot be held together.
const xmlChar* X(std::string_view s, std::string* z) {
    z->assign(s);
    return reinterpret_cast<const xmlChar*>(z->c_str());
}

// On false, the nodes linked so far stay under "to"; whoever made that node frees it with them.
bool AddChildren(const PageDataNode& element, xmlNode* to, xmlDoc* doc, std::string* z) {
    for (uint32_t k = 0; k < element.attrCount; ++k) {
        // The name has a string of its own because z holds the value in the same call.
        std::string name(element.attrs[k].name);
        if (xmlNewProp(to, reinterpret_cast<const xmlChar*>(name.c_str()), X(element.attrs[k].value, z)) == nullptr)
            return false;
    }
    for (const PageDataNode* c = element.firstChild; c != nullptr; c = c->next) {
        xmlNode* made = nullptr;
        if (c->kind == PageDataNode::Element) {
            made = xmlNewDocNode(doc, nullptr, X(c->name, z), nullptr);
            if (made != nullptr && !AddChildren(*c, made, doc, z)) {
                // Not linked to its parent yet, so freeing the parent would miss it.
                xmlFreeNode(made);
                return false;
            }
        } else if (c->kind == PageDataNode::Text) {
            // Takes a length, so the view needs no zero-terminated copy.
            made = xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(c->text.data()), int(c->text.size()));
        } else {
            made = xmlNewDocComment(doc, X(c->text, z));
        }
        if (made == nullptr) return false;
        // Linked by hand: xmlAddChild would merge neighbouring texts.
        made->parent = to;
        made->doc = doc;
        // "to" starts without children, so the first one sets children; later ones are linked both
        // ways behind last.
        if (to->last == nullptr) {
            to->children = made;
        } else {
            to->last->next = made;
            made->prev = to->last;
        }
        to->last = made;
    }
    return true;
}

}  // namespace

// Returns a node that is not linked into doc, so the caller has to place or free it. Null means
// that a libxml2 call failed, and what had been built is freed.
xmlNode* PageDataToXml(const PageDataNode& element, xmlDoc* doc) {
    std::string z;
    xmlNode* node = xmlNewDocNode(doc, nullptr, X(element.name, &z), nullptr);
    if (node == nullptr) return nullptr;
    if (!AddChildren(element, node, doc, &z)) {
        xmlFreeNode(node);
        return nullptr;
    }
    return node;
}

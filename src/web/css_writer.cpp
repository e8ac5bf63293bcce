// The CSS file writer (see css_writer.h). Files are written byte for byte
// (CR LF line ends as the page's other text files), so the split point and
// the sizes are the same on every system.
#include "web/css_writer.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shr/text16.h"
#include "xml/xml_document.h"

namespace {

constexpr int32_t kFail = int32_t(0x80004005u);  // E_FAIL

// A failure inside the rule walk or while writing: carries the error code.
struct LXCSSException {
    int32_t code;
};

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f != nullptr) std::fclose(f);
    }
    bool Close() {
        const bool ok = std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

bool Named(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->name != nullptr &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// The value of a node's first child (text or CDATA); nothing otherwise.
void AppendFirstValue(std::string* out, const xmlNode* node) {
    const xmlNode* first = node->children;
    if (first == nullptr || (first->type != XML_TEXT_NODE && first->type != XML_CDATA_SECTION_NODE)) return;
    if (first->content != nullptr) out->append(reinterpret_cast<const char*>(first->content));
}

}  // namespace

void AppendCssRule(std::string* out, const xmlNode* rule, std::string_view moreSelectors) {
    bool any = false;
    for (const xmlNode* c = rule->children; c != nullptr; c = c->next) {
        if (!Named(c, "selector")) continue;
        if (any) out->push_back(',');
        AppendFirstValue(out, c);
        any = true;
    }
    if (!moreSelectors.empty()) {
        if (any) out->push_back(',');
        out->append(moreSelectors);
        any = true;
    }
    // A rule without selectors writes nothing, not even its declarations.
    if (!any) return;
    out->push_back('{');
    const xmlNode* declarations = rule->children;
    while (declarations != nullptr && !Named(declarations, "declarations")) declarations = declarations->next;
    if (declarations != nullptr) {
        for (const xmlNode* d = declarations->children; d != nullptr; d = d->next) {
            if (d->type != XML_ELEMENT_NODE) continue;
            out->append(reinterpret_cast<const char*>(d->name));
            out->push_back(':');
            AppendFirstValue(out, d);
            out->push_back(';');
        }
    }
    out->append("}\r\n");
}

namespace {

std::string PathBytes(const char16_t* path) {
    return path != nullptr ? text16::ToUtf8(path) : std::string();
}

}  // namespace

std::string CssRulesText(const LXXML* styles) {
    std::string out;
    const xmlNode* root = styles != nullptr ? styles->Root() : nullptr;
    if (root == nullptr) return out;
    // libxml2 keeps texts as UTF-8, the encoding the sheet is written in.
    for (const xmlNode* c = root->children; c != nullptr; c = c->next)
        if (Named(c, "rule")) AppendCssRule(&out, c);
    return out;
}

int32_t LXCSSWriter::Write(const LXXML* styles, const char16_t* firstPath, const char16_t* secondPath,
                           int32_t* split) {
    return WriteText(CssRulesText(styles), firstPath, secondPath, split);
}

int32_t LXCSSWriter::WriteText(const std::string& text, const char16_t* firstPath, const char16_t* secondPath,
                               int32_t* split) {
    return WritePieces({std::string_view(text)}, firstPath, secondPath, split);
}

int32_t LXCSSWriter::WritePieces(const std::vector<std::string_view>& pieces, const char16_t* firstPath,
                                 const char16_t* secondPath, int32_t* split) {
    size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    return WriteEmitted(size, [&](const PieceSink& sink) {
        for (std::string_view piece : pieces)
            if (!sink(piece)) return false;
        return true;
    }, firstPath, secondPath, split);
}

namespace {

// The bytes written to a file through a buffer of its own (the pieces are
// many and small).
class BufferedFile {
public:
    explicit BufferedFile(File* file) : file_(file) { buffer_.reserve(kSize); }
    bool Write(std::string_view bytes) {
        if (failed_) return false;
        if (buffer_.size() + bytes.size() > kSize && !Flush()) return false;
        if (bytes.size() >= kSize) {
            failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_->f) != bytes.size();
            return !failed_;
        }
        buffer_.append(bytes);
        return true;
    }
    bool Flush() {
        if (!failed_ && !buffer_.empty())
            failed_ = std::fwrite(buffer_.data(), 1, buffer_.size(), file_->f) != buffer_.size();
        buffer_.clear();
        return !failed_;
    }

private:
    static constexpr size_t kSize = 1 << 16;
    File* file_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace

int32_t LXCSSWriter::WriteEmitted(size_t size, const std::function<bool(const PieceSink&)>& emit,
                                  const char16_t* firstPath, const char16_t* secondPath, int32_t* split) {
    const std::string path = PathBytes(firstPath);
    File file;
    if (!path.empty()) file.f = std::fopen(path.c_str(), "wb");
    if (file.f == nullptr) {
        errorCode = kCssCannotOpen;
        return kFail;
    }
    // A long sheet keeps about its first third in the first file (up to
    // the first line end at or after the third) and the rest goes to the
    // second (left empty when no line ends after the third); when the
    // second cannot be made, the first holds the whole.
    const std::string second = PathBytes(secondPath);
    File tail;
    if (size > size_t(kCssSplitSize)) {
        if (!second.empty()) tail.f = std::fopen(second.c_str(), "wb");
        if (tail.f == nullptr) errorCode = kCssCannotOpen;
    }
    const size_t third = size / 3;
    BufferedFile head(&file), rest(&tail);
    BufferedFile* into = &head;
    bool cut = false, headFailed = false;
    size_t at = 0;
    const bool emitted = emit([&](std::string_view piece) {
        if (tail.f != nullptr && !cut && at + piece.size() > third) {
            const size_t found = piece.find('\n', third > at ? third - at : 0);
            if (found != std::string_view::npos) {
                cut = true;
                headFailed = !head.Write(piece.substr(0, found + 1)) || !head.Flush();
                at += piece.size();
                into = &rest;
                return !headFailed && rest.Write(piece.substr(found + 1));
            }
        }
        at += piece.size();
        return into->Write(piece);
    });
    // The first file whole (with the rest when it was not cut).
    bool failed = headFailed || (!cut && (!emitted || !head.Flush())) || std::fflush(file.f) != 0;
    if (!file.Close()) failed = true;
    if (failed) {
        errorCode = kCssCannotWrite;
        return kFail;
    }
    if (size > size_t(kCssSplitSize) && tail.f == nullptr) return kFail;
    if (tail.f != nullptr) {
        const bool written = emitted && rest.Flush();
        if (!tail.Close() || !written) {
            errorCode = kCssCannotWrite;
            return kFail;
        }
        if (cut && split != nullptr) *split = 1;
    }
    return 0;
}

int32_t LXCSSWriter::SplitAtLine(long start, const char16_t* firstPath, const char16_t* secondPath) {
    const std::string first = PathBytes(firstPath);
    const std::string second = PathBytes(secondPath);
    File in;
    if (!first.empty()) in.f = std::fopen(first.c_str(), "rb");
    File out;
    if (!second.empty()) out.f = std::fopen(second.c_str(), "wb");
    if (in.f == nullptr || out.f == nullptr) {
        errorCode = kCssCannotOpen;
        return kFail;
    }
    // The whole first file, once.
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.f)) > 0;) bytes.append(buffer, n);
    if (std::ferror(in.f)) {
        errorCode = kCssCannotWrite;
        return kFail;
    }
    in.Close();
    const size_t from = start > 0 ? size_t(start) : 0;
    const size_t lineFeed = from < bytes.size() ? bytes.find('\n', from) : std::string::npos;
    if (lineFeed == std::string::npos) return 1;
    const size_t cut = lineFeed + 1;

    // The tail first, then the head through a file beside the first one
    // that replaces it: a failure leaves the first file whole.
    const bool tailWritten =
        cut == bytes.size() || std::fwrite(bytes.data() + cut, 1, bytes.size() - cut, out.f) == bytes.size() - cut;
    if (!out.Close() || !tailWritten) {
        errorCode = kCssCannotWrite;
        return kFail;
    }
    const std::string temporary = first + ".part";
    File head;
    head.f = std::fopen(temporary.c_str(), "wb");
    if (head.f == nullptr) {
        errorCode = kCssCannotOpen;
        return kFail;
    }
    const bool headWritten = std::fwrite(bytes.data(), 1, cut, head.f) == cut;
    if (!head.Close() || !headWritten || std::rename(temporary.c_str(), first.c_str()) != 0) {
        std::remove(temporary.c_str());
        errorCode = kCssCannotWrite;
        return kFail;
    }
    return 0;
}

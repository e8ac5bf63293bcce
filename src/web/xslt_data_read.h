// The data file of an XML page read a top-level element at a time into a
// small tree of its own (elements, attributes, text and comments), without
// libxml2, for the server's transformation of the details. Only the plain
// form a page's data takes is read: an XML declaration in UTF-8, processing
// instructions and comments around one root element whose children are
// elements, ASCII names without prefixes, the five predefined entities and
// character references. Anything else (a document type, CDATA, a
// processing instruction inside the root, text directly inside it, other
// names or encodings, text that is not well-formed) makes the read
// irregular, and the caller reads the file with libxml2 instead. What is
// read is what libxml2 would build of it: the same elements, attribute
// values (line ends and white space normalised as the parser does) and
// text nodes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

struct PageDataAttr {
    std::string_view name, value;
};

struct PageDataNode {
    enum Kind : uint8_t { Element, Text, Comment } kind = Element;
    std::string_view name;  // an element's
    std::string_view text;  // a text's or a comment's
    const PageDataAttr* attrs = nullptr;
    uint32_t attrCount = 0;
    const PageDataNode* parent = nullptr;
    const PageDataNode* firstChild = nullptr;
    const PageDataNode* next = nullptr;

    // The value of an attribute; false when the element has none of that name.
    bool Attribute(std::string_view attrName, std::string_view* value) const {
        for (uint32_t i = 0; i < attrCount; ++i) {
            if (attrs[i].name != attrName) continue;
            *value = attrs[i].value;
            return true;
        }
        return false;
    }
};

class PageDataReader {
public:
    PageDataReader() = default;
    PageDataReader(const PageDataReader&) = delete;
    PageDataReader& operator=(const PageDataReader&) = delete;
    ~PageDataReader();

    enum Step { Element, End, Irregular, Failed };

    // Opens the file and reads up to the root's start tag. Failed when the
    // file cannot be read; Irregular when it is not of the plain form.
    Step Open(const std::string& path);
    // The root element (its attributes; no children).
    const PageDataNode& Root() const { return root_; }
    // The next element below the root, valid until the next call (Element);
    // End after the root's end tag and what may follow it.
    Step Next(const PageDataNode** element);

private:
    bool Fill();
    Step SkipMisc(bool prolog);
    Step ReadElement(size_t* at, int32_t parent, int depth);
    Step ReadStartTag(size_t* at, std::string_view* name, bool* empty);
    Step ReadText(size_t* at, int32_t parent);
    Step ReadComment(size_t* at, int32_t parent);
    void Link();

    std::FILE* file_ = nullptr;
    bool eof_ = false;
    bool error_ = false;  // the file could not be read to its end
    std::string buffer_;  // the file's bytes from pos_ on, as read so far
    size_t pos_ = 0;
    // The nodes of the element being read: indices while it is read, then
    // linked.
    struct Built {
        PageDataNode node;
        int32_t parent = -1, first = -1, last = -1, next = -1;
        uint32_t firstAttr = 0;
    };
    std::vector<Built> built_;
    // Adds b as the last child of its parent (none for the root's
    // children being read at the top); its index.
    int32_t AddBuilt(const Built& b);
    std::vector<PageDataAttr> attrs_;
    std::vector<PageDataNode> nodes_;
    std::string decoded_;  // values with references or normalised line ends
    // The root, kept for the whole read.
    PageDataNode root_;
    std::string rootName_;
    std::vector<std::string> rootStrings_;
    std::vector<PageDataAttr> rootAttrs_;
    bool ended_ = false;
};

// A copy of a read element as a libxml2 node of doc (what the parser would
// have built of its text), or null when it cannot be made.
xmlNode* PageDataToXml(const PageDataNode& element, xmlDoc* doc);

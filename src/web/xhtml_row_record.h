// XhtmlRecordedRow: the cells of a band row that the XHTML writer keeps as
// a record instead of page elements, for the generator's walk to take
// straight into the data. A cell is an element (div or span) with the
// attributes set on it in order and at most one text child; the band's own
// element stays in the page and points at its record (its only children
// are the recorded cells). Whoever cannot take a cell as it is makes the
// cells' elements from the record (Unfold): the same elements, attributes
// and text the writer would have made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlNode xmlNode;

class XhtmlRecordedRow {
public:
    struct Cell {
        const char* tag = nullptr;  // "div" or "span"
        uint32_t firstAttribute = 0;
        uint32_t attributes = 0;
        bool hasText = false;
        uint32_t text = 0;  // where the text's UTF-8 begins in the row's bytes
        uint32_t textSize = 0;
    };

    // Empties the row for another band (its room is kept).
    void Clear();
    // A new cell; the attributes and text that follow are its own.
    void BeginCell(const char* tag);
    // An attribute set on the last cell (UTF-8 name and value); setting one
    // that is there already gives it the new value, as an element's would.
    void SetAttribute(std::string_view name, std::string_view value);
    // The same with a wide value, kept as XmlUtf8 makes it.
    void SetAttribute(std::string_view name, std::u16string_view value);
    // An attribute text (ParseAttributePairs) set on the last cell, read
    // when the cell's element is made: it must set none of the attributes
    // Attribute is asked for.
    void SetAttributeText(std::u16string_view text);
    void SetText(std::string_view utf8);
    void SetText(std::u16string_view text);

    const std::vector<Cell>& Cells() const { return cells_; }
    // The value the cell's attribute of that name has; false when it has
    // none.
    bool Attribute(const Cell& cell, std::string_view name, std::string_view* value) const;
    std::string_view Text(const Cell& cell) const { return Bytes(cell.text, cell.textSize); }

    // The cell's element (with its text) in the document of band, not yet
    // in the tree; null when it cannot be made.
    xmlNode* Make(const Cell& cell, xmlNode* band) const;
    // Every cell's element appended to band; the band then has no record.
    // False when an element could not be made (the cells made stand).
    static bool Unfold(xmlNode* band);

    // The record of a band's element (null for none), and the band let go
    // of its record once its cells were taken.
    static XhtmlRecordedRow* Of(const xmlNode* band);
    void Attach(xmlNode* band);
    static void Release(xmlNode* band);
    // Whether a band still holds the record.
    bool Held() const { return held_; }

private:
    struct Pair {
        uint32_t name, nameSize, value, valueSize;  // an attribute text: no name, the text's bytes
        bool text;
    };
    std::string_view Bytes(uint32_t at, uint32_t size) const { return std::string_view(bytes_).substr(at, size); }
    uint32_t Keep(std::string_view text);

    std::string bytes_;
    std::vector<Pair> pairs_;
    std::vector<Cell> cells_;
    bool held_ = false;
};

// The context a generated page carries and posts back: a header naming the
// page's client object and its first row, then the server's part: the
// changed rows (deleted, inserted, modified) with their key values and
// values, and the selected rows. HTML pages begin the server part with the
// generation stamp alone; XHTML pages with "xsl", the style stamp, the page
// counter and the generation stamp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LXInstance;
struct LXWebGenArgs;

class WebContextWriter {
public:
    WebContextWriter(LXInstance* instance, const LXWebGenArgs* settings) : instance_(instance), settings_(settings) {}

    // The XHTML form of the server part's opening.
    void SetXslStamps(int32_t styleStamp, int32_t pageCounter) {
        xsl_ = true;
        styleStamp_ = styleStamp;
        pageCounter_ = pageCounter;
    }
    // Client-side XML paging: the client makes new rows itself, so they are
    // not written as inserts.
    void SetClientPaging(bool on) { clientPaging_ = on; }

    // "(" object name " " first row ")" and the server part.
    void WriteContext(std::u16string* out, int32_t firstRow) const;
    void WriteDataContext(std::u16string* out) const;
    // "(" one item per key column ")": the original value when one is saved.
    void WriteRowKeyValues(std::u16string* out, int buffer, int32_t row) const;
    // "(" column " 1 )" for null, else "(" column " 0 '" literal "')".
    void WriteContextItem(std::u16string* out, int column, const void* value) const;
    // Line feed "~n", carriage return "~r", and a tilde before " ' and ~.
    static void WriteTildeEscaped(std::u16string* out, std::u16string_view text);

private:
    LXInstance* instance_;
    const LXWebGenArgs* settings_;
    bool xsl_ = false;
    bool clientPaging_ = false;
    int32_t styleStamp_ = 0;
    int32_t pageCounter_ = 0;
};

// The sparse element: the TAB-separated names or numbers of the columns
// whose repeating values are suppressed, and the objects they name.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "platform/shr/text16.h"
#include "definition/attr_values.h"
#include "definition/elements.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

namespace {

// The single entry has id 0, so a word that is not NAMES is told apart by a negative id.
constexpr KeywordEntry kSparseAttributes[] = {{u"NAMES", 0, 0}};

}  // namespace

// Gives 0 once the string has passed to the instance. Gives 1 for an unknown word, a missing "="
// or string, or an element without NAMES; the instance then keeps the text it had.
int ParseSparseElement(SyntaxContext* ctx) {
    LXInstance* in = ctx->instance;
    char16_t* names = nullptr;
    int result = 0;
    while (shToken* word = shLexerTake(ctx->lexer, shTokWord)) {
        int32_t id = FindKeyword(shTokenText(word), kSparseAttributes, 1);
        shTokenRelease(ctx->pool, word);
        char16_t* text = int16_t(id) < 0 || !ParseEquals(ctx) ? nullptr : ParseStringLiteral(ctx);
        if (text == nullptr) {
            result = 1;
            break;
        }
        if (names != nullptr) {
            shPoolFree(in->pool, names);  // the last string wins
        }
        names = text;
    }
    if (result != 0 || names == nullptr) {
        if (names != nullptr) {
            shPoolFree(in->pool, names);
        }
        return 1;
    }
    // The former text is freed here, after the whole element has parsed, so a refused element
    // cannot leave the instance without it.
    if (in->sparseColumnText != nullptr) {
        shPoolFree(in->pool, in->sparseColumnText);
    }
    in->sparseColumnText = names;
    return 0;
}

namespace {

GobDefinition* ObjectOfItem(LXInstance* in, std::u16string_view item) {
    TableData* table = in->tableData;
    if (item.empty()) return nullptr;
    // An item that starts with a digit is a column number and is not tried as a name. With
    // slotCount 4 the numbers 1 to 3 are accepted; slot 0 is out of range.
    if (item[0] >= u'0' && item[0] <= u'9') {
        long long n = text16::ToLong(item);
        return table != nullptr && n >= 1 && n < table->slotCount ? table->columns[n].object : nullptr;
    }
    std::u16string name = text16::ToLower(item);
    // The first live column of that name decides: if it has no object, the result is null and the
    // detail band is not searched.
    for (int c = 1; table != nullptr && c < table->slotCount; ++c) {
        const ColumnDesc& d = table->columns[c];
        if (d.name != nullptr && (d.flags & colFlagDeleted) == 0 && text16::EqualNoCase(d.name, name))
            return d.object;
    }
    for (GobDefinition* g = in->detailBand != nullptr ? in->detailBand->firstGob : nullptr; g != nullptr; g = g->next)
        if (g->name != nullptr && name == g->name) return g;
    return nullptr;
}

}  // namespace

// Rebuilds the object array from the kept text. Array and count are reset first, so it can run
// again after the text or the columns change.
void ParseColumnList(LXInstance* in) {
    if (in == nullptr) return;
    if (in->sparseObjects != nullptr) shPoolFree(in->pool, in->sparseObjects);
    in->sparseObjects = nullptr;
    in->sparseColumnCount = 0;
    if (in->sparseColumnText == nullptr) return;
    std::u16string_view text = in->sparseColumnText;
    int16_t capacity = 0;
    // "a<TAB>b" has size 3: the items end at 1 and 3, start becomes 4 and the loop stops. Empty
    // and unknown items are skipped.
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(u'\t', start), text.size());
        GobDefinition* object = ObjectOfItem(in, text.substr(start, end - start));
        start = end + 1;
        if (object == nullptr) continue;
        if (in->sparseColumnCount == capacity) {
            // Stops before the int16_t capacity can overflow: it reaches 32760 at most, and the
            // objects found so far are kept.
            if (capacity > INT16_MAX - 10) break;
            capacity = int16_t(capacity + 10);
            void* grown = shPoolRealloc(in->pool, in->sparseObjects, sizeof(GobDefinition*) * size_t(capacity));
            if (grown == nullptr) break;
            in->sparseObjects = static_cast<GobDefinition**>(grown);
        }
        in->sparseObjects[in->sparseColumnCount++] = object;
    }
}

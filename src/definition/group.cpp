/*
 * Handles the group element of a report: reads it from syntax, changes and describes its
 * attributes on a live report, and writes it back as syntax. ParseGroupElement gathers the
 * attributes into a GroupValues, builds a pool-allocated GroupDefinition with its two bands and
 * links it into the instance's chain by level. A sort is kept only as text at that point, and
 * FinishCompile parses it later and renumbers the levels from 0. LXGroup is a thin object over one
 * definition, and WriteElement and WriteSyntax together produce text that the parser reads again.
 * Modify also keeps the instance's header height total and the root flags in step with the groups.
 */
#include "definition/group.h"

#include <cstring>
#include <string>

#include "definition/attr_values.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/elements.h"
#include "definition/keyword_table.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "definition/visitor.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The values are the ids stored in the second field of the kGroupAttrs rows, so an entry changed
// here must be changed there too.
enum GroupAttr : uint16_t {
    kBy = 0,
    kHeaderColor = 1,
    kHeaderHeight = 2,
    kHeaderAutosize = 3,
    kHeaderPointer = 4,
    kLevel = 5,
    kNewPage = 6,
    kResetPageCount = 7,
    kSort = 8,
    kHeaderSuppress = 9,
    kTrailerColor = 10,
    kTrailerHeight = 11,
    kTrailerAutosize = 12,
    kTrailerPointer = 13,
};

// The rows stand in alphabetical order, not in id order, which is why HEADER.SUPPRESS with id 9
// comes between 4 and 5. A new attribute needs its row here, its id in GroupAttr and a case in
// ReadGroupAttribute, whose default refuses the element.
constexpr KeywordEntry kGroupAttrs[] = {
    {u"BY", 0, 1},
    {u"HEADER.COLOR", 1, 1},
    {u"HEADER.HEIGHT", 2, 1},
    {u"HEADER.HEIGHT.AUTOSIZE", 3, 1},
    {u"HEADER.POINTER", 4, 1},
    {u"HEADER.SUPPRESS", 9, 1},
    {u"LEVEL", 5, 1},
    {u"NEWPAGE", 6, 1},
    {u"RESETPAGECOUNT", 7, 1},
    {u"SORT", 8, 1},
    {u"TRAILER.COLOR", 10, 1},
    {u"TRAILER.HEIGHT", 11, 1},
    {u"TRAILER.HEIGHT.AUTOSIZE", 12, 1},
    {u"TRAILER.POINTER", 13, 1},
};

// The limit also keeps the 16-bit capacity in ParseByList far from wrapping, since it grows in
// steps of 5 up to 1000 at most.
constexpr uint16_t kMaxByValues = 1000;

// The by list: "(" items separated by "," (or blanks) ")". Null on a
// syntax error.
AttrExpr** ParseByList(SyntaxContext* ctx, uint16_t* count) {
    *count = 0;
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
        return nullptr;
    }
    LXInstance* instance = ctx->instance;
    AttrExpr** items = nullptr;
    uint16_t capacity = 0;
    for (;;) {
        AttrExpr* value = nullptr;
        int16_t err = 0;
        int next = shLexerNextType(ctx->lexer);
        // A number names a column directly, while a string is compiled as an expression.
        // Punctuation is let through so that ParseSignedInt can read a sign; a value such as -1 is
        // then refused by the range check below.
        if (next == shTokInteger || next == shTokPunct) {
            int32_t column = 0;
            if (ParseSignedInt(ctx, &column) != 0) {
                return nullptr;
            }
            // Slot 0 of the column array is not a column, so a slotCount of 5 allows the numbers 1
            // to 4. Without a table there are 0 columns and every number is refused.
            int columns = instance->tableData != nullptr ? instance->tableData->slotCount - 1 : 0;
            if (column < 1 || column > columns || instance->exprNames == nullptr) {
                return nullptr;
            }
            value = CompileColumnReference(instance->exprNames, column);
        } else if (next == shTokString) {
            value = ParseExpressionString(ctx, &err, opHolderAny);
        }
        // Any other token leaves value null and ends here, so an empty list "()" is a syntax error
        // as well. The limit is tested before the item is stored: the 1000th value passes, the
        // 1001st is refused.
        if (value == nullptr || err != 0 || *count >= kMaxByValues) {
            return nullptr;
        }
        // The array grows by five places when full: 0, 5, 10 and so on.
        if (*count == capacity) {
            capacity = uint16_t(capacity + 5);
            auto* grown = static_cast<AttrExpr**>(
                shPoolRealloc(instance->pool, items, sizeof(AttrExpr*) * capacity));
            // In the first round there is no block yet, so a plain allocation is tried when the
            // reallocation of a null pointer gives nothing. In later rounds a null result means
            // that memory is short.
            if (grown == nullptr && items == nullptr) {
                grown = static_cast<AttrExpr**>(shPoolAlloc(instance->pool, sizeof(AttrExpr*) * capacity));
            }
            if (grown == nullptr) {
                return nullptr;
            }
            items = grown;
        }
        items[(*count)++] = value;
        // Items are separated by "," when read from the author's text; the
        // written syntax separates them by blanks only, so the comma is
        // optional and the list ends at ")".
        // A comma must be followed by another item: "(1,)" is refused.
        bool comma = ParseComma(ctx) != 0;
        if (shLexerPeekType(ctx->lexer, shTokClose)) {
            return comma ? nullptr : items;
        }
    }
}

// A pending sort list of one marked string constant holding the text.
ExprSortList* PendingSort(SyntaxContext* ctx, const char16_t* text) {
    LXInstance* instance = ctx->instance;
    // The constant below is made through the name table, which need not exist yet when the group
    // element is read.
    if (instance->exprNames == nullptr) {
        BuildExprNameTable(instance);
    }
    ExprNameTable* names = instance->exprNames;
    if (names == nullptr) {
        return nullptr;
    }
    // NewConstantAttrExpr takes its text from the name table, so the sort text is lent to it for
    // this one call. The former text is put back before the result is tested, so the early return
    // cannot leave the table pointing at the sort text.
    const char16_t* saved = names->text;
    names->text = text;
    AttrExpr* key = NewConstantAttrExpr(names, opHolderString);
    names->text = saved;
    if (key == nullptr) {
        return nullptr;
    }
    // This flag is what IsPendingSort looks for. Without it the list would pass for a parsed sort
    // with one key, and SettleGroupSorts would never parse the text.
    key->flags |= exprFlagPlainValue;
    // One block holds the list header and, directly behind it, its single entry.
    auto* list = static_cast<ExprSortList*>(
        shPoolAllocZero(instance->pool, sizeof(ExprSortList) + sizeof(ExprSortEntry)));
    if (list == nullptr) {
        return nullptr;
    }
    list->count = 1;
    ExprSortEntries(list)[0] = ExprSortEntry{key, 0};
    return list;
}

// The block is zeroed, so the band starts with no objects, no neighbour and no kept texts. Null
// when memory is short; the caller has to test for it.
BandDefinition* NewGroupBand(LXInstance* instance, AttrExpr* color, AttrExpr* pointer, int32_t height,
                             int16_t autosize) {
    auto* band = static_cast<BandDefinition*>(shPoolAllocZero(instance->pool, sizeof(BandDefinition)));
    if (band != nullptr) {
        band->color = color;
        band->pointer = pointer;
        band->height = height;
        band->autosize = autosize;
    }
    return band;
}

// Holds the attributes until the element ends, so they can come in any order and a repeated one
// replaces the earlier value. The defaults stand for attributes that were not given; a null by and
// a level of 0 mean "missing" and make ParseGroupElement refuse the group.
struct GroupValues {
    AttrExpr* headerColor = nullptr;
    AttrExpr* headerPointer = nullptr;
    AttrExpr* trailerColor = nullptr;
    AttrExpr* trailerPointer = nullptr;
    int32_t headerHeight = 0;
    int32_t trailerHeight = 0;
    int32_t level = 0;
    int16_t headerAutosize = 0;
    int16_t trailerAutosize = 0;
    uint8_t newPage = 0;
    uint8_t resetPageCount = 0;
    uint8_t headerSuppress = 0;
    AttrExpr** by = nullptr;
    uint16_t byCount = 0;
    char16_t* sortText = nullptr;
};

// Reads the value after the "=" into v. Returns 0 when it was read and nonzero on an error, which
// refuses the whole element.
int ReadGroupAttribute(SyntaxContext* ctx, GroupValues& v, int32_t id) {
    int16_t err = 0;
    switch (id) {
    case kBy:
        v.by = ParseByList(ctx, &v.byCount);
        return v.by == nullptr ? 1 : 0;
    case kHeaderColor:
    case kTrailerColor:
    case kHeaderPointer:
    case kTrailerPointer: {
        bool color = id == kHeaderColor || id == kTrailerColor;
        AttrExpr* value = ParseExpressionString(ctx, &err, color ? opHolderLong : opHolderPointer);
        // Only err decides here: a null value without an error is accepted and leaves the band
        // without that color or pointer.
        if (err != 0) {
            return 1;
        }
        value = ShareExpression(ctx, value);
        if (!color) {
            ctx->instance->stateFlags |= lxStatePointerValues;
        }
        (id == kHeaderColor     ? v.headerColor
         : id == kTrailerColor  ? v.trailerColor
         : id == kHeaderPointer ? v.headerPointer
                                : v.trailerPointer) = value;
        return 0;
    }
    case kHeaderHeight:
        return ParseSignedInt(ctx, &v.headerHeight);
    case kTrailerHeight:
        return ParseSignedInt(ctx, &v.trailerHeight);
    case kLevel:
        return ParseSignedInt(ctx, &v.level);
    case kHeaderAutosize:
        v.headerAutosize = int16_t(ParseBoolWord(ctx, &err));
        return err;
    case kTrailerAutosize:
        v.trailerAutosize = int16_t(ParseBoolWord(ctx, &err));
        return err;
    case kHeaderSuppress:
        v.headerSuppress = uint8_t(ParseBoolWord(ctx, &err));
        return err;
    case kNewPage:
        v.newPage = uint8_t(ParseBoolWord(ctx, &err));
        return err;
    case kResetPageCount:
        v.resetPageCount = uint8_t(ParseBoolWord(ctx, &err));
        return err;
    case kSort:
        // Only the text is taken. The keys may use names that are not known until the whole syntax
        // has been read, so parsing waits for FinishCompile.
        v.sortText = ParseStringLiteral(ctx);
        return v.sortText == nullptr ? 1 : 0;
    default:
        return 1;
    }
}

// Keeps the chain in ascending level order, whatever order the elements come in. With levels 1 and
// 3 present, a group of level 2 stops at 3 and goes between them. A group whose level is already
// present goes before the existing one. Gaps do no harm, since FinishCompile turns the levels into
// positions 0, 1, 2.
void InsertGroup(LXInstance* instance, GroupDefinition* group) {
    GroupDefinition* before = instance->groups;
    GroupDefinition* last = nullptr;
    while (before != nullptr && before->level < group->level) {
        last = before;
        before = before->next;
    }
    group->next = before;
    // When the walk ran off the end there is no following group to ask for its predecessor, so
    // last supplies it. Both are null for a new first group, which then becomes the head of the
    // chain.
    group->prev = before != nullptr ? before->prev : last;
    if (group->prev != nullptr) {
        group->prev->next = group;
    } else {
        instance->groups = group;
    }
    if (before != nullptr) {
        before->prev = group;
    }
}

}  // namespace

// Tells a sort still held as raw text from a parsed one. The count alone is not enough, because a
// parsed sort can have one key too; the flag on that key decides. FinishCompile uses this to find
// the sorts to parse, and WriteSyntax to choose how to write them.
bool IsPendingSort(const ExprSortList* sort) {
    if (sort == nullptr || sort->count != 1) {
        return false;
    }
    const AttrExpr* key = ExprSortEntries(const_cast<ExprSortList*>(sort))[0].key;
    return key != nullptr && (key->flags & exprFlagPlainValue) != 0;
}

// Reads attributes until the next token is not a word, then checks and builds the group. Returns 0
// when the group was added and 1 when it was refused. The table must have been read before,
// because the by values refer to its columns.
int ParseGroupElement(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    if (instance->tableData == nullptr) {
        return 1;
    }
    GroupValues v;
    for (;;) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            break;
        }
        int32_t id = FindKeyword(shTokenText(word), kGroupAttrs, KeywordCount(kGroupAttrs));
        // The report needs the token's text, so it must come before the token is released. The id
        // is tested again after the release to leave the function.
        if (int16_t(id) < 0) ReportUnknownWord(ctx, u"has no attribute", shTokenText(word));
        shTokenRelease(ctx->pool, word);
        if (int16_t(id) < 0 || !ParseEquals(ctx) || ReadGroupAttribute(ctx, v, id) != 0) {
            return 1;
        }
    }
    // The by list and a level other than 0 are required. The level must fit 16 bits because it is
    // narrowed below, and the limit on the group count keeps the positions that FinishCompile
    // assigns within 16 bits as well.
    if (v.by == nullptr || v.level == 0 || v.level < -32768 || v.level > 32767 ||
        instance->groupCount >= 32767) {
        return 1;
    }
    auto* group = static_cast<GroupDefinition*>(shPoolAllocZero(instance->pool, sizeof(GroupDefinition)));
    if (group == nullptr) {
        return 1;
    }
    group->level = int16_t(v.level);
    group->by = v.by;
    group->byCount = v.byCount;
    group->newPage = v.newPage;
    group->resetPageCount = v.resetPageCount;
    group->headerSuppress = v.headerSuppress;
    // Both bands are made even when the element says nothing about them; they then have height 0
    // and no color or pointer.
    group->header = NewGroupBand(instance, v.headerColor, v.headerPointer, v.headerHeight, v.headerAutosize);
    group->trailer =
        NewGroupBand(instance, v.trailerColor, v.trailerPointer, v.trailerHeight, v.trailerAutosize);
    if (group->header == nullptr || group->trailer == nullptr) {
        return 1;
    }
    if (v.sortText != nullptr) {
        group->sort = PendingSort(ctx, v.sortText);
        if (group->sort == nullptr) {
            return 1;
        }
    }
    // Linking and counting come after the last check, so a refused element leaves the chain and
    // the group counts as they were.
    InsertGroup(instance, group);
    ++instance->groupCount;
    // The name table carries a group count of its own, which has to rise together with the
    // instance's.
    if (instance->exprNames != nullptr) {
        ++instance->exprNames->groupCount;
    }
    return 0;
}

LXGroup::LXGroup(LXInstance* inst, GroupDefinition* def)
    : next(nullptr), previous(nullptr), headerBand(nullptr), trailerBand(nullptr), definition(def), instance(inst) {
    if (def->header != nullptr) {
        headerBand = new LXGroupHeaderBand(def->header);
    }
    if (def->trailer != nullptr) {
        // The destructor does not run for an object whose constructor throws, so the header band
        // made above has to be deleted here.
        try {
            trailerBand = new LXGroupTrailerBand(def->trailer);
        } catch (...) {
            delete headerBand;
            throw;
        }
    }
}

// Only the two band objects belong to the group object. The definition stays, as it is pool memory
// linked into the instance's chain.
LXGroup::~LXGroup() {
    delete headerBand;
    delete trailerBand;
}

int LXGroup::Accept(LXVisitor*) {
    return 1;
}

// Returns 1 when the value was written, 0 for a group attribute that is not answered here and -1
// for a word that is no group attribute. A missing band reads as no value, height 0 or "no".
int LXGroup::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", kGroupAttrs, KeywordCount(kGroupAttrs));
    if (int16_t(id) < 0) {
        return -1;
    }
    const BandDefinition* header = definition->header;
    const BandDefinition* trailer = definition->trailer;
    switch (id) {
    case kHeaderColor:
        DescribeValue(ctx, header != nullptr ? header->color : nullptr);
        return 1;
    case kTrailerColor:
        DescribeValue(ctx, trailer != nullptr ? trailer->color : nullptr);
        return 1;
    case kHeaderPointer:
        DescribeValue(ctx, header != nullptr ? header->pointer : nullptr);
        return 1;
    case kTrailerPointer:
        DescribeValue(ctx, trailer != nullptr ? trailer->pointer : nullptr);
        return 1;
    case kHeaderHeight:
        DescribeLong(ctx, header != nullptr ? header->height : 0);
        return 1;
    case kTrailerHeight:
        DescribeLong(ctx, trailer != nullptr ? trailer->height : 0);
        return 1;
    case kHeaderAutosize:
        DescribeYesNo(ctx, header != nullptr && header->autosize != 0);
        return 1;
    case kTrailerAutosize:
        DescribeYesNo(ctx, trailer != nullptr && trailer->autosize != 0);
        return 1;
    case kHeaderSuppress:
        DescribeYesNo(ctx, definition->headerSuppress != 0);
        return 1;
    default:
        return 0;  // by, level, newpage, resetpagecount, sort
    }
}

namespace {

// Sets or clears a flag of the report object by whether any group matches.
void SetRootFlagForAny(LXInstance* instance, uint32_t flag, bool (*matches)(const GroupDefinition*)) {
    if (instance->root == nullptr) {
        return;
    }
    bool any = false;
    for (const GroupDefinition* g = instance->groups; g != nullptr && !any; g = g->next) {
        any = matches(g);
    }
    if (any) {
        instance->root->flags |= flag;
    } else {
        instance->root->flags &= ~flag;
    }
}

}  // namespace

// The report has read the "=" already; the value follows.
int LXGroup::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", kGroupAttrs, KeywordCount(kGroupAttrs));
    if (int16_t(id) < 0) {
        return -1;
    }
    BandDefinition* header = definition->header;
    BandDefinition* trailer = definition->trailer;
    int16_t err = 0;
    switch (id) {
    case kHeaderColor:
    case kTrailerColor:
    case kHeaderPointer:
    case kTrailerPointer: {
        bool pointer = id == kHeaderPointer || id == kTrailerPointer;
        BandDefinition* band = (id == kHeaderColor || id == kHeaderPointer) ? header : trailer;
        if (band == nullptr) {
            return 0;
        }
        AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, pointer ? 43 : 36);
        // The new value is parsed before the old one is freed, so a text that does not compile
        // leaves the band as it was.
        if (value == nullptr || err != 0) {
            return 0;
        }
        AttrExpr*& slot = pointer ? band->pointer : band->color;
        if (pointer) {
            instance->stateFlags |= lxStatePointerValues;
        }
        FreeExpression(ctx, slot);
        slot = value;
        return 1;
    }
    case kHeaderHeight:
    case kTrailerHeight: {
        BandDefinition* band = id == kHeaderHeight ? header : trailer;
        int32_t height = 0;
        if (band == nullptr || lxmod::ParseModifyInt(ctx, &height) == 0) {
            return 1;
        }
        // Any sign is stored: group bands keep what they are given.
        band->height = height;
        NoteModify(ctx, lxModifyHeightsChanged);
        // The instance keeps the sum of all header heights, which FinishCompile works out the same
        // way. With headers of 80 and 100, changing the first to 60 takes the total from 180 to
        // 160. Trailer heights are not part of it.
        if (id == kHeaderHeight) {
            int32_t total = 0;
            for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
                total += g->header != nullptr ? g->header->height : 0;
            }
            instance->groupHeaderHeight = total;
        }
        return 1;
    }
    case kHeaderAutosize:
    case kTrailerAutosize:
    case kHeaderSuppress: {
        int flag = lxmod::ParseModifyBool(ctx, &err);
        if (err != 0) {
            return 0;
        }
        NoteModify(ctx, lxModifyLayoutChanged);
        if (id == kHeaderSuppress) {
            definition->headerSuppress = uint8_t(flag != 0 ? 1 : 0);
            SetRootFlagForAny(instance, lxRootGroupHeaderSuppress,
                              [](const GroupDefinition* g) { return g->headerSuppress != 0; });
            return 1;
        }
        BandDefinition* band = id == kHeaderAutosize ? header : trailer;
        if (band == nullptr) {
            return 0;
        }
        band->autosize = int16_t(flag != 0 ? 1 : 0);
        // Only the header's autosize has a summary flag in the root object; the trailer's is kept
        // in its band alone.
        if (id == kHeaderAutosize) {
            SetRootFlagForAny(instance, lxRootGroupHeaderAutosize, [](const GroupDefinition* g) {
                return g->header != nullptr && g->header->autosize != 0;
            });
        }
        return 1;
    }
    default:
        return 0;  // by, level, newpage, resetpagecount, sort
    }
}

// Writes the element up to the opened by list; WriteSyntax continues with the values and closes
// both parentheses, so the two belong together. The level comes from the caller because the stored
// one counts from 0 after FinishCompile, and ParseGroupElement refuses a level of 0.
void LXGroup::WriteElement(SyntaxContext* ctx, int level) {
    const BandDefinition* header = definition->header;
    const BandDefinition* trailer = definition->trailer;
    AppendOut(ctx, u"group(level=");
    AppendOutNumber(ctx, level);
    AppendOut(ctx, u" header.height=");
    AppendOutNumber(ctx, header != nullptr ? header->height : 0);
    AppendOut(ctx, u" ");
    if (header != nullptr && header->autosize != 0) {
        AppendOut(ctx, u"header.height.autosize=yes ");
    }
    AppendOut(ctx, u"trailer.height=");
    AppendOutNumber(ctx, trailer != nullptr ? trailer->height : 0);
    AppendOut(ctx, u" ");
    if (trailer != nullptr && trailer->autosize != 0) {
        AppendOut(ctx, u"trailer.height.autosize=yes ");
    }
    if (definition->headerSuppress != 0) {
        AppendOut(ctx, u"header.suppress=yes ");
    }
    AppendOut(ctx, u"by=(");
    WriteSyntax(ctx);
}

namespace {

// The column of a plain column reference, or 0.
int ReferencedColumn(const ExprNode* tree) {
    if (tree == nullptr) {
        return 0;
    }
    switch (tree->opcode) {
    case opColumnNumber:
    case opColumnString:
    case opColumnDate:
    case opColumnTime:
    case opColumnDateTime:
    case opColumnDecimal: {
        auto* ref = static_cast<const ExprColumnRef*>(tree);
        // A reference to the original value or to another row is more than the bare column, so a
        // column number alone could not stand for it. 0 is free to mean "none" because columns
        // count from 1.
        return ref->original == 0 && ref->rowOffset == 0 ? ref->column : 0;
    }
    default:
        return 0;
    }
}

// A by-value's text as written: a column reference whose text would not
// compile back to the same column ("a-b" reads as a subtraction, "c x" does
// not compile) is written as "#" and the column number.
std::u16string ByValueText(LXInstance* instance, const AttrExpr* value) {
    if (value == nullptr || value->text == nullptr) {
        return {};
    }
    int column = ReferencedColumn(value->tree);
    // Expressions and texts already in "#" form are written unchanged; only a column written by
    // name needs the test below.
    if (column == 0 || value->text[0] == u'#') {
        return value->text;
    }
    // The text is compiled once more just to compare the result, then freed. For column 4 named
    // "a-b" the new tree is a subtraction, ReferencedColumn gives 0 instead of 4, and "#4" is
    // written.
    AttrExpr* again = CompileReportExpression(instance, value->text, opHolderAny);
    bool same = again != nullptr && ReferencedColumn(again->tree) == column;
    if (again != nullptr) {
        FreeExprTree(instance, again);
    }
    return same ? std::u16string(value->text) : u"#" + text16::FromUtf8(std::to_string(column));
}

}  // namespace

// Continues the text that WriteElement began, starting inside the open by list. Attributes that
// are unset or off are left out, since the parser's defaults give the same result when the text is
// read again.
int LXGroup::WriteSyntax(SyntaxContext* ctx) {
    const BandDefinition* header = definition->header;
    const BandDefinition* trailer = definition->trailer;
    for (uint16_t i = 0; i < definition->byCount; ++i) {
        const AttrExpr* value = definition->by[i];
        if (value == nullptr || value->text == nullptr) {
            WriteQuoted(ctx, nullptr);
        } else {
            WriteQuoted(ctx, ByValueText(ctx->instance, value).c_str());
        }
        AppendOut(ctx, u" ");
    }
    AppendOut(ctx, u" ) ");
    if (header != nullptr) {
        WriteAttribute(ctx, header->color, u"header.color");
        WriteAttribute(ctx, header->pointer, u"header.pointer");
    }
    if (trailer != nullptr) {
        WriteAttribute(ctx, trailer->color, u"trailer.color");
        WriteAttribute(ctx, trailer->pointer, u"trailer.pointer");
    }
    ExprSortList* sort = definition->sort;
    if (sort != nullptr && sort->count > 0) {
        AppendOut(ctx, u" sort=\" ");
        if (IsPendingSort(sort)) {
            // A sort text that never compiled is written back as it stands,
            // without the blanks around it (the written form adds its own).
            const AttrExpr* key = ExprSortEntries(sort)[0].key;
            // Cuts the outer blanks, so repeated writing and reading does not pile them up. For "
            // a A " first is 1 and last is 3, which leaves the three characters "a A"; a text of
            // blanks alone becomes empty.
            std::u16string_view text = key->text != nullptr ? key->text : u"";
            size_t first = text.find_first_not_of(u" \t\r\n");
            size_t last = text.find_last_not_of(u" \t\r\n");
            text = first == std::u16string_view::npos ? std::u16string_view() : text.substr(first, last - first + 1);
            AppendOut(ctx, QuoteSyntaxText(text));
        } else {
            // A parsed sort is put together again from its keys, each followed by its direction
            // word and parted by commas, all inside one quoted value.
            for (uint16_t i = 0; i < sort->count; ++i) {
                const ExprSortEntry& entry = ExprSortEntries(sort)[i];
                if (i > 0) {
                    AppendOut(ctx, u", ");
                }
                AppendOut(ctx, QuoteSyntaxText(entry.key != nullptr && entry.key->text ? entry.key->text : u""));
                AppendOut(ctx, SortDirectionWord(entry.direction));
            }
        }
        AppendOut(ctx, u" \"");
    }
    if (definition->newPage != 0) {
        AppendOut(ctx, u"newpage=yes ");
    }
    if (definition->resetPageCount != 0) {
        AppendOut(ctx, u"resetpagecount=yes ");
    }
    AppendOut(ctx, u")\r\n");
    return 1;
}

int32_t LXGroup::GetHeaderHeight(int32_t) const {
    // Rows get heights of their own only through the group-break records of
    // the group computation; without them the band's height holds.
    return definition->header != nullptr ? definition->header->height : 0;
}

// The row is ignored here as well: each row gets the band's height, or 0 when there is no trailer
// band.
int32_t LXGroup::GetTrailerHeight(int32_t) const {
    return definition->trailer != nullptr ? definition->trailer->height : 0;
}

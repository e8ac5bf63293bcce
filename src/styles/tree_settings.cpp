// The tree() element of the report source: its parser, the Describe and
// Modify of the tree settings and of each level's icons, and the element's
// written form.
#include <string>

#include "definition/attr_values.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/lorvantine.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/tree.h"

namespace {

// These ids tie kTreeWords to the switches in ParseTreeAttribute, StoreNumber, Describe and
// Modify, so a new attribute needs a case in each place that handles its kind.
enum TreeAttribute : uint16_t {
    taShowConnectLines = 0,
    taShowLeafConnectLines = 1,
    taIndent = 4,
    taShowNodeIcon = 5,
    taLevel = 6,
    taType = 7,
    taDefaultExpandLevel = 8,
    taStateIconAlignMode = 9,
    taSelectNodeByMouse = 10,
    taRightToLeft = 11,
};

constexpr KeywordEntry kTreeWords[] = {
    {u"DEFAULTEXPANDTOLEVEL", taDefaultExpandLevel, 1},
    {u"INDENT", taIndent, 1},
    {u"LEVEL", taLevel, 0},
    {u"RTOLLAYOUT", taRightToLeft, 1},
    {u"SELECTNODEBYMOUSE", taSelectNodeByMouse, 1},
    {u"SHOWCONNECTLINES", taShowConnectLines, 1},
    {u"SHOWLEAFNODECONNECTLINES", taShowLeafConnectLines, 1},
    {u"SHOWTREENODEICON", taShowNodeIcon, 1},
    {u"STATEICONALIGNMODE", taStateIconAlignMode, 1},
    {u"TYPE", taType, 0},
};

// Level attributes: the id is the slot in level order.
constexpr KeywordEntry kLevelWords[] = {
    {u"COLLAPSEDTREENODEICONNAME", 1, 1},
    {u"COLLAPSEDTREENODEICONTRANSCOLOR", 3, 0},
    {u"EXPANDEDTREENODEICONNAME", 0, 1},
    {u"EXPANDEDTREENODEICONTRANSCOLOR", 2, 0},
    {u"TREENODEICONNAME", 0, 1},
};

// Written names and value kinds of the four level slots.
constexpr const char16_t* kLevelNames[] = {u"expandedtreenodeiconname", u"collapsedtreenodeIconname",
                                           u"expandedtreenodeicontranscolor", u"collapsedtreenodeicontranscolor"};
// Indexed by slot like kLevelNames: the two icon names parse as strings, the two transparent
// colors as longs. The parser and ModifyLevel share it, so both accept the same kinds.
constexpr int kLevelKinds[] = {opHolderString, opHolderString, opHolderLong, opHolderLong};

// Returns a reference to the pointer itself so that callers can read, free or replace the
// expression in place. The ids in kLevelWords run from 0 to 3, which leaves slot 3 for the default
// case.
AttrExpr*& LevelSlot(TreeLevelSettings* level, int slot) {
    switch (slot) {
    case 0: return level->expandedIcon;
    case 1: return level->collapsedIcon;
    case 2: return level->expandedTransparentColor;
    default: return level->collapsedTransparentColor;
    }
}

const char16_t* YesNo(int16_t flag) {
    return flag != 0 ? u"yes" : u"no";
}

// Created zeroed on first use and kept afterwards, so a further tree() element adds to the same
// settings. Null means the pool had no memory.
TreeDefinition* EnsureDefinition(LXInstance* in) {
    if (in->tree == nullptr) {
        in->tree = static_cast<TreeDefinition*>(shPoolAllocZero(in->pool, sizeof(TreeDefinition)));
    }
    return in->tree;
}

// This record exists once selectnodebymouse or rtollayout has been set; readers must treat a null
// one as both being off.
TreeSelectionSettings* EnsureSelection(LXInstance* in, TreeDefinition* def) {
    if (def->selection == nullptr) {
        def->selection = static_cast<TreeSelectionSettings*>(shPoolAllocZero(in->pool, sizeof(TreeSelectionSettings)));
    }
    return def->selection;
}

// Links the record at the tail and keeps levelRecordCount equal to the list length. ModifyLevel's
// fill loop and the "leaf." path depend on that count. A failed allocation leaves list and count
// untouched.
TreeLevelSettings* AppendLevel(LXInstance* in, TreeDefinition* def) {
    auto* level = static_cast<TreeLevelSettings*>(shPoolAllocZero(in->pool, sizeof(TreeLevelSettings)));
    if (level == nullptr) return nullptr;
    level->previous = def->lastLevel;
    if (def->lastLevel != nullptr) {
        def->lastLevel->next = level;
    } else {
        def->firstLevel = level;
    }
    def->lastLevel = level;
    ++def->levelRecordCount;
    return level;
}

// Levels count from 1: n = 3 takes two steps from the first record. Null comes back for n below 1
// or past the end.
TreeLevelSettings* LevelAt(const TreeDefinition* def, int32_t n) {
    TreeLevelSettings* level = def->firstLevel;
    for (int32_t i = 1; level != nullptr && i < n; ++i) level = level->next;
    return n >= 1 ? level : nullptr;
}

// A numeric setting; defaultexpandtolevel is kept less one, never below 0.
bool StoreNumber(TreeDefinition* def, int32_t id, int32_t number) {
    switch (id) {
    case taIndent: def->indent = number; return true;
    case taType: def->type = number; return true;
    // A written 3 is stored as 2, and 1, 0 or a negative number as 0. Describe and WriteSyntax add
    // the one back, so 3 reads as 3 but 0 reads as 1.
    case taDefaultExpandLevel: def->defaultExpandLevel = number > 1 ? number - 1 : 0; return true;
    case taStateIconAlignMode: def->stateIconAlignMode = int16_t(number); return true;
    default: return false;
    }
}

// A yes/no value as a word, a string or a number: 0 with the flag, 1 when
// none follows.
int ReadFlag(SyntaxContext* ctx, int16_t* out) {
    // On failure the output keeps its former value, so a bad word doesn't disturb a flag that was
    // set earlier.
    int32_t number = 0;
    if (shLexerNextType(ctx->lexer) == shTokInteger) {
        if (ParseSignedInt(ctx, &number) != 0) return 1;
        *out = number != 0 ? 1 : 0;
        return 0;
    }
    shToken* token = shLexerTake(ctx->lexer, shTokWord);
    if (token == nullptr) token = shLexerTake(ctx->lexer, shTokString);
    int16_t err = 0;
    // The error flag decides whether a value was found; the returned value alone can't tell "no"
    // from a failure.
    int value = BoolOfToken(ctx, token, &err);
    if (err != 0) return 1;
    *out = int16_t(value);
    return 0;
}

// A number, also in double quotes.
int ReadNumber(SyntaxContext* ctx, int32_t* out) {
    // ParseQuotedInt reports success as nonzero, ParseSignedInt as 0; the flip gives callers one
    // convention, 0 for success.
    if (shLexerNextType(ctx->lexer) == shTokString) return lxmod::ParseQuotedInt(ctx, out) != 0 ? 0 : 1;
    return ParseSignedInt(ctx, out);
}

// level=( name="value" ... ): one level record.
int ParseLevel(SyntaxContext* ctx, TreeDefinition* def) {
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) return 1;
    // Values gather here and move into a record once the closing token has been found, so a
    // malformed level adds nothing to the definition.
    AttrExpr* values[4] = {};
    int result = 0;
    while (result == 0 && shLexerNextType(ctx->lexer) == shTokWord) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        int32_t id = FindKeyword(shTokenText(word), kLevelWords, KeywordCount(kLevelWords));
        shTokenRelease(ctx->pool, word);
        if (int16_t(id) < 0 || ParseEquals(ctx) == 0) {
            result = 1;
            break;
        }
        int16_t err = 0;
        // The slot's kind tells the expression parser whether to expect a string or a long.
        AttrExpr* value = ShareExpression(ctx, ParseExpressionString(ctx, &err, kLevelKinds[id]));
        if (err != 0) {
            FreeExpression(ctx, value);
            result = 1;
            break;
        }
        // A repeated attribute replaces the earlier one. This also covers treenodeiconname and
        // expandedtreenodeiconname, which share slot 0: whichever comes later wins.
        FreeExpression(ctx, values[id]);
        values[id] = value;
    }
    if (result == 0 && !shLexerPeekType(ctx->lexer, shTokClose)) result = 1;
    // A failed allocation takes the same way out as a syntax error, so the collected expressions
    // are freed in both cases.
    TreeLevelSettings* level = result == 0 ? AppendLevel(ctx->instance, def) : nullptr;
    if (level == nullptr) {
        for (AttrExpr* value : values) FreeExpression(ctx, value);
        return 1;
    }
    // From here the record owns the expressions, including null for attributes that weren't given.
    for (int slot = 0; slot < 4; ++slot) LevelSlot(level, slot) = values[slot];
    return 0;
}

// Reads one name=value pair; 0 on success, 1 for an unknown name, a missing "=" or a bad value.
int ParseTreeAttribute(SyntaxContext* ctx, TreeDefinition* def) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    int32_t id = FindKeyword(shTokenText(word), kTreeWords, KeywordCount(kTreeWords));
    shTokenRelease(ctx->pool, word);
    // FindKeyword's miss is recognized by its low 16 bits being negative, hence the cast before
    // the test.
    if (int16_t(id) < 0 || ParseEquals(ctx) == 0) return 1;
    LXInstance* in = ctx->instance;
    int32_t number = 0;
    int16_t flag = 0;
    switch (id) {
    case taLevel: return ParseLevel(ctx, def);
    case taShowConnectLines: return ReadFlag(ctx, &def->showConnectLines);
    case taShowLeafConnectLines: return ReadFlag(ctx, &def->showLeafConnectLines);
    case taShowNodeIcon: return ReadFlag(ctx, &def->showNodeIcon);
    case taSelectNodeByMouse:
    case taRightToLeft: {
        // The flag is read into a local first, so a bad value doesn't leave an empty selection
        // record behind, which WriteSyntax would then write out.
        if (ReadFlag(ctx, &flag) != 0) return 1;
        TreeSelectionSettings* selection = EnsureSelection(in, def);
        if (selection == nullptr) return 1;
        (id == taSelectNodeByMouse ? selection->selectNodeByMouse : selection->rightToLeft) = flag;
        return 0;
    }
    default: break;
    }
    // The attributes that reach this point are the numeric ones, stored by StoreNumber.
    if (ReadNumber(ctx, &number) != 0) return 1;
    return StoreNumber(def, id, number) ? 0 : 1;
}

// "level.n.rest" or "leaf.rest" of a kind: the level number and the rest;
// false for another path.
bool SplitLevelPath(std::u16string_view path, const TreeDefinition* def, int32_t groups, int32_t* n,
                    std::u16string_view* rest) {
    // In a type 1 tree the leaf is one past the groups, so two groups give level 3. Other types
    // take the last record, which is 0 when there are none; LevelAt and ModifyLevel both turn that
    // down.
    if (text16::EqualNoCase(path.substr(0, 5), u"leaf.")) {
        *n = def->type == 1 ? groups + 1 : def->levelRecordCount;
        *rest = path.substr(5);
        return !rest->empty();
    }
    // "level.2.treenodeiconname" yields n = 2 and the rest "treenodeiconname".
    if (!text16::EqualNoCase(path.substr(0, 6), u"level.")) return false;
    std::u16string_view tail = path.substr(6);
    size_t dot = tail.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return false;
    size_t end = 0;
    long long value = text16::ToLong(tail.substr(0, dot), &end);
    // The number must fill the whole stretch up to the dot, so "level.2x.name" is rejected, as are
    // 0 and values beyond 32 bits.
    if (end != dot || value < 1 || value > 0x7fffffff) return false;
    *n = int32_t(value);
    *rest = tail.substr(dot + 1);
    return !rest->empty();
}

// Finds the n-th group from the root's list, counting from 1 as LevelAt does; null without a root
// or that many groups.
LXGroup* GroupAt(LXInstance* in, int32_t n) {
    LXGroup* group = in->root != nullptr ? in->root->firstGroup : nullptr;
    for (int32_t i = 1; group != nullptr && i < n; ++i) group = group->next;
    return n >= 1 ? group : nullptr;
}

}  // namespace

const KeywordEntry* TreeAttributeTable(uint16_t* count) {
    *count = KeywordCount(kTreeWords);
    return kTreeWords;
}

const KeywordEntry* TreeLevelAttributeTable(uint16_t* count) {
    *count = KeywordCount(kLevelWords);
    return kLevelWords;
}

// Stops at the first token that isn't a word and leaves it for the caller. Attributes stored
// before an error stay in the definition.
int ParseTreeElement(SyntaxContext* ctx) {
    TreeDefinition* def = EnsureDefinition(ctx->instance);
    if (def == nullptr) return 1;
    while (shLexerNextType(ctx->lexer) == shTokWord) {
        if (ParseTreeAttribute(ctx, def) != 0) return 1;
    }
    return 0;
}

// Returns -1 when the path names no level, which lets Describe try the plain attributes; 0 means
// no answer and 1 means described.
int LXTree::DescribeLevel(SyntaxContext* ctx, std::u16string_view path) {
    int32_t n = 0;
    std::u16string_view rest;
    if (!SplitLevelPath(path, definition_, GetLevelCount(), &n, &rest)) return -1;
    int32_t id = FindKeyword(rest, kLevelWords, KeywordCount(kLevelWords));
    // Anything but an icon attribute belongs to the group's header: "level.1.height" asks the
    // first group for "header.height".
    if (int16_t(id) < 0) {
        LXGroup* group = GroupAt(instance_, n);
        if (group == nullptr) return 0;
        std::u16string header = u"header." + std::u16string(rest);
        return group->Describe(ctx, header.c_str()) > 0 ? 1 : 0;
    }
    TreeLevelSettings* level = LevelAt(definition_, n);
    if (level == nullptr) {
        DescribeString(ctx, u"");  // a level without a record has no icons
        return 1;
    }
    DescribeValue(ctx, LevelSlot(level, id));
    return 1;
}

int LXTree::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view text = attribute != nullptr ? attribute : u"";
    // A report without tree settings answers "?" for whatever attribute is asked, and this counts
    // as success.
    if (definition_ == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    int level = DescribeLevel(ctx, text);
    // Both 0 and 1 are final here; just -1 goes on to the keyword table.
    if (level >= 0) return level;
    int32_t id = FindKeyword(text, kTreeWords, KeywordCount(kTreeWords));
    if (int16_t(id) < 0) return -1;
    const TreeDefinition* def = definition_;
    const TreeSelectionSettings* selection = def->selection;
    switch (id) {
    case taShowConnectLines: DescribeYesNo(ctx, def->showConnectLines != 0); return 1;
    case taShowLeafConnectLines: DescribeYesNo(ctx, def->showLeafConnectLines != 0); return 1;
    case taShowNodeIcon: DescribeYesNo(ctx, def->showNodeIcon != 0); return 1;
    case taSelectNodeByMouse: DescribeYesNo(ctx, selection != nullptr && selection->selectNodeByMouse != 0); return 1;
    // Answered as a number, unlike the yes/no of the flags above; a missing selection record gives
    // 0.
    case taRightToLeft: DescribeLong(ctx, selection != nullptr ? selection->rightToLeft : 0); return 1;
    case taIndent: DescribeLong(ctx, def->indent); return 1;
    case taType: DescribeLong(ctx, def->type); return 1;
    case taDefaultExpandLevel: DescribeLong(ctx, def->defaultExpandLevel + 1); return 1;
    case taStateIconAlignMode: DescribeLong(ctx, def->stateIconAlignMode); return 1;
    default: return 0;  // "level" alone names no value
    }
}

// Uses the same -1, 0 and 1 results as DescribeLevel, but creates level records that don't exist
// yet.
int LXTree::ModifyLevel(SyntaxContext* ctx, std::u16string_view path) {
    int32_t n = 0;
    std::u16string_view rest;
    if (!SplitLevelPath(path, definition_, GetLevelCount(), &n, &rest)) return -1;
    if (lxmod::ParseModifyEquals(ctx) == 0) return 0;
    int32_t id = FindKeyword(rest, kLevelWords, KeywordCount(kLevelWords));
    if (int16_t(id) < 0) {
        LXGroup* group = GroupAt(instance_, n);
        if (group == nullptr) return 0;
        std::u16string header = u"header." + std::u16string(rest);
        return group->Modify(ctx, header.c_str()) > 0 ? 1 : 0;
    }
    // A type 1 tree has no level below its leaf, so with two groups "level.9" changes record 3.
    if (definition_->type == 1 && n > GetLevelCount() + 1) n = GetLevelCount() + 1;
    if (n < 1) return 0;
    int16_t err = 0;
    // Parsed before records are added, so a bad value leaves the list as it was.
    AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, kLevelKinds[id]);
    if (err != 0 || value == nullptr) return 0;
    // Missing levels are filled with empty records: with one record present, "level.3" appends
    // two. If memory runs out midway, the ones already appended remain.
    while (definition_->levelRecordCount < n) {
        if (AppendLevel(instance_, definition_) == nullptr) {
            FreeExpression(ctx, value);
            return 0;
        }
    }
    TreeLevelSettings* level = LevelAt(definition_, n);
    if (level == nullptr) {
        FreeExpression(ctx, value);
        return 0;
    }
    AttrExpr*& slot = LevelSlot(level, id);
    // The slot owns its expression, so the old one is released before the pointer is overwritten.
    FreeExpression(ctx, slot);
    slot = value;
    return 1;
}

// Returns 1 when the setting changed, 0 when it could not be, and -1 for an attribute the tree
// doesn't know.
int LXTree::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view text = attribute != nullptr ? attribute : u"";
    if (definition_ == nullptr || ctx == nullptr) return 0;
    int level = ModifyLevel(ctx, text);
    if (level >= 0) return level;
    int32_t id = FindKeyword(text, kTreeWords, KeywordCount(kTreeWords));
    if (int16_t(id) < 0) return -1;
    // "level" without a number names no single setting, so it is turned down before anything is
    // parsed.
    if (id == taLevel || lxmod::ParseModifyEquals(ctx) == 0) return 0;
    TreeDefinition* def = definition_;
    int16_t err = 0;
    switch (id) {
    case taShowConnectLines:
    case taShowLeafConnectLines:
    case taShowNodeIcon:
    case taSelectNodeByMouse:
    case taRightToLeft: {
        int32_t number = 0;
        int on = 0;
        if (shLexerNextType(ctx->lexer) == shTokInteger) {
            if (lxmod::ParseModifyInt(ctx, &number) == 0) return 0;
            // Numbers are reduced to 0 or 1, so 2 is stored as 1.
            on = number != 0 ? 1 : 0;
        } else {
            on = lxmod::ParseModifyBool(ctx, &err);
            if (err != 0) return 0;
        }
        int16_t flag = on != 0 ? 1 : 0;
        if (id == taShowConnectLines) def->showConnectLines = flag;
        if (id == taShowLeafConnectLines) def->showLeafConnectLines = flag;
        if (id == taShowNodeIcon) def->showNodeIcon = flag;
        // These two flags live in the selection record, which is created here if the source never
        // mentioned them.
        if (id == taSelectNodeByMouse || id == taRightToLeft) {
            TreeSelectionSettings* selection = EnsureSelection(instance_, def);
            if (selection == nullptr) return 0;
            if (id == taRightToLeft) {
                selection->rightToLeft = flag;
            } else {
                selection->selectNodeByMouse = flag;
                // Switching mouse selection off also clears the current node, after which
                // TreeArrowKey returns false until a node is selected again.
                if (flag == 0) current_ = nullptr;
            }
        }
        return 1;
    }
    default: break;
    }
    int32_t number = 0;
    if (lxmod::ParseModifyInt(ctx, &number) == 0) return 0;
    return StoreNumber(def, id, number) ? 1 : 0;
}

// Writes the settings in a form ParseTreeElement can read back; without a definition it writes
// nothing and returns 0.
int LXTree::WriteSyntax(SyntaxContext* ctx) {
    const TreeDefinition* def = definition_;
    if (def == nullptr) return 0;
    AppendOut(ctx, u"tree(type=");
    AppendOutNumber(ctx, def->type);
    AppendOut(ctx, u" showconnectlines=");
    AppendOut(ctx, YesNo(def->showConnectLines));
    AppendOut(ctx, u" showleafnodeconnectLines=");
    AppendOut(ctx, YesNo(def->showLeafConnectLines));
    AppendOut(ctx, u"  indent=");
    AppendOutNumber(ctx, def->indent);
    AppendOut(ctx, u" showtreenodeicon=");
    AppendOut(ctx, YesNo(def->showNodeIcon));
    AppendOut(ctx, u" defaultexpandtolevel=");
    // Undoes the subtraction in StoreNumber, so repeated writing and parsing doesn't shift the
    // level.
    AppendOutNumber(ctx, def->defaultExpandLevel + 1);
    AppendOut(ctx, u" stateiconalignmode=");
    AppendOutNumber(ctx, def->stateIconAlignMode);
    AppendOut(ctx, u" ");
    // Left out when neither flag was ever set, so reading the text back creates no selection
    // record either.
    if (def->selection != nullptr) {
        AppendOut(ctx, u" selectnodebymouse=");
        AppendOut(ctx, YesNo(def->selection->selectNodeByMouse));
        AppendOut(ctx, u" rtollayout=");
        AppendOut(ctx, YesNo(def->selection->rightToLeft));
        AppendOut(ctx, u" ");
    }
    for (TreeLevelSettings* level = def->firstLevel; level != nullptr; level = level->next) {
        AppendOut(ctx, u"\r\nlevel=(");
        // Names and slots share one order. Slot 0 is written as expandedtreenodeiconname even if
        // the source said treenodeiconname, and parsing puts both in the same slot.
        for (int slot = 0; slot < 4; ++slot) WriteAttribute(ctx, LevelSlot(level, slot), kLevelNames[slot]);
        AppendOut(ctx, u") ");
    }
    AppendOut(ctx, u"\r\n) ");
    return 1;
}

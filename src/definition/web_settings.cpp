// Parsing, Describe, Modify and the written syntax of the web output
// settings elements, driven by one attribute table per element.
#include "definition/web_settings.h"

#include <string>

#include "definition/attr_values.h"
#include "definition/html_link.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// How an attribute's value is read, kept and written.
enum ValueKind : uint8_t {
    vkBool,        // AttrExpr of holder kind 34 in the record
    vkInt,         // holder kind 36
    vkText,        // holder kind 37
    vkStyleSheet,  // htmltable plain text: a string in source, not modifiable
    vkSelfLink,    // the self link's link expression (text)
    // The argument text of the self link, kept as written in the link's argText beside the
    // arguments parsed from it.
    vkSelfLinkArgs,
    vkPaging,      // 16-bit number
    vkFlag,        // int32 of the run-time record
    // An int32 of the run-time record that holds the opposite of what Modify is given: yes stores
    // 0 and no stores 1.
    vkFlagInverted,
    vkMasterName,  // plain text of the run-time record
};

// One row per attribute. The kind tells the read, describe, modify and write code which type lies
// at the offset, so the two must agree: a wrong kind would make FieldAt treat the memory as
// another type.
struct WebAttribute {
    uint16_t id;
    // Null for the attributes that only Describe and Modify know; their ids do not appear in the
    // written order.
    const char16_t* name;  // as written
    uint8_t kind;
    bool source;           // the source text may set it
    // The self link rows both give the offset of selfLink, but the code reaches that field by name
    // because it is an HtmlLink and not an AttrExpr.
    size_t offset;         // in the record, or in the run-time record for flags
    // Read by ApplyToOuter once a Modify has succeeded; parsing the source does not look at it.
    bool outer;            // a crosstab's displayed instance takes the change too
};

// Everything the shared code needs to know about one element. A keyword is turned into an id
// through the table, and the id into a row of the attributes.
struct WebElementSpec {
    const char16_t* keyword;
    const KeywordEntry* table;
    uint16_t count;
    const WebAttribute* attributes;
    uint16_t attributeCount;
    // Bytes that EnsureWebSettingsRecord allocates for the record, so it must be the size of the
    // struct the offsets were taken from.
    size_t size;
    // Kept apart from the attribute rows because the written order differs from the id order, and
    // because some attributes are not written at all.
    const uint16_t* order;  // written attributes by id
    uint16_t orderCount;
    const char16_t* closing;
};

constexpr int kBool = opHolderBoolean;
constexpr int kLong = opHolderLong;
constexpr int kString = opHolderString;

// Both macros give byte offsets that FieldAt later adds to a base pointer: REC offsets go with the
// element's record, RT offsets with the HTMLGenRuntime that the htmlgen record points to.
#define REC(type, field) offsetof(type, field)
#define RT(field) offsetof(HTMLGenRuntime, field)

// ---- htmltable ----
constexpr KeywordEntry kHTMLTableWords[] = {
    {u"BORDER", 0, 1}, {u"CELLPADDING", 1, 1}, {u"CELLSPACING", 2, 1}, {u"GENERATECSS", 3, 1},
    {u"NOWRAP", 4, 1}, {u"STYLESHEET", 5, 1},  {u"WIDTH", 6, 1},
};
// Only width is passed on to a crosstab's displayed instance. The style sheet is a plain string in
// the record, so it has its own kind and is left out of the code that handles AttrExpr slots.
constexpr WebAttribute kHTMLTableAttributes[] = {
    {0, u"border", vkInt, true, REC(HTMLTableDefinition, border), false},
    {1, u"cellPadding", vkInt, true, REC(HTMLTableDefinition, cellPadding), false},
    {2, u"cellSpacing", vkInt, true, REC(HTMLTableDefinition, cellSpacing), false},
    {3, u"generateCSS", vkBool, true, REC(HTMLTableDefinition, generateCSS), false},
    {4, u"noWrap", vkBool, true, REC(HTMLTableDefinition, noWrap), false},
    {5, u"styleSheet", vkStyleSheet, true, REC(HTMLTableDefinition, styleSheet), false},
    {6, u"width", vkInt, true, REC(HTMLTableDefinition, width), true},
};
// The style sheet (5) is written last, after width (6).
constexpr uint16_t kHTMLTableOrder[] = {0, 1, 2, 3, 4, 6, 5};

// ---- htmlgen ----
constexpr KeywordEntry kHTMLGenWords[] = {
    {u"BROWSER", 0, 1},
    {u"CLIENTCALLBACKABLE", 1, 0},
    {u"CLIENTCOMPUTEDFIELDS", 4, 1},
    {u"CLIENTEVENTS", 2, 1},
    {u"CLIENTFORMATTING", 5, 1},
    {u"CLIENTSCRIPTABLE", 6, 1},
    {u"CLIENTVALIDATION", 3, 1},
    {u"COMMONJSFILE", 7, 1},
    {u"CONTROLDISABLE", 8, 0},
    {u"DATEJSFILE", 9, 1},
    {u"DISABLEDATACONTEXT", 10, 0},
    {u"DISABLEROWSELECTEDSTATE", 11, 0},
    {u"DISPLAYONLY", 12, 0},
    {u"DOUBLECLICKEDEVENT", 13, 0},
    {u"ENCODESELFLINKARGS", 14, 1},
    {u"FIRSTONPAGE", 15, 1},
    {u"FOURGLWEB", 16, 1},
    {u"GENERATEDDLXFRAMES", 17, 1},
    {u"GENERATEJAVASCRIPT", 18, 1},
    {u"HTMLVERSION", 19, 1},
    {u"MASTEROBJECTNAME", 20, 0},
    {u"NETSCAPELAYERS", 21, 1},
    {u"NUMBERJSFILE", 22, 1},
    {u"OBJECTNAME", 23, 1},
    {u"PAGECALLBACKRENDERING", 24, 0},
    {u"PAGESIZE", 25, 1},
    {u"PAGINGMETHOD", 26, 1},
    {u"QUERYMODERENDERING", 28, 0},
    {u"QVNETBUTTONRENDERING", 27, 0},
    {u"RBUTTONDOWNEVENT", 29, 0},
    {u"RENDERBACKGROUND", 30, 0},
    {u"RENDERFOREGROUND", 31, 0},
    {u"RENDERGOBSINZEROHEIGHTBAND", 32, 0},
    {u"RENDERGRAPH", 33, 0},
    {u"RESOURCEBASE", 34, 1},
    {u"SELFLINK", 35, 1},
    {u"SELFLINKARGS", 36, 1},
    {u"SHAREDATARENDERING", 37, 0},
    {u"SHAREDATARENDERINGASSLAVE", 38, 0},
    {u"STANDARDCOMPLIANT", 39, 0},
    {u"STRINGJSFILE", 40, 1},
    {u"TABINDEXBASE", 41, 1},
    {u"USERJSFILE", 42, 1},
};
// Ids 35 and 36 are repeated as constants in StoreParsed and id 25 as a number in ModifyValue, so
// renumbering a row means changing those places and the keyword table as well. Ids also index the
// arrays of ParsedValues and must stay below 64.
constexpr WebAttribute kHTMLGenAttributes[] = {
    {0, u"browser", vkText, true, REC(HTMLGenDefinition, browser), false},
    {1, nullptr, vkFlag, false, RT(clientCallbackable), true},
    {2, u"clientEvents", vkBool, true, REC(HTMLGenDefinition, clientEvents), false},
    {3, u"clientValidation", vkBool, true, REC(HTMLGenDefinition, clientValidation), false},
    {4, u"clientComputedFields", vkBool, true, REC(HTMLGenDefinition, clientComputedFields), false},
    {5, u"clientFormatting", vkBool, true, REC(HTMLGenDefinition, clientFormatting), false},
    {6, u"clientScriptable", vkBool, true, REC(HTMLGenDefinition, clientScriptable), false},
    {7, u"commonJSFile", vkText, true, REC(HTMLGenDefinition, commonJSFile), true},
    {8, nullptr, vkFlag, false, RT(controlDisable), true},
    {9, u"dateJSFile", vkText, true, REC(HTMLGenDefinition, dateJSFile), true},
    {10, nullptr, vkFlag, false, RT(disableDataContext), true},
    {11, nullptr, vkFlag, false, RT(disableRowSelectedState), true},
    {12, nullptr, vkFlag, false, RT(displayOnly), true},
    {13, nullptr, vkFlag, false, RT(doubleClickedEvent), true},
    {14, u"encodeSelfLinkArgs", vkBool, true, REC(HTMLGenDefinition, encodeSelfLinkArgs), false},
    {15, u"firstOnPage", vkBool, true, REC(HTMLGenDefinition, firstOnPage), false},
    {16, nullptr, vkFlag, false, RT(fourGLWeb), true},
    {17, u"generateDDLXFrames", vkBool, true, REC(HTMLGenDefinition, generateDDLXFrames), false},
    {18, u"generateJavaScript", vkBool, true, REC(HTMLGenDefinition, generateJavaScript), false},
    {19, u"htmlVersion", vkText, true, REC(HTMLGenDefinition, htmlVersion), false},
    {20, nullptr, vkMasterName, false, RT(masterObjectName), true},
    {21, u"netscapeLayers", vkBool, true, REC(HTMLGenDefinition, netscapeLayers), false},
    {22, u"numberJSFile", vkText, true, REC(HTMLGenDefinition, numberJSFile), true},
    {23, u"objectName", vkText, true, REC(HTMLGenDefinition, objectName), true},
    {24, nullptr, vkFlag, false, RT(pageCallbackRendering), true},
    {25, u"pageSize", vkInt, true, REC(HTMLGenDefinition, pageSize), false},
    {26, u"pagingMethod", vkPaging, true, REC(HTMLGenDefinition, pagingMethod), false},
    {27, nullptr, vkFlag, false, RT(qvnetButtonRendering), true},
    {28, nullptr, vkFlag, false, RT(queryModeRendering), true},
    {29, nullptr, vkFlag, false, RT(rButtonDownEvent), true},
    {30, nullptr, vkFlag, false, RT(renderBackground), true},
    {31, nullptr, vkFlag, false, RT(renderForeground), true},
    {32, nullptr, vkFlagInverted, false, RT(skipZeroHeightBandObjects), false},
    {33, nullptr, vkFlag, false, RT(renderGraph), true},
    {34, u"resourceBase", vkText, true, REC(HTMLGenDefinition, resourceBase), false},
    {35, u"selfLink", vkSelfLink, true, REC(HTMLGenDefinition, selfLink), false},
    {36, u"selfLinkArgs", vkSelfLinkArgs, true, REC(HTMLGenDefinition, selfLink), false},
    {37, nullptr, vkFlag, false, RT(shareDataRendering), true},
    {38, nullptr, vkFlag, false, RT(shareDataRenderingAsSlave), true},
    {39, nullptr, vkFlag, false, RT(standardCompliant), true},
    {40, u"stringJSFile", vkText, true, REC(HTMLGenDefinition, stringJSFile), true},
    {41, u"tabIndexBase", vkInt, true, REC(HTMLGenDefinition, tabIndexBase), false},
    {42, u"userJSFile", vkText, true, REC(HTMLGenDefinition, userJSFile), false},
};
// Holds the ids that the source may set, except 36: selfLinkArgs is written together with selfLink
// (35). The run-time flags and the master name are absent, so a change made to them by Modify does
// not show in the written syntax.
constexpr uint16_t kHTMLGenOrder[] = {0,  4,  2,  5,  6,  3,  7,  9,  14, 15, 17, 18, 19,
                                      21, 22, 23, 25, 26, 34, 35, 40, 41, 42};

// ---- xhtmlgen, cssgen, xmlgen, xsltgen, jsgen ----
constexpr KeywordEntry kXHTMLGenWords[] = {{u"BROWSER", 0, 1}};
constexpr WebAttribute kXHTMLGenAttributes[] = {
    {0, u"browser", vkText, true, REC(XHTMLGenDefinition, browser), false},
};
constexpr uint16_t kXHTMLGenOrder[] = {0};

constexpr KeywordEntry kCSSGenWords[] = {{u"PUBLISHPATH", 0, 1}, {u"RESOURCEBASE", 1, 1}, {u"SESSIONSPECIFIC", 2, 1}};
constexpr WebAttribute kCSSGenAttributes[] = {
    {0, u"publishPath", vkText, true, REC(CSSGenDefinition, publishPath), false},
    {1, u"resourceBase", vkText, true, REC(CSSGenDefinition, resourceBase), false},
    {2, u"sessionSpecific", vkBool, true, REC(CSSGenDefinition, sessionSpecific), false},
};
constexpr uint16_t kCSSGenOrder[] = {0, 1, 2};

constexpr KeywordEntry kXMLGenWords[] = {{u"INLINE", 0, 1}, {u"PUBLISHPATH", 1, 1}, {u"RESOURCEBASE", 2, 1}};
constexpr WebAttribute kXMLGenAttributes[] = {
    {0, u"inline", vkBool, true, REC(XMLGenDefinition, inlineData), false},
    {1, u"publishPath", vkText, true, REC(XMLGenDefinition, publishPath), false},
    {2, u"resourceBase", vkText, true, REC(XMLGenDefinition, resourceBase), false},
};
// The written order puts inline (0) after the two paths.
constexpr uint16_t kXMLGenOrder[] = {1, 2, 0};

constexpr KeywordEntry kPublishWords[] = {{u"PUBLISHPATH", 0, 1}, {u"RESOURCEBASE", 1, 1}};
constexpr WebAttribute kXSLTGenAttributes[] = {
    {0, u"publishPath", vkText, true, REC(XSLTGenDefinition, publishPath), false},
    {1, u"resourceBase", vkText, true, REC(XSLTGenDefinition, resourceBase), false},
};
// The same names and ids as for xsltgen, but the offsets belong to another struct, which is why
// the two elements share the keyword table and the order and not the attribute rows.
constexpr WebAttribute kJSGenAttributes[] = {
    {0, u"publishPath", vkText, true, REC(JSGenDefinition, publishPath), false},
    {1, u"resourceBase", vkText, true, REC(JSGenDefinition, resourceBase), false},
};
constexpr uint16_t kPublishOrder[] = {0, 1};

#undef REC
#undef RT

// Takes the attribute and order arrays by reference so that their lengths come from the types: for
// cssgen both A and O are 3. Adding a row therefore needs no count to be changed by hand.
template <size_t A, size_t O>
constexpr WebElementSpec Spec(const char16_t* keyword, const KeywordEntry* table, uint16_t count,
                              const WebAttribute (&attributes)[A], size_t size, const uint16_t (&order)[O],
                              const char16_t* closing) {
    return WebElementSpec{keyword, table, count, attributes, uint16_t(A), size, order, uint16_t(O), closing};
}

// Indexed directly by WebSettingsKind, so the entries must stand in the order of that enum. The
// closing text differs for xhtmlgen, which ends with a space where the others end the line.
const WebElementSpec kSpecs[webKindCount] = {
    Spec(u"htmltable", kHTMLTableWords, KeywordCount(kHTMLTableWords), kHTMLTableAttributes,
         sizeof(HTMLTableDefinition), kHTMLTableOrder, u")\r\n"),
    Spec(u"htmlgen", kHTMLGenWords, KeywordCount(kHTMLGenWords), kHTMLGenAttributes, sizeof(HTMLGenDefinition),
         kHTMLGenOrder, u")\r\n"),
    Spec(u"xhtmlgen", kXHTMLGenWords, KeywordCount(kXHTMLGenWords), kXHTMLGenAttributes,
         sizeof(XHTMLGenDefinition), kXHTMLGenOrder, u") "),
    Spec(u"cssgen", kCSSGenWords, KeywordCount(kCSSGenWords), kCSSGenAttributes, sizeof(CSSGenDefinition),
         kCSSGenOrder, u")\r\n"),
    Spec(u"xmlgen", kXMLGenWords, KeywordCount(kXMLGenWords), kXMLGenAttributes, sizeof(XMLGenDefinition),
         kXMLGenOrder, u")\r\n"),
    Spec(u"xsltgen", kPublishWords, KeywordCount(kPublishWords), kXSLTGenAttributes, sizeof(XSLTGenDefinition),
         kPublishOrder, u")\r\n"),
    Spec(u"jsgen", kPublishWords, KeywordCount(kPublishWords), kJSGenAttributes, sizeof(JSGenDefinition),
         kPublishOrder, u")\r\n"),
};

// Searches by id instead of using the id as an index, so the rows need not be in id order. Null
// when the element has no such id.
const WebAttribute* AttributeOf(const WebElementSpec& spec, int32_t id) {
    for (uint16_t i = 0; i < spec.attributeCount; ++i) {
        if (spec.attributes[i].id == id) return &spec.attributes[i];
    }
    return nullptr;
}

// The caller must pair the offset with the right base and type: AttrExpr* in a record for the
// definition kinds, int32_t in the run-time record for the flags. Nothing here checks it.
template <typename T>
T& FieldAt(void* base, size_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

// Kinds other than vkBool and vkInt come out as strings, which is what vkText and the self link's
// expression need.
int HolderKind(uint8_t kind) {
    return kind == vkBool ? kBool : kind == vkInt ? kLong : kString;
}

// True for the kinds whose offset leads to an AttrExpr* in the record. The style sheet and the
// self link are excluded because their fields have other types and must be freed in another way.
bool IsDefinitionValue(uint8_t kind) {
    return kind == vkBool || kind == vkInt || kind == vkText;
}

// Gives the address of the instance's pointer and not its value, so that EnsureWebSettingsRecord
// can fill an empty slot through it. A new kind needs a case here as well as an entry in kSpecs.
void** RecordSlot(LXInstance* in, WebSettingsKind kind) {
    switch (kind) {
    case webHTMLTable: return reinterpret_cast<void**>(&in->htmlTable);
    case webHTMLGen: return reinterpret_cast<void**>(&in->htmlGen);
    case webXHTMLGen: return reinterpret_cast<void**>(&in->xhtmlGen);
    case webCSSGen: return reinterpret_cast<void**>(&in->cssGen);
    case webXMLGen: return reinterpret_cast<void**>(&in->xmlGen);
    case webXSLTGen: return reinterpret_cast<void**>(&in->xsltGen);
    case webJSGen: return reinterpret_cast<void**>(&in->jsGen);
    default: return nullptr;
    }
}

// The record must not be null when the kind is htmlgen. The other kinds have no run-time record
// and give null, so callers test the result before they use an RT offset.
HTMLGenRuntime* RuntimeOf(void* record, WebSettingsKind kind) {
    return kind == webHTMLGen ? static_cast<HTMLGenDefinition*>(record)->runtime : nullptr;
}

// ---- parsing ----

// The values one element gives, kept until the attribute list has ended.
struct ParsedValues {
    // Indexed by attribute id. An entry is owned here until StoreParsed moves it into the record
    // and sets it to null.
    AttrExpr* values[64] = {};
    // Kept beside the values because an attribute can be read without error and still give a null
    // expression; StoreParsed then replaces the old value with null instead of leaving it. The
    // style sheet does not set it and is recognised by its text.
    bool given[64] = {};
    char16_t* text = nullptr;      // styleSheet or selfLinkArgs
    char16_t* linkArgs = nullptr;  // htmlgen selfLinkArgs
    int16_t paging = 0;
    // Needed because 0 is itself a paging method, so the number alone cannot tell whether the
    // attribute was present.
    bool pagingGiven = false;
};

// Frees what was not moved into the record. StoreParsed sets each pointer it takes to null, and
// without that the record would be left pointing at freed memory.
void DropParsed(SyntaxContext* ctx, ParsedValues& v) {
    for (AttrExpr* value : v.values) FreeExpression(ctx, value);
    if (v.text != nullptr) shPoolFree(ctx->instance->pool, v.text);
    if (v.linkArgs != nullptr) shPoolFree(ctx->instance->pool, v.linkArgs);
}

// xmlgen's "paging=n": read and dropped. False when "=" is missing.
bool SkipPaging(SyntaxContext* ctx) {
    if (!ParseEquals(ctx)) return false;
    int32_t ignored = 0;
    ParseSignedInt(ctx, &ignored);  // no integer: the next token is the next name
    return true;
}

// Reads one name=value pair into the parsed values and leaves the record alone. Answers 0 when the
// pair was taken and another number when it was not, which ends the element.
int ReadAttribute(SyntaxContext* ctx, const WebElementSpec& spec, WebSettingsKind kind, ParsedValues& v) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    std::u16string name(shTokenText(word));
    shTokenRelease(ctx->pool, word);
    int32_t id = FindKeyword(name, spec.table, spec.count);
    // FindKeyword's answer is judged by its low 16 bits, taken as a signed number; a negative one
    // means that the name is not in the table.
    if (int16_t(id) < 0) {
        // "paging" is not among the xmlgen keywords, so it arrives here as an unknown name and is
        // accepted and dropped. For other elements, and for other unknown names, the attribute
        // fails.
        if (kind == webXMLGen && text16::EqualNoCase(name, u"paging")) return SkipPaging(ctx) ? 0 : 1;
        return 1;
    }
    const WebAttribute* a = AttributeOf(spec, id);
    // Names that only Modify and Describe handle, such as displayOnly, are in the keyword table
    // but refused here, before the "=" is read.
    if (a == nullptr || !a->source || !ParseEquals(ctx)) return 1;
    int16_t err = 0;
    switch (a->kind) {
    case vkBool:
    case vkInt:
    case vkText:
    case vkSelfLink: {
        AttrExpr* value = ShareExpression(ctx, ParseExpressionString(ctx, &err, HolderKind(a->kind)));
        if (err != 0) return err;
        // A repeated attribute replaces the earlier one: after border=1 border=2 the expression
        // for 1 is freed and the one for 2 is kept.
        FreeExpression(ctx, v.values[id]);
        v.values[id] = value;
        v.given[id] = true;
        return 0;
    }
    case vkStyleSheet: {
        char16_t* text = ParseStringLiteral(ctx);
        if (text == nullptr) return 1;
        if (v.text != nullptr) shPoolFree(ctx->instance->pool, v.text);
        v.text = text;
        return 0;
    }
    case vkSelfLinkArgs: {
        char16_t* text = ParseStringLiteral(ctx);
        if (text == nullptr) return 1;
        if (v.linkArgs != nullptr) shPoolFree(ctx->instance->pool, v.linkArgs);
        v.linkArgs = text;
        v.given[id] = true;
        return 0;
    }
    case vkPaging: {
        int32_t number = 0;
        if (ParseSignedInt(ctx, &number) != 0) return 1;
        // Kept as a 16-bit number without being matched against the known methods: after
        // pagingMethod=7 WriteSyntax writes 7 again and Describe answers "?".
        v.paging = int16_t(number);
        v.pagingGiven = true;
        return 0;
    }
    default: return 1;
    }
}

// Moves the values into the record once the whole attribute list has been read. Attributes that
// were not given keep what the record already had, so a second element of the same kind adds to
// the first.
int StoreParsed(SyntaxContext* ctx, const WebElementSpec& spec, WebSettingsKind kind, void* record,
                ParsedValues& v) {
    for (uint16_t i = 0; i < spec.attributeCount; ++i) {
        const WebAttribute& a = spec.attributes[i];
        if (!IsDefinitionValue(a.kind) || !v.given[a.id]) continue;
        AttrExpr*& slot = FieldAt<AttrExpr*>(record, a.offset);
        FreeExpression(ctx, slot);
        slot = v.values[a.id];
        // The record owns the expression from here on; the null keeps DropParsed from freeing it.
        v.values[a.id] = nullptr;
    }
    if (kind == webHTMLTable && v.text != nullptr) {
        auto* table = static_cast<HTMLTableDefinition*>(record);
        if (table->styleSheet != nullptr) shPoolFree(ctx->instance->pool, table->styleSheet);
        table->styleSheet = v.text;
        v.text = nullptr;
    }
    if (kind != webHTMLGen) return 0;
    auto* gen = static_cast<HTMLGenDefinition*>(record);
    if (v.pagingGiven) gen->pagingMethod = v.paging;
    // These must equal the ids of selfLink and selfLinkArgs in kHTMLGenAttributes.
    constexpr int kSelfLink = 35;
    constexpr int kSelfLinkArgs = 36;
    int result = 0;
    if (v.given[kSelfLink] || v.given[kSelfLinkArgs]) {
        // The link record is made only when one of the two attributes is given, so a null selfLink
        // means that the source has no self link. If memory is short the values stored above stay,
        // and DropParsed frees the remaining ones.
        if (gen->selfLink == nullptr) {
            gen->selfLink = static_cast<HtmlLink*>(shPoolAllocZero(ctx->instance->pool, sizeof(HtmlLink)));
            if (gen->selfLink == nullptr) return 1;
        }
        HtmlLink* link = gen->selfLink;
        if (v.given[kSelfLink]) {
            FreeExpression(ctx, link->link);
            link->link = v.values[kSelfLink];
            v.values[kSelfLink] = nullptr;
        }
        if (v.given[kSelfLinkArgs]) {
            // The parsed arguments and their text belong together, so both old ones are dropped
            // before the new text is set.
            FreeLinkArguments(ctx, link);
            if (link->argText != nullptr) shPoolFree(ctx->instance->pool, link->argText);
            // The text is stored before it is parsed, so Describe and WriteSyntax give it back as
            // it was written even if the parse reports an error.
            link->argText = v.linkArgs;
            v.linkArgs = nullptr;
            int16_t err = 0;
            // An empty text is valid and leaves the link without arguments; there is nothing to
            // parse.
            if (link->argText != nullptr && link->argText[0] != 0) {
                HtmlLink* parsed = ParseLinkArguments(ctx, &err, link->argText, link);
                // The parser answers with a link record, which becomes the self link; on null the
                // existing one stays in place.
                if (parsed != nullptr) gen->selfLink = parsed;
            }
            // A parse error is not returned at once, so the run-time fields below are reset in
            // that case too.
            result = err;
        }
    }
    // Each htmlgen element that gets this far resets these fields. The allocation leaves them 0,
    // so the -1 of firstRow and pageRows is set here and not when the record is created.
    if (gen->runtime != nullptr) {
        gen->runtime->firstRow = -1;
        gen->runtime->pageRows = -1;
        gen->runtime->fourGLWeb = 0;
    }
    return result;
}

// ---- Modify helpers ----

// Applies a successful change to the crosstab's displayed instance.
void ApplyToOuter(SyntaxContext* ctx, WebSettingsKind kind, const WebAttribute& a, void* record) {
    LXInstance* in = ctx->instance;
    LXInstance* outer = ctx->modify != nullptr ? ctx->modify->outer : nullptr;
    if (!a.outer || outer == nullptr || outer == in || in->presentationStyle != lxStyleCrosstab) return;
    void* target = WebSettingsRecord(outer, kind);
    // The outer instance may lack this element; no record is created for it.
    if (target == nullptr) return;
    if (IsDefinitionValue(a.kind)) {
        AttrExpr*& theirs = FieldAt<AttrExpr*>(target, a.offset);
        const AttrExpr* mine = FieldAt<AttrExpr*>(record, a.offset);
        // A deep copy, because each instance frees its own trees: sharing one would free it twice.
        auto* copy = static_cast<AttrExpr*>(CopyExprTree(outer, mine));
        // A null copy of an existing value means the copy failed, and the outer instance then
        // keeps its old value. When the value itself is null, the outer one is cleared.
        if (copy == nullptr && mine != nullptr) return;
        if (theirs != nullptr) FreeExprTree(outer, theirs);
        theirs = copy;
        return;
    }
    HTMLGenRuntime* mine = RuntimeOf(record, kind);
    HTMLGenRuntime* theirs = RuntimeOf(target, kind);
    if (mine == nullptr || theirs == nullptr) return;
    if (a.kind == vkFlag) {
        FieldAt<int32_t>(theirs, a.offset) = FieldAt<int32_t>(mine, a.offset);
    } else if (a.kind == vkMasterName) {
        // Duplicated in the outer instance's pool because it is freed from that pool when the name
        // is replaced.
        char16_t* copy = mine->masterObjectName != nullptr ? shPoolStrDup(outer->pool, mine->masterObjectName) : nullptr;
        if (theirs->masterObjectName != nullptr) shPoolFree(outer->pool, theirs->masterObjectName);
        theirs->masterObjectName = copy;
    }
}

// The Modify of one attribute after "=": 1 done, 0 failed.
int ModifyValue(SyntaxContext* ctx, WebSettingsKind kind, const WebAttribute& a, void* record) {
    LXInstance* in = ctx->instance;
    int16_t err = 0;
    switch (a.kind) {
    case vkBool:
    case vkInt:
    case vkText: {
        AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, HolderKind(a.kind));
        if (err != 0) return 0;
        // No error and no value counts as done and leaves the old value in place, unlike the parse
        // of the source, where a null value replaces the old one.
        if (value == nullptr) return 1;
        AttrExpr*& slot = FieldAt<AttrExpr*>(record, a.offset);
        FreeExpression(ctx, slot);
        slot = value;
        // Id 25 is pageSize. A new page size puts pageRows back to -1, as parsing the element
        // does.
        if (kind == webHTMLGen && a.id == 25 && RuntimeOf(record, kind) != nullptr) {
            RuntimeOf(record, kind)->pageRows = -1;
        }
        return 1;
    }
    case vkStyleSheet: return 0;
    case vkPaging: {
        // The position in this list is the number stored, so the order must match the one in
        // Describe: "callback" stores 1, and Describe answers "Callback!" for 1.
        static const char16_t* const kMethods[] = {u"postback", u"callback", u"xmlclientside"};
        int32_t method = 0;
        if (lxmod::ParseModifyChoice(ctx, kMethods, 3, &method) == 0) return 0;
        static_cast<HTMLGenDefinition*>(record)->pagingMethod = int16_t(method);
        return 1;
    }
    case vkSelfLink: {
        auto* gen = static_cast<HTMLGenDefinition*>(record);
        AttrExpr* value = lxmod::ParseAttributeValue(ctx, &err, kString);
        if (err != 0) return 0;
        // Happens before the test for a null value, so even a Modify that gives no expression
        // leaves a link record behind, and Describe then describes its expression instead of
        // answering "?".
        if (gen->selfLink == nullptr) {
            gen->selfLink = static_cast<HtmlLink*>(shPoolAllocZero(in->pool, sizeof(HtmlLink)));
            if (gen->selfLink == nullptr) {
                // The expression has no owner yet when the link record cannot be allocated, so it
                // is freed here.
                FreeExpression(ctx, value);
                return 0;
            }
        }
        if (value == nullptr) return 1;
        FreeExpression(ctx, gen->selfLink->link);
        gen->selfLink->link = value;
        return 1;
    }
    case vkSelfLinkArgs:
        // ModifyLinkArguments reports success as 0 while this method reports it as 1, hence the
        // swap. It gets the address of the pointer because the link record may not exist yet.
        return ModifyLinkArguments(ctx, &static_cast<HTMLGenDefinition*>(record)->selfLink) == 0 ? 1 : 0;
    case vkFlag:
    case vkFlagInverted: {
        int on = lxmod::ParseModifyBool(ctx, &err);
        HTMLGenRuntime* rt = RuntimeOf(record, kind);
        if (err != 0 || rt == nullptr) return 0;
        // Stored strictly as 0 or 1. For renderGobsInZeroHeightBand=yes, on is 1 and
        // skipZeroHeightBandObjects becomes 0.
        FieldAt<int32_t>(rt, a.offset) = a.kind == vkFlagInverted ? (on != 0 ? 0 : 1) : (on != 0 ? 1 : 0);
        return 1;
    }
    case vkMasterName: {
        HTMLGenRuntime* rt = RuntimeOf(record, kind);
        if (rt == nullptr) return 0;
        char16_t* text = lxmod::ParseModifyString(ctx);
        // Without a string the old name stays and the Modify still counts as done.
        if (text == nullptr) return 1;
        if (rt->masterObjectName != nullptr) shPoolFree(in->pool, rt->masterObjectName);
        rt->masterObjectName = text;
        return 1;
    }
    default: return 0;
    }
}

}  // namespace

// Keeps the pointer it is given, so a Modify through this object changes the instance's own
// record. The record may be null: Describe, Modify and WriteSyntax each test for it.
LXWebSettings::LXWebSettings(WebSettingsKind kind, void* record) : kind_(kind), record_(record) {}

const char16_t* WebSettingsKeyword(WebSettingsKind kind) {
    return kind < webKindCount ? kSpecs[kind].keyword : u"";
}

const KeywordEntry* WebSettingsTable(WebSettingsKind kind, uint16_t* count) {
    *count = kind < webKindCount ? kSpecs[kind].count : 0;
    // An unknown kind gives null together with a count of 0, so the pair stays consistent for a
    // caller that searches the table.
    return kind < webKindCount ? kSpecs[kind].table : nullptr;
}

// The cast only lets RecordSlot serve both const and non-const callers; the slot is read here and
// not written. Null when the instance does not have the element.
void* WebSettingsRecord(const LXInstance* instance, WebSettingsKind kind) {
    void** slot = RecordSlot(const_cast<LXInstance*>(instance), kind);
    return slot != nullptr ? *slot : nullptr;
}

// Returns the existing record, or creates one filled with zeros. Null for an unknown kind or when
// memory is short.
void* EnsureWebSettingsRecord(LXInstance* instance, WebSettingsKind kind) {
    void** slot = RecordSlot(instance, kind);
    if (slot == nullptr) return nullptr;
    if (*slot != nullptr) return *slot;
    void* record = shPoolAllocZero(instance->pool, kSpecs[kind].size);
    if (record == nullptr) return nullptr;
    // An htmlgen record is created together with its run-time record or not at all. The instance's
    // slot is set only after both allocations, so a failure leaves it null and a later call can
    // try again.
    if (kind == webHTMLGen) {
        auto* rt = static_cast<HTMLGenRuntime*>(shPoolAllocZero(instance->pool, sizeof(HTMLGenRuntime)));
        if (rt == nullptr) {
            shPoolFree(instance->pool, record);
            return nullptr;
        }
        static_cast<HTMLGenDefinition*>(record)->runtime = rt;
    }
    *slot = record;
    return record;
}

// Null when the instance does not have the element; call EnsureWebSettingsRecord first if it
// should exist. The object is made with new, and the caller receives it.
LXWebSettings* CreateWebSettingsObject(LXInstance* instance, WebSettingsKind kind) {
    void* record = WebSettingsRecord(instance, kind);
    if (record == nullptr) return nullptr;
    switch (kind) {
    case webHTMLTable: return new LXHTMLTable(static_cast<HTMLTableDefinition*>(record));
    case webHTMLGen: return new LXHTMLGen(static_cast<HTMLGenDefinition*>(record));
    case webXHTMLGen: return new LXXHTMLGen(static_cast<XHTMLGenDefinition*>(record));
    case webCSSGen: return new LXCSSGen(static_cast<CSSGenDefinition*>(record));
    case webXMLGen: return new LXXMLGen(static_cast<XMLGenDefinition*>(record));
    case webXSLTGen: return new LXXSLTGen(static_cast<XSLTGenDefinition*>(record));
    case webJSGen: return new LXJSGen(static_cast<JSGenDefinition*>(record));
    default: return nullptr;
    }
}

// Reads attributes as long as the next token is a word, then stores them all together. The token
// that ends the list is left for the caller. Answers 0 on success, whereas Modify and WriteSyntax
// answer 1.
int ParseWebSettingsElement(SyntaxContext* ctx, WebSettingsKind kind) {
    if (kind >= webKindCount) return 1;
    const WebElementSpec& spec = kSpecs[kind];
    // Created before any attribute is read, so an element with an empty list still gets a record
    // and is written out again.
    void* record = EnsureWebSettingsRecord(ctx->instance, kind);
    if (record == nullptr) return 1;
    ParsedValues values;
    int result = 0;
    while (shLexerNextType(ctx->lexer) == shTokWord) {
        result = ReadAttribute(ctx, spec, kind, values);
        if (result != 0) break;
    }
    // A failed attribute skips the store, so the values read before it do not reach the record;
    // DropParsed then frees them.
    if (result == 0) result = StoreParsed(ctx, spec, kind, record, values);
    DropParsed(ctx, values);
    return result;
}

// Answers -1 for a name the element does not have, 1 when a text was given, and 0 for the inverted
// flag, which gets no description. The name is checked before the record, so an unknown name gives
// -1 even when the element is absent and a known one then gives "?".
int LXWebSettings::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    const WebElementSpec& spec = kSpecs[kind_];
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", spec.table, spec.count);
    const WebAttribute* a = int16_t(id) < 0 ? nullptr : AttributeOf(spec, id);
    if (a == nullptr) return -1;
    if (record_ == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    HTMLGenRuntime* rt = RuntimeOf(record_, kind_);
    switch (a->kind) {
    case vkBool:
    case vkInt:
    case vkText: DescribeValue(ctx, FieldAt<AttrExpr*>(record_, a->offset)); return 1;
    case vkStyleSheet: {
        // The web generator is not part of this build: the stored text.
        const char16_t* text = static_cast<HTMLTableDefinition*>(record_)->styleSheet;
        DescribeText(ctx, text != nullptr ? text : u"?");
        return 1;
    }
    case vkFlag:
        if (rt == nullptr) {
            DescribeText(ctx, u"?");
        } else {
            DescribeYesNo(ctx, FieldAt<int32_t>(rt, a->offset) != 0);
        }
        return 1;
    case vkFlagInverted: return 0;
    case vkMasterName:
        // Without a run-time record the answer is "?"; with one but no name set it is an empty
        // text.
        DescribeText(ctx, rt == nullptr ? u"?" : rt->masterObjectName != nullptr ? rt->masterObjectName : u"");
        return 1;
    case vkPaging: {
        int16_t method = static_cast<HTMLGenDefinition*>(record_)->pagingMethod;
        // The numbers are positions in the list of methods in ModifyValue; one outside 0 to 2,
        // which the source can set, gives "?".
        DescribeText(ctx, method == 0 ? u"PostBack!" : method == 1 ? u"Callback!" : method == 2 ? u"XMLClientSide!" : u"?");
        return 1;
    }
    case vkSelfLink: {
        const HtmlLink* link = static_cast<HTMLGenDefinition*>(record_)->selfLink;
        if (link == nullptr) {
            DescribeText(ctx, u"?");
        } else {
            DescribeValue(ctx, link->link);
        }
        return 1;
    }
    case vkSelfLinkArgs: {
        const HtmlLink* link = static_cast<HTMLGenDefinition*>(record_)->selfLink;
        DescribeText(ctx, link == nullptr || link->argText == nullptr ? u"?" : link->argText);
        return 1;
    }
    default: return -1;
    }
}

// Answers -1 for an unknown name, before the "=" is read, then 0 for a failed change and 1 for a
// finished one.
int LXWebSettings::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    const WebElementSpec& spec = kSpecs[kind_];
    int32_t id = FindKeyword(attribute != nullptr ? attribute : u"", spec.table, spec.count);
    const WebAttribute* a = int16_t(id) < 0 ? nullptr : AttributeOf(spec, id);
    if (a == nullptr) return -1;
    if (record_ == nullptr || lxmod::ParseModifyEquals(ctx) == 0) return 0;
    int result = ModifyValue(ctx, kind_, *a, record_);
    // Runs only after success, since it copies what the record now holds.
    if (result == 1) ApplyToOuter(ctx, kind_, *a, record_);
    return result;
}

// Writes the element as the keyword, its attributes in the spec's order and the closing text. An
// absent element writes nothing and still counts as success.
int LXWebSettings::WriteSyntax(SyntaxContext* ctx) {
    if (record_ == nullptr) return 1;
    const WebElementSpec& spec = kSpecs[kind_];
    AppendOut(ctx, spec.keyword);
    AppendOut(ctx, u"(");
    for (uint16_t i = 0; i < spec.orderCount; ++i) {
        const WebAttribute* a = AttributeOf(spec, spec.order[i]);
        if (a == nullptr) continue;
        switch (a->kind) {
        case vkBool:
        case vkInt:
        case vkText: WriteAttribute(ctx, FieldAt<AttrExpr*>(record_, a->offset), a->name); break;
        case vkStyleSheet: {
            const char16_t* text = static_cast<HTMLTableDefinition*>(record_)->styleSheet;
            if (text != nullptr) {
                AppendOut(ctx, u" styleSheet=");
                WriteQuoted(ctx, text);
                AppendOut(ctx, u" ");
            }
            break;
        }
        // Written whatever its value is, so an htmlgen without the attribute comes out with
        // pagingMethod=0.
        case vkPaging:
            AppendOut(ctx, u"pagingMethod=");
            AppendOutNumber(ctx, static_cast<HTMLGenDefinition*>(record_)->pagingMethod);
            AppendOut(ctx, u" ");
            break;
        case vkSelfLink: {
            const HtmlLink* link = static_cast<HTMLGenDefinition*>(record_)->selfLink;
            if (link == nullptr) break;
            WriteAttribute(ctx, link->link, u"selfLink");
            // Writes the arguments here because id 36 is not in the written order. The original
            // text is used, not the parsed arguments, so it reads back as the same attribute.
            if (link->argText != nullptr) {
                AppendOut(ctx, u" selfLinkArgs=");
                WriteQuoted(ctx, link->argText);
                AppendOut(ctx, u" ");
            }
            break;
        }
        default: break;
        }
    }
    AppendOut(ctx, spec.closing);
    return 1;
}

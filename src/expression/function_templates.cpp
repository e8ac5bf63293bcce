/*
 * Supplies the sample call texts of the expression functions, with the aggregate range filled in
 * for a given scope. A fixed table holds the texts, and its order defines the template index. The
 * formatter fetches a text by index and puts the scope's wording in place of the marker; the
 * listing function runs this over the whole table and sends the results to a list box or a
 * pool-backed list.
 */
#include "expression/function_templates.h"

#include <array>

#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"

namespace {

// The position of a text is its index, so inserting one shifts those after it.
// kFunctionTemplateCount must match: an extra text does not compile, while a missing one leaves a
// null pointer at the end.
constexpr std::array<const char16_t*, kFunctionTemplateCount> kTemplates = {
    u"abs( x )", u"acos( x )", u"asc( s )", u"ascA( s )", u"asin( s )", u"atan( s )", u"avg( #x for %s )",
    u"bitmap ( s )", u"case( x when a then b when c then d... else e)", u"ceiling( x )", u"char( x )",
    u"charA( x )", u"cos( x )", u"count( #x for %s )", u"crosstabavg( 1 )", u"crosstabavgdec( 1 )",
    u"crosstabcount( 1 )", u"crosstabmax( 1 )", u"crosstabmaxdec( 1 )", u"crosstabmin( 1 )",
    u"crosstabmindec( 1 )", u"crosstabsum( 1 )", u"crosstabsumdec( 1 )", u"cumulativePercent( #x for %s )",
    u"cumulativeSum( #x for %s )", u"currentRow()", u"date( s )", u"datetime( s )", u"day( d )",
    u"dayname( d )", u"daynumber( d )", u"daysafter( d, d )", u"dec( s )", u"describe( s )", u"exp( x )",
    u"fact( x )", u"fill( s, x )", u"fillA( s, x )", u"first( #x for %s )", u"getrow()", u"gettext()",
    u"hour( t )", u"if( b, t, f )", u"int( x )", u"integer( s )", u"isDate( s )", u"isExpanded( n,n )",
    u"isNull( x )", u"isNumber( s )", u"isRowModified()", u"isRowNew()", u"isSelected()", u"isTime( s )",
    u"large( #x, #x, n for %s )", u"last( #x for %s )", u"lastpos( s, s, x )", u"left( s, n )",
    u"leftA( s, n )", u"leftTrim( s )", u"len( s )", u"lenA( s )", u"log( x )", u"logten( x )", u"long( s )",
    u"lookupdisplay( #x )", u"lower( s )", u"match( s, s )", u"max( #x for %s )", u"median( #x for %s )",
    u"mid( s, start, len )", u"midA( s, start, len )", u"min( #x for %s )", u"minute( t )", u"mod( x, y )",
    u"mode( #x for %s )", u"month( d )", u"now()", u"number( s )", u"page()", u"pageabs()", u"pageAcross()",
    u"pageCount()", u"pageCountAcross()", u"percent( #x for %s)", u"pi( x )", u"pos( s, s, x )",
    u"posA( s, s, x )", u"profileint( s, s, s, x)", u"profilestring( s, s, s, s)", u"rand( x )", u"real( s )",
    u"relativedate( d, x )", u"relativetime( t, x )", u"replace( s, x, y, s )", u"replaceA( s, x, y, s )",
    u"rgb( r, g, b)", u"right( s, n )", u"rightA( s, n )", u"rightTrim( s )", u"round( x, x )", u"rowcount()",
    u"rowheight()", u"second( t )", u"secondsafter( t, t )", u"sign( x )", u"sin( x )",
    u"small( #x, #x, n for %s )", u"space( x )", u"sqrt( x )", u"stdev( #x for %s )", u"stdevp( #x for %s )",
    u"string( x, s )", u"sum( #x for %s )", u"tan( x )", u"time( s )", u"today()", u"trim( s )",
    u"truncate( x, y )", u"upper( s )", u"var( #x for %s )", u"varp( #x for %s )", u"wordcap( s )",
    u"year( d )",
};

}  // namespace

// An index outside the table gives null, which FormatFunctionTemplate turns into an empty text.
const char16_t* FunctionTemplate(int index) {
    return index >= 0 && index < kFunctionTemplateCount ? kTemplates[size_t(index)] : nullptr;
}

// Group scopes count from 1 here, whereas the range stored in an aggregate node counts levels from
// 0. Scope 0 and unlisted negative values such as -1 give "all".
std::u16string FunctionScopeText(int scope) {
    if (scope >= 1) return u"group " + text16::FromUtf8(std::to_string(scope));
    if (scope == -2) return u"page";
    if (scope == -3) return u"crosstab";
    return u"all";
}

std::u16string FormatFunctionTemplate(int index, int scope) {
    std::u16string text = FunctionTemplate(index) != nullptr ? FunctionTemplate(index) : u"";
    size_t at = text.find(u"%s");
    // Only the first marker is replaced, and a text without one stays as it is. Index 6 with scope
    // 2 becomes "avg( #x for group 2 )"; the #x stays in the text.
    if (at != std::u16string::npos) text.replace(at, 2, FunctionScopeText(scope));
    return text;
}

// The list box wins when both targets are given; the list is then left untouched. With neither
// target the function returns before it writes the count.
void ListFunctionTemplates(shPool* pool, HWND listBox, int scope, int16_t* count, shList* list) {
    if (listBox == nullptr && list == nullptr) return;
    for (int i = 0; i < kFunctionTemplateCount; ++i) {
        std::u16string text = FormatFunctionTemplate(i, scope);
        // Position -1 appends at the end, and LB_INSERTSTRING does not sort even in a sorted list
        // box, so the table order is kept. SendMessageW returns only after the message is handled,
        // so the local text outlives the call.
        if (listBox != nullptr)
            SendMessageW(listBox, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        else if (char16_t* copy = shPoolStrDup(pool, text))
            shListAppend(list, copy);
    }
    if (count != nullptr) *count = kFunctionTemplateCount;
}

/*
 * Carries one report generation from a request to finished source text. The public entries differ
 * in what they start from and in where memory comes from: a pool made for the call, or an owner
 * made for the call in the caller's pool. Both ways meet in Generate, which fills a
 * SyntaxGenContext, checks the request, parses the style string and runs the header and layout
 * writers on that context. The text reaches the caller from ctx.out only when the layout was
 * written; messages travel through ctx.error.
 */
#include "styles/gen_entries.h"

#include <algorithm>

#include "platform/shr/pool.h"
#include "styles/gen_context.h"
#include "styles/gen_database.h"
#include "styles/gen_desc_objects.h"
#include "styles/gen_header.h"
#include "styles/gen_layouts.h"
#include "styles/gen_measure.h"
#include "styles/gen_style.h"
#include "styles/gen_tabular.h"

namespace {

enum class From { select, description };

// Only the first character decides: null, "" and "0" count as absent, and so does "01".
bool Present(const char16_t* text) {
    return text != nullptr && text[0] != 0 && text[0] != u'0';
}

// The description's heading font as the font measuring creates: a 16-bit
// height with its sign bit set is a point size, otherwise report units
// scaled by the screen font; pitch 1 fixed, 2 variable; family 1 to 5.
LOGFONTW DescFontToLogFont(const SyntaxGenContext& ctx, const DescFontRecord& f) {
    LOGFONTW font{};
    // The cast brings out the sign: 65524 becomes -12, a 12-point font, which at 96 dpi gives
    // lfHeight -16. A positive 64 gives exactly charHeight.
    int16_t height = int16_t(DescNumber(f.height));
    font.lfHeight = height < 0 ? -MulDiv(-height, ctx.dpiY, 72) : height * ctx.charHeight * 2 / 128;
    font.lfWidth = GenUnitsToPixelsX(ctx, DescNumber(f.width));
    font.lfWeight = DescNumber(f.weight);
    font.lfItalic = Present(f.italic) ? 1 : 0;
    font.lfUnderline = Present(f.underline) ? 1 : 0;
    font.lfCharSet = uint8_t(DescNumber(f.charset));
    int32_t pitch = DescNumber(f.pitch), family = DescNumber(f.family);
    // Pitch takes the low bits and family the high four: pitch 2 with family 2 gives 2 | 32 = 34.
    // Values out of range add nothing.
    font.lfPitchAndFamily = uint8_t((pitch == 1 ? 1 : pitch == 2 ? 2 : 0) | (family >= 1 && family <= 5 ? family << 4 : 0));
    std::u16string_view face = f.face != nullptr ? std::u16string_view(f.face) : std::u16string_view();
    // copy writes no terminator; the 32 characters of lfFaceName were zeroed with the font, so
    // stopping at 31 keeps the last one zero.
    face.copy(font.lfFaceName, std::min<size_t>(face.size(), 31));
    return font;
}

// The writer of the layout type (a rich-text report is written by the
// writer of its layout type).
bool WriteLayout(SyntaxGenContext& ctx, From from) {
    // The two sources do not pair up throughout: type 5 from a select uses the tabular writer, and
    // type 7 from a description uses the form writer, which stops after the table for that type. A
    // type without a case gets the stacked writer.
    bool sql = from == From::select;
    switch (ctx.style.layoutType) {
    case 1: return sql ? WriteTabularFromSQL(ctx) : WriteTabularFromDesc(ctx);
    case 2: return sql ? WriteFormFromSQL(ctx) : WriteFormFromDesc(ctx);
    case 4: return sql ? WriteGraphFromSQL(ctx) : WriteGraphFromDesc(ctx);
    case 5: return sql ? WriteTabularFromSQL(ctx) : WriteCrosstabFromDesc(ctx);
    case 6:
        if (ctx.style.processing == 8 || ctx.style.processing == 9)
            return sql ? WriteTreeFromSQL(ctx) : WriteTreeFromDesc(ctx);
        return sql ? WriteGroupFromSQL(ctx) : WriteGroupFromDesc(ctx);
    case 7: return sql ? WriteStackedFromSQL(ctx) : WriteFormFromDesc(ctx);
    case 8: return sql ? WriteOleFromSQL(ctx) : WriteOleFromDesc(ctx);
    default: return sql ? WriteStackedFromSQL(ctx) : WriteStackedFromDesc(ctx);
    }
}

bool Generate(From from, const GenRequest& request, shPool* pool, shPoolOwner* owner, std::u16string* text,
              std::u16string* error) {
    // Takes the place of a null description, so the code below reads ctx.description without a
    // check; it must live as long as ctx.
    ResultSetDescription empty;
    SyntaxGenContext ctx;
    ctx.pool = pool;
    ctx.owner = owner;
    ctx.database = request.database;
    ctx.description = request.description != nullptr ? request.description : &empty;
    ctx.arguments = request.arguments;
    ctx.source = request.source;
    ctx.styleString = request.style.value_or(u"");
    ctx.measure = request.measure != nullptr ? request.measure : &ScreenGenMeasure();
    ctx.measure->Screen(&ctx.charWidth, &ctx.charHeight, &ctx.dpiX, &ctx.dpiY, &ctx.screenWidth);
    ctx.prescanUnits = PrescanStyleUnits(ctx.styleString);
    *error = u"";
    if (from == From::select && ctx.database == nullptr) {
        ctx.Fail(81);
        *error = ctx.error;
        return false;
    }
    // An argument of no known type could be neither declared nor described.
    for (const GenArgument& a : ctx.arguments) {
        if (GenArgumentTypeWord(a.type) == nullptr) {
            ctx.Fail(68);
            *error = ctx.error;
            return false;
        }
    }
    bool parsed = ParseStyleString(ctx);
    *error = ctx.error;
    if (!parsed && from == From::description) return false;
    const DescAttributeSet* attributes = ctx.description->attributes;
    if (from == From::description && attributes != nullptr && attributes->headingFont != nullptr)
        ctx.descHeadingFont = DescFontToLogFont(ctx, *attributes->headingFont);
    // An absent source passes this test, one that is present but empty does not. RequestOf keeps
    // the two apart by leaving the optional unset for a null pointer.
    if (from == From::select && ctx.source && ctx.source->empty()) {
        ctx.Fail(103);
        *error = ctx.error;
        return false;
    }
    WriteReportHeader(ctx);
    bool written = WriteLayout(ctx, from);
    if (written) WriteHtmlTableElement(ctx);
    *error = ctx.error;
    if (!written) return false;
    *text = std::move(ctx.out);
    return true;
}

// A generation in a pool of its own.
bool GenerateInOwnPool(From from, const GenRequest& request, std::u16string* text, std::u16string* error) {
    shPool* pool = shPoolCreateSized(from == From::select ? "lxSyntaxFromSQL" : "lxSyntaxFromDesc");
    if (pool == nullptr) return false;
    bool ok = Generate(from, request, pool, nullptr, text, error);
    // The result is held in a std::u16string, so it outlives the pool, which goes after success
    // and failure alike.
    shPoolDestroy(pool);
    return ok;
}

// A generation under an owner of the caller's pool, its result copied into
// the pool and its message into the caller's buffer.
char16_t* GenerateInCallerPool(From from, shPool* pool, shPoolOwner* textOwner, const GenRequest& request,
                               char16_t* errorBuffer) {
    // Cleared before the pool check, so that a null pool leaves an empty message and not the
    // buffer's old contents.
    if (errorBuffer != nullptr) errorBuffer[0] = 0;
    if (pool == nullptr) return nullptr;
    shPoolOwner* owner = shPoolOwnerCreate(pool, from == From::select ? "lxSyntaxFromSQL" : "lxSyntaxFromDesc");
    std::u16string text, error;
    bool ok = owner != nullptr && Generate(from, request, pool, owner, &text, &error);
    // The working owner can go before the result is copied, because text and error are strings of
    // this function; the copy then belongs to textOwner.
    if (owner != nullptr) shPoolOwnerDestroy(pool, owner);
    if (errorBuffer != nullptr) {
        size_t n = std::min<size_t>(error.size(), 255);
        error.copy(errorBuffer, n);
        errorBuffer[n] = 0;
    }
    return ok ? shPoolStrDup(pool, text, textOwner) : nullptr;
}

GenRequest RequestOf(const char16_t* source, const std::vector<GenArgument>* arguments, const char16_t* style) {
    GenRequest r;
    if (source != nullptr) r.source = std::u16string(source);
    if (arguments != nullptr) r.arguments = *arguments;
    if (style != nullptr) r.style = std::u16string(style);
    return r;
}

}  // namespace

bool GenerateFromSQL(const GenRequest& request, std::u16string* text, std::u16string* error) {
    return GenerateInOwnPool(From::select, request, text, error);
}

bool GenerateFromDesc(const GenRequest& request, std::u16string* text, std::u16string* error) {
    return GenerateInOwnPool(From::description, request, text, error);
}

char16_t* lxSyntaxFromSQL(shPool* pool, shPoolOwner* owner, shTransaction* transaction, const char16_t* source,
                          const std::vector<GenArgument>* arguments, const char16_t* style, char16_t* error) {
    TransactionGenDatabase database(transaction);
    GenRequest request = RequestOf(source, arguments, style);
    // Without a transaction the request gets a null database, which Generate answers with message
    // 81.
    request.database = transaction != nullptr ? &database : nullptr;
    return GenerateInCallerPool(From::select, pool, owner, request, error);
}

char16_t* lxSyntaxFromDesc(shPool* pool, shPoolOwner* owner, ResultSetDescription* description,
                           const char16_t* source, const std::vector<GenArgument>* arguments, const char16_t* style,
                           char16_t* error) {
    // request.database stays null here, so SetupGenFonts falls back on the style's fonts or the
    // default face.
    GenRequest request = RequestOf(source, arguments, style);
    request.description = description;
    return GenerateInCallerPool(From::description, pool, owner, request, error);
}

/*
 * Turns report source text into an instance that lives in its own memory pool. CompileReport
 * builds the pool, instance, working tables and four of the bands, skips export lines, then hands
 * the text to the release check and the element loop through a context on its stack. A refusal is
 * kept as a message number until the end, where the instance is either registered and returned or
 * reported on and torn down. Whatever lives outside the pool has to go before the pool does,
 * because it is reached through the instance, itself a pool block.
 */
#include "definition/compile_report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/compiler.h"
#include "definition/lorvantine.h"
#include "definition/screen_metrics.h"
#include "definition/syntax_context.h"
#include "core/hashsize.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "definition/template_release.h"
#include "definition/uncompiled_values.h"
#include "definition/unclosed_quote.h"
#include "platform/shr/hash.h"
#include "platform/shr/lexer.h"
#include "platform/shr/list.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"
#include "styles/style_services.h"

namespace {

constexpr int kMsgBadRelease = 104;
constexpr int kMsgSyntax = 93;
constexpr int kMsgErrorTitle = 130;

// Memory ran out part way: nothing to report, the pool goes.
struct OutOfMemory {};

// Turns a null result into an OutOfMemory exception, so the setup steps in CompileReport can
// follow one another and share a single cleanup in the catch block.
template <typename T>
T* Need(T* p) {
    if (p == nullptr) {
        throw OutOfMemory{};
    }
    return p;
}

// The block arrives zeroed, so a field not assigned here starts as 0 or null. A null return is
// turned into OutOfMemory by the caller.
LXInstance* NewInstance(shPool* pool, LXHostContext* hostContext) {
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    if (instance == nullptr) {
        return nullptr;
    }
    // Four bytes are copied: the three letters and the terminating zero.
    std::memcpy(instance->signature, "qlx", 4);
    instance->pool = pool;
    instance->blockOwner = nullptr;
    instance->backgroundColor = 0x40000000;
    instance->pendingColumn = -1;
    instance->hostContext = hostContext;
    instance->rowsPerDetail = 1;
    instance->nextObjectNumber = 1000;
    // The report element's defaults, so that a source without the element
    // reads as one with an empty element (which the written source has).
    instance->printColumns = 1;
    instance->printCopies = 1;
    instance->gridColor = -1;
    instance->labelShape = 6;
    instance->SetFlag3(lxFlag3CollateCopies | lxFlag3GridColumnsMovable, true);
    instance->SetFlag4(lxFlag4PreviewOutline, true);
    if (hostContext != nullptr && hostContext->noUserPrompts != 0) {
        instance->SetFlag3(lxFlag3NoUserPrompts, true);
    }
    return instance;
}

// Skips the leading "$QVExport" lines; false when one has no line feed.
bool SkipExportLines(std::u16string_view& text) {
    constexpr std::u16string_view kExport = u"$QVExport";
    while (text.substr(0, kExport.size()) == kExport) {
        size_t lf = text.find(u'\n');
        if (lf == std::u16string_view::npos) {
            return false;
        }
        // The line feed goes with the line, so the next test looks at the start of the following
        // line: "$QVExport x\nrelease 10;" becomes "release 10;".
        text.remove_prefix(lf + 1);
    }
    return true;
}

// Hands a refusal to the caller's buffer, or shows it.
void ReportRefusal(const LXInstance* instance, const char16_t* firstError, int messageId,
                   char16_t* errorText, LXHostContext* hostContext) {
    char16_t text[lxErrorTextCapacity];
    if (messageId == kMsgBadRelease) {
        size_t n = shLoadMessage(kMsgBadRelease, text, lxErrorTextCapacity);
        if (n == 0) {
            std::u16string missing = shFormatMessage(kMsgBadRelease);
            // The fallback text is cut to 255 characters, which leaves room for the terminator
            // written below.
            n = std::min(missing.size(), size_t(lxErrorTextCapacity - 1));
            missing.copy(text, n);
        }
        text[n] = 0;
    } else {
        size_t n = std::min(text16::Length(firstError), size_t(lxErrorTextCapacity - 1));
        std::memcpy(text, firstError, n * sizeof(char16_t));
        text[n] = 0;
    }
    if (errorText != nullptr) {
        // The length plus the terminator is at most 256 characters, which is why the caller's
        // buffer must hold that many.
        std::memcpy(errorText, text, (text16::Length(text) + 1) * sizeof(char16_t));
        return;
    }
    // The instance's own flag decides when there is an instance; the host context is asked only
    // without one.
    bool noPrompts = instance != nullptr ? instance->NoUserPrompts()
                                         : (hostContext != nullptr && hostContext->noUserPrompts != 0);
    if (noPrompts) {
        return;
    }
    char16_t title[lxErrorTextCapacity];
    // The returned length is the index of the terminator, so a title that fails to load (length 0)
    // becomes an empty string.
    title[shLoadMessage(kMsgErrorTitle, title, lxErrorTextCapacity)] = 0;
    MessageBoxW(nullptr, text, title, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

}  // namespace

// A syntax error that says only where gets the reason when a quote left
// open is behind it.
static void SayWhereAQuoteWentAstray(SyntaxContext* ctx, std::u16string_view source) {
    if (source.empty() || ctx->errorLine <= 0) return;
    // Only the bare position message is replaced. An error text that already gives a reason
    // differs from it and is kept.
    if (std::u16string_view(ctx->firstError) != shFormatMessage(kMsgSyntax, {ctx->errorLine, ctx->errorColumn}))
        return;
    const std::u16string reason = UnclosedQuoteReason(ctx->pool, source, ctx->errorLine, ctx->errorColumn);
    if (reason.empty()) return;
    // The bare message is cleared before the reason is recorded, so that the reason can stand as
    // the first error.
    ctx->firstError[0] = 0;
    ReportSyntaxReasonAt(ctx, ctx->errorLine, ctx->errorColumn, reason);
}

// The export and import template lists live outside the pool: a refused
// report gives them back before its pool goes.
static void DropTemplateLists(LXInstance* instance) {
    if (instance == nullptr) return;
    ReleaseExportTemplates(instance);
    ReleaseImportTemplates(instance);
}

// The results are null for an empty source, for memory running out and for a refusal; only a
// refusal sets messageId and produces an error text.
LXInstance* CompileReport(const char16_t* source, char16_t* errorText, LXHostContext* hostContext,
                          int32_t* messageId, int32_t* line, int32_t* column, UncompiledValue* uncompiled) {
    // The out values are cleared before the first return, so the exits that report nothing leave
    // them at 0.
    if (messageId != nullptr) {
        *messageId = 0;
    }
    if (line != nullptr) {
        *line = 0;
    }
    if (column != nullptr) {
        *column = 0;
    }
    if (source == nullptr || source[0] == 0) {
        return nullptr;
    }
    SyntaxContext ctx;
    // Fields not set below start as null or 0, among them the error text and its position.
    std::memset(&ctx, 0, sizeof ctx);
    ctx.registerNames = 1;
    ctx.bandTextsPending = 1;

    shPool* pool = shPoolCreateSized("lxCompile");
    if (pool == nullptr) {
        return nullptr;
    }
    LXInstance* instance = nullptr;
    LXLorvantine* root = nullptr;
    int refusal = 0;
    std::u16string_view lexed;  // the text the elements were read from
    try {
        // The instance is the pool's first block.
        instance = Need(NewInstance(pool, hostContext));
        ctx.pool = pool;
        // The working tables are created under this owner, apart from the instance, so that on
        // success they can be given up together while the instance lives on in the same pool.
        ctx.owner = Need(shPoolOwnerCreate(pool, "lxCompile"));
        ctx.instance = instance;
        ctx.objectNames = Need(shHashCreate(pool, NextHashSize(500), ctx.owner));
        ctx.computedFields = Need(shListCreate(pool, ctx.owner));
        ctx.deferred = Need(shListCreate(pool, ctx.owner));
        // Equal values are shared only when their texts are equal exactly:
        // "hello" and "HELLO" are two values.
        ctx.shareHash = Need(shHashCreate(pool, NextHashSize(100), ctx.owner, shHashExactKeys));
        ctx.fontRecords = Need(shListCreate(pool, ctx.owner));
        instance->definitionNames = Need(shHashCreate(pool, 503, ctx.owner));

        SetScreenMetrics(instance);
        Need(CreateDetailBand(instance));
        Need(CreateFooterBand(instance));
        Need(CreateHeaderBand(instance));
        Need(CreateSummaryBand(instance));

        std::u16string_view text(source, text16::Length(source));
        // Reading the first character is fine here because an empty source has already returned.
        if (text[0] == u'\uFEFF') {
            text.remove_prefix(1);  // the byte-order mark of a UTF-16 text
        }
        if (!SkipExportLines(text)) {
            refusal = kMsgBadRelease;
        } else {
            // The view points into the caller's source, not into the lexer, so it can still be
            // read after the lexer is destroyed. Error positions refer to this text, without the
            // export lines.
            lexed = text;
            ctx.lexer = Need(shLexerCreate(pool, ctx.owner, text));
            // A missing or malformed release line reads as 0, which is not an accepted number, so
            // it ends in the same refusal as an unknown release.
            if (!IsAcceptedRelease(ReadReleaseNumber(&ctx))) {
                refusal = kMsgBadRelease;
            } else {
                // The refusal below is decided by HasError and not by the return code, so a
                // failure that recorded no text must get one here or the report would pass as
                // compiled.
                if (CompileElements(&ctx) != 0 && !ctx.HasError()) {
                    ReportSyntaxError(&ctx);
                }
                // This runs even after a syntax error. The root is not a pool block: the failure
                // paths delete it, and on success the instance keeps it.
                CreateLorvantine(instance, &root);
                instance->root = root;
                if (instance->presentationStyle == lxStyleGridTree) {
                    RebuildGridColumns(instance, 0);
                }
                if (ctx.HasError()) {
                    refusal = kMsgSyntax;
                }
            }
            shLexerDestroy(ctx.lexer);
            ctx.lexer = nullptr;
        }
        // The hash was created under ctx.owner, which is destroyed on success, so the instance
        // must not keep the pointer.
        instance->definitionNames = nullptr;
    } catch (...) {
        // Memory ran out: the report is dropped without a message.
        FreeGridColumns(instance);
        DropTemplateLists(instance);
        delete root;
        shPoolDestroy(pool);
        return nullptr;
    }

    if (refusal == 0) {
        // This needs the context and its tables, so it comes before the owner is destroyed.
        if (uncompiled != nullptr) {
            FirstUncompiledValue(&ctx, lexed, uncompiled);
        }
        shPoolOwnerDestroy(pool, ctx.owner);
        RegisterLiveInstance(instance);
        return instance;
    }
    // The reason must be in place before ReportRefusal copies the error text, and while the pool
    // it works with still exists.
    if (refusal == kMsgSyntax) SayWhereAQuoteWentAstray(&ctx, lexed);
    ReportRefusal(instance, ctx.firstError, refusal, errorText, hostContext);
    if (messageId != nullptr) {
        *messageId = refusal;
    }
    if (line != nullptr) {
        *line = refusal == kMsgSyntax ? ctx.errorLine : 1;
    }
    if (column != nullptr) {
        *column = refusal == kMsgSyntax ? ctx.errorColumn : 1;
    }
    // The same order as in the catch block: what hangs on the instance first, then the pool, after
    // which the instance pointer is dead.
    FreeGridColumns(instance);
    DropTemplateLists(instance);
    delete root;
    shPoolDestroy(pool);
    return nullptr;
}

LXInstance* lxCompile(const char16_t* source, char16_t* errorText, LXHostContext* hostContext, intptr_t) {
    return CompileReport(source, errorText, hostContext, nullptr);
}

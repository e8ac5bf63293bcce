#include "definition/report_query_modify.h"

#include <string>

#include "data/query_mode.h"
#include "data/table_data.h"
#include "definition/modify_state.h"
#include "definition/modify_values.h"
#include "definition/report_attrs.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// A word or a string value, lower case; empty when neither follows.
std::u16string ReadWord(SyntaxContext* ctx) {
    std::u16string value;
    if (shToken* word = shLexerTake(ctx->lexer, shTokWord)) {
        value = shTokenText(word);
        shTokenRelease(ctx->pool, word);
    } else if (char16_t* text = lxmod::ParseModifyString(ctx)) {
        value = text;
        shPoolFree(ctx->instance->pool, text);
    }
    return text16::ToLower(value);
}

// What every query attribute needs: a select, one row per detail, and a
// style that shows criteria rows.
bool QueryAllowed(const LXInstance* in, int32_t id) {
    const TableData* t = in->tableData;
    if (t == nullptr || t->dataSource != 2 || in->rowsPerDetail > 1) return false;
    switch (in->presentationStyle) {
    case lxStyleGraph:
    case lxStyleCrosstab:
    case lxStyleRichText: return false;
    case lxStyleLabel: return id == raQueryClear;
    default: break;
    }
    // Switching and clearing the criteria rows of a nested child shown in
    // its parent's row is the parent's business.
    return id == raQuerySort || !in->HasNestedParent();
}

void RelayoutUnlessNested(SyntaxContext* ctx) {
    if (!ctx->instance->HasNestedParent()) NoteModify(ctx, lxModifyHeightsChanged);
}

}  // namespace

int ModifyQueryAttribute(SyntaxContext* ctx, int32_t id) {
    LXInstance* in = ctx->instance;
    std::u16string value = ReadWord(ctx);
    if (!QueryAllowed(in, id)) return 1;
    bool yes = value == u"yes" || value == u"true";
    bool no = value == u"no" || value == u"false";
    if (id == raQueryClear) {
        if (!yes) return 1;
        ClearCriteria(in);
        RelayoutUnlessNested(ctx);
        return 0;
    }
    if (id == raQueryMode) {
        if (!yes && !no) return 1;
        if (yes == in->Flag2(lxFlag2QueryMode)) return 0;
        if (ToggleQueryMode(in, 1) == 0) return 1;
        RelayoutUnlessNested(ctx);
        return 0;
    }
    bool byName = value == u"name";
    if (!yes && !no && !byName) return 1;
    bool on = !no;
    if (on && !in->Flag2(lxFlag2QueryMode) && ToggleQueryMode(in, 1) == 0) return 1;
    in->querySortByName = byName ? 1 : 0;
    if (on != (in->querySort != 0)) {
        ToggleQuerySort(in);
        if (on != (in->querySort != 0)) return 1;
    }
    RelayoutUnlessNested(ctx);
    return 0;
}

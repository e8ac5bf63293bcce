// Posted contexts and actions applied to a report. Posted texts never become
// expression or sort text: rows are found by comparing typed key values, a
// posted sort must be a plain list of the report's columns, and query
// criteria are taken only from pages rendered for query mode.
#include "web/web_actions.h"

#include <cstring>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/nested_items.h"
#include "data/notify.h"
#include "data/query_mode.h"
#include "data/retrieve.h"
#include "data/row_search.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "data/update.h"
#include "definition/describe_entry.h"
#include "definition/web_settings.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/winconst.h"
#include "web/web_context.h"
#include "web/web_eval.h"
#include "web/web_post_check.h"
#include "web/web_typed_value.h"

namespace {

// Applies what a page posts to a report. ApplyWebActionRules leads: it applies the posted context
// first, replaying the server's row actions and then the client's through ApplyWebRowAction, and
// only if that gives 0 lets the owner refuse and runs the action keyword in PerformAction. Page
// position, page size and stamps are kept between posts in the report's HTMLGenRuntime. Posted
// rows count from 0 while the row entries count from 1, so they are raised by one on the way in.
// Columns count from 1, and ColumnType gives -1 for one outside the table.
int ColumnType(LXInstance* instance, int column) {
    TableData* t = instance->tableData;
    if (t == nullptr || column < 1 || column >= t->slotCount) return -1;
    return t->columns[column].type;
}

// Sets one posted value into a 1-based row of the primary buffer.
int SetValue(LXInstance* instance, int32_t row, const WebValueItem& item) {
    const int type = ColumnType(instance, item.column);
    if (type < 0) return -2;
    // These types take no posted value; 0 lets the action's other values go on.
    if (type >= 6 && type <= 9) return 0;
    int rc = 0;
    // A missing text sets null, which is not the same as a posted empty text.
    if (!item.text) {
        rc = NestedSetItemNull(instance, row, item.column, type, bufferPrimary);
    } else {
        WebTypedValue v;
        rc = ConvertWebText(type, *item.text, false, &v);
        if (rc == 1) return 0;
        if (rc < 0) return rc;
        rc = NestedSetItem(instance, row, item.column, type, bufferPrimary, v.Data());
    }
    // Callers stop at the first nonzero result, so positive codes are folded to 0.
    return rc < 0 ? rc : 0;
}

// Locates the row of a fill or query action (1-based).
int32_t LocateRow(LXInstance* instance, WebRowAction* a, const std::vector<WebRowAction>* server) {
    // When the first key is null the posted position is used, without a key search.
    if (!a->keys.empty() && !a->keys.front().text && a->row != -1) return a->row + 1;
    // The server's replay may have put the row elsewhere: if its action for posted row 4 ended at
    // row 7, the client's action for row 4 goes to 7 as well.
    if (server != nullptr && a->row != -1) {
        for (const WebRowAction& s : *server)
            if (s.row == a->row && s.foundRow > 0) return s.foundRow;
    }
    const int32_t found = FindRowByKeyValues(instance, *a);
    return found > 0 ? found : a->row + 1;
}

HTMLGenRuntime* WebState(LXInstance* instance) {
    auto* gen = static_cast<HTMLGenDefinition*>(EnsureWebSettingsRecord(instance, webHTMLGen));
    return gen != nullptr ? gen->runtime : nullptr;
}

bool QueryModeRendering(LXInstance* instance) {
    HTMLGenRuntime* rt = WebState(instance);
    return rt != nullptr && rt->queryModeRendering != 0;
}

void EnterQueryMode(LXInstance* instance) {
    if (!instance->Flag2(lxFlag2QueryMode)) shPoolFree(instance->pool, ModifyInstance(instance, u"Lorvantine.QueryMode= 'yes' "));
}

void Modify(LXInstance* instance, const char16_t* request) { shPoolFree(instance->pool, ModifyInstance(instance, request)); }

int32_t PrimaryRows(LXInstance* instance) {
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

bool CanEditRows(LXInstance* instance) { return instance->tableData != nullptr && HasColumnObjects(instance); }

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

}  // namespace

// Returns the 1-based number of the first row on which every key matches, or 0. Posted texts are
// converted to the column types once, before the scan, so rows are compared by value and not by
// spelling.
int32_t FindRowByKeyValues(LXInstance* instance, const WebRowAction& action) {
    TableData* t = instance->tableData;
    if (t == nullptr || action.keys.empty()) return 0;
    struct Key {
        int column;
        int type;
        bool null;
        WebTypedValue value;
    };
    std::vector<Key> keys;
    for (const WebValueItem& k : action.keys) {
        const int type = ColumnType(instance, k.column);
        // One unusable key ends the search: dropping it would loosen the match and could pick a
        // wrong row.
        if (type < 0 || (type >= 6 && type <= 9)) return 0;
        Key key{k.column, type, !k.text, {}};
        if (k.text && ConvertWebText(type, *k.text, true, &key.value) != 0) return 0;
        keys.push_back(std::move(key));
    }
    QueryModeLeave leave(instance);
    LXDataBuffer* b = GetBuffer(t, bufferPrimary);
    for (int32_t row = 0; b != nullptr && row < b->rowCount; ++row) {
        bool match = true;
        for (const Key& k : keys) {
            // A key column edited since loading is compared by its saved original, so the row is
            // still found under the value it had before the edit.
            const int original = RowOriginalSaved(b->Row(row), k.column) ? 1 : 0;
            void* item = b->GetItemOrOriginal(row, k.column, original);
            match = k.null ? item == nullptr : item != nullptr && SameWebValue(k.type, item, k.value);
            // Released before a mismatch leaves the loop, so each item obtained is given back.
            b->ReleaseItemCopy(row, k.column, item);
            if (!match) break;
        }
        if (match) return row + 1;
    }
    return 0;
}

// Returns 0 to go on or a negative code that stops the caller's list. foundRow is cleared first
// and then tells where the action landed; for server actions LocateRow reads it later.
int ApplyWebRowAction(LXInstance* instance, WebRowAction* a, const std::vector<WebRowAction>* server) {
    a->foundRow = 0;
    switch (a->kind) {
    case webInsertAndFill: {
        const int inserted = InsertRowEntry(instance, a->row + 1);
        // An insert that gives no row must still fail, so 0 becomes -1.
        if (inserted <= 0) return inserted < 0 ? inserted : -1;
        a->foundRow = inserted;
        for (const WebValueItem& v : a->values) {
            // Unlike the fill below, an insert skips null values and leaves the new row's item as
            // inserted.
            if (!v.text) continue;
            if (int rc = SetValue(instance, inserted, v); rc != 0) return rc;
        }
        return 0;
    }
    case webFillLocated: {
        a->foundRow = LocateRow(instance, a, server);
        for (const WebValueItem& v : a->values)
            if (int rc = SetValue(instance, a->foundRow, v); rc != 0) return rc;
        return 0;
    }
    case webDeleteByKey: {
        // A key that matches no row deletes nothing (row 0 would be the
        // current row).
        a->foundRow = FindRowByKeyValues(instance, *a);
        if (a->foundRow <= 0) return 0;
        const int rc = DeleteRowEntry(instance, a->foundRow);
        return rc < 0 ? rc : 0;
    }
    case webClearModified: {
        const int rc = NestedSetItemStatus(instance, a->row + 1, 0, bufferPrimary, 0);
        return rc < 0 ? rc : 0;
    }
    case webSelectLocated: {
        int32_t row = FindRowByKeyValues(instance, *a);
        // Tried in order: key values, then the row id, then the posted position.
        if (row <= 0) row = a->rowId > 0 ? GetRowFromRowId(instance, a->rowId, bufferPrimary) : a->row + 1;
        // No row found selects nothing (row 0 would select every row).
        if (row > 0 && row <= PrimaryRows(instance)) SelectRow(instance, row, a->select != 0, false);
        a->foundRow = row > 0 ? row : 0;
        return 0;
    }
    case webQueryCriteria:
    case webQuerySortCriteria: {
        // Criteria become part of the next retrieve's WHERE clause: only a
        // page rendered for query mode may post them.
        if (!QueryModeRendering(instance)) return 0;
        EnterQueryMode(instance);
        int32_t row = 0;
        if (a->kind == webQueryCriteria) {
            row = a->foundRow = LocateRow(instance, a, server);
            // Criteria rows count from 0: a row located as 3 is cell row 2, while foundRow stays
            // 3. Sort criteria use row 0.
            row -= 1;
        } else if (instance->querySort == 0) {
            Modify(instance, u"Lorvantine.QuerySort= yes ");
        }
        for (const WebValueItem& v : a->values) {
            if (ColumnType(instance, v.column) < 0 || row < 0) continue;
            SetCriteriaCell(instance, v.column, row, v.text ? std::u16string_view(*v.text) : std::u16string_view());
        }
        return 0;
    }
    default: return -5;
    }
}

int ApplyWebContext(LXInstance* instance, std::u16string_view text, WebContextResult* out,
                    const WebServerTextCheck* check) {
    WebPostRules rules;
    if (check != nullptr) rules.check = *check;
    return ApplyWebContextRules(instance, text, out, &rules);
}

int ApplyWebContextRules(LXInstance* instance, std::u16string_view text, WebContextResult* out, WebPostRules* rules) {
    WebContext c;
    if (ParseWebContext(text, &c) != 0) return -5;
    // The check sees just the leading part whose length the parser reported, and runs before
    // anything in the rows is changed.
    if (rules->check && !rules->check(text.substr(0, c.serverTextLength))) return -5;
    HTMLGenRuntime* rt = WebState(instance);
    int result = 0;
    // Equal stamps leave the server's actions out, so that only a report of another generation has
    // them replayed.
    const bool applyServer = c.hasServer && rt != nullptr && c.generationStamp != rt->generationStamp;
    // The strict check runs over both lists before the first action, so a refused post changes no
    // row.
    if (rules->strict && !CheckPostedRows(instance, applyServer ? &c.serverActions : nullptr, c.clientActions,
                                          &rules->refusal))
        return -5;
    if (applyServer) {
        for (WebRowAction& a : c.serverActions)
            if ((result = ApplyWebRowAction(instance, &a, nullptr)) != 0) break;
    }
    if (result == 0) {
        for (WebRowAction& a : c.clientActions)
            if ((result = ApplyWebRowAction(instance, &a, applyServer ? &c.serverActions : nullptr)) != 0) break;
    }
    // The position is taken over even when a row action failed; -1 means it was not posted.
    if (c.firstRow != -1 && rt != nullptr) rt->firstRow = c.firstRow;
    if (c.currentRow != -1) {
        const int column = c.currentColumn != -1 ? c.currentColumn : GetCurrentColumnNumber(instance);
        SetRowColumn(instance, c.currentRow + 1, column);
    } else if (c.currentColumn != -1) {
        int32_t row = 0, column = 0;
        GetCurrentRowColumn(instance, &row, &column);
        SetRowColumn(instance, row, c.currentColumn);
    }
    out->postedRow = c.postedRow;
    out->sortString = std::move(c.sortString);
    out->styleStamp = c.styleStamp;
    out->pageCounter = c.pageCounter;
    out->xsltFlag = c.xsltFlag;
    return result;
}

// First row of the last page, counted from 0. With P 10, 25 rows give 20; 30 rows first give 30,
// which is past the data, so a page is taken off and 20 is left.
int32_t WebPageLast(int32_t pageSize, int32_t P, int32_t R) {
    if (pageSize <= 0 || R <= 0 || P <= 0) return 0;
    const int64_t q = R / P;
    int64_t f = int64_t(P) * q;
    if (R % P == 0 && q != 0) f -= P;
    return f > 0 ? int32_t(f) : 0;
}

int32_t WebPageNext(int32_t pageSize, int32_t P, int32_t F, int32_t R) {
    // Stays on the page when the next would start at or past the end: with P 10 and 25 rows, 10
    // moves to 20 and 20 stays. The 64-bit sum cannot overflow.
    if (int64_t(F) + P >= R) return F;
    return pageSize > 0 ? F + P : 0;
}

int32_t WebPagePrior(int32_t pageSize, int32_t P, int32_t F) {
    return int64_t(F) - P > 0 && pageSize > 0 ? F - P : 0;
}

// R is the row count before the append. With P 10 and R 20 the new row starts a page at 20; with R
// 19 it is the last of the page at 10.
int32_t WebPageOfAppended(int32_t P, int32_t R) {
    if (P <= 0) return 0;
    int64_t q = (int64_t(R) + 1) / P;
    if ((int64_t(R) + 1) % P == 0 && q != 0) q -= 1;
    const int64_t f = int64_t(P) * q;
    return f > 0 ? int32_t(f) : 0;
}

// Accepts column names or #numbers, each with an optional a or d, parted by commas: "name a, #2 d"
// passes if both columns exist. Blank text passes as an empty list; a trailing comma fails, since
// the name after it is empty.
bool IsPlainSortList(const LXInstance* instance, std::u16string_view text) {
    const TableData* t = instance->tableData;
    if (t == nullptr) return false;
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    };
    blanks();
    if (i == text.size()) return true;
    for (;;) {
        blanks();
        size_t start = i;
        while (i < text.size() && text[i] != u' ' && text[i] != u'\t' && text[i] != u',') ++i;
        const std::u16string_view name = text.substr(start, i - start);
        bool known = false;
        if (name.size() > 1 && name[0] == u'#') {
            int64_t n = 0;
            // Five digits at most, so n cannot overflow; column 0 is refused by the range test.
            bool digits = name.size() <= 6;
            for (size_t k = 1; k < name.size() && digits; ++k) {
                digits = name[k] >= u'0' && name[k] <= u'9';
                n = n * 10 + (name[k] - u'0');
            }
            known = digits && n >= 1 && n < t->slotCount;
        } else if (!name.empty()) {
            for (int c = 1; c < t->slotCount && !known; ++c)
                known = t->columns[c].name != nullptr && SameNoCase(t->columns[c].name, name);
        }
        if (!known) return false;
        blanks();
        if (i < text.size() && text[i] != u',') {
            const char16_t d = UpperAscii(text[i]);
            // One letter only: in "asc" the s after the a is neither a comma nor the end, so the
            // list is refused.
            if (d != u'A' && d != u'D') return false;
            ++i;
            blanks();
        }
        if (i == text.size()) return true;
        if (text[i] != u',') return false;
        ++i;
    }
}

namespace {

int PerformAction(LXInstance* instance, int keyword, HTMLGenRuntime* rt, int32_t postedRow,
                  const std::optional<std::u16string>& sort) {
    const int32_t pageSize = rt->pageRows;
    const int32_t P = pageSize * RowsAcrossOf(instance);
    const int32_t R = PrimaryRows(instance);
    // A reference, so the cases below move the stored page position itself. R is read before the
    // action and does not follow inserts or deletes.
    int32_t& F = rt->firstRow;
    switch (keyword) {
    case webAppendRow: {
        if (!CanEditRows(instance)) return -2;
        const int inserted = InsertRowEntry(instance, 0);
        if (inserted > 0) {
            GroupCalcEntry(instance);
            F = WebPageOfAppended(P, R);
        }
        return inserted;
    }
    case webDeleteRow: {
        if (!CanEditRows(instance)) return -2;
        const int rc = DeleteRowEntry(instance, postedRow + 1);
        // Keeps the page start on an existing row after a delete; with no row left it becomes -1.
        if (F > PrimaryRows(instance) - 1) F = PrimaryRows(instance) - 1;
        return rc;
    }
    case webInsertRow: {
        if (!CanEditRows(instance)) return -2;
        const int inserted = InsertRowEntry(instance, postedRow + 1);
        if (inserted > 0) GroupCalcEntry(instance);
        return inserted;
    }
    case webPageFirst: F = 0; return 0;
    case webPageLast: F = WebPageLast(pageSize, P, R); return 0;
    case webPageNext: F = WebPageNext(pageSize, P, F, R); return 0;
    case webPagePrior: F = WebPagePrior(pageSize, P, F); return 0;
    case webQueryClear:
    case webQueryModeOn:
    case webQuerySortOn:
        // Query mode turns posted criteria into the retrieve's WHERE clause:
        // only a report rendered for query mode switches it from a page.
        if (!QueryModeRendering(instance)) return 0;
        if (keyword == webQueryClear) {
            Modify(instance, u"Lorvantine.QueryClear = yes ");
        } else if (keyword == webQueryModeOn) {
            Modify(instance, instance->Flag2(lxFlag2QueryMode) ? u"Lorvantine.QueryMode = 'no' "
                                                               : u"Lorvantine.QueryMode = 'yes' ");
        } else {
            // Query mode is switched on first in either case; only the sort setting toggles.
            Modify(instance, u"Lorvantine.QueryMode = 'yes' ");
            Modify(instance, instance->querySort != 0 ? u"Lorvantine.QuerySort = no " : u"Lorvantine.QuerySort = yes ");
        }
        return 0;
    case webRetrieve:
        if (F == -1 || instance->Flag2(lxFlag2QueryMode)) return 0;
        return RetrieveEntry(instance, 0, nullptr);
    case webSort: {
        // The list is checked before it reaches SetSortEntry; a refused sort gives 0, so the rows
        // keep their order without an error.
        if (!sort || !IsPlainSortList(instance, *sort) || SetSortEntry(instance, sort->c_str()) != 1) return 0;
        // Painting is held off until the rows are sorted and the groups recomputed, and must be
        // switched back on before returning.
        if (instance->window != nullptr) SendMessageW(instance->window, WM_SETREDRAW, 0, 0);
        const int rc = SortEntry(instance);
        GroupCalcEntry(instance);
        if (instance->window != nullptr) SendMessageW(instance->window, WM_SETREDRAW, 1, 0);
        return rc;
    }
    case webUpdate: {
        if (!CanEditRows(instance)) return -2;
        if (instance->Flag2(lxFlag2QueryMode)) return 0;
        char16_t* table = DescribeInstance(instance, u"lorvantine.table.updatetable");
        const bool none = table == nullptr || table[0] == u'?';
        if (table != nullptr) shPoolFree(instance->pool, table);
        if (none) return -2;
        const int rc = UpdateEntry(instance, 0, 0);
        // Success is reported as 1, whatever count or code the update gave.
        return rc < 0 ? rc : 1;
    }
    default: return -5;
    }
}

}  // namespace

int ApplyWebActionChecked(LXInstance* instance, const char16_t* action, const char16_t* context,
                          const WebServerTextCheck* check) {
    WebPostRules rules;
    if (check != nullptr) rules.check = *check;
    return ApplyWebActionRules(instance, action, context, &rules);
}

int ApplyWebActionRules(LXInstance* instance, const char16_t* action, const char16_t* context, WebPostRules* rules) {
    if (instance == nullptr) return -5;
    HTMLGenRuntime* rt = WebState(instance);
    if (rt == nullptr) return -5;
    // A value of -1 marks a page size not yet evaluated. It is evaluated with the web rendering
    // flag on, the earlier flag is put back, and the result is kept for later posts.
    if (rt->pageRows == -1) {
        const bool was = instance->Flag4(lxFlag4WebRendering);
        instance->SetFlag4(lxFlag4WebRendering, true);
        rt->pageRows = instance->htmlGen != nullptr ? EvalWebLong(instance, instance->htmlGen->pageSize, 0) : 0;
        instance->SetFlag4(lxFlag4WebRendering, was);
    }
    const std::u16string_view actionText = action != nullptr ? action : u"";
    const int keyword = FindWebKeyword(actionText);
    int result = 0;
    WebContextResult posted;
    // With a retrieve the posted context is ignored, row edits and page state included.
    if (keyword != webRetrieve && context != nullptr && context[0] != 0) {
        result = ApplyWebContextRules(instance, context, &posted, rules);
        if (result == 0) {
            rt->styleStamp = posted.styleStamp;
            rt->pageCounter = posted.pageCounter;
            rt->callbackRefreshRequest = posted.xsltFlag;
        }
    }
    // An empty action stops here: a post may carry just a context.
    if (!actionText.empty() && result == 0) {
        if (IsEventEnabled(instance, evWebAction)) {
            const std::u16string kept(actionText);
            char16_t* copy = SetEventText(instance, kept.c_str());
            SetEventArgs(instance, {reinterpret_cast<intptr_t>(copy)});
            // The owner can refuse the action by returning 1; the context applied above stays in
            // force.
            if (NotifyOwner(instance, evWebAction) == 1) result = -4;
        }
        if (result == 0) result = PerformAction(instance, keyword, rt, posted.postedRow, posted.sortString);
    }
    rt->regenerateRequest = 0;
    return int16_t(result);
}

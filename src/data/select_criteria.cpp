// The report's criteria spliced into its select text before a retrieve: the
// condition joins the text's own WHERE condition, the sort list takes the
// place of its ORDER BY list.
#include "data/select_criteria.h"

#include "data/criteria_dialog.h"
#include "data/criteria_value.h"
#include "data/db_context.h"
#include "data/entry.h"
#include "data/query_mode.h"
#include "data/select.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "platform/db/sqltext.h"
#include "platform/shr/text16.h"

namespace {

// The result is a view into the caller's text, not a copy, so it lasts only as long as that text
// does. Text that is all blanks comes back empty.
std::u16string_view TrimRight(std::u16string_view s) {
    while (!s.empty() && text16::IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::u16string_view Trim(std::u16string_view s) {
    s = TrimRight(s);
    while (!s.empty() && text16::IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

shTransaction* Transaction(LXInstance* instance) {
    DbRunState* run = instance->tableData != nullptr ? instance->tableData->dbRun : nullptr;
    if (run == nullptr) return nullptr;
    // The transaction in use goes before the one that is merely set. The result can be null here
    // too.
    return run->inUse != nullptr ? run->inUse : run->transaction;
}

// The text as SQL: a query form converted (unchanged when it does not convert:
// the retrieve reports that).
std::u16string AsSql(std::u16string_view select) {
    // The copy is needed because IsQueryForm reads up to a terminating zero, which a view need not
    // have.
    std::u16string text(select);
    if (!IsQueryForm(text.c_str())) return text;
    std::u16string sql;
    return shQVSelectToSql(nullptr, text, &sql) ? sql : text;
}

}  // namespace

// Cuts the text at the point where a WHERE clause ends or would belong and puts the condition
// there. With "z = 3", "select a from t where x = 1 or y = 2 order by a" becomes "select a from t
// where (x = 1 or y = 2) and z = 3 order by a". Without the parentheses the "and" would bind only
// to "y = 2". The condition itself goes in as it stands.
std::u16string SpliceWhereCondition(std::u16string_view sql, std::u16string_view condition) {
    long end = shSqlFindWhere(sql);
    // A negative position means nothing follows the clause, so the condition goes at the end of
    // the text.
    size_t stop = end < 0 ? sql.size() : size_t(end);
    std::u16string_view rest = Trim(sql.substr(stop));
    long where = shSqlFindOuter(sql, 0, {u"WHERE"});
    std::u16string out;
    // A WHERE at or beyond the cut is not the clause being extended; the text is then treated as
    // having none.
    if (where >= 0 && size_t(where) < stop) {
        size_t after = size_t(where) + 5;
        out.append(sql.substr(0, after));
        out += u" (";
        out.append(Trim(sql.substr(after, stop - after)));
        out += u") and ";
    } else {
        out.append(TrimRight(sql.substr(0, stop)));
        out += u" where ";
    }
    out.append(condition);
    if (!rest.empty()) {
        out += u' ';
        out.append(rest);
    }
    return out;
}

// With "b desc", "select a from t order by a limit 5" and "select a from t limit 5" both become
// "select a from t order by b desc limit 5".
std::u16string SpliceOrderList(std::u16string_view sql, std::u16string_view order) {
    static constexpr std::initializer_list<std::u16string_view> kAfterOrder = {
        u"LIMIT", u"OFFSET", u"FETCH", u"FOR", u"UNION", u"INTERSECT", u"EXCEPT"};
    long from = shSqlFindOuter(sql, 0, {u"FROM"});
    // Zero stands for no ORDER BY found; a real list cannot start there, since the search begins
    // at FROM.
    size_t listStart = 0;
    long orderAt = from < 0 ? -1 : shSqlFindOuter(sql, size_t(from), {u"ORDER"});
    if (orderAt >= 0) {
        long by = shSqlFindOuter(sql, size_t(orderAt) + 5, {u"BY"});
        // ORDER counts only when nothing but blanks separates it from BY.
        if (by >= 0 && Trim(sql.substr(size_t(orderAt) + 5, size_t(by) - size_t(orderAt) - 5)).empty()) {
            listStart = size_t(by) + 2;
        }
    }
    std::u16string out;
    long end;
    if (listStart > 0) {
        end = shSqlFindOuter(sql, listStart, kAfterOrder);
        out.append(sql.substr(0, listStart));
        out += u' ';
    } else {
        // UNION, INTERSECT and EXCEPT are left out of this search, so a new ORDER BY goes after
        // the whole combined select and not into its first part.
        end = from < 0 ? -1 : shSqlFindOuter(sql, size_t(from), {u"LIMIT", u"OFFSET", u"FETCH", u"FOR"});
        out.append(TrimRight(sql.substr(0, end < 0 ? sql.size() : size_t(end))));
        out += u" order by ";
    }
    out.append(Trim(order));
    if (end >= 0) {
        out += u' ';
        out.append(Trim(sql.substr(size_t(end))));
    }
    return out;
}

std::u16string AddWhereToSelect(LXInstance* instance, std::u16string_view select) {
    // Without criteria the text goes back as given, so a query form stays unconverted.
    if (!HasQueryAreaCriteria(instance)) return std::u16string(select);
    std::u16string sql = AsSql(select);
    CriteriaGrid grid;
    std::u16string condition;
    // A failure here gives the text without the criteria, unlike AddCriteriaForStatement, which
    // refuses.
    if (!QueryCriteriaGrid(instance, sql, &grid) || !BuildCriteriaWhereSql(Transaction(instance), grid, &condition)) {
        return sql;
    }
    return SpliceWhereCondition(sql, condition);
}

bool AddCriteriaForStatement(LXInstance* instance, shTransaction* t, std::u16string_view select,
                             std::u16string* out, std::vector<CriteriaValue>* values) {
    // Cleared before the first return, so a failed call leaves no values from an earlier
    // statement.
    if (values != nullptr) values->clear();
    // A mark of the select's own would take a value meant for another place.
    if (select.find(kCriteriaValueMark) != std::u16string_view::npos) return false;
    std::u16string sql = AsSql(select);
    CriteriaGrid grid;
    std::u16string condition;
    // No grid means no condition to add, and the sort list is still applied; only a condition that
    // cannot be written fails the call, with *out untouched.
    if (QueryCriteriaGrid(instance, sql, &grid)) {
        if (!BuildCriteriaWhereSql(t, grid, &condition, values)) return false;
        sql = SpliceWhereCondition(sql, condition);
    }
    *out = AddOrderByToSelect(instance, sql);
    return true;
}

std::u16string AddOrderByToSelect(LXInstance* instance, std::u16string_view select) {
    if (!HasQueryAreaCriteria(instance)) return std::u16string(select);
    std::u16string sql = AsSql(select);
    std::u16string order;
    // Without a sort list the text keeps its own ORDER BY.
    if (!QuerySortList(instance, sql, &order)) return sql;
    return SpliceOrderList(sql, order);
}

bool HasQueryCriteria(LXInstance* instance) {
    return HasQueryAreaCriteria(instance);
}

// The host's criteria callback takes the place of the dialog when it has
// registered one.
int PromptStatementCriteria(LXInstance* instance, std::u16string* statement) {
    LXCriteriaCallback callback = instance->criteriaCallback;
    if (callback == nullptr) return PromptStatementForCriteria(instance, statement);
    const char16_t* replacement = nullptr;
    int32_t answer = callback(instance, statement->c_str(), &replacement, instance->hostContext);
    // The host may have ended the report meanwhile.
    VerifyInstanceAlive(instance);
    // Zero or a negative answer ends the retrieve, and a replacement set along with it is ignored.
    if (answer < 1) return 0;
    // A replacement left null keeps the statement as it was.
    if (replacement != nullptr) *statement = replacement;
    return 1;
}

// Drop-down child reports come with the control window's edit styles.
void RetrieveDropDownChildren(LXInstance* instance) {
    CurrentReportWorkers().RetrieveDropDownChildren(instance);
}

// The query form turned into SQL, the statement tidier, the place of a
// missing WHERE clause and the FROM tables of a select.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/db/db_internal.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

using namespace lvdb;

namespace {

// A nesting limit for sub-selects, so that a hostile text cannot exhaust
// the stack.
constexpr int kMaxDepth = 32;

// Expects nothing of position, so digits count too. All characters from 0x80 up are word
// characters, which keeps names in other alphabets whole.
bool IsWordChar(char16_t c) { return c == u'_' || c == u'$' || text16::IsAlnum(c) || c >= 0x80; }

// The empty text is no number. Signs and decimal points fail as well, so only forms such as 12
// pass.
bool IsNumber(std::u16string_view v) {
    if (v.empty()) return false;
    for (char16_t c : v)
        if (!text16::IsDigit(c)) return false;
    return true;
}

// One attribute of a clause: NAME = value.
struct Attr {
    std::u16string name;  // upper case
    std::u16string value;
    bool nested = false;  // NEST = QVSELECT(...): value holds the SQL
};

// Attributes keep the order of the text. Repeated names are all stored, but Find stops at the
// first one, so a later duplicate has no effect on the SQL.
struct Clause {
    std::u16string keyword;  // upper case
    std::vector<Attr> attrs;

    const Attr* Find(std::u16string_view n) const {
        for (const Attr& a : attrs)
            if (a.name == n) return &a;
        return nullptr;
    }
    // A missing attribute and one written as "" both give the empty text. Use Find where the
    // difference matters, as Condition does for NEST.
    std::u16string Value(std::u16string_view n) const {
        const Attr* a = Find(n);
        return a != nullptr ? a->value : std::u16string();
    }
};

// A recursive-descent reader over s, with i as the one shared position. Each reading method skips
// leading blanks itself and leaves i just behind what it took. A false result from Select or
// Attributes ends the whole parse, so nothing is rolled back after one.
struct Parser {
    shTransaction* t = nullptr;
    std::u16string_view s;
    size_t i = 0;
    int depth = 0;
    std::u16string error;

    // Keeps the first message only. The innermost failure is reported first, so the more general
    // messages of the callers do not replace it. It returns false so that callers can write
    // "return Fail(...)".
    bool Fail(const char16_t* why) {
        if (error.empty()) error = why;
        return false;
    }
    void Blanks() {
        while (i < s.size() && text16::IsSpace(s[i])) ++i;
    }
    // The keyword at i (case-insensitive, whole word); consumed when found.
    bool Word(std::u16string_view w) {
        Blanks();
        if (i + w.size() > s.size()) return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (text16::ToUpper(s[i + k]) != w[k]) return false;
        // The next character matters only when w itself ends in a word character. DISTINCT is not
        // found in DISTINCTION, but is found in "DISTINCT(". The word passed in must be upper
        // case, since only the text is converted.
        if (i + w.size() < s.size() && IsWordChar(s[i + w.size()]) && IsWordChar(w.back())) return false;
        i += w.size();
        return true;
    }
    bool Char(char16_t c) {
        Blanks();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Reads a run of word characters in upper case, which is why clause and attribute names can be
    // compared directly. A leading digit is accepted, and the VERSION clause relies on that to
    // read its number.
    bool Name(std::u16string* out) {
        Blanks();
        out->clear();
        while (i < s.size() && IsWordChar(s[i])) out->push_back(text16::ToUpper(s[i++]));
        return !out->empty();
    }
    // A double-quoted value with ~ escapes, or a bare word.
    bool Value(std::u16string* out) {
        Blanks();
        out->clear();
        if (i < s.size() && s[i] == u'"') {
            ++i;
            while (i < s.size() && s[i] != u'"') {
                // The tilde is dropped and the character after it is taken literally, even a
                // quote: A~"B gives A"B, and ~~ gives a single tilde.
                if (s[i] == u'~' && i + 1 < s.size()) ++i;
                out->push_back(s[i++]);
            }
            if (i >= s.size()) return Fail(u"A query-form value is not closed.");
            ++i;
            return true;
        }
        while (i < s.size() && !text16::IsSpace(s[i]) && s[i] != u')' && s[i] != u'(' && s[i] != u'"')
            out->push_back(s[i++]);
        // A bare value must have at least one character, whereas a quoted one may be empty,
        // because the quoted branch returns before this test.
        return !out->empty() || Fail(u"A query-form attribute has no value.");
    }

    // Defined further down, after the helpers it needs. It and Attributes call each other: a
    // clause may hold a nested form through NEST, and that form has clauses of its own.
    bool Select(std::u16string* sql);

    // The attributes of a clause up to its ")".
    bool Attributes(Clause* c) {
        // Attributes follow one another with no separator but blanks. Since Char(u')') is tried
        // first, an empty clause such as DISTINCT() or ARG() style brackets gives no attributes
        // and no error.
        for (;;) {
            if (Char(u')')) return true;
            Attr a;
            if (!Name(&a.name)) return Fail(u"A query-form clause is not closed.");
            if (!Char(u'=')) return Fail(u"A query-form attribute has no \"=\".");
            if (a.name == u"NEST") {
                if (!Word(u"QVSELECT") || !Char(u'(')) return Fail(u"NEST expects a query form.");
                // The opening bracket is already consumed, as Select expects. Select takes the
                // matching one and any ORDER, ARG or UNION behind it, so the loop goes on with the
                // next attribute of the outer clause.
                if (!Select(&a.value)) return false;
                a.nested = true;
            } else if (!Value(&a.value)) {
                return false;
            }
            c->attrs.push_back(std::move(a));
        }
    }
};

std::u16string Trim(std::u16string_view v) {
    size_t b = 0, e = v.size();
    while (b < e && text16::IsSpace(v[b])) ++b;
    while (e > b && text16::IsSpace(v[e - 1])) --e;
    return std::u16string(v.substr(b, e - b));
}

// An expression text as it goes into the one line of SQL the form makes:
// without its comments (a line comment would swallow the rest of the
// statement, arguments included) and with single blanks.
std::u16string SqlText(std::u16string_view text) {
    std::u16string out;
    if (!shSqlPrepareText(text, &out)) out.clear();
    return out;
}

// A (qualified) name as quoted identifiers; other texts as SqlText.
bool NameOrText(shTransaction* t, std::u16string_view text, std::u16string* out) {
    // Expressions and parts longer than shSqlSplitName accepts come back as notAName and go in as
    // text. False means that the text was empty after tidying or that a part could not be quoted.
    shSqlName n;
    shSqlSplitName(text, &n);
    if (n.notAName) {
        *out = SqlText(text);
        return !out->empty();
    }
    out->clear();
    std::u16string q;
    // The order is that of the SQL. Parts that are absent are skipped, so T.C yields two quoted
    // names with one dot and C yields just one.
    for (const std::u16string* part : {&n.owner, &n.table, &n.column}) {
        if (part->empty()) continue;
        if (!shDbQuoteName(t, *part, &q)) return false;
        if (!out->empty()) out->push_back(u'.');
        *out += q;
    }
    return true;
}

// A plain identifier (table or alias) quoted; anything else fails.
bool Identifier(shTransaction* t, std::u16string_view text, std::u16string* out) {
    shSqlName n;
    shSqlSplitName(text, &n);
    // Two parts at most: a schema-qualified table such as S.T arrives with S in n.table and T in
    // n.column. A third part would fill n.owner and is refused.
    if (n.notAName || !n.owner.empty()) return false;
    std::u16string q;
    out->clear();
    if (!n.table.empty()) {
        if (!shDbQuoteName(t, n.table, &q)) return false;
        *out = q + u".";
    }
    if (!shDbQuoteName(t, n.column, &q)) return false;
    *out += q;
    return true;
}

// A condition item: EXP1 OP EXP2 [LOGIC], joined with single blanks.
std::u16string Condition(const Clause& c) {
    std::u16string out;
    // Each piece is tidied on its own and empty ones leave no blank behind. EXP1 = A, OP = "=",
    // EXP2 = 1 and LOGIC = AND give "A = 1 AND", ready for the next item to follow.
    auto add = [&](std::u16string v) {
        v = SqlText(v);
        if (v.empty()) return;
        if (!out.empty()) out.push_back(u' ');
        out += v;
    };
    add(c.Value(u"EXP1"));
    add(c.Value(u"OP"));
    const Attr* nest = c.Find(u"NEST");
    // A nested select takes the place of EXP2, which is then ignored. The brackets make it a
    // subquery operand.
    if (nest != nullptr) add(u"(" + nest->value + u")");
    else add(c.Value(u"EXP2"));
    add(c.Value(u"LOGIC"));
    return out;
}

// The operator of a JOIN is copied into the SQL as it stands, so only these comparison signs are
// let through. The caller trims it first, as the comparison is exact.
bool IsJoinOperator(std::u16string_view op) {
    for (std::u16string_view known : {u"=", u"<", u">", u"<=", u">=", u"<>", u"!="})
        if (op == known) return true;
    return false;
}

// The table part of a qualified column name ("" when there is none).
std::u16string TableOf(std::u16string_view column) {
    shSqlName n;
    shSqlSplitName(column, &n);
    return n.notAName ? std::u16string() : n.table;
}

// The body of one QVSELECT( ... ) up to its ")", then the ORDER and ARG
// clauses after it and further UNION arms.
bool Parser::Select(std::u16string* sql) {
    // The count goes down only on success, because a failure abandons the parse anyway. A UNION
    // arm is read while its predecessor is still open, so a chain of arms uses up depth too: the
    // 33rd select of a chain fails.
    if (++depth > kMaxDepth) return Fail(u"Query forms are nested too deeply.");
    bool distinct = false;
    std::vector<Clause> clauses;
    // First pass: the clauses are only collected, up to the closing bracket. DISTINCT and VERSION
    // are dealt with here and may stand anywhere among them.
    for (;;) {
        if (Char(u')')) break;
        if (Word(u"DISTINCT")) {
            distinct = true;
            continue;
        }
        Clause c;
        if (!Name(&c.keyword)) return Fail(u"A query form is not closed.");
        if (!Char(u'(')) return Fail(u"A query-form clause has no \"(\".");
        if (c.keyword == u"VERSION") {
            std::u16string number;
            if (!Name(&number) || !IsNumber(number) || !Char(u')')) return Fail(u"VERSION expects a number.");
            continue;
        }
        if (!Attributes(&c)) return false;
        clauses.push_back(std::move(c));
    }
    // Second pass: each clause goes into the list of its SQL part, so the clauses of a form need
    // not follow SQL order. Here outer holds the WHERE items, while outerTables and
    // outerConditions run in parallel and hold the outer joins.
    std::vector<std::u16string> columns, tables, aliases, conditions, groups, having, outer;
    std::vector<std::u16string> outerTables, outerConditions;
    for (const Clause& c : clauses) {
        std::u16string q;
        const std::u16string& k = c.keyword;
        if (k == u"VERSION") continue;
        if (k == u"TABLE") {
            if (!Identifier(t, c.Value(u"NAME"), &q)) return Fail(u"TABLE needs a table name.");
            std::u16string alias = c.Value(u"ALIAS");
            std::u16string qa;
            if (!alias.empty() && !Identifier(t, alias, &qa)) return Fail(u"A table alias is not a name.");
            tables.push_back(alias.empty() ? q : q + u" " + qa);
            // The name by which JOIN clauses refer to this table, in upper case for comparison;
            // aliases runs parallel to tables. Without an alias a dummy column is appended so that
            // TableOf returns the last part of the name: S.T becomes S.T.x, which gives T.
            aliases.push_back(text16::ToUpper(alias.empty() ? TableOf(c.Value(u"NAME") + u".x") : alias));
        } else if (k == u"COLUMN" || k == u"COMPUTE") {
            std::u16string name = c.Value(u"NAME");
            // COLUMN is quoted when it is a plain name, whereas COMPUTE is always taken as an
            // expression, even if it looks like a name.
            if (k == u"COLUMN" ? !NameOrText(t, name, &q) : (q = SqlText(name)).empty())
                return Fail(u"COLUMN and COMPUTE need a name.");
            std::u16string alias = c.Value(u"ALIAS");
            if (!alias.empty()) {
                std::u16string qa;
                if (!Identifier(t, alias, &qa)) return Fail(u"A column alias is not a name.");
                q += u" AS " + qa;
            }
            columns.push_back(q);
        } else if (k == u"JOIN") {
            std::u16string left, right, op = Trim(c.Value(u"OP"));
            if (!NameOrText(t, c.Value(u"LEFT"), &left) || !NameOrText(t, c.Value(u"RIGHT"), &right) ||
                !IsJoinOperator(op))
                return Fail(u"JOIN needs LEFT, OP and RIGHT.");
            std::u16string cond = left + u" " + op + u" " + right;
            std::u16string o = text16::ToUpper(Trim(c.Value(u"OUTER")));
            if (o == u"YES") {
                // The table on the RIGHT side is the optional one. Its condition must go into the
                // ON of that table; in WHERE it would discard the rows that have no match.
                outerTables.push_back(text16::ToUpper(TableOf(c.Value(u"RIGHT"))));
                outerConditions.push_back(cond);
            } else {
                conditions.push_back(cond);
            }
        } else if (k == u"WHERE") {
            std::u16string cond = Condition(c);
            if (!cond.empty()) outer.push_back(cond);
        } else if (k == u"GROUP") {
            if (!NameOrText(t, c.Value(u"NAME"), &q)) return Fail(u"GROUP needs a name.");
            groups.push_back(q);
        } else if (k == u"HAVING") {
            std::u16string cond = Condition(c);
            if (!cond.empty()) having.push_back(cond);
        } else {
            return Fail(u"A query form holds an unknown clause.");
        }
    }
    if (tables.empty()) return Fail(u"A query form names no table.");
    if (columns.empty()) return Fail(u"A query form selects no column.");
    std::u16string out = distinct ? u"SELECT DISTINCT " : u"SELECT ";
    for (size_t n = 0; n < columns.size(); ++n) out += (n ? u", " : u"") + columns[n];
    out += u" FROM ";
    for (size_t n = 0; n < tables.size(); ++n) {
        std::u16string on;
        // Every outer condition for the same table is gathered into one ON, joined with AND. The
        // first table has no join before it to carry an ON, hence n > 0.
        for (size_t j = 0; j < outerTables.size(); ++j)
            if (n > 0 && outerTables[j] == aliases[n]) on += (on.empty() ? u"" : u" AND ") + outerConditions[j];
        if (n == 0) out += tables[n];
        else if (!on.empty()) out += u" LEFT OUTER JOIN " + tables[n] + u" ON " + on;
        else out += u", " + tables[n];
    }
    // An outer condition whose table was not found above has not been written anywhere. Failing
    // here keeps it from vanishing silently; the search starts at 1 because the first table cannot
    // take an ON.
    for (size_t j = 0; j < outerTables.size(); ++j) {
        bool placed = false;
        for (size_t n = 1; n < aliases.size(); ++n) placed = placed || aliases[n] == outerTables[j];
        if (!placed) return Fail(u"An outer JOIN names a table the query form does not list.");
    }
    if (!conditions.empty() || !outer.empty()) {
        out += u" WHERE ";
        std::u16string all;
        for (const std::u16string& c : conditions) all += (all.empty() ? u"" : u" AND ") + c;
        // WHERE items bring their own AND or OR in LOGIC, so blanks are enough between them. Next
        // to join conditions they need brackets: J AND X = 1 OR Y = 2 would let rows through that
        // do not satisfy J, while J AND (X = 1 OR Y = 2) does not.
        if (!outer.empty()) {
            std::u16string w;
            for (const std::u16string& c : outer) w += (w.empty() ? u"" : u" ") + c;
            all += conditions.empty() ? w : u" AND (" + w + u")";
        }
        out += all;
    }
    if (!groups.empty()) {
        out += u" GROUP BY ";
        for (size_t n = 0; n < groups.size(); ++n) out += (n ? u", " : u"") + groups[n];
    }
    if (!having.empty()) {
        out += u" HAVING ";
        for (size_t n = 0; n < having.size(); ++n) out += (n ? u" " : u"") + having[n];
    }
    // After the body: ORDER and ARG clauses, then UNION arms.
    std::vector<std::u16string> order;
    for (;;) {
        // Word skips blanks even when it finds nothing, so the position is kept and restored when
        // no further clause follows.
        size_t mark = i;
        if (Word(u"ORDER")) {
            Clause c;
            if (!Char(u'(') || !Attributes(&c)) return Fail(u"ORDER is not a clause.");
            std::u16string name = Trim(c.Value(u"NAME")), q;
            // A number is a column position and must stay unquoted, otherwise it would become a
            // name.
            if (IsNumber(name)) q = name;
            else if (!NameOrText(t, name, &q)) return Fail(u"ORDER needs a name.");
            std::u16string asc = text16::ToUpper(Trim(c.Value(u"ASC")));
            // Only ASC = NO sorts downwards; a missing or different value sorts upwards.
            order.push_back(q + (asc == u"NO" ? u" DESC" : u" ASC"));
            continue;
        }
        if (Word(u"ARG")) {
            Clause c;
            if (!Char(u'(') || !Attributes(&c)) return Fail(u"ARG is not a clause.");
            // An ARG clause is checked for its form and then dropped. A placeholder in it is
            // noticed later, when shQVSelectToSql compares the counts.
            continue;
        }
        if (Word(u"UNION")) {
            bool all = Word(u"ALL");
            if (!Word(u"QVSELECT") || !Char(u'(')) return Fail(u"UNION expects a query form.");
            std::u16string arm;
            // The arm also reads the arms and ORDER clauses behind it, so the loop normally finds
            // nothing more afterwards. An ORDER placed before UNION is held in order and written
            // after the arms, where SQL requires it.
            if (!Select(&arm)) return false;
            out += all ? u" UNION ALL " : u" UNION ";
            out += arm;
            continue;
        }
        i = mark;
        break;
    }
    if (!order.empty()) {
        out += u" ORDER BY ";
        for (size_t n = 0; n < order.size(); ++n) out += (n ? u", " : u"") + order[n];
    }
    *sql = std::move(out);
    --depth;
    return true;
}

// w must be upper case. Word characters on either side rule a match out, so FROM is not found in
// FROM_DATE or in VALID_FROM.
bool StartsWithWord(std::u16string_view s, size_t i, std::u16string_view w) {
    if (i + w.size() > s.size()) return false;
    if (i > 0 && IsWordChar(s[i - 1])) return false;
    for (size_t k = 0; k < w.size(); ++k)
        if (text16::ToUpper(s[i + k]) != w[k]) return false;
    return i + w.size() >= s.size() || !IsWordChar(s[i + w.size()]);
}

// Offset of the first outer-level keyword of the list at or after from; -1.
long FindOuter(std::u16string_view s, size_t from, std::initializer_list<std::u16string_view> words) {
    // The scan starts at 0 even when from is larger, because bracket depth and quoting at from are
    // known only from the text before it. At each offset all words are tried, so the earliest
    // match wins and not the first word of the list.
    size_t depth = 0;
    for (size_t i = 0; i < s.size();) {
        if (size_t q = SqlQuotedLength(s, i)) {
            i += q;
            continue;
        }
        char16_t c = s[i];
        if (c == u'(') ++depth;
        else if (c == u')' && depth > 0) --depth;
        else if (depth == 0 && i >= from)
            for (std::u16string_view w : words)
                if (StartsWithWord(s, i, w)) return long(i);
        ++i;
    }
    return -1;
}

}  // namespace

// Writes *out only on success and leaves it empty otherwise. With a null t the return value is the
// only sign of failure; with a transaction the first parser message is recorded as a usage error.
bool shQVSelectToSql(shTransaction* t, std::u16string_view text, std::u16string* out) {
    out->clear();
    if (t != nullptr) Begin(t);
    Parser p;
    p.t = t;
    p.s = text;
    std::u16string sql;
    bool ok = p.Word(u"QVSELECT") && p.Char(u'(');
    if (!ok) p.Fail(u"The text is no query form.");
    ok = ok && p.Select(&sql);
    if (ok) {
        p.Blanks();
        // Select stops at the first thing it does not know, so any rest has to be refused here
        // rather than silently ignored.
        if (p.i != text.size()) ok = p.Fail(u"The query form is followed by other text.");
    }
    // Every argument placeholder must reach the SQL, in order: one dropped
    // with an attribute that writes nothing (ARG, an unknown name) would
    // leave the later arguments bound one place off.
    if (ok && std::count(text.begin(), text.end(), char16_t(1)) != std::count(sql.begin(), sql.end(), char16_t(1))) {
        ok = p.Fail(u"An argument of the query form stands where no SQL is written.");
    }
    if (!ok) {
        if (t != nullptr) Fail(t, shDbErrUsage, p.error.empty() ? u"The query form is not valid." : p.error);
        return false;
    }
    *out = std::move(sql);
    return true;
}

// The text is read after *out has been cleared, so it must not be a view of *out. False means that
// nothing but blanks, comments and semicolons was there.
bool shSqlPrepareText(std::u16string_view text, std::u16string* out) {
    out->clear();
    out->reserve(text.size());
    bool blank = false;
    for (size_t i = 0; i < text.size();) {
        size_t q = SqlQuotedLength(text, i);
        // SqlQuotedLength covers comments as well as quoted texts, and the first character tells
        // them apart. A lone minus or slash has length 0 and is copied as an operator.
        bool comment = q != 0 && (text[i] == u'-' || text[i] == u'/');
        if (comment || text16::IsSpace(text[i])) {
            blank = true;
            i += comment ? q : 1;
            continue;
        }
        if (blank && !out->empty()) out->push_back(u' ');
        blank = false;
        if (q != 0) {
            out->append(text.substr(i, q));
            i += q;
        } else {
            out->push_back(text[i++]);
        }
    }
    // Strips repeated terminators and the blanks between them: "SELECT 1 ; ;" ends as "SELECT 1".
    while (!out->empty() && out->back() == u';') {
        out->pop_back();
        while (!out->empty() && out->back() == u' ') out->pop_back();
    }
    return !out->empty();
}

long shSqlFindOuter(std::u16string_view text, size_t from, std::initializer_list<std::u16string_view> words) {
    return FindOuter(text, from, words);
}

// Returns the offset before which a WHERE has to be inserted: 16 for "SELECT A FROM T ORDER BY A".
// The result -1 covers both a text without FROM and one where nothing follows the tables. An
// existing WHERE is not looked for, so the caller must know that there is none.
long shSqlFindWhere(std::u16string_view text) {
    long from = FindOuter(text, 0, {u"FROM"});
    if (from < 0) return -1;
    return FindOuter(text, size_t(from) + 4,
                     {u"GROUP", u"HAVING", u"WINDOW", u"ORDER", u"LIMIT", u"UNION", u"INTERSECT", u"EXCEPT"});
}

// Lists the tables of the first outer FROM without asking the database. The result lives in the
// pool of t and is released with shDbDescribeFree; null means failure. A FROM that holds only
// sub-selects still gives a description, with no tables.
shDbDescription* shDbDescribe(shTransaction* t, const char16_t* text) {
    if (t == nullptr || text == nullptr) return nullptr;
    Begin(t);
    std::u16string_view s(text);
    long from = FindOuter(s, 0, {u"FROM"});
    if (from < 0) {
        Fail(t, shDbErrUsage, u"The statement has no FROM clause.");
        return nullptr;
    }
    long end = FindOuter(s, size_t(from) + 4,
                         {u"WHERE", u"GROUP", u"HAVING", u"WINDOW", u"ORDER", u"LIMIT", u"UNION", u"INTERSECT",
                          u"EXCEPT"});
    // Offsets are relative to the whole statement, so the four letters of FROM come off the
    // length. With FROM at 9 and ORDER at 16 the list starts at 13 and has 3 characters.
    std::u16string_view list = s.substr(size_t(from) + 4, end < 0 ? std::u16string_view::npos : size_t(end - from - 4));
    // Each FROM item starts the text, follows a "," or a JOIN at the outer
    // level; a "(" item is a sub-select or a parenthesised join: no table.
    std::vector<std::u16string> names;
    std::vector<std::u16string> owners;  // the schema part of a qualified name
    size_t i = 0;
    bool expectItem = true;
    size_t depth = 0;
    while (i < list.size()) {
        if (text16::IsSpace(list[i])) {
            ++i;
            continue;
        }
        if (expectItem && depth == 0) {
            expectItem = false;
            // The bracket is not consumed: the next round sees it with expectItem off and counts
            // it in depth.
            if (list[i] == u'(') continue;
            // The name: parts and dots up to a blank, "," or "(".
            size_t b = i;
            while (i < list.size()) {
                if (size_t q = SqlQuotedLength(list, i)) {
                    i += q;
                    continue;
                }
                if (text16::IsSpace(list[i]) || list[i] == u',' || list[i] == u'(') break;
                ++i;
            }
            shSqlName n;
            shSqlSplitName(list.substr(b, i - b), &n);
            if (!n.notAName) {
                // shSqlSplitName fills from the right, so for a table name the column field holds
                // the table and the table field its schema.
                names.push_back(n.column);
                owners.push_back(n.table);
            }
            continue;
        }
        if (size_t q = SqlQuotedLength(list, i)) {
            i += q;
            continue;
        }
        char16_t c = list[i];
        if (c == u'(') ++depth;
        else if (c == u')' && depth > 0) --depth;
        else if (depth == 0 && c == u',') expectItem = true;
        else if (depth == 0 && StartsWithWord(list, i, u"JOIN")) {
            expectItem = true;
            i += 4;
            continue;
        }
        ++i;
    }
    // The zeroed memory matters: on a later failure shDbDescribeFree can run on the half-built
    // description, as unset arrays are null and tableCount is 0.
    auto* d = static_cast<shDbDescription*>(shPoolAllocZero(t->pool, sizeof(shDbDescription), t->owner));
    if (d == nullptr) {
        Fail(t, shDbErrMemory, u"Out of memory.");
        return nullptr;
    }
    d->resultSet = 1;
    if (!names.empty()) {
        d->tables = static_cast<char16_t**>(shPoolAllocZero(t->pool, sizeof(char16_t*) * names.size(), t->owner));
        if (d->tables == nullptr) {
            shPoolFree(t->pool, d);
            Fail(t, shDbErrMemory, u"Out of memory.");
            return nullptr;
        }
        d->owners = static_cast<char16_t**>(shPoolAllocZero(t->pool, sizeof(char16_t*) * names.size(), t->owner));
        if (d->owners == nullptr) {
            shDbDescribeFree(t, d);
            Fail(t, shDbErrMemory, u"Out of memory.");
            return nullptr;
        }
        for (size_t k = 0; k < names.size(); ++k) {
            char16_t* copy = shPoolStrDup(t->pool, names[k], t->owner);
            char16_t* owner = shPoolStrDup(t->pool, owners[k], t->owner);
            // A pair not yet stored is unknown to shDbDescribeFree, so whichever copy succeeded is
            // freed here first.
            if (copy == nullptr || owner == nullptr) {
                if (copy != nullptr) shPoolFree(t->pool, copy);
                if (owner != nullptr) shPoolFree(t->pool, owner);
                shDbDescribeFree(t, d);
                Fail(t, shDbErrMemory, u"Out of memory.");
                return nullptr;
            }
            // Both arrays share one index, and tableCount rises only once both entries are set. It
            // therefore covers complete pairs at any moment.
            d->owners[d->tableCount] = owner;
            d->tables[d->tableCount++] = copy;
        }
    }
    return d;
}

// Needs the transaction whose pool the description came from. The strings go first, then the
// arrays, then the structure that points to them.
void shDbDescribeFree(shTransaction* t, shDbDescription* description) {
    if (t == nullptr || description == nullptr) return;
    for (int32_t n = 0; n < description->tableCount; ++n) {
        shPoolFree(t->pool, description->tables[n]);
        if (description->owners != nullptr) shPoolFree(t->pool, description->owners[n]);
    }
    if (description->tables != nullptr) shPoolFree(t->pool, description->tables);
    if (description->owners != nullptr) shPoolFree(t->pool, description->owners);
    shPoolFree(t->pool, description);
}

// Cuts the n-th column, counted from 1, out of the form text itself; the result is again a query
// form, not SQL. On refusal *out is empty.
bool shQVSelectWithoutColumn(std::u16string_view text, int n, std::u16string* out) {
    out->clear();
    Parser p;
    p.s = text;
    if (n < 1 || !p.Word(u"QVSELECT") || !p.Char(u'(')) return false;
    // The spans of the first select's COLUMN and COMPUTE clauses.
    std::vector<std::pair<size_t, size_t>> columns;
    for (;;) {
        p.Blanks();
        // Blanks are skipped beforehand so that the span begins at the keyword itself, and p.i
        // after Attributes is just past the closing bracket.
        size_t start = p.i;
        if (p.Char(u')')) break;
        if (p.Word(u"DISTINCT")) continue;
        Clause c;
        if (!p.Name(&c.keyword) || !p.Char(u'(')) return false;
        if (c.keyword == u"VERSION") {
            std::u16string number;
            if (!p.Name(&number) || !p.Char(u')')) return false;
            continue;
        }
        if (!p.Attributes(&c)) return false;
        if (c.keyword == u"COLUMN" || c.keyword == u"COMPUTE") columns.emplace_back(start, p.i);
    }
    // At least two columns are required, because a form left without any would be refused by
    // Select.
    if (size_t(n) > columns.size() || columns.size() < 2) return false;
    // Another arm (UNION) would need its column taken out as well.
    if (text16::ToUpper(text.substr(p.i)).find(u"UNION") != std::u16string::npos) return false;
    auto [begin, end] = columns[size_t(n) - 1];
    // An argument placeholder in the clause would leave the later ones one place off.
    if (text.substr(begin, end - begin).find(char16_t(1)) != std::u16string_view::npos) return false;
    while (end < text.size() && text16::IsSpace(text[end])) ++end;
    *out = std::u16string(text.substr(0, begin));
    *out += text.substr(end);
    return true;
}

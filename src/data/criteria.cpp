// Criteria cells: parsing a cell's text into operator, connector and value
// tokens, and building the SQL condition and sort list from the cells.
#include "data/criteria.h"

#include <cmath>
#include <cstdlib>

#include "data/criteria_value.h"

#include "platform/db/sqltext.h"
#include "platform/shr/datetime.h"
#include "platform/shr/lexer.h"
#include "platform/shr/text16.h"

namespace {

// A lexer over one cell's text, released on every way out.
class CellLexer {
public:
    // Creation can fail, so ok() must be asked before a token is taken; both users of the class do
    // so.
    CellLexer(shPool* pool, std::u16string_view text) : pool_(pool), lexer_(shLexerCreate(pool, nullptr, text)) {}
    ~CellLexer() {
        if (lexer_) shLexerDestroy(lexer_);
    }
    // A copy would destroy the same lexer twice.
    CellLexer(const CellLexer&) = delete;
    CellLexer& operator=(const CellLexer&) = delete;
    bool ok() const { return lexer_ != nullptr; }

    // The next token's text and type, consumed.
    int Take(std::u16string* text) {
        int type = shTokEnd;
        shToken* token = shLexerTakeAny(lexer_, &type);
        // The text is copied out before the token is released, so callers never hold a pointer
        // into the token.
        text->assign(token ? shTokenText(token) : u"");
        Drop(token);
        return type;
    }
    // The next token's type and text without consuming it.
    int Peek(std::u16string* text) {
        int type = shTokEnd;
        shToken* token = shLexerTakeAny(lexer_, &type);
        text->assign(token ? shTokenText(token) : u"");
        // A token pushed back belongs to the lexer again; only one it did not accept is released
        // here.
        if (token && !shLexerPushBack(lexer_, token)) Drop(token);
        return type;
    }
    // The text from the next token to the end, unchanged.
    std::u16string Rest() {
        shToken* token = shLexerTakeRest(lexer_);
        std::u16string text = token ? shTokenText(token) : u"";
        Drop(token);
        return text;
    }
    bool AtEnd() { return shLexerNextType(lexer_) == shTokEnd; }

private:
    void Drop(shToken* token) { shTokenRelease(pool_, token); }
    shPool* pool_;
    shLexer* lexer_;
};

bool IsNumberType(int type) { return type == shTokInteger || type == shTokReal || type == shTokDecimal; }

// A number token's text as SQL reads it: the "d" of a decimal dropped.
std::u16string NumberText(int type, std::u16string text) {
    // pop_back on an empty string is undefined, hence the test.
    if (type == shTokDecimal && !text.empty()) text.pop_back();
    return text;
}

// An optionally signed number; false (nothing usable) otherwise.
bool TakeSignedNumber(CellLexer& lx, std::u16string* out) {
    // "-7" gives "-7" and "+7" gives "7". The sign is consumed even when no number follows, so
    // after false the lexer has moved on and the callers give up the whole cell.
    std::u16string text;
    int type = lx.Peek(&text);
    std::u16string sign;
    if (type == shTokPunct && (text == u"-" || text == u"+")) {
        lx.Take(&text);
        if (text == u"-") sign = u"-";
        type = lx.Peek(&text);
    }
    if (!IsNumberType(type)) return false;
    lx.Take(&text);
    *out = sign + NumberText(type, text);
    return true;
}

// Turns one criterion into tokens appended to the cell as they are read. A form that fails halfway
// leaves its tokens behind, and ParseCriteriaCell cuts the cell back to its former size. The lexer
// and the cell are only referred to and must outlive the parser.
class CellParser {
public:
    CellParser(shPool* pool, CellLexer& lx, CriteriaClass cls, CriteriaCell* cell)
        : pool_(pool), lx_(lx), cls_(cls), cell_(cell) {}

    void Add(uint8_t kind, std::u16string text, uint8_t extra = 0) {
        CriteriaToken token;
        token.kind = kind;
        token.text = std::move(text);
        token.extra = extra;
        cell_->push_back(std::move(token));
    }

    // Only peeks, so the colon is still the next token for ParentReference.
    bool IsParentReference() {
        std::u16string colon;
        return lx_.Peek(&colon) == shTokPunct && colon == u":";
    }

    // ":name" and the end of the text: a nested child's reference to its
    // parent row's column (any class).
    bool ParentReference() {
        std::u16string colon;
        if (lx_.Peek(&colon) != shTokPunct || colon != u":") return false;
        // The colon was only peeked at, so rest begins with it and the prefix can be removed
        // without a length check.
        std::u16string rest = lx_.Rest();
        std::u16string_view name(rest);
        name.remove_prefix(1);
        while (!name.empty() && text16::IsSpace(name.back())) name.remove_suffix(1);
        bool word = !name.empty();
        for (char16_t c : name)
            if (!(text16::IsAlnum(c) || c == u'_' || c == u'$' || c == u'#')) word = false;
        // An empty name or one with other characters is no reference: ":a b" in a text column
        // becomes the plain value ":a b", colon included.
        if (!word) {
            // Any other text after ":" is a plain value where text is one.
            if (cls_ == criteriaNumeric) return false;
            Add(criteriaValue, rest);
            return true;
        }
        // The colon stays in the text and trailing spaces go, so ":dept " is stored as ":dept".
        // The extra mark is what makes BuildCriteriaWhereSql ask for the parent's value.
        Add(criteriaValue, u":" + std::u16string(name), criteriaParentValue);
        return true;
    }

    // A value read by the column's class; it must end the text.
    bool Value() {
        if (IsParentReference()) return ParentReference();
        if (cls_ == criteriaNumeric) {
            // Only a number: a word, a sub-select or anything after the
            // number would otherwise reach the statement unquoted.
            std::u16string number;
            if (!TakeSignedNumber(lx_, &number) || !lx_.AtEnd()) return false;
            Add(criteriaValue, number);
            return true;
        }
        // Outside numeric columns the rest is taken whole, so unquoted text may hold several
        // words: new york is one value, while 'new york' loses its quotes.
        std::u16string rest = lx_.Rest();
        std::u16string contents;
        // A string literal that ends the text gives its contents.
        Add(criteriaValue, OnlyOneString(rest, &contents) ? contents : rest);
        return true;
    }

    // An "in" list: "(" items separated by "," ")" and the end of the text.
    bool List() {
        std::u16string text;
        if (lx_.Take(&text) != shTokOpen) return false;
        CriteriaToken token;
        token.kind = criteriaValue;
        token.text = u"(";
        for (;;) {
            std::u16string item;
            std::u16string shown;
            if (cls_ == criteriaNumeric) {
                if (!TakeSignedNumber(lx_, &item)) return false;
                shown = item;
            } else {
                // An unquoted item can be one word only; a second word is neither a comma nor the
                // closing bracket and fails the test below.
                int type = lx_.Take(&item);
                if (type != shTokWord && type != shTokString) return false;
                if (!shSqlStringLiteral(item, &shown)) return false;
            }
            // Tested before the item is added, so the first item gets no comma in front.
            if (!token.items.empty()) token.text += u',';
            token.text += shown;
            token.items.push_back(item);
            int type = lx_.Take(&text);
            if (type == shTokClose) break;
            if (type != shTokPunct || text != u",") return false;
        }
        if (!lx_.AtEnd()) return false;
        token.text += u')';
        // The token is added only when the list is complete and nothing follows it.
        cell_->push_back(std::move(token));
        return true;
    }

    // The forms that start with the word w (still the next token).
    bool FromWord(const std::u16string& w) {
        // The word is still unread here. Each keyword branch takes it first, while the last branch
        // leaves it in place so that Rest() returns it as part of the value.
        std::u16string text;
        if (text16::EqualNoCase(w, u"like")) {
            lx_.Take(&text);
            Add(criteriaOperator, w);
            return Value();
        }
        if (text16::EqualNoCase(w, u"in")) {
            lx_.Take(&text);
            Add(criteriaOperator, w);
            return List();
        }
        if (text16::EqualNoCase(w, u"not")) {
            lx_.Take(&text);
            std::u16string next;
            // Only peeked at, because a word other than "like" belongs to the value: "not red" in
            // a text column becomes "=" with the value "not red".
            if (lx_.Peek(&next) == shTokWord && text16::EqualNoCase(next, u"like")) {
                lx_.Take(&next);
                Add(criteriaOperator, u"not like");
                return Value();
            }
            if (cls_ == criteriaNumeric) return false;
            Add(criteriaOperator, u"=", 1);
            Add(criteriaValue, u"not " + lx_.Rest());
            return true;
        }
        if (cls_ == criteriaNumeric) return false;
        // An extra of 1 on an operator token marks an "=" that the cell did not spell out.
        Add(criteriaOperator, u"=", 1);
        Add(criteriaValue, lx_.Rest());
        return true;
    }

    // The forms that do not start with a word.
    bool FromPunctuation() {
        static const char16_t* const kOperators[] = {u"<", u"<=", u"<>", u"=", u">", u">="};
        std::u16string text;
        int type = lx_.Peek(&text);
        if (type == shTokPunct) {
            // The whole token is compared, so "<=" is not mistaken for "<" although that stands
            // first in the table.
            for (const char16_t* op : kOperators) {
                if (text == op) {
                    lx_.Take(&text);
                    Add(criteriaOperator, text);
                    return Value();
                }
            }
            if (text == u":") {
                Add(criteriaOperator, u"=", 1);
                return IsParentReference() && ParentReference();
            }
            // A sign may begin a number and goes on to the implied "=" below: "-5" is read as "="
            // and "-5". Other punctuation cannot start a criterion.
            if (text != u"-" && text != u"+") return false;
        } else if (type == shTokOpen || type == shTokClose || type == shTokPeriod) {
            return false;
        }
        Add(criteriaOperator, u"=", 1);
        return Value();
    }

private:
    // True when rest is one string literal and nothing else; *contents its text.
    bool OnlyOneString(const std::u16string& rest, std::u16string* contents) {
        // A second lexer is needed because Rest() has already consumed this text from the cell's
        // own lexer.
        CellLexer one(pool_, rest);
        if (!one.ok()) return false;
        std::u16string text;
        if (one.Take(&text) != shTokString || !one.AtEnd()) return false;
        *contents = text;
        return true;
    }

    shPool* pool_;
    CellLexer& lx_;
    CriteriaClass cls_;
    CriteriaCell* cell_;
};

// An empty text counts as blank too.
bool IsBlank(std::u16string_view text) {
    for (char16_t c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    }
    return true;
}

}  // namespace

// Takes the data type codes that GetReportedColumnType answers: 12 is numeric and 4 date-like,
// while 1 and codes without a case of their own, such as -5, are treated as text.
CriteriaClass CriteriaClassOf(int dataType) {
    switch (dataType) {
    case 2: case 10: case 11: case 12: case 13: return criteriaNumeric;
    case 3: case 4: case 5: return criteriaDateLike;
    default: return criteriaString;
    }
}

// Appends the criterion's tokens to the cell and returns 0, or 1 when something was refused. A
// blank text is no criterion: it returns 0 and adds nothing.
int ParseCriteriaCell(shPool* pool, std::u16string_view text, CriteriaClass cls, bool hasPrevious,
                      CriteriaCell* cell) {
    if (IsBlank(text)) return 0;
    CellLexer lx(pool, text);
    if (!lx.ok()) return 1;
    // The cell may already hold tokens, so the size is kept in order to undo only what this call
    // adds.
    size_t start = cell->size();
    CellParser parser(pool, lx, cls, cell);
    int result = 0;
    std::u16string w;
    if (lx.Peek(&w) == shTokWord && (text16::EqualNoCase(w, u"and") || text16::EqualNoCase(w, u"or"))) {
        lx.Take(&w);
        // A leading "and" or "or" is kept only when there is an earlier criterion to join.
        if (hasPrevious) {
            parser.Add(criteriaConnector, w);
        } else {
            // The connector is dropped and reported with 1, but the criterion after it is still
            // parsed and its tokens stay in the cell.
            result = 1;
        }
    }
    // Peeks again, as a connector may have been taken since the first look.
    bool valid = lx.Peek(&w) == shTokWord ? parser.FromWord(w) : parser.FromPunctuation();
    if (!valid) {
        cell->resize(start);
        return 1;
    }
    return result;
}

// Puts a tilde before each double quote and each tilde: a"b~ becomes a~"b~~. Escaping the tilde as
// well keeps one from the text apart from one added here.
std::u16string EscapeSyntaxQuotes(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'"' || c == u'~') out.push_back(u'~');
        out.push_back(c);
    }
    return out;
}

namespace {

// Code 4 is a date and 5 a time; anything else, in practice 3, is read as a date-time.
int DateKindOf(int dataType) {
    return dataType == 4 ? shDateKindDate : dataType == 5 ? shDateKindTime : shDateKindDateTime;
}

// A date-like value of the column's kind; false when it reads as no date,
// time or date-time of that kind.
bool ParseDateValue(const std::u16string& text, int dataType, shDateTime* d) {
    *d = shDateTime{};
    int kind = DateKindOf(dataType);
    // Both calls answer 0 for success; the second is tried only when the first cannot read the
    // text.
    return shParseDateTime(d, text.c_str(), kind) == 0 || shCheckDateTime(d, text.c_str(), kind, 1) == 0;
}

// Writes one value: its SQL literal, or (with values) a mark in its place
// and the value for binding. The literal is made either way, so that a
// value is refused alike whether it is bound or written.
class ValueWriter {
public:
    // A null values selects written literals; otherwise the values are collected for binding.
    ValueWriter(shTransaction* t, std::vector<CriteriaValue>* values) : t_(t), values_(values) {}

    bool Number(const std::u16string& text, std::u16string* out) {
        std::u16string piece;
        // The later steps work on this literal, not on the raw text.
        if (!shDecimalLiteral(t_, text, &piece)) return false;
        if (values_ == nullptr) return *out += piece, true;
        CriteriaValue v;
        v.type = argDecimal;
        if (shDecimalFromText(&v.decimal, piece.c_str()) != shDecimalOk) {
            // Beyond a decimal's range: as a double, when one holds it.
            v.type = argNumber;
            std::string utf8 = text16::ToUtf8(piece);
            char* end = nullptr;
            v.number = std::strtod(utf8.c_str(), &end);
            // The whole text must have been read and the result be finite: 1e400 overflows to
            // infinity and is refused.
            if (end == nullptr || *end != 0 || !std::isfinite(v.number)) return false;
        }
        return Mark(std::move(v), out);
    }
    bool Text(const std::u16string& text, std::u16string* out) {
        std::u16string piece;
        if (!shSqlQuoteString(t_, text, &piece)) return false;
        // The quoted piece comes without its outer quotes, which are added here.
        if (values_ == nullptr) return *out += u'\'' + piece + u'\'', true;
        CriteriaValue v;
        // A bound value is the raw text; the escaping in piece would otherwise become part of the
        // data.
        v.text = text;
        return Mark(std::move(v), out);
    }
    bool Date(const shDateTime& d, std::u16string* out) {
        std::u16string piece;
        if (!shDateTimeToText(t_, d, &piece)) return false;
        if (values_ == nullptr) return *out += piece, true;
        CriteriaValue v;
        // The type follows the parts that are present: date and time give a date-time, a date
        // alone a date, and the rest a time.
        bool hasDate = !shDateIsNull(d), hasTime = !shTimeIsNull(d);
        v.type = hasDate && hasTime ? argDateTime : hasDate ? argDate : argTime;
        v.date = d;
        return Mark(std::move(v), out);
    }

private:
    // Value and mark are added together, so the nth mark written here stands for the nth entry of
    // values. Keep that order, as nothing else ties the two.
    bool Mark(CriteriaValue v, std::u16string* out) {
        values_->push_back(std::move(v));
        out->push_back(kCriteriaValueMark);
        return true;
    }
    shTransaction* t_;
    std::vector<CriteriaValue>* values_;
};

// The SQL of a value token for a column: " 5)", "'x')", "('a','b'))".
bool ValueSql(ValueWriter& writer, const CriteriaToken& token, bool list, const CriteriaColumnRef& column,
              std::u16string* out) {
    // Also writes the bracket that closes the criterion; BuildCriteriaWhereSql opened it before
    // the column reference.
    CriteriaClass cls = CriteriaClassOf(column.dataType);
    if (list) {
        out->push_back(u'(');
        for (size_t i = 0; i < token.items.size(); ++i) {
            if (i) out->push_back(u',');
            // Items of a date-like column are written as text here; only single values are tried
            // as dates.
            bool ok = cls == criteriaNumeric ? writer.Number(token.items[i], out) : writer.Text(token.items[i], out);
            if (!ok) return false;
        }
        *out += u"))";
        return true;
    }
    if (cls == criteriaNumeric) {
        // Checked again here: a token list may come from elsewhere than the parser.
        out->push_back(u' ');
        if (!writer.Number(token.text, out)) return false;
        out->push_back(u')');
        return true;
    }
    shDateTime d;
    // A text in a date-like column that does not read as a date is not refused but written as a
    // quoted string.
    bool ok = cls == criteriaDateLike && ParseDateValue(token.text, column.dataType, &d) ? writer.Date(d, out)
                                                                                         : writer.Text(token.text, out);
    if (!ok) return false;
    out->push_back(u')');
    return true;
}

// Empties both outputs, so a refused grid leaves neither half a condition nor values without their
// marks.
bool Fail(std::u16string* out, std::vector<CriteriaValue>* values) {
    out->clear();
    if (values != nullptr) values->clear();
    return false;
}

// An operator's text goes into the statement as it stands, so only these spellings, in any case,
// may pass.
bool IsOperatorText(std::u16string_view op) {
    static const char16_t* const kAllowed[] = {u"<", u"<=", u"<>", u"=", u">", u">=", u"like", u"not like", u"in"};
    for (const char16_t* allowed : kAllowed) {
        if (text16::EqualNoCase(op, allowed)) return true;
    }
    return false;
}

}  // namespace

// Joins the cells of a row with "and" and the rows with "or" unless a connector token says
// otherwise. Values 5 and 7 under a and b, then 9 under a in the next row, give, spacing aside,
// (((a = 5) and (b = 7)) or ((a = 9))). The outermost bracket opens with the first criterion, one
// more with each row that has one, and one for each criterion. False means no criterion as well as
// a refused one; out is empty in both cases.
bool BuildCriteriaWhereSql(shTransaction* t, const CriteriaGrid& grid, std::u16string* out,
                           std::vector<CriteriaValue>* values) {
    out->clear();
    if (values != nullptr) values->clear();
    ValueWriter writer(t, values);
    bool first = true;
    // Starts true because the first criterion needs no connector before it.
    bool afterConnector = true;
    bool list = false;
    for (const std::vector<CriteriaCell>& row : grid.rows) {
        // Cleared by the row's first operator, so a row without criteria opens no bracket and adds
        // no "or".
        bool newRow = true;
        // Cells beyond the last column have no reference to compare and are skipped.
        for (size_t c = 0; c < row.size() && c < grid.columns.size(); ++c) {
            const CriteriaColumnRef& column = grid.columns[c];
            const CriteriaCell& cell = row[c];
            for (size_t k = 0; k < cell.size(); ++k) {
                const CriteriaToken& token = cell[k];
                if (token.kind == criteriaOperator) {
                    if (!IsOperatorText(token.text)) return Fail(out, values);
                    // A parent item that is null: "is" takes the operator's place.
                    bool nullParent = false;
                    // Looks ahead to the value, because whether "is" or the operator is written
                    // must be known before the value's turn comes. The parent is therefore asked
                    // twice for one reference.
                    if (k + 1 < cell.size() && cell[k + 1].extra == criteriaParentValue && grid.parentValue) {
                        std::u16string text;
                        int found = grid.parentValue(std::u16string_view(cell[k + 1].text).substr(1), &text);
                        if (found < 0) return Fail(out, values);
                        nullParent = found == 0;
                    }
                    if (!afterConnector) {
                        // newRow still being set means the bracket of the previous row is open and
                        // has to be closed before the "or".
                        if (newRow) {
                            if (!first) out->push_back(u')');
                            *out += u" or ";
                        } else {
                            *out += u" and ";
                        }
                    }
                    if (first) out->push_back(u'(');
                    if (newRow) out->push_back(u'(');
                    *out += u"(" + column.reference;
                    first = newRow = afterConnector = false;
                    *out += nullParent ? std::u16string(u" is ") : u" " + token.text + u" ";
                    list = !nullParent && text16::EqualNoCase(token.text, u"in");
                } else if (token.kind == criteriaConnector) {
                    // Nothing stands before a first criterion to connect to.
                    if (first) continue;
                    bool isOr = text16::EqualNoCase(token.text, u"or");
                    if (!isOr && !text16::EqualNoCase(token.text, u"and")) return Fail(out, values);
                    afterConnector = true;
                    *out += newRow ? u") " : u" ";
                    *out += token.text + u" ";
                } else if (token.kind == criteriaValue) {
                    if (first) continue;  // a value without its operator
                    if (token.extra == criteriaParentValue && grid.parentValue) {
                        // A copy carries the parent's text through ValueSql, so it is checked and
                        // quoted like a typed value and the grid's own token stays unchanged.
                        CriteriaToken parent = token;
                        parent.extra = 0;
                        // The first character is the colon kept by the parser. A negative answer
                        // is a failure, 0 a null item; otherwise the text has been filled in.
                        int found = grid.parentValue(std::u16string_view(token.text).substr(1), &parent.text);
                        if (found < 0) return Fail(out, values);
                        if (found == 0) {
                            *out += u" NULL )";
                            // The piece just added already closes the criterion, so ValueSql must
                            // not run.
                            continue;
                        }
                        if (!ValueSql(writer, parent, list, column, out)) return Fail(out, values);
                        continue;
                    }
                    if (!ValueSql(writer, token, list, column, out)) return Fail(out, values);
                }
            }
        }
    }
    // Nothing has been written while first is still set, so there are no brackets to close.
    if (first) return false;
    *out += u"))";
    return true;
}

// Pairs each column with the sort cell of the same index. Columns numbered 2 and 3 with
// "Ascending" and "Descending" give, by number, " 2 asc , 3 desc ".
bool BuildCriteriaOrderSql(const std::vector<CriteriaColumnRef>& columns, const std::vector<CriteriaCell>& sortRow,
                           bool byName, std::u16string* out) {
    out->clear();
    bool any = false;
    for (size_t c = 0; c < columns.size() && c < sortRow.size(); ++c) {
        for (const CriteriaToken& token : sortRow[c]) {
            // A column marked as not sorted is left out before the comma is written, so no empty
            // entry appears between two others.
            if (token.kind != criteriaValue || token.text == u"(not sorted)") continue;
            if (any) out->push_back(u',');
            any = true;
            if (byName) {
                *out += columns[c].reference;
            } else {
                *out += u" " + text16::FromUtf8(std::to_string(columns[c].number)) + u" ";
            }
            *out += token.text == u"Ascending" ? u"asc " : u"desc ";
        }
    }
    // False when no column is sorted; out is then empty.
    return any;
}

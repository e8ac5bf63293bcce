/*
 * Turns a report's select text and its retrieval arguments into the statement a database runs,
 * with values written either as SQL literals or as markers backed by a list of bound records.
 * BindRetrievalArgs checks arguments against the table's declaration and keeps a copy in the run
 * state; BuildSelectStatement is handed an argument list, or prompts for one when the text needs
 * it. It then walks the text once, and the Builder replaces each placeholder. Argument lists live
 * in the instance's pool and bound records in the transaction's pool, so each kind has its own
 * free function and must go back through it.
 */
#include "data/select.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "data/arg_prompt.h"
#include "data/criteria_value.h"
#include "data/db_context.h"
#include "data/select_criteria.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/format_plain.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

// The hook of the calling thread: a host hooks the prompts of the retrieves
// it runs itself, not those other threads run meanwhile.
thread_local RetrievalArgPrompt tPrompt = nullptr;

// Gives the bytes to copy for a value by its type. A string counts its terminator, so "ab" takes
// (2 + 1) * 2 = 6 bytes. The 0 for an unknown type makes CopyValue return null, which CopyArgs
// treats as a failure.
size_t ValueBytes(uint8_t type, const void* value) {
    switch (type) {
    case argString: return (std::char_traits<char16_t>::length(static_cast<const char16_t*>(value)) + 1) * 2;
    case argNumber: return 8;
    case argDateTime:
    case argDate:
    case argTime: return 12;
    case argDecimal: return 16;
    default: return 0;
    }
}

// Null comes back for a null value, an unknown type and an exhausted pool alike. CopyArgs
// therefore calls this only with values that are not null, so that a null result can mean nothing
// but failure.
void* CopyValue(shPool* pool, uint8_t type, const void* value) {
    if (value == nullptr) {
        return nullptr;
    }
    size_t n = ValueBytes(type, value);
    if (n == 0) {
        return nullptr;
    }
    void* copy = shPoolAlloc(pool, n);
    if (copy != nullptr) {
        std::memcpy(copy, value, n);
    }
    return copy;
}

// The text must end in a null character. Meeting that end before the word is used up gives false,
// so a text shorter than the word is never read past its terminator.
bool StartsNoCase(const char16_t* text, std::u16string_view word) {
    for (size_t i = 0; i < word.size(); ++i) {
        if (text[i] == 0 || text16::ToLower(text[i]) != text16::ToLower(word[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Makes the text one line without touching quoted text, whose line breaks belong to the value. A
// carriage return and line feed pair outside quotes becomes two spaces, since each character is
// replaced on its own.
std::u16string FlattenLines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // A nonzero length means that a quoted run or a comment starts here, and its first
        // character tells which. Comments must go because a "--" comment ends at its line break:
        // with the break turned into a space, it would swallow the rest of the statement. The
        // single space left behind keeps the words on either side apart.
        if (size_t q = shSqlQuotedLength(text, i)) {
            bool comment = text[i] == u'-' || text[i] == u'/';
            if (comment) {
                out.push_back(u' ');
            } else {
                out.append(text.substr(i, q));
            }
            i += q;
            continue;
        }
        char16_t c = text[i++];
        out.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
    }
    return out;
}

namespace {

bool EndsWith(const std::u16string& s, std::u16string_view tail) {
    return s.size() >= tail.size() && std::u16string_view(s).substr(s.size() - tail.size()) == tail;
}

// Holds the state of one statement while it is built: out grows as the text is walked, and params
// receives one record for each marker written, in the same order. The option and format fields
// must be set before the first value is written. params may stay null when nothing is to be bound,
// because only Marker appends to it.
struct Builder {
    LXInstance* instance;
    shTransaction* t;
    // How arguments are written: 0 as literals, 1 as named markers, 2 as question marks, and other
    // values as numbered @Parm markers. Criteria values get their own style passed to Marker, so
    // the two can differ within one statement.
    int style;
    bool procedure;
    char16_t separator;  // locale decimal separator
    int option250;
    int option292;
    int option295;
    char16_t exponentFormat[64];
    shList* params;
    int markers;
    std::u16string out;

    // A number text for SQL: formatted, then checked and rewritten by the
    // database's rules (anything but a number fails).
    bool NumberText(double v, std::u16string* text) {
        // Infinities and NaN have no number text, so they fail here before any formatting and the
        // whole build fails with them.
        if (!std::isfinite(v)) return false;
        // The exponent form needs both the option and a magnitude above 2147483647: with the
        // option on, 2147483647 still uses the instance's number format and 2147483648 does not.
        const char16_t* fmt = option295 != 0 && std::fabs(v) > 2147483647.0 ? exponentFormat : instance->numberFormat;
        char16_t buf[40];
        if (shFormatShowsGeneral(fmt)) {
            shFormatNumberExact(buf, 36, v);  // every digit the value needs
        } else {
            shFormatNumber(buf, 36, fmt, v, 0);
        }
        return shSqlValueText(t, buf, separator, option250, text);
    }
    bool DecimalText(const shDecimal& d, std::u16string* text) {
        const char16_t* fmt = option295 != 0 && shDecimalIsLarge(d) ? exponentFormat : instance->numberFormat;
        char16_t buf[80];
        shFormatDecimal(buf, 80, fmt, &d, 0);
        return shSqlValueText(t, buf, separator, option250, text);
    }

    // Writes a null so that a comparison with it still works: in SQL "a = NULL" is never true.
    // After FROM, a comparison at the end of out is rewritten; elsewhere plain NULL is written.
    // Procedure calls are left out because "@p = NULL" there passes a value and compares nothing.
    // A single value also keeps plain NULL when the transaction binds nulls.
    void NullLiteral(bool afterFrom, bool single) {
        if (!procedure && afterFrom && !(single && t->bindNulls)) {
            if (EndsWith(out, u" = ")) {
                // Removes "= " but keeps the space before it, so "WHERE a = " becomes "WHERE a IS
                // NULL". The match is exact: without a space on both sides of the sign, NULL is
                // written instead.
                out.resize(out.size() - 2);
                out += u"IS NULL";
                return;
            }
            if (EndsWith(out, u" <> ") || EndsWith(out, u" != ")) {
                // Both operators are four characters with their spaces; cutting three leaves the
                // leading space, and "a <> " becomes "a IS NOT NULL".
                out.resize(out.size() - 3);
                out += u"IS NOT NULL";
                return;
            }
        }
        out += u"NULL";
    }

    // Appends a value that is not null as SQL text. The text is built apart and added only on
    // success, so a failed conversion leaves out as it was.
    bool Literal(uint8_t type, const void* value) {
        std::u16string text;
        switch (type) {
        case argString:
            if (!shSqlStringLiteral(static_cast<const char16_t*>(value), &text)) return false;
            break;
        case argNumber:
            if (!NumberText(*static_cast<const double*>(value), &text)) return false;
            break;
        case argDateTime:
        case argDate:
        case argTime: {
            shDateTime d;
            std::memcpy(&d, value, sizeof d);
            // A date or time argument is stored in the full date-time layout. The part it does not
            // have is set to its null mark in the local copy, so that the conversion sees which
            // half counts; the caller's value is not changed.
            if (type == argDate) d.hour = shTimeNullHour;
            if (type == argTime) d.year = shDateNullYear;
            if (!shDateTimeToText(t, d, &text)) return false;
            break;
        }
        case argDecimal: {
            shDecimal d;
            std::memcpy(&d, value, sizeof d);
            if (!DecimalText(d, &text)) return false;
            break;
        }
        default:
            return false;
        }
        out += text;
        return true;
    }

    // Makes a zeroed record in the transaction's pool, named with a colon in front. At most 40
    // characters of the name are kept, and the zeroed memory supplies the terminator. The record
    // is not in params yet, so until Marker appends it, Marker has to free it.
    BoundParam* NewParam(const char16_t* name) {
        auto* p = static_cast<BoundParam*>(shPoolAllocZero(t->pool, sizeof(BoundParam), t->owner));
        if (p == nullptr) return nullptr;
        p->name[0] = u':';
        size_t n = name != nullptr ? std::char_traits<char16_t>::length(name) : 0;
        if (n > 40) n = 40;
        if (n > 0) std::memcpy(p->name + 1, name, n * 2);
        return p;
    }
    // Copies the bytes, so the record does not depend on the argument list, which may be freed
    // before the statement runs. It sets only data and capacity; the caller sets the database
    // type.
    bool SetData(BoundParam* p, const void* data, size_t bytes) {
        p->data = shPoolAlloc(t->pool, bytes, t->owner);
        if (p->data == nullptr) return false;
        std::memcpy(p->data, data, bytes);
        p->capacity = int32_t(bytes);
        return true;
    }
    // capacity counts bytes with the terminator, while both lengths count characters without it:
    // "12" gives a capacity of 6 and lengths of 2.
    bool SetText(BoundParam* p, std::u16string_view text) {
        std::u16string s(text);
        if (!SetData(p, s.c_str(), (s.size() + 1) * 2)) return false;
        p->dbType = shDbTypeText;
        p->length = int32_t(s.size());
        p->textLength = int32_t(s.size());
        return true;
    }

    // One marker in the style given: its record, or the null literal when
    // nulls are not bound.
    bool Marker(uint8_t type, const void* value, const char16_t* name, bool afterFrom, int markStyle) {
        // No record is made in this case, so the marker count does not move and the next marker
        // still gets the next number in sequence.
        if (value == nullptr && !t->bindNulls) {
            NullLiteral(afterFrom, true);
            return true;
        }
        BoundParam* p = NewParam(name);
        if (p == nullptr) return false;
        bool ok = true;
        if (value == nullptr) {
            // A length of -1 with no data marks a bound null. The type is still taken from the
            // argument, so the null is bound with a type.
            p->length = -1;
            p->dbType = type == argString ? shDbTypeText
                        : type == argNumber ? shDbTypeDouble
                        : type == argDecimal ? shDbTypeDecimal
                        : type == argDate ? shDbTypeDate
                        : type == argTime ? shDbTypeTime : shDbTypeDateTime;
        } else {
            switch (type) {
            case argString:
                ok = SetText(p, static_cast<const char16_t*>(value));
                break;
            case argNumber:
                // With this option on, numbers and decimals are bound as text, made by the same
                // conversion that literals use. Otherwise their raw 8 or 16 bytes are bound.
                if (option292 != 0) {
                    std::u16string text;
                    ok = NumberText(*static_cast<const double*>(value), &text) && SetText(p, text);
                } else {
                    ok = SetData(p, value, 8);
                    p->dbType = shDbTypeDouble;
                }
                break;
            case argDateTime:
            case argDate:
            case argTime:
                ok = SetData(p, value, 12);
                p->dbType = type == argDate ? shDbTypeDate : type == argTime ? shDbTypeTime : shDbTypeDateTime;
                break;
            case argDecimal:
                if (option292 != 0) {
                    shDecimal d;
                    std::memcpy(&d, value, sizeof d);
                    std::u16string text;
                    ok = DecimalText(d, &text) && SetText(p, text);
                } else {
                    ok = SetData(p, value, 16);
                    p->dbType = shDbTypeDecimal;
                }
                break;
            default:
                ok = false;
            }
        }
        // The record joins the list before its marker is written, so the marker at position n
        // belongs to record n. Once appended, the list owns the record; on any failure before
        // that, the record and its data are freed here.
        if (!ok || !shListAppend(params, p)) {
            if (p->data != nullptr) shPoolFree(t->pool, p->data);
            shPoolFree(t->pool, p);
            return false;
        }
        // Counted before the number is used, so the first marker is @Parm1. Arguments and criteria
        // values share this count.
        ++markers;
        if (markStyle == 2) {
            out += u"?";
        } else if (markStyle == 1) {
            out += p->name;
        } else {
            out += u"@Parm";
            out += text16::FromUtf8(std::to_string(markers));
        }
        return true;
    }
};

// The name the criteria values are bound by, followed by their number: one
// that no declared argument's name begins with, so that a marker never
// takes an argument's value.
std::u16string CriteriaParamPrefix(const TableArgumentList& arguments) {
    std::u16string prefix = u"criteria";
    // Each lengthening starts a new pass, since an argument already checked has to be compared
    // again. An argument named "Criteria1" changes the prefix to "criteria_". The loop ends
    // because the prefix in time grows longer than every declared name.
    for (bool clash = true; clash;) {
        clash = false;
        for (int i = 0; i < arguments.count && !clash; ++i) {
            const char16_t* name = arguments.items[i].name;
            std::u16string_view n = name != nullptr ? name : u"";
            clash = n.size() >= prefix.size() && text16::EqualNoCase(n.substr(0, prefix.size()), prefix);
        }
        if (clash) prefix += u'_';
    }
    return prefix;
}

}  // namespace

void SetRetrievalArgPrompt(RetrievalArgPrompt prompt) {
    tPrompt = prompt;
}

// A null result means no arguments, whether prompting was not allowed or the prompt gave none. A
// returned list belongs to the caller, who frees it with FreeRetrievalArgs.
RetrievalArgList* PromptRetrievalArgs(LXInstance* instance, int* failed) {
    *failed = 0;
    if (instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0)) {
        *failed = 1;
        return nullptr;
    }
    // A host hook answers in place of the dialog.
    return tPrompt != nullptr ? tPrompt(instance, failed) : PromptRetrievalArguments(instance, failed);
}

// A count of 0 or more marks a list, whose value is an array of element pointers; a negative count
// marks one value held directly. Null items, values and elements are accepted, which lets CopyArgs
// hand over a list it has only partly filled.
void FreeRetrievalArgs(LXInstance* instance, RetrievalArgList* args) {
    if (args == nullptr) {
        return;
    }
    for (int i = 0; i < args->count && args->items != nullptr; ++i) {
        RetrievalArg& a = args->items[i];
        if (a.count >= 0 && a.value != nullptr) {
            void** elements = static_cast<void**>(a.value);
            for (int k = 0; k < a.count; ++k) {
                if (elements[k] != nullptr) shPoolFree(instance->pool, elements[k]);
            }
        }
        if (a.value != nullptr) shPoolFree(instance->pool, a.value);
    }
    if (args->items != nullptr) shPoolFree(instance->pool, args->items);
    shPoolFree(instance->pool, args);
}

namespace {

// Copies count arguments; null when memory ran out.
RetrievalArgList* CopyArgs(LXInstance* instance, const RetrievalArgList* args, int count) {
    shPool* pool = instance->pool;
    auto* copy = static_cast<RetrievalArgList*>(shPoolAllocZero(pool, sizeof(RetrievalArgList)));
    if (copy == nullptr) return nullptr;
    if (count > 0) {
        copy->items = static_cast<RetrievalArg*>(shPoolAllocZero(pool, sizeof(RetrievalArg) * size_t(count)));
        if (copy->items == nullptr) {
            shPoolFree(pool, copy);
            return nullptr;
        }
    }
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const RetrievalArg& a = args->items[i];
        RetrievalArg& c = copy->items[i];
        // The count goes up before the item is filled, so that on failure FreeRetrievalArgs
        // reaches this item and frees whatever part of it was copied.
        copy->count = int16_t(i + 1);
        c.type = a.type;
        c.count = a.count;
        if (a.count >= 0) {
            c.count = a.count;
            // The extra entry gives an empty list an array too, rather than a request for zero
            // bytes. Zeroed entries keep null elements null and make a partly copied list possible
            // to free.
            c.value = shPoolAllocZero(pool, sizeof(void*) * (size_t(a.count) + 1));
            if (c.value == nullptr) {
                c.count = 0;
                ok = false;
                break;
            }
            void* const* from = static_cast<void* const*>(a.value);
            void** to = static_cast<void**>(c.value);
            for (int k = 0; k < a.count && from != nullptr; ++k) {
                if (from[k] != nullptr && (to[k] = CopyValue(pool, a.type, from[k])) == nullptr) ok = false;
            }
        } else if (a.value != nullptr && (c.value = CopyValue(pool, a.type, a.value)) == nullptr) {
            ok = false;
        }
        if (!ok) break;
    }
    if (!ok) {
        FreeRetrievalArgs(instance, copy);
        return nullptr;
    }
    return copy;
}

// Drops the kept arguments as well, so that a refused set does not leave the previous one in
// force. It takes over the message text and frees it after showing it.
void RefuseArgs(LXInstance* instance, char16_t* text) {
    DbRunState* state = DbRunStateOf(instance);
    if (state != nullptr) {
        FreeRetrievalArgs(instance, state->boundArgs);
        state->boundArgs = nullptr;
    }
    if (text != nullptr) {
        ShowDbErrorBox(instance, text, false);
        shPoolFree(instance->pool, text);
    }
}

}  // namespace

// The copy shares no memory with the source and is freed with FreeRetrievalArgs. Null comes back
// for a null list and also when memory ran out.
RetrievalArgList* CopyRetrievalArgs(LXInstance* instance, const RetrievalArgList* args) {
    return args == nullptr ? nullptr : CopyArgs(instance, args, args->count);
}

int BindRetrievalArgs(LXInstance* instance, RetrievalArgList* args) {
    TableData* table = instance->tableData;
    // With no arguments given or none declared there is nothing to check: this counts as success
    // and leaves the kept arguments alone.
    if (args == nullptr || table == nullptr || table->arguments.count == 0) {
        return 1;
    }
    int declared = table->arguments.count;
    if (args->count < declared) {
        RefuseArgs(instance, FormatMessageById(instance->pool, nullptr, 85, {declared, int(args->count)}));
        return 0;
    }
    // Surplus arguments are ignored. A type or list form that does not
    // match the declaration refuses the arguments (message 86): placeholders
    // left empty would change what the statement does.
    for (int i = 0; i < declared; ++i) {
        const RetrievalArg& a = args->items[i];
        const TableArgument& d = table->arguments.items[i];
        // A decimal is accepted where a number is declared, but not the reverse. CopyArgs keeps
        // the type given, so the value is later written or bound as a decimal.
        bool typeOk = a.type == d.type || (a.type == argDecimal && d.type == argNumber);
        bool listOk = (a.count >= 0) == (d.isList != 0);
        // An empty list may come without an array, but a list that claims elements must have one.
        if (!typeOk || !listOk || (a.count >= 0 && a.value == nullptr && a.count > 0)) {
            RefuseArgs(instance, FormatMessageById(instance->pool, nullptr, 86, {i + 1}));
            return 0;
        }
    }
    RetrievalArgList* copy = CopyArgs(instance, args, declared);
    if (copy == nullptr) {
        return 0;
    }
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) {
        FreeRetrievalArgs(instance, copy);
        return 0;
    }
    // The old list is freed only after the copy exists. Running out of memory therefore leaves the
    // earlier arguments in place, and args may even be the kept list itself.
    FreeRetrievalArgs(instance, state->boundArgs);
    state->boundArgs = copy;
    return 1;
}

// Leading digits and spaces are skipped, so "1 execute p" counts as a procedure. The space after
// each keyword is part of the match: "executed" does not count.
bool IsProcedureText(const char16_t* text) {
    if (text == nullptr) return false;
    const char16_t* p = text;
    while (*p != 0 && (text16::IsDigit(*p) || *p == u' ')) ++p;
    return StartsNoCase(p, u"exec ") || StartsNoCase(p, u"execute ") || StartsNoCase(p, u"use proc ");
}

bool IsQueryForm(const char16_t* text) {
    return text != nullptr && StartsNoCase(text, u"QVSELECT");
}

// Must be given the transaction whose pool the records came from. The list itself is destroyed
// too, so the caller's pointer is dead afterwards.
void FreeBoundParams(shTransaction* t, shList* params) {
    if (params == nullptr) return;
    for (void* v = shListFirst(params); !shListAtEnd(params); v = shListNext(params)) {
        auto* p = static_cast<BoundParam*>(v);
        if (p != nullptr) {
            if (p->data != nullptr) shPoolFree(t->pool, p->data);
            shPoolFree(t->pool, p);
        }
    }
    shListDestroy(params);
}

// On selectBuilt, params is a list the caller frees with FreeBoundParams, or null when no marker
// was written. On selectCancelled and selectFailed, statement is empty and params is null, because
// both are filled only at the very end. selectCancelled means that arguments were needed and the
// prompt returned none.
int BuildSelectStatement(LXInstance* instance, const char16_t* selectText, const RetrievalArgList* args,
                         shTransaction* t, int bindStyle, std::u16string* statement, shList** params) {
    *params = nullptr;
    statement->clear();
    TableData* table = instance->tableData;
    if (selectText == nullptr || table == nullptr || t == nullptr) {
        return selectFailed;
    }
    // Query-mode criteria join the select text first; when the database
    // binds, the values typed into them stay out of the text (marks stand in
    // their places), else they are written as the criteria's own literals.
    std::u16string withCriteria;
    std::vector<CriteriaValue> criteria;
    if (HasQueryCriteria(instance)) {
        if (!AddCriteriaForStatement(instance, t, selectText, &withCriteria, bindStyle != 0 ? &criteria : nullptr)) {
            return selectFailed;
        }
        // From here selectText may point into withCriteria, and later into converted or flat.
        // These strings must stay unchanged while the text is walked.
        selectText = withCriteria.c_str();
    }
    // The query form becomes SQL first; its placeholders stay in place.
    std::u16string converted;
    if (StartsNoCase(selectText, u"QVSELECT")) {
        if (!shQVSelectToSql(t, selectText, &converted)) {
            return selectFailed;
        }
        converted = FlattenLines(converted);
        selectText = converted.c_str();
    }
    const TableArgumentList& refs = table->sqlParameters;
    std::u16string flat;
    // Without argument placeholders the flattened text is already the statement, unless criteria
    // marks remain in it; then the walk below has only those to replace.
    if (refs.count == 0) {
        flat = FlattenLines(selectText);
        if (criteria.empty()) {
            *statement = std::move(flat);
            return selectBuilt;
        }
        selectText = flat.c_str();
    }
    Builder b{};
    b.instance = instance;
    b.t = t;
    b.procedure = IsProcedureText(selectText);
    RetrievalArgList* prompted = nullptr;
    if (args == nullptr && refs.count > 0) {
        int failed = 0;
        prompted = PromptRetrievalArgs(instance, &failed);
        if (prompted == nullptr) {
            return selectCancelled;
        }
        args = prompted;
    }
    b.style = bindStyle;
    // One list argument makes all arguments literals, since a marker holds a single value. With
    // style 2 and the arguments 5 and the list 1, 2, the 5 is written into the text as well.
    if (b.style != 0 && args != nullptr) {
        for (int i = 0; i < args->count; ++i) {
            if (args->items[i].count >= 0) b.style = 0;
        }
    }
    // Criteria values are bound whenever the database binds at all, also
    // when list arguments make the arguments literals.
    const int criteriaStyle = criteria.empty() ? 0 : bindStyle;
    // The list is needed when either kind of value may be bound. It is made in the transaction's
    // pool, as its records are.
    if (b.style != 0 || criteriaStyle != 0) {
        b.params = shListCreate(t->pool, t->owner);
        if (b.params == nullptr) {
            FreeRetrievalArgs(instance, prompted);
            return selectFailed;
        }
    }
    std::u16string sep = shProfileString(u"intl", u"sDecimal", u".");
    b.separator = sep.empty() ? u'.' : sep[0];
    // When the format cannot be compiled, an empty one is left in its place rather than a
    // half-written one.
    if (shFormatCompileNumber(b.exponentFormat, 64, u"0.0##############e+##0") != shFormatOk) {
        b.exponentFormat[0] = 0;
    }
    b.option250 = shDbOption(t, shOptNumberConversion);
    b.option292 = shDbOption(t, shOptNumbersAsText);
    b.option295 = shDbOption(t, shOptExponentForm);
    std::u16string_view text(selectText);
    // A position in the input text, to be compared with i and not with the length of out, which
    // drifts away as values are put in. A procedure has no FROM to look for.
    long fromPos = b.procedure ? -1 : shSqlFindKeyword(u"FROM", text);
    b.out.reserve(text.size() + 16);
    int ref = 0;
    size_t nextCriteria = 0;
    std::u16string criteriaName = CriteriaParamPrefix(table->arguments);
    bool ok = true;
    for (size_t i = 0; i < text.size() && ok; ++i) {
        if (text[i] == kCriteriaValueMark) {
            if (nextCriteria >= criteria.size()) {
                ok = false;
                break;
            }
            const CriteriaValue& v = criteria[nextCriteria++];
            // The index has already moved on, so the first criteria value is named criteria1, in
            // step with its place in the text.
            std::u16string name = criteriaName + text16::FromUtf8(std::to_string(nextCriteria));
            ok = b.Marker(v.type, v.Value(), name.c_str(), true, criteriaStyle);
            continue;
        }
        // The character with code 1 stands for an argument; everything else is copied as it is.
        if (text[i] != 1) {
            b.out.push_back(text[i]);
            continue;
        }
        // Besides catching a surplus placeholder, this check keeps args from being read when it is
        // null, which can be the case here only if refs is empty.
        if (ref >= refs.count) {
            ok = false;
            break;
        }
        // In this list isList holds the zero-based number of the declared argument, not a flag as
        // in BindRetrievalArgs. The same argument can thus fill several placeholders, and each use
        // gets a marker and a record of its own.
        int index = refs.items[ref++].isList;
        if (index < 0 || index >= args->count || index >= table->arguments.count) {
            ok = false;
            break;
        }
        const RetrievalArg& a = args->items[index];
        bool afterFrom = b.procedure || (fromPos >= 0 && long(i) > fromPos);
        if (a.count >= 0) {
            void* const* elements = static_cast<void* const*>(a.value);
            // Elements are joined by commas, with null ones written through NullLiteral: the
            // strings a, null and b give 'a',NULL,'b'.
            for (int k = 0; k < a.count && ok; ++k) {
                if (k > 0) b.out.push_back(u',');
                if (elements == nullptr || elements[k] == nullptr) {
                    b.NullLiteral(afterFrom, false);
                } else {
                    ok = b.Literal(a.type, elements[k]);
                }
            }
            continue;
        }
        // Named markers are used anywhere in the text, other styles only after FROM or in a
        // procedure call. With style 2, an argument in the select list becomes a literal while one
        // in the WHERE clause becomes a question mark.
        bool marker = b.style == 1 || (b.style != 0 && afterFrom);
        if (marker) {
            ok = b.Marker(a.type, a.value, table->arguments.items[index].name, afterFrom, b.style);
        } else if (a.value == nullptr) {
            b.NullLiteral(afterFrom, true);
        } else {
            ok = b.Literal(a.type, a.value);
        }
    }
    // Safe to free only now, as args may point to this list. The bound records hold copies, so
    // they do not need it.
    FreeRetrievalArgs(instance, prompted);
    // Every parameter of the text must still have its placeholder: one lost
    // on the way would leave the later arguments bound one place off.
    if (ok && (ref != refs.count || nextCriteria != criteria.size())) ok = false;
    if (!ok) {
        FreeBoundParams(t, b.params);
        return selectFailed;
    }
    // The list can be empty although binding was on, when every value was a literal or a null that
    // is not bound. The caller then gets null and not an empty list.
    if (b.params != nullptr && shListCount(b.params) == 0) {
        shListDestroy(b.params);
        b.params = nullptr;
    }
    *params = b.params;
    *statement = std::move(b.out);
    return selectBuilt;
}

/*
 * Turns the source text of a table element into the TableData of an instance. ParseTableElement
 * reads attribute after attribute into a local TableSource, and BuildTable runs once they have all
 * parsed, moving the collected strings, columns and arguments into pool records. Slot 0 of the
 * column array is reserved, so source columns count from 1, and key lists, method arguments and
 * the expression name table use the same numbers. BuildTable installs the name table and the table
 * in the instance before it compiles validations and the filter. The parsers return 0 for success
 * and 1 for refusal, or a null pointer where they return a record.
 */
#include "definition/table_element.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/elements.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/db/sqltext.h"
#include "platform/shr/text16.h"

namespace {

// The ids tie kTableAttrs to the cases in ReadTableAttribute; a new attribute needs an entry in
// both, or it falls into the refusing default.
enum TableAttr : uint16_t {
    kArguments = 0, kColumn = 1, kColumns = 2, kCrosstabData = 3, kData = 4, kDataStorage = 5,
    kFilter = 6, kProcedure = 7, kDeleteMethod = 8, kDeleteArgs = 9, kDeleteType = 10,
    kGridColumns = 11, kInsertMethod = 12, kInsertArgs = 13, kInsertType = 14, kUpdateMethod = 15,
    kUpdateArgs = 16, kUpdateType = 17, kRetrieve = 18, kLanguage = 19, kUnbound = 20,
    kRetrieveAsNeeded = 21, kSelect = 22, kSelectAttribute = 23, kSort = 24, kSortSequence = 25,
    kSqlSelect = 26, kUpdateTable = 27, kUpdateWhere = 28, kUpdateKeyInPlace = 29, kWorkColumn = 30,
};

// Several words share an id: DELETE.ARGUMENTS and DELETE.METHOD.ARGUMENTS are both 9, UPDATE and
// UPDATETABLE both 27. The parser cannot tell such spellings apart afterwards.
constexpr KeywordEntry kTableAttrs[] = {
    {u"ARGUMENTS", 0, 1},
    {u"COLUMN", 1, 0},
    {u"COLUMNS", 2, 1},
    {u"CROSSTABDATA", 3, 1},
    {u"DATA", 4, 0},
    {u"DATA.STORAGE", 5, 1},
    {u"DELETE.ARGUMENTS", 9, 1},
    {u"DELETE.METHOD", 8, 1},
    {u"DELETE.METHOD.ARGUMENTS", 9, 0},
    {u"DELETE.METHOD.TYPE", 10, 0},
    {u"DELETE.TYPE", 10, 1},
    {u"FILTER", 6, 1},
    {u"GRIDCOLUMNS", 11, 1},
    {u"INSERT.ARGUMENTS", 13, 1},
    {u"INSERT.METHOD", 12, 1},
    {u"INSERT.METHOD.ARGUMENTS", 13, 0},
    {u"INSERT.METHOD.TYPE", 14, 0},
    {u"INSERT.TYPE", 14, 1},
    {u"LANGUAGE", 19, 0},
    {u"PROCEDURE", 7, 1},
    {u"RETRIEVE", 18, 0},
    {u"RETRIEVE.ASNEEDED", 21, 0},
    {u"SELECT", 22, 1},
    {u"SELECT.ATTRIBUTE", 23, 1},
    {u"SORT", 24, 1},
    {u"SORT.SEQUENCE", 25, 0},
    {u"SQLSELECT", 26, 1},
    {u"UNBOUND", 20, 0},
    {u"UPDATE", 27, 0},
    {u"UPDATE.ARGUMENTS", 16, 1},
    {u"UPDATE.METHOD", 15, 1},
    {u"UPDATE.METHOD.ARGUMENTS", 16, 0},
    {u"UPDATE.METHOD.TYPE", 17, 0},
    {u"UPDATE.TYPE", 17, 1},
    {u"UPDATEKEYINPLACE", 29, 1},
    {u"UPDATETABLE", 27, 1},
    {u"UPDATEWHERE", 28, 1},
    {u"WORKCOLUMN", 30, 0},
};

// These ids select the case in ParseColumnAttributes, where the text attributes share the default
// branch.
enum ColumnAttr : uint16_t {
    cBinaryHex = 0, cCompute = 1, cDbAlias = 2, cDbName = 3, cId = 4, cIdentity = 5, cInitial = 6,
    cKey = 7, cName = 8, cCriteriaDialog = 9, cType = 10, cUpdate = 11, cUpdateWhereClause = 12,
    cValidation = 13, cValidationMsg = 14, cValues = 15,
};

constexpr KeywordEntry kColumnAttrs[] = {
    {u"BINARYHEX", 0, 1},  {u"COMPUTE", 1, 1},           {u"CRITERIA.DIALOG", 9, 1}, {u"DBALIAS", 2, 1},
    {u"DBNAME", 3, 1},     {u"ID", 4, 1},                {u"IDENTITY", 5, 1},        {u"INITIAL", 6, 1},
    {u"KEY", 7, 1},        {u"NAME", 8, 1},              {u"TYPE", 10, 1},           {u"UPDATE", 11, 1},
    {u"UPDATEWHERECLAUSE", 12, 1}, {u"VALIDATION", 13, 1}, {u"VALIDATIONMSG", 14, 1}, {u"VALUES", 15, 1},
};

constexpr KeywordEntry kColumnTypes[] = {
    {u"BLOB", colTypeBlob, 1},         {u"CHAR", colTypeString, 1},    {u"DATE", colTypeDate, 1},
    {u"DATETIME", colTypeDateTime, 1}, {u"DECIMAL", colTypeDecimal, 1}, {u"LONG", colTypeLong, 1},
    {u"NUMBER", colTypeNumber, 1},     {u"REAL", colTypeReal, 1},      {u"TIME", colTypeTime, 1},
    {u"TIMESTAMP", colTypeTimestamp, 1}, {u"ULONG", colTypeULong, 1},  {u"UNSIGNEDLONG", colTypeULong, 1},
};

// Retrieval-argument types: the id is the type code, plus 0x100 for lists.
constexpr KeywordEntry kArgumentTypes[] = {
    {u"DATE", 4, 1},       {u"DATELIST", 0x104, 1},   {u"DATETIME", 3, 1}, {u"DATETIMELIST", 0x103, 1},
    {u"DECIMAL", 10, 1},   {u"DECIMALLIST", 0x10A, 1}, {u"NUMBER", 2, 1},  {u"NUMBERLIST", 0x102, 1},
    {u"STRING", 1, 1},     {u"STRINGLIST", 0x101, 1}, {u"TIME", 5, 1},     {u"TIMELIST", 0x105, 1},
};

// One word table serves the three positions of a method argument (kind, value source, direction),
// so ParseMethArgKind has to check that a known word fits the position it was read in.
enum MethArg : uint16_t { mColumn, mOrig, mNew, mCompute, mExpression, mIn, mInOut, mOut, mUnused };
constexpr KeywordEntry kMethArgWords[] = {
    {u"COLUMN", mColumn, 1}, {u"COMPUTE", mCompute, 1}, {u"EXPRESSION", mExpression, 1},
    {u"IN", mIn, 1},         {u"INOUT", mInOut, 1},     {u"NEW", mNew, 1},
    {u"ORIG", mOrig, 1},     {u"OUT", mOut, 1},         {u"UNUSED", mUnused, 1},
};

// With the reserved slot a full table has 1001 slots, which fits the int16_t slotCount.
constexpr int kMaxColumns = 1000;
// Applies separately to the retrieval arguments, to the arguments of one method and to the
// crosstabdata index, so their counts fit uint16_t.
constexpr int kMaxListItems = 1000;

// What the attribute loop collects before the table is built.
struct TableSource {
    // In source order, COLUMN and WORKCOLUMN together; entry i becomes slot i + 1 of the table.
    std::vector<ColumnDesc> columns;
    std::vector<TableArgument> arguments;
    // Indexed by the number given in the source; an index that was passed over holds null.
    std::vector<char16_t*> crosstabData;
    // BuildTable keeps this order of the three in UpdateMethods, so the index must mean the same
    // in both places.
    struct Method {
        // Set by the method's text, type or arguments, so one of them is enough to get a method
        // record.
        bool given = false;
        // 0 for SQL, which is also the default, 1 for SP.
        int16_t type = 0;
        char16_t* text = nullptr;
        MethodArgumentList* arguments = nullptr;
    } methods[3];  // delete, insert, update
    char16_t* procedure = nullptr;
    char16_t* filter = nullptr;
    char16_t* retrieve = nullptr;
    char16_t* language = nullptr;
    char16_t* unbound = nullptr;
    char16_t* sort = nullptr;
    char16_t* sortSequence = nullptr;
    char16_t* updateTable = nullptr;
    // 0 for memory, 1 for disk.
    int16_t dataStorage = 0;
    int16_t retrieveAsNeeded = 0;
    int16_t updateWhere = 0;
    int16_t updateKeyInPlace = 0;
};

// A word or string token's text as a std::u16string; false when neither.
bool TakeWordOrString(SyntaxContext* ctx, std::u16string* text, bool* wasString = nullptr) {
    // Relies on a failed take leaving the token in place, so the string can be tried after the
    // word. The attribute loops end on the same rule.
    shToken* token = shLexerTake(ctx->lexer, shTokWord);
    bool isString = false;
    if (token == nullptr) {
        token = shLexerTake(ctx->lexer, shTokString);
        isString = true;
    }
    if (token == nullptr) {
        return false;
    }
    *text = shTokenText(token);
    // The text has been copied into the caller's string by now, so the token can go.
    shTokenRelease(ctx->pool, token);
    if (wasString != nullptr) {
        *wasString = isString;
    }
    return true;
}

// No word and an unknown word both come back as absent; the difference is that an unknown word has
// been consumed.
int32_t TakeKeyword(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        return kKeywordAbsent;
    }
    int32_t id = FindKeyword(shTokenText(word), table, count);
    shTokenRelease(ctx->pool, word);
    return id;
}

// Looks at the low 16 bits alone. The list types stay positive under this test, for example 0x10A
// is 266.
bool Absent(int32_t id) {
    return int16_t(id) < 0;
}

// "(" n ")" after CHAR and DECIMAL.
bool ParseTypeNumber(SyntaxContext* ctx, int32_t* n) {
    // Despite its name, shLexerPeekType has to step past a token that matches: the number is read
    // directly after this call. The other parsers here count on the same.
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
        return false;
    }
    if (ParseSignedInt(ctx, n) != 0 || *n < 0) {
        return false;
    }
    return shLexerPeekType(ctx->lexer, shTokClose);
}

int ParseColumnType(SyntaxContext* ctx, ColumnDesc* column) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    int32_t type = word != nullptr ? FindKeyword(shTokenText(word), kColumnTypes, KeywordCount(kColumnTypes))
                                   : kKeywordAbsent;
    // Reported while the token is still held, because the message quotes its text.
    if (word != nullptr && Absent(type))
        ReportSyntaxReason(ctx, u"\"" + std::u16string(shTokenText(word)) +
                                    u"\" is not a column type (char(n), decimal(n), long, ulong, number, real, "
                                    u"date, datetime, time, timestamp or blob)");
    if (word != nullptr) shTokenRelease(ctx->pool, word);
    if (Absent(type)) {
        return 1;
    }
    column->type = uint8_t(type);
    int32_t n = 0;
    switch (type) {
    case colTypeString:
        // The upper limit keeps n + 1 below the int32_t maximum.
        if (!ParseTypeNumber(ctx, &n) || n > 0x7FFFFFF0) {
            return 1;
        }
        // One more than the declared length: char(10) gets width 11.
        column->width = n + 1;
        break;
    case colTypeDecimal:
        if (!ParseTypeNumber(ctx, &n)) {
            return 1;
        }
        // The number sets the decimals, capped at 30, so decimal(40) gives 30. The width is 16
        // whatever the number is.
        column->decimals = uint8_t(n > 30 ? 30 : n);
        column->width = 16;
        break;
    case colTypeDate:
    case colTypeDateTime:
    case colTypeTime:
        column->width = 12;
        break;
    case colTypeNumber:
        column->width = 8;
        break;
    case colTypeReal:
    case colTypeLong:
    case colTypeULong:
        column->width = 4;
        break;
    default:
        column->width = 0;  // blob, timestamp
        break;
    }
    return 0;
}

// Clears as well as sets, so when an attribute is repeated the last value holds: key=yes followed
// by key=no leaves the bit clear.
void SetFlag(ColumnDesc* column, uint16_t bit, int on) {
    column->flags = uint16_t(on ? (column->flags | bit) : (column->flags & ~bit));
}

// "(" column attributes ")"; 0 with the column filled.
// The attributes of a column description up to the first token that is no
// attribute word; 0, or 1 for a bad attribute. *typed: a type was given.
int ParseColumnAttributes(SyntaxContext* ctx, ColumnDesc* column, bool* typed);

// A parsed description needs a type and a dbname, or a compute text.
// Says what is missing when it is not.
bool IsCompleteColumnDesc(SyntaxContext* ctx, const ColumnDesc* column, bool typed) {
    // A compute text stands in for both the type and the dbname. A column with compute alone
    // passes and keeps type 0 and width 0 from the zeroed record.
    bool computed = column->computeText != nullptr;
    if (!typed && !computed) {
        ReportSyntaxReason(ctx, u"a table column needs its type (type=...)");
        return false;
    }
    if (column->dbName == nullptr && !computed) {
        ReportSyntaxReason(ctx, u"a table column needs the database column it reads (dbname=\"...\")");
        return false;
    }
    return true;
}

int ParseColumnDesc(SyntaxContext* ctx, ColumnDesc* column) {
    // The zeroing is needed: the completeness check and BuildTable take a null pointer to mean
    // that the attribute was not given.
    std::memset(column, 0, sizeof *column);
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
        return 1;
    }
    bool typed = false;
    // The attribute loop stops at the first token that is not a word, so anything but ")" at that
    // point is an error.
    if (ParseColumnAttributes(ctx, column, &typed) != 0 || !shLexerPeekType(ctx->lexer, shTokClose)) {
        return 1;
    }
    return IsCompleteColumnDesc(ctx, column, typed) ? 0 : 1;
}

int ParseColumnAttributes(SyntaxContext* ctx, ColumnDesc* column, bool* typedOut) {
    bool& typed = *typedOut;
    for (;;) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            break;
        }
        int32_t id = FindKeyword(shTokenText(word), kColumnAttrs, KeywordCount(kColumnAttrs));
        // The message is built before the release below, since it reads the token's text.
        if (Absent(id))
            ReportSyntaxReason(ctx, u"a table column has no attribute \"" + std::u16string(shTokenText(word)) + u"\"");
        shTokenRelease(ctx->pool, word);
        if (Absent(id) || !ParseEquals(ctx)) {
            return 1;
        }
        int16_t err = 0;
        switch (id) {
        case cBinaryHex: SetFlag(column, colFlagBinaryHex, ParseBoolWord(ctx, &err)); break;
        case cIdentity: SetFlag(column, colFlagIdentity, ParseBoolWord(ctx, &err)); break;
        case cKey: SetFlag(column, colFlagKey, ParseBoolWord(ctx, &err)); break;
        case cUpdate: SetFlag(column, colFlagUpdate, ParseBoolWord(ctx, &err)); break;
        case cCriteriaDialog: SetFlag(column, colFlagCriteriaDialog, ParseBoolWord(ctx, &err)); break;
        // Stored inverted: updatewhereclause=no sets the bit. A column without the attribute has
        // it clear, the same as with yes.
        case cUpdateWhereClause: SetFlag(column, colFlagNotInWhere, !ParseBoolWord(ctx, &err)); break;
        // The number must parse but is dropped. BuildTable numbers columns by position, so id=7 on
        // the first column still ends as id 1.
        case cId: {
            int32_t ignored = 0;
            err = int16_t(ParseSignedInt(ctx, &ignored));
            break;
        }
        case cName: {
            std::u16string text;
            bool isString = false;
            if (!TakeWordOrString(ctx, &text, &isString)) {
                return 1;
            }
            // A bare word is lowered and a quoted one kept as written: name=Amount gives "amount",
            // name="Amount" stays "Amount".
            column->name = shPoolStrDup(ctx->instance->pool, isString ? text : text16::ToLower(text));
            err = column->name == nullptr;
            break;
        }
        case cType:
            err = int16_t(ParseColumnType(ctx, column));
            typed = true;
            break;
        // The remaining ids take a string. The chain below ends in values without testing for it,
        // so a new text attribute needs its own arm or its text would land there.
        default: {
            char16_t* text = ParseStringLiteral(ctx);
            if (text == nullptr) {
                return 1;
            }
            (id == cCompute      ? column->computeText
             : id == cDbAlias    ? column->dbAlias
             : id == cDbName     ? column->dbName
             : id == cInitial    ? column->initial
             : id == cValidation ? column->validationText
             : id == cValidationMsg ? column->validationMsgText
                                    : column->values) = text;
            break;
        }
        }
        if (err != 0) {
            return 1;
        }
    }
    return 0;
}

// "(" items ")", each "(" name-string [","] type ")", items optionally
// separated by ",".
int ParseRetrievalArguments(SyntaxContext* ctx, std::vector<TableArgument>* out) {
    // "()" is accepted and leaves the list empty.
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
        return 1;
    }
    for (;;) {
        if (shLexerPeekType(ctx->lexer, shTokClose)) {
            return 0;
        }
        // The size is tested before the item is read, so the 1000th argument passes and the next
        // is refused.
        if (!shLexerPeekType(ctx->lexer, shTokOpen) || out->size() >= kMaxListItems) {
            return 1;
        }
        char16_t* name = ParseStringLiteral(ctx);
        if (name == nullptr || !ParseComma(ctx)) {
            return 1;
        }
        int32_t type = TakeKeyword(ctx, kArgumentTypes, KeywordCount(kArgumentTypes));
        if (Absent(type) || !shLexerPeekType(ctx->lexer, shTokClose)) {
            return 1;
        }
        // Splits the keyword id: DECIMALLIST, 0x10A, becomes type 10 with the list flag 1, and
        // DECIMAL becomes type 10 with 0.
        out->push_back(TableArgument{name, uint16_t(type & 0xFF), uint16_t((type & 0x100) != 0)});
        // The result is ignored because the separator is optional; a comma before the closing ")"
        // passes too.
        ParseComma(ctx);
    }
}

// A method argument's kind part.
int ParseMethArgKind(SyntaxContext* ctx, MethodArgument* arg) {
    int32_t kind = TakeKeyword(ctx, kMethArgWords, KeywordCount(kMethArgWords));
    // UNUSED stands alone; the other kinds are followed by "=" and a parenthesised value.
    if (kind == mUnused) {
        arg->kind = 6;
        return 0;
    }
    // Words that are known but belong to another position, such as IN or ORIG, are refused as a
    // kind.
    if ((kind != mColumn && kind != mCompute && kind != mExpression) || !ParseEquals(ctx) ||
        !shLexerPeekType(ctx->lexer, shTokOpen)) {
        return 1;
    }
    arg->text = ParseStringLiteral(ctx);
    if (arg->text == nullptr) {
        return 1;
    }
    if (kind == mColumn) {
        arg->kind = 1;
        if (!ParseComma(ctx)) {
            return 1;
        }
        // The source may be left out, which keeps valueSource at 0, but the commas around it are
        // still read: column=("qty",,out).
        int32_t source = TakeKeyword(ctx, kMethArgWords, KeywordCount(kMethArgWords));
        if (source == mOrig) {
            arg->valueSource = 4;
        } else if (source == mNew) {
            arg->valueSource = 5;
        } else if (!Absent(source)) {
            return 1;
        }
        if (!ParseComma(ctx)) {
            return 1;
        }
        int32_t direction = TakeKeyword(ctx, kMethArgWords, KeywordCount(kMethArgWords));
        // In, out and inout become 1, 2 and 3. 0 means no direction was given, which is allowed;
        // the next test refuses a known word that is no direction, such as NEW.
        arg->direction = direction == mIn ? 1 : direction == mOut ? 2 : direction == mInOut ? 3 : 0;
        if (!Absent(direction) && arg->direction == 0) {
            return 1;
        }
    } else if (kind == mCompute) {
        arg->kind = 2;
    } else {
        arg->kind = 3;
        arg->expression = CompileValueText(ctx, arg->text, opHolderAny, false);
        // An expression that does not compile here is no syntax error: its text is kept as a
        // constant, as CompileOrKeep does for validations and filters.
        if (arg->expression == nullptr) {
            arg->expression = MakeFallbackConstant(ctx, arg->text, opHolderAny);
        }
    }
    return shLexerPeekType(ctx->lexer, shTokClose) ? 0 : 1;
}

}  // namespace

// Null means refused or out of memory. "()" gives a real list with count 0 and null items, so a
// caller can tell an empty list from a failure.
MethodArgumentList* ParseMethArgList(SyntaxContext* ctx) {
    if (!shLexerPeekType(ctx->lexer, shTokOpen)) {
        return nullptr;
    }
    std::vector<MethodArgument> items;
    if (!shLexerPeekType(ctx->lexer, shTokClose)) {
        for (;;) {
            // Zeroed for each argument, so parts the source leaves out (value source, direction,
            // column) read as 0.
            MethodArgument arg{};
            if (items.size() >= kMaxListItems || !shLexerPeekType(ctx->lexer, shTokOpen)) {
                return nullptr;
            }
            arg.name = ParseStringLiteral(ctx);
            if (arg.name == nullptr || !ParseComma(ctx) || ParseMethArgKind(ctx, &arg) != 0 ||
                !shLexerPeekType(ctx->lexer, shTokClose)) {
                return nullptr;
            }
            items.push_back(arg);
            // After a comma another argument must follow, so a trailing comma is refused here,
            // unlike in the retrieval arguments.
            if (ParseComma(ctx)) {
                continue;
            }
            if (!shLexerPeekType(ctx->lexer, shTokClose)) {
                return nullptr;
            }
            break;
        }
    }
    shPool* pool = ctx->instance->pool;
    auto* list = static_cast<MethodArgumentList*>(shPoolAllocZero(pool, sizeof(MethodArgumentList)));
    if (list == nullptr) {
        return nullptr;
    }
    list->count = uint16_t(items.size());
    if (!items.empty()) {
        // The items stay null for an empty list, since the record was allocated zeroed.
        list->items = static_cast<MethodArgument*>(shPoolAlloc(pool, sizeof(MethodArgument) * items.size()));
        if (list->items == nullptr) {
            return nullptr;
        }
        // Copies the records but not their texts: the list takes over the string pointers.
        std::memcpy(list->items, items.data(), sizeof(MethodArgument) * items.size());
    }
    return list;
}

namespace {

// -1 marks a missing or unknown word, because 0 is already the value for SQL. The word may be bare
// or quoted.
int ParseMethodType(SyntaxContext* ctx) {
    std::u16string word;
    if (!TakeWordOrString(ctx, &word)) {
        return -1;
    }
    if (text16::EqualNoCase(word, u"SQL")) {
        return 0;
    }
    if (text16::EqualNoCase(word, u"SP")) {
        return 1;
    }
    return -1;
}

// Reads the value of one attribute, whose "=" the caller has already taken, into src. A repeated
// attribute replaces the earlier value, while columns and retrieval arguments add up.
int ReadTableAttribute(SyntaxContext* ctx, TableSource& src, int32_t id) {
    int16_t err = 0;
    auto text = [&](char16_t** slot) {
        *slot = ParseStringLiteral(ctx);
        return *slot == nullptr ? 1 : 0;
    };
    switch (id) {
    case kProcedure: return text(&src.procedure);
    case kFilter: return text(&src.filter);
    case kRetrieve: return text(&src.retrieve);
    case kLanguage: return text(&src.language);
    case kUnbound: return text(&src.unbound);
    case kSort: return text(&src.sort);
    case kSortSequence: return text(&src.sortSequence);
    case kUpdateTable: return text(&src.updateTable);
    // Must be a string literal to be accepted, but its text is not kept.
    case kData: {
        char16_t* ignored = nullptr;
        int result = text(&ignored);
        shPoolFree(ctx->instance->pool, ignored);
        return result;
    }
    case kDeleteMethod:
    case kInsertMethod:
    case kUpdateMethod: {
        // The three case groups map their ids to the same index, so text, type and arguments of
        // one method meet in one entry whatever their order in the source.
        auto& m = src.methods[id == kDeleteMethod ? 0 : id == kInsertMethod ? 1 : 2];
        m.given = true;
        return text(&m.text);
    }
    case kDeleteType:
    case kInsertType:
    case kUpdateType: {
        auto& m = src.methods[id == kDeleteType ? 0 : id == kInsertType ? 1 : 2];
        m.given = true;
        m.type = int16_t(ParseMethodType(ctx));
        return m.type < 0 ? 1 : 0;
    }
    case kDeleteArgs:
    case kInsertArgs:
    case kUpdateArgs: {
        auto& m = src.methods[id == kDeleteArgs ? 0 : id == kInsertArgs ? 1 : 2];
        m.given = true;
        m.arguments = ParseMethArgList(ctx);
        return m.arguments == nullptr ? 1 : 0;
    }
    case kDataStorage: {
        std::u16string word;
        if (!TakeWordOrString(ctx, &word)) {
            return 1;
        }
        if (text16::EqualNoCase(word, u"memory")) {
            src.dataStorage = 0;
        } else if (text16::EqualNoCase(word, u"disk")) {
            src.dataStorage = 1;
        } else {
            return 1;
        }
        return 0;
    }
    case kRetrieveAsNeeded:
        src.retrieveAsNeeded = int16_t(ParseBoolWord(ctx, &err));
        return err;
    case kUpdateKeyInPlace:
        src.updateKeyInPlace = int16_t(ParseBoolWord(ctx, &err));
        return err;
    case kUpdateWhere: {
        int32_t mode = 0;
        // 0, 1 and 2 are the accepted modes; other numbers refuse the table.
        if (ParseSignedInt(ctx, &mode) != 0 || mode < 0 || mode > 2) {
            return 1;
        }
        src.updateWhere = int16_t(mode);
        return 0;
    }
    case kArguments:
        return ParseRetrievalArguments(ctx, &src.arguments);
    // Both kinds go into one list and so share one numbering; nothing records which word a column
    // came from.
    case kColumn:
    case kWorkColumn: {
        if (src.columns.size() >= kMaxColumns) {
            return 1;  // more than 1000 columns
        }
        // Left uninitialised on purpose: ParseColumnDesc zeroes the record before it reads.
        ColumnDesc column;
        if (ParseColumnDesc(ctx, &column) != 0) {
            return 1;
        }
        src.columns.push_back(column);
        return 0;
    }
    default:
        return 1;  // the Describe-only attributes
    }
}

// For texts that must outlive the local strings they are cut from.
char16_t* PoolCopy(LXInstance* instance, std::u16string_view text) {
    return shPoolStrDup(instance->pool, text);
}

}  // namespace

// Fills the SQL parameter list of the table from the text; false when a
// parameter names no retrieval argument or memory is short.
bool SetSelectText(LXInstance* instance, TableData* table, const char16_t* text) {
    // U+0001 marks the parameters in the kept text: a text that holds one
    // of its own could not be written back as it was given.
    if (std::u16string_view(text).find(char16_t(1)) != std::u16string_view::npos) {
        return false;
    }
    std::u16string names;
    uint16_t count = 0;
    // Needs table->arguments to be filled already, since the parameters are matched against them
    // below. The kept text has U+0001 in place of each extracted parameter, and names holds the
    // parameters in the same order.
    std::u16string replaced = ExtractSqlParameters(text, &names, &count);
    table->selectText = PoolCopy(instance, replaced);
    if (table->selectText == nullptr) {
        return false;
    }
    table->sqlParameters.count = 0;
    table->sqlParameters.items = nullptr;
    // No parameters: the count stays 0 and items null.
    if (count == 0) {
        return true;
    }
    table->sqlParameters.items =
        static_cast<TableArgument*>(shPoolAllocZero(instance->pool, sizeof(TableArgument) * count));
    if (table->sqlParameters.items == nullptr) {
        return false;
    }
    size_t start = 0;
    for (uint16_t i = 0; i < count; ++i) {
        // Each name was written with a closing newline, so the search finds an end for every one
        // of the count names.
        size_t end = names.find(u'\n', start);
        std::u16string_view name = std::u16string_view(names).substr(start, end - start);
        start = end + 1;
        TableArgument& p = table->sqlParameters.items[i];
        p.name = PoolCopy(instance, name);
        if (p.name == nullptr) {
            return false;
        }
        // Raised one at a time, after the name is set, so if a later step fails the count covers
        // entries that have a name.
        table->sqlParameters.count = uint16_t(i + 1);
        // MatchSqlParameters: the argument the parameter names.
        bool found = false;
        for (uint16_t a = 0; a < table->arguments.count; ++a) {
            // Skips the first character of the parameter, which is not part of the argument's
            // name.
            if (text16::EqualNoCase(name.substr(1), table->arguments.items[a].name)) {
                // In this list isList holds the index of the matched retrieval argument, not a
                // list flag: a parameter naming the second argument gets 1. A parameter used twice
                // has two entries with the same index.
                p.isList = a;
                p.type = table->arguments.items[a].type;
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Needs the table's columns to be filled. An argument that matches no column keeps its column at
// 0, the reserved slot, as ParseMethArgList zeroed it.
void ResolveArgumentColumns(TableData* table, MethodArgumentList* list) {
    if (list == nullptr) {
        return;
    }
    for (uint16_t i = 0; i < list->count; ++i) {
        MethodArgument& arg = list->items[i];
        // Kind 1 is the column kind; computes, expressions and unused arguments name no column.
        if (arg.kind != 1 || arg.text == nullptr) {
            continue;
        }
        // Compares with both the name and the dbname. If the text is the name of column 2 and the
        // dbname of column 5, the result is 5.
        for (int c = 1; c < table->slotCount; ++c) {
            const ColumnDesc& column = table->columns[c];
            if ((column.name != nullptr && text16::EqualNoCase(arg.text, column.name)) ||
                (column.dbName != nullptr && text16::EqualNoCase(arg.text, column.dbName))) {
                arg.column = uint16_t(c);  // the last match wins
            }
        }
    }
}

namespace {

// Validation, validation message and filter are expressions (no constant
// part); a text that does not compile is kept as a constant and retried.
AttrExpr* CompileOrKeep(SyntaxContext* ctx, const char16_t* text, int kind) {
    AttrExpr* value = CompileValueText(ctx, text, kind, false);
    if (value == nullptr) {
        value = MakeFallbackConstant(ctx, text, kind);
    }
    return value;
}

// The order of the steps matters: columns and arguments first, then the name table, then what is
// compiled or matched against them. The table is installed in the instance midway, so a failure
// after that point returns 1 with the new table already in place.
int BuildTable(SyntaxContext* ctx, TableSource& src) {
    LXInstance* instance = ctx->instance;
    shPool* pool = instance->pool;
    int n = int(src.columns.size());
    if (n > kMaxColumns) {
        return 1;
    }
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    if (table == nullptr) {
        return 1;
    }
    // One slot more than the source has columns: three columns give slotCount 4 and the valid
    // column numbers 1 to 3.
    table->slotCount = int16_t(n + 1);
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * (n + 1)));
    if (table->columns == nullptr) {
        return 1;
    }
    table->updateTable = src.updateTable;
    if (!src.crosstabData.empty()) {
        table->crosstabDataCount = uint16_t(src.crosstabData.size());
        table->crosstabData = static_cast<char16_t**>(shPoolAlloc(pool, sizeof(char16_t*) * src.crosstabData.size()));
        if (table->crosstabData == nullptr) {
            return 1;
        }
        std::memcpy(table->crosstabData, src.crosstabData.data(), sizeof(char16_t*) * src.crosstabData.size());
    }
    // Slot 0 is no source column. Its flags collect the criteria-dialog bit, so one look at it
    // tells whether some column has that bit.
    ColumnDesc& pseudo = table->columns[0];
    pseudo.type = 16;
    pseudo.width = 26;

    // Retrieval arguments, for the table and for the name table.
    table->arguments.count = uint16_t(src.arguments.size());
    if (!src.arguments.empty()) {
        table->arguments.items =
            static_cast<TableArgument*>(shPoolAlloc(pool, sizeof(TableArgument) * src.arguments.size()));
        if (table->arguments.items == nullptr) {
            return 1;
        }
        std::memcpy(table->arguments.items, src.arguments.data(), sizeof(TableArgument) * src.arguments.size());
    }

    // The columns, in source order, numbered by position.
    std::vector<ExprColumnSource> sources(size_t(n) + 1);
    std::vector<uint16_t> keys;
    for (int i = 1; i <= n; ++i) {
        ColumnDesc& column = table->columns[i];
        // A plain copy of the record, so the table's column takes over the string pointers that
        // were parsed.
        column = src.columns[size_t(i - 1)];
        column.id = i;
        if ((column.flags & colFlagCriteriaDialog) != 0) {
            pseudo.flags |= colFlagCriteriaDialog;
        }
        bool computed = column.computeText != nullptr;
        // A computed column does not become a key column, even with key=yes.
        if (computed) {
            ++table->computedCount;
        } else if ((column.flags & colFlagKey) != 0) {
            keys.push_back(uint16_t(i));
        }
        if (column.type == colTypeBlob || column.type == 8) {
            ++table->blobCount;
        }
        // A computed column passes null for its name but still fills its place, which keeps the
        // positions equal to the column numbers. Entry 0 stays at its default values.
        sources[size_t(i)] = ExprColumnSource{column.type, computed ? nullptr : column.name, column.width};
    }
    ExprNameTable* names = NewExprNameTable(pool, instance->blockOwner, sources.data(), uint16_t(n + 1));
    if (names == nullptr) {
        return 1;
    }
    if (table->arguments.count > 0) {
        auto* args = static_cast<ExprArgument*>(shPoolAlloc(pool, sizeof(ExprArgument) * table->arguments.count));
        if (args == nullptr) {
            // The instance does not hold the new name table yet, so it has to be freed here on
            // failure.
            FreeExprNameTable(names);
            return 1;
        }
        for (uint16_t a = 0; a < table->arguments.count; ++a) {
            args[a] = ExprArgument{table->arguments.items[a].name, table->arguments.items[a].type,
                                   table->arguments.items[a].isList};
        }
        names->arguments = args;
        names->argumentCount = table->arguments.count;
    }
    names->groupCount = uint16_t(instance->groupCount);
    // The former name table goes only when its replacement is complete, so the failures above
    // leave the instance with the old one.
    if (instance->exprNames != nullptr) {
        FreeExprNameTable(instance->exprNames);
    }
    instance->exprNames = names;
    instance->tableData = table;

    if (!keys.empty()) {
        table->keyColumns = static_cast<uint16_t*>(shPoolAlloc(pool, sizeof(uint16_t) * keys.size()));
        if (table->keyColumns == nullptr) {
            return 1;
        }
        std::memcpy(table->keyColumns, keys.data(), sizeof(uint16_t) * keys.size());
        table->keyCount = uint16_t(keys.size());
    }
    for (int i = 1; i <= n; ++i) {
        ColumnDesc& column = table->columns[i];
        if (column.validationText != nullptr) {
            column.validation = CompileOrKeep(ctx, column.validationText, opHolderBoolean);
        }
        // An empty message is not compiled; validationMsg stays null, as for a column without one.
        if (column.validationMsgText != nullptr && column.validationMsgText[0] != 0) {
            column.validationMsg = CompileOrKeep(ctx, column.validationMsgText, opHolderString);
        }
    }
    bool anyMethod = src.methods[0].given || src.methods[1].given || src.methods[2].given;
    if (anyMethod) {
        table->methods = static_cast<UpdateMethods*>(shPoolAllocZero(pool, sizeof(UpdateMethods)));
        if (table->methods == nullptr) {
            return 1;
        }
        for (int m = 0; m < 3; ++m) {
            // The slot of a method that was not given stays null, from the zeroed record.
            if (!src.methods[m].given) {
                continue;
            }
            auto* method = static_cast<UpdateMethod*>(shPoolAllocZero(pool, sizeof(UpdateMethod)));
            if (method == nullptr) {
                return 1;
            }
            method->type = src.methods[m].type;
            method->text = src.methods[m].text;
            method->arguments = src.methods[m].arguments;
            // Works here because the columns were filled further up.
            ResolveArgumentColumns(table, method->arguments);
            table->methods->method[m] = method;
        }
    }
    // Takes the blob and computed columns off the count. A table made with 11 slots that has one
    // blob and two other computed columns ends at 8. The validations above are compiled before
    // this change, the filter below after it.
    names->columnCount = uint16_t(names->columnCount - table->blobCount - table->computedCount);
    table->updateKeyInPlace = src.updateKeyInPlace;
    table->updateWhere = src.updateWhere;
    table->itemStoreMode = src.dataStorage;
    table->language = src.language;

    // 1 is the value when no source is given. Retrieve gives 2, a procedure 3, unbound 4, and when
    // several are given the first in that order decides.
    table->dataSource = 1;
    if (src.retrieve != nullptr) {
        if (!SetSelectText(instance, table, src.retrieve)) {
            return 1;
        }
        table->dataSource = 2;
    } else if (src.procedure != nullptr) {
        // This text, in any case, is not treated as a procedure call: the source stays 1 and no
        // select text or parameters are stored.
        if (text16::EqualNoCase(src.procedure, u"ADO Dataset")) {
            table->dataSource = 1;
        } else {
            // A procedure goes through the same parameter extraction as a select, so its text also
            // ends up in selectText.
            if (!SetSelectText(instance, table, src.procedure)) {
                return 1;
            }
            table->dataSource = 3;
        }
    } else if (src.unbound != nullptr) {
        table->dataSource = 4;
    }
    table->retrieveAsNeeded = src.retrieveAsNeeded;
    // The sort is parsed by compile completion, when every name is known.
    table->sortText = src.sort;
    if (src.filter != nullptr) {
        table->filterExpression = CompileOrKeep(ctx, src.filter, opHolderBoolean);
    }
    table->sortSequence = src.sortSequence;
    return 0;
}

}  // namespace

// Returns the text with every extracted marker replaced by one U+0001; the nth U+0001 belongs to
// the nth line of names. The count is reset but names is appended to, so the caller passes it
// empty.
std::u16string ExtractSqlParameters(std::u16string_view text, std::u16string* names, uint16_t* count) {
    std::u16string out;
    out.reserve(text.size());
    *count = 0;
    // The markers as every reader of retrieval arguments finds them: none
    // inside a string literal, a quoted name, a comment or a type cast (the
    // statement goes to the database with its comments removed, and a
    // parameter taken from one would leave every later argument bound to
    // its neighbour's place).
    size_t pos = 0;
    shSqlMarker m{};
    // The limit keeps the uint16_t count from wrapping; markers beyond it would stay in the text
    // as they are.
    while (*count < 0xFFFF && shSqlNextMarker(text, pos, &m)) {
        out.append(text.substr(pos, m.start - pos));
        // The marker is kept whole, lead character included; SetSelectText drops that character
        // when it compares.
        names->append(text.substr(m.start, m.length));
        names->push_back(u'\n');
        ++*count;
        out.push_back(char16_t(1));
        // The search resumes behind the marker, so the text between markers is copied once and
        // unchanged.
        pos = m.start + m.length;
    }
    out.append(text.substr(pos));
    return out;
}

// The same description without the parentheses. The first token that is not an attribute word is
// left for the caller, who decides whether it may stand there.
int ParseColumnDescAttributes(SyntaxContext* ctx, ColumnDesc* column) {
    std::memset(column, 0, sizeof *column);
    bool typed = false;
    if (ParseColumnAttributes(ctx, column, &typed) != 0) {
        return 1;
    }
    return IsCompleteColumnDesc(ctx, column, typed) ? 0 : 1;
}

// Ends at the first token that is not a word and leaves it to the caller. The instance's tableData
// is not replaced until the whole element has been read.
int ParseTableElement(SyntaxContext* ctx) {
    TableSource src;
    for (;;) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            break;
        }
        int32_t id = FindKeyword(shTokenText(word), kTableAttrs, KeywordCount(kTableAttrs));
        if (Absent(id)) ReportUnknownWord(ctx, u"has no attribute", shTokenText(word));
        shTokenRelease(ctx->pool, word);
        if (Absent(id)) {
            return 1;
        }
        // Without a number in parentheses the text goes to entry 0.
        int32_t index = 0;
        if (id == kCrosstabData && shLexerNextType(ctx->lexer) == shTokOpen) {
            if (ParseSignedInt(ctx, &index) != 0 || index < 0 || index >= kMaxListItems) {
                return 1;
            }
        }
        if (!ParseEquals(ctx)) {
            return 1;
        }
        if (id == kCrosstabData) {
            char16_t* text = ParseStringLiteral(ctx);
            if (text == nullptr) {
                return 1;
            }
            if (src.crosstabData.size() <= size_t(index)) {
                // Grows to the index and fills the gap with null: a lone entry 2 makes three
                // entries, the first two null. An index given again replaces its text.
                src.crosstabData.resize(size_t(index) + 1, nullptr);
            }
            src.crosstabData[size_t(index)] = text;
            continue;
        }
        if (ReadTableAttribute(ctx, src, id) != 0) {
            return 1;
        }
    }
    return BuildTable(ctx, src);
}

// The reverse of kArgumentTypes: type 10 with list set gives "decimallist". A type without a word
// gives an empty view, and a new type has to be added in both places.
std::u16string_view ArgumentTypeWord(uint16_t type, bool list) {
    switch (type) {
    case 1: return list ? u"stringlist" : u"string";
    case 2: return list ? u"numberlist" : u"number";
    case 3: return list ? u"datetimelist" : u"datetime";
    case 4: return list ? u"datelist" : u"date";
    case 5: return list ? u"timelist" : u"time";
    case 10: return list ? u"decimallist" : u"decimal";
    default: return u"";
    }
}

// The table also lists words that ParseTableElement refuses, such as COLUMNS and SQLSELECT, so
// finding a word in it does not mean that it may be compiled.
const KeywordEntry* TableAttributeTable(uint16_t* count) {
    *count = KeywordCount(kTableAttrs);
    return kTableAttrs;
}

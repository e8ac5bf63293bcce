#include "styles/gen_database.h"

#include "platform/db/describe_rows.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"

namespace {

// Rows read to type and size the columns a database leaves open.
constexpr int kSampleRows = 1000;

std::u16string Text(const char16_t* p) {
    return p != nullptr ? std::u16string(p) : std::u16string();
}

// The generator's type code of a described column: the layer's data kind,
// with long binary data as binary text (kind 14, subtype -4). A decimal
// without a fixed scale keeps each value's own places (28 decimals: as many
// as a decimal holds), so that no value passes through a double.
DbResultColumn FromLayer(const shResultColumn& c) {
    DbResultColumn out;
    out.name = Text(c.name);
    out.origin = Text(c.originName);
    out.table = Text(c.tableName);
    out.type = c.dataKind;
    out.length = c.dbLength;
    out.decimals = c.decimals > 0 ? c.decimals : 0;
    if (c.dataKind == shDbKindBlob || c.longBinary) {
        out.type = 14;
        out.subtype = -4;
        out.length = 32767;
    } else if (c.dataKind == shDbKindDecimal && c.decimals < 0) {
        out.decimals = 28;
    }
    out.computed = c.computed != 0;
    out.identity = c.identity != 0;
    out.readOnly = c.readOnly != 0;
    out.noEquality = c.noEquality != 0;
    return out;
}

std::vector<DbResultColumn> FromList(shList* list) {
    std::vector<DbResultColumn> out;
    if (list == nullptr) return out;
    for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list))
        if (v != nullptr) out.push_back(FromLayer(*static_cast<shResultColumn*>(v)));
    return out;
}

}  // namespace

std::vector<DbResultColumn> TransactionGenDatabase::CurrentColumns() {
    return FromList(t_ != nullptr ? t_->resultColumns : nullptr);
}

bool TransactionGenDatabase::DescribeSelect(std::u16string_view sql, std::vector<DbResultColumn>* out,
                                            std::u16string* error) {
    std::u16string text(sql);
    shDbPrepare(t_, text.c_str(), 0);
    // A report's select reads rows, as its retrieve will: a statement that
    // would change something is refused before anything is written.
    if (t_->status == shDbOk && shDbStatementWrites(t_) > 0) {
        *error = u"A report's select only reads. " + Text(t_->errorText);
        return false;
    }
    // Some rows are read, so a column without a declared type or length is
    // typed and sized by its values.
    shList* list = nullptr;
    std::vector<int32_t> lengths;
    if (t_->status == shDbOk) shDbDescribeFromRows(t_, kSampleRows, &list, &lengths);
    if (t_->status != shDbOk) {
        *error = t_->errorText;
        return false;
    }
    if (list == nullptr || shListCount(list) == 0) {
        *error = u"A report's select only reads. The statement returns no rows.";
        return false;
    }
    *out = FromList(list);
    for (size_t i = 0; i < out->size() && i < lengths.size(); ++i) (*out)[i].sampledLength = lengths[i];
    return true;
}

bool TransactionGenDatabase::DescribeProcedure(int resultSet, std::u16string_view call,
                                               std::vector<DbResultColumn>* out, std::u16string* error) {
    std::u16string text(call);
    shDbDeclareProcedure(t_, text.c_str(), resultSet);
    shList* list = nullptr;
    if (t_->status == shDbOk) shDbDescribeOnly(t_, &list);
    if (t_->status != shDbOk) {
        *error = t_->errorText;
        return false;
    }
    *out = FromList(list);
    return true;
}

std::vector<std::u16string> TransactionGenDatabase::KeyColumns(std::u16string_view owner, std::u16string_view table) {
    std::vector<std::u16string> names;
    std::u16string o(owner), n(table);
    char16_t* list = shDbKeyColumns(t_, o.c_str(), n.c_str());
    for (const char16_t* p = list; p != nullptr && *p != 0; p += std::char_traits<char16_t>::length(p) + 1)
        names.emplace_back(p);
    shDbFreeKeyColumns(t_, list);
    return names;
}

bool TransactionGenDatabase::BinaryComparable() {
    int32_t answer = shDbAsk(t_, shReqBinaryComparable);
    return t_->status == shDbOk && answer != 0;
}

std::vector<std::pair<std::u16string, std::u16string>> GenDatabase::SelectTables(std::u16string_view sql) {
    // Reading the FROM clause needs no connection, only a record for the
    // layer's blocks.
    std::vector<std::pair<std::u16string, std::u16string>> tables;
    shTransaction* t = nullptr;
    if (shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t) == 0 || t == nullptr) return tables;
    std::u16string text(sql);
    if (shDbDescription* d = shDbDescribe(t, text.c_str())) {
        for (int32_t i = 0; i < d->tableCount; ++i)
            tables.emplace_back(Text(d->owners != nullptr ? d->owners[i] : nullptr), Text(d->tables[i]));
        shDbDescribeFree(t, d);
    }
    shDbRelease(t);
    return tables;
}

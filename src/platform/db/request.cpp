// Requests of the transaction layer: the DBMS traits as SQLite answers them,
// the binaryhex literal, and the prepared-statement reuse of the update run.
#include "platform/db/db_internal.h"
#include "platform/shr/list.h"

#include <string>

using namespace lvdb;

namespace {

// The statement is kept in the state between requests: prepare once, then bind and execute as
// often as needed, then end. The old one is finalized and the pointer cleared before anything can
// fail, so no later request meets a finalized statement.
void ReusePrepare(shTransaction* t) {
    if (!CheckConnected(t)) return;
    shDbState* s = t->state;
    if (s->reuseStmt) sqlite3_finalize(s->reuseStmt);
    s->reuseStmt = nullptr;
    if (!t->argText) {
        Fail(t, shDbErrUsage, u"No statement text given.");
        return;
    }
    s->reuseStmt = PrepareOne(t, t->argText);
}

void ReuseBind(shTransaction* t) {
    if (!CheckConnected(t)) return;
    shDbState* s = t->state;
    if (!s->reuseStmt) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return;
    }
    // SQLite refuses to bind to a statement that is still being stepped, so it is reset first. A
    // reset keeps the old values, hence the separate clearing: a parameter without a new value
    // becomes NULL instead of repeating the last run.
    sqlite3_reset(s->reuseStmt);
    sqlite3_clear_bindings(s->reuseStmt);
    BindParams(t, s->reuseStmt, static_cast<shList*>(t->argThird));
}

void ReuseExecute(shTransaction* t) {
    if (!CheckConnected(t)) return;
    shDbState* s = t->state;
    if (!s->reuseStmt) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return;
    }
    sqlite3* db = s->conn->db;
    sqlite3_reset(s->reuseStmt);
    int rc;
    // Rows, such as those of a RETURNING clause, are stepped over and dropped, as the statement is
    // finished only at SQLITE_DONE.
    while ((rc = sqlite3_step(s->reuseStmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The error is taken from the connection before the reset makes another call on it.
        FailDb(t, db);
        sqlite3_reset(s->reuseStmt);
        return;
    }
    // SQLite keeps the change count of the last writing statement, so a read-only one would
    // otherwise report a count that is not its own.
    s->rowsAffected = sqlite3_stmt_readonly(s->reuseStmt) ? 0 : sqlite3_changes64(db);
    // Ends the run so that the idle statement holds no locks. The bindings stay, so it can be
    // executed again without a new bind.
    sqlite3_reset(s->reuseStmt);
}

}  // namespace

namespace lvdb {

// The caller supplies the buffer in argThird, with room for the opening, the digits, the closing
// quote and a final zero: X'0A1F' takes 8 characters.
void BinaryHexLiteral(shTransaction* t, std::u16string_view open) {
    const char16_t* hex = t->argText;
    char16_t* out = static_cast<char16_t*>(t->argThird);
    if (!hex || !out) {
        Fail(t, shDbErrUsage, u"Binary literal: missing text or output.");
        return;
    }
    // The converted bytes are not used further; the conversion only proves the text valid before
    // the output is touched.
    std::string bytes;
    if (!HexToBytes(hex, std::u16string_view(hex).size(), &bytes)) {
        Fail(t, shDbErrConvert, u"Binary literal: the text is not hexadecimal digits.");
        return;
    }
    size_t k = 0;
    for (char16_t c : open) out[k++] = c;
    for (char16_t c : HexDigitsOf(hex)) out[k++] = c;
    out[k++] = u'\'';
    out[k] = 0;
}

}  // namespace lvdb

void shDbDispatchEntry(shTransaction* t) {
    if (!t) return;
    Begin(t);
    // Requests that just return below thereby answer 0, and no answer of an earlier request is
    // left behind.
    t->answer = 0;
    switch (t->request) {
    case shReqPostConnect:
    case shReqDateTimeNotInWhere:
    case shReqDecimalLiteral:  // decimals are written as plain number text
    case shReqTimeNotInWhere:
    case shReqNumberText:
    case shReqEngineBindings:  // the layer describes and binds results itself
    case shReqBlobConnection:
    case shReqNumbersAsText:
    case shReqGeneral:
        return;
    case shReqRetrieveBindStyle:
        t->answer = 1;  // ":name": every retrieval argument is bound
        return;
    case shReqUpdateBindStyle:
        t->answer = 2;  // "?"
        return;
    case shReqQuotedTimestamps:
    case shReqQuoteTimestampName:
    case shReqTimestampCheck:
    case shReqBinaryComparable:  // blobs compare byte by byte
        t->answer = 1;
        return;
    case shReqProcedureAllowed:
        // This answer goes through argThird, not through answer, which stays 0.
        if (t->argThird) *static_cast<int32_t*>(t->argThird) = 0;
        return;
    case shReqBinaryHex:
        BinaryHexLiteral(t, u"X'");
        return;
    case shReqReusePrepare:
        ReusePrepare(t);
        return;
    case shReqReuseBind:
        ReuseBind(t);
        return;
    case shReqReuseExecute:
        ReuseExecute(t);
        return;
    case shReqReuseEnd:
        if (t->state && t->state->reuseStmt) {
            sqlite3_finalize(t->state->reuseStmt);
            t->state->reuseStmt = nullptr;
        }
        return;
    default:
        Fail(t, shDbErrUnsupported, u"Request " + std::u16string(1, u'#') +
                                        FromUtf8(std::to_string(t->request)) + u" is not supported.");
        return;
    }
}

// A dispatch function set on the transaction takes precedence over the built-in one.
void shDbRequest(shTransaction* t) {
    if (!t) return;
    if (t->dispatch) t->dispatch(t);
    else shDbDispatchEntry(t);
}

void shDbRequestAlt(shTransaction* t) {
    if (!t) return;
    t->request = shReqTimestampCheck;
    shDbRequest(t);
}

// Overwrites the request field of t. A 0 may also mean a null t or, with the built-in dispatch, an
// unsupported code.
int32_t shDbAsk(shTransaction* t, int32_t code) {
    if (!t) return 0;
    t->request = code;
    shDbRequest(t);
    return t->answer;
}

int32_t shDbOption(const shTransaction*, int32_t option) {
    return option == shOptExponentForm ? 1 : 0;
}

// The transaction interface: the host's database connections over the
// database transaction layer. A connection lives from a successful Connect
// to its Disconnect; every slot uses it only while it is registered live.
// The host's connection texts go to the layer as they are and are never
// kept, logged or shown here.
#include <algorithm>
#include <new>

#include "data/db_context.h"
#include "data/table_data.h"
#include "host/iface_frame.h"
#include "host/iface_objects.h"
#include "host/window_api.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"

namespace {

using Self = lvTransactionFunctions;
constexpr ComLiveKind kKind = ComLiveKind::transactionFunctions;

bool Live(Self* self) {
    return ComIsLive(kKind, self);
}

// The connection handle is the transaction's own address, so a handle that is registered live can
// be used directly and any other becomes null.
shTransaction* LiveConnection(lvConnection* connection) {
    return ComIsLive(ComLiveKind::connection, connection) ? connection : nullptr;
}

// n counts from 1, so Text(host, 5) reads texts[4]; a text the host left null is passed on as an
// empty one.
const char16_t* Text(const lvHostTransaction* host, int n) {
    const char16_t* text = host->texts[n - 1];
    return text != nullptr ? text : u"";
}

void ClearHost(lvHostTransaction* host) {
    host->status1 = 0;
    host->status2 = 0;
    host->status3 = 0;
    host->errorText[0] = u'\0';
    if (host->returnText != nullptr && host->returnTextCapacity > 0) host->returnText[0] = u'\0';
}

// The layer supplies two status values; the host's third is set to 0.
void CopyStatus(lvHostTransaction* host, const shTransaction* t) {
    host->status1 = t->status;
    host->status2 = t->status2;
    host->status3 = 0;
    CopyToBuffer(t->errorText, host->errorText, 256);
}

void CopyReturnText(lvHostTransaction* host, const shTransaction* t) {
    CopyToBuffer(t->returnText != nullptr ? t->returnText : u"", host->returnText, host->returnTextCapacity);
}

int32_t Release(Self* self) {
    FreeInterfaceObject(kKind, self);
    return 1;
}

// The result 1 means only that the call was accepted. A failed connection also returns 1, with
// *out null and, where the layer gave a status, the host's status and error text filled. If no
// pool or transaction could be made the status stays 0, so *out is the value to test.
int32_t Connect(Self* s, lvHostTransaction* host, lvConnection** out) {
    Put(out, nullptr);
    if (!Live(s) || host == nullptr) return 0;
    return Guarded(1, [&] {
        ClearHost(host);
        // Each connection gets a pool of its own, which is destroyed after the transaction made in
        // it, on the failure paths here as in Disconnect.
        shPool* pool = shPoolCreateSized("connection");
        if (pool == nullptr) return 1;
        shTransaction* t = nullptr;
        shDbCreate(pool, Text(host, 1), Text(host, 5), Text(host, 3), Text(host, 4), Text(host, 9), 0, &t);
        if (t == nullptr) {
            shPoolDestroy(pool);
            return 1;
        }
        if (t->status != 0) {
            CopyStatus(host, t);
            shDbFree(t);
            shPoolDestroy(pool);
            return 1;
        }
        shDbConnect(t, Text(host, 2), Text(host, 6), Text(host, 7), Text(host, 8));
        if (t->status != 0) {
            CopyStatus(host, t);
            // A connect can fail after the layer already holds a connection; that one needs
            // shDbRelease, while a bare transaction is just freed.
            if (t->connection != nullptr) shDbRelease(t);
            else shDbFree(t);
            shPoolDestroy(pool);
            return 1;
        }
        t->request = shReqPostConnect;
        shDbRequest(t);
        CopyReturnText(host, t);
        // Registered last, once the post-connect request has run, so no other slot accepts the
        // handle before setup is complete.
        ComRegisterLive(ComLiveKind::connection, t);
        Put(out, t);
        return 1;
    });
}

// The host record is optional; when given it is cleared even if the connection is then refused. A
// second call with the same handle returns 0, since the first one unregistered it.
int32_t Disconnect(Self* s, lvConnection* connection, lvHostTransaction* host) {
    if (!Live(s)) return 0;
    if (host != nullptr) ClearHost(host);
    shTransaction* t = LiveConnection(connection);
    if (t == nullptr) return 0;
    return Guarded(1, [&] {
        // Read now, because the transaction may not be touched after shDbRelease and the pool is
        // destroyed after that.
        shPool* pool = t->pool;
        // With noEndOfWork set, neither commit nor rollback is issued here.
        if (t->noEndOfWork == 0) {
            if (t->commitOnDisconnect != 0) shDbCommit(t);
            else shDbRollback(t);
            if (t->status != 0) {
                // A failed commit or rollback is passed to the error callback, if there is one,
                // and does not stop the disconnect. callbackError holds the code only during that
                // call.
                t->callbackError = t->status;
                t->request = shReqDisconnectError;
                if (t->errorCallback != nullptr) t->errorCallback(t);
                t->callbackError = 0;
            }
        }
        shDbClosing(t, 1);
        if (host != nullptr) CopyReturnText(host, t);
        // Reports still attached to the connection let go of it.
        for (LXInstance* report : InstancesUsingConnection(t)) {
            // Reports without table data or attached to another transaction are left alone. This
            // has to come before shDbRelease, or a report would keep a pointer to a released
            // transaction.
            DbRunState* state = report->tableData != nullptr ? report->tableData->dbRun : nullptr;
            if (state != nullptr && state->transaction == t) SetTransObject(report, nullptr);
        }
        ComUnregisterLive(ComLiveKind::connection, t);
        shDbRelease(t);
        shPoolDestroy(pool);
        return 1;
    });
}

// Commit, rollback and begin-work share this body, with the layer function fixed at compile time.
// It returns 1 even when that function fails; the host reads the outcome with GetErrorCode.
template <void (*Call)(shTransaction*)>
int32_t UnitOfWork(Self* s, lvConnection* connection) {
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    Call(t);
    return 1;
}

int32_t RunRequest(Self* s, lvConnection* connection, int32_t value) {
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    // The transaction's own request and argument are saved and put back, so a general request
    // leaves no trace in those two fields.
    int32_t request = t->request, argument = t->argValue;
    t->request = shReqGeneral;
    t->argValue = value;
    shDbRequest(t);
    t->request = request;
    t->argValue = argument;
    return 1;
}

int32_t QueryValue(Self* s, lvConnection* connection, int32_t argument, int64_t* out) {
    Put(out, 0);
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    int64_t cell = 0;
    shDbQuery(t, argument, &cell);
    Put(out, cell);
    return 1;
}

int32_t FreeBlock(Self* s, lvConnection* connection, void* block) {
    if (!Live(s)) return 0;
    // A null block succeeds without looking at the connection, though the interface object itself
    // must be live.
    if (block == nullptr) return 1;
    shTransaction* t = LiveConnection(connection);
    if (t == nullptr) return 0;
    shPoolTakeBack(t->pool, block);  // only a block handed out from the connection's pool
    return 1;
}

int32_t GetErrorCode(Self* s, lvConnection* connection, int32_t* out) {
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    Put(out, t->status);
    // Reading an error clears the pending mark but keeps the status, so a second call returns the
    // same code.
    if (t->status != 0) t->pending = 0;
    return 1;
}

int32_t GetStatusValue(Self* s, lvConnection* connection, int32_t* out) {
    Put(out, 0);
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    // With status -1 and status2 100 the call returns 1 and *out stays 0: the second value is
    // given only when the first is 0.
    if (t->status == 0) Put(out, t->status2);
    return 1;
}

int32_t GetConnection(Self* s, lvConnection* connection, lvConnection** out) {
    Put(out, nullptr);
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    // Hands back the same handle with no reference added, or null while the last status is an
    // error.
    if (t->status == 0) Put(out, t);
    return 1;
}

int32_t GetRowsAffected(Self* s, lvConnection* connection, int32_t* out) {
    Put(out, 0);
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    if (t->status == 0) Put(out, shDbRowsAffected(t));
    return 1;
}

int32_t GetReturnText(Self* s, lvConnection* connection, const char16_t** out) {
    shTransaction* t = Live(s) ? LiveConnection(connection) : nullptr;
    if (t == nullptr) return 0;
    // This is the transaction's own text, not a copy as in Connect, so the host must be done with
    // it before Disconnect.
    Put(out, t->returnText);
    return 1;
}

// The slots are filled by position, so this order must match the members of
// lvTransactionFunctionsSlots.
constexpr lvTransactionFunctionsSlots kSlots = {
    Release,          Connect,        Disconnect,   UnitOfWork<shDbCommit>, UnitOfWork<shDbRollback>,
    UnitOfWork<shDbBeginWork>, RunRequest, QueryValue, FreeBlock,    GetErrorCode,
    GetStatusValue,   GetConnection,  GetRowsAffected, GetReturnText,
};

}  // namespace

lvTransactionFunctions* NewTransactionFunctions() {
    return NewInterfaceObject<lvTransactionFunctions>(kKind, &kSlots);
}

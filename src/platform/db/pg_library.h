// The entries of libpq the PostgreSQL side calls, loaded when the first
// PostgreSQL connection is made rather than when the engine starts (with
// the client library come its own: Kerberos, LDAP, TLS). The PostgreSQL
// files call them by their libpq names, which this header maps onto the
// loaded entries; nothing may call one before PgLoadLibrary succeeded.
#pragma once

#include <libpq-fe.h>

#include <string>

namespace lvdb {

#define LV_PQ_ENTRIES(X)                                                                                         \
    X(PQcancel) X(PQclear) X(PQcmdTuples) X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse)            \
    X(PQconsumeInput) X(PQdescribePrepared) X(PQerrorMessage) X(PQescapeIdentifier) X(PQescapeStringConn)      \
    X(PQexec) X(PQexecParams) X(PQfinish) X(PQfmod) X(PQfname) X(PQfreeCancel) X(PQfreemem) X(PQftable)        \
    X(PQftablecol) X(PQftype) X(PQgetCancel) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue)        \
    X(PQisBusy) X(PQmakeEmptyPGresult) X(PQnfields) X(PQnparams) X(PQntuples) X(PQprepare)                     \
    X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus) X(PQsendQueryParams)                       \
    X(PQsetNoticeProcessor) X(PQsocket) X(PQstatus) X(PQtransactionStatus)

struct PqEntries {
#define LV_PQ_MEMBER(name) decltype(&::name) name##_ = nullptr;
    LV_PQ_ENTRIES(LV_PQ_MEMBER)
#undef LV_PQ_MEMBER
};
extern PqEntries gPq;

// Loads libpq once per process: true when every entry is there, else false
// with the reason.
bool PgLoadLibrary(std::string* why);

}  // namespace lvdb

#define PQcancel lvdb::gPq.PQcancel_
#define PQclear lvdb::gPq.PQclear_
#define PQcmdTuples lvdb::gPq.PQcmdTuples_
#define PQconnectdbParams lvdb::gPq.PQconnectdbParams_
#define PQconninfoFree lvdb::gPq.PQconninfoFree_
#define PQconninfoParse lvdb::gPq.PQconninfoParse_
#define PQconsumeInput lvdb::gPq.PQconsumeInput_
#define PQdescribePrepared lvdb::gPq.PQdescribePrepared_
#define PQerrorMessage lvdb::gPq.PQerrorMessage_
#define PQescapeIdentifier lvdb::gPq.PQescapeIdentifier_
#define PQescapeStringConn lvdb::gPq.PQescapeStringConn_
#define PQexec lvdb::gPq.PQexec_
#define PQexecParams lvdb::gPq.PQexecParams_
#define PQfinish lvdb::gPq.PQfinish_
#define PQfmod lvdb::gPq.PQfmod_
#define PQfname lvdb::gPq.PQfname_
#define PQfreeCancel lvdb::gPq.PQfreeCancel_
#define PQfreemem lvdb::gPq.PQfreemem_
#define PQftable lvdb::gPq.PQftable_
#define PQftablecol lvdb::gPq.PQftablecol_
#define PQftype lvdb::gPq.PQftype_
#define PQgetCancel lvdb::gPq.PQgetCancel_
#define PQgetResult lvdb::gPq.PQgetResult_
#define PQgetisnull lvdb::gPq.PQgetisnull_
#define PQgetlength lvdb::gPq.PQgetlength_
#define PQgetvalue lvdb::gPq.PQgetvalue_
#define PQisBusy lvdb::gPq.PQisBusy_
#define PQmakeEmptyPGresult lvdb::gPq.PQmakeEmptyPGresult_
#define PQnfields lvdb::gPq.PQnfields_
#define PQnparams lvdb::gPq.PQnparams_
#define PQntuples lvdb::gPq.PQntuples_
#define PQprepare lvdb::gPq.PQprepare_
#define PQresultErrorField lvdb::gPq.PQresultErrorField_
#define PQresultErrorMessage lvdb::gPq.PQresultErrorMessage_
#define PQresultStatus lvdb::gPq.PQresultStatus_
#define PQsendQueryParams lvdb::gPq.PQsendQueryParams_
#define PQsetNoticeProcessor lvdb::gPq.PQsetNoticeProcessor_
#define PQsocket lvdb::gPq.PQsocket_
#define PQstatus lvdb::gPq.PQstatus_
#define PQtransactionStatus lvdb::gPq.PQtransactionStatus_

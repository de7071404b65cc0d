// The PostgreSQL client library, loaded when a command first calls it (see LazyLibrary.h):
// loading it with the libraries it needs in turn (TLS, Kerberos, LDAP) took most of the start of
// a command on table files, which never calls it. A function the table engine comes to call
// and that is not here is linked from the library itself, which the tool then loads at start
// again; the package test says so.
#include "LazyLibrary.h"

#include <libpq-fe.h>

#define TOVEK_LIBPQ(result, name, parameters, arguments) \
    TOVEK_LAZY("libpq.so.5", result, name, parameters, arguments)

extern "C" {

TOVEK_LIBPQ(PGconn*, PQconnectdbParams,
            (const char* const* keywords, const char* const* values, int expandDbname),
            (keywords, values, expandDbname))
TOVEK_LIBPQ(void, PQfinish, (PGconn * conn), (conn))
TOVEK_LIBPQ(ConnStatusType, PQstatus, (const PGconn* conn), (conn))
TOVEK_LIBPQ(int, PQconnectionNeedsPassword, (const PGconn* conn), (conn))
TOVEK_LIBPQ(int, PQconnectionUsedPassword, (const PGconn* conn), (conn))
TOVEK_LIBPQ(char*, PQdb, (const PGconn* conn), (conn))
TOVEK_LIBPQ(char*, PQuser, (const PGconn* conn), (conn))
TOVEK_LIBPQ(char*, PQerrorMessage, (const PGconn* conn), (conn))
TOVEK_LIBPQ(PQconninfoOption*, PQconninfoParse, (const char* conninfo, char** errmsg),
            (conninfo, errmsg))
TOVEK_LIBPQ(void, PQconninfoFree, (PQconninfoOption * options), (options))
TOVEK_LIBPQ(PQnoticeProcessor, PQsetNoticeProcessor,
            (PGconn * conn, PQnoticeProcessor processor, void* arg), (conn, processor, arg))
TOVEK_LIBPQ(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query))
TOVEK_LIBPQ(PGresult*, PQprepare,
            (PGconn * conn, const char* name, const char* query, int count, const Oid* types),
            (conn, name, query, count, types))
TOVEK_LIBPQ(PGresult*, PQexecParams,
            (PGconn * conn, const char* query, int count, const Oid* types,
             const char* const* values, const int* lengths, const int* formats, int resultFormat),
            (conn, query, count, types, values, lengths, formats, resultFormat))
TOVEK_LIBPQ(PGresult*, PQexecPrepared,
            (PGconn * conn, const char* name, int count, const char* const* values,
             const int* lengths, const int* formats, int resultFormat),
            (conn, name, count, values, lengths, formats, resultFormat))
TOVEK_LIBPQ(int, PQsendQueryParams,
            (PGconn * conn, const char* command, int count, const Oid* types,
             const char* const* values, const int* lengths, const int* formats, int resultFormat),
            (conn, command, count, types, values, lengths, formats, resultFormat))
TOVEK_LIBPQ(int, PQsetSingleRowMode, (PGconn * conn), (conn))
TOVEK_LIBPQ(PGresult*, PQgetResult, (PGconn * conn), (conn))
TOVEK_LIBPQ(int, PQputCopyData, (PGconn * conn, const char* buffer, int bytes),
            (conn, buffer, bytes))
TOVEK_LIBPQ(int, PQputCopyEnd, (PGconn * conn, const char* errormsg), (conn, errormsg))
TOVEK_LIBPQ(ExecStatusType, PQresultStatus, (const PGresult* result), (result))
TOVEK_LIBPQ(char*, PQresultErrorField, (const PGresult* result, int code), (result, code))
TOVEK_LIBPQ(int, PQntuples, (const PGresult* result), (result))
TOVEK_LIBPQ(char*, PQgetvalue, (const PGresult* result, int row, int column), (result, row, column))
TOVEK_LIBPQ(int, PQgetlength, (const PGresult* result, int row, int column), (result, row, column))
TOVEK_LIBPQ(int, PQgetisnull, (const PGresult* result, int row, int column), (result, row, column))
TOVEK_LIBPQ(void, PQclear, (PGresult * result), (result))
TOVEK_LIBPQ(void, PQfreemem, (void* pointer), (pointer))
TOVEK_LIBPQ(int, PQsocket, (const PGconn* conn), (conn))
TOVEK_LIBPQ(int, PQbackendPID, (const PGconn* conn), (conn))
TOVEK_LIBPQ(int, PQconsumeInput, (PGconn * conn), (conn))
TOVEK_LIBPQ(PGnotify*, PQnotifies, (PGconn * conn), (conn))

}  // extern "C"

#pragma once

#include "EDatabaseError.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

// One connection to the database server, made from a libpq connection text (a URI or key
// words). Text results, UTF-8, ISO dates. Statements given to run() are prepared on the server
// once per connection. A connection that the server or the network dropped is made again by the
// next statement, unless a transaction or a snapshot went with it. Failures are EDatabaseError with
// the server's reason, prefixed with the component. Used by one thread at a time.
namespace pg {

// A statement's result; owns it.
class Result {
public:
    Result() = default;
    explicit Result(pg_result* r) : m_r(r) {}
    ~Result();
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;

    int rows() const;
    bool isNull(int row, int column) const;
    // The value as text, valid as long as the result.
    std::string_view text(int row, int column) const;
    QString string(int row, int column) const;
    qint64 number(int row, int column) const;
    pg_result* get() const { return m_r; }

private:
    pg_result* m_r = nullptr;
};

// A statement's parameters as text; nullopt is SQL null.
using Params = std::vector<std::optional<QByteArray>>;

class Connection {
public:
    // Connects, asking through the password prompt (see ServerStore.h) when the server wants a
    // password that libpq's own means do not give. table names the table in messages.
    Connection(const QString& conninfo, const QString& component, const QString& table = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& conninfo() const { return m_conninfo; }
    // The libpq connection, for listening on it; null before the first connect.
    pg_conn* handle() const { return m_conn; }
    const QString& component() const { return m_component; }
    // "database 'x' on 'host'", for messages.
    QString place() const;
    QString user() const;
    // The table that messages name from now on.
    void setTable(const QString& table) { m_table = table; }

    EDatabaseError error(const QString& message) const {
        return EDatabaseError::about(m_component, message);
    }

    // Runs one or more statements without parameters.
    Result exec(const QString& sql);
    // Runs a statement with parameters, prepared once on this connection.
    Result run(const QString& sql, const Params& params = {});
    // Runs a statement handing out its rows one at a time (libpq's single-row mode); the
    // statement must not be started again from within sink.
    void stream(const QString& sql, const Params& params,
                const std::function<void(const Result& row)>& sink);

    // Makes the connection see the records as they are now for as long as it lives; a
    // connection that is lost then fails instead of being made again. Given the name that
    // exportSnapshot() gave on another connection, it sees them as that one does.
    void holdSnapshot(const QString& exported = QString());
    // The name of the moment a holdSnapshot() connection sees, for others to share it.
    QString exportSnapshot();

    // A transaction around action: committed when it returns, rolled back when it throws. A
    // connection lost within it fails the statements after, which are not made again. When it
    // is lost while the COMMIT is under way, the server may have committed or not:
    // unsureCommit() then names the transaction for committed() to ask about later.
    void transaction(const std::function<void()>& action);
    const std::optional<QByteArray>& unsureCommit() const { return m_unsureCommit; }
    // Whether the named transaction was committed; connects again to ask.
    bool committed(const QByteArray& transaction);

    // A COPY ... FROM STDIN: started by copyIn(), fed with rows in COPY's text format by
    // putCopyData(), ended by endCopy(), which throws what the server found wrong with them.
    void copyIn(const QString& sql);
    void putCopyData(const QByteArray& data);
    void endCopy();

private:
    void connect();
    void login();
    void ensureConnected();
    Result check(pg_result* r);
    EDatabaseError failure(pg_result* r) const;
    bool lostBy(pg_result* r) const;
    Result readingAgain(const std::function<Result()>& statement);
    // The failure of a connection that can no longer be used.
    EDatabaseError lost();

    pg_conn* m_conn = nullptr;
    QString m_conninfo;
    QString m_component;
    QString m_table;
    void noteStatement(const QString& sql);

    bool m_snapshot = false;
    bool m_lost = false;                       // a failure showed the connection gone
    bool m_begun = false;                      // a transaction is open on the connection
    bool m_inTransaction = false;              // the statement under way began within a transaction
    bool m_transactionGone = false;            // a transaction went with its connection
    std::optional<QByteArray> m_unsureCommit;  // of the last transaction()
    bool m_reading = false;                    // the statement under way only reads
    std::map<QByteArray, QByteArray> m_prepared;  // statement text -> name on the server
};

// A parameter for a stored value (see Row.h).
std::optional<QByteArray> param(const QVariant& value);
std::optional<QByteArray> param(qint64 value);

// An identifier in double quotes, for names of ours.
QString quoted(const QString& identifier);

}  // namespace pg

#pragma once

#include "FieldDef.h"
#include "Row.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A register on a PostgreSQL server: each table is an SQL table of the same name whose columns
// are the fields under their own names (text as varchar of the field's length, dates as date,
// floats as double precision, the auto-increment field as an identity), and the search fields'
// folded keys are expression indexes built from the server's own functions, so that psql and
// any other client read and write the register as it is. The records' row ids are the
// auto-increment field where the table has one, as in a table file, and otherwise a hidden
// identity column "rowid": so a record has the same row id in a table file and on the server.
//
// The connection text is libpq's (a URI or key words); passwords come from libpq's own means
// (~/.pgpass, PGPASSWORD, a service file) or the password prompt, never from the text. Each
// call connects anew and closes before it returns; failures are EDatabaseError with the server's
// reason. Any thread may call them, one call per connection text at a time.
namespace server {

// What the user gives when the server asks for a password.
struct Login {
    QString user;
    QString password;
};

// Asks for a login to server (its host and database, for the user to read), offering user;
// refusal is the server's reason when an earlier login was refused. nullopt: the user declined.
using PasswordPrompt = std::function<std::optional<Login>(
    const QString& server, const QString& user, const QString& refusal)>;

// From this call on, a connection the server refuses for want of a password asks prompt, and a
// refused login asks once more with the server's reason; a login that is taken is kept in memory
// for the other connections of this process. Without a prompt such a connection fails. Call it
// before any connection is made.
void setPasswordPrompt(PasswordPrompt prompt);

// Connects to the server once, asking through the prompt where the server wants a password, so
// that the tables opened after it connect with the login taken, without asking. Throws, prefixed
// with component, when the server cannot be reached or the login is refused or declined.
void signIn(const QString& conninfo, const QString& component);

// The role that may read and write the register's tables, and the one that may only read them.
inline constexpr char kWritingRole[] = "tovek_kayit";
inline constexpr char kReadingRole[] = "tovek_okur";

// Whether the server holds the table (its name in any case).
bool tableExists(const QString& conninfo, const QString& table);

// The problems of a table on the server: its columns against the fields ("Field '%s' not
// found", "Type mismatch ..."), its row ids, its folded key indexes. Empty when it is sound.
QStringList check(const QString& conninfo, const QString& table, const FieldDefs& fields);
// What a sound table lacks that upgradeTable() makes and the workstations do without, slower:
// the notices of its changes. Empty when it lacks nothing.
QStringList checkUpkeep(const QString& conninfo, const QString& table);

// Brings a table that an earlier version made up to date, where the user owns it: the notices
// of its changes that the workstations listen for, and search key indexes that hold their field
// too (so that a filter reads the index alone). What it made, a line each; nothing where the
// user does not own the table.
QStringList upgradeTable(const QString& conninfo, const QString& table, const FieldDefs& fields);

// Creates the table with its indexes and the given records (stored values, in field order), all
// in one transaction. Throws when the table exists.
void createTable(const QString& conninfo, const QString& table, const FieldDefs& fields,
                 const std::vector<Row>& records = {});

// Makes the two roles where they do not exist and gives them their rights on the tables.
void grantRoles(const QString& conninfo, const QStringList& tables);

// Writes many records to tables on the server in one transaction, through COPY: all of them
// or, when commit() is not reached, none. A record whose auto-increment field is null gets the
// table's next number, one that has it keeps it, and the table's numbering goes on after the
// highest number written, as in a table file.
class Writer {
public:
    // Writes to no table until writeTo().
    // withKeys = false, where the user owns the tables, drops their folded key indexes for the
    // load and builds them anew at the end, which is much faster for large loads but keeps
    // every other client from the tables until the commit.
    explicit Writer(const QString& conninfo, bool withKeys = true);
    Writer(const QString& conninfo, const QString& table, const FieldDefs& fields,
           bool withKeys = true);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The records appended from now on go to table, which create makes (with its indexes and
    // history, as createTable() does) in the transaction. Throws as the table's open does, or,
    // with create, when the table exists.
    void writeTo(const QString& table, const FieldDefs& fields, bool create = false);

    // "table 'TakipData' of database 'x' on 'host'", for messages.
    QString place() const;

    // Adds one record (stored values, in field order). Requires a table, and a Writer not yet
    // committed.
    void append(const Row& row);
    // The same under the row id id, which the record keeps (where the auto-increment field is
    // the row id, the record's number is its row id); the row ids go on after it.
    void append(const Row& row, qint64 id);
    // Removes the records the table holds, in the transaction, before those appended after.
    void removeRecords();
    // The table's numbering goes on after number at least, as after a record of that number.
    void continueAfter(qint64 number);
    // Makes every appended record durable, once; the Writer then only goes.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace server

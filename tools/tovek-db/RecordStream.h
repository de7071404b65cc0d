#pragma once

#include "FieldDef.h"
#include "Filter.h"
#include "Store.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>

// The records of one of the register's tables read once, in stored order, straight from its
// file: only the fields asked for, and only the records that pass a filter, which finds them as
// the program's own filter does (through the field's folded key where the table ignores case
// and the field has one). What a command holds is the record at hand; no folded keys and no
// other records are read. The messages
// are those of a Table named "Table1", as the program's own tables are named.
class RecordStream {
public:
    // A table the register knows (kRecordTable or kCrimeTable) of a database (an alias or a
    // directory); the file is opened by open().
    RecordStream(const QString& databaseName, const QString& tableName);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    const FieldDefs& fields() const { return m_fields; }
    // The index of the field named so in any case; throws EDatabaseError when there is none.
    int fieldIndex(const QString& name) const;

    // Only the records that pass the filter text from now on (empty text: every record); throws
    // EDatabaseError when it does not parse.
    void setFilter(const QString& text);

    // Opens the table file and checks its fields; throws EDatabaseError. A command that makes
    // one forEach() and nothing else of the table, which one statement reads as it stood when it
    // began, gives oneRead and spares the table file a second connection.
    void open(bool oneRead = false);
    QString fileName() const;

    // The records forEach() hands out, when that is known without reading them; 0 otherwise.
    qint64 knownCount();

    // Calls sink with each record that passes, in stored order, with the given fields (by
    // their index) in that order; a sink that returns false ends the read. Requires open().
    void forEach(std::span<const int> fields, const RecordSink& sink);

private:
    // Whether the folded key of the filter's field finds the records that pass.
    bool answeredByKey() const;
    void scanThroughFilter(std::span<const int> fields, const RecordSink& sink);

    QString m_databaseName;
    QString m_tableName;
    const FieldDefs& m_fields;
    bool m_ignoreCase;
    std::optional<Filter> m_filter;
    std::unique_ptr<Store> m_store;
};

#pragma once

#include "FieldDef.h"
#include "Store.h"

#include <map>
#include <memory>

// The records of a table held in memory, in place of a table file: what a MemoryStore reads and
// writes. It outlives the stores on it, so that a table closed and opened again finds them.
struct MemoryRecords {
    std::map<qint64, Row> rows;  // by row id
    qint64 lastId = 0;           // ids are never reused
};

// A store over records in memory, for tests: the contract of Store as the table files keep it
// (stored values as a table file gives them back, folded keys for the text fields that are
// search keys, the refused write of a record changed meanwhile), and nothing of a file.
class MemoryStore final : public Store {
public:
    MemoryStore(std::shared_ptr<MemoryRecords> records, const FieldDefs& fields,
                const QString& component);

    QString fileName() const override { return QStringLiteral("memory"); }
    void read(std::span<const qint64> ids, std::span<const int> fields,
              const RecordSink& sink) override;
    void scan(qint64 from, std::span<const int> fields, Order order,
              const RecordSink& sink) override;
    bool hasFoldedKey(int field) const override;
    std::vector<qint64> findFolded(int field, const QString& folded, bool prefix) override;
    void scanFoldedKeys(int field,
                        const std::function<void(std::string_view, qint64)>& sink) override;
    std::unique_ptr<Store> snapshot() override;
    qint64 insertRow(Row& row) override;
    void updateRow(qint64 id, const Row& original, const Row& changed) override;
    void deleteRow(qint64 id) override;

private:
    QVariant stored(int field, const QVariant& value) const;
    QString foldedKey(const Row& row, int field) const;

    std::shared_ptr<MemoryRecords> m_records;
    FieldDefs m_fields;
    QString m_component;
};

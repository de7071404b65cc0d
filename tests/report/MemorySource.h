#pragma once

#include "ReportDataSource.h"

#include <QStringList>

#include <vector>

// Records held in memory as a report's dataset: named fields, one text each, text unless marked
// as numbers or dates. Counts the walks and can fail at a given record, for the engine's tests.
class MemorySource : public ReportDataSource {
public:
    explicit MemorySource(const QStringList& fields = {QStringLiteral("Name")})
        : m_fields(fields) {}

    void add(const QStringList& values) { m_records.push_back(values); }
    // Records named "Name 1", "Name 2", ... in the first field.
    void addNumbered(int count) {
        for (int i = 1; i <= count; ++i) add({QStringLiteral("Name %1").arg(i)});
    }
    // The fields that hold numbers or dates.
    void markNumbersOrDates(const QStringList& fields) { m_numbersOrDates = fields; }
    // next() onto record index (from 0) throws.
    void failAt(int index) { m_failAt = index; }

    void beginWalk() override { ++begun; }
    void endWalk() override { ++ended; }
    void first() override { m_current = 0; }
    void next() override {
        if (++m_current == m_failAt) throw std::runtime_error("the records cannot be read");
    }
    bool eof() const override { return m_current >= int(m_records.size()); }
    int fieldIndex(const QString& name) const override { return int(m_fields.indexOf(name)); }
    QString fieldText(int index) const override {
        return eof() ? QString() : m_records[std::size_t(m_current)].value(index);
    }
    bool isNumberOrDate(int index) const override {
        return m_numbersOrDates.contains(m_fields.value(index));
    }
    int current() const { return m_current; }

    int begun = 0;
    int ended = 0;

private:
    QStringList m_fields;
    QStringList m_numbersOrDates;
    std::vector<QStringList> m_records;
    int m_current = 0;
    int m_failAt = -1;
};

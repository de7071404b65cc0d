#pragma once

#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <random>
#include <vector>

// Realistic, reproducible records for the register: Turkish names and places, dates, crimes,
// colours and some co-defendant numbers. The same seed always gives the same records.
class DemoRecordGenerator {
public:
    explicit DemoRecordGenerator(std::uint64_t seed);

    // Fills values with one record: one QVariant per field of the record table, in the table's
    // order (tables::recordFields()). Text fields hold QString within the field's size, float
    // fields double, date fields QDate; an empty field is a null QVariant. Kod, Sno and Tahyapan
    // stay null, as for records the program adds.
    void next(std::vector<QVariant>& values);

private:
    std::mt19937_64 m_random;
};

// A starter list of common crime names (each at most 40 characters), for a new crime table and
// for the demo records' offences.
const QStringList& commonCrimeNames();

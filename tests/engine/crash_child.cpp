// Helper process for tst_crash: opens the record table and the crime table in the directory
// given and posts, edits and deletes records in a loop until it is killed. Every record holds
// the values of a token (see CrashRecord.h); the tokens of run R are R*100000+1, R*100000+2...
// Before each write it prints what it is about to do, after the call returned what it did,
// each line flushed at once, so the parent knows what must survive and what the kill may have
// cut short:
//   open                                     both tables are open
//   posting <token>      posted <Kod> <token>
//   editing <Kod> <token> edited <Kod>
//   deleting <Kod>        deleted <Kod>
//   crime <token>         crimed <token>      a record of the crime table
#include "CrashRecord.h"
#include "Table.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>

namespace {

constexpr int kMaxRecords = 300;

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

std::unique_ptr<Table> openTable(const QString& directory, const char* name,
                                 const FieldDefs& fields) {
    auto t = std::make_unique<Table>(fields);
    t->setObjectName(QStringLiteral("Table1"));
    t->setDatabaseName(directory);
    t->setTableName(QLatin1String(name));
    t->open();
    return t;
}

void setAll(Table& t, const Row& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!t.fields()[i]->readOnly()) t.fields()[i]->setValue(values[i]);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const qint64 run = std::atoll(argv[2]);
    auto records = openTable(directory, tables::kRecordTable, tables::recordFields());
    auto crimes = openTable(directory, tables::kCrimeTable, tables::crimeFields());
    say(QStringLiteral("open"));
    std::mt19937 random{unsigned(run)};
    Table& t = *records;
    Field* kod = t.fieldByName(QStringLiteral("Kod"));
    for (qint64 token = run * 100000 + 1;; ++token) {
        int what = int(random() % 20);
        // The table stays small enough for the parent to read it whole after every kill.
        if (what < 10 && t.recordCount() >= kMaxRecords) what = 16;
        if (what < 10 || t.isEmpty()) {
            say(QStringLiteral("posting %1").arg(token));
            t.append();
            setAll(t, crashrecord::values(token));
            t.post();
            say(QStringLiteral("posted %1 %2").arg(kod->text()).arg(token));
        } else if (what < 16) {
            t.moveToRow(int(random() % unsigned(t.recordCount())));
            say(QStringLiteral("editing %1 %2").arg(kod->text()).arg(token));
            t.edit();
            setAll(t, crashrecord::values(token));
            t.post();
            say(QStringLiteral("edited %1").arg(kod->text()));
        } else if (what < 19) {
            t.moveToRow(int(random() % unsigned(t.recordCount())));
            const QString gone = kod->text();
            say(QStringLiteral("deleting %1").arg(gone));
            t.deleteRecord();
            say(QStringLiteral("deleted %1").arg(gone));
        } else {
            say(QStringLiteral("crime %1").arg(token));
            crimes->append();
            setAll(*crimes, crashrecord::crime(token));
            crimes->post();
            say(QStringLiteral("crimed %1").arg(token));
        }
    }
}

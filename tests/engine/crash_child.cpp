// Helper process for tst_crash: opens the record table in the directory given and posts,
// edits and deletes records in a loop until it is killed. After each call that returned it
// prints one line on standard output, flushed at once, so the parent knows what must survive:
//   posted <Kod> <Soyadi>   edited <Kod> <Adi>   deleted <Kod>
// Before an edit or a delete it prints "editing <Kod>" or "deleting <Kod>": the kill may come
// after the write and before its line.
#include "Table.h"
#include "TableDefs.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    Table t(tables::recordFields());
    t.setObjectName(QStringLiteral("Table1"));
    t.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    t.setTableName(QLatin1String(tables::kRecordTable));
    t.open();
    std::mt19937 random(unsigned(std::atoi(argv[2])));
    Field* kod = t.fieldByName(QStringLiteral("Kod"));
    for (int i = 0;; ++i) {
        const int what = int(random() % 10);
        if (what < 6 || t.isEmpty()) {
            t.append();
            const QString surname = QStringLiteral("Şahin%1-%2").arg(argv[2]).arg(i);
            t.fieldByName(QStringLiteral("Soyadi"))->setText(surname);
            t.fieldByName(QStringLiteral("Dusunceler"))->setText(QString(50, QChar(u'ğ')));
            t.post();
            std::printf("posted %s %s\n", qPrintable(kod->text()), surname.toUtf8().constData());
        } else if (what < 9) {
            t.moveToRow(int(random() % unsigned(t.recordCount())));
            std::printf("editing %s\n", qPrintable(kod->text()));
            std::fflush(stdout);
            t.edit();
            const QString name = QStringLiteral("Ali%1").arg(i);
            t.fieldByName(QStringLiteral("Adi"))->setText(name);
            t.post();
            std::printf("edited %s %s\n", qPrintable(kod->text()), qPrintable(name));
        } else {
            t.moveToRow(int(random() % unsigned(t.recordCount())));
            const QString gone = kod->text();
            std::printf("deleting %s\n", qPrintable(gone));
            std::fflush(stdout);
            t.deleteRecord();
            std::printf("deleted %s\n", qPrintable(gone));
        }
        std::fflush(stdout);
    }
}

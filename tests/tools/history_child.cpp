// Saves record 1 of the register in DIR over and over, as a clerk's program does, until it is
// killed: each save sets Adi to the number of saves so far, one more than the number it finds.
#include "RegisterTable.h"
#include "TableDefs.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const auto table =
        tables::makeTable(QString::fromLocal8Bit(argv[1]), QLatin1String(tables::kRecordTable));
    table->open();
    Field* adi = table->fieldByName(QStringLiteral("Adi"));
    std::printf("saving\n");
    std::fflush(stdout);
    for (;;) {
        table->edit();
        adi->setText(QString::number(adi->text().toLongLong() + 1));
        table->post();
    }
}

// Program entry. Until the main window lands this opens the register under its alias and shows
// how many records it holds, so a fresh installation can be seen to work end to end.
#include "EDatabaseError.h"
#include "Table.h"
#include "TableDefs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Table table(tables::recordFields());
    table.setObjectName(QStringLiteral("Table1"));
    table.setDatabaseName(QLatin1String(tables::kAlias));
    table.setTableName(QLatin1String(tables::kRecordTable));
    table.setCaseInsensitiveFilter(true);
    try {
        table.open();
    } catch (const Error& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tovek2002"), e.message());
        return 0;
    }
    QLabel window(QStringLiteral("Aranan Şahıslar: %1 kayıt").arg(table.recordCount()));
    window.setWindowTitle(QStringLiteral("Tovek2002"));
    window.setMinimumSize(320, 120);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    app.exec();
    return 0;
}

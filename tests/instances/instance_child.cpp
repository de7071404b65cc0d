// One copy of the program for the two-instance tests: the program's own window set on the
// record table of the Tovek2002 alias, driven by commands on standard input, one a line, as a
// user drives it: "Ekle" or "Düzenle" in the main window, typing into the entry window's boxes,
// "Kaydet", then "Kapat". Each command is answered by one line on standard output:
//   add <token>          ok <Kod>       a new record with the values of token
//   edit <Kod> <token>   ok             the record's values become those of token
//   delete <Kod>         ok             "Sil", answered "Yes"
//   refresh              ok <count>     the record table read again
//   count                ok <count>     the records this copy shows
//   show <Kod>           ok <values>    the values this copy shows (see InstanceRecord.h)
//   quit                                the windows go, the program ends
// A command the program refused with a message answers "error <message>".
#include "DialogAnswerer.h"
#include "InstanceRecord.h"

#include "Application.h"
#include "DateFormat.h"
#include "Program.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

Table* records() {
    return Form5->Table1;
}

void answer(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Makes the record with Kod current, as a click on its row in the grid does.
bool select(qint64 kod) {
    for (int row = 0; row < records()->recordCount(); ++row) {
        records()->moveToRow(row);
        if (qint64(records()->fieldByName(QStringLiteral("Kod"))->asFloat()) == kod) return true;
    }
    return false;
}

QString dateKeys(const QDate& date) {
    const QString day = date.toString(QStringLiteral("dd"));
    const QString month = date.toString(QStringLiteral("MM"));
    const QString year = date.toString(QStringLiteral("yyyy"));
    return dateformat::shortDate().dayFirst ? day + month + year : month + day + year;
}

// Clicks into a box, selects its text and types over it, one key a character.
void typeOver(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString typed(const char* field, int token) {
    if (QLatin1String(field) == QLatin1String("Dtarih"))
        return dateKeys(instancerecord::birthDate(token));
    if (QLatin1String(field) == QLatin1String("Tckimlikno"))
        return QString::number(qint64(10000000000) + token);
    return instancerecord::stored(field, token).toString();
}

// Opens the entry window with action, types the values of token, presses "Kaydet" and then
// "Kapat". The message the program showed, if any, is in error.
void enter(QAction* action, int token, QString* error) {
    auto message = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    action->trigger();
    if (message.answered()) {  // the edit could not even start
        *error = message.text();
        return;
    }
    if (!QTest::qWaitForWindowActive(Form2)) {
        *error = QStringLiteral("the entry window did not open");
        return;
    }
    for (const instancerecord::Box& b : instancerecord::boxes())
        typeOver(Form2->findChild<QLineEdit*>(QLatin1String(b.name)), typed(b.field, token));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    if (message.answered()) *error = message.text();
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
}

QString shown() {
    return instancerecord::textOf(
        [](const char* field) { return records()->fieldByName(QLatin1String(field))->value(); });
}

QString count() {
    return QStringLiteral("ok %1").arg(records()->recordCount());
}

}  // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    program::createWindows();
    Form1->show();
    if (!QTest::qWaitForWindowActive(Form1)) return 2;
    for (std::string input; std::getline(std::cin, input);) {
        const QStringList w = QString::fromStdString(input).split(QLatin1Char(' '));
        const QString& command = w[0];
        QString error;
        QString result = QStringLiteral("ok");
        if (command == QLatin1String("quit")) break;
        if (command == QLatin1String("add")) {
            enter(Form1->Ekle1, w.value(1).toInt(), &error);
            result += QLatin1Char(' ') + records()->fieldByName(QStringLiteral("Kod"))->text();
        } else if (command == QLatin1String("edit")) {
            if (select(w.value(1).toLongLong()))
                enter(Form1->Dzenle1, w.value(2).toInt(), &error);
            else
                error = QStringLiteral("no record ") + w.value(1);
        } else if (command == QLatin1String("delete")) {
            if (select(w.value(1).toLongLong())) {
                auto yes = DialogAnswerer::pressing(QStringLiteral("Evet"));
                Form1->Sil1->trigger();
                if (!yes.answered()) error = QStringLiteral("no question before the delete");
            } else {
                error = QStringLiteral("no record ") + w.value(1);
            }
        } else if (command == QLatin1String("refresh")) {
            records()->refresh();
            result = count();
        } else if (command == QLatin1String("count")) {
            result = count();
        } else if (command == QLatin1String("show")) {
            result = select(w.value(1).toLongLong()) ? QStringLiteral("ok ") + shown()
                                                     : QStringLiteral("missing");
        } else {
            error = QStringLiteral("unknown command ") + command;
        }
        answer(error.isEmpty() ? result : QStringLiteral("error ") + error);
    }
    if (Form5) records()->cancel();
    program::destroyWindows();
    return 0;
}

// The whole program on a register on the server: a server that wants a password asks for it in
// the login dialog before any window is built, a wrong one is asked again with the server's
// reason, and a user of the reading role has "Kaydet" refused with nothing changed. Real windows
// on the offscreen platform; the real dialogs are answered from the test.
#include "DialogAnswerer.h"
#include "PgCluster.h"
#include "TestInput.h"
#include "TestProgram.h"

#include "Alias.h"
#include "Application.h"
#include "EDatabaseError.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// A register on a new database of the cluster, one record in it, and its roles; the name of the
// database.
QString makeRegister() {
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    Row record(tables::recordFields().size());
    record[1] = QStringLiteral("Kaya");
    server::createTable(uri, QStringLiteral("TakipData"), tables::recordFields(), {record});
    server::createTable(uri, QStringLiteral("SucData"), tables::crimeFields());
    server::grantRoles(uri, {QStringLiteral("TakipData"), QStringLiteral("SucData")});
    return uri.section('/', 3).section('?', 0, 0);
}

// Types password into the login dialog and presses "Tamam"; keeps the refusal it showed.
std::function<void(QWidget*)> logIn(const QString& password, QString* refusal = nullptr) {
    return [password, refusal](QWidget* dialog) {
        if (refusal)
            if (auto* why = dialog->findChild<QLabel*>("refusal")) *refusal = why->text();
        auto* box = dialog->findChild<QLineEdit*>("password");
        QVERIFY(box);
        typeText(box, password);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Tamam") button->click();
    };
}

}  // namespace

class TestServerProgram : public QObject {
    Q_OBJECT

private slots:
    void init() { TOVEK_REQUIRE_SERVER(); }
    void passwordIsAskedBeforeTheWindows_data();
    void passwordIsAskedBeforeTheWindows();
    void readingUserCannotSave();
};

void TestServerProgram::passwordIsAskedBeforeTheWindows_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");  // empty: not asked again
    QTest::addColumn<bool>("started");
    QTest::newRow("right at once") << "parola1"
                                   << "doğru"
                                   << "" << true;
    QTest::newRow("right the second time") << "parola2"
                                           << "yanlış"
                                           << "doğru" << true;
    QTest::newRow("wrong twice") << "parola3"
                                 << "yanlış"
                                 << "yine yanlış" << false;
}

void TestServerProgram::passwordIsAskedBeforeTheWindows() {
    QFETCH(QString, user);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, started);
    const QString db = makeRegister();
    PgCluster::instance().requirePassword(user, "doğru");
    PgCluster::instance().exec(PgCluster::instance().uri(db),
                               QStringLiteral("GRANT tovek_kayit TO %1").arg(user));
    TestProgram program;
    alias::define(tables::kAlias, PgCluster::instance().uri(db, user));

    std::optional<DialogAnswerer> again;
    QString refusal;
    bool windowsBefore = true;
    DialogAnswerer answerer([&](QWidget* dialog) {
        windowsBefore = Form1 != nullptr;
        if (!second.isEmpty()) again.emplace(logIn(second, &refusal));
        logIn(first)(dialog);
    });
    QString error;
    try {
        program.start();
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    QVERIFY(answerer.answered());
    QCOMPARE(answerer.title(), QString("Sunucuya Bağlan"));
    QVERIFY(!windowsBefore);
    QCOMPARE(again.has_value() && again->answered(), !second.isEmpty());
    const QString failed = QString("password authentication failed for user \"%1\"").arg(user);
    if (!second.isEmpty()) QVERIFY2(refusal.contains(failed), qPrintable(refusal));
    if (started) {
        QCOMPARE(error, QString());
        QVERIFY(Form1);
        QCOMPARE(Form5->Table1->recordCount(), 1);
    } else {
        QVERIFY2(error.startsWith("Table1: Cannot connect to the database server") &&
                     error.contains(failed),
                 qPrintable(error));
        QVERIFY(!Form1);
    }
}

void TestServerProgram::readingUserCannotSave() {
    const QString db = makeRegister();
    PgCluster::instance().exec(PgCluster::instance().uri(db),
                               "DROP ROLE IF EXISTS okuyan; CREATE ROLE okuyan LOGIN IN ROLE "
                               "tovek_okur");
    TestProgram program;
    alias::define(tables::kAlias, PgCluster::instance().uri(db, "okuyan"));
    program.start();
    Form2->showWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QTest::mouseClick(Form2->DBEdit2, Qt::LeftButton, {}, QPoint(3, Form2->DBEdit2->height() / 2));
    QTest::keyClick(Form2->DBEdit2, Qt::Key_End);
    typeText(Form2->DBEdit2, "han");
    QCOMPARE(errorShownBy([] { QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); }),
             QString("Table1: Table 'TakipData' is read-only for the database user 'okuyan' "
                     "(permission denied for table TakipData)"));
    // The edit stays in the window, and the register is as it was.
    QCOMPARE(Form5->Table1->state(), Table::State::Edit);
    QCOMPARE(Form2->DBEdit2->text(), QString("Kayahan"));
    auto stored =
        pgstore::open(PgCluster::instance().uri(db), "TakipData", tables::recordFields(), "Table1");
    const int soyadi[] = {1};
    QString surname;
    stored->scan(0, soyadi, Store::Order::Stored, [&](const RecordCursor& r) {
        surname = r.value(0).toString();
        return true;
    });
    QCOMPARE(surname, QString("Kaya"));
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestServerProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverprogram.moc"

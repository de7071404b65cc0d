// The whole program on a register on the server: a server that wants a password asks for it in
// the login dialog before any window is built, a wrong one is asked again with the server's
// reason, a user of the reading role has "Kaydet" refused with nothing changed, and a server
// that stops while the program runs costs one message and no record. Real windows on the
// offscreen platform; the real dialogs are answered from the test.
#include "DialogAnswerer.h"
#include "PgCluster.h"
#include "TestInput.h"
#include "TestProgram.h"

#include "Alias.h"
#include "Application.h"
#include "EDatabaseError.h"
#include "PgConnection.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"

#include "DBGrid.h"
#include "TabSet.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <optional>
#include <thread>

namespace {

// A register on a new database of the cluster, a record for each surname in it, and its roles;
// the name of the database.
QString makeRegister(const QStringList& surnames = {QStringLiteral("Kaya")}) {
    PgCluster& cluster = PgCluster::instance();
    const QString uri = cluster.newDatabase();
    std::vector<Row> records;
    for (const QString& surname : surnames) {
        Row record(tables::recordFields().size());
        record[1] = surname;
        records.push_back(record);
    }
    server::createTable(uri, QStringLiteral("TakipData"), tables::recordFields(), records);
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

// The program started on the register of the database db, with its main window shown.
void startOn(TestProgram& program, const QString& db) {
    alias::define(tables::kAlias, PgCluster::instance().uri(db));
    program.start();
    Form1->show();
}

// The surnames of the register's records on the server, in the order of their Kod.
QStringList storedSurnames(const QString& db) {
    pg::Connection c(PgCluster::instance().uri(db), QString());
    const pg::Result r = c.exec("SELECT \"Soyadi\" FROM \"TakipData\" ORDER BY \"Kod\"");
    QStringList surnames;
    for (int i = 0; i < r.rows(); ++i) surnames << r.string(i, 0);
    return surnames;
}

// Presses OK on every message box that shows while it lives, keeping their texts.
class BoxWatch {
public:
    BoxWatch() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_seen.contains(box)) return;
            m_seen << box;
            texts << box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        });
        m_timer.start();
    }
    // Lets the program run for ms, showing and repainting what it will.
    static void settle(int ms = 300) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->update();
        QTest::qWait(ms);
    }
    QStringList texts;

private:
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_seen;
};

// The entry window on a new record, with surname typed into it; false when the window did not
// become the active one.
bool typeNewRecord(const QString& surname) {
    Form1->Ekle1->trigger();
    if (!QTest::qWaitForWindowActive(Form2)) return false;
    QTest::mouseClick(Form2->DBEdit2, Qt::LeftButton, {}, QPoint(3, Form2->DBEdit2->height() / 2));
    typeText(Form2->DBEdit2, surname);
    return true;
}

void pressKaydet() {
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
}

}  // namespace

class TestServerProgram : public QObject {
    Q_OBJECT

private slots:
    void init() { TOVEK_REQUIRE_SERVER(); }
    void cleanup() { PgCluster::instance().restore(); }
    void passwordIsAskedBeforeTheWindows_data();
    void passwordIsAskedBeforeTheWindows();
    void readingUserCannotSave();
    void serverStoppedDuringSaves();
    void savedRecordWhoseAnswerWasLost();
    void serverStoppedWhileGridScrolls();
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

// The server stops while records are saved one after another from the entry window. The save
// under way is refused with one message that names the cause, keeping what was typed; every save
// reported done is on the server once. Once the server is back, Kaydet of the same record
// stores it, and the grid, a letter tab and Sil work again, all without a restart.
void TestServerProgram::serverStoppedDuringSaves() {
    PgCluster& cluster = PgCluster::instance();
    const QString db = makeRegister();
    TestProgram program;
    startOn(program, db);
    QStringList saved{"Kaya"};
    QString pending;
    {
        BoxWatch boxes;
        std::thread halting = cluster.haltAfter(400);
        for (int i = 0; i < 5000 && pending.isEmpty(); ++i) {
            const QString surname = QString(i % 2 ? "Polat %1" : "Kurt %1").arg(i);
            QVERIFY(typeNewRecord(surname));
            pressKaydet();
            if (Form5->Table1->state() == Table::State::Browse)
                saved << surname;
            else
                pending = surname;
        }
        halting.join();
        QVERIFY2(!pending.isEmpty(), "every save went through while the server was stopped");
        BoxWatch::settle();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(namesLostServer(boxes.texts[0]), qPrintable(boxes.texts[0]));
        QCOMPARE(Form5->Table1->state(), Table::State::Insert);
        QCOMPARE(Form2->DBEdit2->text(), pending);

        // Kaydet while the server is still away: the same, once more.
        pressKaydet();
        BoxWatch::settle();
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY2(namesLostServer(boxes.texts[1]), qPrintable(boxes.texts[1]));
        QCOMPARE(Form5->Table1->state(), Table::State::Insert);
        QCOMPARE(Form2->DBEdit2->text(), pending);
    }
    cluster.startAgain();
    QCOMPARE(errorShownBy(pressKaydet), QString());
    QCOMPARE(Form5->Table1->state(), Table::State::Browse);
    saved << pending;
    QCOMPARE(storedSurnames(db), saved);

    QAbstractItemModel* grid = Form1->DBGrid1->gridModel();
    QCOMPARE(grid->rowCount(), saved.size());
    QCOMPARE(grid->index(saved.size() - 1, 0).data().toString(), pending);
    Form1->TabSet1->clickTab(Form1->TabSet1->tabs().indexOf("p"));
    QCOMPARE(grid->rowCount(), int(saved.filter(QRegularExpression("^P")).size()));
    Form1->TabSet1->clickTab(Form1->TabSet1->tabs().indexOf("Genel"));
    QCOMPARE(grid->rowCount(), saved.size());
    Form5->Table1->first();
    auto question = DialogAnswerer::pressing("Evet");
    Form1->Sil1->trigger();
    QVERIFY(question.answered());
    saved.removeFirst();
    QCOMPARE(storedSurnames(db), saved);
    QCOMPARE(grid->rowCount(), saved.size());
}

// The server stops while Kaydet waits for the answer to a COMMIT that the server has stored. The
// message names the cause and the record stays in the window; Kaydet of it once the server is
// back stores nothing twice: the record is on the server and in the grid once, with its Kod.
void TestServerProgram::savedRecordWhoseAnswerWasLost() {
    PgCluster& cluster = PgCluster::instance();
    const QString db = makeRegister();
    TestProgram program;
    startOn(program, db);
    QVERIFY(typeNewRecord("Demir"));
    cluster.holdCommits(true);
    std::thread halting = cluster.haltWhenWaiting("IPC:SyncRep");
    const QString error = errorShownBy(pressKaydet);
    halting.join();
    QVERIFY2(namesLostServer(error), qPrintable(error));
    QCOMPARE(Form5->Table1->state(), Table::State::Insert);
    QCOMPARE(Form2->DBEdit2->text(), QString("Demir"));
    cluster.startAgain();
    cluster.holdCommits(false);
    QCOMPARE(errorShownBy(pressKaydet), QString());
    QCOMPARE(Form5->Table1->state(), Table::State::Browse);
    QCOMPARE(storedSurnames(db), QStringList({"Kaya", "Demir"}));
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 2);
    QCOMPARE(Form5->Table1->fieldByName("Kod")->text(), QString("2"));
}

// The server stops while the grid scrolls over records it has not read yet: the cells it cannot
// read stay empty, with one message however often they are painted; once the server is back the
// grid shows them, and a later stop has its own message.
void TestServerProgram::serverStoppedWhileGridScrolls() {
    PgCluster& cluster = PgCluster::instance();
    QStringList surnames;
    for (int i = 0; i < 3000; ++i) surnames << QString("Soyad %1").arg(i);
    const QString db = makeRegister(surnames);
    TestProgram program;
    startOn(program, db);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    DBGrid* grid = Form1->DBGrid1;
    {
        BoxWatch boxes;
        cluster.halt();
        for (int row : {600, 1200, 1800, 2400, 2999}) {
            grid->scrollToRecord(row);
            BoxWatch::settle(100);
        }
        BoxWatch::settle();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(namesLostServer(boxes.texts[0]), qPrintable(boxes.texts[0]));
        cluster.startAgain();
        grid->scrollToRecord(1500);
        BoxWatch::settle();
        QCOMPARE(grid->gridModel()->index(1500, 0).data().toString(), QString("Soyad 1500"));
        QCOMPARE(boxes.texts.size(), 1);

        // A later stop, after the grid has been read again a while, is a failure of its own,
        // shown once again.
        QTest::qWait(1200);
        grid->scrollToRecord(2000);
        BoxWatch::settle();
        QCOMPARE(grid->gridModel()->index(2000, 0).data().toString(), QString("Soyad 2000"));
        cluster.halt();
        for (int row : {300, 900}) {
            grid->scrollToRecord(row);
            BoxWatch::settle(100);
        }
        BoxWatch::settle();
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY2(namesLostServer(boxes.texts[1]), qPrintable(boxes.texts[1]));
    }
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestServerProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverprogram.moc"

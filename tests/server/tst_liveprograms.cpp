// Two programs on one register, on table files and on the server: this one with its real
// windows on the offscreen platform, the other a copy of the program in a process of its own
// (instance_child) that saves through its entry window. A save in the other shows in this one's
// grid by itself; a save over the other's change is refused with the usual message, and the
// grid then shows the other's values.
#include "DialogAnswerer.h"
#include "PgCluster.h"
#include "SqliteShell.h"
#include "TestInput.h"
#include "TestProgram.h"

#include "../instances/InstanceRecord.h"
#include "Alias.h"
#include "Application.h"
#include "DBGrid.h"
#include "ServerStore.h"
#include "TableDefs.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// Long enough for a loaded machine; how soon a save shows is measured in bench/.
constexpr int kSeenMs = 5000;

// The other program, driven by commands (see instance_child.cpp).
class OtherProgram {
public:
    OtherProgram() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + "/instance_child");
        m_process.waitForStarted();
    }
    ~OtherProgram() {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000)) m_process.kill();
    }
    QString operator()(const QString& command) {
        m_process.write((command + "\n").toUtf8());
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(60000);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

// The text the main window's grid shows in a row, in the column of field.
QString gridText(int row, const QString& field) {
    const DBGridModel* model = Form1->DBGrid1->gridModel();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->columns()[c].field == field)
            return model->index(row, c).data(Qt::DisplayRole).toString();
    return "<no column " + field + ">";
}

int gridRows() {
    return Form1->DBGrid1->gridModel()->rowCount();
}

}  // namespace

class TestLivePrograms : public QObject {
    Q_OBJECT

private slots:
    void othersSaveShowsInTheGrid_data();
    void othersSaveShowsInTheGrid();
    void crimeListFollows_data() { othersSaveShowsInTheGrid_data(); }
    void crimeListFollows();
};

void TestLivePrograms::othersSaveShowsInTheGrid_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("table files") << false;
    QTest::newRow("server") << true;
}

void TestLivePrograms::othersSaveShowsInTheGrid() {
    QFETCH(bool, server);
    TestProgram program;
    if (server) {
        TOVEK_REQUIRE_SERVER();
        const QString uri = PgCluster::instance().newDatabase();
        server::createTable(uri, "TakipData", tables::recordFields(), {});
        server::createTable(uri, "SucData", tables::crimeFields(), {});
        alias::define(tables::kAlias, uri);
    }
    program.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(gridRows(), 0);

    OtherProgram other;
    QCOMPARE(other("count"), QString("ok 0"));
    QCOMPARE(other("add 1"), QString("ok 1"));
    QTRY_COMPARE_WITH_TIMEOUT(gridRows(), 1, kSeenMs);
    QCOMPARE(gridText(0, "Soyadi"), instancerecord::stored("Soyadi", 1).toString());
    QCOMPARE(other("add 2"), QString("ok 2"));
    QTRY_COMPARE_WITH_TIMEOUT(gridRows(), 2, kSeenMs);
    QCOMPARE(Form5->Table1->fieldByName("Kod")->text(), QString("1"));  // the cursor stayed

    // This one starts editing record 1; the other changes it and saves first.
    Form1->Dzenle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QTest::mouseClick(Form2->DBEdit2, Qt::LeftButton, {}, QPoint(3, Form2->DBEdit2->height() / 2));
    QTest::keyClick(Form2->DBEdit2, Qt::Key_End);
    typeText(Form2->DBEdit2, "han");
    QCOMPARE(other("edit 1 3"), QString("ok"));
    QTest::qWait(500);  // the pending edit is not touched meanwhile
    QCOMPARE(Form2->DBEdit2->text(), instancerecord::stored("Soyadi", 1).toString() + "han");
    QCOMPARE(errorShownBy([] { QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); }),
             QString("Table1: Couldn't perform the edit because another user changed the record."));
    QCOMPARE(Form5->Table1->state(), Table::State::Edit);
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);  // "Kapat": the edit is dropped
    QTRY_COMPARE_WITH_TIMEOUT(gridText(0, "Soyadi"), instancerecord::stored("Soyadi", 3).toString(),
                              kSeenMs);

    // A delete by the other leaves this grid too.
    QCOMPARE(other("delete 2"), QString("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(gridRows(), 1, kSeenMs);
}

// A crime name another program adds shows in the entry window's list of crimes.
void TestLivePrograms::crimeListFollows() {
    QFETCH(bool, server);
    TestProgram program;
    QString uri;
    if (server) {
        TOVEK_REQUIRE_SERVER();
        uri = PgCluster::instance().newDatabase();
        server::createTable(uri, "TakipData", tables::recordFields(), {});
        server::createTable(uri, "SucData", tables::crimeFields(), {});
        alias::define(tables::kAlias, uri);
    } else {
        program.db().addCrimes({"Hırsızlık"});
    }
    program.start();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The list is the entry window's, filled when a record is being entered.
    Form1->Ekle1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(Form2->DBLookupComboBox1->listNames().contains("Yağma"), false);
    const QString sql = "INSERT INTO \"SucData\" (\"Kod\", \"Suc\") VALUES (9, 'Yağma')";
    if (server) {
        PgCluster::instance().exec(uri, sql);
    } else {
        const sqliteshell::Run shell = sqliteshell::run(program.db().crimeFile(), {sql});
        QVERIFY2(shell.exitCode == 0, qPrintable(shell.err));
    }
    QTRY_VERIFY_WITH_TIMEOUT(Form2->DBLookupComboBox1->listNames().contains("Yağma"), kSeenMs);
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestLivePrograms test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_liveprograms.moc"

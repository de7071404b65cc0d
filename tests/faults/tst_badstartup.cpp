// Bad files met by the real program windows: a record or crime table that cannot be opened, an
// engine configuration that names no register, the settings file read and written, and a settings
// file that cannot be written at exit. The real message boxes are answered as the user does.
#include "Alias.h"
#include "Application.h"
#include "BadFiles.h"
#include "Cp1254.h"
#include "DBLookupComboBox.h"
#include "DialogAnswerer.h"
#include "Program.h"
#include "TableDefs.h"
#include "TestDatabase.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit6.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// A register with records in both tables, the alias pointing at it.
class Register {
public:
    Register() {
        QStringList surnames, crimes;
        for (int i = 0; i < 300; ++i) {
            surnames << QStringLiteral("Soyadı%1 Uzunca Bir Soyadı").arg(i);
            crimes << QStringLiteral("Suç tanımı numara %1, uzun bir ad").arg(i);
        }
        m_db.addSurnames(surnames);
        m_db.addCrimes(crimes);
        // A configuration a test left behind (one too large to be written, say) goes first.
        QFile::remove(alias::configFilePath());
        alias::define(QLatin1String(tables::kAlias), m_db.directory());
    }
    ~Register() { program::destroyWindows(); }
    QString directory() const { return m_db.directory(); }
    QString path(const QString& table) const { return QDir(directory()).filePath(table); }

private:
    TestDatabase m_db;
};

Application& app() {
    return *static_cast<Application*>(qApp);
}

QString settingsPath() {
    return TForm1::settingsFilePath();
}

// The program's exit command, answered with Yes; when the exit fails, the error's box with OK.
// Returns the error's text, or an empty text when there was none.
QString exitWithYes() {
    auto question = DialogAnswerer::pressing(QStringLiteral("Evet"));
    auto error = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    Form1->k2->trigger();  // as the menu does: an error goes to the default error display
    if (!question.answered()) return QStringLiteral("no exit question");
    return error.text();
}

const QByteArray kAuthorLine = "Yazan=Tovek2002 Geli\xFEtirme Ekibi";

// The crime table's files of a directory (the file and any companion of its name).
badfiles::Snapshot crimeFiles(const QString& directory) {
    badfiles::Snapshot files = badfiles::snapshot(directory);
    files.removeIf([](const auto& file) {
        return !file.key().startsWith(QLatin1String(tables::kCrimeTable));
    });
    return files;
}

}  // namespace

class TestBadStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void badRecordTable_data();
    void badRecordTable();
    void badCrimeTable_data();
    void badCrimeTable();
    void badEngineConfig_data();
    void badEngineConfig();
    void saveWhileLocked();
    void settingsRead_data();
    void settingsRead();
    void settingsOverTheLimit();
    void settingsWriteStopsAtTheFirstRefusal();
    void readOnlySettingsFile();
};

void TestBadStartup::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestBadStartup::init() {
    QFile::remove(settingsPath());
    QDir(settingsPath()).removeRecursively();
    QDir().mkpath(
        QFileInfo(settingsPath()).absolutePath());  // not beside a folder we may not write
}

// A confirmed exit asks the loop to end; one turn of the loop takes that back.
void TestBadStartup::cleanup() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QFile::remove(settingsPath());
}

void TestBadStartup::cleanupTestCase() {
    qInfo("bad files tried: %d", badfiles::tried());
}

void TestBadStartup::badRecordTable_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : badfiles::tableFileKinds()) QTest::newRow(qPrintable(kind)) << kind;
    QTest::newRow("locked by another program") << QStringLiteral("locked");
    QTest::newRow("read-only") << QStringLiteral("read-only");
}

namespace {

// Makes the table file at path bad in the way kind says; returns what the message names, or an
// empty text when the case cannot be made here. lock receives the other program for "locked".
QString makeBad(const QString& kind, const QString& path, const FieldDefs& fields,
                std::unique_ptr<badfiles::Lock>* lock) {
    if (kind == QLatin1String("locked")) {
        *lock = std::make_unique<badfiles::Lock>(path, QStringLiteral("exclusive"));
        return (*lock)->held() ? path : QStringLiteral("<the other program took no lock>");
    }
    if (kind == QLatin1String("read-only")) {
        if (geteuid() == 0) return QString();
        badfiles::count();
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        return QStringLiteral("Table file '%1' is read-only").arg(path);
    }
    badfiles::makeTableFile(kind, path, fields);
    return badfiles::named(kind, path, fields);
}

}  // namespace

// The splash window, one message naming the file, and the end: the main window never shows and
// the file is as it was.
void TestBadStartup::badRecordTable() {
    QFETCH(QString, kind);
    const Register r;
    const QString path = r.path(QLatin1String(tables::kRecordTable));
    std::unique_ptr<badfiles::Lock> lock;
    const QString named = makeBad(kind, path, tables::recordFields(), &lock);
    if (named.isEmpty())
        QSKIP("permission bits do not stop root from writing, so this runs as a user only");
    const badfiles::Snapshot before = badfiles::snapshot(r.directory());
    auto error = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    auto second = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    QCOMPARE(program::run(app()), 0);
    QVERIFY(error.answered());
    QVERIFY(!second.answered());
    QCOMPARE(error.title(), QStringLiteral("tst_badstartup"));
    QVERIFY2(error.text().startsWith(QLatin1String("Table1: ")), qPrintable(error.text()));
    QVERIFY2(error.text().contains(named), qPrintable(error.text()));
    QVERIFY(!Form1);
    if (lock) lock->release();
    QVERIFY(badfiles::snapshot(r.directory()) == before || lock);
    if (lock)
        QCOMPARE(badfiles::snapshot(r.directory()).value(QLatin1String(tables::kRecordTable)),
                 before.value(QLatin1String(tables::kRecordTable)));
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestBadStartup::badCrimeTable_data() {
    badRecordTable_data();
}

// One message naming the file during start-up, then the main window with all records; the crime
// table stays closed and its file as it was.
void TestBadStartup::badCrimeTable() {
    QFETCH(QString, kind);
    Register r;
    const QString path = r.path(QLatin1String(tables::kCrimeTable));
    std::unique_ptr<badfiles::Lock> lock;
    const QString named = makeBad(kind, path, tables::crimeFields(), &lock);
    if (named.isEmpty())
        QSKIP("permission bits do not stop root from writing, so this runs as a user only");
    const badfiles::Snapshot before = crimeFiles(r.directory());
    auto error = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    auto second = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    program::createWindows();
    QVERIFY(error.answered());
    QVERIFY2(error.text().contains(named), qPrintable(error.text()));
    QVERIFY(Form1 && Form5 && Form6);
    QVERIFY(!Form6->Table1->active());
    QCOMPARE(Form5->Table1->recordCount(), 300);
    QCOMPARE(Form1->DBGrid1->gridModel()->rowCount(), 300);
    // The program goes on without the crime list: a record is added as ever.
    Form1->show();
    Form1->Ekle1Click();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QVERIFY(Form2->DBLookupComboBox1->listNames().isEmpty());
    auto* surname = Form2->findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
    surname->setFocus();
    QTest::keyClicks(surname, QStringLiteral("Yeni"));
    Form2->BitBtn1->click();
    QCOMPARE(Form5->Table1->recordCount(), 301);
    QTest::qWait(50);
    QVERIFY(!second.answered());
    program::destroyWindows();
    if (lock) {
        // The other program's journal goes with it; its file is as it was.
        lock->release();
        const QString name = QLatin1String(tables::kCrimeTable);
        QVERIFY(crimeFiles(r.directory()).value(name) == before.value(name));
    } else {
        QVERIFY(crimeFiles(r.directory()) == before);
    }
}

void TestBadStartup::badEngineConfig_data() {
    QTest::addColumn<QByteArray>("config");  // "@DIR" stands for the register's directory
    QTest::addColumn<QString>("named");      // "@CONFIG" stands for the configuration file
    QTest::newRow("garbage") << QByteArray("\x01\xFF[[=\x00\x7F]]\r\n\xC3\x28===\r\n", 18)
                             << "@CONFIG";
    QTest::newRow("no [Aliases] section") << QByteArray("Tovek2002=@DIR\r\n") << "@CONFIG";
    QTest::newRow("a line without '='")
        << QByteArray("[Aliases]\r\nTovek2002 @DIR\r\n") << "@CONFIG";
    QTest::newRow("a very long line") << "[Aliases]\r\n" + QByteArray(3 << 20, 'x') << "@CONFIG";
    QTest::newRow("a directory that does not exist")
        << QByteArray("[Aliases]\r\nTovek2002=@DIR/yok\r\n") << "@DIR/yok";
    QTest::newRow("a path that is a file")
        << QByteArray("[Aliases]\r\nTovek2002=@DIR/TakipData.DB\r\n")
        << "'@DIR/TakipData.DB' of database alias 'Tovek2002' is not a directory";
}

// One message naming the configuration or the directory, the end of the program, and the
// configuration as it was: the program never writes it.
void TestBadStartup::badEngineConfig() {
    QFETCH(QByteArray, config);
    QFETCH(QString, named);
    const Register r;
    const QString file = alias::configFilePath();
    config.replace("@DIR", QFile::encodeName(r.directory()));
    badfiles::writeBytes(file, config);
    badfiles::count();
    named.replace(QLatin1String("@DIR"), r.directory()).replace(QLatin1String("@CONFIG"), file);
    auto error = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    auto second = DialogAnswerer::pressing(QStringLiteral("Tamam"));
    QCOMPARE(program::run(app()), 0);
    QVERIFY(error.answered());
    QVERIFY(!second.answered());
    QVERIFY2(error.text().contains(named), qPrintable(error.text().left(300)));
    QVERIFY(!Form1);
    QVERIFY(badfiles::readBytes(file) == config);
}

// "Kaydet" while another program writes to the register: the message names the file, and the
// typed record stays in the entry window, to be saved once the other program is done.
void TestBadStartup::saveWhileLocked() {
    const Register r;
    const QString path = r.path(QLatin1String(tables::kRecordTable));
    program::createWindows();
    Form1->show();
    Form1->Ekle1Click();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    auto* surname = Form2->findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
    QVERIFY(surname);
    surname->setFocus();
    QTest::keyClicks(surname, QStringLiteral("Bekleyen"));
    Table* records = Form5->Table1;
    QCOMPARE(records->state(), Table::State::Insert);
    {
        badfiles::Lock lock(path, QStringLiteral("write"));
        QVERIFY(lock.held());
        auto error = DialogAnswerer::pressing(QStringLiteral("Tamam"));
        Form2->BitBtn1->click();
        QTRY_VERIFY(error.answered());
        QCOMPARE(error.text(),
                 QStringLiteral("Table1: Table file '%1' is locked by another program.").arg(path));
        QCOMPARE(records->state(), Table::State::Insert);
        QCOMPARE(records->fieldByName(QStringLiteral("Soyadi"))->text(),
                 QStringLiteral("Bekleyen"));
        QCOMPARE(surname->text(), QStringLiteral("Bekleyen"));
    }
    Form2->BitBtn1->click();
    QCOMPARE(records->state(), Table::State::Browse);
    QCOMPARE(records->recordCount(), 301);
    records->close();
    records->open();
    QVERIFY(surnamesOf(*records).contains(QStringLiteral("Bekleyen")));
}

void TestBadStartup::settingsRead_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArrayList>("kept");  // lines found again, in this order, after the exit
    QTest::newRow("other sections and keys")
        << QByteArray(
               "; not\r\n[Once]\r\nA=1\r\n\r\n[Form]\r\nEk=kal\xFDr\r\nTop=20\r\n; yorum\r\n"
               "[Sonra]\r\nB=2\r\n")
        << QRect(100, 20, 649, 410) << "Tovek2002"
        << QByteArrayList{"; not",  "[Once]",  "A=1",       "",        "[Form]", "Ek=kal\xFDr",
                          "Top=20", "; yorum", kAuthorLine, "[Sonra]", "B=2"};
}

// The settings file through the program: read at start, written at exit with every line the
// program does not set kept. The file's edge cases are tried at the file (tst_inifile).
void TestBadStartup::settingsRead() {
    QFETCH(QByteArray, file);
    QFETCH(QRect, bounds);
    QFETCH(QString, title);
    QFETCH(QByteArrayList, kept);
    badfiles::writeBytes(settingsPath(), file);
    badfiles::count();
    const Register r;
    program::createWindows();
    QCOMPARE(QRect(Form1->pos(), Form1->size()), bounds);
    QCOMPARE(Form1->windowTitle(), title);
    QCOMPARE(exitWithYes(), QString());
    const QByteArrayList lines = badfiles::readBytes(settingsPath()).split('\n');
    qsizetype at = 0;
    for (const QByteArray& line : kept) {
        while (at < lines.size() && lines[at] != line + '\r') ++at;
        QVERIFY2(at < lines.size(), qPrintable(QStringLiteral("missing or out of order: ") +
                                               cp1254::decode(line.left(60))));
    }
}

// A settings file over the size limit is not read: the window opens at the defaults, and the
// exit names the file and the reason, and leaves it as it was.
void TestBadStartup::settingsOverTheLimit() {
    const QByteArray file = "[Form]\r\nWidth=700\r\n;" + QByteArray(2 << 20, 'u') + "\r\n";
    badfiles::writeBytes(settingsPath(), file);
    const Register r;
    program::createWindows();
    QCOMPARE(Form1->width(), 649);  // not 700: nothing of the file was read
    QCOMPARE(exitWithYes(),
             QStringLiteral("Cannot write the file '%1': it is larger than 1048576 bytes.")
                 .arg(settingsPath()));
    QVERIFY(badfiles::readBytes(settingsPath()) == file);
}

// A write the file system refuses stops the writing: the keys before it stay in the file, the
// keys after it are not written, the message names the file and the program goes on.
void TestBadStartup::settingsWriteStopsAtTheFirstRefusal() {
    const Register r;
    program::createWindows();
    badfiles::count();
    // Room for the section, "Yazan", "Top" and "Left"; "Width" would make the file too big.
    const QByteArray firstThree = "[Form]\r\n" + kAuthorLine + "\r\nTop=10\r\nLeft=100\r\n";
    QString error;
    {
        badfiles::FileSizeLimit limit(rlim_t(firstThree.size() + 4));
        error = exitWithYes();
    }
    QVERIFY2(error.contains(settingsPath()), qPrintable(error));
    QVERIFY(badfiles::readBytes(settingsPath()) == firstThree);
    const QFileInfo settings(settingsPath());
    QCOMPARE(settings.absoluteDir().entryList(
                 {QLatin1Char('*') + settings.fileName() + QLatin1Char('*')},
                 QDir::Files | QDir::Hidden),
             QStringList{settings.fileName()});  // no temporary file left
    QVERIFY(Form5->Table1->active());
    QVERIFY(Form6->Table1->active());
    QCOMPARE(Form1->StatusBar1->currentMessage(),
             QStringLiteral("Tovek2002 kullandığınız için teşekkür ederiz. İyi günler!"));
    QCOMPARE(exitWithYes(), QString());  // tried again with room enough
    QVERIFY(badfiles::readBytes(settingsPath()).endsWith("InitMax=0\r\n"));
    QVERIFY(!Form5->Table1->active());
}

// A settings file without write permission: the error names it and the file is as it was.
void TestBadStartup::readOnlySettingsFile() {
    if (geteuid() == 0)
        QSKIP("permission bits do not stop root from writing, so this runs as a user only");
    const QByteArray before = "[Form]\r\nCaption=Salt okunur\r\n";
    badfiles::writeBytes(settingsPath(), before);
    badfiles::count();
    QVERIFY(QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner));
    const Register r;
    program::createWindows();
    const QString error = exitWithYes();
    QVERIFY2(error.contains(settingsPath()), qPrintable(error));
    QVERIFY(badfiles::readBytes(settingsPath()) == before);
    QVERIFY(Form5->Table1->active());
    QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestBadStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_badstartup.moc"

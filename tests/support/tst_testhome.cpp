// The home every test program makes for itself, whoever starts it: a fresh temporary folder that
// the configuration, data and settings files of the program and the tool fall into, handed to
// the processes the test starts, and gone when the program ends.
#include "Alias.h"
#include "Application.h"
#include "Unit1.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class TestTestHome : public QObject {
    Q_OBJECT

private slots:
    void homeIsFreshAndTemporary();
    void everyFileFallsIntoIt_data();
    void everyFileFallsIntoIt();
    void childrenGetIt();
    void goesWithTheProgram();
};

namespace {

QString home() {
    return qEnvironmentVariable("HOME");
}

// What a test program started by hand, in the user's home (user), takes as its home.
QString homeOfAChild(const QString& user) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", user);
    env.insert("XDG_CONFIG_HOME", user + "/.config");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"-printhome"});
    return p.waitForFinished() ? QString::fromUtf8(p.readAllStandardOutput()).trimmed()
                               : QStringLiteral("<did not finish>");
}

}  // namespace

void TestTestHome::homeIsFreshAndTemporary() {
    QVERIFY2(home().startsWith(QDir::tempPath() + "/tovek-test-home-"), qPrintable(home()));
    QCOMPARE(QDir::homePath(), home());
    QCOMPARE(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"program"}));  // nothing of a user, nothing of another test
}

void TestTestHome::everyFileFallsIntoIt_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("the engine's configuration") << alias::configFilePath();
    QTest::newRow("the default register") << alias::defaultDataDirectory();
    QTest::newRow("the settings file") << TForm1::settingsFilePath();
    QTest::newRow("the cache") << QStandardPaths::writableLocation(
        QStandardPaths::GenericCacheLocation);
}

void TestTestHome::everyFileFallsIntoIt() {
    QFETCH(QString, path);
    QVERIFY2(path.startsWith(home() + "/"), qPrintable(path));
}

void TestTestHome::childrenGetIt() {
    QProcess p;
    p.start("sh", {"-c", "echo \"$HOME $XDG_CONFIG_HOME $XDG_DATA_HOME\""});
    QVERIFY(p.waitForFinished());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
             QString("%1 %1/config %1/data").arg(home()));
}

// Started by hand in the user's home, the program makes a home of its own, leaves the user's
// alone and removes its own at its end.
void TestTestHome::goesWithTheProgram() {
    const QTemporaryDir user;
    const QString other = homeOfAChild(user.path());
    QVERIFY2(other.startsWith(QDir::tempPath() + "/tovek-test-home-"), qPrintable(other));
    QVERIFY(other != home());
    QVERIFY(!QFileInfo::exists(other));
    QCOMPARE(QDir(user.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "-printhome") == 0) {
        std::printf("%s\n", qPrintable(home()));
        return 0;
    }
    Application app(argc, argv);
    TestTestHome test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_testhome.moc"

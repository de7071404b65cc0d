// "tovek-db init" on an alias that names a database server: the register's tables, the starter
// crime list and the two roles; what is there already is kept, or named when it does not fit.
#include "PgCluster.h"
#include "ToolRun.h"

#include "Alias.h"
#include "DemoData.h"
#include "PgConnection.h"
#include "PgStore.h"
#include "ServerStore.h"
#include "TableDefs.h"

#include <QTemporaryDir>
#include <QTest>

using toolrun::Run;

// Runs the database tool against a real server and checks both what it prints and what it leaves
// there. Before each test init() makes a new home directory and points the configuration variables
// at it; the test then defines the alias in that home and runs the tool, which finds the database
// through it. The alias therefore has to be defined before the tool runs. Output is mostly
// compared as whole lists of lines, so an extra, missing or reordered line fails, and the tables
// are then examined over connections the test opens itself.
class TestServerInit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void initMakesTheRegister();
    void initNamesATableThatDoesNotFit();
    void initBringsAnEarlierRegisterUpToDate();
    void passwordInTheAliasIsRefused();

private:
    Run tool(const QStringList& arguments) const { return toolrun::run(m_home->path(), arguments); }
    // Points the alias at a new database of the cluster; its URI.
    QString aliasToNewDatabase() const {
        const QString uri = PgCluster::instance().newDatabase();
        alias::define(tables::kAlias, uri);
        return uri;
    }

    // What init prints first and last on a server.
    static QString aliasLineOf(const QString& uri) {
        // The tests define the alias before the tool runs, hence "defined already". The alias name
        // is spelled out here, so a change of tables::kAlias needs this text changed too.
        return "alias Tovek2002 -> " + uri + " (defined already)";
    }
    static QString rolesLine() {
        return "role tovek_kayit may read and write the register, role tovek_okur may only read "
               "it";
    }

    // Null until init() has run; each later init() replaces it, which removes the previous test's
    // directory with its files.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestServerInit::init() {
    TOVEK_REQUIRE_SERVER();
    m_home = std::make_unique<QTemporaryDir>();
    // The tool and the engine in this test read the configuration of this home only.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
    // Both variables must be set before aliasToNewDatabase(), or the alias would be written to
    // another configuration.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
}

void TestServerInit::initMakesTheRegister() {
    const QString uri = aliasToNewDatabase();
    const QString aliasLine = aliasLineOf(uri);
    const QString roles = rolesLine();
    Run run = tool({"init"});
    // Anything on the error output fails the test even with exit code 0, and is shown as the
    // failure message.
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    QCOMPARE(
        run.lines(),
        QStringList(
            {aliasLine, "created table TakipData",
             QString("created table SucData with %1 crime names").arg(commonCrimeNames().size()),
             roles}));
    // An empty list means that check found nothing in the table that does not fit the fields.
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());
    QCOMPARE(server::check(uri, "SucData", tables::crimeFields()), QStringList());
    auto crimes = pgstore::open(uri, "SucData", tables::crimeFields(), "Table1");
    QStringList names;
    // The fields to read, by their position in crimeFields(). The cursor counts within this list,
    // so field 1 is read as value(0) below.
    const int suc[] = {1};
    crimes->scan(0, suc, Store::Order::Stored, [&](const RecordCursor& r) {
        names << r.value(0).toString();
        return true;
    });
    QCOMPARE(names, commonCrimeNames());
    auto records = pgstore::open(uri, "TakipData", tables::recordFields(), "Table1");
    QCOMPARE(records->count(), 0);
    pg::Connection c(uri, QString());
    // The backslash makes the underscore literal, since LIKE would otherwise take it for any
    // character. The ORDER BY inside string_agg fixes the order of the names.
    QCOMPARE(c.exec("SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles WHERE "
                    "rolname LIKE 'tovek\\_%'")
                 .string(0, 0),
             QString("tovek_kayit,tovek_okur"));

    // A second init keeps both tables and what they hold.
    Row row(tables::recordFields().size());
    row[1] = "Kalıcı";
    records->insertRow(row);
    run = tool({"init"});
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.lines(), QStringList({aliasLine, "kept existing table TakipData",
                                       "kept existing table SucData", roles}));
    // The count was 0 before the row was inserted, so a table made anew would show 0 here instead
    // of 1.
    QCOMPARE(records->count(), 1);
    QCOMPARE(crimes->count(), commonCrimeNames().size());
}

// A register made before the tables sent notices of their changes and before the search keys
// held their field: a second init makes the notices and rebuilds the keys, once, and keeps the
// records.
void TestServerInit::initBringsAnEarlierRegisterUpToDate() {
    const QString uri = aliasToNewDatabase();
    QCOMPARE(tool({"init"}).exitCode, 0);
    QCOMPARE(tool({"demo", "--records", "20"}).exitCode, 0);
    PgCluster::instance().exec(
        uri,
        "DROP TRIGGER \"TakipData_Notify\" ON \"TakipData\"; DROP TRIGGER \"SucData_Notify\" ON "
        "\"SucData\"; DROP INDEX \"TakipData_Adi_key\"; CREATE INDEX \"TakipData_Adi_key\" ON "
        "\"TakipData\" ((lower(translate(\"Adi\", 'IİÇĞÖŞÜÂÎÛ', 'ıiçğöşüâîû') COLLATE \"C\")), "
        "\"Kod\")");
    const QString aliasLine = aliasLineOf(uri);
    const QString roles = rolesLine();
    Run run = tool({"init"});
    QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.err.constData());
    // The lines come table by table. Only TakipData had a search key replaced above, so SucData
    // has no rebuilding line.
    QCOMPARE(run.lines(), QStringList({aliasLine, "kept existing table TakipData",
                                       "rebuilt the search key TakipData_Adi_key to hold its field",
                                       "made the notices of the changes of table TakipData",
                                       "kept existing table SucData",
                                       "made the notices of the changes of table SucData", roles}));
    pg::Connection c(uri, QString());
    // PostgreSQL writes the INCLUDE columns after the key columns; the index made above would end
    // with its key column "Kod" instead.
    QVERIFY(c.exec("SELECT pg_get_indexdef('\"TakipData_Adi_key\"'::regclass)")
                .string(0, 0)
                .endsWith("INCLUDE (\"Adi\")"));
    QCOMPARE(c.exec("SELECT count(*) FROM pg_trigger WHERE tgname LIKE '%\\_Notify'").number(0, 0),
             2);
    QCOMPARE(pgstore::open(uri, "TakipData", tables::recordFields(), "Table1")->count(), 20);
    QCOMPARE(server::check(uri, "TakipData", tables::recordFields()), QStringList());

    // With nothing left to bring up to date, the rebuilding and notice lines must be gone.
    run = tool({"init"});
    QCOMPARE(run.lines(), QStringList({aliasLine, "kept existing table TakipData",
                                       "kept existing table SucData", roles}));
}

void TestServerInit::initNamesATableThatDoesNotFit() {
    const QString uri = aliasToNewDatabase();
    // Has Kod but neither Sno nor the other register fields, and the error expected below names
    // Sno.
    PgCluster::instance().exec(uri, "CREATE TABLE \"TakipData\" (\"Kod\" serial, \"Ad\" text)");
    const Run run = tool({"init"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errorLines(),
             QStringList{
                 "tovek-db: table TakipData on the server does not fit the register; it is left as "
                 "it is: TakipData: Field 'Sno' not found"});
    // The misfit makes the exit code 1 but does not stop the run: SucData is still created and
    // filled.
    QVERIFY(run.lines().contains("created table SucData with " +
                                 QString::number(commonCrimeNames().size()) + " crime names"));
    QVERIFY(server::tableExists(uri, "SucData"));
}

void TestServerInit::passwordInTheAliasIsRefused() {
    // Joining with "&" relies on the cluster's URI already having a "?" part; without one the text
    // would not be read as a parameter.
    alias::define(tables::kAlias, PgCluster::instance().uri() + "&password=gizli");
    const Run run = tool({"init"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errorLines(),
             QStringList{"tovek-db: Database alias 'Tovek2002' holds a password, which the "
                         "engine's configuration must not keep: put it in ~/.pgpass or "
                         "PGPASSWORD instead"});
}

QTEST_GUILESS_MAIN(TestServerInit)
#include "tst_serverinit.moc"

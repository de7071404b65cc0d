// The history of the records: every add, edit and delete, through the engine or through another
// SQLite connection, leaves exactly one history row in the same transaction, naming its operator;
// tovek-db prints it, restores a record exactly as it was stored, prunes it, and checks and
// repairs a history that is missing or altered. A program killed while it saves leaves the
// change and its history both or neither. The real tovek-db program, in a home of its own.
#include "TestDatabase.h"
#include "ToolRun.h"

#include "History.h"
#include "SqliteStore.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <memory>
#include <random>

namespace {

using toolrun::Run;

// A connection of the test's own to a table file, as another SQLite tool has: without the
// program's naming of the operator.
class Sqlite {
public:
    // Opens the file for reading and writing and creates it when it is not there;
    // olderFileGainsTheHistory() relies on that after it has removed the files. A file that cannot
    // be opened ends the whole test program through qFatal().
    explicit Sqlite(const QString& file) {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(file));
        // The engine's table or the tool may hold a lock on the same file, so a statement here
        // waits up to five seconds for it instead of failing at once with "database is locked".
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Sqlite() { sqlite3_close_v2(m_db); }
    sqlite3* db() const { return m_db; }

    // Runs sql; the error message, empty when it succeeded.
    QString exec(const QString& sql) const {
        // SQLite allocates the message and the caller frees it with sqlite3_free(). On success it
        // stays null, which sqlite3_free() accepts. sql may hold several statements parted by
        // semicolons; they run in turn up to the first that fails.
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        const QString text = rc == SQLITE_OK ? QString() : QString::fromUtf8(message);
        sqlite3_free(message);
        return text;
    }

    // The rows of a query, each as its columns' SQL literals (quote()) joined by "|".
    QStringList rows(const QString& sql) const {
        sqlite3_stmt* s = nullptr;
        QStringList rows;
        // Only the first statement of sql is compiled. An error comes back as a single row "error:
        // ...", so a comparison with the expected rows fails and shows SQLite's message.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            return {"error: " + QString::fromUtf8(sqlite3_errmsg(m_db))};
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList columns;
            // The values come as the query gives them, so literals appear only where the query
            // itself calls quote(). A NULL column gives a null pointer and so an empty string: a
            // changed row with Soyadi 'Yılmaz' and Adi NULL reads "Yılmaz|".
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                columns << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
            rows << columns.join('|');
        }
        sqlite3_finalize(s);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every column of the record table as SQL literals, quote() keeping type and bytes.
QString quotedRecord(const QString& where) {
    // typeof() stands beside quote() so that a value that came back with another storage type
    // shows as a difference. The one-byte blob 01 reads "blob:X'01'", a NULL reads "null:NULL".
    QStringList columns;
    for (const FieldDef& f : tables::recordFields())
        columns << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(f.name);
    return QStringLiteral("SELECT %1 FROM TakipData WHERE %2").arg(columns.join(", "), where);
}

// ChangeId gives the order in which the changes were made, so the expected rows can be written
// down as a sequence.
const QString kHistoryRows =
    "SELECT Kod, Kind, Operator, Fields FROM TakipData_History ORDER BY "
    "ChangeId";

}  // namespace

// Each test function, and each row of its data, starts from the fresh home and register that
// init() makes. The tests change the register through the engine's table or through a Sqlite
// connection, run the tool on the same files, and compare its output and the rows of
// TakipData_History.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void engineChangesEachLeaveOneRow();
    void anotherConnectionNamesItsTool();
    void historyLists_data();
    void historyLists();
    void longHistoryListsInOrder();
    void restoreRecord();
    void storedValuesComeBackExactly_data();
    void storedValuesComeBackExactly();
    void olderFileGainsTheHistory();
    void alteredHistoryIsReported();
    void pruneRemovesOlderChanges();
    void backupCarriesTheHistory();
    void wrongCommandLines_data();
    void wrongCommandLines();
    void helpTexts_data();
    void helpTexts();
    void timesOfTheCommandLine_data();
    void timesOfTheCommandLine();
    void killedSaveKeepsChangeAndHistoryTogether();

private:
    // Runs the tool on this test's register by adding --database at the end, with a limit of one
    // minute. A test that means another register, or none, calls toolrun::run() itself.
    Run tool(const QStringList& arguments) const {
        return toolrun::run(m_home->path(),
                            arguments + QStringList{"--database", m_db->directory()}, {}, {},
                            60 * 1000);
    }
    // Adds a record (Soyadi, Adi) through the engine and returns its Kod.
    qint64 add(Table& table, const QString& surname, const QString& name) const;

    // The HOME of the tool and of history_child, and the place for files a test makes, such as a
    // backup.
    std::unique_ptr<QTemporaryDir> m_home;
    // The register under test; its two table files are recordFile() and crimeFile().
    std::unique_ptr<TestDatabase> m_db;
};

// Qt Test calls this before each test function and each data row. Assigning the new objects
// deletes those of the test before, so numbering starts again and the tests can name the first
// record as Kod 1.
void TestHistory::init() {
    m_home = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_home->isValid());
}

qint64 TestHistory::add(Table& table, const QString& surname, const QString& name) const {
    table.append();
    table.fieldByName("Soyadi")->setText(surname);
    table.fieldByName("Adi")->setText(name);
    table.post();
    // Kod is read after post(), once the record is stored. The table still stands on the new
    // record then, so a caller can go on with edit() or deleteRecord() on it.
    return table.fieldByName("Kod")->text().toLongLong();
}

void TestHistory::engineChangesEachLeaveOneRow() {
    const QString me = history::operatorName();
    QVERIFY(!me.isEmpty());
    {
        const auto table = m_db->openRecordTable();
        const qint64 kod = add(*table, "Yılmaz", "Ayşe");
        table->edit();
        table->fieldByName("Soyadi")->setText("Kaya");
        table->post();
        table->deleteRecord();
        // This second connection reads the file while the table is still open, so it sees just
        // what the engine has committed.
        const Sqlite file(m_db->recordFile());
        QCOMPARE(file.rows(kHistoryRows),
                 QStringList({QString("%1|added|%2|").arg(kod).arg(me),
                              QString("%1|changed|%2|Soyadi").arg(kod).arg(me),
                              QString("%1|deleted|%2|").arg(kod).arg(me)}));
        // History rows keep the values from before the change. The changed row holds only the
        // field that changed, hence "Yılmaz" with an empty Adi; the deleted row holds the whole
        // record as it last was, "Kaya" and "Ayşe".
        QCOMPARE(file.rows("SELECT Soyadi, Adi FROM TakipData_History WHERE Kind <> 'added'"),
                 QStringList({"Yılmaz|", "Kaya|Ayşe"}));
    }
    const Run run = tool({"history", "--record", "1"});
    QCOMPARE(run.exitCode, 0);
    const QString t = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z";
    // The listing has one line for each field of a change, so change 1, which set two fields,
    // takes two lines with the same ChangeId. An added field has no Old and a deleted one no New.
    // The entries are patterns because the times are not known beforehand.
    const QStringList expected = {"ChangeId\tKod\tTime\tOperator\tKind\tField\tOld\tNew",
                                  "1\t1\t" + t + "\t" + me + "\tadded\tSoyadi\t\tYılmaz",
                                  "1\t1\t" + t + "\t" + me + "\tadded\tAdi\t\tAyşe",
                                  "2\t1\t" + t + "\t" + me + "\tchanged\tSoyadi\tYılmaz\tKaya",
                                  "3\t1\t" + t + "\t" + me + "\tdeleted\tSoyadi\tKaya\t",
                                  "3\t1\t" + t + "\t" + me + "\tdeleted\tAdi\tAyşe\t"};
    const QStringList lines = run.lines();
    // A failed QCOMPARE leaves the function, so the loop below cannot index past the end of
    // expected.
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression("^" + expected[i] + "$").match(lines[i]).hasMatch(),
                 qPrintable(lines[i]));
}

// A change made on another connection, while the program's is open, names the tool; the
// program's own changes go on naming the user.
void TestHistory::anotherConnectionNamesItsTool() {
    const auto table = m_db->openRecordTable();
    const qint64 kod = add(*table, "Demir", "Ali");
    const Sqlite other(m_db->recordFile());
    QCOMPARE(other.exec(QString("UPDATE TakipData SET Adi = 'Veli' WHERE Kod = %1").arg(kod)),
             QString());
    // An update that matches the record but leaves its value the same must add no history row: the
    // list below has three rows, none of them for this statement.
    QCOMPARE(other.exec("UPDATE TakipData SET Adi = Adi"), QString());  // changes nothing
    // Takes up the other connection's 'Veli' before the next edit. The last row then names Soyadi
    // alone, so the change of Adi is not put down to the user a second time.
    table->refresh();
    table->edit();
    table->fieldByName("Soyadi")->setText("Demirci");
    table->post();
    QCOMPARE(other.rows(kHistoryRows),
             QStringList({QString("%1|added|%2|").arg(kod).arg(history::operatorName()),
                          QString("%1|changed|sqlite3|Adi").arg(kod),
                          QString("%1|changed|%2|Soyadi").arg(kod).arg(history::operatorName())}));
}

// START and OP stand for a time and an operator name known only at run time; historyLists() puts
// them in. 'Birinci' was added before START, so its added line is missing from the first row,
// though its later change still shows the old value.
void TestHistory::historyLists_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");  // Kod, Operator, Kind, Field, Old, New
    QTest::newRow("since the start") << QStringList{"--since", "START"}
                                     << QStringList{"2\tOP\tadded\tSoyadi\t\tİkinci",
                                                    "1\tsqlite3\tchanged\tSoyadi\tBirinci\tBir",
                                                    "2\tsqlite3\tdeleted\tSoyadi\tİkinci\t"};
    QTest::newRow("since, by the tool") << QStringList{"--since", "START", "--operator", "sqlite3"}
                                        << QStringList{"1\tsqlite3\tchanged\tSoyadi\tBirinci\tBir",
                                                       "2\tsqlite3\tdeleted\tSoyadi\tİkinci\t"};
    QTest::newRow("a record, by the user") << QStringList{"--record", "2", "--operator", "OP"}
                                           << QStringList{"2\tOP\tadded\tSoyadi\t\tİkinci"};
    QTest::newRow("since a date to come") << QStringList{"--since", "2999-01-01"} << QStringList{};
    QTest::newRow("a record never changed") << QStringList{"--record", "77"} << QStringList{};
}

void TestHistory::historyLists() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    const auto table = m_db->openRecordTable();
    add(*table, "Birinci", QString());
    // History times are in milliseconds. The pauses on both sides of start put the first record
    // clearly before it and the second clearly after; within one millisecond the order would be
    // open.
    QThread::msleep(5);
    const QString start = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QThread::msleep(5);
    add(*table, "İkinci", QString());
    const Sqlite other(m_db->recordFile());
    QCOMPARE(other.exec("UPDATE TakipData SET Soyadi = 'Bir' WHERE Kod = 1;"
                        "DELETE FROM TakipData WHERE Kod = 2"),
             QString());
    options.replaceInStrings("START", start);
    // The replacement is case-sensitive, so "OP" is exchanged while the option "--operator" in the
    // same list stays whole.
    options.replaceInStrings("OP", history::operatorName());
    const Run run = tool(QStringList{"history"} + options);
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.lines();
    // value(0) gives an empty string when the tool printed nothing, so the comparison fails
    // properly instead of reading past the list; removeFirst() then has a line to remove.
    QCOMPARE(lines.value(0), QString("ChangeId\tKod\tTime\tOperator\tKind\tField\tOld\tNew"));
    lines.removeFirst();
    for (QString& line : lines) {  // without ChangeId and time, which the test does not know
        QStringList columns = line.split('\t');
        // The higher index goes first, so that the lower one still points at its column: "3, 1,
        // time, sqlite3, changed" loses the time, then the 3, and begins with Kod 1.
        columns.removeAt(2);
        columns.removeAt(0);
        line = columns.join('\t');
    }
    expected.replaceInStrings("OP", history::operatorName());
    QCOMPARE(lines, expected);
}

// A history longer than what the listing holds at once comes out whole and in order, each change
// with the values before and after it, however far apart the changes of a record lie.
void TestHistory::longHistoryListsInOrder() {
    constexpr int kChanges = 9000;
    // Everything goes into one transaction, so thousands of changes are committed once. The
    // updates below rely on the two new records getting Kod 1 and 2 in this order.
    QString sql =
        "BEGIN;INSERT INTO TakipData (Soyadi) VALUES ('s0');"
        "INSERT INTO TakipData (Soyadi) VALUES ('t0');";
    QStringList expected{"1\tadded\tSoyadi\t\ts0", "2\tadded\tSoyadi\t\tt0"};
    QString last[2] = {"s0", "t0"};
    for (int i = 1; i <= kChanges; ++i) {
        // Each third change goes to record 2, the others to record 1. Change 3 turns "t0" into
        // "t3"; the last, 9000, leaves record 2 at "t9000", which the deletion then lists as its
        // old value. Record 1 ends at "s8999".
        const int kod = i % 3 == 0 ? 2 : 1;
        const QString value = QString(kod == 1 ? "s%1" : "t%1").arg(i);
        sql += QString("UPDATE TakipData SET Soyadi = '%1' WHERE Kod = %2;").arg(value).arg(kod);
        expected << QString("%1\tchanged\tSoyadi\t%2\t%3").arg(kod).arg(last[kod - 1], value);
        last[kod - 1] = value;
    }
    sql += "DELETE FROM TakipData WHERE Kod = 2;COMMIT;";
    expected << QString("2\tdeleted\tSoyadi\t%1\t").arg(last[1]);
    const Sqlite other(m_db->recordFile());
    QCOMPARE(other.exec(sql), QString());

    const Run run = tool({"history", "--since", "2000-01-01"});
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.lines();
    lines.removeFirst();
    qint64 before = 0;
    for (QString& line : lines) {  // without ChangeId, time and operator
        QStringList columns = line.split('\t');
        const qint64 id = columns.value(0).toLongLong();
        // Strictly rising holds here because each change touches a single field and so takes one
        // line; a change of two fields would print its ChangeId twice.
        QVERIFY2(id > before, qPrintable(line));
        before = id;
        // Time and Operator are columns 2 and 3 and go before column 0, whose removal would shift
        // them. Kod, Kind, Field, Old and New are left.
        columns.remove(2, 2);
        columns.removeAt(0);
        line = columns.join('\t');
    }
    QCOMPARE(lines, expected);
}

void TestHistory::restoreRecord() {
    const auto table = m_db->openRecordTable();
    add(*table, "Önce", "Bir");
    const qint64 kod = add(*table, "Şahin", "Gül");
    add(*table, "Sonra", "Üç");
    // Rows count from 0, so this is the middle record, 'Şahin'. With a neighbour on each side the
    // test also sees that the restored record returns to its old place.
    table->moveToRow(1);
    table->edit();
    table->fieldByName("Adi")->setText("Gülsüm");
    table->post();
    QThread::msleep(5);
    // A moment between the edit and the deletion, kept apart from both by the pauses; the --at
    // runs below go back to it.
    const QString afterEdit = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QThread::msleep(5);
    table->deleteRecord();
    QCOMPARE(surnamesOf(*table), QStringList({"Önce", "Sonra"}));

    // Without --at the record comes back as it was just before its deletion, so Adi is the edited
    // "Gülsüm" and not "Gül".
    Run run = tool({"restore-record", QString::number(kod)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList{QString("TakipData.DB: restored record %1").arg(kod)});
    table->refresh();
    QCOMPARE(surnamesOf(*table), QStringList({"Önce", "Şahin", "Sonra"}));
    table->moveToRow(1);
    QCOMPARE(table->fieldByName("Kod")->text(), QString::number(kod));
    QCOMPARE(table->fieldByName("Adi")->text(), QString("Gülsüm"));
    const Sqlite file(m_db->recordFile());
    // The restoring is itself a change of the table: it leaves an added row under the name of the
    // user who ran the tool.
    QCOMPARE(file.rows("SELECT Kind, Operator FROM TakipData_History ORDER BY ChangeId DESC "
                       "LIMIT 1"),
             QStringList{"added|" + history::operatorName()});

    // Restored already: nothing to do, and nothing recorded.
    run = tool({"restore-record", QString::number(kod)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("as it was already"), run.out.constData());

    // Back to a time before the edit: refused while the record differs, done with --force.
    table->edit();
    table->fieldByName("Soyadi")->setText("Şahinler");
    table->post();
    // Ten seconds earlier lies before the record was added, not just before its edit, provided the
    // steps so far took less than that. The tool must then say that the record did not exist.
    const QString beforeEdit = QDateTime::fromString(afterEdit, Qt::ISODateWithMs)
                                   .addMSecs(-10000)
                                   .toString(Qt::ISODateWithMs);
    run = tool({"restore-record", QString::number(kod), "--at", afterEdit});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("exists and differs"), run.err.constData());
    run = tool({"restore-record", QString::number(kod), "--at", afterEdit, "--force"});
    QCOMPARE(run.exitCode, 0);
    table->refresh();
    table->moveToRow(1);
    QCOMPARE(table->fieldByName("Soyadi")->text(), QString("Şahin"));
    QCOMPARE(table->fieldByName("Adi")->text(), QString("Gülsüm"));
    // Only Soyadi differed from the state asked for, so the forced restore records a change of
    // that one field.
    QCOMPARE(file.rows("SELECT Kind, Fields FROM TakipData_History ORDER BY ChangeId DESC LIMIT 1"),
             QStringList{"changed|Soyadi"});

    run = tool({"restore-record", QString::number(kod), "--at", beforeEdit});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QString("record %1 did not exist at").arg(kod).toUtf8()),
             run.err.constData());
    // Record 1 is still in the table and was not deleted before; without --at there is no deletion
    // to go back to, and the tool refuses.
    run = tool({"restore-record", "1"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("has never been deleted"), run.err.constData());
}

// Each row is the value list of an INSERT, with values whose type or bytes do not suit their
// columns, or with empty texts and nulls side by side.
void TestHistory::storedValuesComeBackExactly_data() {
    QTest::addColumn<QString>("values");  // SQL: Soyadi, Adi, Sno, Dtarih, Tckimlikno
    QTest::newRow("a blob") << "x'00FF10', 'Ali', 1.5, '1990-01-02', 12345678901.0";
    QTest::newRow("text not valid UTF-8")
        << "CAST(x'C7FE41' AS TEXT), CAST(x'FF' AS TEXT), NULL, NULL, NULL";
    QTest::newRow("text in the number fields")
        << "'Kaya', NULL, 'on iki', CAST(x'80' AS TEXT), 'yok'";
    QTest::newRow("numbers in the text and date fields") << "42, 4.25, 7, 20240101, 1e300";
    QTest::newRow("empty texts and nulls") << "'', NULL, NULL, '', NULL";
}

// The state before the deletion comes from the deleted row, an earlier one from the changed
// row's kept values: both give the values back with their types and bytes.
void TestHistory::storedValuesComeBackExactly() {
    QFETCH(QString, values);
    const Sqlite file(m_db->recordFile());
    {
        const auto table = m_db->openRecordTable();  // adds the history
    }
    QCOMPARE(file.exec("INSERT INTO TakipData (Soyadi, Adi, Sno, Dtarih, Tckimlikno) VALUES (" +
                       values + ")"),
             QString());
    // The reference is read back after the insert. Whatever conversion the column types made on
    // the way in is already part of it, and the test judges only the way through the history.
    const QStringList first = file.rows(quotedRecord("Kod = 1"));
    QCOMPARE(first.size(), 1);
    QThread::msleep(5);
    const QString betweenTheChanges = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QThread::msleep(5);
    // The update also copies the first value, x'00FF10' in the blob row, into Il, which the insert
    // left out. The deleted row must then keep an unusual value there, and going back to the first
    // state must empty Il again.
    QCOMPARE(file.exec("UPDATE TakipData SET Adi = x'01', Sno = 'x', Dtarih = NULL, Il = " +
                       values.section(',', 0, 0) + "; DELETE FROM TakipData"),
             QString());
    const QStringList beforeDeletion = file.rows(quotedRecord("Kod = 1"));  // none: deleted
    QCOMPARE(beforeDeletion, QStringList());
    QCOMPARE(tool({"restore-record", "1"}).exitCode, 0);
    const QStringList changed = file.rows(quotedRecord("Kod = 1"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(changed != first);
    // Without --at the state just before the deletion comes back, so Adi is the blob that the
    // update wrote.
    QVERIFY2(changed[0].contains("blob:X'01'"), qPrintable(changed[0]));
    // The record exists again in its later state and differs from the one asked for, hence
    // --force.
    const Run run = tool({"restore-record", "1", "--at", betweenTheChanges, "--force"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(file.rows(quotedRecord("Kod = 1")), first);
    // Listing must also get through such values: blobs and broken text may not make the tool fail.
    QCOMPARE(tool({"history", "--record", "1"}).exitCode, 0);
}

// A file made before the history existed: check names what is missing, and both the engine's
// opening for writing and the repair add it; a record older than the history is restored from
// its deletion on. Opened read-only, the file is read as it is.
void TestHistory::olderFileGainsTheHistory() {
    // Puts tables without history in place of both files. The -wal and -shm files go too, because
    // SQLite could otherwise take a leftover log for part of the new file.
    const auto makeOlderFiles = [this] {
        for (const QString& name : {m_db->recordFile(), m_db->crimeFile()})
            for (const char* end : {"", "-wal", "-shm"}) QFile::remove(name + end);
        const Sqlite record(m_db->recordFile());
        QCOMPARE(record.exec(recordTableSql("INTEGER PRIMARY KEY AUTOINCREMENT") +
                             "; INSERT INTO TakipData (Soyadi) VALUES ('Eski')"),
                 QString());
        const Sqlite crime(m_db->crimeFile());
        QCOMPARE(crime.exec("CREATE TABLE SucData (Kod FLOAT, Suc VARCHAR(40))"), QString());
    };
    makeOlderFiles();
    Run run = tool({"check"});
    QCOMPARE(run.exitCode, 1);
    // One line for each of the two table files.
    QCOMPARE(run.lines().filter("the history of the records is missing").size(), 2);

    {
        // Opening for writing adds the history to the record table, so the deletion that follows
        // is recorded. SucData is not opened and is the one file the next check still names.
        const auto table = m_db->openRecordTable();
        table->deleteRecord();
    }
    run = tool({"check"});
    QCOMPARE(run.lines().filter("the history of the records is missing"),
             QStringList{m_db->crimeFile() +
                         ": the history of the records is missing (run \"tovek-db check "
                         "--repair\")"});
    run = tool({"check", "--repair"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines().filter("made the history"),
             QStringList{"SucData.db: made the history of the records"});
    // 'Eski' was stored before there was a history and has no added row; the deleted row keeps the
    // whole record, which is enough to restore it.
    QCOMPARE(tool({"restore-record", "1"}).exitCode, 0);
    QCOMPARE(Sqlite(m_db->recordFile()).rows("SELECT Kod, Soyadi FROM TakipData"),
             QStringList{"1|Eski"});

    // Both files are made anew, since by now both have gained the history and could not show that
    // reading leaves a file alone.
    makeOlderFiles();
    QFile::setPermissions(m_db->recordFile(), QFile::ReadOwner);
    // Root may write whatever the permissions say, so the file would not count as read-only and
    // the rest would test nothing.
    if (QFileInfo(m_db->recordFile()).isWritable()) QSKIP("running as root: files stay writable");
    tablefile::openReadOnlyWhenUnwritable([](const QString&) {});
    const auto readOnly = tablefile::open(m_db->recordFile(), tables::recordFields(), "Table1");
    QCOMPARE(readOnly->rowIds().size(), std::size_t(1));
    QFile::setPermissions(m_db->recordFile(), QFile::ReadOwner | QFile::WriteOwner);
    // Counts tables, triggers and indexes with "History" in their names; 0 shows that opening the
    // file read-only added none.
    QCOMPARE(Sqlite(m_db->recordFile())
                 .rows("SELECT count(*) FROM sqlite_master WHERE name LIKE '%History%'"),
             QStringList{"0"});
}

void TestHistory::alteredHistoryIsReported() {
    {
        // The connection closes with this block, before the tool checks and repairs the file.
        const Sqlite file(m_db->recordFile());
        QCOMPARE(file.exec("DROP TRIGGER TakipData_History_deleted"), QString());
    }
    Run run = tool({"check"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains("trigger 'TakipData_History_deleted' is missing"),
             run.out.constData());
    run = tool({"check", "--repair"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("TakipData.DB: made the history of the records"),
             run.out.constData());
    const Sqlite file(m_db->recordFile());
    // Shows that the trigger made by the repair works and is not merely present: a deletion is
    // recorded again, with the value it removed.
    QCOMPARE(file.exec("INSERT INTO TakipData (Soyadi) VALUES ('A'); DELETE FROM TakipData"),
             QString());
    QCOMPARE(file.rows("SELECT Kind, Soyadi FROM TakipData_History WHERE Kind = 'deleted'"),
             QStringList{"deleted|A"});
}

void TestHistory::pruneRemovesOlderChanges() {
    const auto table = m_db->openRecordTable();
    add(*table, "Eski", QString());
    QThread::msleep(5);
    const QString cut = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QThread::msleep(5);
    add(*table, "Yeni", QString());
    Run run = tool({"history", "--prune-before", cut});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(), QStringList{"TakipData.DB: removed 1 changes from the history"});
    const Sqlite file(m_db->recordFile());
    // Record 1's only change lies before the cut and is gone; record 2's stays. The pruning leaves
    // a row of its own without a Kod, with the cut time in Fields, so the history tells from when
    // on it is complete.
    QCOMPARE(file.rows("SELECT Kod, Kind, Operator, Fields FROM TakipData_History"),
             QStringList({QString("2|added|%1|").arg(history::operatorName()),
                          QString("|pruned|%1|%2").arg(history::operatorName(), cut)}));
    run = tool({"history", "--since", "2000-01-01"});
    // Columns 4 and 5, counted from 0, are Kind and Field; for a pruning the Field column reads
    // "before" and the cut time.
    QCOMPARE(run.lines().last().section('\t', 4, 5), QString("pruned\tbefore " + cut));
    table->deleteRecord();  // record 1
    // The time asked for lies before the cut. The tool must say that this part of the history was
    // removed, not that the record did not exist then, which it can no longer know.
    run = tool({"restore-record", "1", "--at", "2000-01-01"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("has been removed"), run.err.constData());
}

void TestHistory::backupCarriesTheHistory() {
    {
        const auto table = m_db->openRecordTable();
        add(*table, "Yedek", "Bir");
        table->deleteRecord();
    }
    const QString copy = m_home->filePath("yedek");
    QCOMPARE(tool({"backup", copy}).exitCode, 0);
    const QString rows = "SELECT Kod, Kind, Operator, Soyadi FROM TakipData_History";
    QCOMPARE(Sqlite(copy + "/TakipData.DB").rows(rows), Sqlite(m_db->recordFile()).rows(rows));
    // Goes past tool(), which would name the original register. The deleted record must come back
    // in the copy from the copied history alone.
    const Run run = toolrun::run(m_home->path(), {"restore-record", "1", "--database", copy});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Sqlite(copy + "/TakipData.DB").rows("SELECT Soyadi, Adi FROM TakipData"),
             QStringList{"Yedek|Bir"});
}

// Exit code 2 stands for a command line that is wrong in itself, 1 for one that is well formed but
// names a table the register does not have.
void TestHistory::wrongCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing chosen") << QStringList{"history"} << 2 << "give --record or --since";
    QTest::newRow("prune and list")
        << QStringList{"history", "--since", "2020-01-01", "--prune-before", "2020-01-01"} << 2
        << "--prune-before alone";
    QTest::newRow("not a time") << QStringList{"history", "--since", "dün"} << 2
                                << "--since: 'dün' is not a date or time";
    QTest::newRow("no Kod") << QStringList{"restore-record"} << 2 << "missing arguments";
    QTest::newRow("unknown table")
        << QStringList{"history", "--record", "1", "--table", "Yok.db"} << 1 << "unknown table";
}

void TestHistory::wrongCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run run = tool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestHistory::helpTexts_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("history") << "history"
                             << QStringList{"Usage: tovek-db history --record KOD|--since TIME",
                                            "--operator <NAME>", "--prune-before <TIME>",
                                            "\"sqlite3\""};
    QTest::newRow("restore-record")
        << "restore-record"
        << QStringList{"Usage: tovek-db restore-record KOD [--at TIME]", "--force", "same Kod"};
    QTest::newRow("check") << "check" << QStringList{"history"};
}

void TestHistory::helpTexts() {
    QFETCH(QString, command);
    QFETCH(QStringList, mentions);
    const Run run = toolrun::run(m_home->path(), {command, "--help"});
    QCOMPARE(run.exitCode, 0);
    // simplified() turns line breaks and runs of spaces into single spaces, so a phrase is found
    // even where the help text wraps inside it.
    const QString text = QString::fromUtf8(run.out).simplified();
    for (const QString& m : mentions) QVERIFY2(text.contains(m), qPrintable(m));
    // The general help must list the command on a line of its own, indented by two spaces and
    // followed by at least two more.
    QVERIFY(QString::fromUtf8(toolrun::run(m_home->path(), {"--help"}).out)
                .contains("\n  " + command + "  "));
}

// Accepted times become UTC with three digits of milliseconds, the form the history's own times
// have. 17:30 at +03:00 and 09:30 at -05:00 are both 14:30 UTC, and .25 of a second becomes .250.
void TestHistory::timesOfTheCommandLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("time");  // empty: refused
    QTest::newRow("a date") << "2026-12-21"
                            << "2026-12-21T00:00:00.000Z";
    QTest::newRow("without a zone: UTC") << "2026-12-21 14:30"
                                         << "2026-12-21T14:30:00.000Z";
    QTest::newRow("UTC") << "2026-12-21T14:30:05.25Z"
                         << "2026-12-21T14:30:05.250Z";
    QTest::newRow("east") << "2026-12-21T17:30:00+03:00"
                          << "2026-12-21T14:30:00.000Z";
    QTest::newRow("west") << "2026-12-21T09:30:00-05:00"
                          << "2026-12-21T14:30:00.000Z";
    QTest::newRow("no such month") << "2026-13-01"
                                   << "";
    QTest::newRow("a time alone") << "14:30"
                                  << "";
    QTest::newRow("a Turkish date") << "21.12.2026"
                                    << "";
}

void TestHistory::timesOfTheCommandLine() {
    QFETCH(QString, text);
    QFETCH(QString, time);
    // A refused text gives no value, which value_or() turns into the empty string of the data row.
    QCOMPARE(history::timeText(text).value_or(QString()), time);
}

// A program killed at random moments while it saves one record again and again: the record's
// number of saves always equals its history's number of changes.
void TestHistory::killedSaveKeepsChangeAndHistoryTogether() {
    {
        const auto table = m_db->openRecordTable();
        add(*table, "Sayaç", "0");
    }
    // The fixed seed gives the same waits in each run of this build; where in a save the kill
    // falls still depends on the machine.
    std::mt19937 random(20261221);
    const QString child = QCoreApplication::applicationDirPath() + "/history_child";
    for (int kill = 0; kill < 20; ++kill) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home->path());
        // SQLite's temporary files, which a kill would leave behind, go with the home.
        env.insert("TMPDIR", m_home->path());
        p.setProcessEnvironment(env);
        p.start(child, {m_db->directory()});
        // The child prints a line just before its first save. Waiting for it keeps the random
        // pause of 1 to 60 ms from being spent on the child's start-up.
        QVERIFY(p.waitForReadyRead(10000));
        QThread::msleep(std::uniform_int_distribution<int>(1, 60)(random));
        p.kill();
        QVERIFY(p.waitForFinished());
        // A new connection after the kill, so SQLite first brings the file back to its last
        // committed state, dropping a transaction the child had not finished.
        const Sqlite file(m_db->recordFile());
        const QStringList saves = file.rows("SELECT Adi FROM TakipData");
        // The cast makes max() compare numbers; as text "9" would beat "10". With no change yet,
        // coalesce() gives -1, so a count of 0 saves expects "0|-1".
        const QStringList changes = file.rows(
            "SELECT count(*), coalesce(max(CAST(Adi AS INTEGER)), -1) FROM "
            "TakipData_History WHERE Kind = 'changed'");
        // The child goes on from the number it finds, so the count runs through all rounds. If Adi
        // is 7, the seven changed rows kept 0 to 6 and the result must be "7|6".
        QCOMPARE(saves.size(), 1);
        // n saves: n changes, the last of which kept n - 1 (a text, as the field holds it).
        QCOMPARE(changes, QStringList{QString("%1|%2").arg(saves[0]).arg(saves[0].toInt() - 1)});
    }
    const Sqlite file(m_db->recordFile());
    // If each kill had come before the first save, the comparisons above would hold with 0 and
    // prove nothing.
    QVERIFY2(file.rows("SELECT Adi FROM TakipData").value(0).toInt() > 0, "nothing was saved");
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"

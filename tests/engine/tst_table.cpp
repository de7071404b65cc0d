// The table's contract: states, moves, the settle rule, flags, filters and notices, on real
// table files in a temporary directory.
#include "SqliteShell.h"
#include "TestDatabase.h"

#include "EDatabaseError.h"
#include "TableDefs.h"

#include <QSignalSpy>
#include <QTest>

using State = Table::State;

namespace {

// Runs the sqlite3 shell on a table file, as another tool would; returns what it prints.
QString sqlite(const QString& file, const QString& sql) {
    // Trimming drops the newline that ends the shell's output, so a statement that prints nothing
    // compares equal to an empty string.
    return sqliteshell::output(file, sql).trimmed();
}

}  // namespace

// Each test makes its own TestDatabase and opens its tables on that, so the tests share no records
// and can run alone or in any order. errorOf() turns a raised error into its message and gives an
// empty string when nothing was raised.
class TestTable : public QObject {
    Q_OBJECT

private slots:
    void openAndCloseAreIdempotent();
    void closeDropsPendingChange();
    void operationsByState_data();
    void operationsByState();
    void appendPostGivesNumberAndKeepsCursor();
    void insertGoesBeforeCurrent();
    void cancelOfAppendReturnsToPreviousRecord();
    void settleRule_data();
    void settleRule();
    void editOnEmptyViewInserts();
    void deleteMakesNeighbourCurrent();
    void deleteInInsertStateCancels();
    void flags();
    void moveToRowPastUntouchedNewRecord();
    void dataSurvivesReopen();
    void emptyRecordCanBePosted();
    void filters_data();
    void filters();
    void filterPathsAgree();
    void filtersWhileKeysLoadAgreeWithAfter();
    void refusedFilterKeepsPrevious();
    void filterSettlesAndMovesFirst();
    void newRecordStaysInFilteredView();
    void fieldsByName();
    void notices();
    void disabledControlsSendOneNotice();
    void longWalkSeesOwnWrites();
    void walkOverSparseView();
    void pendingTextIsHandedOverFirst();
    void twoTablesOnOneDirectory();
    void conflictingPostIsRefused();
    void recordWithInvalidUtf8CanBeEdited();
};

void TestTable::openAndCloseAreIdempotent() {
    TestDatabase db;
    db.addSurnames({"Yılmaz", "Kaya"});
    auto t = db.openRecordTable();
    // openRecordTable() returns a table that is already open, so the spy watches a second open(),
    // which must neither signal nor move the cursor.
    QSignalSpy state(t.get(), &Table::stateChanged);
    t->open();
    QCOMPARE(state.count(), 0);
    QCOMPARE(t->state(), State::Browse);
    QCOMPARE(t->recordCount(), 2);
    QCOMPARE(t->currentRow(), 0);
    t->close();
    t->close();
    QCOMPARE(t->state(), State::Inactive);
    QCOMPARE(t->recordCount(), 0);
    // A field can still be asked for on a closed table; its text is then empty.
    QCOMPARE(t->fieldByName("Soyadi")->text(), QString());
}

void TestTable::closeDropsPendingChange() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    auto t = db.openRecordTable();
    t->edit();
    t->fieldByName("Soyadi")->setText("Değişti");
    t->append();  // settles the edit: posted
    t->fieldByName("Soyadi")->setText("Yeni");
    t->close();  // the new record is lost
    t->open();
    // The reopened table shows what reached the file: the edit that append() posted, but not the
    // record that was still being typed.
    QCOMPARE(surnamesOf(*t), QStringList({"Değişti"}));
}

// What each operation does in each state: the state after it, or the error it raises.
void TestTable::operationsByState_data() {
    // start names the situation that operationsByState() sets up, and operation one of the calls
    // it knows.
    QTest::addColumn<QString>("start");  // browse, edit, insert, empty, closed
    QTest::addColumn<QString>("operation");
    // One column serves both outcomes, so a row expects either a state or a refusal, not both.
    QTest::addColumn<QString>("result");  // the state after, or the error message

    // The messages begin with the table's object name, Table1.
    const QString notEditing = "Table1: Dataset not in edit or insert mode";
    const QString empty = "Table1: Cannot perform this operation on an empty dataset";
    const QString closed = "Table1: Cannot perform this operation on a closed dataset";
    QTest::newRow("browse post") << "browse"
                                 << "post" << notEditing;
    // Cancel with nothing pending is no error, unlike post in the same state.
    QTest::newRow("browse cancel") << "browse"
                                   << "cancel"
                                   << "browse";
    QTest::newRow("browse edit") << "browse"
                                 << "edit"
                                 << "edit";
    // Two records are stored, so one is left after the deletion and the table is not empty.
    QTest::newRow("browse delete") << "browse"
                                   << "delete"
                                   << "browse";
    QTest::newRow("browse set field") << "browse"
                                      << "setText" << notEditing;
    QTest::newRow("edit edit") << "edit"
                               << "edit"
                               << "edit";
    QTest::newRow("edit post") << "edit"
                               << "post"
                               << "browse";
    QTest::newRow("edit cancel") << "edit"
                                 << "cancel"
                                 << "browse";
    QTest::newRow("edit delete") << "edit"
                                 << "delete"
                                 << "browse";
    QTest::newRow("edit set field") << "edit"
                                    << "setText"
                                    << "edit";
    // Edit during an insertion goes on with the new record; it neither posts it nor starts over.
    QTest::newRow("insert edit") << "insert"
                                 << "edit"
                                 << "insert";
    QTest::newRow("insert post") << "insert"
                                 << "post"
                                 << "browse";
    QTest::newRow("insert cancel") << "insert"
                                   << "cancel"
                                   << "browse";
    // Deleting a record that is not stored yet amounts to a cancel.
    QTest::newRow("insert delete") << "insert"
                                   << "delete"
                                   << "browse";
    QTest::newRow("empty delete") << "empty"
                                  << "delete" << empty;
    // An empty table has no record to edit, so edit starts a new one, while delete in the same
    // place is refused.
    QTest::newRow("empty edit") << "empty"
                                << "edit"
                                << "insert";
    QTest::newRow("empty post") << "empty"
                                << "post" << notEditing;
    // Moves are allowed on an empty table and leave it in browse; on a closed one they raise an
    // error.
    QTest::newRow("empty next") << "empty"
                                << "next"
                                << "browse";
    QTest::newRow("closed first") << "closed"
                                  << "first" << closed;
    QTest::newRow("closed append") << "closed"
                                   << "append" << closed;
    QTest::newRow("closed delete") << "closed"
                                   << "delete" << closed;
    // Cancel is accepted on a closed table, where first, append and delete are refused.
    QTest::newRow("closed cancel") << "closed"
                                   << "cancel"
                                   << "closed";
}

void TestTable::operationsByState() {
    QFETCH(QString, start);
    QFETCH(QString, operation);
    QFETCH(QString, result);
    TestDatabase db;
    if (start != "empty") db.addSurnames({"Kaya", "Şahin"});
    auto t = db.openRecordTable();
    if (start == "edit") t->edit();
    if (start == "insert") t->append();
    if (start == "closed") t->close();
    // Taken after the start state is set up, so that the check at the end measures the operation
    // alone.
    const int countBefore = t->recordCount();

    // Each name is compared with the row's text, so an operation added to the rows needs its line
    // here; without one nothing would run and the state would simply stay as it was.
    const QString message = errorOf([&] {
        if (operation == "post") t->post();
        if (operation == "cancel") t->cancel();
        if (operation == "edit") t->edit();
        if (operation == "delete") t->deleteRecord();
        if (operation == "next") t->next();
        if (operation == "first") t->first();
        if (operation == "append") t->append();
        if (operation == "setText") t->fieldByName("Adi")->setText("Ali");
    });
    // Indexed by the numeric value of Table::State, so the names must keep the enum's order:
    // closed stands for Inactive and comes first.
    const QString names[] = {"closed", "browse", "edit", "insert"};
    QCOMPARE(message.isEmpty() ? names[int(t->state())] : message, result);
    if (!message.isEmpty()) QCOMPARE(t->recordCount(), countBefore);  // a refusal changes nothing
}

void TestTable::appendPostGivesNumberAndKeepsCursor() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin"});
    auto t = db.openRecordTable();
    Field* kod = t->fieldByName("Kod");
    t->append();
    // The unposted record already has a row, the third one, and is current.
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->currentRow(), 2);
    // The number is given by the post, not by the append: Kod is null here and 3 afterwards.
    QVERIFY(kod->isNull());
    t->fieldByName("Soyadi")->setText("Öztürk");
    t->post();
    QCOMPARE(t->state(), State::Browse);
    QCOMPARE(t->currentRow(), 2);
    QCOMPARE(kod->text(), "3");
    QCOMPARE(t->fieldByName("Soyadi")->text(), "Öztürk");
    // Fields that were not typed into are stored as null.
    QVERIFY(t->fieldByName("Sno")->isNull());
    QVERIFY(t->fieldByName("Tahyapan")->isNull());
    QCOMPARE(surnamesOf(*t), QStringList({"Kaya", "Şahin", "Öztürk"}));
}

void TestTable::insertGoesBeforeCurrent() {
    TestDatabase db;
    db.addCrimes({"Hırsızlık", "Yağma"});
    auto t = db.openCrimeTable();
    // Makes "Yağma" at row 1 current. The insert then takes row 1 and pushes "Yağma" to row 2,
    // where displayText() finds it.
    t->next();
    t->insert();
    QCOMPARE(t->currentRow(), 1);
    QCOMPARE(t->displayText(2, 1), "Yağma");
    t->fieldByName("Suc")->setText("Dolandırıcılık");
    t->post();
    QCOMPARE(t->currentRow(), 1);
    QStringList names;
    // The posted record keeps its place between the other two in the open view, though it was
    // stored last.
    for (t->first(); !t->eof(); t->next()) names << t->fieldByName("Suc")->text();
    QCOMPARE(names, QStringList({"Hırsızlık", "Dolandırıcılık", "Yağma"}));
    QVERIFY(t->fieldByName("Kod")->isNull());  // crimes added here carry no code
}

void TestTable::cancelOfAppendReturnsToPreviousRecord() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin", "Çelik"});
    auto t = db.openRecordTable();
    // Leaves the cursor on row 1, the middle record. Cancel has to come back here and not to row
    // 2, the neighbour of the dropped row.
    t->next();
    t->append();
    t->fieldByName("Soyadi")->setText("Yeni");
    t->cancel();
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->currentRow(), 1);
    QCOMPARE(t->fieldByName("Soyadi")->text(), "Şahin");
}

// Every move and filter change settles a pending edit: posted if a field changed, else dropped.
void TestTable::settleRule_data() {
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("stored");
    // Eight operations times four starting points give 32 rows. What ends up stored depends on the
    // start alone, so the operation does not change the expected list.
    for (const char* op :
         {"first", "next", "prior", "last", "append", "filtered", "filter", "moveToRow"}) {
        // The edit is on the first record, so the typed "Yeni" replaces "Kaya"; in the insert rows
        // it follows "Şahin" as a third record.
        QTest::addRow("edit typed, %s", op)
            << false << true << op << QStringList({"Yeni", "Şahin"});
        QTest::addRow("edit untouched, %s", op)
            << false << false << op << QStringList({"Kaya", "Şahin"});
        QTest::addRow("insert typed, %s", op)
            << true << true << op << QStringList({"Kaya", "Şahin", "Yeni"});
        QTest::addRow("insert untouched, %s", op)
            << true << false << op << QStringList({"Kaya", "Şahin"});
    }
}

void TestTable::settleRule() {
    QFETCH(bool, inserting);
    QFETCH(bool, typed);
    QFETCH(QString, operation);
    QFETCH(QStringList, stored);
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin"});
    auto t = db.openRecordTable();
    t->setFilter("[Soyadi]='*'");  // only "*" itself: the view would be empty
    // The table was just opened, so edit() works on "Kaya".
    inserting ? t->append() : t->edit();
    if (typed) t->fieldByName("Soyadi")->setText("Yeni");
    if (operation == "first") t->first();
    if (operation == "next") t->next();
    if (operation == "prior") t->prior();
    if (operation == "last") t->last();
    if (operation == "append") t->append();
    // Filtering is already off here, and setting it off again must still settle the edit.
    if (operation == "filtered") t->setFiltered(false);
    if (operation == "filter") t->setFilter("");
    if (operation == "moveToRow") t->moveToRow(1);
    // Append settles the old change and then starts a record of its own, hence Insert. That record
    // is untouched and is dropped by the close below.
    QVERIFY(t->state() == (operation == "append" ? State::Insert : State::Browse));
    // Closing drops whatever is still pending, so after the reopen the list shows just what the
    // operation posted.
    t->close();
    t->open();
    QCOMPARE(surnamesOf(*t), stored);
}

void TestTable::editOnEmptyViewInserts() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    auto t = db.openRecordTable();
    // No surname begins with z, so the view is empty while the table still holds a record. It is
    // the view that decides whether edit() inserts.
    t->setFilter("[Soyadi]='z*'");
    t->setFiltered(true);
    QVERIFY(t->isEmpty());
    t->edit();
    QCOMPARE(t->state(), State::Insert);
    QCOMPARE(t->rowCount(), 1);
}

void TestTable::deleteMakesNeighbourCurrent() {
    TestDatabase db;
    db.addSurnames({"A", "B", "C"});
    auto t = db.openRecordTable();
    t->next();
    t->edit();
    t->fieldByName("Soyadi")->setText("pending");  // dropped with the record
    // Deleting B makes the record after it current, C. Deleting C, now the last, falls back to the
    // one before, A.
    t->deleteRecord();
    QCOMPARE(t->state(), State::Browse);
    QCOMPARE(t->fieldByName("Soyadi")->text(), "C");
    t->deleteRecord();
    QCOMPARE(t->fieldByName("Soyadi")->text(), "A");
    t->deleteRecord();
    QVERIFY(t->isEmpty());
    // An empty view is at its beginning and its end at once, and has no current row.
    QVERIFY(t->bof() && t->eof());
    QCOMPARE(t->currentRow(), -1);
    // After the reopen the count comes from the file, so the deletions were stored and not just
    // taken out of the view.
    t->close();
    t->open();
    QCOMPARE(t->recordCount(), 0);
}

void TestTable::deleteInInsertStateCancels() {
    TestDatabase db;
    db.addSurnames({"A", "B"});
    auto t = db.openRecordTable();
    t->append();
    t->fieldByName("Soyadi")->setText("C");
    // The typed "C" is dropped with the new record, and the stored neighbours A and B stay.
    t->deleteRecord();
    QCOMPARE(surnamesOf(*t), QStringList({"A", "B"}));
}

void TestTable::flags() {
    TestDatabase db;
    db.addSurnames({"A", "B", "C"});
    auto t = db.openRecordTable();
    // Shows both flags as two characters, so "B-" means at the beginning and not at the end.
    const auto flags = [&] {
        return QString("%1%2").arg(t->bof() ? "B" : "-", t->eof() ? "E" : "-");
    };
    QCOMPARE(flags(), "B-");  // open stands on the first record
    t->prior();
    QCOMPARE(flags(), "B-");
    t->next();
    QCOMPARE(flags(), "--");
    // last() sets the end flag at once. A walk with next() sets it by stepping past the last
    // record, which is why loops that run until eof() still visit that record.
    t->last();
    QCOMPARE(flags(), "-E");
    QCOMPARE(t->currentRow(), 2);
    t->next();
    QCOMPARE(flags(), "-E");
    QCOMPARE(t->currentRow(), 2);
    // From row 2 to row 1: moving back clears the end flag without setting the beginning flag.
    t->prior();
    QCOMPARE(flags(), "--");
    // moveToRow(0) reaches the first record but does not set the beginning flag; first() does, two
    // lines on.
    t->moveToRow(0);
    QCOMPARE(flags(), "--");
    t->first();
    QCOMPARE(flags(), "B-");
    t->setFilter("[Soyadi]='x'");
    t->setFiltered(true);
    QCOMPARE(flags(), "BE");
}

void TestTable::moveToRowPastUntouchedNewRecord() {
    TestDatabase db;
    db.addCrimes({"a", "b", "c"});
    auto t = db.openCrimeTable();
    t->insert();  // before "a", at row 0; "c" is now row 3
    // Row 3 is counted with the blank row in place. Settling drops that row, so "c" is at row 2 by
    // the time the cursor lands, and the target has to move with its record.
    t->moveToRow(3);
    QCOMPARE(t->state(), State::Browse);
    QCOMPARE(t->fieldByName("Suc")->text(), "c");
}

void TestTable::dataSurvivesReopen() {
    TestDatabase db;
    {
        // The block ends the first table's life, so the values below are read by a new table from
        // the file.
        auto t = db.openRecordTable();
        t->append();
        t->fieldByName("Soyadi")->setText("Işık");
        t->fieldByName("Dtarih")->setText("07.01.2002");
        t->fieldByName("Tckimlik1")->setText("12345678901");
        // Sixty letters are typed and fifty are expected back: the text is cut to the field's
        // width and not refused.
        t->fieldByName("Dusunceler")->setText(QString(60, 'x'));
        t->post();
    }
    auto t = db.openRecordTable();
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->fieldByName("Soyadi")->text(), "Işık");
    QCOMPARE(t->fieldByName("Dtarih")->asDate(), QDate(2002, 1, 7));
    // An eleven-digit number is below 2 to the power of 53, so a double holds it exactly and can
    // be compared with equality.
    QCOMPARE(t->fieldByName("Tckimlik1")->asFloat(), 12345678901.0);
    QCOMPARE(t->fieldByName("Dusunceler")->text(), QString(50, 'x'));
    QVERIFY(t->fieldByName("Adi")->isNull());
}

void TestTable::emptyRecordCanBePosted() {
    TestDatabase db;
    auto t = db.openRecordTable();
    t->append();
    // Setting an empty text counts as no value: Soyadi is null afterwards, like the fields that
    // were not touched.
    t->fieldByName("Soyadi")->setText("");
    t->post();
    QCOMPARE(t->recordCount(), 1);
    // Kod is left out because the post numbers the record even when nothing else was entered.
    for (const auto& f : t->fields())
        if (f->fieldName() != "Kod") QVERIFY2(f->isNull(), qPrintable(f->fieldName()));
}

void TestTable::filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // The surnames of the records that filters() adds, in the same order; the last is the record
    // without a surname. A record added there needs its entry here.
    const QStringList all = {"İnce",   "ince", "Işık",  "ışık", "Ilgaz", "ilker",
                             "O'Neil", "*",    "Ayd*n", "ALİ",  ""};
    QTest::newRow("no filter text") << "" << all;
    QTest::newRow("tab i: dotted i both cases")
        << "[Soyadi]='i*'" << QStringList({"İnce", "ince", "ilker"});
    QTest::newRow("tab ı: dotless ı both cases")
        << "[Soyadi]='ı*'" << QStringList({"Işık", "ışık", "Ilgaz"});
    QTest::newRow("capital I folds to ı")
        << "[Soyadi]='I*'" << QStringList({"Işık", "ışık", "Ilgaz"});
    // Folding keeps the two letters apart: "ınce" with a dotless ı is not İnce, whose first letter
    // folds to a dotted i.
    QTest::newRow("exact, case ignored") << "[Soyadi]='ınce'" << QStringList();
    // "INCE" folds to "ınce" and finds nothing, while "İNCE" on the next line folds to "ince" and
    // finds two records.
    QTest::newRow("exact İnce") << "[Soyadi]='INCE'" << QStringList();
    QTest::newRow("exact ince") << "[Soyadi]='İNCE'" << QStringList({"İnce", "ince"});
    // A star is a wildcard just at the end of a constant with something before it. Alone it stands
    // for itself, so not all records match.
    QTest::newRow("star alone is exact") << "[Soyadi]='*'" << QStringList({"*"});
    QTest::newRow("star inside is a letter") << "[Soyadi]='ayd*n'" << QStringList({"Ayd*n"});
    // Two quotes inside the constant stand for one, so the prefix looked for is o'n.
    QTest::newRow("doubled quote") << "[Soyadi]='o''n*'" << QStringList({"O'Neil"});
    // The last star marks a prefix and the first is the letter to look for, so this finds surnames
    // that begin with a star.
    QTest::newRow("two stars: prefix star") << "[Soyadi]='**'" << QStringList({"*"});
    // An empty constant matches a field that holds no value, the record that has just a first
    // name.
    QTest::newRow("empty constant: empty field") << "[Soyadi]=''" << QStringList({""});
    QTest::newRow("blanks around parts") << "  [ Soyadi ] = 'al*'  " << QStringList({"ALİ"});
    QTest::newRow("field name any case") << "[SOYADI]='ali'" << QStringList({"ALİ"});
    QTest::newRow("other field, scanned") << "[Adi]='m*'" << QStringList({"İnce"});
    // The date is stored as 2002-01-07 but compared as it is shown, day first.
    QTest::newRow("date field by its text") << "[Dtarih]='07.01*'" << QStringList({"ince"});
    QTest::newRow("number field by its text") << "[Tckimlik1]='123*'" << QStringList({"Işık"});
}

void TestTable::filters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    TestDatabase db;
    db.addRecords({{{"Soyadi", "İnce"}, {"Adi", "Mehmet"}},
                   {{"Soyadi", "ince"}, {"Dtarih", "2002-01-07"}},
                   {{"Soyadi", "Işık"}, {"Tckimlik1", 12345678901.4}},
                   {{"Soyadi", "ışık"}},
                   {{"Soyadi", "Ilgaz"}},
                   {{"Soyadi", "ilker"}},
                   {{"Soyadi", "O'Neil"}},
                   {{"Soyadi", "*"}},
                   {{"Soyadi", "Ayd*n"}},
                   {{"Soyadi", "ALİ"}},
                   {{"Adi", "boş soyadı"}}});
    auto t = db.openRecordTable();
    t->setFilter(filter);
    t->setFiltered(true);
    QCOMPARE(surnamesOf(*t), expected);
    // The count is that of the filtered view, not of the whole table.
    QCOMPARE(t->recordCount(), expected.size());
}

// Three ways to one view: the folded keys read into memory, the table file's folded-key index
// (a table told to ignore case only after it opened reads no keys), and the engine's own
// comparison (Anaadi has no key). All fold the Turkish way and see the table's own writes.
void TestTable::filterPathsAgree() {
    TestDatabase db;
    // Stored in both Soyadi, which has a folded key, and Anaadi, which has none, so one list gives
    // the expected result for all three paths.
    QStringList names = {"Çelik", "çakır", "Cengiz", "ÖZTÜRK", "öz",      "Oğuz",
                         "Şahin", "sarı",  "Ünal",   "uğur",   "Güneş",   "ğ",
                         "Âdem",  "âşık",  "Işıl",   "İpek",   "ıhlamur", "iz"};
    QList<TestDatabase::Values> records;
    for (const QString& n : names) records.append({{"Soyadi", n}, {"Anaadi", n}});
    db.addRecords(records);
    auto inMemory = db.openRecordTable();
    // Without the wait the first filters could be answered before the keys are in memory, and the
    // path meant here would not be the one tested.
    inMemory->waitForKeys();
    // Built by hand because the order matters: case is set to be ignored after open(), which keeps
    // this table from reading the keys.
    auto indexed = std::make_unique<Table>(tables::recordFields());
    indexed->setObjectName("Table1");
    indexed->setDatabaseName(db.directory());
    indexed->setTableName(tables::kRecordTable);
    indexed->open();
    indexed->setCaseInsensitiveFilter(true);
    const auto fold = [](QString s) {
        s.replace(QChar(u'I'), QChar(u'ı')).replace(QChar(u'İ'), QChar(u'i'));
        return s.toLower();
    };
    const auto check = [&](Table& t, const QString& field, const QStringList& all) {
        // Pairs such as ç and C or ı and i show that letters differing by a mark stay apart. "y"
        // matches nothing until the edit below stores Yılmaz.
        for (const QString prefix : {"ç", "C", "ö", "O", "ş", "S", "ü",  "U",  "g",  "ğ",
                                     "â", "Â", "ı", "i", "I", "İ", "çe", "ÖZ", "ŞA", "y"}) {
            QStringList expected;
            // Names are gathered in record order, so the view has to come in that order too,
            // whichever path found the records.
            for (const QString& n : all)
                if (fold(n).startsWith(fold(prefix))) expected << n;
            t.setFilter(QString("[%1]='%2*'").arg(field, prefix));
            t.setFiltered(true);
            QCOMPARE(surnamesOf(t), expected);
        }
    };
    check(*inMemory, "Soyadi", names);
    check(*indexed, "Soyadi", names);
    check(*inMemory, "Anaadi", names);
    // Writes after the keys were read: an edit, a new record, a deletion.
    inMemory->setFiltered(false);
    // With the filter off the rows follow the names list again: row 0 is Çelik and row 2 Cengiz.
    inMemory->first();
    inMemory->edit();
    inMemory->fieldByName("Soyadi")->setText("Yılmaz");  // was Çelik
    inMemory->post();
    inMemory->append();
    inMemory->fieldByName("Soyadi")->setText("Çoban");
    inMemory->post();
    inMemory->moveToRow(2);  // Cengiz
    inMemory->deleteRecord();
    // The expected list follows the three writes: an edited record keeps its place, a deleted one
    // leaves it, and a new one goes to the end.
    QStringList now = names;
    now[0] = "Yılmaz";
    now.removeAt(2);
    now.append("Çoban");
    check(*inMemory, "Soyadi", now);
}

// Filters typed right after the open, while the workers read the row ids and the keys (and
// wait whenever the table reads), give the views the same filters give once the keys are in.
void TestTable::filtersWhileKeysLoadAgreeWithAfter() {
    TestDatabase db;
    const QStringList surnames = {"Kaya", "KAYA", "Kayacı", "Işık", "ışık", "İpek", "Çelik"};
    const QStringList names = {"Ali", "ALİ", "Ayşe", "İsmail", "Ömer"};
    QList<TestDatabase::Values> records;
    // Surnames repeat every 7 records and first names every 5, so the same pair returns after 35
    // records and each filter but the last has matches spread over the whole table.
    for (int i = 0; i < 20000; ++i)
        records.append({{"Soyadi", surnames[i % surnames.size()]}, {"Adi", names[i % 5]}});
    db.addRecords(records);
    const QStringList filters = {"[Soyadi]='kay*'", "[Soyadi]='ışık'", "[Adi]='ali'",
                                 "[Soyadi]='İ*'",   "[Adi]='ö*'",      "[Soyadi]='z*'"};
    // Writes down each view as its count and the record numbers in row order, so a missing,
    // doubled or misplaced record makes a difference.
    const auto views = [&](Table& t) {
        QStringList shown;
        const int kod = t.fieldByName("Kod")->index();
        for (const QString& f : filters) {
            t.setFilter(f);
            t.setFiltered(true);
            QStringList rows;
            for (int r = 0; r < t.rowCount(); ++r) rows << t.displayText(r, kod);
            shown << QString::number(t.recordCount()) + QLatin1Char(':') + rows.join(',');
        }
        return shown;
    };
    auto t = db.openRecordTable();
    // Runs before waitForKeys(), on the same table that gives the second list, so the loading of
    // the keys is what differs between the two.
    const QStringList during = views(*t);
    t->waitForKeys();
    const QStringList after = views(*t);
    QCOMPARE(during, after);
    // Guards against two lists that agree because both are empty. Three surnames in seven begin
    // with "kay": 20000 / 7 is 2857 full rounds, times 3 is 8571, and the one record left over is
    // "Kaya", giving 8572.
    QVERIFY(after[0].startsWith(QString::number(20000 / 7 * 3 + 1) + ':'));
}

void TestTable::refusedFilterKeepsPrevious() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin"});
    auto t = db.openRecordTable();
    t->setFilter("[Soyadi]='k*'");
    t->setFiltered(true);
    // In turn: no brackets, no equals sign, no closing quote, no quotes, an unknown field, text
    // after the constant, and no closing bracket.
    const QStringList bad = {"Soyadi='k*'",  "[Soyadi]'k*'",   "[Soyadi]='k*", "[Soyadi]=k",
                             "[Soyad]='k*'", "[Soyadi]='k' x", "[Soyadi='k'"};
    for (const QString& text : bad) {
        // The text is checked when it is set and not when it is next applied. A refusal leaves
        // both the old filter text and the view it made.
        const QString message = errorOf([&] { t->setFilter(text); });
        QVERIFY2(message.startsWith("Table1: "), qPrintable(text));
        QCOMPARE(t->filter(), "[Soyadi]='k*'");
        QCOMPARE(surnamesOf(*t), QStringList({"Kaya"}));
    }
    QCOMPARE(errorOf([&] { t->setFilter("[Soyad]='k*'"); }), "Table1: Field 'Soyad' not found");
}

void TestTable::filterSettlesAndMovesFirst() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Kara", "Şahin"});
    auto t = db.openRecordTable();
    t->last();
    t->setFilter("[Soyadi]='ka*'");  // not filtered yet: nothing moves
    QCOMPARE(t->currentRow(), 2);
    // Turning the filter on leaves Kaya and Kara and moves from row 2 to the first record.
    t->setFiltered(true);
    QCOMPARE(t->currentRow(), 0);
    QVERIFY(t->bof());
    t->next();
    t->setFiltered(true);  // set again: back to the first record
    QCOMPARE(t->currentRow(), 0);
    t->next();
    // Turning it off also starts from the first record, with Şahin back in the view.
    t->setFiltered(false);
    QCOMPARE(t->currentRow(), 0);
    QCOMPARE(t->recordCount(), 3);
}

void TestTable::newRecordStaysInFilteredView() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin"});
    auto t = db.openRecordTable();
    t->setFilter("[Soyadi]='k*'");
    t->setFiltered(true);
    t->append();
    // "Zengin" does not match the filter. Judging the record at post would take it from under the
    // user who just entered it.
    t->fieldByName("Soyadi")->setText("Zengin");
    t->post();
    QCOMPARE(t->fieldByName("Soyadi")->text(), "Zengin");  // the cursor stays on the posted record
    QCOMPARE(t->recordCount(), 2);
    t->setFiltered(true);  // applied anew, the filter leaves it out
    QCOMPARE(surnamesOf(*t), QStringList({"Kaya"}));
}

void TestTable::fieldsByName() {
    TestDatabase db;
    auto t = db.openRecordTable();
    QCOMPARE(int(t->fields().size()), 55);
    // The name is found in any case, and the field answers with the spelling it was defined with.
    QCOMPARE(t->fieldByName("soyadi")->fieldName(), "Soyadi");
    QCOMPARE(errorOf([&] { t->fieldByName("Yok"); }), "Table1: Field 'Yok' not found");
    // The table must be in insert state here; in browse the state itself would be refused first,
    // with another message.
    t->append();
    QCOMPARE(errorOf([&] { t->fieldByName("Kod")->setText("5"); }),
             "Field 'Kod' cannot be modified");
}

void TestTable::notices() {
    TestDatabase db;
    db.addSurnames({"A", "B"});
    auto t = db.openRecordTable();
    QSignalSpy moved(t.get(), &Table::recordMoved);
    QSignalSpy changed(t.get(), &Table::recordChanged);
    QSignalSpy state(t.get(), &Table::stateChanged);
    QSignalSpy view(t.get(), &Table::viewChanged);
    t->next();
    QCOMPARE(moved.count(), 1);
    t->edit();
    QCOMPARE(state.count(), 1);
    t->fieldByName("Adi")->setText("x");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    t->post();
    QCOMPARE(state.count(), 2);
    // Cleared so that just the notices of the append and the cancel are counted: one for the row
    // that appears, one for the row that goes.
    view.clear();
    t->append();
    QCOMPARE(view.count(), 1);
    t->cancel();
    QCOMPARE(view.count(), 2);
}

void TestTable::disabledControlsSendOneNotice() {
    TestDatabase db;
    db.addSurnames({"A", "B", "C"});
    auto t = db.openRecordTable();
    QSignalSpy moved(t.get(), &Table::recordMoved);
    QSignalSpy view(t.get(), &Table::viewChanged);
    t->disableControls();
    // The calls nest. Two disables need two enables, so the first enableControls() below sends
    // nothing yet.
    t->disableControls();
    for (t->first(); !t->eof(); t->next()) {
    }
    t->enableControls();
    QCOMPARE(view.count(), 0);
    t->enableControls();
    QCOMPARE(moved.count(), 0);
    // The single view notice stands in for all the moves of the walk, which are not sent
    // afterwards.
    QCOMPARE(view.count(), 1);
}

// During a long walk search fields come from a compact copy; it must follow the table's writes.
void TestTable::longWalkSeesOwnWrites() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin", "Çelik", QString(), "Öz"});
    auto t = db.openRecordTable();
    // Reads the surnames with the controls disabled, the condition under which the table treats
    // the reads as a long walk.
    const auto walk = [&] {
        t->disableControls();
        const QStringList names = surnamesOf(*t);
        t->enableControls();
        return names;
    };
    // The first walk makes the table read its copy, so the writes that follow have something to go
    // stale. The null surname comes out as empty text.
    QCOMPARE(walk(), QStringList({"Kaya", "Şahin", "Çelik", "", "Öz"}));
    t->moveToRow(1);
    t->edit();
    t->fieldByName("Soyadi")->setText("Şener");
    t->post();
    // Row 3 is the record without a surname, so this write turns a null into a value; the deletion
    // and the append then shift the rows and add one.
    t->moveToRow(3);
    t->edit();
    t->fieldByName("Soyadi")->setText("Işık");
    t->post();
    t->first();
    t->deleteRecord();
    t->append();
    t->fieldByName("Soyadi")->setText("Yeni");
    t->post();
    const QStringList expected = {"Şener", "Çelik", "Işık", "Öz", "Yeni"};
    QCOMPARE(walk(), expected);
    // The same list without disabled controls, so both ways of reading agree.
    QCOMPARE(surnamesOf(*t), expected);

    // Other fields come a block of records at a time; writes during the walk show at once.
    const int anaadi = t->fieldByName("Anaadi")->index();
    // One string for all rows: five empty values give the four commas between them, and the place
    // of a name shows its row.
    const auto rows = [&] {
        QStringList names;
        for (int r = 0; r < t->rowCount(); ++r) names << t->displayText(r, anaadi);
        return names.join(',');
    };
    // The controls stay disabled through the edit, the post and the deletion, so blocks already
    // read must be corrected while they are in use.
    t->disableControls();
    QCOMPARE(rows(), ",,,,");
    t->moveToRow(2);
    t->edit();
    t->fieldByName("Anaadi")->setText("Ayşe");
    QCOMPARE(rows(), ",,Ayşe,,");  // the record being edited
    t->post();
    QCOMPARE(rows(), ",,Ayşe,,");
    t->first();
    t->deleteRecord();
    // With the first record gone four rows are left, and "Ayşe" has moved from row 2 to row 1.
    QCOMPARE(rows(), ",Ayşe,,");
    QCOMPARE(t->fieldByName("Anaadi")->text(), "");
    t->next();
    QCOMPARE(t->fieldByName("Anaadi")->text(), "Ayşe");
    t->enableControls();
    QCOMPARE(rows(), ",Ayşe,,");
}

// A long walk over a view that holds one record in seven reads its other fields a block at a
// time; a record another program deleted meanwhile shows empty, as it does outside the walk.
void TestTable::walkOverSparseView() {
    TestDatabase db;
    QList<TestDatabase::Values> records;
    // Record i is "Kaya" when 7 divides i, so the view holds 429 of the 3000. The numbered Dyeri
    // shows which record a value came from.
    for (int i = 0; i < 3000; ++i)
        records.append({{"Soyadi", i % 7 ? QStringLiteral("Şahin") : QStringLiteral("Kaya")},
                        {"Dyeri", QStringLiteral("Yer%1").arg(i)}});
    db.addRecords(records);
    auto t = db.openRecordTable();
    t->setFilter("[Soyadi]='kaya'");
    t->setFiltered(true);
    QStringList expected;
    for (int i = 0; i < 3000; i += 7) expected << QStringLiteral("Yer%1").arg(i);
    // Entry 100 is record 700, the one the other table deletes below. It stays in the list as an
    // empty text, so the rows after it do not move.
    expected[100] = QString();
    // Opened after the filter was applied to t, so the view of t was made while record 700 was
    // still there.
    auto other = db.openRecordTable();
    other->moveToRow(700);
    QCOMPARE(other->fieldByName("Dyeri")->text(), "Yer700");
    other->deleteRecord();

    // One Field object serves the whole walk: its text follows the table's cursor.
    Field* dyeri = t->fieldByName("Dyeri");
    QStringList walked;
    t->disableControls();
    for (t->first(); !t->eof(); t->next()) walked << dyeri->text();
    t->enableControls();
    QCOMPARE(walked, expected);
    QStringList shown;
    for (int r = 0; r < t->rowCount(); ++r) shown << t->displayText(r, dyeri->index());
    QCOMPARE(shown, expected);
}

// A bound control's typed text reaches its field before the table posts or settles; a refusal
// stops the operation with the record as it was.
void TestTable::pendingTextIsHandedOverFirst() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    auto t = db.openRecordTable();
    // Stands in for a control. The handler is registered under this object, which is how it can be
    // removed again.
    QObject box;
    QString pending;
    t->addPendingTextHandler(&box, [&] {
        if (pending == "refused") throw EDatabaseError("refused");
        // exchange() empties pending as the text is handed over, so a later call of the handler
        // does not write it a second time.
        if (!pending.isEmpty()) t->fieldByName("Adi")->setText(std::exchange(pending, QString()));
    });
    t->edit();
    pending = "Ali";  // typed, not yet handed over
    t->append();      // settles the edit: the typed text is posted, not dropped
    QCOMPARE(t->state(), State::Insert);
    // Leaves the new record that append() started, so that first() finds the edited one with its
    // typed text stored.
    t->cancel();
    t->first();
    QCOMPARE(t->fieldByName("Adi")->text(), "Ali");
    t->edit();
    pending = "refused";
    // next() has to settle the edit first, and that asks the handler. Its error comes out of
    // next() with the cursor not moved and the edit still open.
    QCOMPARE(errorOf([&] { t->next(); }), "refused");
    QCOMPARE(t->state(), State::Edit);
    // pending still says "refused", so with the handler in place the post would fail as well.
    t->removePendingTextHandlers(&box);
    t->post();  // nothing left to hand over
    QCOMPARE(t->state(), State::Browse);
}

void TestTable::twoTablesOnOneDirectory() {
    TestDatabase db;
    db.addSurnames({"Kaya"});
    auto a = db.openRecordTable();
    auto b = db.openRecordTable();
    a->append();
    a->fieldByName("Soyadi")->setText("Birinci");
    a->post();
    b->append();
    b->fieldByName("Soyadi")->setText("İkinci");
    b->post();
    QCOMPARE(surnamesOf(*a), QStringList({"Kaya", "Birinci"}));  // each sees its own post at once
    // Up to here b has not seen a's record. The refresh brings it in, at its place by number and
    // not after b's own.
    b->refresh();
    QCOMPARE(surnamesOf(*b), QStringList({"Kaya", "Birinci", "İkinci"}));
    // The numbers come from the shared file: b's post got 3 although its own view did not show
    // record 2.
    QCOMPARE(a->fieldByName("Kod")->text(), "2");
    QCOMPARE(b->fieldByName("Kod")->text(), "3");
}

void TestTable::conflictingPostIsRefused() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Şahin"});
    auto a = db.openRecordTable();
    auto b = db.openRecordTable();
    // Both tables start their edit on the same stored version of "Kaya", so whichever posts second
    // works from an old one.
    a->edit();
    b->edit();
    a->fieldByName("Adi")->setText("Ali");
    a->post();
    b->fieldByName("Adi")->setText("Veli");
    QCOMPARE(errorOf([&] { b->post(); }),
             "Table1: Couldn't perform the edit because another user changed the record");
    QCOMPARE(b->state(), State::Edit);  // the typed value stays for the user to decide
    // A refusal does not end the edit, so the cancel gives up the typed value and the refresh then
    // reads what a stored.
    b->cancel();
    b->refresh();
    QCOMPARE(b->fieldByName("Adi")->text(), "Ali");

    b->next();
    a->next();
    b->deleteRecord();
    // The record is already deleted from the file, but a still shows it and edit() does not
    // object; the post is where it is found out.
    a->edit();
    a->fieldByName("Adi")->setText("Hasan");
    QCOMPARE(errorOf([&] { a->post(); }),
             "Table1: Couldn't perform the edit because another user deleted the record");
    a->cancel();
    a->refresh();
    QCOMPARE(surnamesOf(*a), QStringList({"Kaya"}));
}

// Another tool stored bytes that are not UTF-8: the record is shown with U+FFFD in their place,
// and a change of another field is saved, the bytes kept as they were. A change by another
// program is still found.
void TestTable::recordWithInvalidUtf8CanBeEdited() {
    TestDatabase db;
    db.addSurnames({"Kaya", "Demir"});
    // The bytes 4B 61 are "Ka", and C3 begins a two-byte letter whose second byte is missing. The
    // cast keeps the bytes as text and not as a blob.
    QCOMPARE(sqlite(db.recordFile(),
                    "UPDATE TakipData SET Soyadi=CAST(x'4B61C3' AS TEXT) "
                    "WHERE Soyadi='Kaya'"),
             QString());
    // Opened after the shell's change, so the table reads the broken text from the start.
    auto t = db.openRecordTable();
    QCOMPARE(t->fieldByName("Soyadi")->text(), QString::fromUtf8("Ka\uFFFD"));
    t->edit();
    t->fieldByName("Adi")->setText("Ali");
    QCOMPARE(errorOf([&] { t->post(); }), QString());
    // hex() shows the stored bytes themselves. If the shown text had been written back, U+FFFD
    // would stand there as EF BF BD in place of C3.
    QCOMPARE(sqlite(db.recordFile(), "SELECT hex(Soyadi), Adi FROM TakipData WHERE rowid=1"),
             "4B61C3|Ali");
    t->edit();
    t->fieldByName("Adi")->setText("Veli");
    QCOMPARE(errorOf([&] { t->post(); }), QString());  // and again, as the table read it back
    QCOMPARE(sqlite(db.recordFile(), "SELECT hex(Soyadi), Adi FROM TakipData WHERE rowid=1"),
             "4B61C3|Veli");

    // The edit begins before the shell writes, so the version it started from is out of date at
    // the post.
    t->edit();
    t->fieldByName("Adi")->setText("Cem");
    QCOMPARE(sqlite(db.recordFile(), "UPDATE TakipData SET Adi='Baska' WHERE rowid=1"), QString());
    QCOMPARE(errorOf([&] { t->post(); }),
             "Table1: Couldn't perform the edit because another user changed the record");
    // Neither part of the refused post was written: the other program's first name stands, and the
    // bytes of the surname are untouched.
    QCOMPARE(sqlite(db.recordFile(), "SELECT hex(Soyadi), Adi FROM TakipData WHERE rowid=1"),
             "4B61C3|Baska");
}

// The class is defined in a source file and not in a header, so the code moc makes for its
// Q_OBJECT has to be included after it.
QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"

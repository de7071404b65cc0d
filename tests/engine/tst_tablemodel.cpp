// A table driven at random (append, insert, edit, post, cancel, delete, moves, filters, walks,
// refresh, reopen) beside a plain model of what it must show: a list of records and of the
// view's ids. Run over every kind of store. The seed is printed when a run fails; the
// environment variable TOVEK_MODEL_SEED replays it.
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "Filter.h"
#include "MemoryStore.h"
#include "PgCluster.h"
#include "ServerStore.h"
#include "Table.h"
#include "TableFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr int kSteps = 1000;  // operations per run
constexpr int kRuns = 4;      // runs per store, each with its own seed

// The order of this list must match the enum below it, because rows, buffers and fields are
// indexed by those names.
const FieldDefs& modelFields() {
    static const FieldDefs fields = {
        {QStringLiteral("Kod"), FieldKind::AutoInc, 0, {}, {}, 0, false},
        {QStringLiteral("Ad"), FieldKind::String, 12, {}, {}, 0, true},
        {QStringLiteral("Il"), FieldKind::String, 8, {}, {}, 0, false},
        {QStringLiteral("Tarih"), FieldKind::Date, 0, {}, {}, 0, false},
        {QStringLiteral("Tutar"), FieldKind::Float, 0, {}, {}, 0, false},
    };
    return fields;
}

// Positions in modelFields() and in each Row. kKod has to stay first: doStep() picks the field to
// edit as 1 + below(4), which gives kAd to kTutar and leaves the automatic id alone.
enum { kKod, kAd, kIl, kTarih, kTutar };

// What the table must show, kept the plainest way.
struct Model {
    using State = Table::State;

    // Keyed by id, so walking the map in rebuild() gives the view in rising id order.
    std::map<qint64, Row> records;
    // Goes up with each posted insert and is not lowered by a delete, so an id is not used twice.
    qint64 lastId = 0;
    // The ids in the order shown. A record posted from an insert stays where it was inserted until
    // the next rebuild(), so between rebuilds this need not be sorted.
    std::vector<qint64> view;
    State state = State::Browse;
    // An index into view, or -1 when there is none. It keeps its value during an insert, which is
    // how cancel() returns to the row that was current before.
    int cursor = -1;
    int insertRow = -1;
    // Holds a full row only in Edit and Insert; post(), cancel() and remove() empty it.
    Row buffer;
    bool modified = false;
    bool bof = true;
    bool eof = true;
    std::optional<Filter> filter;
    bool filtered = false;

    int count() const { return int(view.size()); }
    bool editing() const { return state == State::Edit || state == State::Insert; }
    int currentRow() const { return state == State::Insert ? insertRow : cursor; }
    // The row being inserted counts as a row here but not in count(), since it has no id in view
    // yet.
    int rowCount() const { return count() + (state == State::Insert ? 1 : 0); }

    // Filters are matched against the display text, not the stored value, so dates and numbers are
    // compared as the user sees them. A filter that is set but not switched on lets every row
    // through.
    bool passes(const Row& row) const {
        if (!filtered || !filter) return true;
        const FieldDef& def = modelFields()[std::size_t(filter->field)];
        return filter->matches(fieldvalue::displayText(def, row[std::size_t(filter->field)]), true);
    }
    void rebuild() {
        view.clear();
        for (const auto& [id, row] : records)
            if (passes(row)) view.push_back(id);
    }
    // The filter and its switch survive a reopen, so the view is built with them. An edit still
    // under way must be cancelled first, because insertRow and buffer are not touched here.
    void open() {
        state = State::Browse;
        rebuild();
        cursor = view.empty() ? -1 : 0;
        bof = true;
        eof = view.empty();
    }

    // Every value starts as null and the row counts as unmodified, so settle() drops it unless
    // setValue() is called. The cursor is left alone for cancel().
    void startInsert(int row) {
        buffer.assign(modelFields().size(), QVariant());
        modified = false;
        insertRow = row;
        state = State::Insert;
        bof = eof = false;
    }
    // Ends an edit before any move, filter change, refresh or new insert: changed rows are posted,
    // unchanged ones dropped. Afterwards the state is Browse, which the callers rely on when they
    // index view by cursor.
    void settle() {
        if (!editing()) return;
        if (modified)
            post();
        else
            cancel();
    }
    void append() {
        settle();
        startInsert(count());
    }
    void insert() {
        settle();
        // The cursor is read after settle(), which may have moved it: a modified insert at row 2
        // is posted with the cursor on 2, so the new row opens at 2, above the one just posted. An
        // empty view has cursor -1 and gives row 0.
        startInsert(std::max(cursor, 0));
    }
    // Editing an empty view becomes an insert at row 0, and a second call during an edit keeps the
    // buffer as it is.
    void edit() {
        if (editing()) return;
        if (view.empty()) {
            startInsert(0);
            return;
        }
        buffer = records[view[std::size_t(cursor)]];
        modified = false;
        state = State::Edit;
    }
    // Marks the row modified even when the new value equals the old one.
    void setValue(int field, const QVariant& value) {
        buffer[std::size_t(field)] = value;
        modified = true;
    }
    // Must be called only while editing: any state other than Edit is handled as an insert.
    // settle() and doStep() both check first.
    void post() {
        if (state == State::Edit) {
            // The view is not rebuilt, so a record edited out of the filter stays visible until
            // the next refresh, filter change or reopen.
            records[view[std::size_t(cursor)]] = buffer;
        } else {
            const qint64 id = ++lastId;
            buffer[kKod] = id;
            records[id] = buffer;
            // The new record goes where it was inserted, whatever its id or the filter. With view
            // 1, 2, 3 and insertRow 1, id 4 gives 1, 4, 2, 3 with the cursor on row 1; a later
            // refresh puts it last.
            view.insert(view.begin() + insertRow, id);
            cursor = insertRow;
            insertRow = -1;
        }
        state = State::Browse;
        buffer.clear();
        modified = false;
    }
    // Leaves bof and eof as they are, so after a cancelled insert both stay false, even over an
    // empty view.
    void cancel() {
        if (!editing()) return;
        state = State::Browse;
        insertRow = -1;
        buffer.clear();
        modified = false;
    }
    // During an insert only the unsaved row goes. Otherwise the current record is deleted along
    // with any edits to it, and the view must not be empty.
    void remove() {
        if (state == State::Insert) {
            cancel();
            return;
        }
        records.erase(view[std::size_t(cursor)]);
        view.erase(view.begin() + cursor);
        state = State::Browse;
        buffer.clear();
        modified = false;
        // The cursor stays on the same row number, which now holds the next record. Deleting the
        // last of three gives min(2, 1) = 1, and deleting the only one gives min(0, -1) = -1.
        cursor = std::min(cursor, count() - 1);
        // With records left both flags are false, even if the cursor has come to rest on the first
        // or last row.
        bof = eof = view.empty();
    }
    void first() {
        settle();
        cursor = view.empty() ? -1 : 0;
        bof = true;
        eof = view.empty();
    }
    void last() {
        settle();
        cursor = count() - 1;
        eof = true;
        bof = view.empty();
    }
    // Arriving on the last row does not set eof; only a further step past it does. With three rows
    // and the cursor on 1, the first call gives row 2 with eof false, the second stays on 2 with
    // eof true.
    void next() {
        settle();
        if (view.empty()) {
            bof = eof = true;
        } else if (cursor >= count() - 1) {
            bof = false;
            eof = true;
        } else {
            ++cursor;
            bof = eof = false;
        }
    }
    // The mirror of next(): bof is set by trying to go above the first row, not by reaching it.
    void prior() {
        settle();
        if (view.empty()) {
            bof = eof = true;
        } else if (cursor <= 0) {
            eof = false;
            bof = true;
        } else {
            --cursor;
            bof = eof = false;
        }
    }
    // Takes a row as numbered on screen, the inserted row included. Asking for the current row
    // does nothing at all, so an edit there stays open.
    void moveToRow(int row) {
        if (row == currentRow()) return;
        // An untouched insert is about to be cancelled, which moves the rows below it up by one:
        // with insertRow 1, row 3 becomes 2. A modified insert is posted into the same place, so
        // nothing shifts.
        if (state == State::Insert && !modified && row > insertRow) --row;
        settle();
        if (view.empty()) return;
        // Comes after the empty check because std::clamp needs its low bound not to exceed its
        // high one, and count() - 1 would be -1.
        row = std::clamp(row, 0, count() - 1);
        // When the clamped row is already current, bof and eof keep their values.
        if (row == cursor) return;
        cursor = row;
        bof = eof = false;
    }
    // The edit is settled even when filtering is off, but then the view, the cursor and the flags
    // of the settled table stay as they are.
    void setFilter(std::optional<Filter> f) {
        settle();
        filter = std::move(f);
        if (!filtered) return;
        rebuild();
        first();
    }
    // Rebuilds and goes to the first row even when the switch already had this value.
    void setFiltered(bool on) {
        settle();
        filtered = on;
        rebuild();
        first();
    }
    void refresh() {
        settle();
        // Ids start at 1, so 0 stands for no current record and finds the first row below.
        const qint64 current = cursor >= 0 ? view[std::size_t(cursor)] : 0;
        rebuild();
        // Stays on the same record, or takes the next higher id if it has left the view. From id
        // 5, a view of 2, 9 gives 9; from id 9, a view of 2, 5 has nothing higher, so the cursor
        // is held to the last row. The search needs the sorted view that rebuild() has just made.
        // bof and eof are kept.
        const auto it = std::lower_bound(view.begin(), view.end(), current);
        cursor = view.empty() ? -1 : std::min(int(it - view.begin()), count() - 1);
    }

    // The display text the table must give for a row.
    QString displayText(int row, int field) const {
        const FieldDef& def = modelFields()[std::size_t(field)];
        if (state == State::Insert) {
            if (row == insertRow) return fieldvalue::displayText(def, buffer[std::size_t(field)]);
            // Rows below the inserted one are one further down than in view: with insertRow 1, row
            // 2 shows view[1].
            if (row > insertRow) --row;
        } else if (state == State::Edit && row == cursor) {
            return fieldvalue::displayText(def, buffer[std::size_t(field)]);
        }
        return fieldvalue::displayText(def, records.at(view[std::size_t(row)])[std::size_t(field)]);
    }
};

// Opens a table on a new, empty store of one kind; opened again, it finds what was written.
class StoreKind {
public:
    virtual ~StoreKind() = default;
    virtual void open(Table& table) = 0;
};

// The records belong to this object rather than to the store, so a table closed and opened again
// gets a new MemoryStore over the same ones.
class MemoryKind final : public StoreKind {
public:
    void open(Table& table) override {
        table.open(std::make_unique<MemoryStore>(m_records, modelFields(), table.objectName()));
    }

private:
    std::shared_ptr<MemoryRecords> m_records = std::make_shared<MemoryRecords>();
};

class SqliteKind final : public StoreKind {
public:
    // The file is created once here and not in open(), so reopening finds the written records. The
    // temporary directory is removed with this object.
    SqliteKind() { tablefile::create(m_dir.filePath(QStringLiteral("Model.db")), modelFields()); }
    void open(Table& table) override {
        table.setDatabaseName(m_dir.path());
        table.setTableName(QStringLiteral("Model.db"));
        table.open();
    }

private:
    QTemporaryDir m_dir;
};

// A database of its own on the test's server, named to the table by its connection URI.
class ServerKind final : public StoreKind {
public:
    ServerKind() : m_uri(PgCluster::instance().newDatabase()) {
        // Created once for the whole run, in a fresh database, so a run does not see another's
        // records. The table is then opened under the same name as the SQLite one.
        server::createTable(m_uri, QStringLiteral("Model"), modelFields());
    }
    void open(Table& table) override {
        table.setDatabaseName(m_uri);
        table.setTableName(QStringLiteral("Model.db"));
        table.open();
    }

private:
    QString m_uri;
};

// Drives one table and its model with one seed; the first difference fails the test.
class Run {
public:
    // The object name is set before opening because MemoryKind passes it to its store. Table and
    // model both begin open on an empty store.
    Run(StoreKind& kind, quint32 seed) : m_kind(kind), m_random(seed), m_table(modelFields()) {
        m_table.setObjectName(QStringLiteral("Table1"));
        m_table.setCaseInsensitiveFilter(true);
        m_kind.open(m_table);
        m_model.open();
    }

    // Returns the step that went wrong and what differed; empty when every step agreed.
    QString go() {
        // Compares after every step, so the report names the first step where the two part, not a
        // later effect of it. An EDatabaseError also ends the run, since no step here is expected
        // to throw one.
        for (int step = 0; step < kSteps; ++step) {
            QString what;
            try {
                what = doStep();
            } catch (const EDatabaseError& e) {
                return QStringLiteral("step %1 threw: %2").arg(step).arg(e.message());
            }
            const QString difference = compare();
            if (!difference.isEmpty())
                return QStringLiteral("step %1 (%2): %3").arg(step).arg(what, difference);
        }
        return {};
    }

private:
    // Gives 0 to n - 1, so n must be above 0. All choices of a run come from this one generator;
    // adding or removing a call changes every later choice for the same seed.
    int below(int n) { return int(m_random.bounded(quint32(n))); }

    // Short values from few letters, in both cases and with the Turkish ones, so that filters
    // and folded keys meet equal, prefixed and case-different values often.
    QString someText(int size) {
        static const QString letters = QStringLiteral("aAıIiİçÇsŞo");
        QString s;
        const int n = below(size) + 1;
        for (int i = 0; i < n; ++i) s += letters[below(int(letters.size()))];
        return s;
    }
    QVariant someValue(int field) {
        // One value in six is null, whatever the field.
        if (below(6) == 0) return {};
        switch (field) {
            case kAd:
                return someText(4);
            case kIl:
                return someText(3);
            case kTarih:
                // Only 18 different dates can come up, so records often share one. They are handed
                // over as ISO text, not as QDate.
                return QDate(2000 + below(3), 1 + below(2), 1 + below(3)).toString(Qt::ISODate);
            default:
                // Quarters from 0 to 4.75, which a double holds exactly, so no rounding can cause
                // a difference.
                return double(below(20)) / 4;
        }
    }

    // A filter on a value the records hold (or a prefix of it), or now and then on any.
    std::optional<Filter> someFilter() {
        if (below(8) == 0) return std::nullopt;
        // kAd stands twice to be chosen twice as often as each of the others.
        static const int fields[] = {kAd, kAd, kIl, kTarih, kTutar};
        const int field = fields[below(5)];
        const FieldDef& def = modelFields()[std::size_t(field)];
        QString constant = fieldvalue::displayText(def, someValue(field));
        // When there are records, two filters in three take their constant from one of them, so
        // that many filters match something.
        if (!m_model.records.empty() && below(3) != 0) {
            auto it = m_model.records.begin();
            std::advance(it, below(int(m_model.records.size())));
            constant = fieldvalue::displayText(def, it->second[std::size_t(field)]);
        }
        // Half of the longer constants become a prefix of one or two characters with a star, such
        // as "aI*" from "aIo".
        if (constant.size() > 1 && below(2) == 0) constant = constant.left(1 + below(2)) + "*";
        constant.replace(QLatin1Char('\''), QLatin1String("''"));
        // The text is kept so that the table can parse it itself while the model gets the parsed
        // Filter. When no filter is returned it still holds the previous text, so callers must
        // test the result first.
        m_filterText = QStringLiteral("[%1]='%2'").arg(def.name, constant);
        return Filter::parse(m_filterText, modelFields(), QString());
    }

    // Makes one random choice and applies it to the table and the model alike, returning a
    // description for the failure message. The model decides whether a step is allowed, which
    // works because the two agreed after the step before. Edits and filters have two cases each
    // and so come up twice as often.
    QString doStep() {
        Table& t = m_table;
        Model& m = m_model;
        switch (below(15)) {
            case 0:
                t.append();
                m.append();
                return QStringLiteral("append");
            case 1:
                t.insert();
                m.insert();
                return QStringLiteral("insert");
            case 2:
            case 3: {
                const int field = 1 + below(4);
                const QVariant value = someValue(field);
                t.edit();
                m.edit();
                t.fields()[std::size_t(field)]->setValue(value);
                m.setValue(field, value);
                return QStringLiteral("edit %1 to '%2'")
                    .arg(modelFields()[std::size_t(field)].name, value.toString());
            }
            case 4:
                // Model::post() would treat Browse as an insert, so a post outside an edit is
                // skipped for both.
                if (!m.editing()) return QStringLiteral("post (not editing)");
                t.post();
                m.post();
                return QStringLiteral("post");
            case 5:
                t.cancel();
                m.cancel();
                return QStringLiteral("cancel");
            case 6:
                if (m.count() == 0 && m.state != Model::State::Insert)
                    return QStringLiteral("delete (nothing)");
                t.deleteRecord();
                m.remove();
                return QStringLiteral("delete");
            case 7: {
                static const char* const names[] = {"first", "prior", "next", "last"};
                const int move = below(4);
                if (move == 0) t.first(), m.first();
                if (move == 1) t.prior(), m.prior();
                if (move == 2) t.next(), m.next();
                if (move == 3) t.last(), m.last();
                return QString::fromLatin1(names[move]);
            }
            case 8: {
                // Goes one row beyond each end, to test the clamping: with three rows the range is
                // -1 to 3.
                const int row = below(m.rowCount() + 2) - 1;
                t.moveToRow(row);
                m.moveToRow(row);
                return QStringLiteral("moveToRow %1").arg(row);
            }
            case 9:
            case 10: {
                std::optional<Filter> f = someFilter();
                t.setFilter(f ? m_filterText : QString());
                m.setFilter(std::move(f));
                return QStringLiteral("setFilter %1").arg(m.filter ? m_filterText : "none");
            }
            case 11: {
                const bool on = below(3) != 0;
                t.setFiltered(on);
                m.setFiltered(on);
                return QStringLiteral("setFiltered %1").arg(on);
            }
            case 12:
                return walk();
            case 13:
                t.refresh();
                m.refresh();
                return QStringLiteral("refresh");
            default:
                // Reopening is kept rare, about one step in 45.
                if (below(3) != 0) return QStringLiteral("nothing");
                t.close();
                // Closing is expected to drop an unposted edit rather than post it; the filter and
                // its switch are expected to last.
                m.cancel();
                m_kind.open(t);
                m.open();
                return QStringLiteral("close and open");
        }
    }

    // A long walk with the controls disabled: every row and the current record read as reports
    // and searches read them.
    QString walk() {
        m_table.disableControls();
        QString difference = compareRows();
        if (difference.isEmpty()) difference = compareCurrent();
        m_table.enableControls();
        return difference.isEmpty() ? QStringLiteral("walk")
                                    : QStringLiteral("in the walk, ") + difference;
    }

    QString compareRows() const {
        for (int row = 0; row < m_model.rowCount(); ++row)
            for (int f = 0; f < int(modelFields().size()); ++f)
                if (m_table.displayText(row, f) != m_model.displayText(row, f))
                    return QStringLiteral("row %1 field %2: '%3', model '%4'")
                        .arg(row)
                        .arg(f)
                        .arg(m_table.displayText(row, f), m_model.displayText(row, f));
        return {};
    }

    QString compareCurrent() const {
        const int row = m_model.currentRow();
        for (int f = 0; f < int(modelFields().size()); ++f) {
            const QString shown = m_table.fields()[std::size_t(f)]->displayText();
            // With no current row the fields must show empty text.
            const QString expected = row < 0 ? QString() : m_model.displayText(row, f);
            if (shown != expected)
                return QStringLiteral("current field %1: '%2', model '%3'")
                    .arg(f)
                    .arg(shown, expected);
        }
        return {};
    }

    // The state and row counts are checked before the rows, so compareRows() reads only rows that
    // both sides have. Returns the first difference, or an empty string.
    QString compare() const {
        const Table& t = m_table;
        const Model& m = m_model;
        // The casts to int let one lambda report states, counts and flags alike, so a flag appears
        // as 0 or 1.
        const auto differs = [](const char* what, auto got, auto expected) {
            return QStringLiteral("%1 is %2, model %3")
                .arg(QLatin1String(what))
                .arg(int(got))
                .arg(int(expected));
        };
        if (t.state() != m.state) return differs("state", t.state(), m.state);
        if (t.recordCount() != m.count()) return differs("recordCount", t.recordCount(), m.count());
        if (t.rowCount() != m.rowCount()) return differs("rowCount", t.rowCount(), m.rowCount());
        if (t.currentRow() != m.currentRow())
            return differs("currentRow", t.currentRow(), m.currentRow());
        if (t.bof() != m.bof) return differs("bof", t.bof(), m.bof);
        if (t.eof() != m.eof) return differs("eof", t.eof(), m.eof);
        if (t.modified() != m.modified) return differs("modified", t.modified(), m.modified);
        const QString rows = compareRows();
        return rows.isEmpty() ? compareCurrent() : rows;
    }

    // Not owned; it must outlive the run, since a step may open the table again through it.
    StoreKind& m_kind;
    QRandomGenerator m_random;
    Table m_table;
    Model m_model;
    QString m_filterText;
};

}  // namespace

class TestTableModel : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each data row, so the server check touches only the "server" row.
    void init() {
        if (QTest::currentDataTag() == QByteArray("server")) TOVEK_REQUIRE_SERVER();
    }
    void tableFollowsModel_data();
    void tableFollowsModel();
};

void TestTableModel::tableFollowsModel_data() {
    QTest::addColumn<QString>("store");
    QTest::newRow("memory") << "memory";
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("server") << "server";
}

void TestTableModel::tableFollowsModel() {
    QFETCH(QString, store);
    const QByteArray fixed = qgetenv("TOVEK_MODEL_SEED");
    // A given seed is run just once, because repeating it would only repeat the same steps.
    for (int run = 0; run < (fixed.isEmpty() ? kRuns : 1); ++run) {
        const quint32 seed =
            fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
        // A new kind for each run means a new, empty store, which a replay from the seed alone
        // depends on.
        std::unique_ptr<StoreKind> kind;
        if (store == "memory")
            kind = std::make_unique<MemoryKind>();
        else if (store == "server")
            kind = std::make_unique<ServerKind>();
        else
            kind = std::make_unique<SqliteKind>();
        // The temporary Run, and its table with it, is gone at the end of this statement, before
        // the store kind it refers to.
        const QString failure = Run(*kind, seed).go();
        if (!failure.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("%1 (replay with TOVEK_MODEL_SEED=%2)").arg(failure).arg(seed)));
    }
}

QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_tablemodel.moc"

#include "TableReader.h"

#include "DateFormat.h"
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "Filter.h"
#include "FoldedKeys.h"
#include "RowIds.h"
#include "ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace {

constexpr int kReadAhead = 32;  // records read from the file at once: about a page of a grid
// Records kept before the cache starts again: a few pages of a grid, so that the whole
// records held never grow with the register.
constexpr int kCacheLimit = 4 * kReadAhead;
constexpr int kWalkBlock = 1024;             // records a long walk reads at once
constexpr int kFirstIds = 1024;              // row ids read at an open before the first page shows
constexpr std::size_t kStepsPerTurn = 4096;  // records a worker reads between looks at its turn
// Others' changes taken in one by one; beyond that the view is built again, which at a million
// records costs about as much as reading that many records.
constexpr std::size_t kMostOthers = 2000;
// Records written since the keys in memory were read, beyond which they are read again: every
// filter from the keys looks at each of those records.
constexpr std::size_t kMostWritten = 20000;

// The display text of a stored date in the short date format; false when it is no valid date
// (it then shows as it is).
bool dateDisplayText(std::string_view text, std::string& out) {
    char shown[10];
    if (!dateformat::isoToShort(text.data(), text.size(), shown)) return false;
    out.assign(shown, 10);
    return true;
}

void eraseId(std::vector<qint64>& ids, qint64 id) {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it != ids.end() && *it == id) ids.erase(it);
}

std::vector<int> allFields(std::size_t count) {
    std::vector<int> fields(count);
    for (std::size_t i = 0; i < count; ++i) fields[i] = int(i);
    return fields;
}

}  // namespace

// The table's own reads of the file come first: while one runs, the workers that read the
// row ids and the keys wait at their next step, so that a filter typed meanwhile does not share
// the machine with them. A worker looks at the turn every kStepsPerTurn records.
class TableReader::Turns {
public:
    class Hold {
    public:
        explicit Hold(Turns& turns) : m_turns(turns) { m_turns.take(); }
        ~Hold() { m_turns.give(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Turns& m_turns;
    };

    // For a worker between two records: waits while the table reads.
    void waitTurn() {
        if (!m_held.load(std::memory_order_acquire)) return;
        std::unique_lock lock(m_mutex);
        m_free.wait(lock, [this] { return m_holds == 0; });
    }

private:
    void take() {
        const std::lock_guard lock(m_mutex);
        ++m_holds;
        m_held.store(true, std::memory_order_release);
    }
    void give() {
        const std::lock_guard lock(m_mutex);
        if (--m_holds > 0) return;
        m_held.store(false, std::memory_order_release);
        m_free.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_holds = 0;  // under m_mutex
    std::atomic<bool> m_held{false};
};

// Reads the folded keys of every search field into memory on a few threads of their own, each
// field through a connection of its own. The open makes one store for the workers, from which
// each opens its connections, so that the open does not wait for them; what this table writes
// meanwhile is laid over the keys (m_written).
class TableReader::KeyLoader {
public:
    // records: the records counted at the open, about as many keys as a field has.
    KeyLoader(Store& store, const FieldDefs& fields, qint64 records, Turns& turns)
        : m_slots(fields.size()), m_seed(store.snapshot()), m_records(records), m_turns(turns) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].searchKey && store.hasFoldedKey(int(i))) m_fields.push_back(int(i));
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency() / 2);
        m_threads = std::min<std::size_t>(m_fields.size(), cores);
        if (m_threads == 0) m_seed.reset();
        for (std::size_t t = 0; t < m_threads; ++t) m_workers.emplace_back([this] { run(); });
    }
    ~KeyLoader() {
        m_stop = true;
        wait();
        for (auto& slot : m_slots) delete slot.load();
    }
    const FoldedKeys* ready(int field) const {
        return m_slots[std::size_t(field)].load(std::memory_order_acquire);
    }
    void wait() {
        for (std::thread& worker : m_workers)
            if (worker.joinable()) worker.join();
    }

private:
    void run() {
        lowerThreadPriority();
        for (std::size_t next; !m_stop && (next = m_next++) < m_fields.size();) {
            const int field = m_fields[next];
            try {
                std::unique_ptr<Store> own;
                {
                    const std::lock_guard lock(m_seedMutex);  // a store serves one thread at once
                    own = m_seed->snapshot();
                }
                auto keys = std::make_unique<FoldedKeys>(
                    FoldedKeys::load(*own, field, m_records, [this] { m_turns.waitTurn(); }));
                m_slots[std::size_t(field)].store(keys.release(), std::memory_order_release);
            } catch (const std::exception&) {
                // That field's filters go on using the store's own lookups.
            }
        }
        // The seed's read would keep the file's log from being written back: it goes with the
        // last worker.
        const std::lock_guard lock(m_seedMutex);
        if (++m_finished == m_threads) m_seed.reset();
    }

    std::vector<std::atomic<FoldedKeys*>> m_slots;
    std::unique_ptr<Store> m_seed;
    qint64 m_records;
    Turns& m_turns;
    std::mutex m_seedMutex;
    std::vector<int> m_fields;  // the fields with keys to read
    std::atomic<std::size_t> m_next{0};
    std::size_t m_threads = 0;
    std::size_t m_finished = 0;  // workers done, under m_seedMutex
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};

// Reads every row id of a snapshot, in stored order, on a thread of its own: at a million
// records that is a pass over the whole table file, which the first page need not wait for.
// Not ahead, it keeps the snapshot and reads them when they are taken.
class TableReader::IdLoader {
public:
    // count: the records the snapshot counted, for which room is made.
    IdLoader(std::unique_ptr<Store> snapshot, qint64 count, Turns& turns, bool ahead)
        : m_store(std::move(snapshot)), m_count(count) {
        if (!ahead) return;
        m_worker = std::thread([this, &turns] {
            lowerThreadPriority();
            read([&turns] { turns.waitTurn(); });
        });
    }
    bool done() const { return m_done.load(std::memory_order_acquire); }
    ~IdLoader() {
        m_stop = true;
        if (m_worker.joinable()) m_worker.join();
    }
    // Waits for the ids, or reads them; a failed read throws its error.
    std::vector<qint64> take() {
        if (m_worker.joinable())
            m_worker.join();
        else if (!done())
            read([] {});
        if (m_failure) std::rethrow_exception(m_failure);
        return std::move(m_ids);
    }

private:
    void read(const std::function<void()>& betweenSteps) {
        m_ids.reserve(std::size_t(m_count));
        try {
            m_store->scan(0, {}, Store::Order::Stored, [&](const RecordCursor& r) {
                m_ids.push_back(r.id());
                if (m_ids.size() % kStepsPerTurn == 0) betweenSteps();
                return !m_stop.load(std::memory_order_relaxed);
            });
        } catch (const EDatabaseError&) {
            m_failure = std::current_exception();
        }
        m_store.reset();
        m_done.store(true, std::memory_order_release);
    }

    std::unique_ptr<Store> m_store;
    qint64 m_count;
    std::vector<qint64> m_ids;
    std::exception_ptr m_failure;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_worker;
};

TableReader::TableReader(std::unique_ptr<Store> store, const FieldDefs& fields,
                         const Filter* filter, bool ignoreCase, bool idsAhead)
    : m_defs(fields),
      m_store(std::move(store)),
      m_turns(std::make_unique<Turns>()),
      m_idsAhead(idsAhead) {
    m_copies.resize(m_defs.size());
    markChanges();
    startIds(filter, ignoreCase);
    startKeyLoader(ignoreCase);
}

TableReader::~TableReader() = default;

// The count and the first ids come from a snapshot, and the rest from the same snapshot on the
// loader's thread, so that they agree: the view's rows never move when the rest arrives.
void TableReader::startIds(const Filter* filter, bool ignoreCase) {
    std::unique_ptr<Store> snapshot = m_store->snapshot();
    const qint64 count = snapshot->count();
    std::vector<qint64> first;
    snapshot->scan(0, {}, Store::Order::Stored, [&first](const RecordCursor& r) {
        first.push_back(r.id());
        return first.size() < std::size_t(kFirstIds);
    });
    // The last ids too, for the end of the view (last(), a failed find) before the rest arrive.
    std::vector<qint64> last;
    if (qint64(first.size()) < count)
        last = snapshot->lastIds(int(std::min<qint64>(kFirstIds, count - qint64(first.size()))));
    std::vector<qint64> view;
    if (filter) view = viewThrough(filter, ignoreCase);
    m_ids.reset();
    if (qint64(first.size()) < count)
        m_ids = std::make_unique<IdLoader>(std::move(snapshot), count, *m_turns, m_idsAhead);
    m_allCount = count;
    m_all = std::move(first);
    m_lastIds = std::move(last);
    m_view = std::move(view);
    m_viewIsAll = !filter;
    m_viewIsFirstIds = !filter && m_ids != nullptr;
}

const std::vector<qint64>& TableReader::view() const {
    return m_viewIsAll ? m_all : m_view;
}

void TableReader::needIds() const {
    if (!m_ids) return;
    std::vector<qint64> rest;
    try {
        rest = m_ids->take();
    } catch (const EDatabaseError&) {
        // The snapshot's connection went (a server that stopped and started again): the ids
        // are read on the table's own, which is made again.
        rest = m_store->rowIds();
    }
    m_ids.reset();
    m_all = std::move(rest);
    m_lastIds.clear();
    m_viewIsFirstIds = false;
}

int TableReader::count() const {
    return m_viewIsFirstIds ? int(m_allCount) : int(view().size());
}

// While the ids arrive, the view's rows at the end are the last ids.
int TableReader::lastIdsRow() const {
    return int(m_allCount) - int(m_lastIds.size());
}

bool TableReader::known(int index) const {
    return std::size_t(index) < view().size() || (m_viewIsFirstIds && index >= lastIdsRow());
}

qint64 TableReader::id(int index) const {
    if (std::size_t(index) < view().size()) return view()[std::size_t(index)];
    if (m_viewIsFirstIds && index >= lastIdsRow())
        return m_lastIds[std::size_t(index - lastIdsRow())];
    needIds();
    return view()[std::size_t(index)];
}

int TableReader::indexAtOrAfter(qint64 id) const {
    if (m_viewIsFirstIds && (m_all.empty() || id > m_all.back())) {
        if (m_lastIds.empty() || id < m_lastIds.front()) {
            needIds();
        } else {
            const auto at = std::lower_bound(m_lastIds.begin(), m_lastIds.end(), id);
            return lastIdsRow() + int(at - m_lastIds.begin());
        }
    }
    const std::vector<qint64>& v = view();
    return int(std::lower_bound(v.begin(), v.end(), id) - v.begin());
}

void TableReader::startKeyLoader(bool ignoreCase) {
    m_keys.reset();
    m_written.clear();
    if (!ignoreCase) return;  // the keys serve filters that ignore case
    bool anyKey = false;
    for (std::size_t i = 0; i < m_defs.size(); ++i)
        anyKey |= m_defs[i].searchKey && m_store->hasFoldedKey(int(i));
    if (!anyKey) return;
    try {
        m_keys = std::make_unique<KeyLoader>(*m_store, m_defs, m_allCount, *m_turns);
    } catch (const EDatabaseError&) {
        // Without the keys in memory the filters use the store's lookups.
    }
}

void TableReader::waitForKeys() {
    if (m_keys) m_keys->wait();
}

void TableReader::noteWritten(qint64 id, const Row* row) {
    if (!m_keys) return;
    if (row)
        m_written[id] = *row;
    else
        m_written[id] = std::nullopt;
}

void TableReader::reload(const Filter* filter, bool ignoreCase) {
    m_cache.clear();
    m_walk = WalkBlock();
    m_copies.clear();
    m_copies.resize(m_defs.size());
    markChanges();
    startKeyLoader(ignoreCase);
    startIds(filter, ignoreCase);
}

void TableReader::setFilter(const Filter* filter, bool ignoreCase) {
    // A filter builds its view from the keys or the file, without the list of every id; no
    // filter while the ids arrive is the view of the open again.
    std::vector<qint64> view;
    if (filter) view = viewThrough(filter, ignoreCase);
    m_cache.clear();
    m_walk = WalkBlock();
    m_view = std::move(view);
    m_viewIsAll = !filter;
    m_viewIsFirstIds = !filter && m_ids != nullptr;
}

std::vector<qint64> TableReader::idsByKey(const Filter& f) const {
    const FoldedKeys* keys = m_keys ? m_keys->ready(f.field) : nullptr;
    if (!keys) {
        const Turns::Hold first(*m_turns);
        return m_store->findFolded(f.field, f.foldedConstant, f.prefix);
    }
    std::vector<qint64> ids = keys->find(f.foldedUtf8, f.prefix);
    if (!m_written.empty()) {
        // What this table wrote since the keys were read counts as it is now.
        std::erase_if(ids, [this](qint64 id) { return m_written.count(id) != 0; });
        std::string scratch;
        for (const auto& [id, row] : m_written) {
            if (!row || (*row)[f.field].isNull()) continue;
            const QByteArray text =
                fieldvalue::displayText(m_defs[f.field], (*row)[f.field]).toUtf8();
            if (f.matchesUtf8(text.constData(), std::size_t(text.size()), true, scratch))
                ids.push_back(id);
        }
    }
    sortRowIds(ids);
    return ids;
}

std::optional<std::vector<int>> TableReader::rowsWithFoldedPrefix(
    int field, const QStringList& prefixes) const {
    if (!m_store->hasFoldedKey(field)) return std::nullopt;
    std::vector<qint64> ids;
    for (const QString& prefix : prefixes) {
        Filter f;
        f.field = field;
        f.constant = f.foldedConstant = prefix;
        f.prefix = true;
        f.constantUtf8 = f.foldedUtf8 = prefix.toStdString();
        const std::vector<qint64> found = idsByKey(f);
        ids.insert(ids.end(), found.begin(), found.end());
    }
    sortRowIds(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (m_viewIsFirstIds && !ids.empty() && (m_all.empty() || ids.back() > m_all.back())) needIds();
    const std::vector<qint64>& v = view();
    std::vector<int> rows;
    if (std::is_sorted(v.begin(), v.end())) {
        for (qint64 id : ids) {
            const auto it = std::lower_bound(v.begin(), v.end(), id);
            if (it != v.end() && *it == id) rows.push_back(int(it - v.begin()));
        }
    } else {  // a record inserted mid-view
        for (std::size_t i = 0; i < v.size(); ++i)
            if (std::binary_search(ids.begin(), ids.end(), v[i])) rows.push_back(int(i));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<qint64> TableReader::viewThrough(const Filter* filter, bool ignoreCase) const {
    if (!filter) return m_all;
    const Filter& f = *filter;
    if (ignoreCase && !f.constant.isEmpty() && m_store->hasFoldedKey(f.field)) return idsByKey(f);
    const FieldDef& def = m_defs[f.field];
    std::vector<qint64> view;
    const int field[] = {f.field};
    const Turns::Hold first(*m_turns);
    if (def.kind == FieldKind::String || def.kind == FieldKind::Date) {
        // Compared on the UTF-8 text as the store gives it, without a QString per record.
        std::string scratch;
        std::string dateText;
        m_store->scan(0, field, Store::Order::Any, [&](const RecordCursor& r) {
            std::string_view text = r.text(0);
            if (def.kind == FieldKind::Date && dateDisplayText(text, dateText)) text = dateText;
            if (f.matchesUtf8(text.data(), text.size(), ignoreCase, scratch))
                view.push_back(r.id());
            return true;
        });
        sortRowIds(view);
    } else {
        m_store->scan(0, field, Store::Order::Stored, [&](const RecordCursor& r) {
            if (f.matches(fieldvalue::displayText(def, r.value(0)), ignoreCase))
                view.push_back(r.id());
            return true;
        });
    }
    return view;
}

// ---- reading rows

const Row* TableReader::row(int index) const {
    const qint64 id = this->id(index);
    auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd()) return &it.value();
    if (m_cache.size() > kCacheLimit) m_cache.clear();
    // The records around it are likely next, as a grid paints its page or a walk goes on: the
    // block of kReadAhead rows that holds it is read with it, so that the last page of a view
    // is one read too.
    const int first = index - index % kReadAhead;
    const int end = std::min<int>(first + kReadAhead, count());
    std::vector<qint64> ids;
    ids.reserve(std::size_t(end - first));
    for (int i = first; i < end; ++i)
        if (i == index || (known(i) && !m_cache.contains(this->id(i)))) ids.push_back(this->id(i));
    std::sort(ids.begin(), ids.end());
    const std::vector<int> fields = allFields(m_defs.size());
    m_store->read(ids, fields, [this, &fields](const RecordCursor& r) {
        Row values(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) values[i] = r.value(int(i));
        m_cache.insert(r.id(), std::move(values));
        return true;
    });
    it = m_cache.constFind(id);
    return it != m_cache.constEnd() ? &it.value() : nullptr;
}

const ColumnCopy* TableReader::columnCopy(int field) const {
    std::unique_ptr<ColumnCopy>& copy = m_copies[std::size_t(field)];
    if (!copy) {
        copy = std::make_unique<ColumnCopy>();
        copy->load(*m_store, field);
    }
    return copy.get();
}

// The block holding the record is read with every field the walk has asked for so far; a
// field not yet among them reads the block again with it.
QVariant TableReader::walkValue(int index, int field) const {
    WalkBlock& w = m_walk;
    if (w.column.size() != m_defs.size()) w.column.assign(m_defs.size(), -1);
    const bool inBlock = index >= w.first && index < w.first + w.count;
    if (!inBlock || w.column[std::size_t(field)] < 0) {
        if (w.column[std::size_t(field)] < 0) {
            w.column[std::size_t(field)] = int(w.fields.size());
            w.fields.push_back(field);
        }
        if (!inBlock) {
            const int first = index - index % kWalkBlock;
            w.ids = walkIds(first, std::min(kWalkBlock, count() - first));
            w.first = first;
            w.count = int(w.ids.size());
        }
        const std::vector<qint64>& ids = w.ids;
        std::vector<int> order(ids.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        if (!std::is_sorted(ids.begin(), ids.end()))  // a record inserted mid-view
            std::sort(order.begin(), order.end(), [&](int a, int b) { return ids[a] < ids[b]; });
        std::vector<qint64> sorted(ids.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = ids[std::size_t(order[i])];
        const std::size_t n = w.fields.size();
        w.values.resize(std::size_t(w.count) * n);
        w.present.assign(std::size_t(w.count), false);
        std::size_t at = 0;
        m_store->read(sorted, w.fields, [&](const RecordCursor& r) {
            const qint64 id = r.id();
            while (at < sorted.size() && sorted[at] < id) ++at;
            if (at == sorted.size()) return false;
            const std::size_t record = std::size_t(order[at]);
            w.present[record] = true;
            for (std::size_t i = 0; i < n; ++i) w.values[record * n + i] = r.value(int(i));
            return true;
        });
    }
    const std::size_t record = std::size_t(index - w.first);
    return w.present[record]
               ? w.values[record * w.fields.size() + std::size_t(w.column[std::size_t(field)])]
               : QVariant();
}

// The ids of the view's rows [first, first + count). While the ids arrive, a walk from the top
// (a report at once after the open) need not wait for all of them: the rows not read yet follow
// on from the row before them, in stored order, as the ids' snapshot has them as long as nothing
// was committed since it, which is asked after the read. Otherwise, and once the ids are in,
// the walk takes the ids.
std::vector<qint64> TableReader::walkIds(int first, int count) const {
    std::vector<qint64> ids;
    if (m_viewIsFirstIds && idsArriving()) {
        ids.reserve(std::size_t(count));
        const int end = first + count;
        int i = first;
        for (; i < end && known(i); ++i) ids.push_back(id(i));
        if (i == end) return ids;
        std::optional<qint64> before;
        if (i > first)
            before = ids.back();
        else if (m_walk.count > 0 && m_walk.first + m_walk.count == first)
            before = m_walk.ids.back();  // the walk's block before this one
        const int wanted = std::min(end, lastIdsRow()) - i;
        if (before && wanted > 0) {
            const qint64 limit =
                m_lastIds.empty() ? std::numeric_limits<qint64>::max() : m_lastIds.front();
            int read = 0;
            m_store->scan(*before + 1, {}, Store::Order::Stored, [&](const RecordCursor& r) {
                if (r.id() >= limit) return false;
                ids.push_back(r.id());
                return ++read < wanted;
            });
            for (i += read; read == wanted && i < end && known(i); ++i) ids.push_back(id(i));
            if (i == end && unchangedSinceIds()) return ids;
        }
    }
    needIds();
    const std::vector<qint64>& v = view();
    return {v.begin() + first, v.begin() + first + count};
}

// Every writer of the file (the program, the tool, the sqlite3 shell) leaves its changes in the
// history, whose mark is its last change's number. While the ids arrive, others' changes wait,
// and the mark is the one taken just before the ids' snapshot.
bool TableReader::unchangedSinceIds() const {
    if (!m_mark || !m_store->marksInCommitOrder()) return false;
    try {
        return m_store->changeMark() == m_mark;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void TableReader::remember(qint64 id, const Row& row) {
    m_cache.insert(id, row);
    for (std::size_t i = 0; i < m_copies.size(); ++i)
        if (m_copies[i]) m_copies[i]->set(id, row[i]);
}

void TableReader::forget(qint64 id) {
    m_cache.remove(id);
    for (const auto& copy : m_copies)
        if (copy) copy->set(id, QVariant());
}

// ---- writes

void TableReader::update(int index, const Row& original, const Row& changed) {
    const qint64 id = this->id(index);
    try {
        m_store->updateRow(id, original, changed);
    } catch (const EDatabaseError&) {
        // Another program changed or deleted the record: what was read of it is stale. From
        // the next read on the record shows as stored, and a new edit starts from that.
        m_cache.remove(id);
        m_walk = WalkBlock();
        throw;
    }
    remember(id, changed);
    noteWritten(id, &changed);
    // A long walk's block holding the record shows it as written.
    WalkBlock& w = m_walk;
    if (index >= w.first && index < w.first + w.count) {
        const std::size_t record = std::size_t(index - w.first);
        w.present[record] = true;
        for (std::size_t i = 0; i < w.fields.size(); ++i)
            w.values[record * w.fields.size() + i] = changed[std::size_t(w.fields[i])];
    }
}

void TableReader::insert(int index, Row& row) {
    needIds();
    const qint64 id = m_store->insertRow(row);
    remember(id, row);
    noteWritten(id, &row);
    if (m_viewIsAll && (index != int(m_all.size()) || (!m_all.empty() && id < m_all.back()))) {
        m_view = m_all;  // out of the stored order: the view needs a list of its own
        m_viewIsAll = false;
    }
    if (!m_viewIsAll) m_view.insert(m_view.begin() + index, id);
    m_walk = WalkBlock();  // the rows after it moved
    if (m_all.empty() || id > m_all.back())
        m_all.push_back(id);
    else
        m_all.insert(std::lower_bound(m_all.begin(), m_all.end(), id), id);
}

void TableReader::remove(int index) {
    needIds();
    const qint64 id = view()[std::size_t(index)];
    m_store->deleteRow(id);
    noteWritten(id, nullptr);
    if (!m_viewIsAll) m_view.erase(m_view.begin() + index);
    m_walk = WalkBlock();
    eraseId(m_all, id);
    m_cache.remove(id);
    remember(id, Row(m_defs.size()));
}

// ---- others' changes

void TableReader::markChanges() {
    try {
        m_mark = m_store->changeMark();
    } catch (const EDatabaseError&) {
        m_mark.reset();  // the next change builds the view again
    }
}

bool TableReader::idsArriving() const {
    return m_ids && !m_ids->done();
}

int TableReader::indexOf(qint64 id) const {
    const std::vector<qint64>& v = view();
    const auto it = std::is_sorted(v.begin(), v.end()) ? std::lower_bound(v.begin(), v.end(), id)
                                                       : std::find(v.begin(), v.end(), id);
    return it != v.end() && *it == id ? int(it - v.begin()) : -1;
}

TableReader::Taken TableReader::takeOthers(const Filter* filter, bool ignoreCase) {
    if (m_mark) {
        qint64 mark = *m_mark;
        if (const auto changed = m_store->changedSince(mark, kMostOthers)) {
            Taken taken = takeIn(*changed, filter, ignoreCase);
            m_mark = mark;
            return taken;
        }
    }
    reload(filter, ignoreCase);
    return {true, true, true, {}, {}};
}

TableReader::Taken TableReader::takeIn(const std::vector<qint64>& ids, const Filter* filter,
                                       bool ignoreCase) {
    if (ids.empty()) return {};
    needIds();
    const std::vector<int> fields = allFields(m_defs.size());
    std::unordered_map<qint64, Row> now;
    m_store->read(ids, fields, [&](const RecordCursor& r) {
        Row values(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) values[i] = r.value(int(i));
        now.emplace(r.id(), std::move(values));
        return true;
    });
    // Nothing has changed yet: from here on nothing fails.
    Taken taken{true, false, false, ids, {}};
    const bool sorted = m_viewIsAll || std::is_sorted(m_view.begin(), m_view.end());
    for (qint64 id : ids) {
        const auto found = now.find(id);
        const Row* row = found == now.end() ? nullptr : &found->second;
        const auto at = std::lower_bound(m_all.begin(), m_all.end(), id);
        const bool stored = at != m_all.end() && *at == id;
        if (row && !stored) m_all.insert(at, id);
        if (!row && stored) m_all.erase(at);
        noteWritten(id, row);
        if (row)
            remember(id, *row);
        else
            forget(id);
        if (m_viewIsAll) {
            taken.rows |= (row != nullptr) != stored;
            if (row) taken.shown.push_back(id);
            continue;
        }
        const bool passes =
            row && (!filter || filter->matches(fieldvalue::displayText(m_defs[filter->field],
                                                                       (*row)[filter->field]),
                                               ignoreCase));
        auto pos = sorted ? std::lower_bound(m_view.begin(), m_view.end(), id)
                          : std::find(m_view.begin(), m_view.end(), id);
        const bool shown = pos != m_view.end() && *pos == id;
        if (!shown && !sorted)  // a record inserted mid-view: a new one goes before the next id
            pos = std::find_if(m_view.begin(), m_view.end(), [id](qint64 v) { return v > id; });
        if (shown && !passes) m_view.erase(pos);
        if (!shown && passes) m_view.insert(pos, id);
        taken.rows |= shown != passes;
        if (passes) taken.shown.push_back(id);
    }
    m_walk = WalkBlock();
    if (m_written.size() > kMostWritten) startKeyLoader(ignoreCase);
    return taken;
}

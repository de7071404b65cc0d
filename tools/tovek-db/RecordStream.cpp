#include "RecordStream.h"

#include "Alias.h"
#include "DateFormat.h"
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "OpenStore.h"
#include "SqliteStore.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <string>
#include <vector>

namespace {

const QString kComponent = QStringLiteral("Table1");

const FieldDefs& fieldsOf(const QString& tableName) {
    const FieldDefs* fields = tables::fieldsOf(tableName);
    if (!fields) throw EDatabaseError(QStringLiteral("Unknown table '%1'").arg(tableName));
    return *fields;
}

// The filter's field first, then the fields asked for: the cursor the sink gets shows those
// alone, in their own order.
class Shifted final : public RecordCursor {
public:
    explicit Shifted(const RecordCursor& r) : m_r(r) {}
    qint64 id() const override { return m_r.id(); }
    QVariant value(int i) const override { return m_r.value(i + 1); }
    bool isNull(int i) const override { return m_r.isNull(i + 1); }
    bool isText(int i) const override { return m_r.isText(i + 1); }
    std::string_view text(int i) const override { return m_r.text(i + 1); }

private:
    const RecordCursor& m_r;
};

}  // namespace

// An unknown table throws here, before a file is opened. Case is ignored only when the definition
// is the very object recordFields() returns: addresses are compared, so an equal copy would not
// count.
RecordStream::RecordStream(const QString& databaseName, const QString& tableName)
    : m_databaseName(databaseName),
      m_tableName(tableName),
      m_fields(fieldsOf(tableName)),
      m_ignoreCase(&m_fields == &tables::recordFields()) {}

RecordStream::~RecordStream() = default;

int RecordStream::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    throw EDatabaseError::about(kComponent, QStringLiteral("Field '%1' not found").arg(name));
}

// The new filter is assigned only after parsing succeeds, so text that throws leaves the earlier
// filter in force.
void RecordStream::setFilter(const QString& text) {
    m_filter = Filter::parse(text, m_fields, kComponent);
}

void RecordStream::open(bool oneRead) {
    const alias::Target target = alias::target(m_databaseName, kComponent);
    // One read transaction for the whole pass: the records as they were when it began, and no
    // lock taken and no cache dropped per statement. A single read of a table file is one
    // statement, which sees one moment by itself.
    m_store = oneRead && target.kind != alias::Target::Kind::Server
                  ? openStore(target, m_tableName, m_fields, kComponent)
                  : openSnapshot(target, m_tableName, m_fields, kComponent);
}

QString RecordStream::fileName() const {
    return m_store->fileName();
}

qint64 RecordStream::knownCount() {
    if (!m_filter) return m_store->count();
    // Here 0 means "not known", but the key lookup below can also give a true 0.
    if (!answeredByKey()) return 0;
    return qint64(
        m_store->findFolded(m_filter->field, m_filter->foldedConstant, m_filter->prefix).size());
}

// An empty constant is left to the scan, even where the field has a folded key.
bool RecordStream::answeredByKey() const {
    return m_filter && m_ignoreCase && !m_filter->constant.isEmpty() &&
           m_store->hasFoldedKey(m_filter->field);
}

void RecordStream::forEach(std::span<const int> fields, const RecordSink& sink) {
    if (!m_filter) {
        m_store->scan(0, fields, Store::Order::Stored, sink);
    } else if (answeredByKey()) {
        m_store->readFolded(m_filter->field, m_filter->foldedConstant, m_filter->prefix, fields,
                            sink);
    } else {
        scanThroughFilter(fields, sink);
    }
}

// Every record is read with the filter's field, which decides whether the sink sees it.
void RecordStream::scanThroughFilter(std::span<const int> fields, const RecordSink& sink) {
    const Filter& f = *m_filter;
    const FieldDef& def = m_fields[std::size_t(f.field)];
    // With the filter on field 3 and fields 0 and 3 asked for, this reads 3, 0, 3; the sink's
    // index 0 is then column 1.
    std::vector<int> read{f.field};
    read.insert(read.end(), fields.begin(), fields.end());
    const bool byText = def.kind == FieldKind::String || def.kind == FieldKind::Date;
    std::string scratch;
    m_store->scan(0, read, Store::Order::Stored, [&](const RecordCursor& r) {
        bool passes = false;
        if (byText) {
            std::string_view text = r.text(0);
            char shown[10];
            // A date is matched in its short form when it converts, otherwise as stored. The
            // buffer must outlive the match below, since text then points into it.
            if (def.kind == FieldKind::Date &&
                dateformat::isoToShort(text.data(), text.size(), shown))
                text = std::string_view(shown, 10);
            passes = f.matchesUtf8(text.data(), text.size(), m_ignoreCase, scratch);
        } else {
            passes = f.matches(fieldvalue::displayText(def, r.value(0)), m_ignoreCase);
        }
        // A record that fails returns true so that the scan goes on; only the sink can end it.
        return !passes || sink(Shifted(r));
    });
}

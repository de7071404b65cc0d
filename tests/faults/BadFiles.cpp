/*
 * Turns a sound SQLite table file into a damaged or wrongly shaped one, and sets up two outside
 * obstacles to writing: a lock held by a child process and a cap on file size. A kind from
 * tableFileKinds() goes to makeTableFile(), and the same kind then goes to named() for the text
 * the resulting error must contain. Snapshots taken after the damage and again after the run show
 * whether anything else was touched.
 */
#include "BadFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <csignal>

namespace badfiles {
namespace {

int g_tried = 0;

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) c = char(random.bounded(256));
    return bytes;
}

// Creates the file if it is missing but keeps the content of an existing one, so callers remove
// the old file first.
void runSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), message);
    sqlite3_close(db);
}

// Cuts at the first dot: "TakipData.DB" gives TakipData. Without a dot, indexOf() gives -1 and
// left(-1) keeps the whole name.
QString sqlTable(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.left(name.indexOf(QLatin1Char('.')));
}

// A column list for fields, with the declared type of field changed to type ("" drops it).
QString columns(const FieldDefs& fields, const QString& field, const QString& type) {
    QStringList list;
    for (const FieldDef& f : fields) {
        // With field Soyadi, type BLOB yields "Soyadi" BLOB, while an empty type skips the column
        // and leaves the others in their order.
        if (f.name != field) {
            list << QLatin1Char('"') + f.name + QLatin1String("\" ") +
                        (f.kind == FieldKind::String ? QStringLiteral("VARCHAR(20)")
                         : f.kind == FieldKind::Date ? QStringLiteral("DATE")
                         : f.kind == FieldKind::AutoInc
                             ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                             : QStringLiteral("FLOAT"));
        } else if (!type.isEmpty()) {
            list << QLatin1Char('"') + f.name + QLatin1String("\" ") + type;
        }
    }
    return list.join(QLatin1String(", "));
}

// The text field every table has: the surname or the crime name.
QString textField(const FieldDefs& fields) {
    for (const FieldDef& f : fields)
        if (f.kind == FieldKind::String) return f.name;
    return QString();
}

}  // namespace

// These strings are also the keys that makeTableFile() compares, so a kind added here needs a
// branch there or it ends in qFatal.
QStringList tableFileKinds() {
    return {QStringLiteral("empty"),
            QStringLiteral("text"),
            QStringLiteral("random bytes"),
            QStringLiteral("header then random bytes"),
            QStringLiteral("cut in the header"),
            QStringLiteral("cut after the first page"),
            QStringLiteral("cut in half"),
            QStringLiteral("cut one page short"),
            QStringLiteral("other tables"),
            QStringLiteral("missing columns"),
            QStringLiteral("wrong column type"),
            QStringLiteral("a directory")};
}

void makeTableFile(const QString& kind, const QString& path, const FieldDefs& fields) {
    count();
    // Read before any branch removes the file, since the cut kinds are prefixes of these bytes.
    const QByteArray sound = readBytes(path);
    // At 16384 bytes or more, half is at least 8192 and one page short at least 12288, so each cut
    // differs from the others. A missing file reads as empty and stops here too.
    if (sound.size() < 4 * 4096) qFatal("the sound table file is too small to cut");
    const auto replace = [&](const QByteArray& bytes) {
        QFile::remove(path);
        writeBytes(path, bytes);
    };
    const QString table = sqlTable(path);
    if (kind == QLatin1String("empty")) {
        replace(QByteArray());
    } else if (kind == QLatin1String("text")) {
        replace("Bu bir tablo de\xF0il, bir mektup.\r\nSayg\xFDlar\xFDmla\r\n");
    } else if (kind == QLatin1String("random bytes")) {
        replace(randomBytes(16384, 7));
    } else if (kind == QLatin1String("header then random bytes")) {
        // An SQLite header takes 100 bytes; keeping it intact lets the file pass for a database
        // until its pages are read.
        replace(sound.left(100) + randomBytes(16384 - 100, 11));
    } else if (kind == QLatin1String("cut in the header")) {
        replace(sound.left(50));
    } else if (kind == QLatin1String("cut after the first page")) {
        replace(sound.left(4096));
    } else if (kind == QLatin1String("cut in half")) {
        replace(sound.left(sound.size() / 2));
    } else if (kind == QLatin1String("cut one page short")) {
        replace(sound.left(sound.size() - 4096));
    } else if (kind == QLatin1String("other tables")) {
        QFile::remove(path);
        runSql(path, QStringLiteral("CREATE TABLE Kisiler(Ad TEXT, Yas INTEGER);"
                                    "INSERT INTO Kisiler VALUES('Ali', 40);"));
    } else if (kind == QLatin1String("missing columns")) {
        // Without this, CREATE TABLE would meet the existing table of the same name and fail.
        QFile::remove(path);
        runSql(path, QStringLiteral("CREATE TABLE \"%1\"(%2);")
                         .arg(table, columns(fields, textField(fields), QString())));
    } else if (kind == QLatin1String("wrong column type")) {
        QFile::remove(path);
        runSql(path, QStringLiteral("CREATE TABLE \"%1\"(%2);")
                         .arg(table, columns(fields, textField(fields), QStringLiteral("BLOB"))));
    } else if (kind == QLatin1String("a directory")) {
        // A directory cannot be made while a file has its name.
        QFile::remove(path);
        QDir().mkpath(path);
    } else {
        qFatal("unknown kind of bad file: %s", qPrintable(kind));
    }
}

// Uses textField() just as makeTableFile() does, so the field expected in the message is the one
// that was dropped or retyped.
QString named(const QString& kind, const QString& path, const FieldDefs& fields) {
    if (kind == QLatin1String("missing columns"))
        return QStringLiteral("Field '%1' not found").arg(textField(fields));
    if (kind == QLatin1String("wrong column type"))
        return QStringLiteral("Type mismatch for field '%1', expecting: String actual: Unknown")
            .arg(textField(fields));
    return path;
}

void count() {
    ++g_tried;
}

int tried() {
    return g_tried;
}

// Hidden entries count, so a stray file left behind shows up as a new key. A directory gets a
// fixed marker, which reveals its appearance or loss but not changes inside it.
Snapshot snapshot(const QString& directory) {
    Snapshot files;
    const QDir dir(directory);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        files.insert(name, QFileInfo(dir.filePath(name)).isDir() ? QByteArray("<directory>")
                                                                 : readBytes(dir.filePath(name)));
    return files;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

Lock::Lock(const QString& path, const QString& mode) : m_child(std::make_unique<QProcess>()) {
    count();
    m_child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Must be set before start(), as the child takes its environment then.
    env.insert(QStringLiteral("TMPDIR"), m_temporary.path());
    m_child->setProcessEnvironment(env);
    m_child->start(QCoreApplication::applicationDirPath() + QLatin1String("/badfiles_lock_child"),
                   {path, mode});
    // Each wait lasts up to 10 seconds and also ends when the child exits, for instance because it
    // could not get the lock. m_held then stays false, so callers check held().
    while (m_child->waitForReadyRead(10000))
        if (m_child->readAll().contains("locked")) {
            m_held = true;
            break;
        }
}

Lock::~Lock() {
    release();
}

void Lock::release() {
    // Lets the destructor run after an explicit release().
    if (m_child->state() == QProcess::NotRunning) return;
    // The child reads its standard input until it ends, so closing the channel makes it roll back
    // and exit by itself; kill() is for a child still running after 10 seconds.
    m_child->closeWriteChannel();
    if (!m_child->waitForFinished(10000)) m_child->kill();
    m_child->waitForFinished();
    m_held = false;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, SIG_IGN);  // a refused write, not an ended program
    // Only the soft limit changes. Keeping the hard limit is what lets an unprivileged process
    // raise the soft one again in the destructor.
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back before the signal's default action does; in the other order, a write in
    // between could end the program.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, SIG_DFL);
}

}  // namespace badfiles

// Profile files: reading values and integers, writing keys into new and existing files while the
// other lines stay as they are, and refusals when the file system will not take the file.
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The marker for a file that cannot be opened keeps it apart from an empty one. A comparison with
// expected bytes then fails and shows <missing> as the actual value.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Truncate replaces whatever the file held, so a row starts from exactly these bytes. The checks
// are macros that return from this helper only: on failure the test is marked as failed, but the
// calling function carries on with its next line.
void writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// A file shared by several rows: sections, comments, a key before any section, stray lines.
const QByteArray kMixed =
    "; Tovek2002 ayarlari\r\n"
    "Sahipsiz=1\r\n"
    "[Ana]\r\n"
    "Yazan=Emniyet\r\n"
    "  Top = 100  \r\n"
    "Caption=\"  Aranan Ki\xFEiler  \"\r\n"
    "; Height=5\r\n"
    "bu satirda esittir yok\r\n"
    "Bos=\r\n"
    "Esit=a=b\r\n"
    "\r\n"
    "[Diger]\r\n"
    "Top=7\r\n"
    "[ana]\r\n"
    "Left=9\r\n";

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is no test itself: it fills the table for the slot of the same name, which then runs once
// per row and fetches its columns by name with QFETCH. Column names and types must therefore agree
// between the two.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before each test function, and for a table-driven one
    // before each row, so it must keep the name init.
    void init();
    void missingFileGivesDefaults();
    void readString_data();
    void readString();
    void valueCut_data();
    void valueCut();
    void readInteger_data();
    void readInteger();
    void unreadableGivesDefaults_data();
    void unreadableGivesDefaults();
    void onlyRegularFilesWithinTheLimit_data();
    void onlyRegularFilesWithinTheLimit();
    void utf8WhenValid_data();
    void utf8WhenValid();
    void writeCreatesFile();
    void writeOrderIsKept();
    void writeIntoExisting_data();
    void writeIntoExisting();
    void writeThenRead_data();
    void writeThenRead();
    void turkishBytesOnDisk();
    void writeInteger_data();
    void writeInteger();
    void noTemporaryFileLeft();
    void leftTemporaryRemovedOtherFilesKept();
    void writeKeepsPermissions();
    void garbageFile_data();
    void garbageFile();
    void unwritable_data();
    void unwritable();
    void mainWindowSettings_data();
    void mainWindowSettings();

private:
    // Only builds the name inside the current folder and creates nothing. Tests use that to start
    // with no file, or to put a folder, a FIFO or a link at this place.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Tovek2002.INI")); }

    // Held by pointer so that init() can swap in a fresh folder. Destroying the old QTemporaryDir
    // deletes its folder and what is in it, so rows do not see each other's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The new folder is made before the assignment destroys the old one. If it could not be made, the
// failed check stops the test function from running.
void TestIniFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The same const object is used before and after the file appears, so reading has to work through
// const methods and must not depend on the file being there at construction.
void TestIniFile::missingFileGivesDefaults() {
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("Ana", "Caption", "Tovek2002"), QStringLiteral("Tovek2002"));
    QCOMPARE(ini.readInteger("Ana", "Top", 42), 42);
    QVERIFY(!QFile::exists(iniPath()));  // reading never creates the file

    writeBytes(iniPath(), "[Ana]\r\nTop=1\r\n");
    // The key Top does exist, but in another section, so a search that ignored sections would
    // return 1 here. The next two lines have the right section and a missing key.
    QCOMPARE(ini.readString("Yok", "Top", "def"), QStringLiteral("def"));
    QCOMPARE(ini.readString("Ana", "Yok", "def"), QStringLiteral("def"));
    QCOMPARE(ini.readInteger("Ana", "Yok", -3), -3);
}

// The file column is written to disk as raw bytes in code page 1254, while section, key and
// expected are Unicode text. Rows on kMixed share one file in which several rules could disturb
// each other; the later rows use the smallest file that shows one rule.
void TestIniFile::readString_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");  // "<def>" when the default comes back

    QTest::newRow("plain") << kMixed << "Ana"
                           << "Yazan"
                           << "Emniyet";
    QTest::newRow("section in other case") << kMixed << "ANA"
                                           << "Yazan"
                                           << "Emniyet";
    // Key names are compared without regard to case, and so are section names in the row above.
    QTest::newRow("key in other case") << kMixed << "Ana"
                                       << "yAZAN"
                                       << "Emniyet";
    // The line is "  Top = 100  ": spaces go on both sides of the key and on both sides of the
    // value.
    QTest::newRow("spaces around key and value") << kMixed << "Ana"
                                                 << "Top"
                                                 << "100";
    // Outer spaces are trimmed first and the quotes come off afterwards. In the other order the
    // two spaces inside the quotes would be lost. Byte 0xFE is ş.
    QTest::newRow("quotes removed, inner spaces kept") << kMixed << "Ana"
                                                       << "Caption"
                                                       << "  Aranan Kişiler  ";
    QTest::newRow("comment is no key") << kMixed << "Ana"
                                       << "Height"
                                       << "<def>";
    // The whole text of the line is asked for as a key, and a line without an equals sign still
    // does not count as a key with an empty value.
    QTest::newRow("line without equals is no key") << kMixed << "Ana"
                                                   << "bu satirda esittir yok"
                                                   << "<def>";
    // The line "Bos=" exists, so the result is an empty string. The default is for missing keys,
    // not for empty values.
    QTest::newRow("empty value is not the default") << kMixed << "Ana"
                                                    << "Bos"
                                                    << "";
    // "Esit=a=b" is split at its first equals sign only: key Esit, value a=b.
    QTest::newRow("value after the first equals") << kMixed << "Ana"
                                                  << "Esit"
                                                  << "a=b";
    QTest::newRow("other section") << kMixed << "Diger"
                                   << "Top"
                                   << "7";
    // An empty section name does not stand for the lines above the first header, so "Sahipsiz=1"
    // cannot be reached.
    QTest::newRow("key before any section") << kMixed << ""
                                            << "Sahipsiz"
                                            << "<def>";
    // kMixed has [Ana] and further down [ana], which count as the same name. Left=9 stands only in
    // the second one, and the search does not go on to it: sections of equal name are not merged.
    QTest::newRow("only the first section of a name") << kMixed << "Ana"
                                                      << "Left"
                                                      << "<def>";
    // k and K are the same key, and the first line wins.
    QTest::newRow("first of two keys") << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "A"
                                       << "k"
                                       << "1";
    QTest::newRow("LF line ends") << QByteArray("[A]\nk=1\nj=2\n") << "A"
                                  << "j"
                                  << "2";
    QTest::newRow("no line break at the end") << QByteArray("[A]\r\nk=1") << "A"
                                              << "k"
                                              << "1";
    QTest::newRow("tabs trimmed") << QByteArray("[A]\r\n\tk\t=\tv w\t\r\n") << "A"
                                  << "k"
                                  << "v w";
    QTest::newRow("header with spaces") << QByteArray("  [ A ]  \r\nk=1\r\n") << "A"
                                        << "k"
                                        << "1";
    // Without the closing bracket the line opens no section, so k=1 below it belongs to none.
    QTest::newRow("unclosed header is no section") << QByteArray("[A\r\nk=1\r\n") << "A"
                                                   << "k"
                                                   << "<def>";
    // Quotes are removed only as a pair, one at each end. A single one is part of the value.
    QTest::newRow("one quote kept") << QByteArray("[A]\r\nk=\"abc\r\n") << "A"
                                    << "k"
                                    << "\"abc";
    QTest::newRow("single quotes kept") << QByteArray("[A]\r\nk='abc'\r\n") << "A"
                                        << "k"
                                        << "'abc'";
    // Here one character is both the first and the last of the value. A test of the two ends alone
    // would take it for a pair, so the value must be at least two characters long before quotes
    // are removed.
    QTest::newRow("lone quote kept") << QByteArray("[A]\r\nk=\"\r\n") << "A"
                                     << "k"
                                     << "\"";
    QTest::newRow("empty quotes") << QByteArray("[A]\r\nk=\"\"\r\n") << "A"
                                  << "k"
                                  << "";
    // Byte 0xA0 is the no-break space. QString::trimmed() would strip it as white space, so the
    // trimming here has to be narrower than that.
    QTest::newRow("no-break space kept") << QByteArray("[A]\r\nk=\xA0x\xA0\r\n") << "A"
                                         << "k"
                                         << "\u00A0x\u00A0";
    QTest::newRow("cp1254 value") << QByteArray("[A]\r\nk=Tovek2002 \xDD\xFE\r\n") << "A"
                                  << "k"
                                  << "Tovek2002 İş";
    // Ş and ş, Ç and ç match across case; İ and ı are asked for just as the file has them. In the
    // literal, E after \xDE is written \x45 and a after \xE7 is written \x61, because a hex escape
    // would otherwise swallow the following hex digit.
    QTest::newRow("Turkish section and key in other case")
        << QByteArray("[\xDE\x45H\xDDR]\r\n\xE7\x61l\xFD\xFEma=1\r\n") << "şehİr"
        << "ÇALıŞMA"
        << "1";
    // Code page 1254 gives byte 0x81 no character, so the reader shows U+FFFD in its place and
    // keeps the text around it.
    QTest::newRow("undefined byte") << QByteArray("[A]\r\nk=a\x81z\r\n") << "A"
                                    << "k"
                                    << "a\uFFFDz";
    QTest::newRow("empty file") << QByteArray() << "A"
                                << "k"
                                << "<def>";
}

// The default "<def>" occurs in none of the files, so it cannot be mistaken for a value that was
// really found.
void TestIniFile::readString() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(iniPath(), file);
    QCOMPARE(IniFile(iniPath()).readString(section, key, "<def>"), expected);
}

// A value read back has at most 2047 characters. 2047 comes back whole, 2048 loses its last
// character, and 5000 is cut to the first 2047.
void TestIniFile::valueCut_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("short") << 10 << 10;
    QTest::newRow("2046") << 2046 << 2046;
    QTest::newRow("2047") << 2047 << 2047;
    QTest::newRow("2048") << 2048 << 2047;
    QTest::newRow("5000") << 5000 << 2047;
}

void TestIniFile::valueCut() {
    QFETCH(int, length);
    QFETCH(int, expected);
    QString caption;
    // The pattern has 13 characters, hence i % 13. İ and ş are in it so that the text is not plain
    // ASCII, and it has no spaces or quotes that reading would strip, which would blur the count.
    for (int i = 0; i < length; ++i) caption += QChar(u"Tovek2002-İş-"[i % 13]);
    IniFile ini(iniPath());
    ini.writeString("Ana", "Caption", caption);
    // Only what comes back is compared, so the test does not fix whether the cut happens on
    // writing or on reading.
    QCOMPARE(ini.readString("Ana", "Caption", ""), caption.left(expected));
}

// Rows that expect def are texts that do not count as an integer as a whole. There is no partial
// result: "12abc" gives the default, not 12.
void TestIniFile::readInteger_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    // Has to equal the -77 that readInteger() passes as its default. No row holds this number as
    // its text, so a default cannot pass for a parsed value.
    const int def = -77;
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("plus sign") << "+42" << 42;
    QTest::newRow("minus sign") << "-42" << -42;
    QTest::newRow("spaces around") << "  12  " << 12;
    QTest::newRow("quoted") << "\"15\"" << 15;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, and the minus would be
    // applied only after the literal.
    QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1);
    // Hex is known by the prefix 0x, 0X or $, so 0x300 is 3 * 256 = 768. Without a prefix, hex
    // digits are refused, as in the row "1F".
    QTest::newRow("hex 0x") << "0x300" << 768;
    QTest::newRow("hex 0X") << "0X300" << 768;
    QTest::newRow("hex dollar") << "$1F" << 31;
    QTest::newRow("hex small letters") << "$ff" << 255;
    QTest::newRow("hex max") << "0x7FFFFFFF" << 2147483647;
    QTest::newRow("overflow") << "2147483648" << def;
    QTest::newRow("negative overflow") << "-2147483649" << def;
    QTest::newRow("many digits") << "99999999999999999999999" << def;
    // One more than the largest int. The bits would fit in 32, but the value is not wrapped round
    // to a negative number; $FFFFFFFF likewise does not become -1.
    QTest::newRow("hex overflow") << "0x80000000" << def;
    QTest::newRow("hex all ones") << "$FFFFFFFF" << def;
    QTest::newRow("letters") << "abc" << def;
    QTest::newRow("trailing letters") << "12abc" << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("sign only") << "-" << def;
    QTest::newRow("0x only") << "0x" << def;
    QTest::newRow("dollar only") << "$" << def;
    QTest::newRow("space inside") << "1 2" << def;
    QTest::newRow("space after sign") << "- 1" << def;
    QTest::newRow("two signs") << "+-1" << def;
    // A sign is accepted for decimal numbers only.
    QTest::newRow("signed hex") << "-0x10" << def;
    QTest::newRow("hex digit in decimal") << "1F" << def;
    QTest::newRow("bad hex digit") << "0x1G" << def;
    QTest::newRow("decimal point") << "1.5" << def;
    // Number formats of a locale play no part: neither a decimal point nor a grouping point is
    // accepted.
    QTest::newRow("thousands separator") << "1.000" << def;
    // Code page 1254 has this character as byte 0xB2, so it reaches the number reader intact and
    // is not turned into a question mark on the way. Only the plain digits count.
    QTest::newRow("superscript digit") << "\u00B2" << def;
}

// The text goes through writeString() and the file, so trimming and quote removal happen before
// the number is read. That is why "  12  " and "\"15\"" are valid rows.
void TestIniFile::readInteger() {
    QFETCH(QString, value);
    QFETCH(int, expected);
    IniFile ini(iniPath());
    ini.writeString("Ana", "Top", value);
    QCOMPARE(ini.readInteger("Ana", "Top", -77), expected);
    QCOMPARE(ini.readInteger("ANA", "TOP", -77), expected);
}

void TestIniFile::unreadableGivesDefaults_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("no read permission") << "mode";
}

void TestIniFile::unreadableGivesDefaults() {
    QFETCH(QString, kind);
    if (kind == "folder") {
        // A folder with the name of the file: the path exists, but there is no text to read from
        // it.
        QVERIFY(QDir().mkpath(iniPath()));
    } else {
        // Permission bits do not stop root from reading, so the row would find Top=5 and fail for
        // the wrong reason.
        if (geteuid() == 0) QSKIP("root reads every file");
        writeBytes(iniPath(), "[Ana]\r\nTop=5\r\n");
        // Only the write bit stays. The file still holds a good Top=5, so getting 3 back shows
        // that it was not read.
        QVERIFY(QFile::setPermissions(iniPath(), QFileDevice::WriteOwner));
    }
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("Ana", "Top", "def"), QStringLiteral("def"));
    QCOMPARE(ini.readInteger("Ana", "Top", 3), 3);
}

// What is not a regular file of a sane size is neither waited for nor read: reading gives the
// defaults at once, problem() names the file and the reason, a write refuses it and leaves it.
void TestIniFile::onlyRegularFilesWithinTheLimit_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Opening a FIFO for reading normally blocks until a writer appears. A reader that did not
    // look at the type in time would hang the test rather than fail it.
    QTest::newRow("a FIFO") << "fifo"
                            << "it is not a regular file";
    // /dev/zero reports no useful size and never ends, so a size check alone would not catch it.
    // The link is judged by what it points to.
    QTest::newRow("a link to an endless device") << "zero"
                                                 << "it is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "it is not a regular file";
    // 1048576 is 1024 * 1024 and stands here as text, so a change of IniFile::kMaxFileSize breaks
    // this row until the number is changed too.
    QTest::newRow("a file over the limit") << "large"
                                           << "it is larger than 1048576 bytes";
}

void TestIniFile::onlyRegularFilesWithinTheLimit() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The head takes 14 bytes, so the file is 14 bytes over the limit. Since it begins with a good
    // Top=5, reading only the first part of it would return 5 and be noticed.
    const QByteArray large = "[Ana]\r\nTop=5\r\n" + QByteArray(IniFile::kMaxFileSize, ';');
    // mkfifo() is a system call and takes the path as bytes in the file system's encoding, hence
    // encodeName().
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(iniPath()).constData(), 0600), 0);
    if (kind == "zero") QVERIFY(QFile::link("/dev/zero", iniPath()));
    if (kind == "folder") QVERIFY(QDir().mkpath(iniPath()));
    if (kind == "large") writeBytes(iniPath(), large);
    IniFile ini(iniPath());
    QCOMPARE(ini.readString("Ana", "Top", "def"), QStringLiteral("def"));
    QCOMPARE(ini.readInteger("Ana", "Top", 3), 3);
    // The arg() call with two arguments fills both places in one pass, so a percent sign in the
    // path would not be taken for a place marker.
    const QString expected = QString("Cannot read the file '%1': %2").arg(iniPath(), reason);
    // problem() is asked after the reads, which themselves only return defaults and do not throw.
    // It is how a caller can tell a refused file from a missing key.
    QCOMPARE(ini.problem(), expected);
    try {
        ini.writeString("Ana", "Top", "7");
        // Reached only when no exception came. QFAIL returns from the function, so the checks
        // below are then skipped.
        QFAIL("the write went through");
    } catch (const EIniFileError& e) {
        QCOMPARE(e.message(), QString("Cannot write the file '%1': %2").arg(iniPath(), reason));
    }
    if (kind == "large") QCOMPARE(readBytes(iniPath()), large);
    // For the link, this shows that the refused write did not put a regular file in its place. The
    // other kinds were never links and must give false.
    QCOMPARE(QFileInfo(iniPath()).isSymLink(), kind == "zero");
}

// A file that people edit by hand is read in the encoding it was written in: UTF-8 when it is
// valid UTF-8, else code page 1254; a write keeps the file's encoding.
void TestIniFile::utf8WhenValid_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no file
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");  // the file after Yeni=Çağ is written
    // C5 9E is Ş, C3 87 is Ç and C4 9F is ğ. The literals are split after \x9E and \x87 because
    // the letter a that follows is a hex digit and would be drawn into the escape.
    QTest::newRow("UTF-8") << QByteArray(
                                  "[Ana]\r\nYol=/veri/\xC5\x9E"
                                  "ahin\r\n")
                           << "/veri/Şahin"
                           << QByteArray(
                                  "[Ana]\r\nYol=/veri/\xC5\x9E"
                                  "ahin\r\nYeni=\xC3\x87"
                                  "a\xC4\x9F\r\n");
    // Byte 0xDE would begin a two-byte UTF-8 sequence and needs a byte from 0x80 to 0xBF after it.
    // Here a, 0x61, follows, so the file is not valid UTF-8 and is read as 1254, where 0xDE is Ş.
    // The new line is then written in 1254 too: 0xC7 and 0xF0.
    QTest::newRow("code page 1254") << QByteArray(
                                           "[Ana]\r\nYol=/veri/\xDE"
                                           "ahin\r\n")
                                    << "/veri/Şahin"
                                    << QByteArray(
                                           "[Ana]\r\nYol=/veri/\xDE"
                                           "ahin\r\nYeni=\xC7"
                                           "a\xF0\r\n");
    // With no file there is no encoding to keep, and this mode chooses UTF-8. Reading Yol first
    // gives the empty default.
    QTest::newRow("no file: written as UTF-8") << QByteArray() << ""
                                               << QByteArray(
                                                      "[Ana]\r\nYeni=\xC3\x87"
                                                      "a\xC4\x9F\r\n");
}

void TestIniFile::utf8WhenValid() {
    QFETCH(QByteArray, file);
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    if (!file.isEmpty()) writeBytes(iniPath(), file);
    IniFile ini(iniPath(), IniFile::Encoding::Utf8WhenValid);
    QCOMPARE(ini.readString("Ana", "Yol", ""), value);
    ini.writeString("Ana", "Yeni", "Çağ");
    QCOMPARE(readBytes(iniPath()), written);
    QCOMPARE(ini.readString("Ana", "Yeni", ""), "Çağ");
    // The profile files of the program stay in code page 1254.
    if (file.isEmpty()) {
        // The UTF-8 file from above has to go first, so that the next write again starts from
        // nothing and shows the choice made without the Encoding argument.
        QFile::remove(iniPath());
        IniFile(iniPath()).writeString("Ana", "Yeni", "Çağ");
        QCOMPARE(readBytes(iniPath()), QByteArray("[Ana]\r\nYeni=\xC7"
                                                  "a\xF0\r\n"));
    }
}

// Three writes fix the layout. The first section has no blank line above it, a later new section
// is set off by one, and a new key goes below the last filled line of its own section, not at the
// end of the file.
void TestIniFile::writeCreatesFile() {
    IniFile ini(iniPath());
    ini.writeString("Ana", "Yazan", "Emniyet");
    QCOMPARE(readBytes(iniPath()), QByteArray("[Ana]\r\nYazan=Emniyet\r\n"));
    ini.writeString("Diger", "Top", "1");
    QCOMPARE(readBytes(iniPath()),
             QByteArray("[Ana]\r\nYazan=Emniyet\r\n\r\n[Diger]\r\nTop=1\r\n"));
    ini.writeString("Ana", "Left", "2");
    QCOMPARE(readBytes(iniPath()),
             QByteArray("[Ana]\r\nYazan=Emniyet\r\nLeft=2\r\n\r\n[Diger]\r\nTop=1\r\n"));
}

// New keys are appended to their section in the order of the calls. A key that is already there is
// changed where it stands, so its place depends on the first write only.
void TestIniFile::writeOrderIsKept() {
    IniFile ini(iniPath());
    ini.writeString("Tovek2002", "Yazan", "Emniyet Müdürlüğü");
    ini.writeInteger("Tovek2002", "Top", 10);
    ini.writeInteger("Tovek2002", "Left", 20);
    ini.writeInteger("Tovek2002", "Width", 800);
    ini.writeInteger("Tovek2002", "Height", 600);
    ini.writeString("Tovek2002", "Caption", "Tovek2002 İş");
    ini.writeInteger("Tovek2002", "Active", 1);
    ini.writeInteger("Tovek2002", "InitMax", 0);
    // In the literals d is written \x64, because \xFCd would be read as one escape. FC is ü, F0 is
    // ğ, DD is İ and FE is ş.
    QCOMPARE(readBytes(iniPath()), QByteArray("[Tovek2002]\r\n"
                                              "Yazan=Emniyet M\xFC\x64\xFCrl\xFC\xF0\xFC\r\n"
                                              "Top=10\r\n"
                                              "Left=20\r\n"
                                              "Width=800\r\n"
                                              "Height=600\r\n"
                                              "Caption=Tovek2002 \xDD\xFE\r\n"
                                              "Active=1\r\n"
                                              "InitMax=0\r\n"));
    // Writing them again in another order moves nothing.
    ini.writeInteger("Tovek2002", "InitMax", 1);
    ini.writeInteger("Tovek2002", "Top", 11);
    QCOMPARE(readBytes(iniPath()), QByteArray("[Tovek2002]\r\n"
                                              "Yazan=Emniyet M\xFC\x64\xFCrl\xFC\xF0\xFC\r\n"
                                              "Top=11\r\n"
                                              "Left=20\r\n"
                                              "Width=800\r\n"
                                              "Height=600\r\n"
                                              "Caption=Tovek2002 \xDD\xFE\r\n"
                                              "Active=1\r\n"
                                              "InitMax=1\r\n"));
}

void TestIniFile::writeIntoExisting_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // replace() changes mixed itself and returns it, so mixed is set back to kMixed before the
    // following rows use it. Without that, the changes of earlier rows would pile up in the
    // expected bytes.
    QByteArray mixed = kMixed;
    QTest::newRow("replace keeps every other line")
        << kMixed << "Ana"
        << "Yazan"
        << "Polis" << mixed.replace("Yazan=Emniyet", "Yazan=Polis");
    mixed = kMixed;
    // The changed line is rebuilt as key=value without the old spaces. It keeps the file's
    // spelling Top although top was asked for; the spaced or commented lines around it are not
    // tidied.
    QTest::newRow("replace drops the spaces of that line only")
        << kMixed << "ANA"
        << "top"
        << "5" << mixed.replace("  Top = 100  ", "Top=5");
    mixed = kMixed;
    // The blank line before [Diger] stays between the sections: the key is inserted after the last
    // line that is not blank.
    QTest::newRow("new key goes before the blank line")
        << kMixed << "Ana"
        << "Width"
        << "800" << mixed.replace("Esit=a=b\r\n\r\n", "Esit=a=b\r\nWidth=800\r\n\r\n");
    mixed = kMixed;
    // "; Height=5" is not taken for the key, so a new line is added and the comment stays.
    QTest::newRow("commented key is not replaced")
        << kMixed << "Ana"
        << "Height"
        << "1" << mixed.replace("Esit=a=b\r\n", "Esit=a=b\r\nHeight=1\r\n");
    mixed = kMixed;
    // Writing picks the same section as reading does, the first of that name. Left=9 in the later
    // [ana] is neither changed nor seen as the existing key; otherwise the value written could not
    // be read back.
    QTest::newRow("only the first section of a name")
        << kMixed << "ana"
        << "Left"
        << "1" << mixed.replace("Esit=a=b\r\n", "Esit=a=b\r\nLeft=1\r\n");
    QTest::newRow("key before any section is left alone")
        << kMixed << "Yeni"
        << "Sahipsiz"
        << "2" << kMixed + "\r\n[Yeni]\r\nSahipsiz=2\r\n";
    // kMixed is const and replace() works in place, so a copy is changed. [Diger] is followed
    // directly by the next header, with no blank line, and the key has to go in before that
    // header.
    QTest::newRow("key in the other section")
        << kMixed << "Diger"
        << "Height"
        << "600" << QByteArray(kMixed).replace("Top=7\r\n", "Top=7\r\nHeight=600\r\n");
    // K=2 matches the spelling asked for exactly, but the first line that matches without regard
    // to case is changed. Reading also takes the first one, so both see the same line.
    QTest::newRow("first of two keys") << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "A"
                                       << "K"
                                       << "3" << QByteArray("[A]\r\nk=3\r\nK=2\r\n");
    QTest::newRow("empty value") << QByteArray("[A]\r\nk=1\r\n") << "A"
                                 << "k"
                                 << "" << QByteArray("[A]\r\nk=\r\n");
    QTest::newRow("empty file") << QByteArray() << "A"
                                << "k"
                                << "1" << QByteArray("[A]\r\nk=1\r\n");
    // The file already ends in blank lines, so no further one is added before the new header.
    QTest::newRow("new section after trailing blank lines")
        << QByteArray("[A]\r\nk=1\r\n\r\n\r\n") << "B"
        << "j"
        << "2" << QByteArray("[A]\r\nk=1\r\n\r\n\r\n[B]\r\nj=2\r\n");
    QTest::newRow("new key in the last section before its blank lines")
        << QByteArray("[A]\r\nk=1\r\n\r\n") << "a"
        << "j"
        << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n\r\n");
    // With no key in the section, the new line goes right below the header.
    QTest::newRow("empty section") << QByteArray("[A]\r\n[B]\r\n") << "A"
                                   << "k"
                                   << "1" << QByteArray("[A]\r\nk=1\r\n[B]\r\n");
    // Line ends are written as CRLF throughout, also for the lines that were not changed.
    QTest::newRow("LF file comes back with CRLF") << QByteArray("[A]\nk=1\n;not\n") << "A"
                                                  << "k"
                                                  << "2" << QByteArray("[A]\r\nk=2\r\n;not\r\n");
    // The last line gets its missing line break first; without it the new key would run on behind
    // k=1.
    QTest::newRow("no line break at the end") << QByteArray("[A]\r\nk=1") << "A"
                                              << "j"
                                              << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    // Some of these bytes have no character in code page 1254. Lines that are not changed must go
    // back as the bytes they were: decoding and encoding them again would not return 0x81, which
    // reads as U+FFFD.
    QTest::newRow("bytes that are no cp1254 text kept")
        << QByteArray("[A]\r\n\x81\x8D\x90 \xFF\r\nx=\x9D\x9E\r\n") << "A"
        << "k"
        << "1" << QByteArray("[A]\r\n\x81\x8D\x90 \xFF\r\nx=\x9D\x9E\r\nk=1\r\n");
    // Only a line feed, with or without a carriage return before it, ends a line. A carriage
    // return elsewhere is content.
    QTest::newRow("carriage return inside a line kept")
        << QByteArray("[A]\r\na\rb\r\n") << "A"
        << "k"
        << "1" << QByteArray("[A]\r\na\rb\r\nk=1\r\n");
    QTest::newRow("file spelling of the key kept")
        << QByteArray("[a]\r\n\xDE\x65hir=Ankara\r\n") << "A"
        << "şEHIR"
        << "İzmir" << QByteArray("[a]\r\n\xDE\x65hir=\xDDzmir\r\n");
    QTest::newRow("new Turkish section and key")
        << QByteArray() << "Şube"
        << "Müdür"
        << "Ağça" << QByteArray("[\xDEube]\r\nM\xFC\x64\xFCr=A\xF0\xE7\x61\r\n");
}

void TestIniFile::writeIntoExisting() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    writeBytes(iniPath(), before);
    IniFile ini(iniPath());
    ini.writeString(section, key, value);
    QCOMPARE(readBytes(iniPath()), after);
    // Reading back has to find the line just written. This works as a plain comparison because
    // none of the values has outer spaces or quotes, which reading would remove.
    QCOMPARE(ini.readString(section, key, "<def>"), value);
}

void TestIniFile::writeThenRead_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");
    QTest::newRow("Turkish") << "Aranan Kişiler — İş"
                             << "Aranan Kişiler — İş";
    // A character that code page 1254 lacks is written as a question mark, one for each, and the
    // change is final once it is in the file.
    QTest::newRow("outside the code page") << "日本 İş α"
                                           << "?? İş ?";
    // The emoji takes two UTF-16 units in a QString but is one character, so it becomes one
    // question mark and not two.
    QTest::newRow("surrogate pair") << "a\U0001F600b"
                                    << "a?b";
    // writeString() adds no quotes to protect outer spaces, so trimming takes them on the next
    // read. The row below loses its own quotes in the same way.
    QTest::newRow("outer spaces are lost") << "  x  "
                                           << "x";
    QTest::newRow("quotes are lost") << "\"x\""
                                     << "x";
    QTest::newRow("equals signs") << "=a=b="
                                  << "=a=b=";
    // A semicolon marks a comment only at the start of a line. Here it comes after "Caption=", as
    // do the brackets in the next row, which therefore open no section.
    QTest::newRow("semicolon") << ";x"
                               << ";x";
    QTest::newRow("brackets") << "[x]"
                              << "[x]";
}

// The second write has to find its way through a file that already holds the odd value. If that
// value had been taken for a header or a comment, Sonra or Caption would not come back.
void TestIniFile::writeThenRead() {
    QFETCH(QString, value);
    QFETCH(QString, read);
    IniFile ini(iniPath());
    ini.writeString("Ana", "Caption", value);
    ini.writeString("Ana", "Sonra", "1");
    QCOMPARE(ini.readString("Ana", "Caption", "<def>"), read);
    QCOMPARE(ini.readString("Ana", "Sonra", "<def>"), QStringLiteral("1"));
}

// Whole content first, then single bytes. In UTF-8 İ would be C4 B0 and ş would be C5 9F, so the
// absence of C4 and C5 rules that encoding out.
void TestIniFile::turkishBytesOnDisk() {
    IniFile ini(iniPath());
    ini.writeString("Ana", "Caption", "Tovek2002 İş");
    const QByteArray data = readBytes(iniPath());
    QCOMPARE(data, QByteArray("[Ana]\r\nCaption=Tovek2002 \xDD\xFE\r\n"));
    QVERIFY(data.contains(char(0xDD)));
    QVERIFY(data.contains(char(0xFE)));
    QVERIFY(!data.contains(char(0xC4)));  // no UTF-8 lead byte of İ
    QVERIFY(!data.contains(char(0xC5)));  // no UTF-8 lead byte of ş
}

void TestIniFile::writeInteger_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("zero") << 0 << QByteArray("Top=0");
    QTest::newRow("positive") << 768 << QByteArray("Top=768");
    QTest::newRow("negative") << -5 << QByteArray("Top=-5");
    QTest::newRow("int max") << 2147483647 << QByteArray("Top=2147483647");
    QTest::newRow("int min") << int(-2147483647 - 1) << QByteArray("Top=-2147483648");
}

void TestIniFile::writeInteger() {
    QFETCH(int, value);
    QFETCH(QByteArray, line);
    IniFile ini(iniPath());
    ini.writeInteger("Ana", "Top", value);
    QCOMPARE(readBytes(iniPath()), "[Ana]\r\n" + line + "\r\n");
    // The default 1 is not among the rows' values, so a number that could not be read back does
    // not go unnoticed.
    QCOMPARE(ini.readInteger("Ana", "Top", 1), value);
}

// Five separate writes go to the same file. The listing includes hidden names, so a leftover whose
// name begins with a dot would show up as well.
void TestIniFile::noTemporaryFileLeft() {
    IniFile ini(iniPath());
    for (int i = 0; i < 5; ++i) ini.writeInteger("Ana", QStringLiteral("K%1").arg(i), i);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Tovek2002.INI"});
}

// A writer killed in the middle leaves its temporary file; the next write removes it, and only
// it: the user's own files beside the settings file stay, whatever their names.
void TestIniFile::leftTemporaryRemovedOtherFilesKept() {
    // These names come close to that of a temporary file but differ in one point: four or seven
    // characters after ".tmp-" instead of six, another ending, or another file's name in front.
    // Matching by the beginning of the name alone would delete some of them.
    const QStringList kept = {"Tovek2002.INI.backup", "Tovek2002.INI.tmp-eski", "Tovek2002.INI~",
                              "Tovek2002.INI.tmp-abc1234", "Diger.INI.tmp-abc123"};
    for (const QString& name : kept) writeBytes(m_dir->filePath(name), "[Form]\r\nTop=1\r\n");
    // The name that must go: the settings file's own name, ".tmp-" and six letters or digits. The
    // content breaks off in the middle of a key, as after an interrupted write.
    writeBytes(m_dir->filePath("Tovek2002.INI.tmp-Ab12cD"), "[Form]\r\nTo");
    IniFile(iniPath()).writeInteger("Form", "Top", 5);
    QStringList expected = kept;
    expected << "Tovek2002.INI";
    // The folder is listed by name, so the expected list has to be sorted as well before the two
    // are compared.
    expected.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    // The result is a new file with just this key; nothing is taken over from the half-written
    // leftover.
    QCOMPARE(readBytes(iniPath()), QByteArray("[Form]\r\nTop=5\r\n"));
}

void TestIniFile::writeKeepsPermissions() {
    writeBytes(iniPath(), "[Form]\r\n");
    // 0x6040 in Qt's permission bits. The read bit of the group is the telling one: if a write
    // replaced the file by a new one with owner-only rights, that bit would be gone.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(iniPath(), permissions));
    IniFile(iniPath()).writeInteger("Form", "Top", 5);
    // The owner, group and others bits; the "user" bits say what this process may do.
    QCOMPARE(QFile::permissions(iniPath()) & 0x7077, permissions & 0x7077);
}

void TestIniFile::garbageFile_data() {
    QTest::addColumn<QByteArray>("garbage");
    QByteArray binary;
    // 131 is odd, so 256 steps in a row give each byte value once, and 4096 steps go round 16
    // times. NUL, brackets, equals signs and both line-end bytes are therefore included, and the
    // same bytes come on each run.
    for (int i = 0; i < 4096; ++i) binary.append(char((i * 131 + 7) % 256));
    QTest::newRow("binary with NUL and line breaks") << binary;
    // Long, but with room left below the size limit for the lines the test writes.
    QTest::newRow("very long line") << QByteArray(1000 * 1000, 'x');
    QTest::newRow("very long key line") << "[Ana]\r\nTop=" + QByteArray(1000 * 1000, '9') + "\r\n";
    QTest::newRow("odd headers") << QByteArray("[\r\n]\r\n[]\r\n[[Ana]]\r\n=\r\n==\r\n=x\r\n");
    // The third line is a lone carriage return: of "\r\r\n" only the last two bytes are the line
    // end, and the first must survive.
    QTest::newRow("only line breaks") << QByteArray("\n\r\n\r\r\n\n");
}

void TestIniFile::garbageFile() {
    QFETCH(QByteArray, garbage);
    writeBytes(iniPath(), garbage);
    IniFile ini(iniPath());
    // The results of these two reads are not looked at. They only have to come back without a
    // crash or an exception.
    ini.readString("Ana", "Top", "");
    ini.readInteger("Ana", "Top", 0);
    ini.writeString("Yeni", "Top", "5");
    QCOMPARE(ini.readString("Yeni", "Top", ""), QStringLiteral("5"));
    // What was there comes back line by line, now with CRLF.
    const QByteArray after = readBytes(iniPath());
    QByteArray expected = garbage;
    // All line ends become LF first and then CRLF. Replacing LF directly would turn an existing
    // CRLF into CR CR LF.
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    if (!expected.isEmpty() && !expected.endsWith("\r\n")) expected += "\r\n";
    // Beginning and end are checked apart, which leaves open whether a blank line stands before
    // the new section.
    QVERIFY(after.startsWith(expected));
    QVERIFY(after.endsWith("[Yeni]\r\nTop=5\r\n"));
}

void TestIniFile::unwritable_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("parent is a file") << "parent file";
    // The folder is still writable, so replacing the file by renaming another over it would
    // succeed. The refusal has to come from the rights of the file itself.
    QTest::newRow("read-only file") << "read-only file";
    // The opposite case: the file may be written, but no new file can be created beside it.
    QTest::newRow("read-only folder") << "read-only folder";
}

void TestIniFile::unwritable() {
    QFETCH(QString, kind);
    const QByteArray before = "[Ana]\r\nTop=1\r\n";
    QString path = iniPath();
    // Stays empty in the other rows, and the guard then does nothing. The guard holds it by
    // reference because the name is set later, and it runs on every return, including those inside
    // QVERIFY, QFAIL and QSKIP.
    QString readOnlyFolder;
    // Give the folder back, or the temporary folder could not be removed.
    const auto restore = qScopeGuard([&] {
        if (!readOnlyFolder.isEmpty())
            QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    });
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "missing") {
        path = m_dir->filePath("yok/Tovek2002.INI");
    } else if (kind == "parent file") {
        // A plain file stands where the path needs a folder, so the path cannot be opened or
        // created.
        writeBytes(m_dir->filePath("dosya"), before);
        path = m_dir->filePath("dosya/Tovek2002.INI");
    } else if (kind == "read-only file") {
        if (geteuid() == 0) QSKIP("root writes every file");
        writeBytes(path, before);
        // The rights are taken away only after the content is written; the other order would stop
        // the test's own writeBytes(). The read-only folder below is prepared in the same order.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else {
        if (geteuid() == 0) QSKIP("root writes into every folder");
        readOnlyFolder = m_dir->filePath("salt-okunur");
        QVERIFY(QDir().mkpath(readOnlyFolder));
        path = readOnlyFolder + "/Tovek2002.INI";
        writeBytes(path, before);
        QVERIFY(
            QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    // Built outside the try block: an unusable path must not make the constructor throw, only the
    // write.
    IniFile ini(path);
    QString message;
    try {
        ini.writeString("Ana", "Top", "2");
        QFAIL("the write went through");
    } catch (const EIniFileError& e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith("Cannot write the file '" + path + "': "), qPrintable(message));
    // Some reason has to follow the path. Its wording is left open, as it differs from row to row.
    QVERIFY2(message.size() > QString("Cannot write the file '" + path + "': ").size(),
             qPrintable(message));

    if (kind == "folder") {
        QVERIFY(QFileInfo(path).isDir());
    } else if (kind == "missing") {
        // A write does not create missing folders on the way to the file.
        QVERIFY(!QFileInfo::exists(m_dir->filePath("yok")));
    } else if (kind == "parent file") {
        QCOMPARE(readBytes(m_dir->filePath("dosya")), before);
    } else {
        QCOMPARE(readBytes(path), before);
        // The object can still be used after the failed write and gives the old value, not the 2
        // that was refused.
        QCOMPARE(ini.readInteger("Ana", "Top", 0), 1);
        // No temporary file was left behind.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Tovek2002.INI"});
    }
}

void TestIniFile::mainWindowSettings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArrayList>("kept");  // lines found again, in this order, after the write
    const QByteArray author = "Yazan=Tovek2002 Geli\xFEtirme Ekibi";
    QByteArray garbage;
    // The same byte pattern as in garbageFile_data(), but without CR and LF, so that it is one
    // single line and can be looked up as one in the kept list. 32 of the 4096 bytes drop out.
    for (int i = 0; i < 4096; ++i)
        if (const char c = char((i * 131 + 7) % 256); c != '\r' && c != '\n') garbage += c;
    // Left, top, width and height. These must equal the defaults that mainWindowSettings() passes
    // to readInteger().
    const QRect defaults(100, 10, 649, 410);
    // 900 * 1024 = 921600 bytes, which leaves room below 1048576 for the other lines and the keys
    // that are added.
    const QByteArray megabytes(900 << 10, 'u');  // nearly the size limit of the file
    QTest::newRow("garbage") << garbage + "\r\n"
                             << defaults << "Tovek2002"
                             << QByteArrayList{garbage, "[Form]", author};
    QTest::newRow("a line of most of a megabyte")
        << "[Diger]\r\nUzun=" + megabytes + "\r\n[Form]\r\nWidth=700\r\n"
        << QRect(100, 10, 700, 410) << "Tovek2002"
        << QByteArrayList{"[Diger]", "Uzun=" + megabytes, "[Form]", "Width=700"};
    // The long line is the last one of [Form] and has no line break. The author line is a new key
    // and must come after it on a line of its own.
    QTest::newRow("a line of most of a megabyte without end")
        << "[Form]\r\nCaption=Ba\xFEl\xFDk\r\nNot=" + megabytes << defaults << "Başlık"
        << QByteArrayList{"[Form]", "Caption=Ba\xFEl\xFDk", "Not=" + megabytes, author};
    // Top and Caption stand in [Diger] only, so they must not be used for the window, and the new
    // [Form] goes below them.
    QTest::newRow("no section [Form]")
        << QByteArray("[Diger]\r\nTop=5\r\nCaption=Yanl\xFD\xFE\r\n") << defaults << "Tovek2002"
        << QByteArrayList{"[Diger]", "Top=5", "Caption=Yanl\xFD\xFE", "[Form]", author};
    QTest::newRow("bytes outside code page 1254")
        << QByteArray("[Form]\r\nNot=\x81\x8D\x8E\x8F\x90\x9D\x9E\r\nLeft=50\r\n")
        << QRect(50, 10, 649, 410) << "Tovek2002"
        << QByteArrayList{"[Form]", "Not=\x81\x8D\x8E\x8F\x90\x9D\x9E", "Left=50"};
    // The length is given because a QByteArray made from the plain literal would stop at the first
    // NUL. The literal is split before 700, or \070 would be read as an octal escape. Caption ends
    // at the NUL and gives Ab, which is then written back without the rest; Width is empty and
    // gives 649.
    QTest::newRow("a NUL byte ends a value")
        << QByteArray(
               "[Form]\r\nCaption=Ab\0cd\r\nWidth=\0"
               "700\r\nHeight=300\r\n",
               47)
        << QRect(100, 10, 649, 300) << "Ab" << QByteArrayList{"[Form]", "Caption=Ab", "Height=300"};
}

// The main window's settings file as the program reads it at start and writes it at exit (the
// program's own run is tried in tst_badstartup): what the file does not hold well gives the
// defaults, and every line the program does not set comes back.
void TestIniFile::mainWindowSettings() {
    QFETCH(QByteArray, file);
    QFETCH(QRect, bounds);
    QFETCH(QString, title);
    QFETCH(QByteArrayList, kept);
    writeBytes(iniPath(), file);
    IniFile ini(iniPath());
    // All values are read before the first write, because the writes below put the same keys into
    // the file and would hide what it held at the start.
    const QRect read(ini.readInteger("Form", "Left", 100), ini.readInteger("Form", "Top", 10),
                     ini.readInteger("Form", "Width", 649), ini.readInteger("Form", "Height", 410));
    QCOMPARE(read, bounds);
    const QString caption = ini.readString("Form", "Caption", "Tovek2002");
    QCOMPARE(caption, title);
    // No row checks this value; it is only carried through to the write below.
    const int active = ini.readInteger("Form", "Active", 0);
    ini.writeString("Form", "Yazan", QStringLiteral("Tovek2002 Geliştirme Ekibi"));
    ini.writeInteger("Form", "Top", read.top());
    ini.writeInteger("Form", "Left", read.left());
    ini.writeInteger("Form", "Width", read.width());
    ini.writeInteger("Form", "Height", read.height());
    ini.writeString("Form", "Caption", caption);
    ini.writeInteger("Form", "Active", active);
    ini.writeString("Form", "InitMax", "0");
    // Splitting at the line feed leaves the carriage return on the lines, which is why the search
    // below adds one to the text it looks for. A line ended by a bare LF would not be found.
    const QByteArrayList lines = readBytes(iniPath()).split('\n');
    // Kept across the list and never set back, so an entry that stands above an earlier one in the
    // file counts as missing. This is what checks the order.
    qsizetype at = 0;
    for (const QByteArray& line : kept) {
        while (at < lines.size() && lines[at] != line + '\r') ++at;
        // The text is cut to 60 bytes, since some of the lines are most of a megabyte long.
        // fromLatin1() gives one character for any byte, so the garbage line can be shown too.
        QVERIFY2(at < lines.size(),
                 qPrintable("missing or out of order: " + QString::fromLatin1(line.left(60))));
    }
}

// Starts the tests without creating an application object; files, folders and text conversion here
// need no event loop.
QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

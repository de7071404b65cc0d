#include "CsvExport.h"

#include "CsvImport.h"
#include "EDatabaseError.h"
#include "FieldValue.h"
#include "TableFile.h"

#include <QUrl>

#include <sqlite3.h>

namespace csvexport {
namespace {

const QChar kReplacement(0xFFFD);

// Whether text, read back from a file, gives the stored value: the same kind and the same value.
// The engine reads text that is not valid UTF-8 with U+FFFD in place of the bytes at fault, so a
// text holding U+FFFD is taken for one of those unless replacementIsStored says otherwise.
bool readsBack(const FieldDef& def, const QVariant& stored, const QString& text,
               bool replacementIsStored) {
    if (!CsvImport::controlCharacterFault(text).isEmpty() ||
        (!replacementIsStored && text.contains(kReplacement)))
        return false;
    if (def.kind == FieldKind::String && def.size > 0 && CsvImport::characterCount(text) > def.size)
        return false;
    try {
        const QVariant back = fieldvalue::fromPortableText(def, text);
        if (back.isNull() || stored.isNull()) return back.isNull() == stored.isNull();
        if (def.kind == FieldKind::Float && stored.typeId() == QMetaType::LongLong)
            return back.toDouble() == stored.toDouble();  // a money column keeps whole numbers so
        return back.typeId() == stored.typeId() && back == stored;
    } catch (const EDatabaseError&) {
        return false;
    }
}

// Why a value that does not read back has no text in a file.
QString faultOf(const FieldDef& def, const QVariant& stored, const QString& text,
                bool replacementIsStored) {
    if (stored.typeId() == QMetaType::QByteArray)
        return QStringLiteral("the value is binary data (%1 bytes)")
            .arg(stored.toByteArray().size());
    if (!replacementIsStored && text.contains(kReplacement))
        return QStringLiteral("the text is not valid UTF-8");
    if (const QString control = CsvImport::controlCharacterFault(text); !control.isEmpty())
        return QStringLiteral("the text holds a control character (%1)")
            .arg(control.section(QLatin1Char(' '), 3, 3));
    switch (def.kind) {
        case FieldKind::String:
            if (def.size > 0 && CsvImport::characterCount(text) > def.size)
                return QStringLiteral(
                           "the text has %1 characters, more than the field's size of %2")
                    .arg(CsvImport::characterCount(text))
                    .arg(def.size);
            break;
        case FieldKind::Float:
            return QStringLiteral("'%1' is not a number the field can hold").arg(text.left(40));
        case FieldKind::Date:
            return QStringLiteral("'%1' is not a valid date").arg(text.left(40));
        default:
            break;
    }
    return QStringLiteral("'%1' does not read back as the stored value").arg(text.left(40));
}

// The nearest text that imports: unreadable and control characters as U+FFFD, a text cut to
// its field's size, a date without its time; a number or a date that cannot be read is left out.
QString replacementOf(const FieldDef& def, const QVariant& stored, const QString& text) {
    switch (def.kind) {
        case FieldKind::String:
        case FieldKind::Unknown: {
            QString t = text;
            for (qsizetype i = 0; i < t.size(); ++i) {
                if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate())
                    ++i;  // a character beyond 16 bits, kept
                else if (t[i].isSurrogate() ||
                         !CsvImport::controlCharacterFault(QString(t[i])).isEmpty())
                    t[i] = kReplacement;
            }
            return def.size > 0 ? fieldvalue::cutToSize(t, def.size) : t;
        }
        case FieldKind::Float: {
            bool ok = false;
            const double v = fieldvalue::toFloat(stored, &ok);
            const QString t = ok ? QString::number(v, 'g', 15) : QString();
            try {
                fieldvalue::fromPortableText(def, t);
                return t;
            } catch (const EDatabaseError&) {
                return {};
            }
        }
        case FieldKind::Date:
            return fieldvalue::fromDate(fieldvalue::toDate(stored)).toString();
        default:
            return {};
    }
}

// Whether a stored text is its own text in a file as import-csv reads it: not empty, within
// its field's size, without control, direction control or stand-in characters, or surrogates.
bool isPlainText(const FieldDef& def, const QString& text) {
    if (text.isEmpty() || (def.size > 0 && text.size() > def.size)) return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x2000 && u <= 0x206F) ||
            (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFEFF)
            return false;
    }
    return true;
}

// Whether a stored date is "YYYY-MM-DD", a valid day, the text it is read back from.
bool isPlainDate(const QString& text) {
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return false;
    int n[3] = {0, 0, 0};
    for (int i = 0, part = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9') return false;
        n[part] = n[part] * 10 + (u - '0');
    }
    return n[0] >= 1000 && QDate::isValid(n[0], n[1], n[2]);
}

// The values most records hold, whose text needs no reading back: plain texts and dates,
// record numbers in range. Sets text and returns true for one of them.
bool quickText(const FieldDef& def, const QVariant& stored, QString& text) {
    switch (stored.typeId()) {
        case QMetaType::QString:
            if ((def.kind == FieldKind::String && isPlainText(def, stored.toString())) ||
                (def.kind == FieldKind::Date && isPlainDate(stored.toString()))) {
                text = stored.toString();
                return true;
            }
            return false;
        case QMetaType::LongLong: {
            const qint64 v = stored.toLongLong();
            if (def.kind != FieldKind::AutoInc || v <= 0 || v > fieldvalue::kLargestRecordNumber)
                return false;
            text = QString::number(v);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

Text textOf(const FieldDef& def, const QVariant& stored, textencoding::Encoding encoding,
            bool replacementIsStored) {
    Text result;
    if (stored.isNull()) return result;
    if (quickText(def, stored, result.text) && (encoding == textencoding::Encoding::Utf8 ||
                                                textencoding::canEncode(result.text, encoding)))
        return result;
    result.text = fieldvalue::portableText(def, stored);
    if (!readsBack(def, stored, result.text, replacementIsStored)) {
        result.fault = faultOf(def, stored, result.text, replacementIsStored);
        result.text = replacementOf(def, stored, result.text);
    }
    if (!textencoding::canEncode(result.text, encoding)) {
        if (result.fault.isEmpty())
            result.fault = QStringLiteral("'%1' holds a character that %2 cannot encode")
                               .arg(result.text, encoding == textencoding::Encoding::Cp1254
                                                     ? QStringLiteral("code page 1254")
                                                     : QStringLiteral("UTF-8"));
        QString t;
        for (qsizetype i = 0; i < result.text.size(); ++i) {
            const qsizetype n =
                result.text[i].isHighSurrogate() && i + 1 < result.text.size() ? 2 : 1;
            const QString c = result.text.mid(i, n);
            t += textencoding::canEncode(c, encoding) ? c : QStringLiteral("?");
            i += n - 1;
        }
        result.text = t;
    }
    return result;
}

bool appendPlain(const FieldDef& def, std::string_view utf8, textencoding::Encoding encoding,
                 QByteArray& line) {
    if (def.kind == FieldKind::Date) {
        if (!isPlainDate(QLatin1String(utf8.data(), qsizetype(utf8.size())))) return false;
        line.append(utf8.data(), qsizetype(utf8.size()));
        return true;
    }
    if (def.kind != FieldKind::String || utf8.empty()) return false;
    // Letters of two bytes in UTF-8 (beyond the C1 controls), none in code page 1254: the
    // others take the long way.
    const bool twoByteLetters = encoding == textencoding::Encoding::Utf8;
    qsizetype characters = 0;
    bool quote = false;
    for (std::size_t i = 0; i < utf8.size(); ++i, ++characters) {
        const uchar b = uchar(utf8[i]);
        if (b >= 0x20 && b < 0x7F) {
            quote = quote || b == ',' || b == '"';
        } else if (twoByteLetters && b >= 0xC2 && b <= 0xDF && i + 1 < utf8.size() &&
                   (uchar(utf8[i + 1]) & 0xC0) == 0x80 &&
                   !(b == 0xC2 && uchar(utf8[i + 1]) < 0xA0)) {
            ++i;
        } else {
            return false;
        }
    }
    if (def.size > 0 && characters > def.size) return false;
    if (!quote) {
        line.append(utf8.data(), qsizetype(utf8.size()));
        return true;
    }
    line += '"';
    for (char c : utf8) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
    return true;
}

StoredBytes::~StoredBytes() {
    sqlite3_close_v2(m_db);
}

bool StoredBytes::holds(const QString& field, const QString& text) {
    const QByteArray sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ?1 LIMIT 1")
                               .arg(tablefile::sqlTableName(m_path), field)
                               .toUtf8();
    const QByteArray utf8 = text.toUtf8();
    // Read-only, and as the file stands where its folder cannot be written.
    const QByteArray uri = QUrl::fromLocalFile(m_path).toEncoded();
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        if (!m_db &&
            sqlite3_open_v2((uri + query).constData(), &m_db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(std::exchange(m_db, nullptr));
            continue;
        }
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(s);
            sqlite3_finalize(s);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc == SQLITE_ROW;
        }
        sqlite3_close_v2(std::exchange(m_db, nullptr));
    }
    return false;
}

}  // namespace csvexport

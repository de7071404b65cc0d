#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What pdfinfo and pdffonts (poppler) say of a PDF file: its number of pages, the size of its
// first page in points and the fonts it holds; pages -1 when the file is no PDF they can read.
struct PdfInfo {
    int pages = -1;
    QSizeF pageSize;
    QStringList fonts;  // PostScript names without a subset tag, once each, sorted

    static PdfInfo of(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        p.waitForFinished(60000);
        PdfInfo info;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return info;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
        if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
        const auto size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                .match(out);
        if (size.hasMatch())
            info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
        info.fonts = fontsOf(path);
        return info;
    }

    // The fonts pdffonts lists: the first column of its table, under the two heading lines.
    static QStringList fontsOf(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdffonts"), {path});
        p.waitForFinished(60000);
        QStringList fonts;
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        for (const QString& line : lines.mid(2)) {
            QString name = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            name.remove(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")));
            if (!name.isEmpty() && !fonts.contains(name)) fonts << name;
        }
        fonts.sort();
        return fonts;
    }

    // The text pdftotext reads from the file, laid out as on its pages.
    static QString textOf(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Whether the first page is A4 portrait (595.28 × 841.89 points; PDF writers round them).
    bool isA4() const {
        return qAbs(pageSize.width() - 595.276) < 0.5 && qAbs(pageSize.height() - 841.89) < 0.5;
    }
};

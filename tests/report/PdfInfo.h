#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

// What pdfinfo (poppler) says of a PDF file: its number of pages and the size of its first
// page in points; pages -1 when the file is no PDF it can read.
struct PdfInfo {
    int pages = -1;
    QSizeF pageSize;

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
        return info;
    }

    // Whether the first page is A4 portrait (595.28 × 841.89 points; PDF writers round them).
    bool isA4() const {
        return qAbs(pageSize.width() - 595.276) < 0.5 && qAbs(pageSize.height() - 841.89) < 0.5;
    }
};

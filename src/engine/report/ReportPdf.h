#pragma once

#include "PageDrawing.h"

#include <QString>

#include <functional>
#include <memory>

class ComposedDocument;
class QPdfWriter;
class ReportLayout;

// Reports as PDF files on the paper of the report (A4). A file is written whole or not at all;
// failures are Error naming the file.
namespace reportpdf {

// Sets writer up for pages of layout, titled with the report's title: no margins, 1200 dots per
// inch.
void setUp(QPdfWriter& writer, const ReportLayout& layout);

// A PDF file at path (PdfFile) as what a drawing draws on: written under another name beside
// it and put in its place when the drawing is complete, so that a drawing cancelled or failed
// leaves no file (an older file at path stays as it was).
std::unique_ptr<PageDrawing::Target> fileTarget(const QString& path);

// Writes the composed pages to path, replacing the file, through the painter back end and Qt's
// PDF writer: what the files of fileTarget() are drawn like, at a fraction of the speed.
void write(const ComposedDocument& document, const QString& path);

// Composes layout straight into path, keeping no pages; returns the number of pages. Walks
// the layout's dataset, calling progress, when given, with about how many records are composed
// every few hundred records; what it throws ends the composing and leaves no file.
int compose(const std::shared_ptr<const ReportLayout>& layout, const QString& path,
            const std::function<void(int records)>& progress = {});

}  // namespace reportpdf

// Report engine benchmarks on the register of a million generated records that bench_table
// makes (the same directory, $TOVEK_BENCH_DIR, default build/bench-data, and the same
// generator), plus a register of its first 100,000 records for the PDF figures.
//
//   preview/first_page    from opening the list's preview to its first page painted
//   preview/all_pages     from opening the preview to every page composed, in its slices;
//                         the preview's memory (resident, with the preview open) as a counter
//   pdf/compose_100k      the list of 100,000 records composed straight into a PDF file
//   pdf/save_100k         the same list's composed pages written to a PDF file (Save as PDF)
//   pdf/bare_100k         a bare QPainter loop drawing the same texts and lines into a PDF
//
// The figures are printed at the end beside their targets.
#include "BenchRegister.h"
#include "ComposedDocument.h"
#include "FieldValue.h"
#include "ListReport.h"
#include "PreviewWindow.h"
#include "ReportComposer.h"
#include "ReportLayout.h"
#include "ReportPdf.h"
#include "Table.h"
#include "TableDefs.h"
#include "TableFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

QString g_directory;
int g_records = 1000000;
constexpr int kPdfRecords = 100000;

// The best (lowest) time in ms of each figure, and other figures, for the summary.
std::map<std::string, double> g_figures;

void keep(const std::string& name, double value, bool lowest = true) {
    auto it = g_figures.find(name);
    if (it == g_figures.end() || (lowest ? value < it->second : value > it->second))
        g_figures[name] = value;
}

QString smallRegister() {
    return g_directory + QStringLiteral("/report-100k");
}

// Resident memory of the process in MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void previewFirstPage(benchmark::State& state) {
    auto table = benchregister::open(g_directory);
    ListReport report(*table);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        PreviewWindow preview(report);
        preview.show();
        preview.startComposing();
        while (preview.pageCount() == 0 && preview.errorText().isEmpty())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(preview.grab());  // the first page painted
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep("preview/first_page", ms);
        state.PauseTiming();
        preview.reject();
        state.ResumeTiming();
    }
}

void previewAllPages(benchmark::State& state) {
    auto table = benchregister::open(g_directory);
    ListReport report(*table);
    for (auto _ : state) {
        const double before = residentMb();
        QElapsedTimer clock;
        clock.start();
        PreviewWindow preview(report);
        preview.show();
        preview.startComposing();
        while (preview.composing()) QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        const double held = residentMb() - before;
        state.counters["pages"] = preview.pageCount();
        state.counters["preview_MB"] = held;
        state.counters["pages_MB"] = double(preview.document()->heapBytes()) / (1024.0 * 1024.0);
        keep("preview/all_pages", ms);
        keep("preview/memory_MB", held, false);
        keep("preview/pages_MB", state.counters["pages_MB"], false);
        keep("preview/page_count", preview.pageCount(), false);
        state.PauseTiming();
        preview.reject();
        state.ResumeTiming();
    }
}

void pdfCompose(benchmark::State& state) {
    auto table = benchregister::open(smallRegister());
    ListReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        state.counters["pages"] = report.exportPdf(path);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep("pdf/compose_100k", ms);
    }
}

// The list of the small register, composed once for the two PDF figures below.
std::unique_ptr<ComposedDocument> composedList() {
    static std::unique_ptr<Table> table = benchregister::open(smallRegister());
    static ListReport report(*table);
    const auto layout = report.prepare();
    auto document = std::make_unique<ComposedDocument>(layout);
    ReportComposer composer(layout, [&](ComposedPage&& p) { document->addPage(std::move(p)); });
    composer.run();
    return document;
}

void pdfSave(benchmark::State& state) {
    const auto document = composedList();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        reportpdf::write(*document, path);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep("pdf/save_100k", ms);
    }
    state.counters["pages"] = document->pageCount();
}

// What the bare loop draws: per page, texts at their baselines and lines, in device units.
struct BarePage {
    struct Text {
        int font;
        QPointF at;
        QString text;
    };
    std::vector<Text> texts;
    std::vector<std::pair<QLineF, double>> lines;  // line and pen width
};

void pdfBare(benchmark::State& state) {
    const auto document = composedList();
    const ReportLayout& layout = document->layout();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    const double scale = 1200 / 25.4;
    std::vector<BarePage> pages(std::size_t(document->pageCount()));
    for (int i = 0; i < document->pageCount(); ++i)
        for (const Primitive& p : document->primitives(i)) {
            if (p.kind == Primitive::Kind::Text)
                pages[std::size_t(i)].texts.push_back({p.font, p.origin * scale, p.text});
            else if (p.kind == Primitive::Kind::Line)
                pages[std::size_t(i)].lines.push_back(
                    {QLineF(p.line.p1() * scale, p.line.p2() * scale), p.width * scale});
        }
    std::vector<QFont> fonts;
    for (int i = 0; i < layout.fontCount(); ++i) fonts.push_back(layout.font(i).qfont());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            QPdfWriter writer(path);
            reportpdf::setUp(writer, layout);
            QPainter painter(&writer);
            painter.setRenderHint(QPainter::Antialiasing);
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (i > 0) writer.newPage();
                int font = -1;
                for (const BarePage::Text& t : pages[i].texts) {
                    if (t.font != font) painter.setFont(fonts[std::size_t(font = t.font)]);
                    painter.drawText(t.at, t.text);
                }
                for (const auto& [line, width] : pages[i].lines) {
                    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
                    painter.drawLine(line);
                }
            }
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep("pdf/bare_100k", ms);
    }
    state.counters["pages"] = document->pageCount();
}

void printSummary() {
    const auto figure = [](const char* name) {
        const auto it = g_figures.find(name);
        return it == g_figures.end() ? -1.0 : it->second;
    };
    const auto row = [](const char* what, double value, const char* unit, const char* target,
                        bool met) {
        std::printf("%-44s %10.1f %-3s %-16s %s\n", what, value, unit, target,
                    value < 0 ? "-"
                    : met     ? "met"
                              : "NOT MET");
    };
    std::printf("\n%-44s %14s %-16s %s\n", "figure", "best", "target", "");
    const double first = figure("preview/first_page");
    row("first page visible after the command", first, "ms", "<= 200 ms", first <= 200);
    const double all = figure("preview/all_pages");
    row("all pages composed", all, "ms", "<= 5000 ms", all <= 5000);
    const double memory = figure("preview/memory_MB");
    row("memory held by the open preview", memory, "MB", "<= 300 MB", memory <= 300);
    std::printf("%-44s %10.1f MB (%.0f pages)\n", "  of which the composed pages",
                figure("preview/pages_MB"), figure("preview/page_count"));
    const double bare = figure("pdf/bare_100k");
    const double save = figure("pdf/save_100k");
    const double compose = figure("pdf/compose_100k");
    std::printf("%-44s %10.1f ms\n", "bare QPainter loop, 100,000 records", bare);
    row("PDF saved from the composed pages (ratio)", save / bare, "x", "<= 1.3 x",
        save / bare <= 1.3);
    row("PDF composed from the table (ratio)", compose / bare, "x", "<= 1.3 x",
        compose / bare <= 1.3);
    std::printf("(times: save %.1f ms, compose %.1f ms)\n", save, compose);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_directory = benchregister::directory();
    if (qEnvironmentVariableIsSet("TOVEK_BENCH_RECORDS"))
        g_records = qEnvironmentVariableIntValue("TOVEK_BENCH_RECORDS");
    benchregister::make(g_directory, g_records);
    benchregister::make(smallRegister(), kPdfRecords);

    benchmark::RegisterBenchmark("preview/first_page", previewFirstPage)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("preview/all_pages", previewAllPages)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(2);
    benchmark::RegisterBenchmark("pdf/bare_100k", pdfBare)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("pdf/save_100k", pdfSave)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("pdf/compose_100k", pdfCompose)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}

// Report engine benchmarks on the register of a million generated records that bench_table
// makes (the same directory, $TOVEK_BENCH_DIR, default build/bench-data, and the same
// generator), plus a register of its first 100,000 records for the PDF figures.
//
//   preview/first_page    from opening the list's preview to its first page painted
//   preview/all_pages     from opening the preview to every page composed, in its slices;
//                         the preview's memory (resident, with the preview open, and after it
//                         closed) as counters
//   report/list_pdf/N     the list of N records composed straight into a PDF file (the tool's way)
//   preview/save_pdf/N    the same list's composed pages saved as PDF by the preview, in the
//                         background
//   anchor/painter_pdf/N  a bare QPainter loop drawing the same texts and lines into a
//                         QPdfWriter
// at N = 100,000 and the main register's size.
//
// The figures are printed at the end beside their targets.
#include "BackgroundWrite.h"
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
    table->waitForKeys();  // so that the memory the keys take is not counted as the preview's
    ListReport report(*table);
    for (auto _ : state) {
        const double before = residentMb();
        QElapsedTimer clock;
        clock.start();
        auto preview = std::make_unique<PreviewWindow>(report);
        preview->show();
        preview->startComposing();
        while (preview->composing()) QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        const double held = residentMb() - before;
        state.counters["pages"] = preview->pageCount();
        state.counters["preview_MB"] = held;
        state.counters["pages_MB"] = double(preview->document()->heapBytes()) / (1024.0 * 1024.0);
        keep("preview/all_pages", ms);
        keep("preview/memory_MB", held, false);
        state.counters["pages_file_MB"] =
            double(preview->document()->fileBytes()) / (1024.0 * 1024.0);
        keep("preview/pages_MB", state.counters["pages_MB"], false);
        keep("preview/pages_file_MB", state.counters["pages_file_MB"], false);
        keep("preview/page_count", preview->pageCount(), false);
        state.PauseTiming();
        preview->reject();
        preview.reset();
        QCoreApplication::processEvents();
        // What the closed preview did not give back (the table's own caches included).
        const double kept = residentMb() - before;
        state.counters["kept_after_close_MB"] = kept;
        keep("preview/kept_after_close_MB", kept, false);
        state.ResumeTiming();
    }
}

// The register of records records: the main one, or the small one.
QString registerOf(int records) {
    return records == kPdfRecords ? smallRegister() : g_directory;
}

std::string sized(const char* name, int records) {
    return std::string(name) + "/" + std::to_string(records);
}

// The list composed straight from the table into a PDF file, as the database tool writes it.
void listPdf(benchmark::State& state, int records) {
    auto table = benchregister::open(registerOf(records));
    ListReport report(*table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        state.counters["pages"] = report.exportPdf(path);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep(sized("report/list_pdf", records), ms);
    }
}

// The list's composed pages of a register, composed once per register.
const ComposedDocument& composedList(int records) {
    static std::map<int, std::pair<std::unique_ptr<Table>, std::unique_ptr<ComposedDocument>>>
        lists;
    auto& [table, document] = lists[records];
    if (!document) {
        table = benchregister::open(registerOf(records));
        static std::map<int, std::unique_ptr<ListReport>> reports;
        auto& report = reports[records];
        report = std::make_unique<ListReport>(*table);
        const auto layout = report->prepare();
        document = std::make_unique<ComposedDocument>(layout);
        ReportComposer composer(layout, [&](ComposedPage&& p) { document->addPage(std::move(p)); });
        composer.run();
    }
    return *document;
}

// The preview's Save as PDF: its composed pages written in the background, the event loop
// running, until the file is there.
void previewSavePdf(benchmark::State& state, int records) {
    const ComposedDocument& document = composedList(records);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        BackgroundWrite write(document, reportpdf::fileTarget(path));
        while (!write.finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep(sized("preview/save_pdf", records), ms);
    }
    state.counters["pages"] = document.pageCount();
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

// The anchor: a bare QPainter loop drawing the list's text items and lines into a QPdfWriter,
// at their places, with nothing of the report engine in the loop. The items are made ready a
// slice of pages at a time outside the timed part, so that a million records fit in memory.
void anchorPainterPdf(benchmark::State& state, int records) {
    constexpr int kPagesAtOnce = 500;
    const ComposedDocument& document = composedList(records);
    const ReportLayout& layout = document.layout();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    const double scale = 1200 / 25.4;
    std::vector<QFont> fonts;
    for (int i = 0; i < layout.fontCount(); ++i) fonts.push_back(layout.font(i).qfont());
    for (auto _ : state) {
        qint64 ns = 0;
        QElapsedTimer clock;
        clock.start();
        QPdfWriter writer(path);
        reportpdf::setUp(writer, layout);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        ns += clock.nsecsElapsed();
        std::vector<BarePage> pages;
        for (int first = 0; first < document.pageCount(); first += kPagesAtOnce) {
            pages.assign(std::size_t(std::min(kPagesAtOnce, document.pageCount() - first)), {});
            for (std::size_t i = 0; i < pages.size(); ++i)
                for (const Primitive& p : document.primitives(first + int(i))) {
                    if (p.kind == Primitive::Kind::Text)
                        pages[i].texts.push_back({p.font, p.origin * scale, p.text});
                    else if (p.kind == Primitive::Kind::Line)
                        pages[i].lines.push_back(
                            {QLineF(p.line.p1() * scale, p.line.p2() * scale), p.width * scale});
                }
            clock.restart();
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (first + int(i) > 0) writer.newPage();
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
            ns += clock.nsecsElapsed();
        }
        clock.restart();
        painter.end();
        ns += clock.nsecsElapsed();
        const double ms = double(ns) / 1e6;
        state.SetIterationTime(ms / 1000);
        keep(sized("anchor/painter_pdf", records), ms);
    }
    state.counters["pages"] = document.pageCount();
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
    const double kept = figure("preview/kept_after_close_MB");
    row("memory still held after it closed", kept, "MB", "<= 20 MB", kept <= 20);
    std::printf("%-44s %10.1f MB (%.0f pages; %.1f MB more in the pages' file)\n",
                "  of which the composed pages", figure("preview/pages_MB"),
                figure("preview/page_count"), figure("preview/pages_file_MB"));
    for (int records : {kPdfRecords, g_records}) {
        const double ours = figure(sized("report/list_pdf", records).c_str());
        const double anchor = figure(sized("anchor/painter_pdf", records).c_str());
        const double saved = figure(sized("preview/save_pdf", records).c_str());
        std::printf("%-44s %10.1f ms (%d records)\n", "bare QPainter loop into a QPdfWriter",
                    anchor, records);
        std::printf("%-44s %10.1f ms\n", "  the list PDF, from the table", ours);
        row("  ours / bare loop", ours / anchor, "x", "<= 1.2 x", ours / anchor <= 1.2);
        std::printf("%-44s %10.1f ms\n", "  the preview's Save as PDF", saved);
        row("  ours / bare loop", saved / anchor, "x", "<= 1.2 x", saved / anchor <= 1.2);
        if (records == 1000000)
            row("  the list PDF of a million records", ours / 1000, "s", "<= 30 s", ours <= 30000);
    }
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
    for (int records : {kPdfRecords, g_records}) {
        const int rounds = records > kPdfRecords ? 1 : 3;
        benchmark::RegisterBenchmark(sized("anchor/painter_pdf", records).c_str(), anchorPainterPdf,
                                     records)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(rounds);
        benchmark::RegisterBenchmark(sized("report/list_pdf", records).c_str(), listPdf, records)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(rounds);
        benchmark::RegisterBenchmark(sized("preview/save_pdf", records).c_str(), previewSavePdf,
                                     records)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(rounds);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}

// The program's windows on a register of a million records (the one bench_table makes, in
// $TOVEK_BENCH_DIR), on Qt's offscreen platform:
//   startup      the window set made and the main window shown and painted (the fixed pause
//                of the splash is not included)
//   letter_tab   a letter tab clicked until the grid has painted the new view
//   search_key   a keystroke in the active search window until the grid has painted
//   search_key_first  the same as the first keystroke after the windows are made
//   find_failed  a find that matches nothing, over the whole view, on Soyadi and on Adi;
//                find_first the same as the first find after the windows are made
//   scroll       the grid scrolled from top to bottom, one page at a time, painting each page
//   crime_window the crime window opened from the menu on a list of 10,000 crime names, until
//                it has painted and is closed (its own tables in a temporary directory)
#include "Alias.h"
#include "Application.h"
#include "Program.h"
#include "TableDefs.h"
#include "TableFile.h"
#include "Unit1.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void paintNow(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents();
}

void startup(benchmark::State& state) {
    for (auto _ : state) {
        program::createWindows();
        Form1->show();
        paintNow(Form1);
        state.PauseTiming();
        program::destroyWindows();
        state.ResumeTiming();
    }
}

void letterTab(benchmark::State& state) {
    program::createWindows();
    Form1->show();
    const QStringList tabs = Form1->TabSet1->tabs();
    int i = 0;
    for (auto _ : state) {
        Form1->TabSet1->clickTab(tabs.indexOf(i++ % 2 ? QStringLiteral("k") : QStringLiteral("s")));
        paintNow(Form1->DBGrid1);
    }
    program::destroyWindows();
}

void searchKey(benchmark::State& state) {
    program::createWindows();
    Form1->show();
    Form7->showWindow();
    int i = 0;
    for (auto _ : state) {
        Form7->Edit1->setText(i++ % 2 ? QStringLiteral("ka") : QStringLiteral("ya"));
        paintNow(Form1->DBGrid1);
    }
    program::destroyWindows();
}

// The first keystroke right after the windows are made, while the keys still load.
void searchKeyFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        program::createWindows();
        Form1->show();
        Form7->showWindow();
        paintNow(Form1->DBGrid1);
        state.ResumeTiming();
        Form7->Edit1->setText(QStringLiteral("ka"));
        paintNow(Form1->DBGrid1);
        state.PauseTiming();
        program::destroyWindows();
        state.ResumeTiming();
    }
}

void findFailed(benchmark::State& state, const char* field) {
    program::createWindows();
    Field* f = Form5->Table1->fieldByName(QLatin1String(field));
    TForm1::findFirst(f, QStringLiteral("Qqq"));  // find_first measures the first
    for (auto _ : state) benchmark::DoNotOptimize(TForm1::findFirst(f, QStringLiteral("Qqq")));
    program::destroyWindows();
}

// The first find right after the windows are made, while the keys still load.
void findFirstFailed(benchmark::State& state, const char* field) {
    for (auto _ : state) {
        state.PauseTiming();
        program::createWindows();
        Field* f = Form5->Table1->fieldByName(QLatin1String(field));
        state.ResumeTiming();
        benchmark::DoNotOptimize(TForm1::findFirst(f, QStringLiteral("Qqq")));
        state.PauseTiming();
        program::destroyWindows();
        state.ResumeTiming();
    }
}

void scroll(benchmark::State& state) {
    program::createWindows();
    Form1->show();
    QScrollBar* bar = Form1->DBGrid1->verticalScrollBar();
    for (auto _ : state) {
        int pages = 0;
        for (int v = 0; v < bar->maximum() && pages < 2000;
             v += std::max(bar->pageStep(), 1) * 500, ++pages) {
            bar->setValue(v);
            paintNow(Form1->DBGrid1);
        }
        state.counters["pages"] = pages;
    }
    program::destroyWindows();
}

void crimeWindow(benchmark::State& state) {
    const QString registerDirectory = alias::lookup(QLatin1String(tables::kAlias));
    QTemporaryDir dir;
    tablefile::create(dir.filePath(QLatin1String(tables::kRecordTable)), tables::recordFields());
    const QString crimes = dir.filePath(QLatin1String(tables::kCrimeTable));
    tablefile::create(crimes, tables::crimeFields());
    {
        tablefile::Writer writer(crimes, tables::crimeFields());
        for (int i = 0; i < 10000; ++i)
            writer.append(
                {QVariant(), QStringLiteral("Suç tanımı %1").arg(i, 5, 10, QLatin1Char('0'))});
        writer.commit();
    }
    alias::define(QLatin1String(tables::kAlias), dir.path());
    program::createWindows();
    Form1->show();
    for (auto _ : state) {
        QTimer::singleShot(0, Form6, [] {
            paintNow(Form6);
            Form6->close();
        });
        Form1->SuTanmlar1->trigger();
    }
    program::destroyWindows();
    alias::define(QLatin1String(tables::kAlias), registerDirectory);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString directory =
        QDir(qEnvironmentVariable("TOVEK_BENCH_DIR", QCoreApplication::applicationDirPath() +
                                                         QLatin1String("/../bench-data")))
            .absolutePath();
    if (!QFileInfo::exists(directory + QLatin1String("/TakipData.DB"))) {
        std::fprintf(stderr, "no register in %s: run bench_table first\n", qPrintable(directory));
        return 1;
    }
    alias::define(QLatin1String(tables::kAlias), directory);

    benchmark::RegisterBenchmark("startup", startup)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("letter_tab", letterTab)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("search_key", searchKey)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("search_key_first", searchKeyFirst)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    for (const char* field : {"Soyadi", "Adi"}) {
        benchmark::RegisterBenchmark(
            QStringLiteral("find_failed/%1").arg(field).toUtf8().constData(), findFailed, field)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(
            QStringLiteral("find_first/%1").arg(field).toUtf8().constData(), findFirstFailed, field)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("scroll", scroll)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("crime_window", crimeWindow)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

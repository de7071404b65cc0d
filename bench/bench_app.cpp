// The program's windows on a register of a million records (the one bench_table makes, in
// $TOVEK_BENCH_DIR), on Qt's offscreen platform:
//   startup      the window set made and the main window shown and painted (the fixed pause
//                of the splash is not included)
//   letter_tab   a letter tab clicked until the grid has painted the new view
//   search_key   a keystroke in the active search window until the grid has painted, once the
//                folded keys are in memory
//   search_key_first  the same as the first keystroke after the windows are made
//   find_failed  a find that matches nothing, over the whole view, on Soyadi and on Adi;
//                find_first the same as the first find after the windows are made
//   scroll       the grid scrolled from top to bottom, one page at a time, painting each page
//   crime_window the crime window opened from the menu on a list of 10,000 crime names, until
//                it has painted and is closed (its own tables in a temporary directory)
// and, each with the register's record count as its last part (N):
//   first_page/N the record table's open, from its start, until the main window's grid has
//                painted its first page of rows (the windows made and shown beforehand)
//   keystroke_while_keys_load/N  a keystroke in the active search window until the grid has
//                painted, while the folded keys still load (the first after the windows)
//   peak_mb/program_filtered/N   the peak resident memory (VmHWM) of a program of its own that
//                opens the windows, filters through the active search window before and after
//                the keys have loaded, and jumps to the end of the view; reported in MB as the
//                figure's time (ms) and as the counter peak_mb
//   grid/ctrl_end/N, grid/page_down/N  Ctrl+End from the first record, and PageDown, in the
//                main window's grid until it has painted; anchor/qtableview_ctrl_end and
//                anchor/qtableview_page_down do the same in a bare QTableView over SQLite's C API
//                (SqliteTableModel) on the same file, with the same columns and size
#include "Alias.h"
#include "Application.h"
#include "BenchRegister.h"
#include "Program.h"
#include "SqliteTableModel.h"
#include "TableDefs.h"
#include "TableFile.h"
#include "Unit1.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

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

// The windows are made and shown once; each round closes the record table, and times its open
// again until the grid, bound to it all along, has painted the rows.
void firstPage(benchmark::State& state) {
    program::createWindows();
    Form1->show();
    paintNow(Form1);
    Table* t = Form5->Table1;
    for (auto _ : state) {
        state.PauseTiming();
        t->close();
        paintNow(Form1->DBGrid1);
        state.ResumeTiming();
        t->open();
        paintNow(Form1->DBGrid1);
        state.counters["rows"] = Form1->DBGrid1->gridModel()->rowCount();
    }
    program::destroyWindows();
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

// Once the folded keys are in memory: the first keystrokes while they load are
// keystroke_while_keys_load's (at ten million records the keys take seconds).
void searchKey(benchmark::State& state) {
    program::createWindows();
    Form1->show();
    Form7->showWindow();
    Form5->Table1->waitForKeys();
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

// The same as search_key_first under the name the figures table reads.
void keystrokeWhileKeysLoad(benchmark::State& state) {
    searchKeyFirst(state);
}

// The peak resident memory of this process so far, in MB.
double peakMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(w, &release);
}

// What the child program of peak_mb does: the register open and filtered as a user would.
int filteredProgram() {
    program::createWindows();
    Form1->show();
    Form7->showWindow();
    paintNow(Form1->DBGrid1);
    Form7->Edit1->setText(QStringLiteral("k"));  // while the keys load
    paintNow(Form1->DBGrid1);
    Form7->Edit1->setText(QStringLiteral("ka"));
    paintNow(Form1->DBGrid1);
    Form5->Table1->waitForKeys();
    Form7->Edit1->setText(QStringLiteral("kar"));
    paintNow(Form1->DBGrid1);
    press(Form1->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    paintNow(Form1->DBGrid1);
    Form7->Edit1->clear();
    paintNow(Form1->DBGrid1);
    press(Form1->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    paintNow(Form1->DBGrid1);
    std::printf("%.1f\n", peakMb());
    program::destroyWindows();
    return 0;
}

void peakProgramFiltered(benchmark::State& state) {
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--filtered-program")});
        child.waitForFinished(-1);
        const double mb = child.readAllStandardOutput().trimmed().toDouble();
        state.SetIterationTime(mb / 1000.0);  // shown as ms
        state.counters["peak_mb"] = mb;
    }
}

// Ctrl+End from the first row, or PageDown from where the last one left, in view until it has
// painted.
void jump(benchmark::State& state, QTableView* view, bool toEnd) {
    view->setFocus();
    paintNow(view);
    for (auto _ : state) {
        if (toEnd) {
            state.PauseTiming();
            press(view, Qt::Key_Home, Qt::ControlModifier);
            paintNow(view);
            state.ResumeTiming();
            press(view, Qt::Key_End, Qt::ControlModifier);
        } else {
            press(view, Qt::Key_PageDown);
        }
        paintNow(view);
    }
    state.counters["row"] = view->currentIndex().row();
}

// Waits for what the record table reads after its open on threads of its own, the row ids
// and the folded keys: the text of a record in the middle needs every id.
void settleRecordTable() {
    Table* t = Form5->Table1;
    t->waitForKeys();
    benchmark::DoNotOptimize(t->displayText(t->recordCount() / 2, 0));
}

void gridJump(benchmark::State& state, bool toEnd) {
    program::createWindows();
    Form1->show();
    settleRecordTable();
    jump(state, Form1->DBGrid1, toEnd);
    state.counters["row"] = Form5->Table1->currentRow();  // the grid's rows are those in sight
    program::destroyWindows();
}

// The bare QTableView, as large as the main window's grid, with its columns.
void anchorJump(benchmark::State& state, bool toEnd) {
    program::createWindows();
    Form1->show();
    const DBGrid* grid = Form1->DBGrid1;
    QStringList fields;
    for (const GridColumn& c : grid->gridModel()->columns()) fields << c.field;
    const QSize size = grid->size();
    const int viewportHeight = grid->viewport()->height();
    QList<int> widths;
    for (int c = 0; c < fields.size(); ++c) widths << grid->columnWidth(c);
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    const int headerWidth = grid->verticalHeader()->width();
    program::destroyWindows();

    const QString path = alias::lookup(QLatin1String(tables::kAlias)) + QLatin1Char('/') +
                         QLatin1String(tables::kRecordTable);
    SqliteTableModel model(path, QStringLiteral("TakipData"), fields);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setWordWrap(false);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setMinimumSectionSize(rowHeight);  // first: it bounds the default
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.verticalHeader()->setFixedWidth(headerWidth);
    for (int c = 0; c < widths.size(); ++c) view.setColumnWidth(c, widths[c]);
    view.resize(size);
    view.show();
    // As many rows as the grid shows, whatever the heights of the headers.
    view.resize(size.width(), size.height() + viewportHeight - view.viewport()->height());
    view.setCurrentIndex(model.index(0, 0));
    jump(state, &view, toEnd);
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
    if (app.arguments().contains(QStringLiteral("--filtered-program"))) return filteredProgram();
    const int records = benchregister::records(directory);

    benchmark::RegisterBenchmark("startup", startup)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("first_page", firstPage)
        ->Arg(records)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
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
    benchmark::RegisterBenchmark("keystroke_while_keys_load", keystrokeWhileKeysLoad)
        ->Arg(records)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("peak_mb/program_filtered", peakProgramFiltered)
        ->Arg(records)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("grid/ctrl_end", gridJump, true)
        ->Arg(records)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("anchor/qtableview_ctrl_end", anchorJump, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("grid/page_down", gridJump, false)
        ->Arg(records)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("anchor/qtableview_page_down", anchorJump, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

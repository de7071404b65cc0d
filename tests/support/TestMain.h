#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

// The main() of a test program some of whose functions CTest runs as tests of their own, side by
// side with the rest (tovek_add_test's ALONE): the functions TOVEK_TEST_SKIP names (separated by
// spaces) are left out of a run that names none itself.
namespace testmain {

// The arguments for QTest::qExec: argv's, then, when TOVEK_TEST_SKIP is set and argv names no
// function, every test function of test that it does not name.
QStringList arguments(const QObject& test, int argc, char** argv);

// The share of a function's work this run does when CTest runs the function as several tests
// side by side (tovek_add_test's PARTS): TOVEK_TEST_PART is "K/N", the Kth of N; all of it when
// that is not set.
struct Part {
    int index = 0;  // from 0
    int count = 1;

    // Whether the item-th of a list of items (a data row, say) is this part's.
    bool has(int item) const { return item % count == index; }
    // This part's share of total repetitions; the shares of all parts add up to total.
    int share(int total) const { return total / count + (index < total % count ? 1 : 0); }
};
Part part();

}  // namespace testmain

// As QTEST_GUILESS_MAIN and QTEST_MAIN (for a program with widgets).
#define TOVEK_TEST_GUILESS_MAIN(TestObject)                                \
    int main(int argc, char** argv) {                                      \
        QCoreApplication app(argc, argv);                                  \
        TestObject test;                                                   \
        return QTest::qExec(&test, testmain::arguments(test, argc, argv)); \
    }

#define TOVEK_TEST_MAIN(TestObject)                                        \
    int main(int argc, char** argv) {                                      \
        QApplication app(argc, argv);                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                           \
        TestObject test;                                                   \
        return QTest::qExec(&test, testmain::arguments(test, argc, argv)); \
    }

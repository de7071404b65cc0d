/*
 * Reads the environment variables that split a test program's work between runs. arguments()
 * extends the command line with the functions that are left after the skip list, and part() gives
 * the share of a single function.
 */
#include "TestMain.h"

#include <QMetaMethod>

namespace testmain {

QStringList arguments(const QObject& test, int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const QStringList skip =
        qEnvironmentVariable("TOVEK_TEST_SKIP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (skip.isEmpty()) return args;
    const QMetaObject* meta = test.metaObject();
    QStringList functions;
    // Starting at methodOffset() leaves out the slots inherited from QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        const QString name = QString::fromLatin1(m.name());
        // Qt Test's rule: private slots without parameters, other than the data functions and
        // the functions run around each test.
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private ||
            m.parameterCount() != 0 || name.endsWith(QLatin1String("_data")))
            continue;
        static const QStringList around = {QStringLiteral("initTestCase"),
                                           QStringLiteral("cleanupTestCase"),
                                           QStringLiteral("init"), QStringLiteral("cleanup")};
        if (around.contains(name)) continue;
        functions << name;
    }
    // The part before the colon is compared, so "shares:Renk" counts as naming shares.
    for (int i = 1; i < args.size(); ++i)  // argv named a function: run what it says
        if (functions.contains(args[i].section(QLatin1Char(':'), 0, 0))) return args;
    for (const QString& f : functions)
        if (!skip.contains(f)) args << f;
    return args;
}

Part part() {
    const QStringList kn = qEnvironmentVariable("TOVEK_TEST_PART").split(QLatin1Char('/'));
    bool okK = false, okN = false;
    const int k = kn.value(0).toInt(&okK);
    const int n = kn.size() == 2 ? kn.value(1).toInt(&okN) : 0;
    // Anything but a whole K/N with K from 1 to N gives the default Part, which is all the work.
    // "2/3" gives index 1 and count 3.
    if (!okK || !okN || n < 1 || k < 1 || k > n) return {};
    return {k - 1, n};
}

}  // namespace testmain

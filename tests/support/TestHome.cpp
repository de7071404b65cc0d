// Every test program runs in a home of its own, made before main() and removed when it ends,
// whoever starts it (CTest, a contributor chasing a failure, a debugger): the user's
// configuration, data and settings files are never read or written. The processes a test
// starts inherit the home. The program's settings file goes to a folder in that home instead of
// beside the test program, and the engine's lock wait and the program's goodbye pause are
// short, unless the environment already sets them.
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

class TestHome {
public:
    TestHome() {
        if (!m_dir.isValid()) {
            std::fprintf(stderr, "cannot make a temporary home: %s\n",
                         qPrintable(m_dir.errorString()));
            std::exit(2);
        }
        const QString home = m_dir.path();
        set("HOME", home);
        set("XDG_CONFIG_HOME", home + QLatin1String("/config"));
        set("XDG_DATA_HOME", home + QLatin1String("/data"));
        set("XDG_CACHE_HOME", home + QLatin1String("/cache"));
        set("XDG_STATE_HOME", home + QLatin1String("/state"));
        set("TOVEK_PROGRAM_DIR", home + QLatin1String("/program"));
        QDir().mkpath(home + QLatin1String("/program"));
        if (!qEnvironmentVariableIsSet("TOVEK_LOCK_WAIT_MS")) qputenv("TOVEK_LOCK_WAIT_MS", "300");
        if (!qEnvironmentVariableIsSet("TOVEK_PAUSE_MS")) qputenv("TOVEK_PAUSE_MS", "0");
    }

private:
    static void set(const char* name, const QString& value) { qputenv(name, value.toUtf8()); }

    QTemporaryDir m_dir{QDir::tempPath() + QLatin1String("/tovek-test-home-XXXXXX")};
};

const TestHome home;

}  // namespace

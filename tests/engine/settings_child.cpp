// Helper process for tst_settingscrash: writes the settings file given key by key through
// IniFile, as the main window does when the program ends, alternating between the two sets of
// SettingsSets.h, until it is killed.
#include "IniFile.h"
#include "SettingsSets.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    IniFile ini(QString::fromLocal8Bit(argv[1]));
    for (int set = 1;; set = 1 - set)
        for (const settingssets::Key& key : settingssets::keys())
            ini.writeString(settingssets::kSection, key.name, key.values[set]);
}

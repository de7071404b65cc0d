#pragma once

// The two sets of settings the settings test alternates between: the keys of the main
// window's section, in the order the main window writes them, with values of both kinds.
#include <QList>
#include <QString>

namespace settingssets {

inline const QString kSection = QStringLiteral("Form");

struct Key {
    QString name;
    QString values[2];
};

inline const QList<Key>& keys() {
    static const QList<Key> k = {
        {QStringLiteral("Yazan"),
         {QStringLiteral("Tovek2002 Geliştirme Ekibi"), QStringLiteral("İl Jandarma Şubesi")}},
        {QStringLiteral("Top"), {QStringLiteral("10"), QStringLiteral("-250")}},
        {QStringLiteral("Left"), {QStringLiteral("100"), QStringLiteral("1279")}},
        {QStringLiteral("Width"), {QStringLiteral("649"), QStringLiteral("1024")}},
        {QStringLiteral("Height"), {QStringLiteral("410"), QStringLiteral("768")}},
        {QStringLiteral("Caption"),
         {QStringLiteral("Tovek2002"), QStringLiteral("Aranan Şahıslar Çizelgesi ğüöç")}},
        {QStringLiteral("Active"), {QStringLiteral("0"), QStringLiteral("3")}},
        {QStringLiteral("InitMax"), {QStringLiteral("0"), QStringLiteral("1")}},
    };
    return k;
}

}  // namespace settingssets

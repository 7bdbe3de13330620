// What the program sets up before its window: its name (which names its
// settings folder), its translation catalogue and where its settings live.
#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// Application name and version; call once QCoreApplication exists.
void SetApplicationIdentity();

// The built-in catalogue for a locale: Chinese locales get the Chinese one
// (the window's source texts), every other locale the English one.
QString CatalogueFor(const QLocale &locale);

// Loads CatalogueFor(locale) into `translator` and installs it: false when
// the catalogue is missing from the resources.
bool InstallCatalogue(QTranslator &translator, const QLocale &locale);

// "flashdesk.ini" in the user's configuration folder; empty when the system
// names no such folder.
QString SettingsFilePath();

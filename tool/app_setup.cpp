/*
 * Sets the program's name and version, picks and installs the built-in translation catalogue for a
 * locale, and builds the settings file path in the user's configuration folder.
 */
#include "tool/app_setup.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTranslator>

// Resources compiled into a static library must be named once to be linked.
static void LinkTranslationResources() { Q_INIT_RESOURCE(translations); }

void SetApplicationIdentity() {
  QCoreApplication::setApplicationName("flashdesk");
  QCoreApplication::setApplicationVersion("1.0.1");
}

QString CatalogueFor(const QLocale &locale) {
  // Only the language is compared, so a Chinese locale of any region, for example Taiwan, gets
  // ":/translations/app_zh_CN.qm".
  const char *name = locale.language() == QLocale::Chinese ? "zh_CN" : "en_US";
  return QString::asprintf(":/translations/app_%s.qm", name);
}

bool InstallCatalogue(QTranslator &translator, const QLocale &locale) {
  LinkTranslationResources();
  if (!translator.load(CatalogueFor(locale))) return false;
  return QCoreApplication::installTranslator(&translator);
}

QString SettingsFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  return folder.isEmpty() ? QString() : folder + "/flashdesk.ini";
}

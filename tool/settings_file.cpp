/*
 * Checks a settings file before QSettings uses it, and moves an unusable one aside so that saving
 * new settings cannot overwrite it.
 */
#include "tool/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

QString SettingsFileProblem(const QString &path) {
  QFileInfo info(path);
  // A broken symlink does not exist but is still a link, so it is treated as present and refused
  // as not a file.
  if (!info.exists() && !info.isSymLink()) return {};
  if (!info.isFile()) return "is not a file";
  if (info.size() > kLargestSettingsFile) return QString("is larger than %1 KiB").arg(kLargestSettingsFile / 1024);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  file.close();
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() == QSettings::FormatError) return "is not a valid settings file";
  if (settings.status() == QSettings::AccessError) return "cannot be read";
  return {};
}

bool KeepBrokenSettings(const QString &path) {
  const QString kept = path + ".bad";
  // The older .bad copy is removed first because QFile::rename does not replace an existing
  // target.
  QFile::remove(kept);
  return QFile::rename(path, kept);
}

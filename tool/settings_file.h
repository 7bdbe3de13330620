// Guards around the window's settings file. The file is small; one that is
// too large, unreadable, not a file or not valid INI is never parsed as
// settings and never overwritten: it is kept beside the new one.
#pragma once

#include <QString>

// Largest settings file read; the window writes well under 1 KiB.
constexpr qint64 kLargestSettingsFile = 64 * 1024;

// Empty when `path` is missing (first start) or usable; otherwise why it
// cannot be used as settings.
QString SettingsFileProblem(const QString &path);

// Renames a settings file that could not be used to "<path>.bad" (replacing
// an older one), so that saving does not destroy it. False when it could
// not be moved.
bool KeepBrokenSettings(const QString &path);

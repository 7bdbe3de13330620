// File names as the tool stores them: relative to the folder of the
// program, so that a firmware folder moved together with the program still
// resolves.
#pragma once

#include <QString>

// `chosen` as seen from the folder of `programPath` ("fw/app.bin",
// "../fw/app.bin"), or `chosen` unchanged when either is empty or they
// share no root.
QString RelativeToProgram(const QString &programPath, const QString &chosen);

// A stored name made whole again against `programFolder`: an absolute name
// stays; otherwise each leading ".." climbs one folder and the rest is
// appended. An empty name stays empty.
QString ResolveAgainstProgram(const QString &programFolder, const QString &name);

// The same against the running program's folder.
QString ResolveToolPath(const QString &name);

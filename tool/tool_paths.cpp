/*
 * Converts firmware paths between absolute form and a form relative to the program's folder,
 * purely by splitting on '/', without looking at the disk.
 */
#include "tool/tool_paths.h"

#include <QCoreApplication>
#include <QStringList>

QString RelativeToProgram(const QString &programPath, const QString &chosen) {
  // Paths whose first characters differ, such as one absolute and one relative, are returned
  // unchanged.
  if (programPath.isEmpty() || chosen.isEmpty() || programPath.front() != chosen.front()) return chosen;
  const QStringList program = programPath.split('/');
  const QStringList target = chosen.split('/');
  int common = 0;
  while (common < program.size() && common < target.size() && program[common] == target[common]) ++common;
  QString relative;
  // The program's own file name is not a folder to climb out of.
  for (int i = common; i < program.size() - 1; ++i) relative += "../";
  // With program "/opt/app/bin/flashdesk" and chosen "/opt/app/fw/a.bin", three components match,
  // one "../" is added and the result is "../fw/a.bin".
  relative += target.mid(common).join('/');
  // A chosen path equal to the program's folder leaves nothing, so the absolute path is kept.
  return relative.isEmpty() ? chosen : relative;
}

QString ResolveAgainstProgram(const QString &programFolder, const QString &name) {
  if (name.isEmpty() || name.startsWith('/')) return name;
  QStringList folder = programFolder.split('/');
  while (folder.size() > 1 && folder.back().isEmpty()) folder.pop_back();
  QStringList rest = name.split('/');
  while (!rest.isEmpty() && rest.front() == "..") {
    rest.pop_front();
    // The root's empty first component stays: "/usr/.." is "/".
    if (folder.size() > 1) folder.pop_back();
  }
  // "../fw/a.bin" against "/opt/app/bin" climbs to "/opt/app" and gives "/opt/app/fw/a.bin"; ".."
  // components after the first non-".." component are kept as text.
  return folder.join('/') + '/' + rest.join('/');
}

QString ResolveToolPath(const QString &name) {
  return ResolveAgainstProgram(QCoreApplication::applicationDirPath(), name);
}

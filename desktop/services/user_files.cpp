/*
 * Chooses the path a file is read from: the user's copy first, then one beside the program, then
 * the shared folder.
 */
#include "services/user_files.h"

#include <QDir>
#include <QFileInfo>

#include "platform/settings.h"

QString installed_file_path(const QString& relative) {
  QString install;
  if (!read_registry_value(QStringLiteral("InstallPath"), &install) || install.isEmpty())
    install = program_folder();
  const QString beside = install + QLatin1Char('/') + relative;
  if (QFileInfo(beside).isFile()) return beside;
  // cleanPath folds the ".." as text, without looking at the disk: /opt/zav/bin leads to
  // /opt/zav/share/zav/.
  return QDir::cleanPath(install + QStringLiteral("/../share/zav/") + relative);
}

QString user_own_file_path(const QString& relative) {
  const QString folder = user_configuration_folder();
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + relative;
}

QString user_file_path(const QString& relative) {
  const QString own = user_own_file_path(relative);
  return !own.isEmpty() && QFileInfo(own).isFile() ? own : installed_file_path(relative);
}

#include "services/user_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/settings.h"

namespace {

QString user_copy(const QString& relative) {
  const QString folder = user_configuration_folder();
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + relative;
}

}  // namespace

QString installed_file_path(const QString& relative) {
  QString install;
  if (!read_registry_value(QStringLiteral("InstallPath"), &install) || install.isEmpty())
    install = program_folder();
  const QString beside = install + QLatin1Char('/') + relative;
  if (QFileInfo(beside).isFile()) return beside;
  return QDir::cleanPath(install + QStringLiteral("/../share/zav/") + relative);
}

QString user_file_path(const QString& relative) {
  const QString own = user_copy(relative);
  const QString installed = installed_file_path(relative);
  if (own.isEmpty()) return installed;
  if (QFileInfo(own).isFile()) return own;
  if (!QFileInfo(installed).isFile()) return own;
  // The first start: the user's copy from the installed one, writable by
  // its owner whatever the installed file's bits.
  if (!QDir().mkpath(QFileInfo(own).absolutePath()) || !QFile::copy(installed, own)) return installed;
  QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  return own;
}

QString user_file_write_path(const QString& relative) {
  const QString own = user_copy(relative);
  if (own.isEmpty()) return installed_file_path(relative);
  QDir().mkpath(QFileInfo(own).absolutePath());
  return own;
}

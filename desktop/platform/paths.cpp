/*
 * Treats paths as plain text, with one helper finding the extension's dot for the four extension
 * functions; two more functions locate folders.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Index of the '.' that starts the extension, or -1.
qsizetype extension_dot(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // For /a.b/file the slash is at 4 and the dot at 2, giving -1; for .profile the dot at 0 beats a
  // slash of -1, so the extension is profile.
  return dot > slash ? dot : -1;
}

}  // namespace

QString get_file_extension(const QString& path) {
  const qsizetype dot = extension_dot(path);
  return dot < 0 ? QString() : path.mid(dot + 1);
}

QString strip_file_extension(const QString& path) {
  const qsizetype dot = extension_dot(path);
  // Unlike replace_extension(), a path without a dot yields an empty string, not the path itself.
  return dot < 0 ? QString() : path.left(dot);
}

bool has_extension(const QString& path, const QString& ext) {
  return extension_dot(path) >= 0 && get_file_extension(path).compare(ext, Qt::CaseInsensitive) == 0;
}

QString replace_extension(const QString& path, const QString& ext) {
  const qsizetype dot = extension_dot(path);
  return (dot < 0 ? path : path.left(dot)) + QLatin1Char('.') + ext;
}

QString program_folder() {
  // applicationDirPath() needs the application object, so earlier callers resolve the Linux link
  // /proc/self/exe.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString user_configuration_folder() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config.isEmpty() ? QString() : config + QStringLiteral("/zav");
}

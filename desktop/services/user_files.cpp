#include "services/user_files.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/settings.h"

QString user_configuration_folder() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config.isEmpty() ? QString() : config + QStringLiteral("/zav");
}

QString user_file_path(const QString& relative) {
  const QString folder = user_configuration_folder();
  if (!folder.isEmpty()) {
    const QString own = folder + QLatin1Char('/') + relative;
    if (QFileInfo(own).isFile()) return own;
  }
  QString installed;
  if (!read_registry_value(QStringLiteral("StartupPath"), &installed)) return QString();
  return installed + QLatin1Char('/') + relative;
}

#include "platform/help_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/message_box.h"
#include "platform/settings.h"

void open_help_file(const QString& file_name) {
  QString install;
  if (!read_registry_value(QStringLiteral("InstallPath"), &install)) install.clear();
  const QString path = install + QStringLiteral("/Helps/") + file_name;
  if (!QFileInfo(path).isFile()) {
    message_box(QStringLiteral("Help file %1 is not installed.").arg(path));
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

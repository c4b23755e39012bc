/*
 * Maps a page name to a file in the first guide folder that has it, then hands its URL to the
 * installed opener or, when that is empty, to the desktop. The two .hlp names are translated to
 * HTML pages first and then take the same route.
 */
#include "platform/help_viewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "platform/message_box.h"
#include "platform/settings.h"

namespace {

HelpOpener& opener() {
  static HelpOpener current;
  return current;
}

// The guide's folders, the installed one first.
QStringList guide_folders() {
  QString install;
  if (!read_registry_value(QStringLiteral("InstallPath"), &install)) install.clear();
  const QDir bin(install.isEmpty() ? QStringLiteral(".") : install);
  // With InstallPath /usr/bin these become /usr/share/doc/zav/guide and /usr/doc/guide; without
  // one they are relative to the current folder.
  return {QDir::cleanPath(bin.filePath(QStringLiteral("../share/doc/zav/guide"))),
          QDir::cleanPath(bin.filePath(QStringLiteral("../doc/guide")))};
}

}  // namespace

QString help_page_path(const QString& page) {
  const QStringList folders = guide_folders();
  for (const QString& folder : folders) {
    const QString path = folder + QLatin1Char('/') + page;
    if (QFileInfo(path).isFile()) return path;
  }
  // Found in neither folder: the installed location is returned so that the message can name a
  // path.
  return folders.front() + QLatin1Char('/') + page;
}

void set_help_opener(HelpOpener next) { opener() = std::move(next); }

void open_help_page(const QString& page) {
  const QString path = help_page_path(page);
  if (!QFileInfo(path).isFile()) {
    message_box(QStringLiteral("Help file %1 is not installed.").arg(path));
    return;
  }
  const QUrl url = QUrl::fromLocalFile(path);
  if (opener())
    opener()(url);
  else
    QDesktopServices::openUrl(url);
}

void open_help_file(const QString& file_name) {
  if (file_name.compare(QLatin1String("ZAV6W.hlp"), Qt::CaseInsensitive) == 0)
    open_help_page(QStringLiteral("index.html"));
  else if (file_name.compare(QLatin1String("ZAV6PM.hlp"), Qt::CaseInsensitive) == 0)
    open_help_page(QStringLiteral("commands.html"));
  else
    open_help_page(file_name);
}

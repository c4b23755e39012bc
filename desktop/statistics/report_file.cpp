// write_report: a finished report stored as <folder>/<title><stamp>.out and
// opened in an output window when output windows exist.
//
// The folder is the installation value OutputPath, or, when that is
// unavailable or empty, the data sheet's own folder (an unsaved sheet: the
// start-up folder: StartupPath, else where the program started). The bytes go
// through the atomic writer, so a failed write leaves no half file; a report
// of the same sheet in the same second replaces the earlier one.
#include <QDir>
#include <QFileInfo>

#include "datasheet/grid_doc.h"
#include "platform/atomic_write.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "statistics/statistics.h"

namespace {

QString report_folder(const CZAVGridDoc& doc) {
  char folder[256] = {};
  if (read_registry_value(kZavdeskRegistryKey, "OutputPath", folder, sizeof folder) && folder[0] != '\0')
    return QString::fromLatin1(folder);
  if (!doc.GetPathName().isEmpty()) return QFileInfo(doc.GetPathName()).absolutePath();
  QString startup;
  if (read_registry_value(QStringLiteral("StartupPath"), &startup) && !startup.isEmpty()) return startup;
  return QDir::currentPath();
}

}  // namespace

QString report_file_path(const CZAVGridDoc& doc) {
  return report_folder(doc) + QLatin1Char('/') + doc.GetTitle() + QString::fromLatin1(report_time_stamp()) +
         QStringLiteral(".out");
}

bool write_report(const CZAVGridDoc& doc, const std::string& text) {
  const QString path = report_file_path(doc);
  if (!write_file_atomically(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())))) {
    message_box(text_cannot_save_file(path));
    return false;
  }
  // Output windows come with the output document; until its template makes
  // documents the file is written and nothing opens.
  CDocTemplate* output = CDocManager::instance().template_for_path(path);
  if (output && output->CanCreateDocuments()) CDocManager::instance().OpenDocumentFile(path);
  return true;
}

/*
 * Asks for a file, turns away one that a window already shows, and opens the rest in a document
 * passed to the caller, who then owns it.
 */
#include "datasheet/source_chooser.h"

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "platform/choosers.h"
#include "platform/message_box.h"

std::unique_ptr<CZAVGridDoc> choose_source(const QString& folder, int open_message, QString* path) {
  ChooserRequest request;
  request.filters = QStringList{QStringLiteral("ZVD Files (*.ZVD *.zvd)")};
  request.initialPath = folder;
  if (!choose_open_file(request, path)) return nullptr;
  if (find_data_sheet_by_path(*path)) {
    message_box(open_message);
    return nullptr;
  }
  auto doc = std::make_unique<CZAVGridDoc>();
  // On failure the unique_ptr destroys the half-opened document.
  if (!doc->OnOpenDocument(*path)) return nullptr;
  return doc;
}

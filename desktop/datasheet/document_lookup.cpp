// Document lookup: the current data sheet and documents by path, searched in
// the templates' registration order and each template's opening order.
#include "datasheet/document_lookup.h"

#include "datasheet/grid_doc.h"
#include "platform/command_context.h"
#include "platform/document.h"

namespace {

// Templates are told apart by their filter extension alone, ignoring letter case, so ".ZVD" counts
// as ".zvd".
bool is_template_of(const CDocTemplate& t, const char* extension) {
  return t.GetDocString(DocStringIndex::filterExt).compare(QLatin1String(extension), Qt::CaseInsensitive) ==
         0;
}

const CDocTemplate* first_data_sheet_template() {
  for (const auto& t : CDocManager::instance().templates())
    if (is_template_of(*t, ".zvd")) return t.get();
  return nullptr;
}

// Compares canonical forms, with the wanted path resolved once before the loops. Documents with an
// empty path are skipped, so a sheet without a file is not returned; the first match ends the
// search.
CDocument* find_by_path(const char* extension, const QString& path) {
  const QString wanted = canonical_document_path(path);
  for (const auto& t : CDocManager::instance().templates()) {
    if (!is_template_of(*t, extension)) continue;
    for (CDocument* d : t->documents())
      if (!d->GetPathName().isEmpty() && canonical_document_path(d->GetPathName()) == wanted) return d;
  }
  return nullptr;
}

}  // namespace

CZAVGridDoc* get_current_data_sheet() {
  if (CView* v = current_command_view())
    if (auto* doc = dynamic_cast<CZAVGridDoc*>(v->GetDocument())) return doc;
  const CDocTemplate* t = first_data_sheet_template();
  if (!t) return nullptr;
  // Overwritten by each sheet in the loop, so without a preferred one the last remains: of three
  // sheets with only the second preferred the loop returns the second, with none preferred it ends
  // on the third.
  CZAVGridDoc* candidate = nullptr;
  for (CDocument* d : t->documents()) {
    auto* sheet = dynamic_cast<CZAVGridDoc*>(d);
    if (!sheet) continue;
    candidate = sheet;
    if (sheet->m_bPreferred) return sheet;
  }
  return candidate;
}

CZAVGridDoc* get_last_data_sheet() {
  const CDocTemplate* t = first_data_sheet_template();
  if (!t) return nullptr;
  CZAVGridDoc* last = nullptr;
  for (CDocument* d : t->documents())
    if (auto* sheet = dynamic_cast<CZAVGridDoc*>(d)) last = sheet;
  return last;
}

CZAVGridDoc* find_data_sheet_by_path(QString path) {
  return dynamic_cast<CZAVGridDoc*>(find_by_path(".zvd", path));
}

CDocument* find_output_doc_by_path(QString path) { return find_by_path(".out", path); }

void close_all_windows() {
  for (CDocument* d : CDocManager::instance().all_documents()) {
    // Open edits are stored first, so that SaveModified decides on a document that already
    // includes them. Documents closed earlier in the loop stay closed when a later one stops it.
    if (!d->StoreAllEdits() || !d->SaveModified())
      return;  // Cancel (or a failed save): this and later documents stay
    d->OnCloseDocument();
  }
}

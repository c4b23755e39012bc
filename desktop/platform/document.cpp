/*
 * Runs the life of documents from template to last window. The manager picks a template by file
 * extension, the template creates the document, has it load and then asks the frame hook for a
 * window. Views and documents point at each other, as do documents and templates, and each
 * destructor clears the pointers that would dangle. Closing can start from the document or from
 * its last view, and a flag keeps the two paths from re-entering each other.
 */
#include "platform/document.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/message_box.h"
#include "platform/paths.h"

// ---- CView ----

CView::~CView() {
  // For the last view of a document that has a template, this also closes the document.
  if (document_) document_->RemoveView(this);
}

void CView::OnUpdate(CView*, int, void*) {}

// ---- CDocument ----

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views may outlive the document; with a null pointer their destructors do not call back into
  // it.
  for (CView* v : views_) v->document_ = nullptr;
  if (template_) template_->RemoveDocument(this);
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  path_.clear();
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const QString& path) {
  DeleteContents();
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}

// The base class can write nothing, so it always reports failure; a document that can be saved
// overrides this.
bool CDocument::OnSaveDocument(const QString& path) {
  message_box(text_cannot_save_file(path));
  return false;
}

void CDocument::OnCloseDocument() {
  if (closing_) return;
  closing_ = true;
  // Leaves the template now, because deleteLater postpones the destructor and the template must
  // not list a closing document meanwhile.
  if (template_) template_->RemoveDocument(this);
  // Closing a frame removes its view; copy, since the list changes.
  const std::vector<CView*> views = views_;
  for (CView* v : views) v->CloseFrame();
  DeleteContents();
  deleteLater();
}

// Edits are stored first, since storing one may set the modified flag that SaveModified tests.
bool CDocument::CanCloseFrame() {
  if (!StoreAllEdits()) return false;
  return SaveModified();
}

// A document without a path returns false, so answering Yes in SaveModified then counts as a
// failed save and the close is called off.
bool CDocument::DoFileSave() {
  if (path_.isEmpty()) return false;
  return OnSaveDocument(path_);
}

bool CDocument::SaveModified() {
  if (!modified_) return true;
  switch (message_box(text_save_changes(title_), MB_YESNOCANCEL)) {
    case IDCANCEL:
      return false;
    case IDNO:
      return true;
    default:
      return DoFileSave();
  }
}

void CDocument::SetPathName(const QString& path, bool set_title) {
  path_ = path;
  if (set_title) SetTitle(QFileInfo(path).fileName());
}

void CDocument::SetTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit titleChanged(title_);
}

void CDocument::SetModifiedFlag(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  emit modifiedChanged(modified_);
}

void CDocument::AddView(CView* view) {
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  // A view belongs to one document at a time. Moving the last view away can close the document it
  // leaves.
  if (view->document_ && view->document_ != this) view->document_->RemoveView(view);
  view->document_ = this;
  views_.push_back(view);
}

// A document without a template stays open when its views are gone; its owner decides when it
// ends.
void CDocument::RemoveView(CView* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  view->document_ = nullptr;
  // The last window of a document closes the document.
  if (views_.empty() && template_ && !closing_) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, int hint, void* extra) {
  // Iterates over a copy, so OnUpdate may register or unregister views without invalidating the
  // loop.
  const std::vector<CView*> views = views_;
  for (CView* v : views)
    if (v != sender) v->OnUpdate(sender, hint, extra);
}

// Stops at the first refusal; views asked before it have already stored their edits.
bool CDocument::StoreAllEdits() {
  for (CView* v : views_)
    if (!v->StoreCurrentEdit()) return false;
  return true;
}

// ---- CDocTemplate ----

CDocTemplate::CDocTemplate(int resource_id, QString doc_string, DocumentFactory factory)
    : resource_id_(resource_id), doc_string_(std::move(doc_string)), factory_(std::move(factory)) {}

CDocTemplate::~CDocTemplate() {
  const std::vector<CDocument*> docs = documents_;
  for (CDocument* d : docs) {
    // Cleared first, so the document's destructor does not call RemoveDocument on a template being
    // destroyed.
    d->template_ = nullptr;
    delete d;
  }
}

// Fields are separated by newlines and may be left off the end: index 1 of "A\nB" is "B", index 4
// is an empty string.
QString CDocTemplate::GetDocString(DocStringIndex index) const {
  const QStringList fields = doc_string_.split(QLatin1Char('\n'));
  const int i = static_cast<int>(index);
  return i < fields.size() ? fields.at(i) : QString();
}

// The filterExt field carries its leading dot, as in ".abc". A template with an empty field
// matches no file.
bool CDocTemplate::MatchesExtension(const QString& path) const {
  const QString ext = GetDocString(DocStringIndex::filterExt);
  if (ext.isEmpty()) return false;
  return (QLatin1Char('.') + get_file_extension(path)).compare(ext, Qt::CaseInsensitive) == 0;
}

// Creates a real document and deletes it at once, so a factory must tolerate being called just to
// probe.
bool CDocTemplate::CanCreateDocuments() const {
  if (!factory_) return false;
  std::unique_ptr<CDocument> probe(factory_());
  return probe != nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!factory_) return nullptr;
  CDocument* doc = factory_();
  if (doc) AddDocument(doc);
  return doc;
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path) {
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    if (!path.isEmpty()) message_box(text_cannot_open_file(path));
    return nullptr;
  }
  const bool ok = path.isEmpty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
  if (!ok) {
    RemoveDocument(doc);
    delete doc;
    return nullptr;
  }
  // Covers an OnOpenDocument override that does not record the path itself.
  if (!path.isEmpty() && doc->GetPathName().isEmpty()) doc->SetPathName(path);
  // With no frame hook installed the document opens without a window.
  if (frame_factory_ && !frame_factory_(this, doc)) {
    RemoveDocument(doc);
    delete doc;
    return nullptr;
  }
  return doc;
}

void CDocTemplate::CloseAllDocuments() {
  const std::vector<CDocument*> docs = documents_;
  for (CDocument* d : docs) {
    // Detaching first means the deferred deletion never reaches back to this template, which may
    // be gone by then.
    RemoveDocument(d);
    d->OnCloseDocument();
  }
}

void CDocTemplate::AddDocument(CDocument* doc) {
  if (std::find(documents_.begin(), documents_.end(), doc) != documents_.end()) return;
  doc->template_ = this;
  documents_.push_back(doc);
}

// Only unlinks the two; deleting the document is left to the caller.
void CDocTemplate::RemoveDocument(CDocument* doc) {
  auto it = std::find(documents_.begin(), documents_.end(), doc);
  if (it != documents_.end()) documents_.erase(it);
  if (doc->template_ == this) doc->template_ = nullptr;
}

// ---- CDocManager ----

CDocManager& CDocManager::instance() {
  static CDocManager manager;
  return manager;
}

void CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> tmpl) {
  templates_.push_back(std::move(tmpl));
}

CDocTemplate* CDocManager::find_template(int resource_id) const {
  for (const auto& t : templates_)
    if (t->GetResourceId() == resource_id) return t.get();
  return nullptr;
}

CDocTemplate* CDocManager::template_for_path(const QString& path) const {
  for (const auto& t : templates_)
    if (t->MatchesExtension(path)) return t.get();
  return nullptr;
}

// Symbolic links are resolved for an existing file. For a missing one only the text is cleaned:
// "/a/../b.abc" becomes "/b.abc".
QString canonical_document_path(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

CDocument* CDocManager::find_open_document(const QString& path) const {
  const QString wanted = canonical_document_path(path);
  for (const auto& t : templates_)
    for (CDocument* d : t->documents())
      if (!d->GetPathName().isEmpty() && canonical_document_path(d->GetPathName()) == wanted) return d;
  return nullptr;
}

CDocument* CDocManager::OpenDocumentFile(const QString& given) {
  // Made absolute so that the stored path does not depend on the working directory later.
  const QString path = QFileInfo(given).absoluteFilePath();
  if (CDocument* open = find_open_document(path)) {
    if (CView* v = open->first_view()) v->ActivateFrame();
    return open;
  }
  CDocTemplate* tmpl = template_for_path(path);
  if (!tmpl) {
    message_box(text_cannot_open_file(path));
    return nullptr;
  }
  CDocument* doc = tmpl->OpenDocumentFile(path);
  if (doc && on_recent_file) on_recent_file(path);
  return doc;
}

void CDocManager::CloseAllDocuments() {
  for (const auto& t : templates_) t->CloseAllDocuments();
}

// Ends at the first refused edit, Cancel or failed save; documents saved before that stay saved.
bool CDocManager::SaveAllModified() {
  for (CDocument* d : all_documents())
    if (!d->StoreAllEdits() || !d->SaveModified()) return false;
  return true;
}

std::vector<CDocument*> CDocManager::all_documents() const {
  std::vector<CDocument*> all;
  for (const auto& t : templates_) all.insert(all.end(), t->documents().begin(), t->documents().end());
  return all;
}

// Destroying the templates deletes their documents at once, without OnCloseDocument or a question
// about changes.
void CDocManager::clear() { templates_.clear(); }

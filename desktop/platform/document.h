// The document/view kit: documents, the document side of views, templates
// and the document manager. Qt Core only: frames and views are made by a
// hook that desktop_ui installs in each template.
//
// A document owns its data and its file; it never shows a widget. Views are
// registered with their document and told of changes through OnUpdate.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/command_target.h"

class CDocument;
class CDocTemplate;

// The document's side of a view. Widget views (desktop_ui) derive from it
// as well as from their widget class.
class CView : public CCmdTarget {
 public:
  ~CView() override;
  CDocument* GetDocument() const { return document_; }
  // A change of the document; `hint` says what changed (0: everything).
  virtual void OnUpdate(CView* sender, int hint, void* extra);
  // Stores the cell or field being edited into the document; false when
  // its text is refused (the edit stays open and the window must not close).
  virtual bool StoreCurrentEdit() { return true; }
  // Brings the view's window to the front.
  virtual void ActivateFrame() {}
  // Closes the view's window (the document goes when its last view goes).
  virtual void CloseFrame() {}

 private:
  friend class CDocument;
  CDocument* document_ = nullptr;
};

class CDocument : public QObject, public CCmdTarget {
  Q_OBJECT
 public:
  CDocument();
  ~CDocument() override;

  // Overridable steps of the life of a document. OnOpenDocument and
  // OnSaveDocument report their own failures through message_box and
  // return false; the kit then adds no message of its own.
  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const QString& path);
  virtual bool OnSaveDocument(const QString& path);
  virtual void DeleteContents() {}
  virtual void OnCloseDocument();
  // Asked before a window of the document closes: every view stores its
  // edit first. False keeps the window open.
  virtual bool CanCloseFrame();
  // File > Save: default saves to the path (none: false).
  virtual bool DoFileSave();
  // A modified document asks "Save changes to <title>?": Yes saves (false
  // when the save fails), No goes on without saving, Cancel returns false.
  virtual bool SaveModified();

  const QString& GetPathName() const { return path_; }
  // Sets the path and, by default, the title to the path's file name.
  virtual void SetPathName(const QString& path, bool set_title = true);
  const QString& GetTitle() const { return title_; }
  virtual void SetTitle(const QString& title);
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true);

  CDocTemplate* GetDocTemplate() const { return template_; }
  const std::vector<CView*>& views() const { return views_; }
  CView* first_view() const { return views_.empty() ? nullptr : views_.front(); }
  void AddView(CView* view);
  void RemoveView(CView* view);
  void UpdateAllViews(CView* sender, int hint = 0, void* extra = nullptr);
  // Asks every view to store its edit; false when one refuses.
  bool StoreAllEdits();

 signals:
  void modifiedChanged(bool modified);
  void titleChanged(const QString& title);

 private:
  friend class CDocTemplate;
  QString path_;
  QString title_;
  bool modified_ = false;
  bool closing_ = false;
  CDocTemplate* template_ = nullptr;
  std::vector<CView*> views_;
};

// Field numbers of a template's document string.
enum class DocStringIndex {
  windowTitle = 0,
  docName,
  fileNewName,
  filterName,
  filterExt,
  regFileTypeId,
  regFileTypeName
};

// A document template binds a window kind (its resource id, menu and file
// type) to its document class and, through the frame hook, its frame and view.
class CDocTemplate {
 public:
  using DocumentFactory = std::function<CDocument*()>;
  // Makes the frame and view of a new document; false when it cannot.
  using FrameFactory = std::function<bool(CDocTemplate* tmpl, CDocument* doc)>;

  // `factory` may yield none: the window kind is not available yet.
  CDocTemplate(int resource_id, QString doc_string, DocumentFactory factory);
  ~CDocTemplate();

  int GetResourceId() const { return resource_id_; }
  QString GetDocString(DocStringIndex index) const;
  bool MatchesExtension(const QString& path) const;
  bool CanCreateDocuments() const;

  void SetFrameFactory(FrameFactory factory) { frame_factory_ = std::move(factory); }
  // Another window on an open document (Window > New Window).
  bool CreateNewFrame(CDocument* doc) { return frame_factory_ && frame_factory_(this, doc); }

  // A new document of this kind (none when the kind is not available).
  CDocument* CreateNewDocument();
  // Opens `path` (empty: a new document) with its frame; none on failure
  // (reported to the user).
  CDocument* OpenDocumentFile(const QString& path);
  // Closes every document of this template without asking.
  void CloseAllDocuments();

  const std::vector<CDocument*>& documents() const { return documents_; }
  void AddDocument(CDocument* doc);
  void RemoveDocument(CDocument* doc);

 private:
  int resource_id_;
  QString doc_string_;
  DocumentFactory factory_;
  FrameFactory frame_factory_;
  std::vector<CDocument*> documents_;
};

// The application's templates, in registration order.
class CDocManager {
 public:
  static CDocManager& instance();

  void AddDocTemplate(std::unique_ptr<CDocTemplate> tmpl);
  const std::vector<std::unique_ptr<CDocTemplate>>& templates() const { return templates_; }
  CDocTemplate* find_template(int resource_id) const;
  // The template whose filter extension matches the path's, ignoring case.
  CDocTemplate* template_for_path(const QString& path) const;
  // The open document of `path` (compared canonical, byte for byte).
  CDocument* find_open_document(const QString& path) const;
  // Opens a file: an open document of the same file is activated instead;
  // otherwise the template of its extension opens it. A file no template
  // takes gets "Cannot open file <path>.". Successful opens are added to
  // the recent-file hook.
  CDocument* OpenDocumentFile(const QString& path);
  // Closes every document of every template, without asking.
  void CloseAllDocuments();
  // Asks every modified document "Save changes to <title>?"; false on Cancel.
  bool SaveAllModified();
  std::vector<CDocument*> all_documents() const;

  std::function<void(const QString& path)> on_recent_file;
  // Removes every template (tests, exit).
  void clear();

 private:
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
};

// Canonical form of a path for comparing documents: the file's canonical
// path when it exists, else its absolute cleaned path. Case is kept.
QString canonical_document_path(const QString& path);

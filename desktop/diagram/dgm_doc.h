// CZAVDgmDoc: the document of a diagram window and the owner of its file
// (.zvg, doc/formats/zvg.md): the kit's model with every symbol, link and
// text, the display words of its view, the caption's template and switch,
// and the fit statistics of the last run.
#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dgm_settings_record.h"
#include "common/diagram_document_access.h"
#include "platform/diagram_kit/od_model.h"
#include "platform/document.h"

// The 24 display words of the diagram view, in the file's order.
struct DgmDisplayWords {
  enum Word : int {
    kStartValues = 0,
    kEstimates,
    kStandardized,
    kParameterLabels,
    kShowV,
    kShowF,
    kShowE,
    kShowD,
    kShowAllPaths,
    kHideAllPaths,
    kPathKinds,  // six: V->V, V->F, F->V, F->F, E or D->V, E or D->F
    kShowAllCovariances = kPathKinds + 6,
    kHideAllCovariances,
    kCovarianceKinds,  // five: V-V, F-V, F-F, E-E, D-D
    kLabels = kCovarianceKinds + 5,
    kCount
  };
  std::array<std::int32_t, kCount> words{0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1,
                                         1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
  std::int32_t& operator[](int w) { return words[static_cast<std::size_t>(w)]; }
  std::int32_t operator[](int w) const { return words[static_cast<std::size_t>(w)]; }
  bool operator==(const DgmDisplayWords&) const = default;
};

class CZAVDgmDoc : public CDocument, public DiagramDocumentAccess {
  Q_OBJECT
 public:
  CZAVDgmDoc();
  ~CZAVDgmDoc() override;

  CODModel* GetModel() override { return &m_model; }
  const CODModel* GetModel() const { return &m_model; }

  DgmSettingsRecord* GetSettings() override { return m_pSettings.get(); }
  const QString& GetTitleTemplate() const { return m_strTitle; }
  void SetTitleTemplate(const QString& t);
  std::int32_t GetShowTitle() const { return m_nShowTitle; }
  void SetShowTitle(std::int32_t on);
  DgmDisplayWords& GetDisplayWords() { return m_display; }
  // Set by the import when a run's values are on the diagram; 0 when made
  // or read, not stored.
  std::int32_t m_nEstimatesPresent = 0;
  std::int32_t GetEstimatesFlag() const override { return m_nEstimatesPresent; }
  void SetEstimatesFlag(std::int32_t flag) override { m_nEstimatesPresent = flag; }

  // The data sheet a wizard built the diagram from; none once it closes.
  void SetSourceDataDoc(CDocument* doc) { m_sourceData = doc; }
  CDocument* GetSourceDataDoc() const { return m_sourceData.data(); }
  CDocument* GetSourceDataSheet() const override { return m_sourceData.data(); }
  // A new diagram made for a data sheet: the sheet is its source, and it is
  // named for it in the sheet's folder (the sheet's file name, its last
  // extension made ".zvg"), unmodified. When that file exists the diagram
  // takes only the name, and its first Save asks where, starting in the
  // sheet's folder. No sheet: no source, the name unchanged.
  void TieToDataSheet(CDocument* sheet);
  // The folder a Save As of a diagram without a path starts in.
  const QString& GetSaveFolder() const { return m_saveFolder; }

  // Its own flag or a change of the model.
  bool IsModified() const { return CDocument::IsModified() || m_model.IsModified(); }

  bool OnNewDocument() override;
  bool OnOpenDocument(const QString& path) override;
  bool OnSaveDocument(const QString& path) override;
  void DeleteContents() override;
  bool DoFileSave() override;

  // The whole file.
  std::vector<std::uint8_t> Serialize() const;
  // Reads a whole file; false (contents cleared) when it is damaged.
  bool Deserialize(const std::vector<std::uint8_t>& bytes);

  // File > Save As: true when the diagram was saved as a diagram file. A
  // name ending in ".svg" writes the picture instead (false; the document
  // keeps its file). Another file: written, then the open document moves to
  // it, with its window.
  bool SaveAs();
  // Writes the picture of the diagram (installed by the view); false when
  // nothing was written.
  std::function<bool(const QString& path)> write_picture;

 signals:
  // The model changed (the viewport draws it again).
  void modelChanged();

 private:
  CODModel m_model;
  std::unique_ptr<DgmSettingsRecord> m_pSettings;
  QString m_strTitle;
  std::int32_t m_nShowTitle = 0;
  DgmDisplayWords m_display;
  QPointer<CDocument> m_sourceData;
  QString m_saveFolder;
  // The path a data sheet gave is added to the recent files when it is
  // first saved, not when it is given.
  bool m_bRecentAtFirstSave = false;
  void NoteSaved(const QString& path);
};

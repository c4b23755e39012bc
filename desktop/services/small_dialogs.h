// Two small modal dialogs other windows open: the folder chooser (the
// preference page's folders) and "Zoom Parameter" (the text windows).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "platform/choosers.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

// The folder chooser: the platform's folder browser titled "Current
// Selection", with a status line showing the folder under the cursor.
class CFolderBrowserDialog : private FolderBrowserEvents {
 public:
  CFolderBrowserDialog(const QString& initialFolder, int flags, QWidget* parent);
  virtual ~CFolderBrowserDialog() = default;
  // 1 (OK) when a folder was chosen and it has a file-system path, 2
  // (Cancel) otherwise.
  virtual int DoModal();
  // The browser has opened: preselect the folder and show it.
  virtual void OnInitialized();
  // The user moved to `path` (empty: a folder with no file-system path).
  virtual void OnSelChanged(const QString& path);
  QString GetFolderPath() const { return m_strFolderPath; }
  // The status line's text for a path: at most 35 characters, then "...".
  static QString status_text(const QString& path);

  // Operations on the open browser; nothing when it is not open.
  void EnableOK(bool enable);
  void SetSelection(const QString& path);
  void SetStatusText(const QString& text);

  QString m_strTitle;  // "Current Selection"
  int m_flags = 0;     // the caller's flags and kFolderBrowserStatusText
  QString m_strInitialFolder;
  QString m_strFolderPath;

 private:
  void initialized(FolderBrowserWindow& window) override;
  void selection_changed(FolderBrowserWindow& window, const QString& path) override;
  FolderBrowserWindow* m_browser = nullptr;  // while the browser is open
};

class CZoomDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CZoomDlg(QWidget* parent = nullptr);
  void accept() override;

  std::int32_t m_nZoomPercent = 0;
  QLineEdit* m_edit;  // 1015
};

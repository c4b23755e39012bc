// Three small modal dialogs other windows open: the folder chooser (the
// preference page's folders), "Select Cases by Case Number" (Use Data) and
// "Zoom Parameter" (the text windows).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class CZAVGridView;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CFolderBrowserDialog {
 public:
  CFolderBrowserDialog(const QString& initialFolder, int flags, QWidget* parent);
  virtual ~CFolderBrowserDialog() = default;
  // 1 (OK) when a folder was chosen, 2 (Cancel) otherwise.
  virtual int DoModal();
  QString GetFolderPath() const { return m_strFolderPath; }
  // The status line's text for a path: at most 35 characters, then "...".
  static QString status_text(const QString& path);

  QString m_strInitialFolder;
  QString m_strFolderPath;
  QString m_statusText;
};

class CSelectByNumber : public QDialog {
  Q_OBJECT
 public:
  CSelectByNumber(CZAVGridView* view, QWidget* parent = nullptr);
  void accept() override;

  CZAVGridView* m_view;
  QRadioButton* m_append;    // 100
  QRadioButton* m_replace;   // 101
  QListWidget* m_listCases;  // 103
};

class CZoomDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CZoomDlg(QWidget* parent = nullptr);
  void accept() override;

  std::int32_t m_nZoomPercent = 0;
  QLineEdit* m_edit;  // 1015
};

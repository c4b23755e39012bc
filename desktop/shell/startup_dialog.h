// dlgZAVStartup: "ZAV 6.3 for Linux Startup", offered on the main frame's
// first paint. Its check box writes showStartupTips at once.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;

class dlgZAVStartup : public QDialog {
  Q_OBJECT
 public:
  explicit dlgZAVStartup(QWidget* parent = nullptr);
  // Must be set before the dialog runs.
  std::int32_t* m_pShowStartupTips = nullptr;
  QCheckBox* check_box() const { return m_check; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCheckBox* m_check;
};

// CAboutDlg: "About ZAV for Linux".
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

/*
 * Runs two modal questions and keeps their answers in public members. The folder chooser passes
 * itself to the platform browser as its event receiver; each event hands over the browser window,
 * which is remembered so that the On... handlers can act on it. The zoom dialog checks its field
 * when OK is pressed and closes only on a valid percentage.
 */
#include "services/small_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

// ---- folder chooser -------------------------------------------------------------

CFolderBrowserDialog::CFolderBrowserDialog(const QString& initialFolder, int flags, QWidget* /*parent*/)
    : m_strTitle(QStringLiteral("Current Selection")),
      m_flags(flags | kFolderBrowserStatusText),
      m_strInitialFolder(initialFolder) {}

// A path of 35 characters is shown whole; one of 36 becomes its first 35 and the dots.
QString CFolderBrowserDialog::status_text(const QString& path) {
  return path.size() > 35 ? path.left(35) + QStringLiteral("...") : path;
}

int CFolderBrowserDialog::DoModal() {
  // Set before the browser opens, because OnInitialized preselects this path. After a cancel it
  // still holds the initial folder.
  m_strFolderPath = m_strInitialFolder;
  ChooserRequest request;
  request.title = m_strTitle;
  request.initialPath = m_strInitialFolder;
  request.browseFlags = m_flags;
  request.folderEvents = this;
  QString chosen;
  const bool ok = browse_for_folder(request, &chosen);
  // The window is only used during the call; with the pointer cleared, later operations do
  // nothing.
  m_browser = nullptr;
  if (!ok) return 2;
  m_strFolderPath = chosen;
  return 1;
}

void CFolderBrowserDialog::initialized(FolderBrowserWindow& window) {
  m_browser = &window;
  OnInitialized();
}

void CFolderBrowserDialog::selection_changed(FolderBrowserWindow& window, const QString& path) {
  m_browser = &window;
  OnSelChanged(path);
}

void CFolderBrowserDialog::OnInitialized() {
  SetSelection(m_strFolderPath);
  SetStatusText(status_text(m_strFolderPath));
}

void CFolderBrowserDialog::OnSelChanged(const QString& path) { SetStatusText(status_text(path)); }

void CFolderBrowserDialog::EnableOK(bool enable) {
  if (m_browser) m_browser->enable_ok(enable);
}

void CFolderBrowserDialog::SetSelection(const QString& path) {
  if (m_browser) m_browser->select_folder(path);
}

void CFolderBrowserDialog::SetStatusText(const QString& text) {
  if (m_browser) m_browser->set_status_text(text);
}

// ---- Zoom Parameter -----------------------------------------------------------------

CZoomDlg::CZoomDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Zoom Parameter"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Zoom Percent(25 to200)"), this));
  m_edit = new QLineEdit(this);
  row->addWidget(m_edit);
  row->addWidget(new QLabel(QStringLiteral("%"), this));
  layout->addLayout(row);
  add_ok_cancel(this, layout);
  m_nZoomPercent = 100;
  // The field is filled only here, so code that changes m_nZoomPercent afterwards must also set
  // the edit text.
  m_edit->setText(QString::number(m_nZoomPercent));
}

void CZoomDlg::accept() {
  bool ok = false;
  const int v = m_edit->text().trimmed().toInt(&ok);
  // Empty text and "50.5" fail the conversion. Returning without the base accept keeps the dialog
  // open and the old percentage in place.
  if (!ok || v < 25 || v > 200) {
    message_box(QStringLiteral("Please enter an integer between 25 and 200."));
    return;
  }
  m_nZoomPercent = v;
  QDialog::accept();
}

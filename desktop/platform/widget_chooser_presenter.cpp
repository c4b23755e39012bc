/*
 * Turns a chooser request into a modal Qt dialog and its outcome into a ChooserAnswer. present()
 * branches on the request's kind: colours and files are handled there, folders go to
 * present_folder_browser. That function wraps its dialog in a FolderBrowserDialogWindow, through
 * which the request's event object can steer the dialog while it is open. A cancelled dialog gives
 * back the untouched default answer, so accepted is set only after a choice was made.
 */
#include "platform/widget_chooser_presenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// The folder browser on screen: the toolkit's own directory dialog (not the
// desktop's, whose widgets the owner could not reach), with a status line
// under it when the flags ask for one.
class FolderBrowserDialogWindow : public FolderBrowserWindow {
 public:
  FolderBrowserDialogWindow(QFileDialog& dialog, QLabel* status) : dialog_(dialog), status_(status) {}
  // The button is looked up on each call by its standard role, Open, so its caption does not
  // matter; if no such button is found, the call does nothing.
  void enable_ok(bool enable) override {
    if (auto* box = dialog_.findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Open)) ok->setEnabled(enable);
  }
  void select_folder(const QString& path) override { dialog_.setDirectory(path); }
  void set_status_text(const QString& text) override {
    if (status_) status_->setText(text);
  }

 private:
  QFileDialog& dialog_;
  QLabel* status_;
};

ChooserAnswer present_folder_browser(const ChooserRequest& request, QWidget* parent) {
  ChooserAnswer a;
  QFileDialog dialog(parent, request.title, request.initialPath);
  // Set before the layout and the button box are looked up, because a native dialog would offer no
  // Qt widgets to find or extend.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  QLabel* status = nullptr;
  if ((request.browseFlags & kFolderBrowserStatusText) != 0) {
    status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("folderBrowserStatus"));
    // The label takes a new row below the existing ones, across all columns. The dialog is its
    // parent and deletes it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
      grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
  }
  FolderBrowserDialogWindow window(dialog, status);
  // The handler keeps a reference to the local window object, which stays alive throughout exec().
  // Both signals are connected before initialized() runs, and initialized() runs before the dialog
  // is shown.
  if (FolderBrowserEvents* events = request.folderEvents) {
    // The folder under the cursor: the one highlighted, or the one entered.
    const auto changed = [events, &window](const QString& path) { events->selection_changed(window, path); };
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, changed);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, changed);
    events->initialized(window);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty()) return a;
  const QUrl chosen = dialog.selectedUrls().constFirst();
  a.accepted = true;
  // A folder that is no directory of the file system gives no path.
  a.path = chosen.isLocalFile() ? chosen.toLocalFile() : QString();
  return a;
}

}  // namespace

ChooserAnswer WidgetChooserPresenter::present(const ChooserRequest& request) {
  ChooserAnswer a;
  QWidget* parent = QApplication::activeWindow();
  if (request.kind == ChooserKind::Colour) {
    const std::uint32_t c = request.initialColour;
    // The colour is packed with red in the lowest byte: 0xFF8040 means red 0x40, green 0x80, blue
    // 0xFF. The answer is packed the same way.
    const QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), parent);
    // A cancelled colour dialog returns an invalid colour.
    if (!chosen.isValid()) return a;
    a.accepted = true;
    a.colour = static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
               (static_cast<std::uint32_t>(chosen.blue()) << 16);
    return a;
  }
  if (request.kind == ChooserKind::Folder) return present_folder_browser(request, parent);
  QFileDialog dialog(parent, request.title, request.initialPath);
  const bool save = request.kind == ChooserKind::SaveFile;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The option is a negative one, hence the inverted flag.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.filters.isEmpty()) {
    dialog.setNameFilters(request.filters);
    // An index outside the list leaves the dialog's own preselection in place.
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
      dialog.selectNameFilter(request.filters.at(request.filterIndex));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return a;
  a.accepted = true;
  a.path = dialog.selectedFiles().constFirst();
  // indexOf gives -1 when the selected filter is not in the request's list, for instance when that
  // list is empty; the answer then reports 0.
  a.filterIndex = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter()));
  if (a.filterIndex < 0) a.filterIndex = 0;
  return a;
}

void install_widget_chooser_presenter() {
  // Static, because the installed pointer must stay valid after this function returns.
  static WidgetChooserPresenter presenter;
  install_chooser_presenter(&presenter);
}

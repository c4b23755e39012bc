#include "platform/widget_chooser_presenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>

ChooserAnswer WidgetChooserPresenter::present(const ChooserRequest& request) {
  ChooserAnswer a;
  QWidget* parent = QApplication::activeWindow();
  if (request.kind == ChooserKind::Colour) {
    const std::uint32_t c = request.initialColour;
    const QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), parent);
    if (!chosen.isValid()) return a;
    a.accepted = true;
    a.colour = static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
               (static_cast<std::uint32_t>(chosen.blue()) << 16);
    return a;
  }
  if (request.kind == ChooserKind::Folder) {
    const QString dir = QFileDialog::getExistingDirectory(parent, request.title, request.initialPath);
    a.accepted = !dir.isEmpty();
    a.path = dir;
    return a;
  }
  QFileDialog dialog(parent, request.title, request.initialPath);
  const bool save = request.kind == ChooserKind::SaveFile;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.filters.isEmpty()) {
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
      dialog.selectNameFilter(request.filters.at(request.filterIndex));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return a;
  a.accepted = true;
  a.path = dialog.selectedFiles().constFirst();
  a.filterIndex = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter()));
  if (a.filterIndex < 0) a.filterIndex = 0;
  return a;
}

void install_widget_chooser_presenter() {
  static WidgetChooserPresenter presenter;
  install_chooser_presenter(&presenter);
}

// The model dialogs' tests: a started zavdesk (installation values, the
// keyword file), data sheets laid down by zav_fixture, and drivers that set a
// dialog's widgets by their object names (the control ids) and press OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include "desktop/documents/hs9_reference.h"
#include "desktop/documents/text_windows_support.h"
#include "documents/model_document.h"
#include "services/try_grid_wnd.h"

namespace model_dialogs {

template <typename W>
W* control(QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << "control " << id << " of " << dialog.objectName().toStdString();
  return w;
}

inline void click(QWidget& dialog, int id) {
  if (auto* b = control<QAbstractButton>(dialog, id)) b->click();
}

inline void type(QWidget& dialog, int id, const QString& text) {
  if (auto* e = control<QLineEdit>(dialog, id)) e->setText(text);
}

// The grid of a dialog (control 5).
inline CTryGridWnd* grid(QWidget& dialog) { return control<CTryGridWnd>(dialog, 5); }

// The lines of a command text.
inline QStringList lines_of(const QString& text) { return text.split(QLatin1Char('\n')); }

// Whether `text` holds `line` as one whole line (trailing carriage return
// ignored).
inline bool has_line(const QString& text, const QString& line) {
  for (QString l : lines_of(text)) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (l == line) return true;
  }
  return false;
}

inline QString without_ampersands(QString text) { return text.remove(QLatin1Char('&')); }

// The menu bar's action `item` under the menu `title`, its menu updated as
// when the user opens it.
inline QAction* menu_item(QMenuBar* bar, const QString& title, const QString& item) {
  for (QAction* top : bar->actions()) {
    if (without_ampersands(top->text()) != title || !top->menu()) continue;
    emit top->menu()->aboutToShow();
    for (QAction* a : top->menu()->actions())
      if (without_ampersands(a->text()) == item) return a;
  }
  return nullptr;
}

class ModelDialogTest : public text_windows::TextWindowTest {
 protected:
  // The model window in front, its document and view.
  CZAVModelDoc* model() const {
    for (CDocument* d : app_->m_pModelTemplate->documents())
      if (auto* m = dynamic_cast<CZAVModelDoc*>(d)) return m;
    return nullptr;
  }
  CZAVModelView* model_view() const { return view_of<CZAVModelView>(model()); }
  // Build_ZAV > `item` from the menu bar; false when it is missing or greyed.
  bool choose(const QString& item) {
    QAction* a = menu_item(frame()->menuBar(), QStringLiteral("Build_ZAV"), item);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    desk_test::process_events();
    return true;
  }
  // A model window made by Build_ZAV > Title/Specifications from the
  // current sheet, its dialog confirmed as it opens.
  CZAVModelDoc* model_on_current() {
    queue_dialog_driver([](QDialog& d) { d.accept(); });
    EXPECT_TRUE(choose(QStringLiteral("Title/Specifications")));
    return model();
  }
  QString text() const { return model() ? model()->commandText : QString(); }
  // Each of `lines` is a whole line of the model window's text.
  void expect_lines(std::initializer_list<const char*> lines) {
    const QString t = text();
    for (const char* line : lines)
      EXPECT_TRUE(has_line(t, QString::fromLatin1(line))) << line << "\n" << t.toStdString();
  }
  bool enabled(const QString& item) {
    QAction* a = menu_item(frame()->menuBar(), QStringLiteral("Build_ZAV"), item);
    return a && a->isEnabled();
  }
};

}  // namespace model_dialogs

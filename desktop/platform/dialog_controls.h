// The controls of the desktop's dialogs: each named by its id in decimal
// (its object name) and by its label (its accessible name), so that tests
// and screen readers find them as the dialog's template names them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

namespace dialog_controls {

// A label as a button or box shows it: "&" stands for itself, not for a
// mnemonic.
inline QString shown(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

template <typename Control>
Control* named(Control* c, int id, const QString& label = QString()) {
  c->setObjectName(QString::number(id));
  c->setAccessibleName(label);
  return c;
}

inline QLabel* label(QWidget* parent, int id, const QString& text) {
  return named(new QLabel(text, parent), id, text);
}
inline QLineEdit* edit(QWidget* parent, int id, const QString& label = QString()) {
  return named(new QLineEdit(parent), id, label);
}
inline QPushButton* button(QWidget* parent, int id, const QString& text) {
  auto* b = named(new QPushButton(shown(text), parent), id, text);
  b->setAutoDefault(false);
  return b;
}
// Check boxes and option buttons whose checks the dialog's handlers set.
inline QCheckBox* check(QWidget* parent, int id, const QString& text) {
  return named(new QCheckBox(shown(text), parent), id, text);
}
inline QRadioButton* radio(QWidget* parent, int id, const QString& text) {
  auto* b = named(new QRadioButton(shown(text), parent), id, text);
  b->setAutoExclusive(false);
  return b;
}
inline QGroupBox* group(QWidget* parent, int id, const QString& text) {
  return named(new QGroupBox(shown(text), parent), id, text);
}
inline QComboBox* combo(QWidget* parent, int id, const QString& label = QString()) {
  return named(new QComboBox(parent), id, label);
}
inline QListWidget* list(QWidget* parent, int id, const QString& label = QString()) {
  auto* l = named(new QListWidget(parent), id, label);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return l;
}

// A click handler that is the control's own: an option button or check box
// whose check the program sets keeps the check the handler gives it.
template <typename Button, typename F>
void on_click(Button* b, QObject* context, F f) {
  QObject::connect(b, &QAbstractButton::clicked, context, [b, f](bool) { f(b); });
}

}  // namespace dialog_controls

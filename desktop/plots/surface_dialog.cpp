/*
 * Builds the surface plot's dialog and, on OK, turns its four range edits into numbers. The
 * results reach the members, and so the getters, just when all four parse.
 */
#include "plots/surface_dialog.h"

#include <QGridLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

using namespace dialog_controls;

CdlgDataplotSurface::CdlgDataplotSurface(const QString& description, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("6306"));
  setWindowTitle(QStringLiteral("Surface Plot"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  auto* grid = new QGridLayout;
  const int ids[4] = {10, 11, 13, 14};
  const char* labels[4] = {"X start", "X end", "Y start", "Y end"};
  for (int k = 0; k < 4; ++k) {
    m_edits[k] = edit(this, ids[k], QString::fromLatin1(labels[k]));
    m_edits[k]->setText(QStringLiteral("0"));
    // Two label and edit pairs share a row: k = 3, "Y end", puts its label in row 1, column 2 and
    // its edit in column 3.
    grid->addWidget(label(this, 20 + k, QString::fromLatin1(labels[k])), k / 2, (k % 2) * 2);
    grid->addWidget(m_edits[k], k / 2, (k % 2) * 2 + 1);
  }
  layout->addLayout(grid);
  m_edit16 = edit(this, 16, QStringLiteral("Formula"));
  layout->addWidget(m_edit16);
  layout->addWidget(label(this, 17, QStringLiteral("Example: V3=x^2*sin(x)*cos(y);")));
  layout->addWidget(label(this, 18, QStringLiteral("x range (5,10), y range (-5,5)")));
  add_ok_cancel(this, layout);
}

void CdlgDataplotSurface::accept() {
  // Parsed into a local array first, so a refused edit leaves the earlier results untouched and
  // the dialog open.
  double v[4] = {};
  for (int k = 0; k < 4; ++k) {
    bool ok = false;
    // The C locale makes the decimal sign a point whatever the user's regional settings are.
    v[k] = QLocale::c().toDouble(m_edits[k]->text().trimmed(), &ok);
    if (!ok) {
      message_box(QStringLiteral("Please enter a number."));
      m_edits[k]->setFocus();
      return;
    }
  }
  m_x0 = v[0];
  m_x1 = v[1];
  m_y0 = v[2];
  m_y1 = v[3];
  m_formula = m_edit16->text();
  QDialog::accept();
}

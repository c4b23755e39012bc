/*
 * Builds the start-up window, with a drawn picture and a check box, and the plain About box. The
 * check box is tied to an integer that lives outside the dialog: showing the window reads it and a
 * click writes it, so OK only closes the window. The pointer to that integer has to be set before
 * the window is shown.
 */
#include "shell/startup_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

// The start-up picture: the program's name on a coloured band.
QPixmap startup_picture() {
  QPixmap pm(360, 120);
  pm.fill(QColor(20, 60, 130));
  QPainter p(&pm);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPointSize(20);
  f.setBold(true);
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, load_string(res::kMainFrame));
  return pm;
}

}  // namespace

dlgZAVStartup::dlgZAVStartup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgZAVStartup"));
  setWindowTitle(QStringLiteral("ZAV 6.3 for Linux Startup"));
  auto* layout = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(startup_picture());
  layout->addWidget(picture);
  m_check = new QCheckBox(QStringLiteral("Do not display at next time"), this);
  layout->addWidget(m_check);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Each click inverts the preference at once.
  connect(m_check, &QCheckBox::clicked, this, [this] {
    // A non-zero value becomes 0, and 0 becomes 1. The clicked signal comes from clicks and not
    // from setChecked, so showEvent can set the box without changing the preference.
    if (m_pShowStartupTips) *m_pShowStartupTips = *m_pShowStartupTips != 0 ? 0 : 1;
  });
}

void dlgZAVStartup::showEvent(QShowEvent* event) {
  // The sense is reversed: a stored 0 ticks the box. With no pointer set the box is shown
  // unticked.
  m_check->setChecked(m_pShowStartupTips && *m_pShowStartupTips == 0);
  QDialog::showEvent(event);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About ZAV for Linux"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("ZAV 6.3 for Linux (Build 116)"), this));
  layout->addWidget(new QLabel(QStringLiteral("Distributed by Pelorin"), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

/*
 * Lays out three check boxes and two number fields and, on OK, copies them into the plain members
 * behind the getters. Until accept runs, those members keep the defaults given in the header.
 */
#include "plots/missing_data_dialog.h"

#include <QGridLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/dialog_controls.h"
#include "platform/modal_dialog.h"

using namespace dialog_controls;

CdlgDataplotMissing::CdlgDataplotMissing(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("288"));
  setWindowTitle(QStringLiteral("Missing Data Specifications"));
  auto* layout = new QVBoxLayout(this);
  m_box1031 = check(this, 1031, QStringLiteral("Display Z-score Map"));
  layout->addWidget(m_box1031);
  auto* grid = new QGridLayout;
  m_box1030 = check(this, 1030, QStringLiteral("Exclude cases with more than"));
  m_edit1033 = edit(this, 1033, QStringLiteral("Exclude cases with more than"));
  m_edit1033->setText(QStringLiteral("0"));
  m_box1032 = check(this, 1032, QStringLiteral("Display univariate outlier from"));
  m_edit1034 = edit(this, 1034, QStringLiteral("Display univariate outlier from"));
  m_edit1034->setText(QStringLiteral("3.0"));
  grid->addWidget(m_box1030, 0, 0);
  grid->addWidget(m_edit1033, 0, 1);
  grid->addWidget(label(this, 1035, QStringLiteral("% of missing variables")), 0, 2);
  grid->addWidget(m_box1032, 1, 0);
  grid->addWidget(m_edit1034, 1, 1);
  grid->addWidget(label(this, 1036, QStringLiteral("standard deviations")), 1, 2);
  layout->addLayout(grid);
  add_ok_cancel(this, layout);
}

void CdlgDataplotMissing::accept() {
  m_zScoreMap = m_box1031->isChecked() ? 1 : 0;
  m_exclude = m_box1030->isChecked() ? 1 : 0;
  m_outliers = m_box1032->isChecked() ? 1 : 0;
  // A text that reads as no number counts as 0.
  m_percent = QLocale::c().toDouble(m_edit1033->text().trimmed());
  m_deviations = QLocale::c().toDouble(m_edit1034->text().trimmed());
  QDialog::accept();
}

// The surface plot's dialog: the x and y ranges and the formula.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "Surface Plot" (6306): edits 10 and 11 the x range, 13 and 14 the y
// range (numbers), 16 the formula of x and y that assigns V3. OK refuses an
// edit that holds no number.
class CdlgDataplotSurface : public QDialog {
 public:
  explicit CdlgDataplotSurface(const QString& description, QWidget* parent = nullptr);

  // After OK.
  double xStart() const { return m_x0; }
  double xEnd() const { return m_x1; }
  double yStart() const { return m_y0; }
  double yEnd() const { return m_y1; }
  const QString& formula() const { return m_formula; }

  void accept() override;

 private:
  QLineEdit* m_edits[4] = {};
  QLineEdit* m_edit16 = nullptr;
  double m_x0 = 0, m_x1 = 0, m_y0 = 0, m_y1 = 0;
  QString m_formula;
};

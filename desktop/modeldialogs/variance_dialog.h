// "Build Variances/Covariances" (6402): the variances and covariances of a
// group's independent variables as the lower triangle of a grid.
#pragma once

#include <QDialog>

#include "modeldialogs/equation_grid_dialog.h"

class CZAVModelView;

class CShowEquation : public QDialog {
 public:
  // `carryOver`: the group may start from the previous group's triangle
  // (during a first pass over the groups).
  CShowEquation(GroupTables tables, bool carryOver, QWidget* parent = nullptr);
  void accept() override;

  CTryGridWnd* m_grid;  // 5
  QLabel* m_caption;    // 1014

 private:
  int N() const;
  GroupTables t;
};

// Build_ZAV > Variances/Covariances of the model window.
void run_variances_command(CZAVModelView& view);
// The dialog on group `index` of the view's model; true after OK.
bool run_variances_dialog(CZAVModelView& view, int index, bool carryOver);

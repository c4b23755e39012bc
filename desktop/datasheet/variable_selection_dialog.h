// "Variable Selection Dialog Box": which variables of one source of a join
// or merge take part. OK replaces that side's selection (in file order,
// whatever the order of picking); Cancel leaves it.
#pragma once

#include <QDialog>
#include <vector>

struct SourcePair;
class QLabel;
class QListWidget;

class CdlgGridSelVariable : public QDialog {
  Q_OBJECT
 public:
  // `side` is 1 or 2; its source must be chosen.
  CdlgGridSelVariable(SourcePair* pair, int side, QWidget* parent = nullptr);
  // ">" and "<": the highlighted entries of the list change sides; with
  // none highlighted " Do not Select Variable !" and nothing changes.
  void OnChoose();
  void OnRemove();
  void OnChooseAll();  // ">>"
  void OnRemoveAll();  // "<<"
  void accept() override;

  QLabel* m_fileName;        // 4
  QListWidget* m_available;  // 5 "Variable list"
  QListWidget* m_chosen;     // 6 "Selected variables"

 private:
  void move_highlighted(QListWidget* list, bool to_chosen);
  void fill_lists();
  SourcePair* m_pair;
  int m_side;
  std::vector<int> m_flags;  // per variable: 1 available, 0 chosen
};

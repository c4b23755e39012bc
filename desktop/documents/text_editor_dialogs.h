// The text windows' dialogs: "Font Selection", the style list and "Goto
// Line".
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "platform/rich_edit_view.h"

class QLineEdit;
class QListWidget;

// One listed face (the face list's item data).
struct FontEntry {
  QString faceName;
  QString scriptName;
  int charSet = 1;
  int pitchAndFamily = 0;
  int fontFlags = 0;  // 0x200 scalable (TrueType), 0x400 device font
};

class CdlgFontSelection : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgFontSelection(QWidget* parent = nullptr);
  ~CdlgFontSelection() override;

  // The caller's format, written by OK.
  RichCharFormat* charFormat = nullptr;

  void FillFaceList();
  void FillSizeList(const QString& face);
  int GetTwipSize() const;
  void SetTwipSize(int twips);
  void OnSelchangeFaceList();
  void OnSelchangeSizeList();
  void accept() override;

  QListWidget* faceList = nullptr;  // 1356
  QLineEdit* faceEdit = nullptr;    // 1357
  QLineEdit* sizeEdit = nullptr;    // 1358
  QListWidget* sizeList = nullptr;  // 1359
  int lastTwipSize = -1;

 private:
  std::vector<std::unique_ptr<FontEntry>> m_entries;
  const FontEntry* entry_of(const QString& shown) const;
  void InsertSize(int twips);
};

class CdlgFontStyle : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgFontStyle(QWidget* parent = nullptr);
  QListWidget* list = nullptr;  // 1028
};

class CdlgGotoLine : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGotoLine(QWidget* parent = nullptr);
  void accept() override;
  int lineNumber = 1;
  QLineEdit* edit = nullptr;  // 1562
};

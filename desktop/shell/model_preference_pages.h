// The five pages of the preference sheet over the default model record
// (the record every new model starts from) and BuildModelPreferences:
// Build ZAV Model, ZAV info, ZAV Simulation, ZAV Parameter Test, ZAV Save.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "documents/model_group_record.h"
#include "shell/preference_sheet.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QWidget;

// The controls of a page bound to fields of the default record: loaded
// from it, checked, and stored into it.
class RecordBindings {
 public:
  void check(QCheckBox* box, model_field::I16 field);
  void check(QCheckBox* box, model_field::I32 field);
  void radios(QButtonGroup* group, model_field::I16 field);
  void radios(QButtonGroup* group, model_field::I32 field);
  // Integer edits read through the real conversion, truncated toward zero.
  void integer(QLineEdit* edit, model_field::I16 field);
  void integer(QLineEdit* edit, model_field::I32 field);
  void real(QLineEdit* edit, model_field::F64 field, const char* format);
  // A text edit held to the field's limit; `name` names it in a refusal.
  void text(QLineEdit* edit, model_field::Text field, const QString& name);

  void load(const ModelGroupRecord& rec) const;
  // False, after a message naming the field, when a text cannot be stored.
  bool check_texts(const ModelGroupRecord& rec) const;
  void store(ModelGroupRecord& rec) const;

 private:
  struct Binding {
    std::function<void(const ModelGroupRecord&)> load;
    std::function<void(ModelGroupRecord&)> store;
  };
  struct TextBinding {
    QLineEdit* edit;
    model_field::Text field;
    QString name;
  };
  std::vector<Binding> m_bindings;
  std::vector<TextBinding> m_texts;
};

// A page over the default record, with its bindings.
class CModelPreferencePage : public CPreferencePage {
  Q_OBJECT
 public:
  using CPreferencePage::CPreferencePage;
  void LoadPreferences(PreferenceSet* set) override;
  bool CheckPreferences() override;

 protected:
  void store_fields() override;
  // What the bindings do not cover.
  virtual void load_more(const PreferenceSet&) {}
  virtual void store_more(PreferenceSet&) {}
  RecordBindings m_bind;
};

class CPageBuildZavModel : public CModelPreferencePage {
  Q_OBJECT
 public:
  CPageBuildZavModel();
  bool CheckPreferences() override;
  QButtonGroup* m_startValue;
  QButtonGroup* m_multilevel;  // ML, HLM, MUML, None
  QCheckBox* m_loop;
  QCheckBox* m_agls;
  QLineEdit* m_loopCount;
  QLineEdit* m_intercept;
  QLineEdit* m_slopeStart;
  QLineEdit* m_slopeIncrement;
  QCheckBox* m_showDialog;

 protected:
  void load_more(const PreferenceSet& set) override;
  void store_more(PreferenceSet& set) override;
};

class CPageZavInfo : public CModelPreferencePage {
  Q_OBJECT
 public:
  CPageZavInfo();
  std::vector<QCheckBox*> m_outputChecks;  // the fifteen /OUTPUT boxes
  QCheckBox* m_aglsFully;
  QCheckBox* m_ellipticalFully;

 protected:
  void store_more(PreferenceSet& set) override;
};

class CPageZavSimulation : public CModelPreferencePage {
  Q_OBJECT
 public:
  CPageZavSimulation();
};

class CPageZavParamTest : public CModelPreferencePage {
  Q_OBJECT
 public:
  CPageZavParamTest();
};

class CPageZavSave : public CModelPreferencePage {
  Q_OBJECT
 public:
  CPageZavSave();
};

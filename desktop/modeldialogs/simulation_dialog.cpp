/*
 * Edits the simulation options of one model group. The constructor builds the controls and ties
 * the check boxes and radio buttons to fields of the working record; FillControls loads the record
 * into the controls, and ReadControls writes the edit boxes back. The inputs other than the main
 * switch are collected in m_options, which EnableOptions enables or greys as one block.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;
using namespace section_parts;

dlgZAVSimulation::dlgZAVSimulation(QWidget* parent) : CZAVSectionDialogOf(6211, parent) {
  using namespace SimulationRecord;
  QBoxLayout* layout = column(this, QStringLiteral("Build SIMULATION Options"));
  // workingCopy is looked up on each call, so a binding follows whichever record is attached at
  // that moment and holds no reference that could go stale.
  const RecordAccess rec = [this]() -> ModelGroupRecord& { return workingCopy->record(); };
  // Fills one radio group and lays it out. The record holds the code, not the button's position:
  // in m_type a stored 3 belongs to button 1006, the third in the list, and a stored 2 to button
  // 1003, the fourth.
  const auto radios = [&](std::vector<RadioChoice>& group, model_field::I32 field,
                          std::initializer_list<std::tuple<int, const char*, int>> buttons) {
    for (const auto& [id, text, code] : buttons)
      group.push_back({radio(this, id, QString::fromLatin1(text)), code});
    for (const RadioChoice& c : group) {
      layout->addWidget(c.button);
      m_options.push_back(c.button);
    }
    // The field is captured by value because the handler outlives this call. ReadControls does not
    // look at the radio groups, so this callback is what carries a choice into the record.
    bind_radios(group, this, [this, field](int v) { set(workingCopy->record(), field, v); });
  };
  const auto numberEdit = [&](int labelId, int id, const char* text) {
    // A label number of 0 leaves the label out.
    if (labelId) layout->addWidget(label(this, labelId, QString::fromLatin1(text)));
    QLineEdit* e = edit(this, id, QString::fromLatin1(text));
    layout->addWidget(e);
    m_options.push_back(e);
    return e;
  };
  // Kept out of m_options: if the main switch were greyed with the rest, the user could not turn
  // the simulation back on.
  m_on = check(this, 1018, QStringLiteral("Do you want to perform simulation?"));
  layout->addWidget(m_on);
  // EnableOptions reads the flag from the record and not from the box, so it relies on the switch
  // being stored before the callback runs.
  bind_switch(m_on, this, rec, simulationOn, [this](int) { EnableOptions(); });
  layout->addWidget(group(this, 3, QStringLiteral("Type of Simulations")));
  radios(m_type, simulationType,
         {{1001, "Generating Data and Estimates", 0},
          {1002, "Resampling -- Bootstrap", 1},
          {1006, "Model-based Bootstrap", 3},
          {1003, "Resampling -- Jackknife", 2}});
  m_n = numberEdit(27, 1005, "N=");
  layout->addWidget(group(this, 33, QStringLiteral("Simulation Parameters")));
  m_replications = numberEdit(8, 1022, "Number of replications");
  m_seed = numberEdit(10, 11, "Seeds");
  layout->addWidget(label(this, 12, QStringLiteral("Save data ?")));
  radios(m_save, saveMode,
         {{13, "Do not save data", 0},
          {14, "Into a separate file in each replication", 1},
          {15, "Concatenate all replications in one big file", 2}});
  m_prefix = numberEdit(16, 17, "Prefix for data file name");
  layout->addWidget(group(this, 18, QStringLiteral("Data parameters")));
  layout->addWidget(label(this, 19, QStringLiteral("Where the population comes from?")));
  radios(m_population, population,
         {{1014, "From the specified model", 0}, {1015, "From the specified covariance matrix", 1}});
  m_contaminate = check(this, 1016, QStringLiteral("Do you want to contaminate your data ?"));
  layout->addWidget(m_contaminate);
  bind_switch(m_contaminate, this, rec, contaminateOn);
  m_options.push_back(m_contaminate);
  m_factor = numberEdit(23, 1017, "Contamination factor");
  m_percent = numberEdit(25, 1019, "Percentage");
  layout->addWidget(group(this, 32, QStringLiteral("Simulating missing data")));
  m_missing = check(this, 1008, QStringLiteral("Do you want to simulate missing cells ?"));
  layout->addWidget(m_missing);
  bind_switch(m_missing, this, rec, missingOn);
  m_options.push_back(m_missing);
  m_ratio = numberEdit(30, 1009, "ratio of missings");
  finish(this, layout);
}

void dlgZAVSimulation::EnableOptions() {
  const bool on = get(workingCopy->record(), SimulationRecord::simulationOn) == 1;
  for (QWidget* w : m_options) w->setEnabled(on);
}

void dlgZAVSimulation::FillControls() {
  using namespace SimulationRecord;
  ModelGroupRecord& r = workingCopy->record();
  // A stored N stays; only a group without one takes the open sheet's
  // case count (or 100).
  if (get(r, sampleSize) <= 0) set(r, sampleSize, caseCount > 0 ? caseCount : 100);
  m_on->setChecked(get(r, simulationOn) == 1);
  m_contaminate->setChecked(get(r, contaminateOn) == 1);
  m_missing->setChecked(get(r, missingOn) == 1);
  m_replications->setText(c_format_int(get(r, replications)));
  m_seed->setText(c_format("%.2f", get(r, seed)));
  m_factor->setText(c_format("%.2f", get(r, contaminationFactor)));
  m_percent->setText(c_format("%.2f", get(r, contaminationPercent)));
  m_ratio->setText(c_format("%.2f", get(r, missingRatio)));
  // Filled after the default above has been put in the record, so the box shows a positive N: with
  // nothing stored and no cases in the sheet it reads 100.
  m_n->setText(c_format_int(get(r, sampleSize)));
  m_prefix->setText(QString::fromLatin1(get(r, dataPrefix).c_str()));
  set_radio(m_type, get(r, simulationType));
  set_radio(m_save, get(r, saveMode));
  set_radio(m_population, get(r, population));
  // Called directly so that the greying matches the record even when setChecked above leaves the
  // box as it was.
  EnableOptions();
}

// Both whole numbers are parsed before the first write, so a bad replication count or N returns
// false with the record untouched by this method.
bool dlgZAVSimulation::ReadControls() {
  using namespace SimulationRecord;
  ModelGroupRecord& r = workingCopy->record();
  const auto reps = read_int32(m_replications);
  if (!reps) return false;
  const auto n = read_int32(m_n);
  if (!n) return false;
  // The prefix is three characters at most: a longer one is cut.
  if (!store_text(r, dataPrefix, m_prefix->text().left(static_cast<int>(dataPrefix.limit)))) return false;
  set(r, contaminationFactor, read_real_number(m_factor->text()));
  set(r, contaminationPercent, read_real_number(m_percent->text()));
  set(r, seed, read_real_number(m_seed->text()));
  set(r, missingRatio, read_real_number(m_ratio->text()));
  set(r, replications, *reps);
  set(r, sampleSize, *n);
  return true;
}

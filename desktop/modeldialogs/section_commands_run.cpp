// The Build_ZAV commands of the section dialogs: each points its dialog at
// the record the command edits (the model view's RunSectionDialog finds
// it), with the model's tables where the dialog lists parameters, and does
// what the command does after OK.
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "documents/model_document.h"
#include "documents/text_views.h"
#include "modeldialogs/section_dialogs.h"
#include "platform/resource_ids.h"

void simulation_switches_output(ModelContents& contents) {
  if (contents.groupList.empty()) return;
  // The simulated data go to the output file; without a name of its own
  // it gets the default, so the section never says DATA=''.
  ModelGroupRecord& r = contents.groupList.front().record;
  set(r, OutputRecord::outputOn, 1);
  set(r, OutputRecord::outputDataFileOn, 1);
  if (get(r, OutputRecord::outputDataFile).empty()) set(r, OutputRecord::outputDataFile, "ZAVOUT.ZVT");
}

// Reliability and the factor analysis, once switched on, stand for the
// whole model: it is built.
void mark_model_built(ModelContents& contents) {
  if (contents.groupList.empty()) return;
  ModelGroupRecord& r = contents.groupList.front().record;
  set(r, GroupRecordHeader::groupModelDone, 1);
  set(r, GroupRecordHeader::modelBuilt, 1);
}

namespace section_commands {

namespace {

template <typename Dialog>
bool run(CZAVModelView& view, int id, int code, Dialog& dialog) {
  return view.RunSectionDialog(id, code, dialog);
}

template <typename Dialog>
bool run_with_tables(CZAVModelView& view, int id, int code, Dialog& dialog) {
  dialog.contents = &view.GetDocument()->contents;
  return view.RunSectionDialog(id, code, dialog);
}

ModelGroup& current_group(CZAVModelView& view) {
  return view.GetDocument()->contents.groupList[static_cast<std::size_t>(view.currentGroup)];
}

void mark_built(CZAVModelView& view, int code) {
  mark_model_built(view.GetDocument()->contents);
  view.BuildCommandText(code);
}

}  // namespace

void run_print(CZAVModelView& view) {
  dlgZAVPrint d;
  run(view, cmd::kBuildPrint, 6, d);
}
void run_technical(CZAVModelView& view) {
  dlgZAVTechnical d;
  run(view, cmd::kBuildTechnical, 9, d);
}
void run_output(CZAVModelView& view) {
  dlgZAVOutput d;
  run(view, cmd::kBuildOutput, 7, d);
}
void run_save_data(CZAVModelView& view) {
  dlgZAVSaveData d;
  run(view, cmd::kBuildSaveData, 8, d);
}

void run_simulation(CZAVModelView& view) {
  dlgZAVSimulation d;
  if (const CZAVGridDoc* sheet = get_current_data_sheet())
    d.caseCount = sheet->header().is_matrix() ? sheet->header().sampleSize : sheet->header().rowCount;
  if (!run(view, cmd::kBuildSimulation, 11, d)) return;
  simulation_switches_output(view.GetDocument()->contents);
  view.BuildCommandText(11);
}

void run_reliability(CZAVModelView& view) {
  dlgZAVReliability d;
  if (run(view, cmd::kBuildReliability, 10, d) &&
      get(current_group(view).record, ReliabilityRecord::reliabilityOn) == 1)
    mark_built(view, 10);
}

void run_efa(CZAVModelView& view) {
  dlgZAVEFA d;
  if (run(view, cmd::kBuildEfa, 14, d) && get(current_group(view).record, EFARecord::efaOn) == 1)
    mark_built(view, 14);
}

void run_constraints(CZAVModelView& view) {
  const ModelContents& contents = view.GetDocument()->contents;
  if (contents.groupList.empty()) return;
  const ModelGroupRecord& first = contents.groupList.front().record;
  if (get(first, GroupRecordHeader::groupCount) > 1) {
    dlgZAVMultiConstraints d;
    d.crossGroups = get(first, EquationBuildSettings::buildType) == 2;
    run_with_tables(view, cmd::kBuildConstraints, 12, d);
  } else {
    dlgZAVSingleConstraints d;
    run_with_tables(view, cmd::kBuildConstraints, 12, d);
  }
}

void run_inequality(CZAVModelView& view) {
  dlgZAVInequality d;
  run_with_tables(view, cmd::kBuildInequality, 13, d);
}
void run_lm_test(CZAVModelView& view) {
  dlgZAVLMtest d;
  run_with_tables(view, cmd::kBuildLmTest, 4, d);
}
void run_wald_test(CZAVModelView& view) {
  dlgZAVWaldTest d;
  run_with_tables(view, cmd::kBuildWaldTest, 5, d);
}

}  // namespace section_commands

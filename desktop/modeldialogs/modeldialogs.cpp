/*
 * Maps the ids of the model window's build commands to the functions that run them. A caller asks
 * section_command_handler for an id and gets a function to call with its view, or null.
 */
#include "modeldialogs/modeldialogs.h"

#include <iterator>

#include "modeldialogs/equation_build_dialog.h"
#include "modeldialogs/section_dialogs.h"
#include "modeldialogs/specifications_dialog.h"
#include "modeldialogs/variance_dialog.h"
#include "platform/resource_ids.h"

namespace {

// One row per Build_ZAV command whose dialog is built.
struct SectionCommand {
  int id;
  SectionCommandHandler run;
};
// The table is searched by id, so the order of the rows has no effect on the result. Each id
// should occur once, since the first match wins.
constexpr SectionCommand kSectionCommands[] = {
    {cmd::kBuildTitleSpecifications, run_title_specifications},
    {cmd::kBuildEquations, run_equations_command},
    {cmd::kBuildVariancesCovariances, run_variances_command},
    {cmd::kBuildConstraints, section_commands::run_constraints},
    {cmd::kBuildInequality, section_commands::run_inequality},
    {cmd::kBuildLmTest, section_commands::run_lm_test},
    {cmd::kBuildWaldTest, section_commands::run_wald_test},
    {cmd::kBuildPrint, section_commands::run_print},
    {cmd::kBuildTechnical, section_commands::run_technical},
    {cmd::kBuildSimulation, section_commands::run_simulation},
    {cmd::kBuildOutput, section_commands::run_output},
    {cmd::kBuildSaveData, section_commands::run_save_data},
    {cmd::kBuildReliability, section_commands::run_reliability},
    {cmd::kBuildEfa, section_commands::run_efa},
};

}  // namespace

bool working_array_dialog_available() { return true; }

// An id without a row gives null, so the result must be tested before it is called.
SectionCommandHandler section_command_handler(int id) {
  for (const SectionCommand& c : kSectionCommands)
    if (c.id == id) return c.run;
  return nullptr;
}

#include "modeldialogs/modeldialogs.h"

#include <iterator>

#include "modeldialogs/equation_build_dialog.h"
#include "modeldialogs/specifications_dialog.h"
#include "modeldialogs/variance_dialog.h"
#include "platform/resource_ids.h"

namespace {

// One row per Build_ZAV command whose dialog is built.
struct SectionCommand {
  int id;
  SectionCommandHandler run;
};
constexpr SectionCommand kSectionCommands[] = {
    {0, nullptr},  // no command has id 0: keeps the table non-empty
    {cmd::kBuildTitleSpecifications, run_title_specifications},
    {cmd::kBuildEquations, run_equations_command},
    {cmd::kBuildVariancesCovariances, run_variances_command},
};

}  // namespace

bool working_array_dialog_available() { return true; }

SectionCommandHandler section_command_handler(int id) {
  for (const SectionCommand& c : kSectionCommands)
    if (c.id == id && id != 0) return c.run;
  return nullptr;
}

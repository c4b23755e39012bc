#include "modeldialogs/modeldialogs.h"

#include <iterator>

namespace {

// One row per Build_ZAV command whose dialog is built.
struct SectionCommand {
  int id;
  SectionCommandHandler run;
};
constexpr SectionCommand kSectionCommands[] = {
    {0, nullptr},  // no command has id 0: keeps the table non-empty
};

}  // namespace

bool working_array_dialog_available() { return true; }

SectionCommandHandler section_command_handler(int id) {
  for (const SectionCommand& c : kSectionCommands)
    if (c.id == id && id != 0) return c.run;
  return nullptr;
}

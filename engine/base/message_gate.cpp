// The message gate: every numbered message is counted here and printed at
// most its limit (5) times per run; the fifth time a two-line notice says
// that later ones are suppressed.
#include "base/base.h"
#include "platform/edits.h"

namespace zav {

void INITMSG(Run& run) {
  MessageRecord& m = run.MESSAGE;
  for (int i = 0; i < kErrorMessages; ++i) {
    m.ErrorCount[i] = 0;
    m.ErrorLimit[i] = 5;
  }
  for (int i = 0; i < kWarningMessages; ++i) {
    m.WarningCount[i] = 0;
    m.WarningLimit[i] = 5;
  }
  for (int i = 0; i < kNoteMessages; ++i) {
    m.NoteCount[i] = 0;
    m.NoteLimit[i] = 5;
  }
}

bool SHOWMSG(Run& run, int kind, int number) {
  MessageRecord& m = run.MESSAGE;
  std::int32_t* count = nullptr;
  std::int32_t* limit = nullptr;
  const char* word = nullptr;
  switch (kind) {
    case 1:
      if (number < 1 || number > kErrorMessages) return true;
      count = &m.ErrorCount[number - 1];
      limit = &m.ErrorLimit[number - 1];
      word = " ERROR ";
      break;
    case 2:
      if (number < 1 || number > kWarningMessages) return true;
      count = &m.WarningCount[number - 1];
      limit = &m.WarningLimit[number - 1];
      word = "WARNING";
      break;
    case 3:
      if (number < 1 || number > kNoteMessages) return true;
      count = &m.NoteCount[number - 1];
      limit = &m.NoteLimit[number - 1];
      word = "  NOTE ";
      break;
    default:
      // Every site passes a constant pair; an unknown kind is let through so
      // that no message is lost.
      return true;
  }
  *count += 1;
  bool show = *count <= *limit;
  if (*count == *limit) {
    report_blank(run);
    report(run,
           std::string(" *** THE FOLLOWING ") + word + " HAS BEEN PRINTED" + edit_I(*count, 3) + " TIMES.");
    report(run, " *** ANY ADDITIONAL ONES WILL BE BE SUPPRESSED.");
  }
  return show;
}

}  // namespace zav

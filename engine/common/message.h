// MESSAGE: the counters of the message gate. Kinds: 1 ERROR (numbers 1-422),
// 2 WARNING (1-63), 3 NOTE (1-105). Only SHOWMSG and INITMSG touch it.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr int kErrorMessages = 422;
inline constexpr int kWarningMessages = 63;
inline constexpr int kNoteMessages = 105;

struct MessageRecord {
  std::int32_t ErrorCount[kErrorMessages] = {};
  std::int32_t WarningCount[kWarningMessages] = {};
  std::int32_t NoteCount[kNoteMessages] = {};
  std::int32_t ErrorLimit[kErrorMessages] = {};
  std::int32_t WarningLimit[kWarningMessages] = {};
  std::int32_t NoteLimit[kNoteMessages] = {};
};

}  // namespace zav

// MESSAGE: the counters of the message gate. Kinds: 1 ERROR (numbers 1-422),
// 2 WARNING (1-63), 3 NOTE (1-105). Only SHOWMSG and INITMSG touch it.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr int kErrorMessages = 422;
inline constexpr int kWarningMessages = 63;
inline constexpr int kNoteMessages = 105;

// The limits start at 5 (the gate's initial values), so that a message
// written before the first INITMSG of a run is gated like any other.
struct MessageRecord {
  MessageRecord() {
    for (auto& v : ErrorLimit) v = 5;
    for (auto& v : WarningLimit) v = 5;
    for (auto& v : NoteLimit) v = 5;
  }
  std::int32_t ErrorCount[kErrorMessages] = {};
  std::int32_t WarningCount[kWarningMessages] = {};
  std::int32_t NoteCount[kNoteMessages] = {};
  std::int32_t ErrorLimit[kErrorMessages] = {};
  std::int32_t WarningLimit[kWarningMessages] = {};
  std::int32_t NoteLimit[kNoteMessages] = {};
};

}  // namespace zav

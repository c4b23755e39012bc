// LINBUF: the record last read from the command file, its statement text,
// and the delimiter string of the token layer; with the reader's state words.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

inline constexpr int kRecordWidth = 80;

struct LinbufRecord {
  // The variable letters V F E D, then = . + - , ! * blank ( ) ; /.
  const std::string DELIM = "VFED=.+-,!* ();/";
  // Columns 1-80 of the record last read, blank-filled (CARD[0] is column 1).
  std::string CARD = std::string(kRecordWidth, ' ');
  // Its statement text, blank-filled; LSTMT characters are used.
  std::string STMT = std::string(kRecordWidth, ' ');
  // The same statement text with its letters in the case typed (character
  // k stands for character k of STMT): file names read without quotes are
  // taken from here.
  std::string TypedSTMT = std::string(kRecordWidth, ' ');
};

// Reader state beside LINBUF.
struct ReaderState {
  std::int32_t LSTMT = 0;  // characters in STMT
  // Section whose header was read last; 33 after a header that names no
  // section; 32 at the end of the file; 0 before the first header.
  std::int32_t ISEC = 0;
  std::int32_t NREC = 0;    // records read since the program started
  std::int32_t NLPAGE = 0;  // lines on the current report page
  bool INQUOT = false;      // an apostrophe is open (carried over records)
  std::int32_t NQLINE = 0;  // consecutive records that ended inside quotes
  bool LISTON = true;       // records are listed in the report
  char TABCHR = '\t';       // set by the driver at the start of the run
  // True when the last READIN ended on a section header record.
  bool HeaderRead = false;
  // True after a read found the end of the command file.
  bool AtEndOfFile = false;
  // Records read since the command file was last rewound.
  std::int32_t RecordsSinceRewind = 0;
};

}  // namespace zav

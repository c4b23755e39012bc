// The engine's front door: run arguments from the command line or the
// window's prompts, the opening of the command file and the listing.
#pragma once

#include <string>
#include <vector>

#include "common/run.h"
#include "platform/report_lock.h"

namespace zav {

// Outcome of reading the run arguments.
enum class StartOutcome {
  Run,          // the command file (unit 8) and the listing (unit 3) are open
  Usage,        // the usage text was shown; stop
  NoModelFile,  // "Fatal error: incorrect input model file " was shown; stop
  NoListing,    // the listing could not be created; stop
  ReportInUse,  // another run holds the lock of the report's name; stop
};

// The longest OUT= path taken (the system's limit for a path), and the
// largest work-array length (the engine's 32-bit word count).
inline constexpr int kLongestPath = 4095;
inline constexpr long long kLargestLength = 2147483647;

struct RunArguments {
  std::string output_name = std::string(256, ' ');
  std::string length_text = std::string(9, ' ');
  bool given = false;    // at least one command-line argument
  std::string too_long;  // "IN=" or "OUT=" when that path exceeds its limit
  int limit = 0;         // the limit it exceeds
};

// Reads the command-line arguments (argv[1..]) into run.ModelFileName and
// `args`. Returns false when the usage text was shown.
bool GETCMD(Run& run, const std::vector<std::string>& argv, RunArguments& args);
// One reply from the window as a free-form value into `text` (kept blank
// when the reply gives none). False at end of input.
bool RREAD(Run& run, std::string& text);
// Fills the run arguments, opens the command file and the listing, and
// returns the work-array length in `len`. A length that is not a positive
// whole number of at most kLargestLength words shows the usage text; a
// listing that names the command file is refused. With `lock`, the lock of
// the listing's name is taken before the listing is opened; a listing
// another run holds is refused (ReportInUse), nothing opened.
StartOutcome INNAM(Run& run, const std::vector<std::string>& argv, long long& len,
                   ReportLock* lock = nullptr);

// The length text as a positive whole number of words (a free-form reply
// may end with "/"); false when it is not one or exceeds kLargestLength.
bool parse_length(const std::string& text, long long& len);

// The default listing name for a model file: the name cut before the last
// "." of its file name (never in a folder name), with ".log".
std::string default_listing_name(const std::string& model_name);

// The exit status of zavcalc: 0 when every job of the run ended without
// an error; 1 when a job counted an error (of its input, its data or its
// estimation) or was stopped by a route this version refuses; 2 when the
// run could not start (the command line, the command file or the report
// cannot be opened, the work array cannot be had or is below the driver's
// minimum). Scripts and the desktop tell a failed run by it.
inline constexpr int kExitDone = 0;
inline constexpr int kExitJobFailed = 1;
inline constexpr int kExitNotStarted = 2;

// The status of a run that started, from what its jobs left.
int exit_status(const Run& run);

// The whole program: what main() runs. Returns the exit status.
int MAIN__(Run& run, const std::vector<std::string>& argv);

}  // namespace zav

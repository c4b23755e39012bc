// Engine start: the run arguments (GETCMD, RREAD, INNAM) and the main
// program with its timing lines.
#include "driver/run_arguments.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/base.h"
#include "driver/job_driver.h"
#include "platform/edits.h"
#include "report/report.h"

namespace zav {

namespace {

std::string trim_right(const std::string& s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// IN= and OUT= values: "#" stands for a blank, and one pair of surrounding
// double quotes is removed (the desktop quotes its paths).
std::string path_value(std::string v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  for (char& c : v)
    if (c == '#') c = ' ';
  return v;
}

void usage(Run& run) {
  run.console.write_line("");
  run.console.write_line(" The syntax is");
  run.console.write_line(" ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]");
}

bool blank_or_star(const std::string& s) {
  std::string t = trim_right(s);
  std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return true;
  return t.substr(b) == "*";
}

}  // namespace

bool GETCMD(Run& run, const std::vector<std::string>& argv, RunArguments& args) {
  run.ModelFileName.assign(kFileNameLength, ' ');
  args.output_name.assign(kFileNameLength, ' ');
  args.length_text.assign(9, ' ');
  args.given = argv.size() > 1;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    // Arguments are taken whole: a path is never cut, and a length text is
    // checked in full (INNAM).
    const std::string& typed = argv[i];
    std::string upper = typed;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!upper.empty() && (upper[0] == '?' || upper[0] == 'H')) {
      usage(run);
      return false;
    }
    std::size_t eq = typed.find('=');
    if (eq == std::string::npos) {
      // NOBEEP may stand alone, as the usage text writes it. Any other
      // argument without "=" (a command file named without IN=) is a
      // command line that cannot be run: nothing is opened or created.
      if (upper == "NOBEEP") continue;
      usage(run);
      return false;
    }
    if (upper.size() < 2) continue;
    std::string key = upper.substr(0, 2);
    std::string value = typed.substr(eq + 1);
    if (key == "IN") {
      const std::string path = path_value(value);
      if (path.size() > static_cast<std::size_t>(kFileNameLength)) {
        args.too_long = "IN=";
        args.limit = kFileNameLength;
      }
      run.ModelFileName = pad(path.substr(0, kFileNameLength), kFileNameLength);
    } else if (key == "OU") {
      const std::string path = path_value(value);
      if (path.size() > static_cast<std::size_t>(kLongestPath)) {
        args.too_long = "OUT=";
        args.limit = kLongestPath;
      }
      args.output_name = pad(path, std::max<std::size_t>(path.size(), kFileNameLength));
    } else if (key == "LE") {
      args.length_text = value.empty() ? std::string(9, ' ') : value;
    }
    // NO (NOBEEP=) is accepted and has no effect: the engine makes no sounds.
  }
  return true;
}

bool RREAD(Run& run, std::string& text) {
  std::size_t width = text.size();
  std::string reply;
  bool got = run.console.read_reply(reply);
  std::size_t i = reply.find_first_not_of(" \t");
  std::string value;
  if (i != std::string::npos) {
    char c = reply[i];
    if (c == '\'' || c == '"') {
      // A quoted value may hold blanks; a doubled quote stands for one.
      for (std::size_t j = i + 1; j < reply.size(); ++j) {
        if (reply[j] == c) {
          if (j + 1 < reply.size() && reply[j + 1] == c) {
            value.push_back(c);
            ++j;
          } else {
            break;
          }
        } else {
          value.push_back(reply[j]);
        }
      }
    } else {
      // An unquoted value ends at a blank or a comma. A slash does not end it
      // here: it separates the folders of a path.
      std::size_t j = i;
      while (j < reply.size() && reply[j] != ' ' && reply[j] != ',' && reply[j] != '\t') ++j;
      value = reply.substr(i, j - i);
    }
  }
  if (!value.empty()) text = pad(value, width);
  return got;
}

bool parse_length(const std::string& text, long long& len) {
  std::string t = text;
  // A free-form reply may end with a slash.
  const std::size_t slash = t.find('/');
  if (slash != std::string::npos) t = t.substr(0, slash);
  const std::size_t b = t.find_first_not_of(' ');
  const std::size_t e = t.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  t = t.substr(b, e - b + 1);
  len = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    len = len * 10 + (c - '0');
    if (len > kLargestLength) return false;
  }
  return len > 0;
}

std::string default_listing_name(const std::string& model_name) {
  std::string name = trim_right(model_name);
  std::size_t slash = name.find_last_of('/');
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      dot != (slash == std::string::npos ? 0 : slash + 1)) {
    name = name.substr(0, dot);
  }
  return name + ".log";
}

namespace {

// The null device (or another file that is not a regular one) as the
// command file: nothing may be created beside it.
bool regular_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

StartOutcome INNAM(Run& run, const std::vector<std::string>& argv, long long& len, ReportLock* lock) {
  RunArguments args;
  if (!GETCMD(run, argv, args)) return StartOutcome::Usage;
  if (!args.too_long.empty()) {
    run.console.write_line(" Fatal error: the path of " + args.too_long + " is longer than " +
                           std::to_string(args.limit) + " characters, the longest this program takes.");
    return StartOutcome::NoModelFile;
  }
  if (!args.given) {
    for (;;) {
      run.console.write_prompt(" Enter ZAV model file name  : ");
      bool more = RREAD(run, run.ModelFileName);
      if (!blank_or_star(run.ModelFileName) || trim_right(run.ModelFileName) == "*") break;
      if (!more) {
        // No more input: the name stays blank and the open below fails,
        // instead of asking for ever.
        run.console.write_line("");
        break;
      }
    }
    run.console.write_prompt(" Enter ZAV output file name : ");
    RREAD(run, args.output_name);
  }
  const std::string model = trim_right(run.ModelFileName);
  bool to_window = false;
  if (blank_or_star(args.output_name)) {
    std::string def = default_listing_name(run.ModelFileName);
    if (!model.empty() && (def == model || UnitTable::same_file(def, model))) {
      // model.log without OUT=: the report must not replace the command file.
      run.console.write_line(" The default report name " + def + " is the command file; the report is " +
                             model + ".log.");
      def = model + ".log";
    }
    if (!model.empty() && !regular_file(model) && std::filesystem::exists(model)) {
      // The null device as the command file: the report goes to the window
      // instead of a file beside the device.
      def = "/dev/stdout";
      to_window = true;
    }
    args.output_name = pad(def, std::max<std::size_t>(def.size(), kFileNameLength));
    DRAW(run, 0, 0, def);
  }
  if (!args.given) {
    run.console.write_prompt(" Enter ZAV memory allocation: ");
    RREAD(run, args.length_text);
  }
  std::string length_shown;
  if (blank_or_star(args.length_text)) {
    len = 2000000;
    length_shown = "2000000";
  } else if (parse_length(args.length_text, len)) {
    length_shown = std::to_string(len);
  } else {
    // Not a positive whole number of words, or more than the engine's
    // integer holds: never guessed at.
    usage(run);
    run.console.write_line(" Length must be a positive whole number of words, at most " +
                           std::to_string(kLargestLength) + ": " + trim_right(args.length_text));
    return StartOutcome::Usage;
  }
  run.console.write_line("");
  run.console.write_line(" Model ==>" + model);
  run.console.write_line("");
  run.console.write_line(" Output==>" + trim_right(args.output_name));
  run.console.write_line("");
  run.console.write_line(" Length==>" + length_shown);

  if (model.empty() || !run.units.open(run.IOUNIT.command, model, UnitStatus::Old)) {
    run.console.write_line(" Fatal error: incorrect input model file ");
    if (!model.empty() && !run.units.last_error().empty())
      run.console.write_line(" " + model + ": " + run.units.last_error());
    return StartOutcome::NoModelFile;
  }
  const std::string listing = trim_right(args.output_name);
  if (!to_window && run.units.is_input(listing)) {
    run.console.write_line(" Fatal error: the output file " + listing +
                           " is the command file; it is not written over.");
    run.units.close(run.IOUNIT.command);
    return StartOutcome::NoListing;
  }
  // One run at a time writes a report and the files named after it.
  if (lock != nullptr && !to_window && lock->take(listing) == ReportLock::Outcome::Held) {
    const long holder = lock->holder();
    run.console.write_line(" Fatal error: the output file " + listing + " is being written by another run" +
                           (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                           "; this run does not start.");
    run.units.close(run.IOUNIT.command);
    return StartOutcome::ReportInUse;
  }
  if (!run.units.open(run.IOUNIT.report, listing, UnitStatus::Unknown)) {
    run.console.write_line(" Fatal error: cannot create output file " + listing + ": " +
                           run.units.last_error());
    run.units.close(run.IOUNIT.command);
    if (lock != nullptr) lock->release();
    return StartOutcome::NoListing;
  }
  return StartOutcome::Run;
}

namespace {

struct Clock {
  std::string date;  // yyyymmdd
  std::string time;  // hh:mm:ss + 3 blanks
};

Clock now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char d[32], h[32];
  std::snprintf(d, sizeof d, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(h, sizeof h, "%02d:%02d:%02d   ", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return {d, h};
}

}  // namespace

// Seconds between two "hh:mm:ss" texts, digit by digit; a run over midnight
// adds 24 hours to the hours difference.
float elapsed_seconds(const std::string& start, const std::string& end) {
  auto num = [](const std::string& s, int pos) { return (s[pos] - '0') * 10 + (s[pos + 1] - '0'); };
  int hours = num(end, 0) - num(start, 0);
  if (hours < 0) hours += 24;
  int minutes = num(end, 3) - num(start, 3);
  int tens = (end[6] - '0') - (start[6] - '0');
  int units = (end[7] - '0') - (start[7] - '0');
  return static_cast<float>(3600 * hours + 60 * minutes + 10 * tens + units);
}

// The end of a run stopped by a signal, at a safe point: the stop line in
// the report and the window, the report and the interface file put in
// place, every unfinished result file dropped (the old one stays), the
// private folder removed. The process ends here, with status 0.
[[noreturn]] void stop_run(Run& run) {
  report_blank(run);
  report(run, " *** RUN STOPPED BY A SIGNAL.");
  run.console.write_line(" *** RUN STOPPED BY A SIGNAL.");
  std::vector<int> kept = {run.IOUNIT.report};
  if (run.IOUNIT.interface > 0) kept.push_back(run.IOUNIT.interface);
  run.units.abandon_all_except(kept);
  run.units.remove_private_dir();
  std::exit(0);
}

int exit_status(const Run& run) {
  if (run.WorkArrayRefused) return kExitNotStarted;
  if (run.FailedJobs > 0 || run.EstimationStopped) return kExitJobFailed;
  return kExitDone;
}

int MAIN__(Run& run, const std::vector<std::string>& argv) {
  Clock start = now();
  std::string start_time(11, ' '), end_time(11, ' ');
  long long len = 0;
  UnitTable::remove_stale_private_dirs();
  // Held to the end of the run; an exit on the way (a stop signal) removes
  // its file too.
  ReportLock report_lock;
  if (INNAM(run, argv, len, &report_lock) != StartOutcome::Run) return kExitNotStarted;
  if (!run.WORK.allocate(len)) {
    // Nothing of the run has happened: the report of an earlier run under
    // this name stays as it was, and the window says what was asked for.
    run.console.write_line(" Cannot allocate memory: LEN=" + std::to_string(len) + " asks for " +
                           std::to_string(len) + " words of 4 bytes, " + std::to_string(4 * len) +
                           " bytes, more than this machine gives the run.");
    run.units.abandon(run.IOUNIT.report);
    run.units.close_all();
    run.units.remove_private_dir();
    return kExitNotStarted;
  }
  run.units.set_stop_handler([&run] { stop_run(run); });
  run.units.set_input_refusal_handler([&run](const std::string& path) {
    run.console.write_line(" *** THE FILE IS NOT WRITTEN: " + path + " IS AN INPUT OF THIS RUN.");
  });
  start_time = now().time;
  ZAV(run);
  end_time = now().time;
  float elapsed = elapsed_seconds(start_time, end_time);
  report(run, "  today is " + start.date.substr(0, 4) + "/" + start.date.substr(4, 2) + "/" +
                  start.date.substr(6, 2));
  report(run, "  Execution begins at " + start_time);
  report(run, "  Execution ends   at " + end_time);
  report(run, "  Elapsed time = " + edit_F(elapsed, 10, 2) + " seconds ");
  run.units.set_stop_handler(nullptr);
  // A report whose name has become one of the run's inputs (OUT= naming the
  // data file) is not put in place: the input stays as it was.
  const std::string listing = run.units.name(run.IOUNIT.report);
  if (run.units.is_input(listing)) {
    run.console.write_line(" *** THE REPORT IS NOT WRITTEN: " + listing + " IS AN INPUT OF THIS RUN.");
    run.units.abandon(run.IOUNIT.report);
  }
  // Finishes the HTML copy when there is one; closes the listing and keeps it.
  HTMWRI(run, -1);
  run.console.write_line(" ... ZAV is done ...");
  run.console.write_line(" ");
  run.WORK.release();
  run.units.close_all();
  run.units.set_input_refusal_handler(nullptr);
  return exit_status(run);
}

}  // namespace zav

// The lock of a report's name. Two runs that write one report (and the
// interface file and the other results named after it) at once would leave
// one run's report beside the other's interface file, every file complete
// and the pair inconsistent; so a run holds an exclusive lock (flock) on
// the lock file ".NAME.zavlock" beside its report for its whole life, and
// a second run with that report name finds it held and does not start.
//
// The lock file is removed when the lock is released: at the end of the
// run and at any exit of the process (a stop signal, a stop with a text).
// It is removed while it is still locked, and a run that has just locked
// the file checks that the name still leads to it, so that no run can
// hold the lock of a file that has gone while another locks its
// successor. A killed run's file stays, unlocked (the system drops the
// lock with the process); the next run of that report takes it and
// removes it at its end.
#pragma once

#include <string>

namespace zav {

class ReportLock {
 public:
  enum class Outcome {
    Taken,     // this run holds the lock
    Held,      // another run holds it: this run must not start
    NotTaken,  // no lock file can be made or locked beside the report (a
               // folder that does not exist or cannot be written, a file
               // system without locks): the run goes on without it, and the
               // report's own open says what is wrong with its folder
  };

  ReportLock() = default;
  ~ReportLock();
  ReportLock(const ReportLock&) = delete;
  ReportLock& operator=(const ReportLock&) = delete;

  // Takes the lock of the report named `report` (an existing report that
  // is not a regular file, a device, takes none: NotTaken).
  Outcome take(const std::string& report);
  // Removes the lock file and releases the lock (nothing when none is held).
  void release();
  bool held() const { return fd_ >= 0; }
  // After Held: the process number the holder wrote into the file (0 when
  // it cannot be read).
  long holder() const { return holder_; }

  // ".NAME.zavlock" in the report's folder.
  static std::string lock_path(const std::string& report);

 private:
  int fd_ = -1;
  std::string path_;
  long owner_ = 0;  // the process that took the lock
  long holder_ = 0;
};

}  // namespace zav

// A fresh run over a command text for the pre-pass and phase-0 tests: the
// command file (unit 8), the listing (unit 3) and the interface file (unit
// 21) are files of a temporary folder; WORK is split as the job driver
// splits it. `prepass()` runs the job pre-pass, `phase0()` the driver's
// stage 1, phase 0 and the checks after it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/run.h"
#include "driver/job_driver.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav::testing {

class PrepassRun {
 public:
  explicit PrepassRun(const std::string& command_text, int len = 200000) {
    char templ[] = "/tmp/zav_prepass_test.XXXXXX";
    dir_ = ::mkdtemp(templ);
    run_ = std::make_unique<Run>();
    command_path_ = dir_ + "/model.zav";
    std::ofstream(command_path_, std::ios::binary) << command_text;
    run_->ModelFileName = command_path_;
    run_->ModelFileName.resize(256, ' ');
    run_->units.open(run_->IOUNIT.command, command_path_, UnitStatus::Old);
    run_->units.open(run_->IOUNIT.report, dir_ + "/model.log", UnitStatus::Unknown);
    run_->units.open(run_->IOUNIT.interface, dir_ + "/model.zvi", UnitStatus::Unknown);
    run_->WORK.allocate(len);
    run_->NDIRW = len / 10;
    run_->NUMW = len - run_->NDIRW;
    run_->DIRPOS = run_->NUMW + 1;
    run_->WTOP = run_->DIRPOS;
  }
  ~PrepassRun() {
    run_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Run& run() { return *run_; }
  const std::string& dir() const { return dir_; }

  int prepass() { return PRZAV(*run_, 1); }
  bool phase0() {
    run_->SimPresent = false;
    return model_phases(*run_);
  }
  // Pre-pass and phase 0 while no error stopped the job.
  bool both() {
    if (prepass() < 0 || run_->NERR > 0) return false;
    return phase0();
  }

  std::vector<std::string> report_lines() { return lines_of(run_->IOUNIT.report, "/model.log"); }
  std::vector<std::string> interface_lines() { return lines_of(run_->IOUNIT.interface, "/model.zvi"); }
  static std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int count_lines(const std::string& line) {
    int n = 0;
    for (const std::string& l : report_lines())
      if (rstrip(l) == line) ++n;
    return n;
  }
  bool has_line(const std::string& line) { return count_lines(line) > 0; }
  bool has_prefix(const std::string& prefix) {
    for (const std::string& l : report_lines())
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  // Index of the first report line equal to `line` at or after `from`; -1.
  int find_line(const std::string& line, int from = 0) {
    const std::vector<std::string> lines = report_lines();
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (rstrip(lines[static_cast<std::size_t>(i)]) == line) return i;
    return -1;
  }
  std::string report_text() {
    std::string all;
    for (const std::string& l : report_lines()) all += l + "\n";
    return all;
  }

 private:
  std::vector<std::string> lines_of(int unit, const std::string& name) {
    run_->units.flush(unit);
    // An open result file is written to its temporary until it is closed.
    const std::string path = run_->units.is_open(unit) ? run_->units.current_path(unit) : dir_ + name;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
  std::string dir_;
  std::string command_path_;
  std::unique_ptr<Run> run_;
};

}  // namespace zav::testing

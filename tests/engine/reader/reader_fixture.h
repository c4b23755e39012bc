// A fresh run whose command file (unit 8) holds the given text, whose
// listing (unit 3) is a temporary file, and, on request, with an interface
// file (unit 21) and a work array split as the job driver splits it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav::testing {

class ReaderRun {
 public:
  explicit ReaderRun(const std::string& command_text, bool interface_file = false) {
    char templ[] = "/tmp/zav_reader_test.XXXXXX";
    dir_ = ::mkdtemp(templ);
    run_ = std::make_unique<Run>();
    command_path_ = dir_ + "/model.zav";
    std::ofstream(command_path_, std::ios::binary) << command_text;
    run_->units.open(run_->IOUNIT.command, command_path_, UnitStatus::Old);
    run_->units.open(run_->IOUNIT.report, dir_ + "/model.log", UnitStatus::Unknown);
    if (interface_file) run_->units.open(run_->IOUNIT.interface, dir_ + "/model.zvi", UnitStatus::Unknown);
  }
  ~ReaderRun() {
    run_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Run& run() { return *run_; }
  const std::string& dir() const { return dir_; }
  const std::string& command_path() const { return command_path_; }

  // Allocates WORK and splits it as the driver does.
  void allocate(int len = 200000) {
    run_->WORK.allocate(len);
    run_->NDIRW = len / 10;
    run_->NUMW = len - run_->NDIRW;
    run_->DIRPOS = run_->NUMW + 1;
  }

  std::vector<std::string> report_lines() { return lines_of(run_->IOUNIT.report, "/model.log"); }
  std::vector<std::string> interface_lines() { return lines_of(run_->IOUNIT.interface, "/model.zvi"); }
  std::string report_text() {
    std::string all;
    for (const std::string& l : report_lines()) all += l + "\n";
    return all;
  }
  // Number of listing lines equal to `line` (trailing blanks ignored).
  int count_lines(const std::string& line) {
    int n = 0;
    for (const std::string& l : report_lines())
      if (rstrip(l) == line) ++n;
    return n;
  }
  static std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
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

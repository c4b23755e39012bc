// The file an input name of the command file stands for.
//
// File names read without quotes keep the case the user typed. Command
// files written for a file system that ignores case may name HS9.DAT as
// hs9.dat or the other way round, and the command reader once upper-cased
// every such name, so an input is looked for in turn under the name as
// typed, the name upper-cased (whole, then its file name alone), and the
// one file of the name's folder whose name equals it without regard to
// case. Outputs are created
// under the name as typed and are not looked up here.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/base.h"

namespace zav {

namespace fs = std::filesystem;

namespace {

std::string upper_case(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

std::vector<std::string> case_insensitive_matches(const std::string& name) {
  std::vector<std::string> found;
  const fs::path path(name);
  const std::string wanted = upper_case(path.filename().string());
  if (wanted.empty()) return found;
  const fs::path folder = path.parent_path();
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return found;
  for (const fs::directory_entry& entry : it) {
    const std::string file = entry.path().filename().string();
    if (upper_case(file) == wanted) found.push_back((folder / file).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

// The name as typed, the name upper-cased whole (the name the reader once
// made), and the name with only its file name upper-cased (the folder as
// typed): the first that exists, or "".
std::string typed_or_upper(const std::string& name) {
  if (exists(name)) return name;
  const std::string upper = upper_case(name);
  if (exists(upper)) return upper;
  const fs::path path(name);
  if (!path.has_parent_path()) return "";
  const std::string file_upper = (path.parent_path() / upper_case(path.filename().string())).string();
  return exists(file_upper) ? file_upper : "";
}

}  // namespace

std::string input_file_name(const std::string& name) {
  if (name.empty()) return name;
  const std::string found = typed_or_upper(name);
  if (!found.empty()) return found;
  const std::vector<std::string> matches = case_insensitive_matches(name);
  return matches.size() == 1 ? matches.front() : name;
}

void report_name_matches(Run& run, const std::string& name) {
  if (name.empty() || !typed_or_upper(name).empty()) return;
  const std::vector<std::string> found = case_insensitive_matches(name);
  if (found.size() < 2) return;
  report(run, "  " + name + ": " + std::to_string(found.size()) +
                  " FILES MATCH THIS NAME WITHOUT REGARD TO CASE, SO NONE IS READ:");
  for (const std::string& file : found) report(run, "    " + file);
}

}  // namespace zav

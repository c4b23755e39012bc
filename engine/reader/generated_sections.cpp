// The bounded appender of generated command text and the echo of generated
// sections to the report and the interface file; the statements of a
// stored section and the label table of a group.
#include <algorithm>
#include <string>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"

namespace zav {

SectionStatements section_statements(const GroupBlockView& group, int slot) {
  SectionStatements s;
  if (group.block == nullptr || !group.has(slot)) return s;
  s.count = std::max(0, group.count(slot));
  s.lengths = group.block + kBlockHeaderWords + group.SECPTR(slot) % 1000 + 1;
  s.text = group.section_text(slot);
  return s;
}

LabelTableView label_table(const Run& run, int g, const GroupBlockView& group) {
  LabelTableView t;
  if (group.text == nullptr || g < 1 || g > kMaxGroups) return t;
  t.count = run.LabelTableEntries[g - 1];
  t.labels = t.count > 0 ? group.text + run.LabelTableChars[g - 1] : nullptr;
  return t;
}

bool GeneratedText::append(std::string_view piece) {
  if (room < 0) return false;
  const int n = static_cast<int>(piece.size());
  if (n > room) {
    room = -1;
    return false;
  }
  std::copy(piece.begin(), piece.end(), buffer + used);
  used += n;
  room -= n;
  return true;
}

// Every digit of n is written (numbers of 1000 and more included).
bool GeneratedText::append_number(int n) { return append(std::to_string(n)); }

bool GeneratedText::append_variable(int code) {
  static const char kLetters[] = "VFED";
  const int kind = code / 10000;
  return append(kLetters[kind >= 0 && kind <= 3 ? kind : 0]) && append_number(code % 10000);
}

bool GeneratedText::end_statement() {
  if (room < 0) return false;
  if (count >= length_room) {
    room = -1;
    return false;
  }
  lengths[count++] = used - statement_start;
  statement_start = used;
  return true;
}

std::string c75_line() { return "C75" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1"; }

void echo_generated(Run& run, std::string_view text) {
  for (std::size_t at = 0; at < text.size() || at == 0; at += 75) {
    const std::string_view line = text.substr(at, 75);
    report(run, "  " + std::string(line));
    write_interface_line(run, line);
    if (text.empty()) break;
  }
}

void generated_heading(Run& run, std::string_view heading) {
  report_blank(run);
  report(run, " " + std::string(heading));
  write_interface_line(run, ">" + std::string(heading));
  write_interface_line(run, c75_line());
}

void generated_section_name(Run& run, std::string_view name) {
  report_blank(run);
  report(run, " " + std::string(name));
  write_interface_line(run, name);
}

// The companion .zvq file: the IN= name without its extension. Only a "."
// after the last "/" starts an extension, so a folder name with a "." is
// kept whole; trailing blanks are dropped.
std::string zvq_name(std::string_view model_file) {
  std::string name(model_file.substr(0, static_cast<std::size_t>(LENSTR(model_file))));
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name + ".zvq";
}

}  // namespace zav

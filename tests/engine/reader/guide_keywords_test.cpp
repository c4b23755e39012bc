// The guide's section pages against the reader's own tables: every section
// has a page, every keyword the reader knows is named on its section's
// page, and every keyword a page names is one the reader accepts. A page
// names a keyword as a code span `NAME=`, or as the code span that opens an
// item of its keyword list; the reader knows a keyword by its first two
// letters.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reader/keyword_tables.h"
#include "reader/section_table.h"

namespace zav {
namespace {

std::string guide_dir() {
  const char* dir = std::getenv("ZAV_GUIDE_DIR");
  return dir != nullptr ? dir : "doc/guide";
}

// "STANDARD DEVIATIONS" -> "standard-deviations".
std::string page_name(std::string_view section) {
  std::string out;
  for (char c : section)
    out += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// The keywords a page names (without their "="). Fenced examples are
// passed over: they show statements, not the list.
std::set<std::string> named_keywords(const std::string& page) {
  static const std::regex span("`([A-Z][A-Z0-9_]+)=`");
  static const std::regex row("^- `([A-Z][A-Z0-9_ ]*[A-Z0-9])=?`");
  std::set<std::string> out;
  std::istringstream lines(page);
  std::string line;
  bool fenced = false;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    std::smatch m;
    if (std::regex_search(line, m, row)) out.insert(m[1]);
    for (auto it = std::sregex_iterator(line.begin(), line.end(), span); it != std::sregex_iterator(); ++it)
      out.insert((*it)[1]);
  }
  return out;
}

TEST(GuideKeywords, PageNamesAreFoundInTheirLines) {
  const std::string page =
      "- `CASES=`: a number.\n- `GCM`: no value.\n- `STANDARD ERRORS`: one.\n"
      "Text with `METHOD=` and `x=1`, not `- `LOOP`.\n```\n LOOP=3;\n `WEIGHT=`\n```\n";
  EXPECT_EQ(named_keywords(page), (std::set<std::string>{"CASES", "GCM", "METHOD", "STANDARD ERRORS"}));
}

TEST(GuideKeywords, EverySectionHasItsPageAndTheReadersKeywords) {
  for (const SectionEntry& e : kSectionTable) {
    const std::string path = guide_dir() + "/sections/" + page_name(e.name) + ".md";
    std::string page;
    ASSERT_TRUE(read_file(path, page)) << "no page " << path;
    EXPECT_NE(page.find("# /" + std::string(e.name)), std::string::npos) << path << " lacks its heading";
    const std::set<std::string> named = named_keywords(page);
    const std::vector<std::string_view> codes = section_keyword_codes(e.number);
    for (std::string_view code : codes) {
      bool found = false;
      for (const std::string& k : named) found = found || k.compare(0, 2, code) == 0;
      EXPECT_TRUE(found) << e.name << ": the guide names no keyword for " << code;
    }
    for (const std::string& k : named) {
      bool accepted = false;
      for (std::string_view code : codes) accepted = accepted || k.compare(0, 2, code) == 0;
      EXPECT_TRUE(accepted) << e.name << ": the reader does not accept " << k << " (" << path << ")";
    }
  }
}

TEST(GuideKeywords, CommandsPageLinksEverySectionPage) {
  std::string commands;
  ASSERT_TRUE(read_file(guide_dir() + "/commands.md", commands));
  for (const SectionEntry& e : kSectionTable)
    EXPECT_NE(commands.find("(sections/" + page_name(e.name) + ".md)"), std::string::npos) << e.name;
}

}  // namespace
}  // namespace zav

// Build tool: the installed preference file from its table in resources/.
// Usage:
//   make_default_preferences TABLE OUTPUT          writes OUTPUT when missing
//   make_default_preferences --source TABLE OUTPUT writes the same bytes as a
//                                                  C++ array (rewritten only
//                                                  when it changes)
// The table holds "size N" and lines "offset int32|int16 value [field]";
// '#' starts a comment. Values are little-endian; every other byte is 0.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool parse_table(const char* path, std::vector<unsigned char>& bytes) {
  std::ifstream table(path);
  if (!table) {
    std::cerr << "make_default_preferences: cannot read " << path << "\n";
    return false;
  }
  std::string line;
  int line_no = 0;
  while (std::getline(table, line)) {
    ++line_no;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string first;
    if (!(in >> first)) continue;
    if (first == "size") {
      std::size_t n = 0;
      in >> n;
      bytes.assign(n, 0);
      continue;
    }
    std::string type, value;
    in >> type >> value;
    const std::size_t offset = std::stoul(first, nullptr, 0);
    const std::int64_t v = std::stoll(value, nullptr, 0);
    const std::size_t width = type == "int32" ? 4 : type == "int16" ? 2 : 0;
    if (width == 0 || offset + width > bytes.size()) {
      std::cerr << path << ":" << line_no << ": bad entry\n";
      return false;
    }
    for (std::size_t i = 0; i < width; ++i)
      bytes[offset + i] = static_cast<unsigned char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
  }
  return true;
}

// Writes `contents` to `out` through a temporary file renamed over it.
bool write_through_temporary(const std::filesystem::path& out, const std::string& contents) {
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  const std::filesystem::path temp = out.string() + ".tmp";
  {
    std::ofstream o(temp, std::ios::binary);
    o.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!o) {
      std::cerr << "make_default_preferences: cannot write " << temp << "\n";
      std::filesystem::remove(temp);
      return false;
    }
  }
  std::filesystem::rename(temp, out);
  return true;
}

std::string array_source(const std::vector<unsigned char>& bytes) {
  std::ostringstream s;
  s << "// Made by make_default_preferences from resources/default_preferences.txt.\n"
       "#include <cstddef>\n\n"
       "extern const unsigned char kCompiledPreferenceTable[];\n"
       "extern const std::size_t kCompiledPreferenceTableSize;\n"
       "const std::size_t kCompiledPreferenceTableSize = "
    << bytes.size() << ";\nconst unsigned char kCompiledPreferenceTable[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) s << "\n ";
    s << ' ' << static_cast<unsigned>(bytes[i]) << ',';
  }
  s << "\n};\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool source = argc == 4 && std::string(argv[1]) == "--source";
  if (argc != 3 && !source) {
    std::cerr << "usage: make_default_preferences [--source] TABLE OUTPUT\n";
    return 2;
  }
  const char* table = argv[source ? 2 : 1];
  const std::filesystem::path out(argv[source ? 3 : 2]);
  if (!source && std::filesystem::exists(out)) return 0;  // installed preferences are kept
  std::vector<unsigned char> bytes;
  if (!parse_table(table, bytes)) return 1;
  if (!source) return write_through_temporary(out, std::string(bytes.begin(), bytes.end())) ? 0 : 1;
  const std::string text = array_source(bytes);
  {
    std::ifstream old(out, std::ios::binary);
    const std::string was((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (old && was == text) return 0;  // unchanged: nothing rebuilds
  }
  return write_through_temporary(out, text) ? 0 : 1;
}

// Build tool: writes the installed preference file from its table in
// resources/ when the file is missing. Usage:
//   make_default_preferences TABLE OUTPUT
// The table holds "size N" and lines "offset int32|int16 value [field]";
// '#' starts a comment. Values are little-endian; every other byte is 0.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_default_preferences TABLE OUTPUT\n";
    return 2;
  }
  const std::filesystem::path out(argv[2]);
  if (std::filesystem::exists(out)) return 0;  // installed preferences are the user's from now on
  std::ifstream table(argv[1]);
  if (!table) {
    std::cerr << "make_default_preferences: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<unsigned char> bytes;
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
      std::cerr << argv[1] << ":" << line_no << ": bad entry\n";
      return 1;
    }
    for (std::size_t i = 0; i < width; ++i)
      bytes[offset + i] = static_cast<unsigned char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
  }
  std::filesystem::create_directories(out.parent_path());
  const std::filesystem::path temp = out.string() + ".tmp";
  {
    std::ofstream o(temp, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!o) {
      std::cerr << "make_default_preferences: cannot write " << temp << "\n";
      std::filesystem::remove(temp);
      return 1;
    }
  }
  std::filesystem::rename(temp, out);
  return 0;
}

// zvd_from_free_format DATA ZVD: writes the raw-data sheet V1..Vn of
// free-format numeric DATA to ZVD through the fixture writer.
#include <cstdio>
#include <string>

#include "support/zvd_fixture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zvd_from_free_format DATA ZVD\n");
    return 2;
  }
  const zav_fixture::Bytes data = zav_fixture::read_file(argv[1]);
  std::string name = argv[2];
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  zav_fixture::Sheet sheet;
  if (!zav_fixture::sheet_from_free_format(std::string(data.begin(), data.end()), name, &sheet)) {
    std::fprintf(stderr, "%s: not free-format numeric data\n", argv[1]);
    return 1;
  }
  return zav_fixture::write_file(argv[2], zav_fixture::build_zvd(sheet)) ? 0 : 1;
}

#include "platform/work_array.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zav {

void WorkArray::Free::operator()(std::int32_t* p) const { std::free(p); }

namespace {
// Bytes the system says it can still give us (MemAvailable), or -1 when
// unknown. Linux over-commits, so an allocation can succeed that the pages
// cannot back; we refuse such a request up front. Read through stdio: a C++
// file stream would bring up the locale machinery for this one line.
long long available_bytes() {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen("/proc/meminfo", "r"), &std::fclose);
  if (!in) return -1;
  char line[256];
  while (std::fgets(line, sizeof line, in.get()) != nullptr) {
    long long value = 0;
    if (std::sscanf(line, "MemAvailable: %lld", &value) == 1) return value * 1024;
  }
  return -1;
}
}  // namespace

bool WorkArray::allocate(std::int64_t len) {
  release();
  if (len < 0) return false;
  if (len > 0x7fffffff) return false;
  std::size_t bytes = static_cast<std::size_t>(len) * 4;
  long long avail = available_bytes();
  if (avail >= 0 && static_cast<long long>(bytes) > avail) return false;
  // calloc hands a large block over as fresh zero pages from the system,
  // unwritten, so a run pays only for the pages it touches whatever LEN is;
  // its blocks are aligned for any scalar, which covers the 8 bytes of a real.
  std::size_t alloc = bytes == 0 ? 8 : (bytes + 7) / 8 * 8;
  void* p = std::calloc(alloc, 1);
  if (p == nullptr) return false;
  words_.reset(static_cast<std::int32_t*>(p));
  len_ = static_cast<std::int32_t>(len);
  return true;
}

void WorkArray::release() {
  words_.reset();
  len_ = 0;
}

}  // namespace zav

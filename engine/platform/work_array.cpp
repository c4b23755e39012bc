#include "platform/work_array.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace zav {

void WorkArray::Free::operator()(std::int32_t* p) const { std::free(p); }

namespace {
// Bytes the system says it can still give us (MemAvailable), or -1 when
// unknown. Linux over-commits, so an allocation can succeed that the pages
// cannot back; we refuse such a request up front.
long long available_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long value = 0;
  std::string unit;
  while (in >> key >> value >> unit) {
    if (key == "MemAvailable:") return value * 1024;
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

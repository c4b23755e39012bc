// The working areas of the data-sheet operations. Each operation obtains
// its large buffers through working_area() before it changes a cell, a
// record or a file, so that a shortage (std::bad_alloc) ends it where it
// started with everything as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Throws std::bad_alloc when a working area may not be had now (the
// shortage a test asks for with fail_working_area()).
void claim_working_area();

// `count` elements of `fill`; the count comes from 64-bit products of
// case counts and widths, so that a large sheet cannot wrap it around.
template <typename T>
std::vector<T> working_area(std::uint64_t count, const T& fill = T{}) {
  claim_working_area();
  if (count > std::vector<T>().max_size()) throw std::bad_alloc();
  return std::vector<T>(static_cast<std::size_t>(count), fill);
}

// For tests: the working area claimed after `granted` more have been had
// fails (a negative value grants every claim again).
void fail_working_area(int granted);
// True while a failure asked for has not happened yet.
bool working_area_failure_pending();

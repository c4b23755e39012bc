// The work array: one allocation of LEN 4-byte words, addressed by word
// numbers from 1 as the driver carves it. An 8-byte real takes two words and
// may start at any word, so reals are read and written through memcpy-based
// accessors (they compile to plain loads and stores).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zav {

// A pointer to reals stored at any word of the work array.
class RealPtr {
 public:
  RealPtr() = default;
  explicit RealPtr(void* p) : p_(static_cast<unsigned char*>(p)) {}

  double get(std::ptrdiff_t i) const {
    double v;
    std::memcpy(&v, p_ + i * 8, 8);
    return v;
  }
  void set(std::ptrdiff_t i, double v) const { std::memcpy(p_ + i * 8, &v, 8); }

  class Ref {
   public:
    Ref(unsigned char* p) : p_(p) {}
    operator double() const {
      double v;
      std::memcpy(&v, p_, 8);
      return v;
    }
    Ref& operator=(double v) {
      std::memcpy(p_, &v, 8);
      return *this;
    }
    Ref& operator=(const Ref& r) { return *this = static_cast<double>(r); }
    Ref& operator+=(double v) { return *this = static_cast<double>(*this) + v; }
    Ref& operator-=(double v) { return *this = static_cast<double>(*this) - v; }
    Ref& operator*=(double v) { return *this = static_cast<double>(*this) * v; }
    Ref& operator/=(double v) { return *this = static_cast<double>(*this) / v; }

   private:
    unsigned char* p_;
  };
  Ref operator[](std::ptrdiff_t i) const { return Ref(p_ + i * 8); }
  RealPtr operator+(std::ptrdiff_t i) const { return RealPtr(p_ + i * 8); }
  void* raw() const { return p_; }
  // True when the reals are 8-byte aligned, so a plain double* may be used.
  bool aligned() const { return (reinterpret_cast<std::uintptr_t>(p_) & 7u) == 0; }

 private:
  unsigned char* p_ = nullptr;
};

class WorkArray {
 public:
  WorkArray() = default;
  // Allocates `len` words, 8-byte aligned, zero-filled. The pages are not
  // touched here, so a run costs only the memory it uses; a request above
  // the memory the system says is available is refused up front.
  // False when the allocation is refused.
  bool allocate(std::int64_t len);
  void release();

  std::int32_t LEN() const { return len_; }
  std::int32_t* data() { return words_.get(); }

  // Word `k` (from 1).
  std::int32_t& I(std::int64_t k) { return words_[k - 1]; }
  std::int32_t* IP(std::int64_t k) { return words_.get() + (k - 1); }
  // The real that starts at word `k` (from 1).
  RealPtr R(std::int64_t k) { return RealPtr(words_.get() + (k - 1)); }
  double D(std::int64_t k) const {
    double v;
    std::memcpy(&v, words_.get() + (k - 1), 8);
    return v;
  }
  void setD(std::int64_t k, double v) { std::memcpy(words_.get() + (k - 1), &v, 8); }

 private:
  struct Free {
    void operator()(std::int32_t* p) const;
  };
  std::unique_ptr<std::int32_t[], Free> words_;
  std::int32_t len_ = 0;
};

}  // namespace zav

// Buffers for the benchmarks, placed the way the program's own copies meet theirs: each one
// starts on a page of its own.
//
// The placement matters as much as the code measured. Two std::vectors of a screen's size
// (307,200 bytes) come from mmap, each 16 bytes past a page, so a copy from the first to the
// second has its destination 16 bytes after its source modulo 4096. There this CPU's memcpy of
// the screen takes 14 times as long (106 us instead of 7.5 us): every load looks as if it
// depended on the store just made to the same low 12 address bits (4K aliasing) and waits for
// it. A real copy meets no such pair: the video memory is a static array and a host's frame
// or an SDL surface is allocated apart from it, at an offset that has nothing to do with it.
// Page-aligned buffers are that common case, for the baselines and the code beside them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class PageBuffer {
 public:
  static constexpr size_t kPage = 4096;

  explicit PageBuffer(size_t bytes, uint8_t fill = 0)
      : bytes_(bytes),
        data_(
            static_cast<uint8_t*>(std::aligned_alloc(kPage, (bytes + kPage - 1) / kPage * kPage))) {
    for (size_t i = 0; i < bytes; ++i) data_.get()[i] = fill;
  }

  uint8_t* Data() const { return data_.get(); }
  size_t Size() const { return bytes_; }
  template <typename T>
  T* As() const {
    return reinterpret_cast<T*>(data_.get());
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  size_t bytes_;
  std::unique_ptr<uint8_t, Free> data_;
};

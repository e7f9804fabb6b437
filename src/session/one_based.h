// Fixed arrays numbered from 1, as the catalogue's records are numbered.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace vendaric {

template <typename T, std::size_t N>
class OneBased {
 public:
  T& operator[](int i) { return items_.at(Index(i)); }
  const T& operator[](int i) const { return items_.at(Index(i)); }
  static constexpr int Size() { return static_cast<int>(N); }

 private:
  static std::size_t Index(int i) {
    if (i < 1 || i > static_cast<int>(N)) throw std::out_of_range("one-based index");
    return static_cast<std::size_t>(i - 1);
  }
  std::array<T, N> items_{};
};

}  // namespace vendaric

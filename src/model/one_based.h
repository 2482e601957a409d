// Tables indexed as the model's formulas index them: from 1, by an int.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace tembrix {

// A std::vector whose entry i of the model is element i (element 0 unused);
// table(i) takes the formula's int index. The index is never negative (every
// loop of the model starts at 0 or 1), so its conversion to a vector index is
// exact; it is made here, once, instead of at every call site.
template <class T>
class OneBasedVector : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  T& operator()(int i) { return (*this)[static_cast<std::size_t>(i)]; }
  const T& operator()(int i) const { return (*this)[static_cast<std::size_t>(i)]; }
};

// The same for a table of fixed size: entries 1..n - 1 of a std::array of n.
template <class T, std::size_t n>
struct OneBasedArray : std::array<T, n> {
  T& operator()(int i) { return (*this)[static_cast<std::size_t>(i)]; }
  const T& operator()(int i) const { return (*this)[static_cast<std::size_t>(i)]; }
};

}  // namespace tembrix

#pragma once
#include <cstdint>
#include <utility>

namespace Engine {

// A field whose changes are counted: the value keeps its own count, and every change of any value
// of the same Tag also moves Tag::changes. A cache over many objects checks the shared count once
// and looks at the values only when it moved. Reads convert to the value; writing the value it
// already has counts nothing.
template <typename T, typename Tag>
class Watched {
 public:
  Watched() = default;
  Watched(T value) : value_(std::move(value)) {}  // NOLINT: reads and writes like a plain T
  Watched(const Watched& other) : value_(other.value_) {}
  Watched& operator=(const Watched& other) { return *this = other.value_; }
  Watched& operator=(T value) {
    if (!(value_ == value)) {
      value_ = std::move(value);
      ++version_;
      ++Tag::changes;
    }
    return *this;
  }
  template <typename U>
  Watched& operator+=(const U& delta) { return *this = value_ + delta; }
  template <typename U>
  Watched& operator-=(const U& delta) { return *this = value_ - delta; }

  operator const T&() const { return value_; }  // NOLINT
  const T& get() const { return value_; }
  // Grows with every change of this value.
  std::uint32_t Version() const { return version_; }

  friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }
  friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

 private:
  T value_{};
  std::uint32_t version_ = 0;
};

}  // namespace Engine

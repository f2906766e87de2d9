/*
 * Shuffles, compares, joins and prints arrays and lists. Vector overloads of the span functions
 * wrap their argument in a span and pass it on. The shuffles share the static lastOrder: shuffle
 * records its swap targets and replay repeats them on another collection of the same length, so a
 * randomize call must come first and a later one replaces the order. Printing and joining turn
 * elements into strings through the text helper.
 */
#pragma once
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/log/Log.h"
#include "engine/random/Random.h"

namespace KivUtils::Common {

// Shuffles, comparisons and text forms of arrays (spans) and lists (vectors).
class ArrayUtils {
 public:
  // Swap targets of the most recent shuffle; absent until the first one.
  static inline std::optional<std::vector<int>> lastOrder;

  // For each position i, swaps it with a position drawn from the whole collection (the draws are
  // recorded so a second collection can get the same arrangement).
  template <typename T>
  static void randomize(std::span<T> arrToRandomize) {
    shuffle(arrToRandomize);
  }
  template <typename T>
  static void randomize(std::vector<T>& arrToRandomize) {
    shuffle(std::span<T>(arrToRandomize));
  }
  template <typename T>
  static void randomizeList(std::vector<T>& listToRandomize) {
    shuffle(std::span<T>(listToRandomize));
  }
  template <typename T>
  static void randomizeSameOrder(std::span<T> arrToRandomize) {
    // The recorded order is read but not used up, so several collections can follow one shuffle.
    replay(arrToRandomize, "You need to use randomize first to use randomizeSameOrder!",
           "The given array needs to be same length as previously randomized array!");
  }
  template <typename T>
  static void randomizeSameOrder(std::vector<T>& arrToRandomize) {
    randomizeSameOrder(std::span<T>(arrToRandomize));
  }
  template <typename T>
  static void randomizeListSameOrder(std::vector<T>& listToRandomize) {
    replay(std::span<T>(listToRandomize), "You need to use randomize first to use randomizeListSameOrder!",
           "The given list needs to be same length as previously randomized list!");
  }

  template <typename T>
  static void printArray(std::span<const T> arrToPrint) {
    Engine::Log::Info(ArrayToString(arrToPrint));
  }
  template <typename T>
  static void printList(const std::vector<T>& arrToPrint) {
    std::string out;
    // The cast turns the proxy element of a std::vector<bool> into a plain bool, which text needs
    // to choose True or False. Such a vector cannot be viewed as a span, so this method loops over
    // the vector itself.
    for (std::size_t i = 0; i < arrToPrint.size(); ++i) out += (i ? "," : "") + text(static_cast<T>(arrToPrint[i]));
    Engine::Log::Info(out);
  }

  // Equal lengths and every element of the first somewhere in the second.
  template <typename T>
  static bool compareArrays(std::span<const T> array1, std::span<const T> array2) {
    if (array1.size() != array2.size()) return false;
    // The test runs one way: {1, 1} against {1, 2} is true, but {1, 2} against {1, 1} is false
    // because 2 is not found.
    for (const T& e : array1)
      if (!contains(array2, e)) return false;
    return true;
  }
  template <typename T>
  static bool compareOrderedArrays(std::span<const T> array1, std::span<const T> array2) {
    if (array1.size() != array2.size()) return false;
    // Needs only operator== of T, so types without operator!= work too.
    for (std::size_t i = 0; i < array1.size(); ++i)
      if (!(array1[i] == array2[i])) return false;
    return true;
  }
  // The elements of the first that occur in the second, in the first's order, repeats kept.
  template <typename T>
  static std::vector<T> getCommonElements(std::span<const T> array1, std::span<const T> array2) {
    std::vector<T> out;
    // {3, 1, 3, 2} against {3, 2} gives {3, 3, 2}.
    for (const T& e : array1)
      if (contains(array2, e)) out.push_back(e);
    return out;
  }
  template <typename T>
  static std::string ArrayToString(std::span<const T> array, const std::string& separator = ",") {
    std::string out;
    for (std::size_t i = 0; i < array.size(); ++i) {
      // The separator goes before each element but the first, so an empty array gives an empty
      // string and there is no trailing separator.
      if (i) out += separator;
      out += text(array[i]);
    }
    return out;
  }
  template <typename T>
  static bool hasDuplicates(std::span<const T> array) {
    // Compares each element with those after it, which needs neither ordering nor hashing but
    // takes quadratic time: 100 different elements cost 4950 comparisons.
    for (std::size_t i = 0; i < array.size(); ++i)
      for (std::size_t j = i + 1; j < array.size(); ++j)
        if (array[i] == array[j]) return true;
    return false;
  }
  template <typename T>
  static std::vector<T> Concat(std::span<const T> array1, std::span<const T> array2) {
    std::vector<T> out(array1.begin(), array1.end());
    out.insert(out.end(), array2.begin(), array2.end());
    return out;
  }

  // Convenience forms for vectors (spans do not deduce from them).
  template <typename T>
  static bool compareArrays(const std::vector<T>& a, const std::vector<T>& b) {
    // The spans are spelled out to select the span overload; passing a and b as they are would
    // call this function again.
    return compareArrays(std::span<const T>(a), std::span<const T>(b));
  }
  template <typename T>
  static bool compareOrderedArrays(const std::vector<T>& a, const std::vector<T>& b) {
    return compareOrderedArrays(std::span<const T>(a), std::span<const T>(b));
  }
  template <typename T>
  static std::vector<T> getCommonElements(const std::vector<T>& a, const std::vector<T>& b) {
    return getCommonElements(std::span<const T>(a), std::span<const T>(b));
  }
  template <typename T>
  static std::string ArrayToString(const std::vector<T>& a, const std::string& separator = ",") {
    return ArrayToString(std::span<const T>(a), separator);
  }
  template <typename T>
  static bool hasDuplicates(const std::vector<T>& a) {
    return hasDuplicates(std::span<const T>(a));
  }
  template <typename T>
  static std::vector<T> Concat(const std::vector<T>& a, const std::vector<T>& b) {
    return Concat(std::span<const T>(a), std::span<const T>(b));
  }
  template <typename T>
  static void printArray(const std::vector<T>& a) {
    printArray(std::span<const T>(a));
  }

 private:
  template <typename T>
  static void shuffle(std::span<T> s) {
    const int n = static_cast<int>(s.size());
    std::vector<int> order(s.size());
    for (int i = 0; i < n; ++i) {
      // The draw is used as an index at once, so it must lie in 0 … n - 1. It may equal i, which
      // leaves the element in place for this step.
      int j = Engine::Random::Range(0, n);
      // Records the swap partner, not a final position. With draws 2, 0, 1, {a, b, c} becomes c b
      // a, then b c a, then b a c; replaying them on {1, 2, 3} gives 2 1 3, the same arrangement.
      order[static_cast<std::size_t>(i)] = j;
      std::swap(s[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(j)]);
    }
    // An empty collection stores an empty order, which still counts as a shuffle for replay.
    lastOrder = std::move(order);
  }
  template <typename T>
  static void replay(std::span<T> s, const char* notYet, const char* wrongLength) {
    // Both checks come before the first swap, so a throw leaves the collection as it was.
    if (!lastOrder) throw std::logic_error(notYet);
    if (lastOrder->size() != s.size()) throw std::invalid_argument(wrongLength);
    // The swaps must run in the same ascending order as in shuffle, since each acts on the result
    // of those before it.
    for (std::size_t i = 0; i < s.size(); ++i) std::swap(s[i], s[static_cast<std::size_t>((*lastOrder)[i])]);
  }
  template <typename T>
  static bool contains(std::span<const T> s, const T& e) {
    for (const T& x : s)
      if (x == e) return true;
    return false;
  }
  template <typename T>
  static std::string text(const T& v) {
    // Must come before the stream branch, which would print a bool as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
      // Stands ahead of the pointer branch so that C strings give their text, not "object".
      return v ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
      return std::string(v);
    } else if constexpr (std::is_pointer_v<T>) {
      // Decided at compile time: pointers to types with a Name() print that name, others just
      // "object". Null is tested before the call.
      if constexpr (requires { v->Name(); }) {
        return v ? std::string(v->Name()) : std::string("null");
      } else {
        return v ? "object" : "null";
      }
    } else {
      // Any other type needs an operator<<. Default stream formatting applies, so 3.14159265
      // becomes "3.14159".
      std::ostringstream os;
      os << v;
      return os.str();
    }
  }
};

}  // namespace KivUtils::Common

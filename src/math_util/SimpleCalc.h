#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KivUtils::MathUtil {

enum class MathOperation { ADDITION = 0, SUBTRACTION = 1, MULTIPLICATION = 2, DIVISION = 3 };
inline constexpr auto EnumEntries(MathOperation*) {
  return std::array{std::pair{"ADDITION", MathOperation::ADDITION}, std::pair{"SUBTRACTION", MathOperation::SUBTRACTION},
                    std::pair{"MULTIPLICATION", MathOperation::MULTIPLICATION},
                    std::pair{"DIVISION", MathOperation::DIVISION}};
}

// An exercise: first term, operation, second term (and its result). A "trecere" is a carry of an
// addition or a borrow of a subtraction.
class SimpleCalc {
 public:
  enum class ParseResult {
    SUCCES = 0,
    INVALID_CHAR = 1,
    TO_MANY_OPERATIONS = 2,
    NO_OPERATION = 3,
    NO_EQUAL = 4,
    EMPTY_TERM = 5,
    INVALID_TERM = 6,
    WRONG_RESULT = 7,
    CALC_CREATE_FAILD = 8
  };

  MathOperation operation = MathOperation::ADDITION;

  int FirstTerm() const { return firstTerm; }
  int SecondTerm() const { return secondTerm; }

  // A division is accepted only without a remainder (x / 0 leaves x, so only 0 / 0 passes).
  static bool Create(int firstTerm, int secondTerm, MathOperation operation, std::optional<SimpleCalc>& calc);
  int getResult() const;
  std::string ToString() const;            // 12+7=19
  std::string ToString(bool reverse) const;  // the terms swapped, the same result
  bool HasTrecere(std::vector<bool>& foundSpots) const;
  static ParseResult FromString(const std::string& val, std::optional<SimpleCalc>& value);
  static const char* Symbol(MathOperation op);

  bool operator==(const SimpleCalc& o) const { return ToString() == o.ToString(); }
  bool operator!=(const SimpleCalc& o) const { return !(*this == o); }
  // Two absent exercises are equal, an absent and a present one are not.
  static bool Equals(const std::optional<SimpleCalc>& a, const std::optional<SimpleCalc>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }

 private:
  int firstTerm = 0;
  int secondTerm = 0;
};

}  // namespace KivUtils::MathUtil

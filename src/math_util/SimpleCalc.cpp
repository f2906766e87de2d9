/*
 * Builds, prints, parses and checks exercises with one operation. Create is the gate for exact
 * division, and FromString goes through it after splitting the text, then compares the stated
 * result with getResult. The equality operators rest on ToString, so a change of the printed
 * format can change what counts as equal. HasTrecere works column by column on the decimal digits
 * and reports one flag for each column.
 */
#include "math_util/SimpleCalc.h"

#include <algorithm>
#include <climits>

#include "common/StringUtils.h"
#include "engine/log/Log.h"

namespace KivUtils::MathUtil {

namespace {
// Most significant digit first: 407 gives 4, 0, 7. Zero and negative numbers give an empty list.
std::vector<int> digitsOf(int n) {
  std::vector<int> out;
  while (n > 0) {
    out.insert(out.begin(), n % 10);
    n /= 10;
  }
  return out;
}
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}
}  // namespace

const char* SimpleCalc::Symbol(MathOperation op) {
  switch (op) {
    case MathOperation::ADDITION: return "+";
    case MathOperation::SUBTRACTION: return "-";
    case MathOperation::MULTIPLICATION: return "*";
    case MathOperation::DIVISION: return "/";
  }
  return "";
}

bool SimpleCalc::Create(int first, int second, MathOperation op, std::optional<SimpleCalc>& calc) {
  calc.reset();
  if (op == MathOperation::DIVISION) {
    // The remainder is taken in 64 bits because INT_MIN % -1 overflows in int.
    const long long remainder = second == 0 ? first : static_cast<long long>(first) % second;
    if (remainder != 0) return false;
  }
  SimpleCalc c;
  c.firstTerm = first;
  c.secondTerm = second;
  c.operation = op;
  calc = c;
  return true;
}

int SimpleCalc::getResult() const {
  // Worked in 64 bits: terms near the int limits wrap instead of overflowing.
  const long long a = firstTerm, b = secondTerm;
  long long r = 0;
  switch (operation) {
    case MathOperation::ADDITION: r = a + b; break;
    case MathOperation::SUBTRACTION: r = a - b; break;
    case MathOperation::MULTIPLICATION: r = a * b; break;
    case MathOperation::DIVISION: r = b == 0 ? 0 : (b == -1 ? -a : a / b); break;  // truncates toward zero
  }
  // Keeps the low 32 bits, so 2147483647 + 1 comes out as -2147483648.
  return static_cast<int>(static_cast<unsigned long long>(r) & 0xffffffffULL);
}

std::string SimpleCalc::ToString() const { return ToString(false); }

std::string SimpleCalc::ToString(bool reverse) const {
  const int a = reverse ? secondTerm : firstTerm;
  const int b = reverse ? firstTerm : secondTerm;
  return std::to_string(a) + Symbol(operation) + std::to_string(b) + "=" + std::to_string(getResult());
}

bool SimpleCalc::HasTrecere(std::vector<bool>& foundSpots) const {
  foundSpots.clear();
  // Returns true with foundSpots left empty, so callers have to look at the operation first, as
  // SimpleCalcGenerator does.
  if (operation == MathOperation::MULTIPLICATION || operation == MathOperation::DIVISION) {
    Engine::Log::Warning("trecere check not supported for division and multiplication.");
    return true;
  }
  auto d1 = digitsOf(firstTerm), d2 = digitsOf(secondTerm);
  const std::size_t n = std::max(d1.size(), d2.size());
  // Leading zeros bring both terms to the same length, so index k is the same decimal place in
  // both.
  d1.insert(d1.begin(), n - d1.size(), 0);
  d2.insert(d2.begin(), n - d2.size(), 0);
  foundSpots.assign(n, false);
  bool flag = false, any = false;
  // Goes from the units leftwards and hands the carry or borrow on in flag. 58+67 gives 8+7=15 and
  // 5+6+1=12, so both spots are true; 42-17 borrows in the units alone, giving false, true.
  for (std::size_t k = n; k-- > 0;) {
    const int f = flag ? 1 : 0;
    flag = operation == MathOperation::ADDITION ? d1[k] + f + d2[k] > 9 : d1[k] - f - d2[k] < 0;
    foundSpots[k] = flag;
    any = any || flag;
  }
  return any;
}

SimpleCalc::ParseResult SimpleCalc::FromString(const std::string& input, std::optional<SimpleCalc>& value) {
  value.reset();
  std::string val = input;
  std::replace(val.begin(), val.end(), ':', '/');
  std::replace(val.begin(), val.end(), 'x', '*');
  static const std::string symbols = "+-*/";
  int opIndex = -1;
  std::size_t opAt = std::string::npos;
  bool hasEqual = false;
  // A sign counts as an operation, so 3-5=-2 ends in TO_MANY_OPERATIONS; a space ends in
  // INVALID_CHAR.
  for (std::size_t i = 0; i < val.size(); ++i) {
    const char ch = val[i];
    if (ch >= '0' && ch <= '9') continue;
    if (ch == '=') {
      hasEqual = true;
      continue;
    }
    const auto s = symbols.find(ch);
    if (s == std::string::npos) return ParseResult::INVALID_CHAR;
    if (opIndex >= 0) return ParseResult::TO_MANY_OPERATIONS;
    // The position in symbols doubles as the MathOperation value, so the two orders must stay
    // alike.
    opIndex = static_cast<int>(s);
    opAt = i;
  }
  if (opIndex < 0) return ParseResult::NO_OPERATION;
  if (!hasEqual) return ParseResult::NO_EQUAL;
  const auto eq = val.find('=');
  const std::string left = val.substr(0, eq);
  std::string result = val.substr(eq + 1);
  // Text after a second "=" is dropped: 3+4=7=9 is read as 3+4=7.
  if (const auto next = result.find('='); next != std::string::npos) result = result.substr(0, next);
  // The symbol can sit right of the "=" (3=4+7): then the left part has no symbol to split at.
  std::string first, second;
  if (opAt < eq) {
    first = left.substr(0, opAt);
    second = left.substr(opAt + 1);
  } else {
    first = left;
  }
  first = trim(first);
  second = trim(second);
  result = trim(result);
  if (first.empty() || second.empty() || result.empty()) return ParseResult::EMPTY_TERM;
  for (const std::string* t : {&first, &second, &result})
    if (!Common::StringUtils::isInt(*t)) return ParseResult::INVALID_TERM;
  std::optional<SimpleCalc> calc;
  // 7/2=3 fails here because of its remainder, while 8/2=5 passes and ends in WRONG_RESULT below.
  if (!Create(std::stoi(first), std::stoi(second), static_cast<MathOperation>(opIndex), calc))
    return ParseResult::CALC_CREATE_FAILD;
  if (calc->getResult() != std::stoi(result)) return ParseResult::WRONG_RESULT;
  value = calc;
  return ParseResult::SUCCES;
}

}  // namespace KivUtils::MathUtil

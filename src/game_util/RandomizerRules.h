#pragma once
#include <vector>

namespace KivUtils::GameUtil {

// Decides which drawn numbers a Randomizer may hand out.
template <typename T>
class IRandomizerRule {
 public:
  virtual ~IRandomizerRule() = default;
  virtual bool IsBlocked(T arg) = 0;
  virtual void addBlock(T arg) = 0;
  virtual void removeBlock(T arg) = 0;
  virtual T getLastBlock() = 0;
  virtual bool hasNumbersLeft() = 0;
  virtual int getNumbersLeft() = 0;
  virtual void Reset() = 0;
};

namespace RandomizerRules {

// Every number of the range once before any repeats.
class DefaultRandomRule : public IRandomizerRule<int> {
 public:
  DefaultRandomRule(int min, int max);
  bool IsBlocked(int arg) override;
  void addBlock(int arg) override;
  // Gives back a blocked number; a number that is not blocked changes nothing (so the count of
  // free numbers never exceeds the numbers that can really be drawn).
  void removeBlock(int arg) override;
  int getLastBlock() override { return lastBlock; }
  bool hasNumbersLeft() override { return nrLeft > 0; }
  int getNumbersLeft() override { return nrLeft; }
  void Reset() override;

  const std::vector<int>& Asked() const { return asked; }

 private:
  std::vector<int> asked;
  int nrLeft = 0;
  int initialNrLeft = 0;
  int lastBlock = 0;
};

// Only forbids the same number twice in a row.
class SemiRandom : public IRandomizerRule<int> {
 public:
  SemiRandom(int min, int max);  // max is not used
  bool IsBlocked(int arg) override { return arg == asked; }
  void addBlock(int arg) override {
    asked = arg;
    lastBlock = arg;
  }
  void removeBlock(int) override { asked = min - 1; }
  int getLastBlock() override { return lastBlock; }
  bool hasNumbersLeft() override { return true; }
  int getNumbersLeft() override { return 2147483647; }
  void Reset() override { asked = min - 1; }

 private:
  int asked = 0;
  int min = 0;
  int lastBlock = 0;
};

}  // namespace RandomizerRules
}  // namespace KivUtils::GameUtil

#pragma once

namespace KivUtils::Interface {

// Turns a game's percentage of first answers right into a star level.
class IStarsScoreGeter {
 public:
  virtual ~IStarsScoreGeter() = default;
  virtual int GetScore(int originalScore) = 0;
};

}  // namespace KivUtils::Interface

#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/SaveFile.h"
#include "interface/profiles/ChildProfile.h"

namespace KivUtils::Interface {

// The children who play on this device (up to four) and which of them plays now, kept in the
// save folder's "profiles" file. Each child's stars live in the score keeper's file named after
// the child's id ("default" for the first child, so the scores of a single player carry over);
// nothing here ever leaves the device. The daily screen-time limit is kept here too.
class ChildProfiles {
 public:
  static constexpr int MAX_CHILDREN = 4;
  static inline const std::string FILE_NAME = "profiles";
  static inline const std::string FIRST_ID = "default";

  // The animals a child can choose, in the order the choosers show them.
  static const std::vector<std::string>& Animals();
  static std::string Picture(const std::string& animal) { return "Pictures/Animals/" + animal; }
  // Stars (0 to 3) shown for a kept score: the star levels 50, 75 and 100.
  static int Stars(float score);

  // Loaded on first use; the current child's score keeper is made current then.
  static ChildProfiles& Instance();
  static bool Loaded() { return instance_ != nullptr; }
  static void ResetForTests();

  const std::vector<ChildProfile>& Children() const { return children_; }
  const ChildProfile& Current() const;
  const ChildProfile* Find(const std::string& id) const;
  // False until the first-run screen has been done or skipped.
  bool FirstRunDone() const { return firstRunDone_; }
  void FinishFirstRun();

  // Makes the child the one who plays (their score keeper becomes current); false for an
  // unknown id.
  bool Select(const std::string& id);
  // A new child; empty when there are four already.
  std::string Add(const std::string& name, const std::string& animal);
  void Update(const std::string& id, const std::string& name, const std::string& animal);
  // The child's kept results, game scene and score, in game order.
  std::vector<std::pair<std::string, float>> Scores(const std::string& id);
  // Forgets the child's stars and minutes; the child stays.
  void ClearProgress(const std::string& id);

  // Minutes a day for all children together; 0: no limit.
  int DailyLimitMinutes() const { return limitMinutes_; }
  void SetDailyLimitMinutes(int minutes);
  // Minutes the parent added on the given day.
  int ExtraMinutes(const std::string& day) const { return day == extraDay_ ? extraMinutes_ : 0; }
  void AddExtraMinutes(const std::string& day, int minutes);

 private:
  ChildProfiles();
  void load();
  void recover();
  void save();
  void selectKeeper();
  std::string freeId() const;

  std::unique_ptr<Data::SaveFile> file_;
  std::vector<ChildProfile> children_;
  std::string current_;
  bool firstRunDone_ = false;
  int limitMinutes_ = 0;
  std::string extraDay_;
  int extraMinutes_ = 0;
  static inline std::unique_ptr<ChildProfiles> instance_;
};

}  // namespace KivUtils::Interface

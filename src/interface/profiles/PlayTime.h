#pragma once
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/SaveFile.h"

namespace KivUtils::Interface {

// Seconds played per day and child, in one file per child (id + "_days" in the save folder) that
// keeps the last DAYS_KEPT days. Time is gathered in memory and written every FLUSH_SECONDS, when
// the child changes and when asked.
class PlayTime {
 public:
  static constexpr int DAYS_KEPT = 14;
  static constexpr double FLUSH_SECONDS = 30;

  // The wall clock the days are read from (tests set a fixed one).
  static std::function<std::time_t()>& Clock();
  // The local date of a moment, "YYYY-MM-DD".
  static std::string Day(std::time_t t);
  static std::string Today() { return Day(Clock()()); }
  // The last `count` days up to today, oldest first.
  static std::vector<std::string> LastDays(int count);
  static std::string FileName(const std::string& child) { return child + "_days"; }

  static PlayTime& Instance();
  static void ResetForTests();

  void Add(const std::string& child, double seconds);
  double Seconds(const std::string& child, const std::string& day);
  // Today's seconds of every child of the list.
  double TodayAll(const std::vector<std::string>& children);
  void Flush();
  void Clear(const std::string& child);

 private:
  struct Record {
    std::unique_ptr<Data::SaveFile> file;
    double pending = 0;
  };
  Record& open(const std::string& child);
  void write(Record& r);
  std::map<std::string, Record> records_;
  static inline std::unique_ptr<PlayTime> instance_;
};

}  // namespace KivUtils::Interface

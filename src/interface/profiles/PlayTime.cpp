/*
 * Counts the seconds each child plays per local day and keeps them in one save file per child. Add
 * gathers time in a record's pending, and write moves it into today's entry once enough has come
 * together or Flush is called. Reading, adding and clearing first go through open, which loads a
 * child's file once and drops old days. All dates come from Clock, so replacing it moves the whole
 * calculation.
 */
#include "interface/profiles/PlayTime.h"

#include <algorithm>
#include <filesystem>

#include "app/ProductConfig.h"
#include "data/io/AndroidSaveFileIO.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Interface {

namespace {
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { PlayTime::ResetForTests(); }), true);

std::time_t noonOf(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime work out whether summer time applies at noon, rather than at the moment passed in.
  local.tm_isdst = -1;
  return std::mktime(&local);
}
}  // namespace

std::function<std::time_t()>& PlayTime::Clock() {
  static std::function<std::time_t()> clock = [] { return std::time(nullptr); };
  return clock;
}

std::string PlayTime::Day(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::vector<std::string> PlayTime::LastDays(int count) {
  // Stepping from noon keeps one date per step across changes of summer time.
  const std::time_t noon = noonOf(Clock()());
  std::vector<std::string> days;
  // A change of summer time moves noon to 11 or 13 o'clock, still the same date; steps from half
  // past midnight could slip into the day before.
  for (int back = count - 1; back >= 0; --back) days.push_back(Day(noon - static_cast<std::time_t>(back) * 86400));
  return days;
}

PlayTime& PlayTime::Instance() {
  if (!instance_) instance_ = std::make_unique<PlayTime>();
  return *instance_;
}

void PlayTime::ResetForTests() {
  // Unwritten seconds would be lost with the records.
  if (instance_) instance_->Flush();
  instance_.reset();
}

PlayTime::Record& PlayTime::open(const std::string& child) {
  auto it = records_.find(child);
  if (it != records_.end()) return it->second;
  Record& r = records_[child];
  const std::string name = FileName(child);
  std::error_code ec;
  // Asked before the SaveFile is made, so that the test below can tell an unreadable file from a
  // child's first one.
  const bool stored =
      std::filesystem::exists(Data::IO::AndroidSaveFileIO::PathOf(name), ec) || Engine::Preferences::HasKey(name);
  std::string folder = "KIV";
  if (auto* config = ProductConfig::getInstance()) folder = config->SAVEFILE_FOLDER_NAME;
  r.file = std::make_unique<Data::SaveFile>(folder, name, true);
  r.file->BackgroundWrites = true;  // written every half minute of play, in the middle of a game
  if (stored && r.file->IsNewSaveFile())
    Engine::Log::Error("The playing times of one child could not be read; they start again from nothing.");
  // Only the days the parent view shows are kept.
  const auto days = LastDays(DAYS_KEPT);
  auto kept = Data::DataNode::NewObject();
  // The file is written again only if a day was left out.
  bool dropped = false;
  for (const auto& key : r.file->CurSaveFile->Keys()) {
    if (std::find(days.begin(), days.end(), key) != days.end())
      kept->Set(key, r.file->CurSaveFile->Find(key));
    else
      dropped = true;
  }
  if (dropped) {
    r.file->CurSaveFile = kept;
    r.file->Flush();
  }
  return r;
}

void PlayTime::write(Record& r) {
  if (r.pending <= 0) return;
  // Pending seconds carry no date, so they count for the day on which they are written.
  const std::string today = Today();
  Data::SaveFile& f = *r.file;
  const float before = f.HasFlag(today) ? f[today].ToFloat() : 0.0f;
  f[today] = static_cast<float>(before + r.pending);
  r.pending = 0;
  f.Flush();
}

void PlayTime::Add(const std::string& child, double seconds) {
  if (seconds <= 0 || child.empty()) return;
  Record& r = open(child);
  r.pending += seconds;
  if (r.pending >= FLUSH_SECONDS) write(r);
}

double PlayTime::Seconds(const std::string& child, const std::string& day) {
  Record& r = open(child);
  double s = r.file->HasFlag(day) ? (*r.file)[day].ToFloat() : 0.0;
  // Unwritten time belongs to today only, so the total is right between two writes.
  if (day == Today()) s += r.pending;
  return s;
}

double PlayTime::TodayAll(const std::vector<std::string>& children) {
  double total = 0;
  const std::string today = Today();
  for (const auto& c : children) total += Seconds(c, today);
  return total;
}

void PlayTime::Flush() {
  for (auto& [child, r] : records_) write(r);
}

void PlayTime::Clear(const std::string& child) {
  Record& r = open(child);
  // Otherwise the next write would bring the gathered seconds back into the emptied file.
  r.pending = 0;
  r.file->CurSaveFile = Data::DataNode::NewObject();
  r.file->Flush();
}

}  // namespace KivUtils::Interface

/*
 * Keeps the list of children on this device, the one now playing and the daily time limit, and
 * writes them to one save file. Instance() loads that file on first use, repairs what it finds and
 * saves it back; after that each change rewrites the whole file through save(). Once loaded, there
 * is always at least one child, and current_ names one in the list. Scores live in separate files
 * behind ScoreKeeper, which has one instance at a time, so work on another child's scores swaps
 * the keeper and must put the current child's back.
 */
#include "interface/profiles/ChildProfiles.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/ProductConfig.h"
#include "data/io/AndroidSaveFileIO.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/Loop.h"
#include "interface/profiles/PlayTime.h"
#include "interface/scoring/DefaultStarsScoreGeter.h"
#include "interface/scoring/ScoreKeeper.h"

namespace KivUtils::Interface {

namespace {
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { ChildProfiles::ResetForTests(); }), true);

// The order matters: freeId() hands out the first unused id, and recover() picks each animal by
// position here.
const std::vector<std::string> kIds = {ChildProfiles::FIRST_ID, "child2", "child3", "child4"};

std::string folder() {
  if (auto* config = ProductConfig::getInstance()) return config->SAVEFILE_FOLDER_NAME;
  return "KIV";
}

bool storedCopy(const std::string& name) {
  std::error_code ec;
  // A copy counts in either place, file or preferences. The error_code overload makes a file
  // system error read as no file instead of throwing.
  return std::filesystem::exists(Data::IO::AndroidSaveFileIO::PathOf(name), ec) || Engine::Preferences::HasKey(name);
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

bool knownId(const std::string& id) { return std::find(kIds.begin(), kIds.end(), id) != kIds.end(); }
}  // namespace

const std::vector<std::string>& ChildProfiles::Animals() {
  static const std::vector<std::string> animals = {"Cat", "Dog", "Rabbit", "Bear", "Fox", "Lion", "Monkey", "Elephant"};
  return animals;
}

int ChildProfiles::Stars(float score) {
  // Adding 0.5 before the cut to int rounds to the nearest whole: 74.6 becomes 75.1, then 75.
  switch (DefaultStarsScoreGeter().GetScore(static_cast<int>(score + 0.5f))) {
    case 100: return 3;
    case 75: return 2;
    case 50: return 1;
    default: return 0;
  }
}

ChildProfiles& ChildProfiles::Instance() {
  if (!instance_) {
    instance_.reset(new ChildProfiles());
    // instance_ is set before loading, so a call to Instance() made during load() gets this object
    // and does not start a second load.
    instance_->load();
  }
  return *instance_;
}

void ChildProfiles::ResetForTests() { instance_.reset(); }

ChildProfiles::ChildProfiles() = default;

const ChildProfile& ChildProfiles::Current() const {
  if (const ChildProfile* c = Find(current_)) return *c;
  // load() ensures that the list is never empty. The reference points into children_, so Add() can
  // invalidate it.
  return children_.front();
}

const ChildProfile* ChildProfiles::Find(const std::string& id) const {
  for (const auto& c : children_)
    if (c.id == id) return &c;
  return nullptr;
}

void ChildProfiles::load() {
  // Asked before SaveFile opens the name: a new save file where a copy existed means that the copy
  // could not be read.
  const bool stored = storedCopy(FILE_NAME);
  file_ = std::make_unique<Data::SaveFile>(folder(), FILE_NAME, true);
  Data::SaveFile& f = *file_;
  // Saved while the menu comes up or a child is picked: the disk is the writer's to wait for.
  f.BackgroundWrites = true;
  if (f.IsNewSaveFile() && stored) {
    // Names are never written to the log: they stay on the device.
    Engine::Log::Error("The list of children could not be read; the children's stars are kept and their names must be given again.");
    recover();
  } else if (!f.IsNewSaveFile()) {
    for (const auto& id : split(f["children"].Text())) {
      // Unknown ids and repeats are dropped: "child2,child9,child2" gives child2 alone.
      if (!knownId(id) || Find(id)) continue;
      ChildProfile c{id, f[id + ".name"].Text(), f[id + ".animal"].Text()};
      if (std::find(Animals().begin(), Animals().end(), c.animal) == Animals().end()) c.animal = Animals().front();
      children_.push_back(std::move(c));
      if (static_cast<int>(children_.size()) == MAX_CHILDREN) break;
    }
    current_ = f["current"].Text();
    firstRunDone_ = f.HasFlag("firstRunDone") && f["firstRunDone"].ToFlag();
    limitMinutes_ = std::max(0, f.HasFlag("limitMinutes") ? f["limitMinutes"].ToInt() : 0);
    extraDay_ = f["extraDay"].Text();
    extraMinutes_ = f.HasFlag("extraMinutes") ? std::max(0, f["extraMinutes"].ToInt()) : 0;
  }
  if (children_.empty()) children_.push_back({FIRST_ID, "", Animals().front()});
  if (!Find(current_)) current_ = children_.front().id;
  // Writes the repaired state back, so dropped ids, replaced animals and recovered children reach
  // the file too.
  save();
  selectKeeper();
}

// The list is gone but each child's score file is still there: the children come back by id,
// without their names, and the first-run screen asks for them again.
void ChildProfiles::recover() {
  // With score files for child2 and child3 only, they return as Dog and Rabbit, from positions 1
  // and 2.
  for (std::size_t i = 0; i < kIds.size(); ++i)
    if (storedCopy(ScoreKeeper::FileName(kIds[i])))
      children_.push_back({kIds[i], "", Animals()[i % Animals().size()]});
  firstRunDone_ = false;
}

void ChildProfiles::save() {
  Data::SaveFile& f = *file_;
  f.CurSaveFile = Data::DataNode::NewObject();  // dropped children leave no members behind
  std::string ids;
  for (const auto& c : children_) {
    ids += (ids.empty() ? "" : ",") + c.id;
    f[c.id + ".name"] = c.name;
    f[c.id + ".animal"] = c.animal;
  }
  f["children"] = ids;
  f["current"] = current_;
  f["firstRunDone"] = firstRunDone_;
  f["limitMinutes"] = limitMinutes_;
  f["extraDay"] = extraDay_;
  f["extraMinutes"] = extraMinutes_;
  f.Flush();
}

void ChildProfiles::selectKeeper() {
  if (ScoreKeeper::HasInstance() && ScoreKeeper::getInstance().profileName == current_) return;
  ScoreKeeper::createInstance(current_, true);
}

void ChildProfiles::FinishFirstRun() {
  firstRunDone_ = true;
  save();
}

bool ChildProfiles::Select(const std::string& id) {
  if (!Find(id)) return false;
  if (id != current_) {
    // Flushed while current_ still names the child who was playing.
    PlayTime::Instance().Flush();
    current_ = id;
    save();
  }
  // Called even when the id is unchanged, as the keeper may be missing or may belong to another
  // child.
  selectKeeper();
  return true;
}

std::string ChildProfiles::freeId() const {
  for (const auto& id : kIds)
    if (!Find(id)) return id;
  return {};
}

std::string ChildProfiles::Add(const std::string& name, const std::string& animal) {
  const std::string id = freeId();
  if (id.empty() || static_cast<int>(children_.size()) >= MAX_CHILDREN) return {};
  // A child added again in a free place starts from nothing, whatever a child before left there.
  children_.push_back({id, "", Animals().front()});
  // Update() fills in the name, saves, and keeps the first animal set above if the given one is
  // unknown.
  Update(id, name, animal);
  if (storedCopy(ScoreKeeper::FileName(id)) || storedCopy(PlayTime::FileName(id))) ClearProgress(id);
  return id;
}

void ChildProfiles::Update(const std::string& id, const std::string& name, const std::string& animal) {
  for (auto& c : children_) {
    if (c.id != id) continue;
    c.name = name;
    // An unknown animal leaves the old one in place, while the new name is still saved.
    if (std::find(Animals().begin(), Animals().end(), animal) != Animals().end()) c.animal = animal;
    save();
    return;
  }
}

void ChildProfiles::ClearProgress(const std::string& id) {
  if (!knownId(id)) return;
  if (ScoreKeeper::HasInstance() && ScoreKeeper::getInstance().profileName == id) {
    ScoreKeeper::getInstance().ClearSavedData();
  } else {
    // Another child's file, cleared through a keeper of its own; the current one comes back after.
    ScoreKeeper::createInstance(id, true).ClearSavedData();
    ScoreKeeper::createInstance(current_, true);
  }
  PlayTime::Instance().Clear(id);
}

std::vector<std::pair<std::string, float>> ChildProfiles::Scores(const std::string& id) {
  if (!Find(id)) return {};
  // Another child's file is read through a keeper of its own; the current one comes back after.
  const bool other = !ScoreKeeper::HasInstance() || ScoreKeeper::getInstance().profileName != id;
  ScoreKeeper& keeper = other ? ScoreKeeper::createInstance(id, true) : ScoreKeeper::getInstance();
  std::vector<std::pair<std::array<int, 2>, std::pair<std::string, float>>> found;
  DefaultSceneNameHandler names;
  for (const auto& key : keeper.saveFile->CurSaveFile->Keys()) {
    if (key.rfind("cap", 0) != 0) continue;
    try {
      found.push_back({names.parse(key), {key, keeper.getScore(key)}});
    } catch (const std::invalid_argument&) {
      // not a game's key
    }
  }
  // Only after the last getScore(): selecting the current child's keeper replaces the one that
  // keeper refers to.
  if (other) selectKeeper();
  // Ordered by the two parsed numbers, so {2, 1} comes before {10, 1}; as text, 10 would sort
  // first.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, float>> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

void ChildProfiles::SetDailyLimitMinutes(int minutes) {
  limitMinutes_ = std::max(0, minutes);
  save();
}

void ChildProfiles::AddExtraMinutes(const std::string& day, int minutes) {
  // Extra minutes hold for one day: 10 and then 5 on the same day make 15, while 10 on another day
  // start again from 0 and make 10. A negative amount adds nothing.
  if (extraDay_ != day) {
    extraDay_ = day;
    extraMinutes_ = 0;
  }
  extraMinutes_ += std::max(0, minutes);
  save();
}

}  // namespace KivUtils::Interface

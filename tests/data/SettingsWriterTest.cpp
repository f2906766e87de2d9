#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "SaveFileFixture.h"
#include "data/SaveDataManager.h"
#include "engine/events/Jobs.h"
#include "engine/io/BackgroundWriter.h"
#include "engine/scene/Loop.h"

using namespace KivUtils::Data;
using KivUtils::Common::Resolution;

namespace {

// A third storage place that remembers every document it was given and on which thread.
class RecordingLayer : public IO::Common::ISaveFileIO {
 public:
  IO::Common::FileWriteHandler& FileWriteCompelte() override { return done_; }
  std::string ReadFile(const std::string&, const std::string&, bool) override { throw std::runtime_error("write only"); }
  void WriteFile(const std::string&, const std::string&, const std::string& data, bool) override {
    std::lock_guard lock(mutex);
    docs.push_back(data);
    threads.push_back(std::this_thread::get_id());
  }
  bool SaveFileExists(const std::string&, const std::string&) override { return false; }
  const char* LayerName() const override { return "RecordingLayer"; }

  std::mutex mutex;
  std::vector<std::string> docs;
  std::vector<std::thread::id> threads;

 private:
  IO::Common::FileWriteHandler done_;
};

// Holds the background writer until released (or ten seconds passed), so that saves queue.
struct Gate {
  std::atomic<bool> open{false};
  void Close() {
    Engine::BackgroundWriter::Post([this] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!open && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  void Open() { open = true; }
};

std::string sfxOf(const std::string& doc) {
  const std::string key = R"("SFX_VOLUME":")";
  auto at = doc.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return doc.substr(at, doc.find('"', at) - at);
}

class SettingsWriter : public SaveFileTest {
 protected:
  void SetUp() override {
    SaveFileTest::SetUp();
    SaveDataManager::ResetForTests();
    auto& hooks = SaveDataManager::PlatformHooks();
    hooks.currentResolution = [] { return Resolution{1024, 768}; };
    hooks.settingsFileNames = [] { return std::pair<std::string, std::string>{"KIV", "settings"}; };
    store = &SaveDataManager::getInstance();
    Engine::BackgroundWriter::Wait();
    auto layer = std::make_unique<RecordingLayer>();
    recorder = layer.get();
    store->File().IOLayers.push_back(std::move(layer));
  }
  void TearDown() override {
    gate.Open();
    SaveDataManager::ResetForTests();
    SaveDataManager::PlatformHooks() = {};
    SaveFileTest::TearDown();
  }
  // The file copy as it is on disk now, without waiting for the writer.
  std::string fileNow() {
    auto text = Engine::Files::Read(FileCopy("settings"));
    return text ? crypto.Decrypt(*text) : std::string("<missing>");
  }
  std::vector<std::string> recorded() {
    std::lock_guard lock(recorder->mutex);
    return recorder->docs;
  }
  SaveDataManager* store = nullptr;
  RecordingLayer* recorder = nullptr;
  Gate gate;
};

TEST_F(SettingsWriter, SavesLandInTheirOrderOffTheMainThreadAndTheLastOneWins) {
  const auto main = std::this_thread::get_id();
  for (int i = 1; i <= 60; ++i) store->sfxVolume(static_cast<float>(i) / 100.0f);
  Engine::BackgroundWriter::Wait();
  const auto docs = recorded();
  ASSERT_FALSE(docs.empty());
  // Saves overtaken by a newer one in the queue are skipped; the rest keep their order.
  for (std::size_t i = 1; i < docs.size(); ++i) EXPECT_LT(std::stof(sfxOf(docs[i - 1])), std::stof(sfxOf(docs[i]))) << i;
  EXPECT_EQ(sfxOf(docs.back()), "0.6");
  EXPECT_EQ(sfxOf(StoredFileDoc("settings")), "0.6");
  EXPECT_EQ(sfxOf(StoredPrefDoc("settings")), "0.6");
  for (auto id : recorder->threads) EXPECT_NE(id, main);
}

TEST_F(SettingsWriter, TheMainThreadOnlyHandsOverAndAReloadSeesTheLatest) {
  gate.Close();
  int announced = 0;
  store->SettingsChanged().Subscribe([&](SettingsType) { ++announced; });
  store->sfxVolume(0.25f);
  store->voiceVolume(0.5f);
  // Announced at once, with the new value readable, while the disk still holds the old document.
  EXPECT_EQ(announced, 2);
  EXPECT_FLOAT_EQ(store->sfxVolume(), 0.25f);
  EXPECT_EQ(sfxOf(fileNow()), "0.7");
  EXPECT_FALSE(store->File().FileWriteDone());
  gate.Open();
  // As after a restart: the new store reads what the old one handed over.
  SaveDataManager::ResetForTests();
  Engine::Preferences::Unload();
  auto& again = SaveDataManager::getInstance();
  EXPECT_FLOAT_EQ(again.sfxVolume(), 0.25f);
  EXPECT_FLOAT_EQ(again.voiceVolume(), 0.5f);
  EXPECT_EQ(sfxOf(StoredPrefDoc("settings")), "0.25");
}

TEST_F(SettingsWriter, ASaveEqualToTheLastWrittenIsSkipped) {
  auto inode = [&] {
    struct stat st {};
    return ::stat(FileCopy("settings").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  store->sfxVolume(0.4f);
  Engine::BackgroundWriter::Wait();
  const auto writes = recorded().size();
  const auto file = inode();
  ASSERT_NE(file, 0u);
  store->sfxVolume(0.4f);  // the same document again
  store->playedIntro(store->playedIntro());
  Engine::BackgroundWriter::Wait();
  EXPECT_EQ(recorded().size(), writes);
  EXPECT_EQ(inode(), file) << "an atomic replace would have made a new file";
  store->sfxVolume(0.5f);
  Engine::BackgroundWriter::Wait();
  EXPECT_EQ(recorded().size(), writes + 1);
  EXPECT_NE(inode(), file);
}

// A save file opened while the writer holds another file's flush reads at once; one of the same
// name waits for that flush and reads what it leaves.
TEST_F(SettingsWriter, OpeningASaveFileWaitsOnlyForWritesOfItsOwnName) {
  auto scores = std::make_unique<SaveFile>("KIV", "scores", true);
  scores->BackgroundWrites = true;
  Engine::BackgroundWriter::Wait();
  gate.Close();
  (*scores)["cap1game1"] = 3;
  scores->Flush();
  const auto start = std::chrono::steady_clock::now();
  SaveFile other("KIV", "profiles", true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited for another file's write";
  EXPECT_FALSE(scores->FileWriteDone());
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
  });
  SaveFile again("KIV", "scores", true);
  opener.join();
  EXPECT_FALSE(again.IsNewSaveFile());
  EXPECT_EQ(again["cap1game1"].ToInt(), 3);
}

// The app's exit: the loop's reset drops the store, then the job pool is joined. A document handed
// over just before must be on disk afterwards, in both copies.
TEST_F(SettingsWriter, ADocumentHandedOverJustBeforeExitIsOnDisk) {
  gate.Close();
  store->sfxVolume(0.9f);
  EXPECT_EQ(sfxOf(fileNow()), "0.7");
  gate.Open();
  Engine::Loop::ResetState();
  Engine::Jobs::Shutdown();
  EXPECT_EQ(sfxOf(fileNow()), "0.9");
  Engine::Preferences::Unload();
  EXPECT_EQ(sfxOf(crypto.Decrypt(Engine::Preferences::GetString("settings"))), "0.9");
}

}  // namespace

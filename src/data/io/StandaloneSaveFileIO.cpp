#include "data/io/StandaloneSaveFileIO.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "data/io/SaveFilePaths.h"
#include "engine/events/Jobs.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"

namespace KivUtils::Data::IO {

// Writes in flight; the layer waits for them before it goes away, so a task never reports to a
// destroyed layer.
struct StandaloneSaveFileIO::Pending {
  std::mutex mutex;
  std::condition_variable done;
  int running = 0;
  bool layerAlive = true;  // main thread only
};

StandaloneSaveFileIO::StandaloneSaveFileIO()
    : baseFolder(Engine::Paths::Documents()), pending_(std::make_shared<Pending>()) {}

StandaloneSaveFileIO::~StandaloneSaveFileIO() {
  pending_->layerAlive = false;
  WaitForWrites();
}

void StandaloneSaveFileIO::WaitForWrites() {
  std::unique_lock lock(pending_->mutex);
  pending_->done.wait(lock, [&] { return pending_->running == 0; });
}

std::filesystem::path StandaloneSaveFileIO::PathOf(const std::string& folderName, const std::string& fileName) const {
  std::filesystem::path folder = baseFolder / folderName;
  if (folderName.empty() || !Engine::Paths::IsInside(baseFolder, folder))
    throw std::invalid_argument("Save folder name \"" + folderName + "\" leaves the documents folder");
  return SaveFilePath(folder, fileName);
}

bool StandaloneSaveFileIO::SaveFileExists(const std::string& folderName, const std::string& fileName) {
  try {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(folderName, fileName), ec);
  } catch (const std::exception&) {
    return false;
  }
}

std::string StandaloneSaveFileIO::ReadFile(const std::string& folderName, const std::string& fileName, bool encrypted) {
  auto path = PathOf(folderName, fileName);
  return ReadStoredFile(path, encrypted, "Cpuld not parse data");
}

void StandaloneSaveFileIO::WriteFile(const std::string& folderName, const std::string& fileName, const std::string& data,
                                     bool encrypted) {
  std::filesystem::path path;
  try {
    path = PathOf(folderName, fileName);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error(ec.message());
  } catch (const std::exception&) {
    RaiseWriteComplete(false);
    return;
  }
  std::string text = encrypted ? crypto.Encrypt(data) : data;
  Engine::Log::Info("Writing to " + baseFolder.string() + "/" + folderName + "/" + fileName + ".sav");
  WriteFileAsync(path, std::move(text));
}

void StandaloneSaveFileIO::WriteFileAsync(std::filesystem::path path, std::string text) {
  {
    std::lock_guard lock(pending_->mutex);
    ++pending_->running;
  }
  auto ok = std::make_shared<bool>(false);
  Engine::Jobs::Run(
      [pending = pending_, ok, path = std::move(path), text = std::move(text)] {
        for (int attempt = 0; attempt < MAX_RETRIES && !*ok; ++attempt) {
          if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
          *ok = Engine::Files::WriteAtomic(path, text);
        }
        std::lock_guard lock(pending->mutex);
        --pending->running;
        pending->done.notify_all();
      },
      // Reported on the main thread, and only while the layer is still there.
      [this, pending = pending_, ok] {
        if (pending->layerAlive) RaiseWriteComplete(*ok);
      });
}

}  // namespace KivUtils::Data::IO

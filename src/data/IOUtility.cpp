/*
 * Creates, fills and removes temp files in the app's persistent data folder, and reports free
 * storage. WriteToTempFile checks the space, gets a name from GetTempFile and copies the data into
 * it; GetRawFileFromReadOnlyAsset does its copy in a job and reports through a task. Both rely on
 * the kiv_tmp name pattern, by which CleanTempFiles later finds the files.
 */
#include "data/IOUtility.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/events/Jobs.h"
#include "engine/io/Paths.h"
#include "logging/KIVLogger.h"

namespace KivUtils::Data {
namespace fs = std::filesystem;
using Common::Logging::KIVLogger;

namespace {

// Empty by default, which makes TryGetSpaceAndroid ask the system.
IOUtility::SpaceSource& spaceSource() {
  static IOUtility::SpaceSource s;
  return s;
}

// Stands for unknown free space. Being the largest value, it also passes a plain "is there enough"
// comparison.
constexpr std::int64_t NotReported = std::numeric_limits<std::int64_t>::max();

// Must match the names GetTempFile builds, such as "kiv_tmp.png" and "kiv_tmp0+.png"; the search
// for the dot starts at 7, the length of the prefix.
bool isTempName(const std::string& name) { return name.rfind("kiv_tmp", 0) == 0 && name.find('.', 7) != std::string::npos; }

}  // namespace

void IOUtility::SetSpaceSourceForTests(SpaceSource source) { spaceSource() = std::move(source); }

std::string IOUtility::GetTempFolder() {
  fs::path folder = Engine::Paths::PersistentData();
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder.string() + "/";
}

// Picks a name and frees it by deleting an older file, but does not create or reserve it, so a
// second call before the file is written can return the same path.
std::optional<std::string> IOUtility::GetTempFile(std::string extension) {
  while (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  // An extension is a name part only; anything that could leave the folder is refused.
  if (extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos) return std::nullopt;
  const std::string folder = GetTempFolder();
  std::string candidate = folder + "kiv_tmp." + extension;
  std::error_code ec;
  // exists follows links and is false for a dangling one, hence the second test. Each name that
  // cannot be deleted leads to the next: kiv_tmp, kiv_tmp0+, kiv_tmp1+ and so on, giving up after
  // 50 failures.
  for (int failures = 0; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec);) {
    if (fs::remove(candidate, ec) && !ec) return candidate;
    KIVLogger::LogError("Could not delete old temp....");
    if (++failures >= 50) return std::nullopt;
    candidate = folder + "kiv_tmp" + std::to_string(failures - 1) + "+." + extension;
  }
  return candidate;
}

std::string IOUtility::WriteToTempFile(const std::vector<std::uint8_t>& data, const std::string& extension) {
  std::string bytes(data.begin(), data.end());
  std::istringstream in(bytes);
  return WriteToTempFile(&in, static_cast<std::int64_t>(data.size()), extension);
}

std::string IOUtility::WriteToTempFile(std::istream* source, std::int64_t sourceLength, const std::string& extension) {
  if (!source) throw std::invalid_argument("source");
  auto start = source->tellg();
  bool seekable = start != std::streampos(-1);
  if (seekable) {
    if (sourceLength <= 0) {
      source->seekg(0, std::ios::end);
      auto end = source->tellg();
      sourceLength = std::max<std::int64_t>(0, static_cast<std::int64_t>(end - start));
    }
    // A seekable stream is copied from its beginning, even if the caller has already read from it.
    // Others are copied from where they stand.
    source->clear();
    source->seekg(0, std::ios::beg);
  }
  std::int64_t free = GetAvailableSpace(GetTempFolder());
  // The check is skipped when the free space or the length is unknown; a full disk then shows up
  // as a write error.
  if (free != NotReported && sourceLength > 0 && free < sourceLength) throw std::runtime_error("Not enough space on device!");
  auto path = GetTempFile(extension);
  if (!path) throw std::runtime_error("Could not delete old temp file or use new one withing reason!");

  int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("Could not create " + *path + ": " + std::strerror(errno));
  std::vector<char> buffer(CopyBufferSize);
  while (*source) {
    source->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the stream's fail state, yet gcount still
    // holds its bytes, so they are written before the loop tests the stream.
    auto n = static_cast<std::size_t>(source->gcount());
    for (std::size_t off = 0; off < n;) {
      ssize_t w = ::write(fd, buffer.data() + off, n - off);
      // A signal interrupted the call before anything was written, so the same piece is tried
      // again. Short writes simply advance off.
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // Saved before close, which may change errno.
        std::string error = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("Could not write " + *path + ": " + error);
      }
      off += static_cast<std::size_t>(w);
    }
  }
  // The path is returned only after the data has been flushed to storage.
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("Could not finish " + *path);
  return *path;
}

std::int64_t IOUtility::GetAvailableSpace(const std::optional<std::string>& path) {
  std::string p = path ? *path : Engine::Paths::PersistentData().string();
  std::int64_t free = 0;
  return TryGetSpaceAndroid(p, free) ? free : NotReported;
}

// Returns false with free at 0 when no figure is available, which GetAvailableSpace turns into
// NotReported. A test source, if set, replaces the system query entirely.
bool IOUtility::TryGetSpaceAndroid(const std::string& path, std::int64_t& free) {
  free = 0;
  if (spaceSource()) {
    auto v = spaceSource()(path);
    if (!v) return false;
    free = *v;
    return true;
  }
  auto info = Engine::FreeSpace(path);
  if (!info) {
    KIVLogger::LogError("StatFs failed: cannot read the storage statistics of " + path + " (" + std::strerror(errno) + ")");
    return false;
  }
  // Statistics without a block size or capacity describe no usable volume, so they count as
  // unknown, not as a full disk.
  if (info->blockSize == 0 || info->capacityBytes == 0) return false;
  // Clamps the unsigned count, which would otherwise turn negative in the signed result.
  free = info->freeBytes > static_cast<std::uint64_t>(NotReported) ? NotReported : static_cast<std::int64_t>(info->freeBytes);
  return true;
}

// Returns at once; the caller watches the task. A name that leads outside the assets folder, for
// example through "..", or a missing temp name yields a task that is already done, with no copy
// started.
std::shared_ptr<IOUtility::AssetTask> IOUtility::GetRawFileFromReadOnlyAsset(const std::string& assetName) {
  auto task = std::make_shared<AssetTask>();
  fs::path source = Engine::Paths::Assets() / assetName;
  auto target = Engine::Paths::IsInside(Engine::Paths::Assets(), source)
                    ? GetTempFile(fs::path(assetName).extension().string())
                    : std::nullopt;
  if (!target) {
    task->done_ = true;
    return task;
  }
  // The assets folder is local here: the copy runs on a worker and goes straight into the file.
  Engine::Jobs::Run(
      [task, source, path = *target] {
        std::error_code ec;
        // The worker touches only the copy flags; the result is filled in by the completion
        // function below.
        task->copyOk_ = fs::copy_file(source, path, fs::copy_options::overwrite_existing, ec) && !ec;
        task->copied_ = true;
      },
      [task, assetName = source.lexically_relative(Engine::Paths::Assets()).string(), path = *target] {
        if (task->copyOk_) {
          KIVLogger::Log("Extracted " + assetName + " to " + path);
          task->result_ = {true, path};
        } else {
          // Sweeps the temp folder, which also removes a partly written target.
          CleanTempFiles(true);
          task->result_ = {false, std::nullopt};
        }
        // Set after result_, so code that sees the task done finds its result filled in.
        task->done_ = true;
      });
  return task;
}

// Goes on after a failed removal and returns false if at least one file stayed. With canClean
// false it deletes nothing and reports success.
bool IOUtility::CleanTempFiles(bool canClean) {
  if (!canClean) return true;
  fs::path folder = Engine::Paths::PersistentData();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;
  bool all = true;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec) || !isTempName(e.path().filename().string())) continue;
    if (!fs::remove(e.path(), ec) || ec) all = false;
  }
  return all;
}

}  // namespace KivUtils::Data

#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Whole-file reads and writes. Writes go through a temporary file in the same folder, are
// flushed to disk, then renamed over the target: a crash leaves the old file or the new one,
// never half of either.
class Files {
 public:
  static std::optional<std::string> Read(const std::filesystem::path& path);
  // false (with errorText filled when given) when any step fails; the old file is then untouched.
  // Writes beside the target in ".<name>.kivtmp.XXXXXX" and renames; the first write into a folder
  // in a run sweeps that folder's stale temporaries of this naming (left by a killed write).
  static bool WriteAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* errorText = nullptr);
  // Benchmarks only: atomic writes skip their two fsync calls while off, so the same write can be
  // measured apart from waiting for the disk. Never switched off by the app.
  static void SetDiskFlushes(bool on);
  // Removes our temporaries in the folder last written more than olderThan ago; the number removed.
  static std::size_t SweepStaleTemporaries(const std::filesystem::path& folder,
                                           std::chrono::seconds olderThan = std::chrono::seconds(60));
  // Keeps a copy of a file beside it ("name.damaged", "name.damaged.1", ...); returns the copy's path.
  static std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view suffix);
};

// A read on a worker thread; poll IsDone on the main thread, or give a callback that the
// main loop calls once the bytes are there. A worker step runs on the same thread right after a
// successful read (to decode, say) and its result is there with the bytes; a step that returns
// null makes the read fail, with the step's error text.
class AsyncRead {
 public:
  using WorkerStep = std::function<std::shared_ptr<void>(const std::string& bytes, std::string& error)>;
  static std::shared_ptr<AsyncRead> Start(std::filesystem::path path,
                                          std::function<void(const AsyncRead&)> onDone = nullptr);
  // The bytes are let go once the step has run: the result is what is kept.
  static std::shared_ptr<AsyncRead> Start(std::filesystem::path path, WorkerStep step,
                                          std::function<void(const AsyncRead&)> onDone);
  bool IsDone() const;
  bool Succeeded() const;         // valid once done
  const std::string& Bytes() const;  // valid once done
  const std::shared_ptr<void>& Result() const;  // the worker step's result, once done
  const std::string& Error() const;             // why it failed, once done
  const std::filesystem::path& Path() const { return path_; }

  struct State;
  explicit AsyncRead(std::filesystem::path p);
  ~AsyncRead();

 private:
  std::filesystem::path path_;
  std::shared_ptr<State> state_;
};

}  // namespace Engine

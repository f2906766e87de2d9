/*
 * Reads files whole, replaces them atomically, keeps copies aside and runs reads on the job pool.
 * WriteAtomic fills a temporary file beside the target and renames it over the target, so a reader
 * sees either the old content or the new. Temporaries left by an interrupted run are swept from a
 * folder before its first write. AsyncRead shares a State between the worker and the caller, with
 * the done flag marking when its other fields may be read.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/events/Jobs.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMark = ".kivtmp.";

// ".<name>.kivtmp.XXXXXX" (ours), or ".<name>.XXXXXX" beside an existing <name> (ours before the mark).
bool isOurTemporary(const fs::path& file) {
  const std::string n = file.filename().string();
  // Nine is the shortest possible name: a dot, one character, a dot and six random characters.
  if (n.size() < 9 || n[0] != '.') return false;
  const std::string_view tail = std::string_view(n).substr(n.size() - 7);
  if (tail[0] != '.') return false;
  for (char c : tail.substr(1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  // Cuts the leading dot and the seven-character tail: ".save.kivtmp.Ab12Cd" leaves "save.kivtmp",
  // which ends with the mark less its last dot.
  const std::string_view body = std::string_view(n).substr(1, n.size() - 8);
  if (body.size() > kTempMark.size() - 1 && body.ends_with(kTempMark.substr(0, kTempMark.size() - 1))) return true;
  std::error_code ec;
  // An unmarked name counts only if the file it would belong to exists, so unrelated dot files are
  // less likely to match.
  return !body.empty() && fs::is_regular_file(file.parent_path() / std::string(body), ec);
}

// Each folder is swept once per run, before its first atomic write.
void sweepOnce(const fs::path& folder) {
  static std::mutex mutex;
  static std::set<fs::path> swept;
  {
    std::lock_guard lock(mutex);
    // insert reports false for a folder already in the set. The lock is released before the sweep,
    // so slow disk work does not hold up writers to other folders.
    if (!swept.insert(folder).second) return;
  }
  Files::SweepStaleTemporaries(folder);
}

}  // namespace

std::size_t Files::SweepStaleTemporaries(const fs::path& folder, std::chrono::seconds olderThan) {
  std::error_code ec;
  std::size_t removed = 0;
  const auto now = fs::file_time_type::clock::now();
  // A folder that is missing or cannot be opened sets ec and gives an empty loop, so the result is
  // 0.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec) || !isOurTemporary(e.path())) continue;
    const auto written = e.last_write_time(ec);
    if (ec || now - written < olderThan) continue;  // another writer may be using it right now
    if (fs::remove(e.path(), ec)) ++removed;
  }
  return removed;
}

std::optional<std::string> Files::Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {
std::atomic<bool> diskFlushes{true};
}  // namespace

void Files::SetDiskFlushes(bool on) { diskFlushes = on; }

bool Files::WriteAtomic(const fs::path& path, std::string_view bytes, std::string* errorText) {
  auto fail = [&](const std::string& what) {
    if (errorText) *errorText = what + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  sweepOnce(path.parent_path());
  // The temporary sits in the target's own folder because rename cannot cross file systems.
  // mkstemp replaces the six X characters in place.
  std::string tmpl = (path.parent_path() / ("." + path.filename().string() + std::string(kTempMark) + "XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return fail("cannot create a temporary file beside " + path.string());
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal interrupted the write before any byte was taken, so it is simply tried again.
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmpl.c_str());
      return fail("cannot write " + path.string());
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped: 100 bytes
    // with 60 taken leaves 40.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Read once, so the file and its folder are treated alike even if the setting changes meanwhile.
  const bool flush = diskFlushes;
  // The data must be on disk before the rename; otherwise a power loss could leave the new name on
  // incomplete content.
  if (flush && ::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail("cannot flush " + path.string());
  }
  ::fchmod(fd, 0644);
  ::close(fd);
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    return fail("cannot replace " + path.string());
  }
  // The rename itself must reach the disk too.
  int dfd = flush ? ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY) : -1;
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<fs::path> Files::KeepAside(const fs::path& path, std::string_view suffix) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  fs::path target = path;
  target += std::string(suffix);
  // Looks for a free name: the plain suffix first, then ".1" up to ".999".
  for (int i = 1; fs::exists(target, ec) && i < 1000; ++i) {
    target = path;
    target += std::string(suffix) + "." + std::to_string(i);
  }
  // Without an overwrite option the copy fails if the target exists, so an earlier copy is never
  // replaced, and the caller gets nullopt.
  fs::copy_file(path, target, fs::copy_options::none, ec);
  if (ec) return std::nullopt;
  return target;
}

// The worker writes the plain fields first and done last; they need no lock as long as readers
// wait for done.
struct AsyncRead::State {
  std::atomic<bool> done{false};
  bool ok = false;
  std::string bytes;
  std::shared_ptr<void> result;
  std::string error;
};

AsyncRead::AsyncRead(fs::path p) : path_(std::move(p)), state_(std::make_shared<State>()) {}
AsyncRead::~AsyncRead() = default;

std::shared_ptr<AsyncRead> AsyncRead::Start(fs::path path, std::function<void(const AsyncRead&)> onDone) {
  return Start(std::move(path), nullptr, std::move(onDone));
}

std::shared_ptr<AsyncRead> AsyncRead::Start(fs::path path, WorkerStep step, std::function<void(const AsyncRead&)> onDone) {
  auto op = std::make_shared<AsyncRead>(std::move(path));
  // Both lambdas hold op, so the read finishes even if the caller drops its pointer.
  Jobs::Run(
      [op, step = std::move(step)] {
        auto bytes = Files::Read(op->path_);
        State& st = *op->state_;
        st.ok = bytes.has_value();
        if (!bytes) st.error = std::string("cannot read ") + op->path_.string();
        if (bytes && step) {
          try {
            st.result = step(*bytes, st.error);
          } catch (const std::exception& e) {
            st.error = e.what();
          }
          // With a step, success means a non-null result, and the raw bytes are not kept.
          st.ok = st.result != nullptr;
        } else if (bytes) {
          st.bytes = std::move(*bytes);
        }
        // Release pairs with the acquire in IsDone: a thread that sees true also sees the fields
        // written before it.
        st.done.store(true, std::memory_order_release);
      },
      onDone ? std::function<void()>([op, onDone = std::move(onDone)] { onDone(*op); }) : nullptr);
  return op;
}

bool AsyncRead::IsDone() const { return state_->done.load(std::memory_order_acquire); }
bool AsyncRead::Succeeded() const { return IsDone() && state_->ok; }
// This and the two accessors below do not check done, so call them only after IsDone returns true
// or from onDone.
const std::string& AsyncRead::Bytes() const { return state_->bytes; }
const std::shared_ptr<void>& AsyncRead::Result() const { return state_->result; }
const std::string& AsyncRead::Error() const { return state_->error; }

}  // namespace Engine

/*
 * Each write is encrypted if asked, swapped in atomically, read back and compared, and only a
 * match ends it. Any failure queues a routine that calls WriteFile again at the end of the frame
 * with a higher count. WriteFile leaves at most one waiting retry per path in the shared list, and
 * the id lets a routine find its own entry there.
 */
#include "data/RedundantFileWriter.h"

#include <algorithm>

#include "data/Crypto.h"
#include "data/DataNode.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace KivUtils::Data {

KIV_COMPONENT(RedundantFileWriter);

Engine::Handle<RedundantFileWriter> RedundantFileWriter::instance;

RedundantFileWriter& RedundantFileWriter::getInstance() {
  if (!instance) {
    auto* object = Engine::World::Create("REDUNDANT_FILE_WRITER");
    Engine::KeepAcrossScenes(object);
    instance = object->Add<RedundantFileWriter>();
  }
  return *instance.Get();
}

void RedundantFileWriter::OnCreate() { instance = this; }

void RedundantFileWriter::WriteFile(const std::string& path, const std::string& contents, bool testJSON, bool encrypted,
                                    int retryCount) {
  // A retry still waiting for this path holds older contents and would later overwrite the ones
  // being written now.
  for (auto& w : writes)
    if (w.path == path) StopRoutine(w.delay);
  std::erase_if(writes, [&](const DelayedWriteReference& w) { return w.path == path; });

  bool ok = true;
  std::string text = contents;
  try {
    if (encrypted) text = Crypto().Encrypt(contents);
  } catch (const std::exception&) {
    ok = false;
  }
  // Skipped when encryption threw, so the existing file stays as it is and the attempt goes on to
  // the retry.
  ok = ok && Engine::Files::WriteAtomic(path, text);
  auto back = Engine::Files::Read(path);
  if (back) {
    if (ok && testJSON) {
      try {
        DataNode::Parse(encrypted ? Crypto().Decrypt(*back) : *back);
      } catch (const std::exception&) {
        ok = false;
      }
    }
    if (ok && *back == text) return;
  }

  // Counts 0 to 3 queue another attempt, so a write that keeps failing runs five times, with
  // counts 0 to 4, before the error is logged.
  if (retryCount <= MAX_RETRY_COUNT) {
    Engine::Log::Warning("Write to: " + path + " failed temporaraly, will retry next frame.(retry count: " +
                         std::to_string(retryCount) + ")");
    std::uint64_t id = nextId_++;
    // Registered before the routine runs, so the routine can take itself off the list.
    writes.push_back({Engine::RoutineHandle{}, path, id});
    auto handle = StartRoutine(retryAtFrameEnd(id, path, contents, testJSON, encrypted, retryCount + 1));
    for (auto& w : writes)
      if (w.id == id) w.delay = handle;
  } else {
    Engine::Log::Error("Write to: " + path + " failed permenantly!");
  }
}

// Takes its strings by value because the routine outlives the WriteFile call that started it.
Engine::Routine RedundantFileWriter::retryAtFrameEnd(std::uint64_t id, std::string path, std::string contents, bool testJSON,
                                                     bool encrypted, int retryCount) {
  co_await Engine::FrameEnd{};
  // Off the list first: the write below stops pending writes of this path, and this one is running.
  std::erase_if(writes, [&](const DelayedWriteReference& w) { return w.id == id; });
  WriteFile(path, contents, testJSON, encrypted, retryCount);
}

}  // namespace KivUtils::Data

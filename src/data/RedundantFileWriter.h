#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Data {

// Writes a text file and proves it by reading it back; a failed attempt is retried at the end of
// the frame, up to MAX_RETRY_COUNT more times. Each attempt replaces the file atomically.
class RedundantFileWriter : public Engine::Component {
 public:
  struct DelayedWriteReference {
    Engine::RoutineHandle delay;
    std::string path;
    std::uint64_t id = 0;
  };

  static RedundantFileWriter& getInstance();
  void WriteFile(const std::string& path, const std::string& contents, bool testJSON = false, bool encrypted = false,
                 int retryCount = 0);

  static constexpr int MAX_RETRY_COUNT = 3;
  std::vector<DelayedWriteReference> writes;

 protected:
  void OnCreate() override;

 private:
  Engine::Routine retryAtFrameEnd(std::uint64_t id, std::string path, std::string contents, bool testJSON,
                                  bool encrypted, int retryCount);
  static Engine::Handle<RedundantFileWriter> instance;
  std::uint64_t nextId_ = 1;
};

}  // namespace KivUtils::Data

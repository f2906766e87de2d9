#pragma once
#include <string>

#include "engine/events/Event.h"

namespace KivUtils::Data::IO::Common {

// Reports the end of a write: true when the copy was stored.
using FileWriteHandler = Engine::Event<bool>;

// One storage place of save files.
class ISaveFileIO {
 public:
  virtual ~ISaveFileIO() = default;
  // Subscribe to and unsubscribe from the completion of writes here.
  virtual FileWriteHandler& FileWriteCompelte() = 0;
  // The document text; throws when there is no readable copy.
  virtual std::string ReadFile(const std::string& folderName, const std::string& fileName, bool encrypted) = 0;
  virtual void WriteFile(const std::string& folderName, const std::string& fileName, const std::string& data,
                         bool encrypted) = 0;
  virtual bool SaveFileExists(const std::string& folderName, const std::string& fileName) = 0;
  // The layer's class name, for messages.
  virtual const char* LayerName() const = 0;
};

}  // namespace KivUtils::Data::IO::Common

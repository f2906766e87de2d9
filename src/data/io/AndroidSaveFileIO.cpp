#include "data/io/AndroidSaveFileIO.h"

#include <system_error>

#include "data/io/SaveFilePaths.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"

namespace KivUtils::Data::IO {

std::filesystem::path AndroidSaveFileIO::PathOf(const std::string& fileName) {
  return SaveFilePath(Engine::Paths::PersistentData(), fileName);
}

bool AndroidSaveFileIO::SaveFileExists(const std::string&, const std::string& fileName) {
  try {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(fileName), ec);
  } catch (const std::exception&) {
    return false;
  }
}

std::string AndroidSaveFileIO::ReadFile(const std::string&, const std::string& fileName, bool encrypted) {
  auto path = PathOf(fileName);
  return ReadStoredFile(path, encrypted, "Could not parse data");
}

void AndroidSaveFileIO::WriteFile(const std::string&, const std::string& fileName, const std::string& data, bool encrypted) {
  std::string text = encrypted ? crypto.Encrypt(data) : data;
  bool ok = false;
  try {
    ok = Engine::Files::WriteAtomic(PathOf(fileName), text);
  } catch (const std::exception&) {
    ok = false;
  }
  RaiseWriteComplete(ok);
}

}  // namespace KivUtils::Data::IO

#include "data/io/SaveFilePaths.h"

#include <stdexcept>

#include "engine/io/Paths.h"

namespace KivUtils::Data::IO {

std::filesystem::path SaveFilePath(const std::filesystem::path& folder, const std::string& fileName) {
  std::filesystem::path name(fileName + ".sav");
  std::filesystem::path path = folder / name;
  if (fileName.empty() || name.is_absolute() || !Engine::Paths::IsInside(folder, path))
    throw std::invalid_argument("Save file name \"" + fileName + "\" leaves its folder");
  return path;
}

}  // namespace KivUtils::Data::IO

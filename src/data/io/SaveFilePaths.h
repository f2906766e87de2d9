#pragma once
#include <filesystem>
#include <string>

namespace KivUtils::Data::IO {

// folder / (name + ".sav"), refusing names that would leave the folder ("../x", "/etc/x", "").
std::filesystem::path SaveFilePath(const std::filesystem::path& folder, const std::string& fileName);

}  // namespace KivUtils::Data::IO

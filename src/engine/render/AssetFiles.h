#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Fields.h"

namespace Engine {

// "<resourcePath><extension>" in the assets folder; empty when the path would leave the folder.
std::optional<std::filesystem::path> AssetFile(const std::string& resourcePath, const std::string& extension);
// A JSON file: empty when it is missing; one that does not parse warns ("<module>: cannot parse ...").
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string_view module);
// The JSON object of a resource's description file ("Fonts & Materials/X" + ".font.json").
std::optional<Json> ReadAssetJson(const std::string& resourcePath, const std::string& extension, std::string_view module);

}  // namespace Engine

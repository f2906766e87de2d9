/*
 * Resolves resource names to files in the assets folder and reads them as JSON, handing an empty
 * optional onwards when a stage fails. Missing files stay silent; unusable content logs a warning.
 */
#include "engine/render/AssetFiles.h"

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"

namespace Engine {

std::optional<std::filesystem::path> AssetFile(const std::string& resourcePath, const std::string& extension) {
  std::filesystem::path base = Paths::Assets();
  std::filesystem::path p = base / (resourcePath + extension);
  // Checked after joining, because ".." parts or an absolute resourcePath can lead out of base.
  if (!Paths::IsInside(base, p)) return std::nullopt;
  return p;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string_view module) {
  auto text = Files::Read(file);
  if (!text) return std::nullopt;
  // With exceptions off, a syntax error gives a discarded value instead of throwing.
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    Log::Warning(std::string(module) + ": cannot parse \"" + file.string() + "\"");
    return std::nullopt;
  }
  return j;
}

std::optional<Json> ReadAssetJson(const std::string& resourcePath, const std::string& extension, std::string_view module) {
  auto file = AssetFile(resourcePath, extension);
  if (!file) return std::nullopt;
  auto j = ReadJsonFile(*file, module);
  if (j && !j->is_object()) {
    Log::Warning(std::string(module) + ": \"" + resourcePath + extension + "\" is not a JSON object");
    return std::nullopt;
  }
  return j;
}

}  // namespace Engine

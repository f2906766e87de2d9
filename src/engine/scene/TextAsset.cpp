/*
 * Registers a loader that turns a path under the assets folder into a TextAsset, and sends
 * TextAsset::Load through the resource system to it.
 */
#include "engine/scene/TextAsset.h"

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Resources.h"

namespace Engine {
namespace {

std::shared_ptr<TextAsset> loadFromAssets(const std::string& path) {
  const auto base = Paths::Assets();
  if (path.empty() || !Paths::IsInside(base, base / path)) {
    Log::Warning("RESOURCES: refusing the text resource path \"" + path + "\" (outside the assets)");
    return nullptr;
  }
  // The first readable file wins, so .json hides .txt; the empty ending lets a full file name
  // through.
  for (const char* ext : {".json", ".txt", ".bytes", ""}) {
    auto file = base / (path + ext);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    if (auto bytes = Files::Read(file)) return std::make_shared<TextAsset>(std::move(*bytes));
  }
  return nullptr;
}

bool registerLoader() {
  Resources::RegisterLoader<TextAsset>(loadFromAssets);
  return true;
}
const bool registered = registerLoader();

}  // namespace

std::shared_ptr<TextAsset> TextAsset::Load(const std::string& path) {
  // Another file's static initialiser may call this before the registration above has run.
  if (!Resources::HasLoader<TextAsset>()) registerLoader();
  return Resources::Load<TextAsset>(path);
}

}  // namespace Engine

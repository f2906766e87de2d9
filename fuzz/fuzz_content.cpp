// The content descriptions the app reads from its assets and from the network: object templates,
// input scripts, animation controllers, atlas and sprite descriptions, sorting layers, materials and
// shaders, the loading-screen text configuration, the download list and rich-text markup. The first
// byte picks the parser ('0' to '9'), the rest is the text. Any text is read or refused with a
// warning, never a crash, an exception out of the loader or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolders.h"
#include "engine/anim/AnimationController.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Resources.h"
#include "engine/text/RichText.h"
#include "interface/navigation/LoadingScreenTextConfig.h"
#include "interface/video/VideoDownloader.h"

namespace {
namespace fs = std::filesystem;

const unsigned char kPicture[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x3c, 0x40, 0x1f, 0xe1, 0xe0, 0x81, 0x77, 0xb4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Two asset folders used in turn: the sorting layers and shaders are read once per folder.
fs::path assets(int i) { return KivFuzz::ScratchFolder() / ("assets" + std::to_string(i)); }

void put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int i = 0; i < 2; ++i) {
    fs::create_directories(assets(i) / "settings");
    std::ofstream(assets(i) / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(kPicture), sizeof kPicture);
  }
  Engine::Paths::OverrideAssets(assets(0));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static int turn = 0;
  const fs::path folder = assets(++turn % 2);
  Engine::Paths::OverrideAssets(folder);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (static_cast<unsigned char>(data[0] - '0') % 10) {
    case 0:
      try {
        if (auto t = Engine::ObjectTemplate::FromText("fuzz", text)) Engine::Spawn(t);
      } catch (const Engine::SceneFileError&) {
      }
      break;
    case 1:
      Engine::ScriptedInput::LoadText(text);
      Engine::ScriptedInput::Stop();
      break;
    case 2:
      Engine::AnimationStates::Parse(Engine::Json::parse(text, nullptr, false), "fuzz");
      break;
    case 3:
      put(folder / "fuzz.atlas.json", text);
      if (auto atlas = Engine::SpriteAtlas::Load("fuzz"))
        for (const auto& name : atlas->Names()) atlas->GetSprite(name);
      break;
    case 4:
      put(folder / "pic.sprite.json", text);
      Engine::Resources::Load<Engine::Sprite>("pic");
      break;
    case 5:
      put(folder / "settings" / "sorting_layers.json", text);
      Engine::SortingLayers::IndexOf("Front");
      break;
    case 6:
      put(folder / "settings" / "shaders.json", text);
      put(folder / "fuzz.material.json", text);
      Engine::Shader::ReloadContent();
      Engine::Material::Load("fuzz");
      break;
    case 7:
      put(folder / "loadingScreenTextConfig.json", text);
      KivUtils::Interface::LoadingScreenTextConfig::GetConfig().GetAlignment();
      break;
    case 8: {
      KivUtils::Interface::GenericDownloadList list;
      list.parse(text);
      break;
    }
    case 9:
      Engine::ParseRichText(text, true).PlainText();
      break;
  }
  Engine::Resources::Clear();
  Engine::Loop::ResetState();
  return 0;
}

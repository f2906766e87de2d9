// The preferences store's file: a damaged file gives an empty store (kept aside), never a crash,
// and whatever the store holds it writes back readably.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFolders.h"
#include "engine/io/Files.h"
#include "engine/prefs/Preferences.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KivFuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KivFuzz::ClearData();
  Engine::Files::WriteAtomic(Engine::Preferences::FilePath(), std::string(reinterpret_cast<const char*>(data), size));
  auto keys = Engine::Preferences::Keys();
  std::size_t total = 0;
  for (const auto& k : keys) total += Engine::Preferences::GetString(k).size();
  (void)total;
  if (!Engine::Preferences::Save()) __builtin_trap();
  Engine::Preferences::Unload();
  if (Engine::Preferences::Keys() != keys) __builtin_trap();
  return 0;
}

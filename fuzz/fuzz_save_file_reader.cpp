// Read-or-create over both copies: whatever the file copy and the preferences-store copy hold, a
// save file ends up with an object document, and after its flush both copies read back as it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFolders.h"
#include "data/Crypto.h"
#include "data/SaveFile.h"
#include "data/io/AndroidSaveFileIO.h"
#include "data/io/FallbackSaveFileIO.h"
#include "engine/io/Files.h"

using namespace KivUtils::Data;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KivFuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Crypto crypto;
  KivFuzz::ClearData();
  FuzzedDataProvider in(data, size);
  const std::uint8_t flags = in.ConsumeIntegral<std::uint8_t>();
  std::string fileCopy = in.ConsumeRandomLengthString(1 << 16);
  std::string prefCopy = in.ConsumeRemainingBytesAsString();
  // Bit 0/1: the copy is there; bit 2/3: the input is a document to encrypt, not stored text.
  auto stored = [&](std::string text, bool encrypt) {
    if (!encrypt || text.empty()) return text;
    return crypto.Encrypt(text);
  };
  if (flags & 1) Engine::Files::WriteAtomic(IO::AndroidSaveFileIO::PathOf("s"), stored(fileCopy, flags & 4));
  if (flags & 2) {
    Engine::Preferences::SetString("s", stored(prefCopy, flags & 8));
    Engine::Preferences::Save();
    Engine::Preferences::Unload();
  }

  SaveFile file("folder", "s", true, false, DataNode::Parse(R"({"D":"1"})"));
  if (!file.CurSaveFile || !file.CurSaveFile->IsObject()) __builtin_trap();
  const std::string doc = file.CurSaveFile->ToString();
  file.Flush();
  Engine::Preferences::Unload();
  if (DataNode::Parse(IO::AndroidSaveFileIO().ReadFile("", "s", true))->ToString() != doc) __builtin_trap();
  if (DataNode::Parse(IO::FallbackSaveFileIO().ReadFile("", "s", true))->ToString() != doc) __builtin_trap();
  return 0;
}

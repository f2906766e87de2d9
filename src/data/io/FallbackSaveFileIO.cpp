#include "data/io/FallbackSaveFileIO.h"

#include "engine/prefs/Preferences.h"

namespace KivUtils::Data::IO {

bool FallbackSaveFileIO::SaveFileExists(const std::string&, const std::string& fileName) {
  try {
    return Engine::Preferences::HasKey(fileName);
  } catch (const std::exception&) {
    return false;
  }
}

std::string FallbackSaveFileIO::ReadFile(const std::string&, const std::string& fileName, bool encrypted) {
  if (!Engine::Preferences::HasKey(fileName)) throw std::runtime_error("Could not read SaveFile!");
  std::string text = Engine::Preferences::GetString(fileName);
  if (text.size() > MaxStoredSize) throw std::runtime_error("Could not read SaveFile!");
  if (!encrypted) return text;
  return DecryptVerified(text, "Could not parse data");
}

void FallbackSaveFileIO::WriteFile(const std::string&, const std::string& fileName, const std::string& data, bool encrypted) {
  bool ok = false;
  try {
    Engine::Preferences::SetString(fileName, encrypted ? crypto.Encrypt(data) : data);
    ok = Engine::Preferences::Save();
  } catch (const std::exception&) {
    ok = false;
  }
  RaiseWriteComplete(ok);
}

}  // namespace KivUtils::Data::IO

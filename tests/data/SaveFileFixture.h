#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LogCapture.h"
#include "TempFolder.h"
#include "data/Crypto.h"
#include "engine/io/BackgroundWriter.h"
#include "engine/io/Files.h"
#include "engine/prefs/Preferences.h"
#include "logging/KIVLogger.h"

// Persistent data, documents and the preferences store in a temporary folder.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override { KivUtils::Common::Logging::KIVLogger::Shutdown(); }
  void TearDown() override { KivUtils::Common::Logging::KIVLogger::Shutdown(); }

  std::filesystem::path FileCopy(const std::string& name) const { return folders.Data() / (name + ".sav"); }
  void PutFile(const std::string& name, const std::string& stored) const { Engine::Files::WriteAtomic(FileCopy(name), stored); }
  static void PutPref(const std::string& name, const std::string& stored) {
    Engine::Preferences::SetString(name, stored);
    Engine::Preferences::Save();
  }
  // What is on disk once the background writer has written what it was handed.
  std::string StoredFileDoc(const std::string& name) {
    Engine::BackgroundWriter::Wait();
    auto text = Engine::Files::Read(FileCopy(name));
    return text ? crypto.Decrypt(*text) : std::string("<missing>");
  }
  std::string StoredPrefDoc(const std::string& name) {
    // Read the store from disk, as the next start would.
    Engine::BackgroundWriter::Wait();
    Engine::Preferences::Unload();
    if (!Engine::Preferences::HasKey(name)) return "<missing>";
    return crypto.Decrypt(Engine::Preferences::GetString(name));
  }

  Engine::Testing::TempAppFolders folders;
  Engine::Testing::LogCapture log;
  KivUtils::Data::Crypto crypto;
};

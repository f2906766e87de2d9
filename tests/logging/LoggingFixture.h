/*
 * Support for tests that look at what the logger wrote: one helper lists matching files in the
 * temporary data folder, another reads the file that the default writer names.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "logging/KIVLogger.h"

// Each test starts the logger front afresh with its log folder in a temporary folder.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override { KivUtils::Common::Logging::KIVLogger::Shutdown(); }
  void TearDown() override { KivUtils::Common::Logging::KIVLogger::Shutdown(); }

  std::vector<std::filesystem::path> LogFiles(const std::string& base = "GENERAL") const {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(folders.Data()))
      if (e.path().filename().string().find(base) != std::string::npos) out.push_back(e.path());
    // directory_iterator yields entries in no fixed order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string GeneralText() {
    auto w = KivUtils::Common::Logging::KIVLogger::GetFileLogger()->GetDefaultFileWriter();
    return Read(w->FullFilePath());
  }

  // Built before SetUp and destroyed after TearDown, so the folders are still there when the
  // logger shuts down.
  Engine::Testing::TempAppFolders folders;
  Engine::Testing::LogCapture log;
};

#include "data/SaveFile.h"

#include <algorithm>
#include <system_error>

#include "data/io/AndroidSaveFileIO.h"
#include "data/io/FallbackSaveFileIO.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "logging/CommonTags.h"
#include "logging/KIVLogger.h"

namespace KivUtils::Data {
namespace fs = std::filesystem;
using Common::Logging::CommonTags;
using Common::Logging::KIVLogger;

namespace {

// Shifts path.bad → path.bad.1 → … (dropping the oldest) and stores bytes as the new path.bad.
void keepRotated(const fs::path& path, const std::string& bytes, int keep) {
  auto nth = [&](int i) {
    fs::path p = path;
    p += i == 0 ? std::string(".bad") : ".bad." + std::to_string(i);
    return p;
  };
  std::error_code ec;
  fs::remove(nth(keep - 1), ec);
  for (int i = keep - 2; i >= 0; --i) fs::rename(nth(i), nth(i + 1), ec);
  if (!Engine::Files::WriteAtomic(nth(0), bytes)) Engine::Log::Warning("Could not keep a copy of " + path.string());
}

}  // namespace

SaveFile::SaveFile(std::string folderName, std::string fName, bool, bool forceNew, DataNode::Ptr defaultValues, bool debug)
    : DataNode(Kind::Object), ImplicitDefaultValues(DataNode::NewObject()), Folder(std::move(folderName)), IsDebug(debug),
      name_(std::move(fName)) {
  IOLayers.push_back(std::make_unique<IO::AndroidSaveFileIO>());
  IOLayers.push_back(std::make_unique<IO::FallbackSaveFileIO>());
  for (auto& layer : IOLayers) {
    auto* l = layer.get();
    subscriptions_.push_back(l->FileWriteCompelte().Subscribe([this, l](bool ok) { FileIOLayer_FileWriteCompelte(*l, ok); }));
  }
  DefaultValues = defaultValues && defaultValues->IsObject() ? std::move(defaultValues) : ImplicitDefaultValues;
  // Every save file is stored encrypted, whatever the caller asked for.
  encrypted_ = true;
  ReadOrCreateFile(forceNew);
}

SaveFile::~SaveFile() {
  for (std::size_t i = 0; i < IOLayers.size() && i < subscriptions_.size(); ++i)
    IOLayers[i]->FileWriteCompelte().Unsubscribe(subscriptions_[i]);
}

void SaveFile::Info(const std::string& text) const {
  if (IsDebug)
    KIVLogger::Log(text, CommonTags::FILE_TAG);
  else
    Engine::Log::Info(text);
}

void SaveFile::Warning(const std::string& text) const {
  if (IsDebug)
    KIVLogger::LogWarning(text, CommonTags::FILE_TAG);
  else
    Engine::Log::Warning(text);
}

void SaveFile::ReadOrCreateFile(bool forceNew) {
  if (!forceNew) {
    std::vector<const IO::Common::ISaveFileIO*> failed;
    for (auto& layer : IOLayers) {
      if (!layer->SaveFileExists(Folder, name_)) continue;
      try {
        auto doc = DataNode::Parse(layer->ReadFile(Folder, name_, encrypted_));
        if (doc->IsObject()) {
          CurSaveFile = std::move(doc);
          isNewSaveFile_ = false;
          return;
        }
      } catch (const std::exception&) {
      }
      Warning("Failed to read SaveFile " + name_ + " using " + layer->LayerName() + ".");
      failed.push_back(layer.get());
    }
    if (!failed.empty()) {
      Warning("Failed to read SaveFile " + name_ + " using any available method. Will create new file!");
      KeepUnreadableCopies(failed);
    }
  }
  CurSaveFile = DefaultValues;
  isNewSaveFile_ = true;
  Flush();
}

// The defaults are about to overwrite these copies; a child's settings and scores may still be
// recoverable from them.
void SaveFile::KeepUnreadableCopies(const std::vector<const IO::Common::ISaveFileIO*>& failed) {
  for (const auto* layer : failed) {
    try {
      if (dynamic_cast<const IO::AndroidSaveFileIO*>(layer)) {
        auto path = IO::AndroidSaveFileIO::PathOf(name_);
        if (auto bytes = Engine::Files::Read(path)) keepRotated(path, *bytes, KeptBadCopies);
      } else if (dynamic_cast<const IO::FallbackSaveFileIO*>(layer)) {
        auto path = IO::AndroidSaveFileIO::PathOf(name_);
        path.replace_extension(".prefs");
        keepRotated(path, Engine::Preferences::GetString(name_), KeptBadCopies);
      }
    } catch (const std::exception& e) {
      Engine::Log::Warning(std::string("Could not keep an unreadable copy of ") + name_ + ": " + e.what());
    }
  }
}

void SaveFile::CreateFile() {
  CurSaveFile = DefaultValues;
  isNewSaveFile_ = true;
  Flush();
}

void SaveFile::Flush() {
  Info("Flushing save file " + name_);
  fileWriteDone_ = false;
  const std::string text = CurSaveFile ? CurSaveFile->ToString() : std::string("{}");
  for (auto& layer : IOLayers) {
    try {
      layer->WriteFile(Folder, name_, text, encrypted_);
    } catch (const std::exception&) {
      Warning("Failed to write SaveFile " + name_ + " using " + layer->LayerName() + ".");
    }
  }
}

void SaveFile::FileIOLayer_FileWriteCompelte(const IO::Common::ISaveFileIO& layer, bool success) {
  // The file's name and the failing place only: the document itself must not reach the logs.
  if (!success) Warning("Failed to write data: " + name_ + " (" + layer.LayerName() + ")");
  fileWriteDone_ = true;
}

DataNode::Member SaveFile::operator[](const std::string& key) {
  if (!CurSaveFile) CurSaveFile = DataNode::NewObject();
  if (!CurSaveFile->Has(key) && DefaultValues && DefaultValues != CurSaveFile) {
    if (auto d = DefaultValues->Find(key)) CurSaveFile->Set(key, d);
  }
  return (*CurSaveFile)[key];
}

bool SaveFile::HasFlag(const std::string& name) const { return CurSaveFile && CurSaveFile->Has(name); }

std::vector<std::string> SaveFile::Flags() const { return CurSaveFile ? CurSaveFile->Keys() : std::vector<std::string>{}; }

std::string SaveFile::ToString() const {
  if (!CurSaveFile) return name_ + " - null";
  return name_ + " - " + CurSaveFile->ToString();
}

}  // namespace KivUtils::Data

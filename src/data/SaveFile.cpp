#include "data/SaveFile.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>

#include "data/io/AndroidSaveFileIO.h"
#include "data/io/FallbackSaveFileIO.h"
#include "engine/io/BackgroundWriter.h"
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

// Flushes handed to the background writer and not yet written, by file name: a file opened
// again reads what they leave, and waits for nothing else.
std::mutex inFlightMutex;
std::map<std::string, int> inFlight;

void noteInFlight(const std::string& name, int change) {
  std::lock_guard lock(inFlightMutex);
  if ((inFlight[name] += change) <= 0) inFlight.erase(name);
}

bool isInFlight(const std::string& name) {
  std::lock_guard lock(inFlightMutex);
  return inFlight.count(name) > 0;
}

}  // namespace

struct SaveFile::Writes {
  std::atomic<std::uint64_t> latest{0};  // the newest flush handed over
  std::atomic<int> pending{0};
  std::atomic<bool> failed{false};       // a layer failed the last write it was given
  std::string written;                   // the bytes last written by every layer (writer thread only)
};

SaveFile::SaveFile(std::string folderName, std::string fName, bool, bool forceNew, DataNode::Ptr defaultValues, bool debug)
    : DataNode(Kind::Object), ImplicitDefaultValues(DataNode::NewObject()), Folder(std::move(folderName)), IsDebug(debug),
      name_(std::move(fName)), writes_(std::make_shared<Writes>()) {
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
  WaitForWrites();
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
  // Another SaveFile of the same name may have handed over writes: read what they leave.
  if (isInFlight(name_)) Engine::BackgroundWriter::Wait();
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
  std::string text = CurSaveFile ? CurSaveFile->ToString() : std::string("{}");
  if (!BackgroundWrites) {
    WaitForWrites();  // switched off with writes still queued: they go first
    writeLayers(text);
    return;
  }
  const std::uint64_t flush = ++writes_->latest;
  ++writes_->pending;
  noteInFlight(name_, 1);
  // The layers outlive the write: the destructor waits for it.
  Engine::BackgroundWriter::Post([this, w = writes_, flush, name = name_, text = std::move(text)] {
    // A newer flush is queued behind this one and will write the newer document.
    if (flush == w->latest.load()) writeNow(text);
    noteInFlight(name, -1);
    --w->pending;
  });
}

void SaveFile::writeNow(const std::string& text) {
  Writes& w = *writes_;
  if (text == w.written && !w.failed) return;
  writeLayers(text);
  w.written = text;
}

void SaveFile::writeLayers(const std::string& text) {
  writes_->failed = false;
  for (auto& layer : IOLayers) {
    try {
      layer->WriteFile(Folder, name_, text, encrypted_);
    } catch (const std::exception&) {
      Warning("Failed to write SaveFile " + name_ + " using " + layer->LayerName() + ".");
      writes_->failed = true;
    }
  }
}

void SaveFile::WaitForWrites() const {
  if (writes_->pending.load() == 0) return;
  Engine::BackgroundWriter::Wait();
}

bool SaveFile::FileWriteDone() const { return writes_->pending.load() == 0; }

void SaveFile::FileIOLayer_FileWriteCompelte(const IO::Common::ISaveFileIO& layer, bool success) {
  // The file's name and the failing place only: the document itself must not reach the logs.
  if (!success) {
    Warning("Failed to write data: " + name_ + " (" + layer.LayerName() + ")");
    writes_->failed = true;
  }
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

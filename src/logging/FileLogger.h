#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/log/Log.h"
#include "logging/DefaultFileWriter.h"
#include "logging/LogFileWriter.h"
#include "logging/UnfilteredLogger.h"

namespace KivUtils::Common::Logging {

// Writes every message (captured ones too) to the general log file, and in addition to the
// writers registered for one of the message's tags.
class FileLogger : public UnfilteredLogger {
 public:
  FileLogger();
  ~FileLogger() override;

  template <typename T>
  bool RegisterWriter();
  // A missing param refuses the writer.
  template <typename ParamType, typename WriterType>
  bool RegisterWriter(const ParamType* param, const std::function<std::shared_ptr<WriterType>(const ParamType&)>& constructor);
  template <typename T>
  bool RemoveWriter();

  static Tags AddTag(const Tags& existingTags, const std::string& tag);

  void Dispose() override;

  std::shared_ptr<Logging::DefaultFileWriter> GetDefaultFileWriter() const { return DefaultFileWriter; }

 protected:
  void Write(const LogEntry& entry) override;

 private:
  // The line to the general file and to the writers of the line's tags.
  void writeLine(const Tags& tags, const LogValue& message);

  template <typename T>
  bool VerifyWriterType();
  template <typename T>
  bool ProcessNewWriter(std::shared_ptr<T> writer);
  bool hasWriterOfType(const std::type_info& type) const;  // _Lock held

  std::mutex _Lock;
  std::map<std::string, std::vector<std::shared_ptr<LogFileWriter>>> WritersByTags;
  std::shared_ptr<Logging::DefaultFileWriter> DefaultFileWriter;
};

template <typename T>
bool FileLogger::VerifyWriterType() {
  if constexpr (std::is_same_v<T, Logging::DefaultFileWriter>) {
    Engine::Log::Error("DefaultFileWriter cannot be registered");
    return false;
  } else {
    std::lock_guard lock(_Lock);
    return !hasWriterOfType(typeid(T));
  }
}

template <typename T>
bool FileLogger::ProcessNewWriter(std::shared_ptr<T> writer) {
  auto tags = writer->HandledTags();
  if (!tags) {
    Engine::Log::Warning("Custom file writers must have non null HandledTags");
    return false;
  }
  std::lock_guard lock(_Lock);
  // Checked again: another thread may have registered the type meanwhile.
  if (hasWriterOfType(typeid(T))) return false;
  for (const auto& tag : *tags) WritersByTags[tag].push_back(writer);
  return true;
}

// The lock is never held while anything is logged: the platform log comes straight back here.
template <typename T>
bool FileLogger::RegisterWriter() {
  static_assert(std::is_base_of_v<LogFileWriter, T>);
  if (!VerifyWriterType<T>()) return false;
  if constexpr (std::is_default_constructible_v<T>) {
    return ProcessNewWriter(std::make_shared<T>());
  } else {
    return false;
  }
}

template <typename ParamType, typename WriterType>
bool FileLogger::RegisterWriter(const ParamType* param,
                                const std::function<std::shared_ptr<WriterType>(const ParamType&)>& constructor) {
  static_assert(std::is_base_of_v<LogFileWriter, WriterType>);
  if (!param || !constructor) return false;
  if (!VerifyWriterType<WriterType>()) return false;
  auto writer = constructor(*param);
  if (!writer) return false;
  return ProcessNewWriter(std::move(writer));
}

template <typename T>
bool FileLogger::RemoveWriter() {
  if constexpr (std::is_same_v<T, Logging::DefaultFileWriter>) {
    return false;
  } else {
    std::lock_guard lock(_Lock);
    bool removed = false;
    for (auto it = WritersByTags.begin(); it != WritersByTags.end();) {
      auto& writers = it->second;
      auto w = std::find_if(writers.begin(), writers.end(), [](const auto& p) {
        const LogFileWriter& writer = *p;
        return typeid(writer) == typeid(T);
      });
      if (w != writers.end()) {
        writers.erase(w);
        removed = true;
      }
      it = writers.empty() ? WritersByTags.erase(it) : std::next(it);
    }
    return removed;
  }
}

}  // namespace KivUtils::Common::Logging

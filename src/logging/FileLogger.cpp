/*
 * Routes each message to the general log file and to the writers registered for its tags. Write
 * first adds the level as a tag, so a writer can also register for ERROR, EXCEPTION or WARNING;
 * info lines get no such tag.
 */
#include "logging/FileLogger.h"

#include <algorithm>
#include <cctype>

namespace KivUtils::Common::Logging {

FileLogger::FileLogger() : DefaultFileWriter(std::make_shared<Logging::DefaultFileWriter>()) {}

FileLogger::~FileLogger() = default;

bool FileLogger::hasWriterOfType(const std::type_info& type) const {
  for (const auto& [tag, writers] : WritersByTags)
    for (const auto& w : writers) {
      // typeid on this reference gives the writer's dynamic type, so a subclass of a registered
      // type counts as a different type.
      const LogFileWriter& writer = *w;
      if (typeid(writer) == type) return true;
    }
  return false;
}

// Puts the new tag in front: {"A"} with "ERROR" becomes {"ERROR", "A"}. A blank or already present
// tag leaves a non-empty list unchanged.
Tags FileLogger::AddTag(const Tags& existingTags, const std::string& tag) {
  if (existingTags.empty()) return Tags{tag};
  bool blank = std::all_of(tag.begin(), tag.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  if (blank || std::find(existingTags.begin(), existingTags.end(), tag) != existingTags.end()) return existingTags;
  Tags out;
  out.reserve(existingTags.size() + 1);
  out.push_back(tag);
  out.insert(out.end(), existingTags.begin(), existingTags.end());
  return out;
}

void FileLogger::Write(const LogEntry& e) {
  switch (e.kind) {
    case LogKind::Error: writeLine(AddTag(e.tags, "ERROR"), *e.message); break;
    case LogKind::Exception:
      if (!e.exception->IsMissing()) writeLine(AddTag(e.tags, "EXCEPTION"), e.exception->FullText());
      break;
    case LogKind::Warning: writeLine(AddTag(e.tags, "WARNING"), *e.message); break;
    case LogKind::Info: writeLine(e.tags, *e.message); break;
  }
}

void FileLogger::writeLine(const Tags& tags, const LogValue& message) {
  std::vector<std::shared_ptr<LogFileWriter>> targets;
  {
    // The lock covers only the lookup. The copied pointers keep the writers alive during the
    // writes below, even if RemoveWriter runs meanwhile.
    std::lock_guard lock(_Lock);
    for (const auto& tag : tags) {
      auto it = WritersByTags.find(tag);
      if (it == WritersByTags.end()) continue;
      for (const auto& w : it->second)
        if (std::find(targets.begin(), targets.end(), w) == targets.end()) targets.push_back(w);
    }
  }
  if (DefaultFileWriter) targets.push_back(DefaultFileWriter);
  for (const auto& w : targets) w->Write(tags, message);
}
void FileLogger::Dispose() {
  std::lock_guard lock(_Lock);
  for (auto& [tag, writers] : WritersByTags)
    for (auto& w : writers) w->Dispose();
  WritersByTags.clear();
  if (DefaultFileWriter) DefaultFileWriter->Dispose();
}

}  // namespace KivUtils::Common::Logging

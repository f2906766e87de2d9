/*
 * Makes a video downloader fail as soon as it is created, and reads lists of file names and sizes
 * from JSON text.
 */
#include "interface/video/VideoDownloader.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/scene/ComponentRegistry.h"

namespace KivUtils::Interface {

void VideoDownloader::OnCreate() { throw std::runtime_error("Video download has been deprecated!"); }

void GenericDownloadList::parse(const std::string& json) {
  // {"fileNames": [...], "fileSizeInBytes": [...]}; a text that is not such a record leaves the list empty.
  fileNames.clear();
  fileSizeInBytes.clear();
  // With exceptions off, broken JSON gives a discarded value, which is_object turns away.
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object()) return;
  if (auto it = j.find("fileNames"); it != j.end() && it->is_array())
    for (const auto& n : *it)
      if (n.is_string()) fileNames.push_back(n.get<std::string>());
  // Entries of another type are skipped in each list separately, so the two can differ in length.
  if (auto it = j.find("fileSizeInBytes"); it != j.end() && it->is_array())
    for (const auto& n : *it)
      if (n.is_number_integer()) fileSizeInBytes.push_back(n.get<long>());
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::VideoDownloader);

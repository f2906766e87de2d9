#pragma once
#include <memory>
#include <string>

namespace Engine {

// A text resource packed with the app ("loadingScreenTextConfig", page metadata, ...), found
// under the assets folder as <path>.json, <path>.txt or <path>.bytes.
class TextAsset {
 public:
  explicit TextAsset(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

  // Null when there is no such resource.
  static std::shared_ptr<TextAsset> Load(const std::string& path);

 private:
  std::string text_;
};

}  // namespace Engine

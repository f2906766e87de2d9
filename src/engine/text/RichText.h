#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

// One stretch of text with one style.
struct TextRun {
  std::string text;  // UTF-8
  bool bold = false;
  bool italic = false;
  bool hasColor = false;
  Color color;
  float sizeScale = 1;     // relative to the label's size
  float absoluteSize = 0;  // points, when set by <size=N>
  int link = -1;           // index into RichText::links
};

struct RichText {
  std::vector<TextRun> runs;
  std::vector<std::string> links;  // link IDs in order of appearance
  std::string PlainText() const;
};

// Parses <b>, <i>, <color=#RRGGBB[AA]|name>, <size=N|N%>, <link="ID"> and their closing tags,
// and <br>. Anything else that looks like a tag stays as text, as does everything when
// rich text is off.
// Line breaks of any convention become "\n"; other control characters are dropped.
RichText ParseRichText(const std::string& text, bool richText = true);
std::string NormaliseControls(const std::string& text);

}  // namespace Engine

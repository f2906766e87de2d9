#pragma once
#include <memory>
#include <string>

struct _TTF_Font;

namespace Engine {

// A typeface in four styles with a fallback typeface for glyphs it lacks. Loaded by resource
// path ("Fonts & Materials/LiberationSans SDF") from "<path>.font.json":
//   {"regular": "Fonts/LiberationSans-Regular.ttf", "bold": ..., "italic": ..., "boldItalic": ...,
//    "fallback": "Fonts & Materials/DejaVuSans"}
// File names are relative to the assets folder.
class Font {
 public:
  std::string name;
  std::string files[4];  // regular, bold, italic, bold italic (absolute paths)
  std::shared_ptr<Font> fallback;

  // The default font: the resource "Fonts & Materials/LiberationSans SDF", else Liberation Sans
  // and DejaVu Sans from the system's font folders.
  static std::shared_ptr<Font> Default();
  static std::shared_ptr<Font> Load(const std::string& resourcePath);
  static std::shared_ptr<Font> FromFiles(std::string regular, std::string bold, std::string italic,
                                         std::string boldItalic, std::shared_ptr<Font> fallback = nullptr);

  // An open face of the style (0 regular, 1 bold, 2 italic, 3 bold italic) at a pixel size and
  // outline width; null when the file cannot be opened. Faces are cached for the whole run.
  _TTF_Font* Face(int style, int pixelSize, int outline = 0) const;
  bool HasGlyph(int style, char32_t codepoint) const;
  // Faces open now, of every font (soak tests).
  static std::size_t OpenFaceCount();
};

}  // namespace Engine

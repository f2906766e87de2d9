// Fails the build when a text a child or parent can see has a character the app's fonts cannot
// draw: every language table entry and every "text"/"Text" value of the scenes, templates and
// text resources, checked against the default font and its fallback in regular and bold.
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/EnglishLanguageProvider.h"
#include "app/RomanianLanguageProvider.h"
#include "engine/text/RichText.h"

namespace fs = std::filesystem;

namespace {

// main fills this before the first check; a character passes as soon as one of these faces has a
// glyph for it.
std::vector<TTF_Font*> faces;
// Counts each undrawable occurrence, repeats included, and decides the exit code at the end.
int problems = 0;

// Reads one UTF-8 character at i and moves i past it. The lead byte tells how many bytes follow:
// C8 9B gives extra 1, then (0x08 << 6) | 0x1B = U+021B. i moves by at least one byte even when
// the text ends mid-character, so the caller's loop ends.
char32_t nextCodepoint(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
  ++i;
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Tests the plain text left after rich text parsing, so markup itself needs no glyphs, but quotes
// the raw text in the message so that it can be searched for.
void check(const std::string& where, const std::string& text) {
  const std::string plain = Engine::ParseRichText(text).PlainText();
  for (std::size_t i = 0; i < plain.size();) {
    const char32_t cp = nextCodepoint(plain, i);
    // A line feed breaks the line and is never drawn, so a missing glyph for it is no problem.
    if (cp == '\n') continue;
    bool drawn = false;
    for (TTF_Font* f : faces) drawn = drawn || TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp));
    if (!drawn) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      std::cerr << where << ": no font draws " << code << " in \"" << text << "\"\n";
      ++problems;
    }
  }
}

// Builds the reported path from the "name" members met on the way down: an object "Play" inside
// "Menu" reports as /Menu/Play. Arrays add nothing to the path.
void walk(const std::string& file, const nlohmann::json& j, const std::string& path) {
  if (j.is_object()) {
    std::string here = path;
    if (auto n = j.find("name"); n != j.end() && n->is_string()) here += "/" + n->get<std::string>();
    for (auto it = j.begin(); it != j.end(); ++it) {
      // A text key that holds an object or array is not checked itself but walked like other
      // members.
      if ((it.key() == "text" || it.key() == "Text") && it->is_string()) check(file + " " + here, it->get<std::string>());
      else walk(file, *it, here);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) walk(file, e, path);
  }
}

}  // namespace

// Returns 0 when all is drawn, 1 when glyphs are missing and 2 when the check could not run.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: check_texts FONTS_DIR CONTENT_DIR...\n";
    return 2;
  }
  if (TTF_Init() != 0) return 2;
  const fs::path fonts = argv[1];
  for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    TTF_Font* f = TTF_OpenFont((fonts / name).c_str(), 24);
    if (!f) {
      std::cerr << "cannot open the font " << (fonts / name) << "\n";
      return 2;
    }
    faces.push_back(f);
  }
  KivUtils::Common::RomanianLanguageProvider ro;
  KivUtils::Common::EnglishLanguageProvider en;
  for (const auto& [key, text] : ro.texts) check("Romanian table " + key, text);
  for (const auto& [key, text] : en.texts) check("English table " + key, text);
  for (int a = 2; a < argc; ++a) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(argv[a], ec)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      // With exceptions switched off, a parse error comes back as a discarded value, tested next.
      nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_discarded()) continue;  // the scene checks report files that do not parse
      walk(fs::relative(e.path(), argv[a]).string(), j, "");
    }
  }
  // SDL_ttf wants its fonts closed before TTF_Quit.
  for (TTF_Font* f : faces) TTF_CloseFont(f);
  TTF_Quit();
  if (problems) std::cerr << problems << " character(s) without a glyph\n";
  return problems ? 1 : 0;
}

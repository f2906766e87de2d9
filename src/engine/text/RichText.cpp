/*
 * Splits marked-up text into runs of one style each, with link targets in a separate list. The
 * source first has its control characters normalised; then one pass gathers characters in a
 * pending string and turns it into a run whenever a tag is about to change the style. Tags it does
 * not understand stay in the text as written. With richText off, everything but the control
 * characters passes through unchanged, as a single run.
 */
#include "engine/text/RichText.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace Engine {
namespace {

// Takes a lower-case name or # with 3, 4, 6 or 8 hex digits, either one in matching quotes if
// wished. On false, out is unchanged.
bool parseColor(std::string v, Color& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  static const std::map<std::string, Color> named{
      {"white", {1, 1, 1, 1}},   {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},        {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  if (auto it = named.find(v); it != named.end()) {
    out = it->second;
    return true;
  }
  if (v.empty() || v[0] != '#') return false;
  std::string hex = v.substr(1);
  if (hex.size() == 3 || hex.size() == 4) {
    std::string longer;
    // Each digit is doubled: #f80 becomes ff8800, which gives 1, 0.533 and 0 with full alpha.
    for (char c : hex) longer += std::string(2, c);
    hex = longer;
  }
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Needed because strtol reports no error here: it would read a bad pair as 0 or as its first
  // digit.
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  auto byte = [&](int i) { return static_cast<float>(std::strtol(hex.substr(i * 2, 2).c_str(), nullptr, 16)) / 255.0f; };
  out = {byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.0f};
  return true;
}

std::string unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::string RichText::PlainText() const {
  std::string s;
  for (auto& r : runs) s += r.text;
  return s;
}

// CR LF, CR and LF all break the line, a tab is a space, and no other control character (C0, DEL,
// C1) reaches the fonts, where it would draw as a missing-glyph box.
std::string NormaliseControls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, so the two give one line break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += '\n';
    } else if (c == '\t') {
      out += ' ';
    } else if (c < 0x20 || c == 0x7F) {
      continue;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;  // U+0080 ... U+009F
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

RichText ParseRichText(const std::string& source, bool richText) {
  const std::string text = NormaliseControls(source);
  RichText out;
  struct Style {
    bool bold = false, italic = false, hasColor = false;
    Color color;
    float sizeScale = 1, absoluteSize = 0;
    // An index into the result's links; -1 means outside any link.
    int link = -1;
  };
  // There is one stack per kind of tag, holding the style from before the opening tag. Closing
  // restores just that kind's fields, so tags may overlap: in <b>x<i>y</b>z</i>, x is bold, y bold
  // italic and z italic.
  std::vector<Style> bolds, italics, colors, sizes, links;
  Style cur;
  std::string pending;
  // Must run before cur changes, as the run takes the style current at this moment. Empty text
  // makes no run, so tags side by side leave no empty ones.
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r;
    r.text = std::move(pending);
    pending.clear();
    r.bold = cur.bold;
    r.italic = cur.italic;
    r.hasColor = cur.hasColor;
    r.color = cur.color;
    r.sizeScale = cur.sizeScale;
    r.absoluteSize = cur.absoluteSize;
    r.link = cur.link;
    out.runs.push_back(std::move(r));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (!richText || text[i] != '<') {
      pending += text[i++];
      continue;
    }
    std::size_t close = text.find('>', i);
    // A < with no > after it is plain text to the end.
    if (close == std::string::npos) {
      pending += text.substr(i);
      break;
    }
    std::string tag = text.substr(i + 1, close - i - 1);
    bool closing = !tag.empty() && tag[0] == '/';
    std::string body = closing ? tag.substr(1) : tag;
    std::string name = body, value;
    if (auto eq = body.find('='); eq != std::string::npos) {
      name = body.substr(0, eq);
      value = body.substr(eq + 1);
    }
    bool known = true;
    if (!closing && name == "b" && value.empty()) {
      flush();
      bolds.push_back(cur);
      cur.bold = true;
    } else if (!closing && name == "i" && value.empty()) {
      flush();
      italics.push_back(cur);
      cur.italic = true;
    } else if (!closing && name == "color") {
      Color c;
      if (!parseColor(value, c)) {
        known = false;
      } else {
        flush();
        colors.push_back(cur);
        cur.hasColor = true;
        cur.color = c;
      }
    } else if (!closing && name == "size") {
      std::string v = unquote(value);
      char* end = nullptr;
      float n = std::strtof(v.c_str(), &end);
      // After the number only nothing or a single % may follow: 20 and 50% pass, while 20px, 0 and
      // negative sizes leave the tag visible as text.
      if (v.empty() || n <= 0 || (end && *end && std::string(end) != "%")) {
        known = false;
      } else {
        flush();
        sizes.push_back(cur);
        if (end && *end == '%') {
          // 50% gives a scale of 0.5 and clears the absolute size; a plain number sets the
          // absolute size and leaves the scale alone.
          cur.sizeScale = n / 100.0f;
          cur.absoluteSize = 0;
        } else {
          cur.absoluteSize = n;
        }
      }
    } else if (!closing && name == "link") {
      flush();
      links.push_back(cur);
      // Each opening tag adds an entry, even for a repeated target, so two links to one place keep
      // different indexes.
      out.links.push_back(unquote(value));
      cur.link = static_cast<int>(out.links.size()) - 1;
    } else if (!closing && name == "br" && value.empty()) {
      // No flush is needed: the style stays, and the break joins the current run.
      pending += '\n';
    } else if (closing && value.empty() && (name == "b" || name == "i" || name == "color" || name == "size" || name == "link")) {
      auto& stack = name == "b" ? bolds : name == "i" ? italics : name == "color" ? colors : name == "size" ? sizes : links;
      // A closing tag with nothing open is dropped, not shown as text.
      if (!stack.empty()) {
        flush();
        Style prev = stack.back();
        stack.pop_back();
        if (name == "b") cur.bold = prev.bold;
        else if (name == "i") cur.italic = prev.italic;
        else if (name == "color") cur.hasColor = prev.hasColor, cur.color = prev.color;
        else if (name == "size") cur.sizeScale = prev.sizeScale, cur.absoluteSize = prev.absoluteSize;
        else cur.link = prev.link;
      }
    } else {
      known = false;
    }
    // Puts the tag back with its brackets, so text such as "1 < 2 > 0" comes through whole.
    if (!known) pending += text.substr(i, close - i + 1);
    i = close + 1;
  }
  // Text after the last tag has not become a run yet.
  flush();
  return out;
}

}  // namespace Engine

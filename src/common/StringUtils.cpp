/*
 * Wraps, parses and cleans up UTF-8 text held in byte strings. The file-local helpers trim, split,
 * replace and count; WordWrap builds its lines from them, and stringToResolution has isInt vet
 * both halves before converting. NormalizeFileName chains trimming, accent removal and
 * replacement, while Base64 work goes straight to the engine.
 */
#include "common/StringUtils.h"

#include <utf8proc.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "engine/crypto/Base64.h"

namespace KivUtils::Common {
namespace {

std::string trim(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  auto b = s.find_first_not_of(blanks);
  // Blank or empty text ends here; substr with npos as its start would throw.
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

std::vector<std::string> splitSpaces(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Empty pieces are kept: "a  b" with two spaces gives "a", "" and "b", and an empty string gives
  // one empty piece.
  for (;;) {
    auto p = s.find(' ', start);
    if (p == std::string::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  // An empty pattern would match at the same place for ever.
  if (from.empty()) return;
  std::string out;
  std::size_t start = 0;
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, start)) {
    out.append(s, start, p - start);
    out += to;
    // The search goes on behind the match in the source, so inserted text is not searched again:
    // replacing "__" by "_" in "___" gives "__".
    start = p + from.size();
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

// Length in characters (code points), as the lines are meant for people.
std::size_t chars(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "ăb" is three bytes
  // but two characters.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::vector<std::string> StringUtils::WordWrap(const std::string& input, int nrChar, const std::string& lineFeed) {
  std::string text = input;
  // The added spaces make each line feed a word of its own for the split below.
  replaceAll(text, lineFeed, " " + lineFeed + " ");
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : splitSpaces(text)) {
    // The 1 stands for the joining space: "hello" and "world" share a line at nrChar 11 but not at
    // 10. The signed cast keeps a negative nrChar from turning into a huge unsigned limit.
    if (static_cast<long long>(chars(line) + chars(word)) + 1 <= nrChar && word != lineFeed) {
      if (line.empty()) {
        line += lines.empty() && line.empty() ? word : trim(word);
      } else {
        line += " " + trim(word);
      }
    } else {
      lines.push_back(line);
      // A newline trims to nothing, so a forced break opens an empty line. A word that is too long
      // is kept uncut.
      line = trim(word);
    }
  }
  // The last line is still open here and is added even when empty, so the result has at least one
  // line.
  lines.push_back(line);
  return lines;
}

std::string StringUtils::Base64Encode(const std::string& plainText) { return Engine::Base64::Encode(plainText); }
std::string StringUtils::Base64Decode(const std::string& data) { return Engine::Base64::Decode(data); }

std::string StringUtils::resolutionToString(const Resolution& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height);
}

bool StringUtils::isInt(char c) { return c >= '0' && c <= '9'; }

std::string StringUtils::ToLower(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool StringUtils::isInt(std::string_view text) {
  std::string t = trim(std::string(text));
  if (t.empty()) return false;
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!isInt(t[i])) return false;
    v = v * 10 + (t[i] - '0');
    // Checked after each digit, so v cannot overflow however long the text is.
    if (v > 2147483648LL) return false;
  }
  // The negative side reaches one further: -2147483648 passes, 2147483648 does not.
  return t[0] == '-' ? v <= 2147483648LL : v <= std::numeric_limits<int>::max();
}

Resolution StringUtils::stringToResolution(const std::string& rez) {
  const char* bad = "Input string was in wrong format, accaptable format is for ex. 1024x768";
  auto x = rez.find('x');
  if (x == std::string::npos || rez.find('x', x + 1) != std::string::npos) throw std::invalid_argument(bad);
  std::string w = rez.substr(0, x), h = rez.substr(x + 1);
  if (!isInt(w) || !isInt(h)) throw std::invalid_argument(bad);
  // isInt has already checked form and range, so std::stoi does not throw here.
  Resolution r{std::stoi(trim(w)), std::stoi(trim(h))};
  if (r.width == -1 || r.height == -1) throw std::invalid_argument(bad);
  return r;
}

std::string StringUtils::RemoveAccents(const std::string& text) {
  // Decompose, drop the combining marks, compose again.
  utf8proc_uint8_t* decomposed = nullptr;
  auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                        &decomposed, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
  if (n < 0) return text;  // not valid UTF-8: leave it be
  std::string stripped;
  const utf8proc_uint8_t* p = decomposed;
  utf8proc_ssize_t left = n;
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    auto len = utf8proc_iterate(p, left, &cp);
    // Without progress the loop would never end.
    if (len <= 0) break;
    // "é" has been split into "e" and a combining accent of category Mn; skipping the accent
    // leaves "e".
    if (utf8proc_category(cp) != UTF8PROC_CATEGORY_MN) stripped.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(len));
    p += len;
    left -= len;
  }
  // utf8proc allocates its results with malloc, so they are released with free, not delete.
  std::free(decomposed);
  // Rejoins what the decomposition split but the loop kept, such as Hangul syllables.
  utf8proc_uint8_t* composed = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(stripped.c_str()));
  if (!composed) return stripped;
  std::string out(reinterpret_cast<const char*>(composed));
  std::free(composed);
  return out;
}

std::string StringUtils::DetectNewLine(const std::string& s) {
  // The pair is tested first, because text with "\r\n" would also match "\n" alone.
  if (s.find("\r\n") != std::string::npos) return "\r\n";
  if (s.find('\n') != std::string::npos) return "\n";
  if (s.find('\r') != std::string::npos) return "\r";
  return "\n";
}

std::string StringUtils::NormalizeFileName(const std::string& filename) {
  std::string s = trim(filename);
  for (char& c : s)
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '(' || c == ')') c = '_';
  // "My (ă) file" is "My__ă__file" by now; this makes it "My__a__file" and the loop below
  // "My_a_file". The loop repeats because one pass can leave a double underscore.
  s = RemoveAccents(s);
  while (s.find("__") != std::string::npos) replaceAll(s, "__", "_");
  return s;
}

}  // namespace KivUtils::Common

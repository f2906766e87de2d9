#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/Resolution.h"

namespace KivUtils::Common {

// Text helpers: word wrapping, Base64 of UTF-8 text, screen resolutions as text, accent removal
// and safe file names.
class StringUtils {
 public:
  // Lines of at most nrChar characters where the words allow; every lineFeed forces a break.
  static std::vector<std::string> WordWrap(const std::string& input, int nrChar, const std::string& lineFeed);
  static std::string Base64Encode(const std::string& plainText);
  // Text that is not Base64 throws Engine::CryptoError.
  static std::string Base64Decode(const std::string& base64EncodedData);
  static std::string resolutionToString(const Resolution& resolution);  // "1024x768"
  static bool isInt(char c);
  static bool isInt(std::string_view text);  // a 32-bit whole number, blanks around allowed
  // Width, one lower-case "x", height; anything else throws std::invalid_argument
  // ("Input string was in wrong format, accaptable format is for ex. 1024x768").
  static Resolution stringToResolution(const std::string& rez);
  static std::string RemoveAccents(const std::string& text);
  // ASCII letters to lower case, the same in every locale (object names compared "in lower case").
  static std::string ToLower(std::string_view text);  // "ăâîșț" → "aaist"
  static std::string DetectNewLine(const std::string& originalString);
  static std::string NormalizeFileName(const std::string& filename);
};

}  // namespace KivUtils::Common

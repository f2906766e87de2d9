/*
 * Checks the text helpers: wrapping, resolutions, number tests, accents, file names, line endings
 * and Base64. The helpers are static and the tests pass them plain input, so no order of calls
 * matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/StringUtils.h"
#include "engine/crypto/CryptoError.h"

using KivUtils::Common::Resolution;
using KivUtils::Common::StringUtils;

namespace {

TEST(StringUtils, WordWrap) {
  struct Case {
    std::string input;
    int nrChar;
    std::vector<std::string> lines;
  };
  // The width is inclusive, as "a bb" fills its 4 characters. A word longer than the width is not
  // cut: it gets its own line and leaves an empty one before it. Empty input still gives one line.
  const Case cases[] = {
      {"a bb ccc", 4, {"a bb", "ccc"}},
      {"one two\nthree", 20, {"one two", "three"}},
      {"averyveryverylongword x", 5, {"", "averyveryverylongword", "x"}},
      {"", 10, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(StringUtils::WordWrap(c.input, c.nrChar, "\n"), c.lines) << c.input;
}

TEST(StringUtils, ResolutionsAsText) {
  EXPECT_EQ(StringUtils::resolutionToString({1024, 768}), "1024x768");
  EXPECT_EQ(StringUtils::stringToResolution("1024x768"), (Resolution{1024, 768}));
  // The last one has the right form, but its height does not fit an int; it must give the same
  // message as the malformed ones.
  for (const char* bad : {"1024X768", "1024xx768", "1024x7x68", "axb", "1024x", "-1x768", "1024x99999999999"}) {
    try {
      StringUtils::stringToResolution(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Input string was in wrong format, accaptable format is for ex. 1024x768") << bad;
    }
  }
  // Spaces around the number are accepted, and the limits are those of a 32-bit int.
  EXPECT_TRUE(StringUtils::isInt(" -2147483648 "));
  EXPECT_FALSE(StringUtils::isInt("2147483648"));
  EXPECT_TRUE(StringUtils::isInt('7'));
  EXPECT_FALSE(StringUtils::isInt('x'));
}

TEST(StringUtils, AccentsFileNamesLineEndingsAndBase64) {
  EXPECT_EQ(StringUtils::RemoveAccents("ăâîșțĂÂÎȘȚ şţ é"), "aaistAAIST st e");
  EXPECT_EQ(StringUtils::ToLower("Animal_Dog2 ȘOC"), "animal_dog2 Șoc") << "ASCII only: other bytes stay";
  // The space and bracket together become one underscore, and spaces at the start are dropped.
  EXPECT_EQ(StringUtils::NormalizeFileName("  Ana (1) "), "Ana_1_");
  EXPECT_EQ(StringUtils::NormalizeFileName("Școală\tnouă"), "Scoala_noua");
  // The first line break decides, even if others follow; text without one gives "\n".
  EXPECT_EQ(StringUtils::DetectNewLine("a\r\nb\nc"), "\r\n");
  EXPECT_EQ(StringUtils::DetectNewLine("a\nb"), "\n");
  EXPECT_EQ(StringUtils::DetectNewLine("a\rb"), "\r");
  EXPECT_EQ(StringUtils::DetectNewLine("ab"), "\n");
  // The last letter takes two bytes in UTF-8, so five bytes are encoded, hence the single padding
  // sign.
  EXPECT_EQ(StringUtils::Base64Encode("Bună"), "QnVuxIM=");
  EXPECT_EQ(StringUtils::Base64Decode("QnVuxIM="), "Bună");
  EXPECT_THROW(StringUtils::Base64Decode("no base64!"), Engine::CryptoError);
}

}  // namespace

/*
 * Checks the document tree that is written and read as JSON-like text. Values assigned to a node
 * are held as text, so numbers and flags come out in quotes, and the typed reads convert them
 * back. Parsing takes ordinary JSON too, and raises DataFormatError on broken or too deeply nested
 * text.
 */
#include <gtest/gtest.h>

#include "data/DataNode.h"

using KivUtils::Data::DataFormatError;
using KivUtils::Data::DataNode;

TEST(DataNode, WritesTheDocumentSyntax) {
  auto doc = DataNode::NewObject();
  EXPECT_EQ(doc->ToString(), "{}");
  (*doc)["BACKGROUND_VOLUME"] = 0.126f;
  (*doc)["PLAYED_INTRO"] = false;
  EXPECT_EQ(doc->ToString(), R"({"BACKGROUND_VOLUME":"0.126", "PLAYED_INTRO":"false"})");
  (*doc)["BACKGROUND_VOLUME"] = 0.5f;  // replaced in place
  // Keys keep the order in which they were first set; a new value does not move its key to the
  // end.
  EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"BACKGROUND_VOLUME", "PLAYED_INTRO"}));
}

// Control characters outside the set, such as \x01, are written raw, and so is the slash. The same
// text serves as key and value, since both are escaped alike.
TEST(DataNode, EscapesOnlyTheFixedSet) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\\b", R"("a\\b")"},     {"say \"hi\"", R"("say \"hi\"")"}, {"l1\nl2\r", R"("l1\nl2\r")"},
      {"\t\b\f", R"("\t\b\f")"}, {"\x01/", "\"\x01/\""},            {"ăîșț", "\"ăîșț\""},
  };
  for (const auto& [value, written] : cases) {
    auto doc = DataNode::NewObject();
    (*doc)[value] = value;
    EXPECT_EQ(doc->ToString(), "{" + written + ":" + written + "}");
    // Whatever is written reads back the same.
    auto back = DataNode::Parse(doc->ToString());
    EXPECT_EQ((*back)[value].Text(), value);
  }
}

// The decimal sign is a point whatever the locale, so "0,5" is no number. Text that cannot be
// read, or an int out of range, gives 0 instead of an error. For flags, just the empty text and
// "false" in any case are false, so "0" counts as true.
TEST(DataNode, ValueConventionsIgnoreTheLocale) {
  const std::pair<float, const char*> floats[] = {{0.126f, "0.126"}, {0.7f, "0.7"}, {1.0f, "1"}, {0.0f, "0"},
                                                  {1234567.0f, "1234567"}, {0.1f + 0.2f, "0.3"}, {-2.5f, "-2.5"}};
  for (auto [v, text] : floats) EXPECT_EQ(DataNode::FormatFloat(v), text);
  EXPECT_FLOAT_EQ(DataNode::ParseFloat("0.126"), 0.126f);
  EXPECT_FLOAT_EQ(DataNode::ParseFloat(" 1e2 "), 100.0f);
  EXPECT_EQ(DataNode::ParseFloat("0,5"), 0.0f);
  EXPECT_EQ(DataNode::ParseFloat("abc"), 0.0f);
  EXPECT_EQ(DataNode::ParseInt("42"), 42);
  EXPECT_EQ(DataNode::ParseInt("+7"), 7);
  EXPECT_EQ(DataNode::ParseInt("4.2"), 0);
  EXPECT_EQ(DataNode::ParseInt("99999999999"), 0);
  const std::pair<const char*, bool> flags[] = {{"true", true}, {"TRUE", true}, {"False", false}, {"false", false},
                                                {"yes", true},  {"0", true},    {"", false}};
  for (auto [text, v] : flags) EXPECT_EQ(DataNode::ParseFlag(text), v) << text;
}

TEST(DataNode, ReadsAnyObjectLeniently) {
  auto doc = DataNode::Parse(" {\n \"VERSION\" : 10 ,\"ON\":true, \"N\":null, \"o\":{\"a\":[1, \"2\"]}, \"u\":\"\\u0219\\ud83d\\ude00\\/\"}\n");
  ASSERT_TRUE(doc->IsObject());
  EXPECT_EQ((*doc)["VERSION"].ToInt(), 10);
  EXPECT_TRUE((*doc)["ON"].ToFlag());
  EXPECT_EQ((*doc)["N"].Text(), "null");
  EXPECT_EQ(doc->Find("o")->Find("a")->Items().at(1)->Text(), "2");
  EXPECT_EQ((*doc)["u"].Text(), "ș😀/");
  // Writing back does not restore the source form: bare numbers, true and null are now quoted
  // text.
  EXPECT_EQ(doc->ToString(), R"({"VERSION":"10", "ON":"true", "N":"null", "o":{"a":["1", "2"]}, "u":"ș😀/"})");
}

TEST(DataNode, RefusesBrokenText) {
  for (const char* bad : {"", "{", "{\"a\":}", "{\"a\" \"b\"}", "{\"a\":\"b\",}", "{a:1}", "{\"a\":\"b\"} x", "\"open",
                          "[1,", "{\"a\":\"\\u12\"}"})
    EXPECT_THROW(DataNode::Parse(bad), DataFormatError) << bad;
  // A list or a bare word is accepted as a document, so callers that need an object have to ask
  // IsObject.
  EXPECT_FALSE(DataNode::Parse("[1]")->IsObject());
  EXPECT_FALSE(DataNode::Parse("word")->IsObject());
}

TEST(DataNode, LimitsNesting) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW(DataNode::Parse(nested(DataNode::MaxDepth)));
  EXPECT_THROW(DataNode::Parse(nested(DataNode::MaxDepth + 1)), DataFormatError);
  // A million open brackets must end in the exception, not in a stack overflow.
  EXPECT_THROW(DataNode::Parse(std::string(1 << 20, '[')), DataFormatError);
}

// Reading an absent key as text leaves the document unchanged, but ToInt, ToFloat and ToFlag store
// their default under that key, as the final text shows.
TEST(DataNode, MemberReadsOfAbsentKeys) {
  auto doc = DataNode::NewObject();
  EXPECT_EQ((*doc)["text"].Text(), "");
  EXPECT_FALSE(doc->Has("text"));
  EXPECT_EQ((*doc)["n"].ToInt(), 0);
  EXPECT_EQ((*doc)["f"].ToFloat(), 0.0f);
  EXPECT_FALSE((*doc)["b"].ToFlag());
  EXPECT_EQ(doc->ToString(), R"({"n":"0", "f":"0", "b":"false"})");
}

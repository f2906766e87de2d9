/*
 * Reads JSON text into a tree of shared nodes and writes such a tree back as text. DataNode::Parse
 * hands the text to a Parser, which walks it once by recursive descent behind the single offset i_
 * and throws DataFormatError at the first thing it cannot read. Scalars stay text until ToInt,
 * ToFloat or ToFlag converts them, so a bare 1 is written back as "1". An object keeps its members
 * in a vector for their order and a map from key to vector position for lookup; Set is the one
 * place that changes both.
 */
#include "data/DataNode.h"

#include <charconv>
#include <cstdint>

namespace KivUtils::Data {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Encodes one code point in one to four bytes: the lead byte carries the top bits, each later byte
// six more. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only the characters listed are escaped. Other bytes pass through unchanged, so UTF-8 text stays
// as it is and the Parser reads it back the same way.
void writeEscaped(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default: out += c;
    }
  }
  out += '"';
}

std::string_view trimmed(std::string_view t) {
  while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
  // std::from_chars does not accept a leading plus, so "+7" would otherwise read as 0.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  return t;
}

// Holds a view, not a copy, so the text must outlive the parser. Each reading method starts with
// i_ on the first character of its item and leaves it just past the last one.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  DataNode::Ptr Document() {
    auto v = value();
    skipSpace();
    // Only white space may follow the top value; {} {} is refused.
    if (i_ != s_.size()) fail("text after the document");
    return v;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw DataFormatError(std::string(what) + " at offset " + std::to_string(i_));
  }
  void skipSpace() {
    while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
  }
  char peek() {
    // This check is what lets the callers look at the next character without testing for the end
    // themselves; truncated text ends here with an exception.
    if (i_ >= s_.size()) fail("unexpected end of text");
    return s_[i_];
  }

  DataNode::Ptr value() {
    skipSpace();
    char c = peek();
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') return DataNode::NewText(string());
    return DataNode::NewText(bare());
  }

  // An unquoted value: a number, true, false, null or any other word, taken as its text.
  std::string bare() {
    std::size_t start = i_;
    while (i_ < s_.size() && std::string_view(",:{}[]\" \t\r\n").find(s_[i_]) == std::string_view::npos) ++i_;
    // Standing on a delimiter means the value is absent, as in [1,] or {"a":}. Without this check
    // it would be read as an empty text.
    if (i_ == start) fail("expected a value");
    return std::string(s_.substr(start, i_ - start));
  }

  // Counts the open objects and arrays for as long as it lives, which bounds the recursion and so
  // the stack used by hostile or broken text. With MaxDepth at 64, the 64th level is accepted and
  // the 65th throws.
  struct Depth {
    int& d;
    Depth(int& depth, const Parser& p) : d(depth) {
      if (++d > DataNode::MaxDepth) p.fail("nesting too deep");
    }
    ~Depth() { --d; }
  };

  DataNode::Ptr object() {
    Depth guard(depth_, *this);
    ++i_;
    auto obj = DataNode::NewObject();
    skipSpace();
    if (peek() == '}') {
      ++i_;
      return obj;
    }
    for (;;) {
      skipSpace();
      // A key is required after each comma too, so {"a":1,} fails here.
      if (peek() != '"') fail("expected a quoted key");
      std::string key = string();
      skipSpace();
      if (peek() != ':') fail("expected ':'");
      ++i_;
      // A key that occurs twice keeps its first position and takes the last value, because Set
      // replaces in place.
      obj->Set(key, value());
      skipSpace();
      char c = peek();
      ++i_;
      if (c == '}') return obj;
      if (c != ',') fail("expected ',' or '}'");
    }
  }

  DataNode::Ptr array() {
    Depth guard(depth_, *this);
    ++i_;
    auto arr = DataNode::NewArray();
    skipSpace();
    if (peek() == ']') {
      ++i_;
      return arr;
    }
    for (;;) {
      arr->Append(value());
      skipSpace();
      char c = peek();
      ++i_;
      if (c == ']') return arr;
      if (c != ',') fail("expected ',' or ']'");
    }
  }

  std::uint32_t hex4() {
    if (s_.size() - i_ < 4) fail("short \\u escape");
    std::uint32_t v = 0;
    auto r = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
    // Checking the end pointer demands four hex digits: for "12G4" the conversion stops after two
    // and the escape is refused.
    if (r.ptr != s_.data() + i_ + 4) fail("bad \\u escape");
    i_ += 4;
    return v;
  }

  std::string string() {
    ++i_;  // opening quote
    std::string out;
    for (;;) {
      // Plain runs are copied in one piece; the loop stops only at a quote, which ends the string,
      // or at a backslash, which starts an escape.
      std::size_t stop = s_.find_first_of("\"\\", i_);
      if (stop == std::string_view::npos) {
        i_ = s_.size();
        fail("unterminated string");
      }
      out.append(s_.substr(i_, stop - i_));
      i_ = stop + 1;
      if (s_[stop] == '"') return out;
      char e = peek();
      ++i_;
      switch (e) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(i_, 2) == "\\u") {
            std::size_t back = i_;
            i_ += 2;
            std::uint32_t low = hex4();
            if (low >= 0xDC00 && low < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape was no low surrogate, so it is handed back to be decoded on its
              // own in the next round; only the first becomes U+FFFD.
              i_ = back;
              cp = 0xFFFD;
            }
          } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without a partner has no valid UTF-8 form, so U+FFFD takes its place.
            cp = 0xFFFD;
          }
          appendUtf8(out, cp);
          break;
        }
        default: out += e;  // \" \\ \/ and, leniently, any other character
      }
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

DataNode::Ptr DataNode::NewText(std::string text) {
  auto n = std::make_shared<DataNode>(Kind::Text);
  n->text_ = std::move(text);
  return n;
}
DataNode::Ptr DataNode::NewObject() { return std::make_shared<DataNode>(Kind::Object); }
DataNode::Ptr DataNode::NewArray() { return std::make_shared<DataNode>(Kind::Array); }
DataNode::Ptr DataNode::Parse(std::string_view json) { return Parser(json).Document(); }

// Nothing is added to the object here. The Member keeps a plain pointer to this node, so it must
// not be used after the node is gone.
DataNode::Member DataNode::operator[](const std::string& key) { return Member(this, key); }

bool DataNode::Has(const std::string& key) const { return index_.count(key) != 0; }

DataNode::Ptr DataNode::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : members_[it->second].second;
}

// A null value is stored as an empty text node, so members_ holds no null and write can follow
// each pointer unchecked. The positions in index_ stay right because members are only replaced in
// place or added at the end; code that removes or reorders them must rebuild the map.
void DataNode::Set(const std::string& key, Ptr value) {
  if (!value) value = NewText({});
  auto it = index_.find(key);
  if (it != index_.end()) {
    members_[it->second].second = std::move(value);
    return;
  }
  index_.emplace(key, members_.size());
  members_.emplace_back(key, std::move(value));
}

std::vector<std::string> DataNode::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(members_.size());
  for (const auto& m : members_) keys.push_back(m.first);
  return keys;
}

// Null items become empty text for the same reason as in Set.
void DataNode::Append(Ptr item) { items_.push_back(item ? std::move(item) : NewText({})); }

std::size_t DataNode::Count() const { return kind_ == Kind::Object ? members_.size() : items_.size(); }

int DataNode::ToInt() const { return ParseInt(text_); }
float DataNode::ToFloat() const { return ParseFloat(text_); }
bool DataNode::ToFlag() const { return ParseFlag(text_); }

std::string DataNode::ToString() const {
  std::string out;
  write(out);
  return out;
}

// Recurses into children without a depth limit of its own, so a tree must not contain itself, and
// one nested deeper than MaxDepth could be written but not parsed again.
void DataNode::write(std::string& out) const {
  switch (kind_) {
    case Kind::Text: writeEscaped(out, text_); break;
    case Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [k, v] : members_) {
        if (!first) out += ", ";
        first = false;
        writeEscaped(out, k);
        out += ':';
        v->write(out);
      }
      out += '}';
      break;
    }
    case Kind::Array: {
      out += '[';
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ", ";
        items_[i]->write(out);
      }
      out += ']';
      break;
    }
  }
}

std::string DataNode::FormatInt(int value) { return std::to_string(value); }

std::string DataNode::FormatFloat(float value) {
  char buf[64];
  // Seven significant digits with trailing zeros dropped: 0.1f gives "0.1" and 12345678.0f gives
  // "1.234568e+07". The buffer is larger than the longest such result, so the error code needs no
  // check.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  return std::string(buf, r.ptr);
}

int DataNode::ParseInt(std::string_view text) {
  text = trimmed(text);
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be one number in range: "12.5" stops at the point and "2147483648"
  // overflows, and both give 0.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty() ? v : 0;
}

float DataNode::ParseFloat(std::string_view text) {
  text = trimmed(text);
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty() ? v : 0.0f;
}

// Compares without regard to ASCII case and without trimming. Text that is neither word counts as
// true when it is not empty, so "0" is true.
bool DataNode::ParseFlag(std::string_view text) {
  auto lower = [](std::string_view t, std::string_view word) {
    if (t.size() != word.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      char c = t[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (lower(text, "true")) return true;
  if (lower(text, "false")) return false;
  return !text.empty();
}

bool DataNode::Member::Exists() const { return object_->Has(key_); }
DataNode::Ptr DataNode::Member::Node() const { return object_->Find(key_); }

std::string DataNode::Member::Text() const {
  auto n = Node();
  return n ? n->Text() : std::string();
}

// The zero added for an absent key becomes part of the document and appears in Keys and ToString
// from then on. A member that is an object or array has empty text and reads as 0.
int DataNode::Member::ToInt() {
  if (auto n = Node()) return n->ToInt();
  object_->Set(key_, NewText("0"));
  return 0;
}

float DataNode::Member::ToFloat() {
  if (auto n = Node()) return n->ToFloat();
  object_->Set(key_, NewText("0"));
  return 0.0f;
}

bool DataNode::Member::ToFlag() {
  if (auto n = Node()) return n->ToFlag();
  object_->Set(key_, NewText("false"));
  return false;
}

DataNode::Member& DataNode::Member::operator=(std::string value) {
  object_->Set(key_, NewText(std::move(value)));
  return *this;
}
// The typed assignments go through the string overload, so a value is stored in the format that
// the matching reader expects.
DataNode::Member& DataNode::Member::operator=(int value) { return *this = FormatInt(value); }
DataNode::Member& DataNode::Member::operator=(float value) { return *this = FormatFloat(value); }
DataNode::Member& DataNode::Member::operator=(bool value) { return *this = std::string(value ? "true" : "false"); }
DataNode::Member& DataNode::Member::operator=(Ptr node) {
  object_->Set(key_, std::move(node));
  return *this;
}

}  // namespace KivUtils::Data

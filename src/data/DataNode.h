#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KivUtils::Data {

// Text that is not a readable document.
class DataFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A node of a JSON document as the save files hold it: objects (members in insertion order),
// arrays, and values kept as their text. Numbers and flags are text with fixed conventions:
// integers in decimal, floats with up to 7 significant digits and a point, flags "true"/"false",
// independent of the process locale.
class DataNode {
 public:
  enum class Kind { Text, Object, Array };
  using Ptr = std::shared_ptr<DataNode>;

  // A member of an object by key, present or not yet. Reading an absent member as a number or
  // flag adds it with the zero value; reading it as text adds nothing.
  class Member {
   public:
    Member(DataNode* object, std::string key) : object_(object), key_(std::move(key)) {}
    bool Exists() const;
    Ptr Node() const;  // empty when absent
    std::string Text() const;
    int ToInt();
    float ToFloat();
    bool ToFlag();
    Member& operator=(std::string value);
    Member& operator=(const char* value) { return *this = std::string(value ? value : ""); }
    Member& operator=(int value);
    Member& operator=(float value);
    Member& operator=(double value) { return *this = static_cast<float>(value); }
    Member& operator=(bool value);
    Member& operator=(Ptr node);

   private:
    DataNode* object_;
    std::string key_;
  };

  explicit DataNode(Kind kind = Kind::Object) : kind_(kind) {}
  virtual ~DataNode() = default;
  DataNode(const DataNode&) = delete;
  DataNode& operator=(const DataNode&) = delete;

  static Ptr NewText(std::string text);
  static Ptr NewObject();
  static Ptr NewArray();
  // Reads any JSON value (lenient: unquoted values are taken as their text, raw control
  // characters inside strings are kept). Nesting deeper than MaxDepth is refused.
  static Ptr Parse(std::string_view json);
  static constexpr int MaxDepth = 64;

  Kind GetKind() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::Object; }
  bool IsArray() const { return kind_ == Kind::Array; }

  virtual Member operator[](const std::string& key);
  bool Has(const std::string& key) const;
  Ptr Find(const std::string& key) const;
  void Set(const std::string& key, Ptr value);  // replaces in place or appends
  std::vector<std::string> Keys() const;
  void Append(Ptr item);
  const std::vector<Ptr>& Items() const { return items_; }
  std::size_t Count() const;

  // The value text; empty for objects and arrays.
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  int ToInt() const;
  float ToFloat() const;
  bool ToFlag() const;

  // The document text: {"A":"1", "B":"x"}; every value quoted, ", " between members.
  virtual std::string ToString() const;

  static std::string FormatInt(int value);
  static std::string FormatFloat(float value);
  static int ParseInt(std::string_view text);      // 0 when it does not parse
  static float ParseFloat(std::string_view text);  // 0 when it does not parse
  static bool ParseFlag(std::string_view text);

 private:
  void write(std::string& out) const;
  Kind kind_;
  std::string text_;
  std::vector<std::pair<std::string, Ptr>> members_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<Ptr> items_;
};

}  // namespace KivUtils::Data

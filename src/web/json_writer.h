#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace krokvall::web {

// Builds one JSON text by appending to it. The caller writes the commas: Key() and Value() put
// one before an entry unless it opens its object or array.
class JsonWriter {
 public:
  JsonWriter& Open(char bracket) {
    Separate();
    text_ += bracket;
    first_ = true;
    return *this;
  }
  JsonWriter& Close(char bracket) {
    text_ += bracket;
    first_ = false;
    return *this;
  }
  JsonWriter& Key(std::string_view key) {
    Separate();
    String(key);
    text_ += ':';
    first_ = true;
    return *this;
  }
  JsonWriter& Value(std::string_view text) {
    Separate();
    String(text);
    return *this;
  }
  JsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  JsonWriter& Value(bool flag) {
    Separate();
    text_ += flag ? "true" : "false";
    return *this;
  }
  JsonWriter& Value(double number) {
    Separate();
    // Coordinates are 32-bit floats and whole or halves in practice; anything else is written
    // with enough digits to read back.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
      text_ += std::to_string(static_cast<std::int64_t>(number));
    } else if (std::isfinite(number)) {
      text_ += Format(number);
    } else {
      text_ += "null";
    }
    return *this;
  }
  JsonWriter& Value(int number) { return Value(static_cast<double>(number)); }
  JsonWriter& Value(float number) { return Value(static_cast<double>(number)); }

  template <typename T>
  JsonWriter& Field(std::string_view key, const T& value) {
    Key(key);
    return Value(value);
  }

  const std::string& Text() const { return text_; }
  void Clear() {
    text_.clear();
    first_ = true;
  }

 private:
  void Separate() {
    if (!first_) {
      text_ += ',';
    }
    first_ = false;
  }
  void String(std::string_view text);
  static std::string Format(double number);

  std::string text_;
  bool first_ = true;
};

}  // namespace krokvall::web

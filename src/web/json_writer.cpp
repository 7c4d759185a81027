#include "web/json_writer.h"

#include <array>
#include <cstdio>

namespace krokvall::web {

void JsonWriter::String(std::string_view text) {
  text_ += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        text_ += "\\\"";
        break;
      case '\\':
        text_ += "\\\\";
        break;
      case '\n':
        text_ += "\\n";
        break;
      case '\r':
        text_ += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escape{};
          std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
          text_ += escape.data();
        } else {
          text_ += c;  // UTF-8 passes through
        }
    }
  }
  text_ += '"';
}

// The page is built for the browser, where the C library's locale is always "C".
std::string JsonWriter::Format(double number) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.17g", number);
  return buffer.data();
}

}  // namespace krokvall::web

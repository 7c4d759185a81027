// Writes the game's message boxes, as the window declares them, and the size of its client area to
// the file the tests read them from: one JSON object with {"title": ..., "lines": [...]} by the
// box's name, and kClientWidth and kClientHeight in pixels. The build runs it, so the tests
// compare what the screen shows with the game's own texts and sizes.
//
//   message_texts FILE

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "window/form1.h"

namespace {

struct NamedBox {
  std::string_view name;
  const krokvall::ctl::MessageBox& box;
};

// A JSON string: quotes and backslashes escaped, control characters as \u00XX.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

// The prompt's lines, which the box separates by a lone carriage return, as a JSON array.
std::string Lines(std::string_view prompt) {
  constexpr char kLineBreak = '\r';
  std::string out = "[";
  for (std::size_t start = 0;;) {
    const std::size_t end = prompt.find(kLineBreak, start);
    out += Quoted(prompt.substr(start, end - start));
    if (end == std::string_view::npos) {
      break;
    }
    out += ", ";
    start = end + 1;
  }
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: message_texts FILE\n");
    return 2;
  }
  const NamedBox boxes[] = {
      {"kStartOnADouble", krokvall::kStartOnADouble},
      {"kFinishOnADouble", krokvall::kFinishOnADouble},
  };
  std::string json = "{\n";
  for (const NamedBox& named : boxes) {
    if (json.size() > 2) {
      json += ",\n";
    }
    json += "  " + Quoted(named.name) + ": {\"title\": " + Quoted(named.box.title) +
            ", \"lines\": " + Lines(named.box.prompt) + "}";
  }
  json += ",\n  \"kClientWidth\": " + std::to_string(krokvall::kClientWidth) +
          ",\n  \"kClientHeight\": " + std::to_string(krokvall::kClientHeight);
  json += "\n}\n";
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << json;
  file.close();
  if (!file) {
    std::fprintf(stderr, "message_texts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

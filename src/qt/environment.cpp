#include "qt/environment.h"

#include <QByteArray>
#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace krokvall::qt {

namespace {

constexpr const char* kScaleFactor = "QT_SCALE_FACTOR";

// A value from the environment as the terminal may show it: control characters as \xNN.
std::string Printable(const QByteArray& value) {
  std::string text;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text;
}

std::optional<std::string> ScaleFactorProblem() {
  // Unset and empty alike mean no factor of one's own, as Qt reads it.
  const QByteArray value = qgetenv(kScaleFactor);
  if (value.isEmpty()) {
    return std::nullopt;
  }
  // Read as Qt reads it: a number in the C locale, blanks around it allowed.
  bool ok = false;
  const double factor = value.toDouble(&ok);
  if (ok && std::isfinite(factor) && factor > 0) {
    return std::nullopt;
  }
  return std::string(kScaleFactor) + "=\"" + Printable(value) +
         "\" är ingen positiv skalfaktor (till exempel 1, 1.5 eller 2)";
}

bool PlatformChosen(std::span<char* const> arguments) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    return true;
  }
  for (const char* argument : arguments) {
    const std::string_view text = argument != nullptr ? argument : "";
    if (text == "-platform" || text == "--platform" || text.starts_with("-platform=") ||
        text.starts_with("--platform=")) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> DisplayProblem(std::span<char* const> arguments) {
  if (PlatformChosen(arguments) || !qEnvironmentVariableIsEmpty("DISPLAY") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return std::nullopt;
  }
  return "det finns ingen skärm att öppna fönstret på: varken DISPLAY eller WAYLAND_DISPLAY är "
         "satt";
}

}  // namespace

std::optional<std::string> EnvironmentProblem(std::span<char* const> arguments) {
  if (auto problem = ScaleFactorProblem()) {
    return problem;
  }
  return DisplayProblem(arguments);
}

}  // namespace krokvall::qt

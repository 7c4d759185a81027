#include "qt/environment.h"

#include <unistd.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

namespace krokvall::qt {

namespace {

constexpr const char* kScaleFactor = "QT_SCALE_FACTOR";
constexpr const char* kScreenScaleFactors = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kXDisplayVariable = "DISPLAY";
constexpr const char* kWaylandDisplayVariable = "WAYLAND_DISPLAY";

// What libwayland connects to when WAYLAND_DISPLAY is not set.
constexpr const char* kDefaultWaylandDisplay = "wayland-0";

// A value longer than this is shown cut, with its length, so that its line stays one line.
constexpr qsizetype kLongestShownValue = 60;

// A value from the environment or the command line as the terminal may show it: control
// characters as \xNN, and a long one cut with its length told.
std::string Printable(const QByteArray& value) {
  const QByteArray shown = value.left(kLongestShownValue);
  std::string text = "\"";
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  if (shown.size() < value.size()) {
    text += "…\" (" + std::to_string(value.size()) + " tecken)";
  } else {
    text += "\"";
  }
  return text;
}

std::string Named(const char* name, const QByteArray& value) {
  return std::string(name) + "=" + Printable(value);
}

// A scale factor read as Qt reads it: a number in the C locale, blanks around it allowed.
std::optional<double> Factor(const QByteArray& text) {
  bool ok = false;
  const double factor = text.toDouble(&ok);
  if (!ok || !std::isfinite(factor)) {
    return std::nullopt;
  }
  return factor;
}

std::string FactorRange() {
  return QString("skalfaktorn ska vara från %1 till %2, till exempel 1, 1.5 eller 2")
      .arg(kSmallestScaleFactor)
      .arg(kLargestScaleFactor)
      .toStdString();
}

// What is wrong with a window `factor` times its size, as set by `setting`, or nothing.
std::optional<std::string> FactorProblem(const std::string& setting, std::optional<double> factor) {
  if (!factor || *factor <= 0) {
    return setting + " är ingen positiv skalfaktor (till exempel 1, 1.5 eller 2)";
  }
  if (*factor < kSmallestScaleFactor) {
    return setting + " gör fönstret för litet för att se tavlan: " + FactorRange();
  }
  if (*factor > kLargestScaleFactor) {
    return setting + " gör fönstret större än " + std::to_string(kLargestXWindowSide) +
           " bildpunkter, det största fönster som X kan göra: " + FactorRange();
  }
  return std::nullopt;
}

std::optional<std::string> ScaleFactorProblem() {
  // Unset and empty alike mean no factor of one's own, as Qt reads it.
  const QByteArray global = qgetenv(kScaleFactor);
  double globalFactor = 1;
  if (!global.isEmpty()) {
    const std::optional<double> factor = Factor(global);
    if (auto problem = FactorProblem(Named(kScaleFactor, global), factor)) {
      return problem;
    }
    globalFactor = *factor;
  }
  // One factor for each screen, by its place or by its name; an empty one, as after a last
  // semicolon, names no screen.
  const QByteArray screens = qgetenv(kScreenScaleFactors);
  for (const QByteArray& screen : screens.split(';')) {
    if (screen.trimmed().isEmpty()) {
      continue;
    }
    const QByteArray value = screen.mid(screen.lastIndexOf('=') + 1);
    const std::optional<double> factor = Factor(value);
    const std::string setting = Named(kScreenScaleFactors, screens);
    if (auto problem = FactorProblem(setting + " (" + Printable(screen) + ")", factor)) {
      return problem;
    }
    if (!global.isEmpty()) {
      if (auto problem = FactorProblem(
              Named(kScaleFactor, global) + " med " + setting + " (" + Printable(screen) + ")",
              globalFactor * *factor)) {
        return problem;
      }
    }
  }
  return std::nullopt;
}

// The value that follows one of Qt's own options (-display, -platform) among the arguments, as Qt
// reads them: with one dash or two.
std::optional<QByteArray> QtOption(std::span<char* const> arguments, std::string_view option) {
  std::optional<QByteArray> value;
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    std::string_view text = arguments[i] != nullptr ? arguments[i] : "";
    if (text.starts_with("--")) {
      text.remove_prefix(1);
    }
    if (text.size() == option.size() + 1 && text.starts_with('-') && text.substr(1) == option) {
      value = QByteArray(arguments[i + 1]);
    }
  }
  return value;
}

bool PlatformChosen(std::span<char* const> arguments) {
  if (!qEnvironmentVariableIsEmpty(kPlatformVariable)) {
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
  if (PlatformChosen(arguments) || QtOption(arguments, "display") ||
      !qEnvironmentVariableIsEmpty(kXDisplayVariable) ||
      !qEnvironmentVariableIsEmpty(kWaylandDisplayVariable)) {
    return std::nullopt;
  }
  return "det finns ingen skärm att öppna fönstret på: varken DISPLAY eller WAYLAND_DISPLAY är "
         "satt";
}

// The platform plugins that Qt tried and could not open, in the order it tried them.
struct TriedPlatform {
  std::string name;
  bool found = false;  // the plugin exists, but could not open its display
  std::string reason;  // Qt's own words, where the plugin gave them
};

// One message from Qt, held until the platform is open.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

struct Watch {
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
  std::vector<TriedPlatform> tried;
  QString available;  // the platforms that Qt has, as its last word lists them
  std::optional<QByteArray> xDisplayOption, platformOption;
};

// While a PlatformOpening watches; Qt may report from any thread.
std::optional<Watch> watch;
std::mutex watchMutex;

// The platform that -platform or QT_QPA_PLATFORM chose, without its options, or Qt's own.
std::string ChosenPlatform() {
  QByteArray chosen = watch->platformOption ? *watch->platformOption : qgetenv(kPlatformVariable);
  chosen = chosen.split(';').front().split(':').front().trimmed();
  return chosen.isEmpty() ? std::string("Qt:s förvalda") : chosen.toStdString();
}

// The display or the plugin that `platform` could not open, as one phrase.
std::string NotOpened(const TriedPlatform& platform) {
  const QByteArray name = QByteArray::fromStdString(platform.name);
  if (!platform.found) {
    std::string where;
    if (watch->platformOption) {
      where = " (-platform)";
    } else if (!qEnvironmentVariableIsEmpty(kPlatformVariable)) {
      where = std::string(" (") + kPlatformVariable + ")";
    }
    return "Qt har ingen plattform " + Printable(name) + where;
  }
  if (name == "xcb") {
    if (watch->xDisplayOption) {
      return "X-skärmen " + Printable(*watch->xDisplayOption) + " (-display) går inte att nå";
    }
    if (qEnvironmentVariableIsEmpty(kXDisplayVariable)) {
      return std::string("X-skärmen går inte att nå: ") + kXDisplayVariable + " är inte satt";
    }
    return "X-skärmen " + Printable(qgetenv(kXDisplayVariable)) + " (" + kXDisplayVariable +
           ") går inte att nå";
  }
  if (name.startsWith("wayland")) {
    if (qEnvironmentVariableIsEmpty(kWaylandDisplayVariable)) {
      return std::string("Wayland-skärmen \"") + kDefaultWaylandDisplay + "\" går inte att nå (" +
             kWaylandDisplayVariable + " är inte satt)";
    }
    return "Wayland-skärmen " + Printable(qgetenv(kWaylandDisplayVariable)) + " (" +
           kWaylandDisplayVariable + ") går inte att nå";
  }
  std::string phrase = "plattformen " + Printable(name) + " gick inte att starta";
  if (!platform.reason.empty()) {
    phrase += " (" + Printable(QByteArray::fromStdString(platform.reason)) + ")";
  }
  return phrase;
}

// The line told instead of Qt's abort.
std::string NotOpenedLine() {
  std::string line = "fönstret kan inte öppnas: ";
  std::vector<std::string> phrases;
  for (const TriedPlatform& platform : watch->tried) {
    std::string phrase = NotOpened(platform);
    if (std::find(phrases.begin(), phrases.end(), phrase) == phrases.end()) {
      phrases.push_back(std::move(phrase));
    }
  }
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    line += (i == 0 ? "" : "; ") + phrases[i];
  }
  const bool anyMissing = std::any_of(watch->tried.begin(), watch->tried.end(),
                                      [](const TriedPlatform& p) { return !p.found; });
  if (anyMissing && !watch->available.isEmpty()) {
    line += "; de som finns är " + watch->available.toStdString();
  }
  return line;
}

// The name in quotes after "platform plugin" in one of Qt's reports of a plugin, if any.
std::optional<std::string> PluginNamed(const QString& text) {
  static const QString kPlugin = "platform plugin \"";
  const qsizetype start = text.indexOf(kPlugin);
  if (start < 0) {
    return std::nullopt;
  }
  const qsizetype from = start + kPlugin.size();
  const qsizetype end = text.indexOf('"', from);
  if (end < 0) {
    return std::nullopt;
  }
  return text.mid(from, end - from).toStdString();
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::unique_lock lock(watchMutex);
  if (!watch) {
    // Reported while the watch ended.
    lock.unlock();
    qt_message_output(type, context, text);
    return;
  }
  if (type == QtFatalMsg) {
    if (watch->tried.empty()) {
      // The plugin was loaded, and gave up on its own device.
      watch->tried.push_back({ChosenPlatform(), true, text.section('\n', 0, 0).toStdString()});
    }
    static const QString kAvailable = "Available platform plugins are: ";
    if (const qsizetype at = text.indexOf(kAvailable); at >= 0) {
      watch->available = text.mid(at + kAvailable.size()).trimmed();
      if (watch->available.endsWith('.')) {
        watch->available.chop(1);
      }
    }
    const std::string line = "krokvall: " + NotOpenedLine() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // The application is half made and Qt is in the middle of its report: nothing of it is to
    // be torn down.
    _exit(kExitRefusedEnvironment);
  }
  const std::string_view category = context.category != nullptr ? context.category : "";
  if (category == "qt.qpa.plugin") {
    if (auto name = PluginNamed(text)) {
      watch->tried.push_back({*name, !text.startsWith("Could not find"), {}});
    }
  }
  watch->held.push_back(
      {type, context.file, context.function, context.category, context.line, text});
}

}  // namespace

PlatformOpening::PlatformOpening(std::span<char* const> arguments) {
  const std::lock_guard lock(watchMutex);
  watch.emplace();
  watch->xDisplayOption = QtOption(arguments, "display");
  watch->platformOption = QtOption(arguments, "platform");
  watch->previous = qInstallMessageHandler(Hold);
}

PlatformOpening::~PlatformOpening() {
  Opened();
}

void PlatformOpening::Opened() {
  if (!watching_) {
    return;
  }
  watching_ = false;
  std::unique_lock lock(watchMutex);
  const QtMessageHandler previous = watch->previous;
  qInstallMessageHandler(previous);
  const std::vector<HeldMessage> held = std::move(watch->held);
  watch.reset();
  lock.unlock();
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(
        message.file.isNull() ? nullptr : message.file.constData(), message.line,
        message.function.isNull() ? nullptr : message.function.constData(),
        message.category.isNull() ? nullptr : message.category.constData());
    previous(message.type, context, message.text);
  }
}

std::optional<std::string> EnvironmentProblem(std::span<char* const> arguments) {
  if (auto problem = ScaleFactorProblem()) {
    return problem;
  }
  return DisplayProblem(arguments);
}

}  // namespace krokvall::qt

#include "qt/environment.h"
#include "window/client_area.h"

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPaintDevice>
#include <QPluginLoader>
#include <QRegion>
#include <QScreen>
#include <QSizeF>
#include <QString>
#include <QWindow>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace krokvall::qt {

namespace {

constexpr const char* kScaleFactor = "QT_SCALE_FACTOR";
constexpr const char* kScreenScaleFactors = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* kFontDpi = "QT_FONT_DPI";

// The dots per inch at which a screen's factor is 1; Qt gives a screen of more dots per inch, as
// QT_FONT_DPI tells them, a factor of their number over this one.
constexpr double kBaseDpi = 96;
constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kPlatformPluginPathVariable = "QT_QPA_PLATFORM_PLUGIN_PATH";
constexpr const char* kPluginPathVariable = "QT_PLUGIN_PATH";
constexpr const char* kXDisplayVariable = "DISPLAY";
constexpr const char* kWaylandDisplayVariable = "WAYLAND_DISPLAY";
constexpr const char* kWaylandSocketVariable = "WAYLAND_SOCKET";
constexpr const char* kSessionTypeVariable = "XDG_SESSION_TYPE";

// What libwayland connects to when WAYLAND_DISPLAY is not set.
constexpr const char* kDefaultWaylandDisplay = "wayland-0";

// A value longer than this is shown cut, with its length, so that its line stays one line.
constexpr qsizetype kLongestShownValue = 60;
// The same for what a server answered: the X servers' reasons for refusing a client, such as
// "Authorization required, but no authorization protocol specified", are whole within it.
constexpr qsizetype kLongestShownReason = 100;

// A value from the environment or the command line as the terminal may show it: control
// characters as \xNN, and a long one cut with its length told.
std::string Printable(const QByteArray& value, qsizetype longest = kLongestShownValue) {
  const QByteArray shown = value.left(longest);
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

// QT_SCALE_FACTOR as Qt takes it, once ScaleFactorProblem has found nothing wrong with it.
double GlobalFactor() {
  const QByteArray global = qgetenv(kScaleFactor);
  return global.isEmpty() ? 1 : Factor(global).value_or(1);
}

// The factors of QT_SCREEN_SCALE_FACTORS, once ScaleFactorProblem has found nothing wrong with
// them.
std::vector<double> ScreenFactors() {
  std::vector<double> factors;
  for (const QByteArray& screen : qgetenv(kScreenScaleFactors).split(';')) {
    if (!screen.trimmed().isEmpty()) {
      factors.push_back(Factor(screen.mid(screen.lastIndexOf('=') + 1)).value_or(1));
    }
  }
  return factors;
}

// QT_FONT_DPI scales a screen that QT_SCREEN_SCALE_FACTORS gives no factor of its own: Qt reads it
// as a whole number (as C reads one, so 0x100 too) and ignores what is not one above 0, and a
// number below kBaseDpi leaves the factor at 1.
std::optional<std::string> FontDpiProblem() {
  const QByteArray dpiText = qgetenv(kFontDpi);
  bool ok = false;
  const int dpi = dpiText.trimmed().toInt(&ok, 0);
  if (!ok || dpi <= kBaseDpi || !ScreenFactors().empty()) {
    return std::nullopt;
  }
  const double screenFactor = dpi / kBaseDpi;
  const std::string setting = Named(kFontDpi, dpiText) + " (skalfaktor " +
                              QString::number(screenFactor).toStdString() + ")";
  if (auto problem = FactorProblem(setting, screenFactor)) {
    return problem;
  }
  if (const QByteArray global = qgetenv(kScaleFactor); !global.isEmpty()) {
    return FactorProblem(Named(kScaleFactor, global) + " med " + setting,
                         GlobalFactor() * screenFactor);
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

// Each of Qt's platform plugins by its keys, as Qt's folders of plugins hold them: the folder that
// -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH names, then platforms/ in each folder of
// QT_PLUGIN_PATH, in Qt's own plugin folder and beside the program, as Qt looks. A plugin's keys
// are read from the metadata in its file, without loading it.
QStringList PlatformKeys(std::span<char* const> arguments) {
  QStringList folders;
  if (const std::optional<QByteArray> option = QtOption(arguments, "platformpluginpath")) {
    folders << QString::fromLocal8Bit(*option);
  }
  if (!qEnvironmentVariableIsEmpty(kPlatformPluginPathVariable)) {
    folders << qEnvironmentVariable(kPlatformPluginPathVariable);
  }
  QStringList pluginFolders =
      qEnvironmentVariable(kPluginPathVariable).split(QDir::listSeparator(), Qt::SkipEmptyParts);
  pluginFolders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  std::error_code error;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) {
    pluginFolders << QString::fromStdString(program.parent_path().string());
  }
  for (const QString& folder : pluginFolders) {
    folders << folder + "/platforms";
  }
  QStringList keys;
  for (const QString& folder : folders) {
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
      const QJsonArray fileKeys = QPluginLoader(file.absoluteFilePath())
                                      .metaData()
                                      .value("MetaData")
                                      .toObject()
                                      .value("Keys")
                                      .toArray();
      for (const QJsonValue& key : fileKeys) {
        if (!keys.contains(key.toString(), Qt::CaseInsensitive)) {
          keys << key.toString();
        }
      }
    }
  }
  return keys;
}

// The X display that -display or DISPLAY names: empty where neither does.
QByteArray XDisplayName(std::span<char* const> arguments) {
  return QtOption(arguments, "display").value_or(qgetenv(kXDisplayVariable));
}

// What came of opening an X display with libxcb, as Qt's xcb plugin opens it.
struct XOpening {
  enum class Outcome {
    kOpens,
    kUnreachable,   // no X server answers there
    kRefused,       // the server answered and refused the game, for `reason`
    kNoSuchScreen,  // the server has no screen numbered `screen`
  };
  Outcome outcome = Outcome::kOpens;
  int screen = 0;
  std::string reason;
};

// The longest reason an X server gives for refusing a client, in bytes: its length is one byte.
constexpr std::size_t kLongestRefusal = 255;

XOpening OpenXDisplay(const QByteArray& name) {
  // libxcb writes the reason an X server gives for refusing a client to stderr itself, in
  // English, beside the game's own line: it is caught here and told in that line.
  std::fflush(stderr);
  int caught[2] = {-1, -1};
  const int savedStderr = dup(STDERR_FILENO);
  const bool catching = savedStderr >= 0 && pipe2(caught, O_CLOEXEC | O_NONBLOCK) == 0 &&
                        dup2(caught[1], STDERR_FILENO) >= 0;
  XOpening opening;
  xcb_connection_t* connection =
      xcb_connect(name.isEmpty() ? nullptr : name.constData(), &opening.screen);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (catching) {
    dup2(savedStderr, STDERR_FILENO);
    char said[kLongestRefusal + 1];
    const ssize_t length = read(caught[0], said, sizeof said);
    opening.reason = QByteArray(said, std::max<ssize_t>(length, 0)).trimmed().toStdString();
  }
  for (const int fd : {caught[0], caught[1], savedStderr}) {
    if (fd >= 0) {
      close(fd);
    }
  }
  if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    opening.outcome = XOpening::Outcome::kNoSuchScreen;
  } else if (error != 0) {
    opening.outcome =
        opening.reason.empty() ? XOpening::Outcome::kUnreachable : XOpening::Outcome::kRefused;
  }
  return opening;
}

// Why the X display that -display or DISPLAY names cannot be opened, as one phrase, or nothing
// where it can.
std::optional<std::string> XDisplayProblem(std::span<char* const> arguments) {
  const QByteArray display = XDisplayName(arguments);
  const XOpening opening = OpenXDisplay(display);
  if (display.isEmpty() && opening.outcome != XOpening::Outcome::kOpens) {
    return std::string("X-skärmen går inte att nå: ") + kXDisplayVariable + " är inte satt";
  }
  const std::string shown =
      "X-skärmen " + Printable(display) +
      (QtOption(arguments, "display") ? std::string(" (-display)")
                                      : std::string(" (") + kXDisplayVariable + ")");
  switch (opening.outcome) {
    case XOpening::Outcome::kOpens:
      return std::nullopt;
    case XOpening::Outcome::kUnreachable:
      return shown + " går inte att nå";
    case XOpening::Outcome::kRefused:
      return shown +
             " nåddes, men X-servern där släppte inte in spelet (oftast saknas "
             "behörighet, se XAUTHORITY); den svarade " +
             Printable(QByteArray::fromStdString(opening.reason), kLongestShownReason);
    case XOpening::Outcome::kNoSuchScreen:
      return shown + " finns inte: X-servern där har ingen skärm " + std::to_string(opening.screen);
  }
  return std::nullopt;
}

// Whether the Wayland display can be opened, tried with libwayland-client as Qt's Wayland plugin
// opens it. A socket handed down in WAYLAND_SOCKET can be taken only once, by Qt.
bool WaylandDisplayOpens() {
  if (qEnvironmentVariableIsSet(kWaylandSocketVariable)) {
    return true;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    return false;
  }
  wl_display_disconnect(display);
  return true;
}

// Whether Qt has no plugin for `platform`. Where no plugin at all was found, Qt's folders could not
// be read as Qt reads them, and that is left for Qt to tell.
bool PluginMissing(const QByteArray& platform, const QStringList& keys) {
  return !keys.isEmpty() && !keys.contains(QString::fromUtf8(platform), Qt::CaseInsensitive);
}

// Why `platform` cannot open the window, as one phrase, or nothing where it can or where that can
// only be known once Qt tries (a platform other than X and Wayland).
std::optional<std::string> PlatformProblem(std::span<char* const> arguments,
                                           const QByteArray& platform, const std::string& chosenBy,
                                           const QStringList& keys) {
  if (PluginMissing(platform, keys)) {
    return "Qt har ingen plattform " + Printable(platform) + chosenBy;
  }
  if (platform == "xcb") {
    return XDisplayProblem(arguments);
  }
  if (platform.startsWith("wayland")) {
    if (WaylandDisplayOpens()) {
      return std::nullopt;
    }
    if (qEnvironmentVariableIsEmpty(kWaylandDisplayVariable)) {
      return std::string("Wayland-skärmen \"") + kDefaultWaylandDisplay + "\" går inte att nå (" +
             kWaylandDisplayVariable + " är inte satt)";
    }
    return "Wayland-skärmen " + Printable(qgetenv(kWaylandDisplayVariable)) + " (" +
           kWaylandDisplayVariable + ") går inte att nå";
  }
  return std::nullopt;
}

// Qt's platforms that show no window of widgets at all: Qt starts them, and the game waits for ever
// for a window that never comes.
constexpr std::array<std::string_view, 1> kPlatformsWithoutWidgets = {
    "vkkhrdisplay",  // Vulkan surfaces only, drawn on a display that Vulkan drives
};

// Why `platform`, which Qt would start, can never show the game's window, or nothing.
std::optional<std::string> WithoutWidgets(const QByteArray& platform, const std::string& chosenBy) {
  // Qt's platform names are matched without regard to case.
  const QByteArray lower = platform.toLower();
  const std::string_view name(lower.constData(), static_cast<std::size_t>(lower.size()));
  if (std::find(kPlatformsWithoutWidgets.begin(), kPlatformsWithoutWidgets.end(), name) ==
      kPlatformsWithoutWidgets.end()) {
    return std::nullopt;
  }
  return "plattformen " + Printable(platform) + chosenBy +
         " visar bara Vulkan-ytor, inga fönster som spelets";
}

// What -platform, or else QT_QPA_PLATFORM, asks Qt for ("wayland;xcb", each maybe with its options
// after a colon); empty where neither does.
QByteArray PlatformsAskedFor(std::span<char* const> arguments) {
  return QtOption(arguments, "platform").value_or(qgetenv(kPlatformVariable));
}

// The platforms that Qt will try, in its order, and what chose them: those asked for
// (PlatformsAskedFor), or else one for each display that is named, Wayland's first (also in a
// Wayland session that names none, where libwayland tries its default display).
std::pair<std::vector<QByteArray>, std::string> PlatformsToTry(std::span<char* const> arguments) {
  const bool option = QtOption(arguments, "platform").has_value();
  const QByteArray chosen = PlatformsAskedFor(arguments);
  std::vector<QByteArray> platforms;
  for (const QByteArray& entry : chosen.split(';')) {
    if (const QByteArray name = entry.split(':').front().trimmed(); !name.isEmpty()) {
      platforms.push_back(name);
    }
  }
  if (!platforms.empty()) {
    return {platforms,
            option ? std::string(" (-platform)") : std::string(" (") + kPlatformVariable + ")"};
  }
  if (!qEnvironmentVariableIsEmpty(kWaylandDisplayVariable) ||
      qgetenv(kSessionTypeVariable) == "wayland") {
    platforms.emplace_back("wayland");
  }
  if (!XDisplayName(arguments).isEmpty()) {
    platforms.emplace_back("xcb");
  }
  return {platforms, ""};
}

// Why no platform that Qt will try can open the window, or nothing if one may.
std::optional<std::string> NoPlatformOpens(std::span<char* const> arguments) {
  const auto [platforms, chosenBy] = PlatformsToTry(arguments);
  if (platforms.empty()) {
    return std::nullopt;
  }
  const QStringList keys = PlatformKeys(arguments);
  std::vector<std::string> phrases;
  bool anyMissing = false;
  for (const QByteArray& platform : platforms) {
    // Qt goes on to the next platform where one has no plugin or cannot open its display, but
    // stays with the first that starts.
    const std::optional<std::string> problem = PlatformProblem(arguments, platform, chosenBy, keys);
    if (!problem) {
      if (auto never = WithoutWidgets(platform, chosenBy)) {
        phrases.push_back(*never);
        break;
      }
      return std::nullopt;
    }
    anyMissing = anyMissing || PluginMissing(platform, keys);
    if (std::find(phrases.begin(), phrases.end(), *problem) == phrases.end()) {
      phrases.push_back(*problem);
    }
  }
  std::string line = "fönstret kan inte öppnas: ";
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    line += (i == 0 ? "" : "; ") + phrases[i];
  }
  if (anyMissing) {
    QStringList sorted = keys;
    sorted.sort(Qt::CaseInsensitive);
    line += "; de som finns är " + sorted.join(", ").toStdString();
  }
  return line;
}

// What Qt is asked to open, for the one thing that can only be known once it tries: a platform
// whose plugin is there and whose display opens, but which gives up on its own.
std::string chosenPlatform;  // set before the handler is installed, and only read after
QtMessageHandler previousHandler = nullptr;

// A message of Qt's held while Qt opens its platform.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};
std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;  // guarded by heldMutex

void TellAFailedPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    const std::lock_guard lock(heldMutex);
    heldMessages.push_back(
        {type, context.file, context.function, context.category, context.line, text});
    return;
  }
  const std::string line = "krokvall: fönstret kan inte öppnas: plattformen " + chosenPlatform +
                           " gick inte att starta (" +
                           Printable(text.section('\n', 0, 0).toUtf8()) + ")\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // The application is half made and Qt is in the middle of its report: nothing of it is to be
  // torn down.
  _exit(kExitRefusedEnvironment);
}

// Whether Qt can paint a window on the platform's screen: a window's backing store, where Qt
// paints widgets, gives a paint engine. On an X screen whose pixels Qt has no image format for
// (8 bits, a colour map) it gives none, and every widget's paint would find no painter. The window
// tried is as large as the game's client area: one too small for a pixel at the scale factor has
// no backing store either.
bool PaintsOnScreen() {
  QWindow probe;
  probe.setSurfaceType(QSurface::RasterSurface);
  probe.resize(kClientWidth, kClientHeight);
  probe.create();
  QBackingStore store(&probe);
  store.resize(probe.size());
  const QRegion area(QRect(QPoint(0, 0), probe.size()));
  store.beginPaint(area);
  QPaintDevice* device = store.paintDevice();
  const bool paints = device != nullptr && device->paintEngine() != nullptr;
  store.endPaint();
  return paints;
}

// Why the game's window cannot be shown on the platform that Qt has opened, as one line, or
// nothing where it can. `said` is what Qt said while it opened the platform.
std::optional<std::string> ShowingProblem(const std::vector<HeldMessage>& said) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::string line = "fönstret kan inte öppnas: plattformen " +
                       Printable(QGuiApplication::platformName().toUtf8()) + " hittade ingen skärm";
    if (!said.empty()) {
      line += " (" + Printable(said.front().text.section('\n', 0, 0).toUtf8()) + ")";
    }
    return line;
  }
  if (!PaintsOnScreen()) {
    return "fönstret kan inte målas: Qt kan inte måla på en skärm med " +
           std::to_string(screen->depth()) + " bitar per bildpunkt (" +
           Printable(QGuiApplication::platformName().toUtf8()) +
           "); starta skärmen med fler, till exempel 24";
  }
  // Where fontconfig finds no font, Qt still lists its generic families (Sans Serif, Serif,
  // Monospace), but a font resolves to none: no family, a size of -1 pixels, and every character
  // an empty box.
  if (QFontInfo(QGuiApplication::font()).family().isEmpty()) {
    return "spelets texter kan inte skrivas: det finns inga typsnitt (fontconfig hittar inga)";
  }
  return std::nullopt;
}

// The X connection of the running game, while the game has one, for the line told when it breaks.
std::atomic<xcb_connection_t*> xConnection = nullptr;
std::string xDisplayShown;  // set with xConnection

void TellALostXDisplay() {
  xcb_connection_t* connection = xConnection.load();
  if (connection != nullptr && xcb_connection_has_error(connection) != 0) {
    const std::string line =
        "krokvall: kontakten med X-skärmen " + xDisplayShown + " bröts, och spelet slutade\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

PlatformOpening::PlatformOpening(std::span<char* const> arguments) {
  const QByteArray chosen = PlatformsAskedFor(arguments);
  chosenPlatform = chosen.isEmpty() ? std::string("Qt:s förvalda") : Printable(chosen);
  previousHandler = qInstallMessageHandler(TellAFailedPlatform);
}

PlatformOpening::~PlatformOpening() {
  Restore(true);
}

std::optional<std::string> PlatformOpening::Opened() {
  if (!watching_) {
    return std::nullopt;
  }
  std::vector<HeldMessage> said;
  {
    const std::lock_guard lock(heldMutex);
    said = heldMessages;
  }
  std::optional<std::string> problem = ShowingProblem(said);
  Restore(!problem);
  return problem;
}

void PlatformOpening::Restore(bool tell) {
  if (!watching_) {
    return;
  }
  watching_ = false;
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> said;
  {
    const std::lock_guard lock(heldMutex);
    said.swap(heldMessages);
  }
  if (tell) {
    for (const HeldMessage& message : said) {
      const auto text = [](const QByteArray& held) {
        return held.isNull() ? nullptr : held.constData();
      };
      const QMessageLogContext context(text(message.file), message.line, text(message.function),
                                       text(message.category));
      previousHandler(message.type, context, message.text);
    }
  }
}

XDisplayWatch::XDisplayWatch(std::span<char* const> arguments) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    return;
  }
  const QByteArray name = XDisplayName(arguments);
  xDisplayShown = QtOption(arguments, "display") ? Printable(name) + " (-display)"
                                                 : Printable(name) + " (" + kXDisplayVariable + ")";
  xConnection = x11->connection();
  // Qt ends the program with exit() from its event loop when the connection breaks.
  static const bool registered = std::atexit(TellALostXDisplay) == 0;
  static_cast<void>(registered);
}

XDisplayWatch::~XDisplayWatch() {
  xConnection = nullptr;
}

namespace {

// How Qt's Wayland plugin begins the warning it gives just before it ends the program, once the
// connection to the compositor is broken or has failed.
constexpr const char* kWaylandConnectionLost = "The Wayland connection ";

// The exit code of a game whose display is lost, as Qt gives it.
constexpr int kExitDisplayLost = 1;

QtMessageHandler handlerBeforeWaylandWatch = nullptr;
std::string waylandDisplayShown;  // set before the handler is installed
std::atomic<bool> waylandLossTold = false;

void TellALostWaylandDisplay(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
  if (type != QtWarningMsg || !text.startsWith(QLatin1String(kWaylandConnectionLost))) {
    handlerBeforeWaylandWatch(type, context, text);
    return;
  }
  // Qt's threads may each find the connection broken: the first tells it and ends the program.
  if (waylandLossTold.exchange(true)) {
    for (;;) {
      pause();
    }
  }
  handlerBeforeWaylandWatch(type, context, text);
  const std::string line = "krokvall: kontakten med Wayland-skärmen " + waylandDisplayShown +
                           " bröts, och spelet slutade\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // As Qt itself ends it next: its threads are still running.
  _exit(kExitDisplayLost);
}

}  // namespace

WaylandDisplayWatch::WaylandDisplayWatch() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return;
  }
  if (qEnvironmentVariableIsSet(kWaylandSocketVariable)) {
    waylandDisplayShown = std::string("(") + kWaylandSocketVariable + ")";
  } else if (qEnvironmentVariableIsEmpty(kWaylandDisplayVariable)) {
    waylandDisplayShown = std::string("\"") + kDefaultWaylandDisplay + "\"";
  } else {
    waylandDisplayShown =
        Printable(qgetenv(kWaylandDisplayVariable)) + " (" + kWaylandDisplayVariable + ")";
  }
  handlerBeforeWaylandWatch = qInstallMessageHandler(TellALostWaylandDisplay);
}

WaylandDisplayWatch::~WaylandDisplayWatch() {
  if (handlerBeforeWaylandWatch != nullptr) {
    qInstallMessageHandler(handlerBeforeWaylandWatch);
    handlerBeforeWaylandWatch = nullptr;
  }
}

std::optional<std::string> EnvironmentProblem(std::span<char* const> arguments) {
  if (auto problem = ScaleFactorProblem()) {
    return problem;
  }
  if (auto problem = FontDpiProblem()) {
    return problem;
  }
  if (auto problem = DisplayProblem(arguments)) {
    return problem;
  }
  return NoPlatformOpens(arguments);
}

double TakeScaleBelowOne() {
  // A screen that QT_SCREEN_SCALE_FACTORS names no factor for has one of at least 1.
  double smallestScreen = 1;
  for (const double factor : ScreenFactors()) {
    smallestScreen = std::min(smallestScreen, factor);
  }
  const double scale = GlobalFactor() * smallestScreen;
  if (scale >= 1) {
    return 1;
  }
  // Qt's factor on the screen of the smallest factor is then 1/smallestScreen times it: 1, or
  // just above where the division rounds down.
  double global = 1 / smallestScreen;
  while (global * smallestScreen < 1) {
    global = std::nextafter(global, 2 * global);
  }
  qputenv(kScaleFactor, QByteArray::number(global, 'g', std::numeric_limits<double>::max_digits10));
  return scale;
}

std::optional<std::string> ScreenProblem(double layoutScale) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return std::nullopt;
  }
  // In Qt's pixels, which are the screen's device pixels over Qt's factor on it, as the window's
  // are.
  const QSizeF window = QSizeF(kClientWidth, kClientHeight) * layoutScale;
  const QSizeF room = QSizeF(screen->geometry().size()) * kLargestScreenMultiple;
  if (window.width() <= room.width() && window.height() <= room.height()) {
    return std::nullopt;
  }
  const qreal ratio = screen->devicePixelRatio();
  const QSize windowPixels = (window * ratio).toSize();
  const QSize screenPixels = (QSizeF(screen->geometry().size()) * ratio).toSize();
  const qreal factor = layoutScale * ratio;
  // The largest factor at which the window fits, rounded down to hundredths.
  const qreal largest =
      std::floor(std::min(room.width() / kClientWidth, room.height() / kClientHeight) * ratio *
                 board::kHundredths) /
      board::kHundredths;
  return QString(
             "skalfaktorn %1 gör fönstret %2 × %3 bildpunkter, mer än %4 gånger så stort som "
             "skärmen %5 (%6 × %7): på den skärmen får skalfaktorn vara högst %8")
      .arg(factor)
      .arg(windowPixels.width())
      .arg(windowPixels.height())
      .arg(kLargestScreenMultiple)
      .arg(QString::fromStdString(Printable(screen->name().toUtf8())))
      .arg(screenPixels.width())
      .arg(screenPixels.height())
      .arg(largest)
      .toStdString();
}

}  // namespace krokvall::qt

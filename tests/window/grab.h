#pragma once

// The client area of a freshly opened window, grabbed and saved by a second run of the window
// tests, so that a test can compare what two scale factors draw.

#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include "qt/main_window.h"

namespace krokvall::qt::window_tests {

inline constexpr char kGrabOption[] = "--grab";
// With --grab, before the grab: the help panel and the speed bar shown, as their menu items show
// them.
inline constexpr char kPanelsOption[] = "--panels";

// Shows the help panel and the speed bar in an opened window.
inline void ShowPanels(MainWindow& window) {
  window.MenuAction(window.Game().Form().mnuHur)->trigger();
  window.MenuAction(window.Game().Form().mnuNivå)->trigger();
}

// Where the second run saves the menu bar beside the client area's `file`.
inline QString MenuBarFile(const QString& file) {
  return file + ".menu.png";
}

// In the second run: shows the window, with its panels if asked, and saves its client area to
// `file` and its menu bar beside it.
inline bool SaveOpeningGrab(const QString& file, bool panels = false) {
  MainWindow window;
  window.show();
  if (panels) {
    ShowPanels(window);
  }
  const auto save = [](QWidget* widget, const QString& to) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32).save(to);
  };
  return save(window.ClientArea(), file) && save(window.menuBar(), MenuBarFile(file));
}

// The window's client area and menu bar, grabbed in device pixels.
struct WindowGrab {
  QImage clientArea;
  QImage menuBar;
};

// The client area and the menu bar as the window opens at `scaleFactor`, with its panels if
// asked, from a second run of this program; null images if that run failed.
inline WindowGrab OpeningGrabAtScale(const QString& scaleFactor, bool panels = false) {
  const QTemporaryDir dir;
  const QString file = dir.filePath("grab.png");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_SCALE_FACTOR", scaleFactor);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList arguments{kGrabOption, file};
  if (panels) {
    arguments << kPanelsOption;
  }
  child.start(QCoreApplication::applicationFilePath(), arguments);
  if (!child.waitForFinished() || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    return {};
  }
  return {QImage(file).convertToFormat(QImage::Format_RGB32),
          QImage(MenuBarFile(file)).convertToFormat(QImage::Format_RGB32)};
}

}  // namespace krokvall::qt::window_tests

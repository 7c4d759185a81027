#pragma once

// The client area of a freshly opened window, grabbed and saved by a second run of the window
// tests, so that a test can compare what two scale factors draw.

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include "qt/main_window.h"

namespace krokvall::qt::window_tests {

inline constexpr char kGrabOption[] = "--grab";

// In the second run: shows the window and saves its client area to `file`.
inline bool SaveOpeningGrab(const QString& file) {
  MainWindow window;
  window.show();
  return window.ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32).save(file);
}

// The client area as the window opens at `scaleFactor`, from a second run of this program; a
// null image if that run failed.
inline QImage OpeningGrabAtScale(const QString& scaleFactor) {
  const QTemporaryDir dir;
  const QString file = dir.filePath("grab.png");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_SCALE_FACTOR", scaleFactor);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), {kGrabOption, file});
  if (!child.waitForFinished() || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    return {};
  }
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

}  // namespace krokvall::qt::window_tests

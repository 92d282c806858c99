#pragma once

// Helpers for driving widgets on the offscreen platform the way a person would: find them by
// objectName, click and type with QTest, wait on conditions, and grab a widget to a PNG.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include "core/wait_until.h"
#include "vantro/binary_messenger.h"
#include "vantro/method_channel.h"

namespace quorvel::testing {

// The widget of type T called `name` at or below `root`; null (and a test failure) when
// there is none.
template <typename T = QWidget>
T* findByName(const QObject* root, const QString& name) {
  T* found = root->findChild<T*>(name);
  if (!found) ADD_FAILURE() << "no widget named " << name.toStdString();
  return found;
}

// Left click in the middle of `widget` (or at `at`).
void click(QWidget* widget, std::optional<QPoint> at = std::nullopt);
// Presses `key` in `window` where a person's key press lands: on the window's focused widget,
// else on the window itself (unhandled keys travel up to the window as usual).
void pressKey(QWidget* window, Qt::Key key);
// Types `text` into `widget` key by key, as typed by a person.
void typeInto(QWidget* widget, const QString& text);
// Shows `widget` and lets it lay out and paint once.
void showAndSettle(QWidget* widget);
// Renders `widget` into a PNG at `path` (folders are made); true on success.
bool grabToPng(QWidget* widget, const QString& path);
// Where grabs for a manual look go: $QV_UI_GRAB_DIR, else <temp>/quorvel-ui-grabs.
QString grabFolder();

// Collects the Qt warnings (and worse) raised while it lives; restores the previous handler.
class WarningCollector {
 public:
  WarningCollector();
  ~WarningCollector();
  WarningCollector(const WarningCollector&) = delete;
  WarningCollector& operator=(const WarningCollector&) = delete;

  const std::vector<std::string>& warnings() const;
};

// The platform end of one channel, answering calls the way a plugin would, and recording
// them. Replies arrive later and on the UI thread, as from a real plugin.
class FakeChannelEnd {
 public:
  using Handler =
      std::function<void(const nlohmann::json& arguments, quorvane::vantro::MethodResult& result)>;

  FakeChannelEnd(quorvane::vantro::MessageRouter& router, std::string channel);

  // Answers `method` with `handler`; other methods answer "not implemented".
  void on(const std::string& method, Handler handler);
  const std::vector<quorvane::vantro::MethodCall>& calls() const { return _calls; }

 private:
  quorvane::vantro::MethodChannel _channel;
  std::map<std::string, Handler> _handlers;
  std::vector<quorvane::vantro::MethodCall> _calls;
};

}  // namespace quorvel::testing

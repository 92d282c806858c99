/*
 * Drives widgets with QTest events, renders them to PNG, records Qt's warnings and answers a
 * channel's calls in a plugin's place. The warnings pass through one process-wide list and one
 * saved handler: a collector's constructor empties the list and installs `collect`, which records
 * and forwards, and its destructor puts the saved handler back. The channel end looks its handlers
 * up by method name at each call, so a test can add one after the channel is in use.
 */
#include "support/ui_harness.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTest>

namespace quorvel::testing {
namespace {

// Qt takes a plain function as its message handler, with no object to reach, so the messages live
// in a static that the collectors share.
std::vector<std::string>& collected() {
  static std::vector<std::string> messages;
  return messages;
}

QtMessageHandler previousHandler = nullptr;

// What the offscreen platform says about window features it lacks; no fault of a widget.
bool isPlatformLimitation(const QString& message) {
  return message == QLatin1String("This plugin does not support propagateSizeHints()");
}

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Leaves before the forwarding too, so this message is neither recorded nor printed.
  if (isPlatformLimitation(message)) return;
  if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
    collected().push_back(message.toStdString());
  }
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void click(QWidget* widget, std::optional<QPoint> at) {
  // A failed ASSERT returns from this helper alone; the calling test runs on.
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget->rect().center()));
}

void pressKey(QWidget* window, Qt::Key key) {
  ASSERT_NE(window, nullptr);
  QWidget* focused = window->focusWidget();
  // A focused widget that is hidden, as on a page already left, is passed over for the window.
  QTest::keyClick(focused && focused->isVisible() ? focused : window, key);
}

void typeInto(QWidget* widget, const QString& text) {
  ASSERT_NE(widget, nullptr);
  widget->setFocus(Qt::OtherFocusReason);
  // Keys add to the text already there; an empty `text` moves the focus and nothing else.
  QTest::keyClicks(widget, text);
}

void showAndSettle(QWidget* widget) {
  widget->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
  QCoreApplication::processEvents();
}

bool grabToPng(QWidget* widget, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return widget->grab().save(path, "PNG");
}

QString grabFolder() {
  const QString configured = qEnvironmentVariable("QV_UI_GRAB_DIR");
  return configured.isEmpty() ? QDir::temp().filePath(QStringLiteral("quorvel-ui-grabs"))
                              : configured;
}

WarningCollector::WarningCollector() {
  collected().clear();
  previousHandler = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector() {
  qInstallMessageHandler(previousHandler);
}

const std::vector<std::string>& WarningCollector::warnings() const {
  return collected();
}

FakeChannelEnd::FakeChannelEnd(quorvane::vantro::MessageRouter& router, std::string channel)
    : _channel(router.platformEnd(), std::move(channel)) {
  // The callback keeps `this`, so the object must stay at its address while the channel can call.
  _channel.setMethodCallHandler([this](const quorvane::vantro::MethodCall& call,
                                       std::shared_ptr<quorvane::vantro::MethodResult> result) {
    // Recorded before the lookup, so calls() also lists those answered "not implemented".
    _calls.push_back(call);
    auto handler = _handlers.find(call.method);
    if (handler == _handlers.end()) {
      result->notImplemented();
    } else {
      handler->second(call.arguments, *result);
    }
  });
}

void FakeChannelEnd::on(const std::string& method, Handler handler) {
  _handlers[method] = std::move(handler);
}

}  // namespace quorvel::testing

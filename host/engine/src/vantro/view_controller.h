#pragma once

#include <memory>
#include <optional>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "vantro/engine.h"
#include "vantro/engine_project.h"

namespace quorvane::vantro {

// Owns a running engine and the view it renders: a widget of the given physical size (the
// module's root widget) that the host embeds into its window. Destroying the controller
// destroys the view and shuts the engine down.
class ViewController {
 public:
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // Null when the engine could not be started (a diagnostic went to stderr).
  Engine* engine() const { return _engine.get(); }
  // Null when the view could not be created, or is gone.
  QWidget* view() const { return _view.data(); }

  // A message of the host's top-level window: the result when the controller consumes it,
  // std::nullopt when the host should handle it. The view receives its own input directly,
  // so nothing is consumed here.
  std::optional<bool> handleTopLevelWindowMessage(QWidget* window, QEvent* event);

  // Repaints the view and renders a frame.
  void forceRedraw();

 private:
  QPointer<QWidget> _view;
  std::unique_ptr<Engine> _engine;
};

}  // namespace quorvane::vantro

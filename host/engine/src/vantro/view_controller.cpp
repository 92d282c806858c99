#include "vantro/view_controller.h"

#include <algorithm>
#include <iostream>

namespace quorvane::vantro {

ViewController::ViewController(int width, int height, const EngineProject& project)
    : _engine(std::make_unique<Engine>(project)) {
  auto* view = new QWidget();
  view->setObjectName("vantro_view");
  view->setFocusPolicy(Qt::StrongFocus);
  view->resize(std::max(width, 0), std::max(height, 0));
  if (!_engine->run(view)) {
    std::cerr << "vantro: the view controller could not be created: the engine did not start"
              << std::endl;
    delete view;
    _engine.reset();
    return;
  }
  _view = view;
}

ViewController::~ViewController() {
  // The module's widgets may still use its channels; they go before the engine.
  delete _view.data();
  _engine.reset();
}

std::optional<bool> ViewController::handleTopLevelWindowMessage(QWidget* /*window*/,
                                                                QEvent* /*event*/) {
  return std::nullopt;
}

void ViewController::forceRedraw() {
  if (_view) _view->update();
  if (_engine) _engine->scheduleFrame();
}

}  // namespace quorvane::vantro

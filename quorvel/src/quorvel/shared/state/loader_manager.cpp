#include "quorvel/shared/state/loader_manager.h"

namespace quorvel {

void LoaderManager::show() {
  ++_activeCount;
  if (hasContext() && _activeCount == 1) _display(true);
}

void LoaderManager::hide() {
  if (_activeCount > 0) --_activeCount;
  if (hasContext() && _activeCount == 0) _display(false);
}

void LoaderManager::setContext(QObject* context, Display display) {
  _context = context;
  _display = std::move(display);
}

}  // namespace quorvel

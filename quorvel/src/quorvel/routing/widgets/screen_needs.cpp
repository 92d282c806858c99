#include "quorvel/routing/widgets/screen_needs.h"

#include <QStringList>
#include <stdexcept>

#include "quorvel/routing/widgets/router_view.h"

namespace quorvel {

void requireScreenNeeds(Routes route, std::initializer_list<ScreenNeed> needs) {
  QStringList missing;
  for (const ScreenNeed& need : needs) {
    if (!need.provided) missing << QString::fromLatin1(need.name);
  }
  if (missing.isEmpty()) return;
  const QString text = QStringLiteral("the screen table cannot compose route %1 (%2): missing %3")
                           .arg(locationOf(route), screenNameOf(route), missing.join(", "));
  throw std::logic_error(text.toStdString());
}

}  // namespace quorvel

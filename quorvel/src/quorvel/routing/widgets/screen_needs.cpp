#include "quorvel/routing/widgets/screen_needs.h"

#include <QStringList>
#include <stdexcept>

#include "quorvel/routing/models/left_out_parts.h"
#include "quorvel/routing/widgets/router_view.h"

namespace quorvel {

namespace {

[[noreturn]] void failToCompose(Routes route, const QStringList& missing) {
  const QString text = QStringLiteral("the screen table cannot compose route %1 (%2): missing %3")
                           .arg(locationOf(route), screenNameOf(route), missing.join(", "));
  throw std::logic_error(text.toStdString());
}

}  // namespace

void requireScreenNeeds(Routes route, std::initializer_list<ScreenNeed> needs) {
  QStringList missing;
  for (const ScreenNeed& need : needs) {
    if (!need.provided) missing << QString::fromLatin1(need.name);
  }
  if (!missing.isEmpty()) failToCompose(route, missing);
}

bool composes(const ShellContext& shell, Routes route, const std::vector<ScreenNeed>& needs) {
  const LeftOutParts* leftOut = shell.providers != nullptr && shell.providers->has<LeftOutParts>()
                                    ? &shell.providers->get<LeftOutParts>()
                                    : nullptr;
  QStringList missing;
  bool complete = true;
  for (const ScreenNeed& need : needs) {
    if (need.provided) continue;
    complete = false;
    if (leftOut == nullptr || !leftOut->contains(need.name)) {
      missing << QString::fromLatin1(need.name);
    }
  }
  if (!missing.isEmpty()) failToCompose(route, missing);
  return complete;
}

}  // namespace quorvel

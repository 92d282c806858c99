#pragma once

#include <QStringList>

namespace velmora {

// Registers every TrueType file of `folders` with the application's font database and maps
// the theme's family name "NunitoSans" onto the family the files declare. Returns the
// families that were registered; a missing folder or a broken file is skipped with a warning.
// Once Nunito Sans is registered it is also the application's default face, in the default
// size, for texts that name no style of their own.
QStringList registerThemeFonts(const QStringList& folders);

// Whether both families of the theme resolve to real font files.
bool themeFontsAvailable();

}  // namespace velmora

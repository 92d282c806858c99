#include "velmora_ui/theme/theme_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLoggingCategory>

#include "velmora_ui/theme/qvel_text_styles.h"

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcFonts, "velmora.fonts")

// The family name the Nunito Sans files carry.
constexpr const char* kNunitoSansFileFamily = "Nunito Sans";

}  // namespace

QStringList registerThemeFonts(const QStringList& folders) {
  QStringList registered;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    if (!dir.exists()) {
      qCWarning(lcFonts) << "Font folder not found:" << folder;
      continue;
    }
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
      const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
      if (id < 0) {
        qCWarning(lcFonts) << "Font file not usable:" << dir.filePath(file);
        continue;
      }
      for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
        if (!registered.contains(family)) registered.append(family);
      }
    }
  }
  QFont::insertSubstitution(QString::fromLatin1(kNunitoSansFamily),
                            QString::fromLatin1(kNunitoSansFileFamily));
  // Texts that name no style of their own take the theme's face, not the system's.
  if (registered.contains(QString::fromLatin1(kNunitoSansFileFamily)) &&
      qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QFont base = QApplication::font();
    base.setFamilies({QString::fromLatin1(kNunitoSansFileFamily)});
    QApplication::setFont(base);
  }
  return registered;
}

bool themeFontsAvailable() {
  const QStringList families = QFontDatabase::families();
  return families.contains(QString::fromLatin1(kNunitoSansFileFamily)) &&
         families.contains(QString::fromLatin1(kRobotoFamily));
}

}  // namespace velmora

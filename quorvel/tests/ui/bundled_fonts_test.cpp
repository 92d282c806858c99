// Every glyph the application draws comes from the fonts it brings: a text's characters are all
// in its own face (nothing falls back to another font), and drawing a page maps no font file but
// the bundled ones. Checked on the landing page and on a hidden password, whose mask is a glyph of
// its own.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include "quorvel/dashboard/widgets/drive_history_item.h"
#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/drive_history/widgets/drive_history_grid.h"
#include "quorvel/landing/widgets/landing_page.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/password_field.h"
#include "quorvel/shell/widgets/shell_context.h"
#include "support/ui_harness.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/theme_fonts.h"

namespace quorvel {
namespace {

const QString kBundledFonts = QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/fonts"));

// The font files this process has mapped, as the font engine maps what it draws from.
QSet<QString> mappedFontFiles() {
  QSet<QString> files;
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return files;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const qsizetype at = line.indexOf('/');
    if (at < 0) continue;
    const QString path = QString::fromUtf8(line.mid(at)).trimmed();
    for (const char* kind : {".ttf", ".otf", ".ttc", ".pfb", ".pfa", ".woff", ".woff2"}) {
      if (path.endsWith(QLatin1String(kind), Qt::CaseInsensitive)) files.insert(path);
    }
  }
  return files;
}

// What `widget` draws as text.
QString shownText(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    if (!label->pixmap().isNull() || label->text().isEmpty()) return {};
    QTextDocument document;
    document.setHtml(label->text());
    return Qt::mightBeRichText(label->text()) ? document.toPlainText() : label->text();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->displayText();
  return {};
}

// Each character of each text under `root` is in the face the text is set in, with no other font
// standing in for it, and that face is one the application brings.
void expectEveryGlyphInItsOwnBundledFace(QWidget* root) {
  const QStringList bundledFamilies = {QStringLiteral("Nunito Sans"), QStringLiteral("Roboto")};
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  int texts = 0;
  for (QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    const QString text = shownText(widget);
    if (text.trimmed().isEmpty()) continue;
    ++texts;
    QFont own = widget->font();
    own.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(own);
    EXPECT_TRUE(bundledFamilies.contains(QFontInfo(own).family()))
        << text.toStdString() << " in " << QFontInfo(own).family().toStdString();
    for (const QChar c : text) {
      if (c.isSpace() || c.category() == QChar::Other_Control) continue;
      EXPECT_TRUE(metrics.inFont(c))
          << "U+" << QString::number(c.unicode(), 16).toStdString() << " of \""
          << text.toStdString() << "\" is not in " << QFontInfo(own).family().toStdString();
    }
  }
  EXPECT_GT(texts, 0);
}

class BundledFontsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setAssetFolder(QDir::cleanPath(QStringLiteral(QV_TEST_ASSET_DIR "/..")));
    velmora::registerThemeFonts({kBundledFonts});
  }

  // The files drawing mapped that are not the bundled ones.
  static std::string systemFilesMappedBy(const QSet<QString>& before) {
    QStringList others;
    for (const QString& file : mappedFontFiles() - before) {
      if (!QDir::cleanPath(file).startsWith(kBundledFonts + QLatin1Char('/'))) others << file;
    }
    return others.join(QStringLiteral(", ")).toStdString();
  }
};

TEST_F(BundledFontsTest, TheLandingPageDrawsFromTheBundledFontsOnly) {
  const QSet<QString> before = mappedFontFiles();
  ShellContext shell;
  LandingPage page(shell);
  velmora::applyTheme(&page, velmora::makeAppTheme());
  page.resize(1280, 720);
  testing::showAndSettle(&page);
  page.grab();
  expectEveryGlyphInItsOwnBundledFace(&page);
  EXPECT_EQ(systemFilesMappedBy(before), "");
}

TEST_F(BundledFontsTest, AHiddenPasswordIsMaskedWithAGlyphOfTheBundledFace) {
  const QSet<QString> before = mappedFontFiles();
  QWidget window;
  velmora::applyTheme(&window, velmora::makeAppTheme());
  auto* field = makePasswordField(QStringLiteral("Password"), QStringLiteral("password"), &window);
  field->resize(400, 80);
  testing::showAndSettle(&window);
  QLineEdit* edit = field->lineEdit();
  ASSERT_EQ(edit->echoMode(), QLineEdit::Password);
  edit->setText(QStringLiteral("secret"));
  window.grab();

  const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
  QFont own = edit->font();
  own.setStyleStrategy(QFont::NoFontMerging);
  EXPECT_TRUE(QFontMetrics(own).inFont(mask))
      << "the mask U+" << QString::number(mask.unicode(), 16).toStdString() << " is not in "
      << QFontInfo(own).family().toStdString();
  expectEveryGlyphInItsOwnBundledFace(&window);
  EXPECT_EQ(systemFilesMappedBy(before), "");
}

// The project lists' small symbols (a row's menu, a dialog's close, a filter's kind) are missing
// from both faces, so they are drawn pictures, not characters a system font would stand in for.
TEST_F(BundledFontsTest, TheProjectListsSymbolsAreDrawnNotTakenFromASystemFont) {
  const QSet<QString> before = mappedFontFiles();
  QWidget window;
  velmora::applyTheme(&window, velmora::makeAppTheme());
  auto* item =
      new DriveHistoryItem({QStringLiteral("1"), QStringLiteral("Pump"),
                            QStringLiteral("01/02/2026"), QStringLiteral("02/02/2026"),
                            QStringLiteral("Two Pulley"), QStringLiteral("New Drive Design")},
                           {}, {}, &window);
  item->resize(900, 60);
  auto entity = std::make_shared<DriveHistoryEntity>();
  entity->name = "Fan";
  auto* dialog = new EditRecordDialog(entity, {}, {}, {}, &window);
  auto* table = new QTableView(&window);
  auto* header = new HistoryFilterHeader(table);
  header->createEditors();
  testing::showAndSettle(&window);
  dialog->show();
  window.grab();
  dialog->grab();

  QList<QToolButton*> symbols = {
      item->findChild<QToolButton*>(QStringLiteral("drive_history_more")),
      dialog->findChild<QToolButton*>(QStringLiteral("close_button")),
      header->kindButton(HistoryColumn{})};
  for (QToolButton* button : symbols) {
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString()) << button->objectName().toStdString();
    EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
  }
  expectEveryGlyphInItsOwnBundledFace(item);
  expectEveryGlyphInItsOwnBundledFace(dialog);
  EXPECT_EQ(systemFilesMappedBy(before), "");
}

}  // namespace
}  // namespace quorvel

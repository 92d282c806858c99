// The frame of the legal pages: the title bar and a bordered box of rich text. The privacy
// notice and the terms of use are selectable; their links are handled by the page.
#pragma once

#include <functional>

#include <QTextBrowser>
#include <QWidget>

#include "quorvel/shared/platform/platform_channels.h"

namespace quorvel {

// What the legal pages' links do.
struct LegalLinks {
  PlatformChannels* channels = nullptr;
  std::function<void(const QString& route)> pushRoute;
  std::function<void(const QString& name)> logScreenView;
};

namespace legal {

// Text styles of the pages (all 14 px).
QString heading(const QString& text);
QString body(const QString& text);
QString highlight(const QString& text);
// A link in the theme's primary colour; `href` is handled by the page.
QString link(const QString& text, const QString& href);
// A mail link to `address`.
QString mailLink(const QString& address);
QString paragraph(const QString& html);
QString bulletRow(const QString& html);

// A text of the settings file (a JSON pointer); empty when the file lacks it.
QString setting(const char* pointer);

// The title bar and the box; `selectable` pages let the user select and copy the text.
QWidget* page(QWidget* owner, const QString& title, const QString& html, bool selectable,
              const std::function<void(const QUrl&)>& onLink);

// The shared link actions: "mailto:" addresses, "route:<name>" pushes (after logging the
// screen view), "https:" pages.
void follow(const LegalLinks& links, const QUrl& url);

}  // namespace legal
}  // namespace quorvel

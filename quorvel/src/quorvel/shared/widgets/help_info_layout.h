// The help page body: the three manuals to download, the belt selection guide, the two
// recommendation tables and the support contacts. Shown by the help screen and the help
// dialog. The small elements are stateless: drawn once from their fields.
#pragma once

#include <qcoro/qcorotask.h>
#include <functional>

#include <QByteArray>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "quorvel/shared/models/result.h"
#include "quorvel/shared/platform/platform_channels.h"
#include "quorvel/shared/widgets/toast_manager.h"

namespace quorvel {

// Turns a manual's text source into PDF bytes, with the reports' layout and frame read from the
// assets under `assetsRoot`.
using ManualRenderer =
    std::function<Result<QByteArray>(const QString& assetsRoot, const QString& source)>;

// Saves a rendered manual under `fileName` where the user finds downloads; gives the saved file's
// full path.
using ManualSaver = std::function<QCoro::Task<Result<QString>>(QByteArray bytes, QString fileName)>;

// What the help body uses: the host's channels for phone and mail links, the folder that holds
// "assets/" (the manuals' text sources and the pictures), the manuals' renderer and where a
// downloaded manual is saved.
struct HelpScope {
  PlatformChannels* channels = nullptr;
  QString assetsRoot;
  ManualRenderer renderManual;
  ManualSaver saveManual;
  // Where a download's outcome is told; required by the download buttons.
  QPointer<ToastManager> toasts;
};

class HelpSectionHeader : public QLabel {
 public:
  explicit HelpSectionHeader(const QString& title, QWidget* parent = nullptr);
};

class BeltSelectionGuideItem : public QWidget {
 public:
  BeltSelectionGuideItem(const QString& title, const QString& description, const QIcon& icon,
                         QWidget* parent = nullptr);
};

// A manual's title above its Download button; the manual is rendered from its text source and
// saved by the scope's saver under `fileName`.
class DownloadHelpManualWidget : public QWidget {
 public:
  DownloadHelpManualWidget(const QString& title, const QString& fileName, HelpScope scope,
                           QWidget* parent = nullptr);
  // The manual's PDF bytes, rendered from "assets/documents/" + the name's stem + ".txt".
  static Result<QByteArray> manualBytes(const HelpScope& scope, const QString& fileName);
};

class ContactInfoWidget : public QWidget {
 public:
  ContactInfoWidget(const QString& label, const QString& value, const QIcon& icon,
                    std::function<void()> onTap, QWidget* parent = nullptr);
};

class HelpInfoLayout : public QWidget {
 public:
  static constexpr const char* kManualFiles[3] = {
      "5 or 5 rule - Synchronous Belt Installation Tip.pdf",
      "Installation & Maintenance Best Practice Flyer.pdf",
      "InstallationMaintenanceGuide_vFA_HR.pdf"};

  explicit HelpInfoLayout(HelpScope scope, QWidget* parent = nullptr);
};

}  // namespace quorvel

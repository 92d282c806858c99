#include "quorvel_plugins/file_selector/file_selector_plugin.h"

#include <algorithm>

#include <QFileDialog>
#include <QPointer>

#include "vantro/method_channel.h"

namespace quorvane {

namespace {

bool isPlainExtension(const QString& extension) {
  if (extension.isEmpty()) return false;
  for (QChar c : extension) {
    if (!c.isLetterOrNumber()) return false;
  }
  return true;
}

class FileSelectorPlugin : public vantro::Plugin {
 public:
  explicit FileSelectorPlugin(vantro::PluginRegistrar& registrar)
      : _registrar(registrar), _channel(registrar.messenger(), kFileSelectorChannel) {
    _channel.setMethodCallHandler(
        [this](const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
          handle(call, std::move(result));
        });
  }

  ~FileSelectorPlugin() override {
    _channel.setMethodCallHandler({});
    for (const QPointer<QFileDialog>& dialog : _dialogs) delete dialog.data();
  }

 private:
  void handle(const vantro::MethodCall& call, std::shared_ptr<vantro::MethodResult> result) {
    if (call.method != "openFile") {
      result->notImplemented();
      return;
    }
    // A dialog that answered is hidden at once but deleted later; it no longer counts.
    _dialogs.removeIf([](const QPointer<QFileDialog>& open) { return open.isNull(); });
    const bool anyOpen =
        std::any_of(_dialogs.begin(), _dialogs.end(),
                    [](const QPointer<QFileDialog>& open) { return open->isVisible(); });
    if (anyOpen) {
      // A second modal dialog over the first would leave two answers racing for one screen.
      result->error("already_open", "A file dialog is already open");
      return;
    }
    nlohmann::json typeGroups = nlohmann::json::array();
    if (call.arguments.is_object() && call.arguments.contains("typeGroups")) {
      typeGroups = call.arguments["typeGroups"];
    }
    QWidget* view = _registrar.view();
    auto* dialog = new QFileDialog(view ? view->window() : nullptr);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = nameFiltersFor(typeGroups);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    dialog->setWindowModality(Qt::WindowModal);
    // The answer comes when the dialog closes; the event loop keeps running meanwhile.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, result](int outcome) {
      const QStringList files = dialog->selectedFiles();
      if (outcome == QDialog::Accepted && !files.isEmpty()) {
        result->success(files.first().toStdString());
      } else {
        result->success(nullptr);
      }
      dialog->deleteLater();
    });
    _dialogs.append(dialog);
    dialog->open();
  }

  vantro::PluginRegistrar& _registrar;
  vantro::MethodChannel _channel;
  QList<QPointer<QFileDialog>> _dialogs;
};

// Parentheses would end the pattern list early, ";;" and line breaks start a new filter, and
// other control characters have no place in a label.
QString cleanLabel(QString label) {
  label.remove('(').remove(')').replace(';', ' ');
  for (QChar& c : label) {
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = ' ';
    }
  }
  label = label.simplified();
  return label.isEmpty() ? QString("Files") : label;
}

}  // namespace

QStringList nameFiltersFor(const nlohmann::json& typeGroups) {
  QStringList filters;
  if (!typeGroups.is_array()) return filters;
  for (const nlohmann::json& group : typeGroups) {
    if (!group.is_object()) continue;
    QStringList patterns;
    if (group.contains("extensions") && group["extensions"].is_array()) {
      for (const nlohmann::json& extension : group["extensions"]) {
        if (!extension.is_string()) continue;
        const QString text = QString::fromStdString(extension.get<std::string>());
        if (isPlainExtension(text)) patterns.append("*." + text);
      }
    }
    if (patterns.isEmpty()) continue;
    QString label = group.contains("label") && group["label"].is_string()
                        ? QString::fromStdString(group["label"].get<std::string>())
                        : QString("Files");
    label = cleanLabel(label);
    filters.append(label + " (" + patterns.join(' ') + ")");
  }
  return filters;
}

void registerFileSelectorPlugin(vantro::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  registrar->addPlugin(std::make_unique<FileSelectorPlugin>(*registrar));
}

}  // namespace quorvane

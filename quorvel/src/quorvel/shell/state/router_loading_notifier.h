// The flag that tells the router a session check is running; every change re-runs the redirect.
#pragma once

#include <QObject>

namespace quorvel {

class RouterLoadingNotifier : public QObject {
  Q_OBJECT

 public:
  explicit RouterLoadingNotifier(bool loading = true, QObject* parent = nullptr)
      : QObject(parent), _loading(loading) {}

  bool isLoading() const { return _loading; }
  // Notifies even when the value does not change: the router re-runs its redirect each time.
  void setLoading(bool value) {
    _loading = value;
    emit changed();
  }

 signals:
  void changed();

 private:
  bool _loading;
};

}  // namespace quorvel

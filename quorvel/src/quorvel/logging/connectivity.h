// Whether a network is available, and reports when that may have changed.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace quorvel {

class Connectivity {
 public:
  virtual ~Connectivity() = default;
  virtual bool isOnline() = 0;
  // The callback runs on every change report, on the thread that owns the facility.
  virtual void onChange(std::function<void()> callback) = 0;
};

// Online while some interface other than loopback is up with an address; checked again every
// few seconds on the owning thread's event loop, reporting each change.
class InterfaceConnectivity : public QObject, public Connectivity {
 public:
  explicit InterfaceConnectivity(QObject* parent = nullptr);
  bool isOnline() override;
  void onChange(std::function<void()> callback) override;

 private:
  QTimer timer_;
  bool lastOnline_ = false;
  std::vector<std::function<void()>> callbacks_;
};

}  // namespace quorvel

// The round profile photo with its camera badge.
#pragma once

#include <QByteArray>
#include <QPushButton>

namespace quorvel {

class ProfilePhoto : public QPushButton {
  Q_OBJECT

 public:
  explicit ProfilePhoto(int diameter, QWidget* parent = nullptr);
  // Shows `image` (file bytes), or the default picture when it is empty or unreadable.
  void setImage(const QByteArray& image);
  bool showsDefault() const { return _default; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _diameter;
  QPixmap _picture;
  bool _default = true;
};

}  // namespace quorvel

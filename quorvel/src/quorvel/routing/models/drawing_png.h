// The drive drawing as the report keeps it: PNG bytes. Header-only, since the core library
// builds without the GUI module; the design road's widgets and its tests include it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace quorvel {

// The PNG bytes of `drawing`; empty for a null image.
inline QByteArray drawingPng(const QImage& drawing) {
  QByteArray png;
  if (drawing.isNull()) return png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  drawing.save(&buffer, "PNG");
  return png;
}

}  // namespace quorvel

// A stand-in application module: shows that the application is starting. The application
// shell replaces it.

#include <QLabel>
#include <QVBoxLayout>

#include "vantro/app_context.h"

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  QWidget* root = context->rootWidget();
  auto* layout = new QVBoxLayout(root);
  auto* label = new QLabel("quorvel is starting...", root);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
}

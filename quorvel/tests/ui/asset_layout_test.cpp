// The module's assets as the build lays them out beside it: every picture the screens and
// reports name, and the fonts with their licences.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QSvgRenderer>

namespace quorvel {
namespace {

const QString kAssets = QStringLiteral(QV_TEST_ASSET_DIR);

TEST(AssetLayoutTest, EveryNamedPictureIsThereAndLoads) {
  const char* pictures[] = {
      "ardenix_container_logo.png",
      "ardenix_logo_black.png",
      "ardenix_text.svg",
      "belt_icon_image.png",
      "belt_length_icon.svg",
      "belt_life_image.png",
      "belt_tensioning_image.png",
      "belt_type_image.png",
      "circle.svg",
      "dashboard_image.png",
      "drive_specs_image.png",
      "eco_image.png",
      "energy_savings_image.png",
      "folder_search.svg",
      "google_icon.png",
      "laser_alignment_image.png",
      "line_image.png",
      "load_icon.svg",
      "login_image.png",
      "max_cc_icon.svg",
      "min_cc_icon.svg",
      "monitor_image.png",
      "optimized_result_image.png",
      "part_numbers_image.png",
      "pellvane_frequency_image.png",
      "pen_deflection_image.png",
      "power_image.png",
      "profile.png",
      "quorvane_black_text_logo.png",
      "quorvane_company_image.png",
      "quorvane_company_logo_pdf.png",
      "radio_button_image.png",
      "spanner_image.png",
      "success_image.png",
      "tensioning_image.png",
      "upgrade_image.png",
      "warning_icon.svg",
      "water_droplet_icon.svg",
  };
  for (const char* name : pictures) {
    const QString path = kAssets + "/images/" + QString::fromLatin1(name);
    if (path.endsWith(".svg")) {
      QSvgRenderer renderer(path);
      EXPECT_TRUE(renderer.isValid()) << name;
    } else {
      const QImage image(path);
      EXPECT_FALSE(image.isNull()) << name;
    }
  }
}

TEST(AssetLayoutTest, FontsShipWithTheirLicences) {
  for (const char* name :
       {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-LICENSE.txt", "NunitoSans-Regular.ttf",
        "NunitoSans-Medium.ttf", "NunitoSans-SemiBold.ttf", "NunitoSans-Bold.ttf",
        "NunitoSans-OFL.txt"}) {
    const QFileInfo file(kAssets + "/fonts/" + QString::fromLatin1(name));
    EXPECT_TRUE(file.isFile() && file.size() > 0) << name;
  }
}

}  // namespace
}  // namespace quorvel

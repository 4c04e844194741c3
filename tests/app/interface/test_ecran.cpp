// Windows on the screens of small laptops: the size a window may take, where
// it goes to lie wholly inside the room its screen leaves, panels excluded.

#include "interface/ecran.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

// 1280 × 720 with a 32-pixel panel on top; 1366 × 768 with one at the bottom.
const QRect PETIT(0, 32, 1280, 688);
const QRect COURANT(0, 0, 1366, 736);

TEST(Ecran, TailleDansLaPlaceDuBureau) {
  struct Cas {
    const char* quoi;
    QSize voulue;
    QRect disponible;
    QSize minimum;
    QSize attendue;
  };
  const Cas cas[] = {
      {"main window with results, small screen", {720, 820}, PETIT, {}, {720, 688 - 39}},
      {"main window with results, common screen", {720, 820}, COURANT, {}, {720, 736 - 39}},
      {"detail window", {620, 720}, PETIT, {}, {620, 649}},
      {"a small window keeps its size", {480, 320}, PETIT, {}, {480, 320}},
      {"too wide", {1600, 400}, PETIT, {}, {1278, 400}},
      {"a layout that cannot shrink further wins", {620, 900}, PETIT, {300, 700}, {620, 700}},
      {"no screen known", {720, 820}, QRect(), {}, {720, 820}},
  };
  for (const Cas& c : cas) EXPECT_EQ(taille_dans(c.voulue, c.disponible, CADRE_PROBABLE, c.minimum), c.attendue) << c.quoi;
}

TEST(Ecran, PositionDansLaPlaceDuBureau) {
  struct Cas {
    const char* quoi;
    QRect cadre;
    QRect disponible;
    QPoint attendue;
  };
  const Cas cas[] = {
      {"under the top panel", {0, 20, 722, 688}, PETIT, {0, 32}},
      {"past the bottom right corner", {900, 500, 620, 300}, PETIT, {660, 420}},
      {"already inside", {100, 100, 400, 300}, COURANT, {100, 100}},
      {"above and left of the screen", {-50, -80, 400, 300}, COURANT, {0, 0}},
      {"larger than the screen: its title bar in view", {300, 300, 2000, 1000}, PETIT, {0, 32}},
  };
  for (const Cas& c : cas) EXPECT_EQ(position_dans(c.cadre, c.disponible), c.attendue) << c.quoi;
}

// A window sized by the helper and shown where it would overflow comes back
// inside the screen (the offscreen screen, 800 × 600), room kept for its title bar.
TEST(Ecran, UneFenetreMontreeRevientDansLEcran) {
  QDialog fenetre;
  ajuster_a_l_ecran(&fenetre, {620, 720});
  const QRect ecran = place_disponible(&fenetre);
  ASSERT_TRUE(ecran.isValid());
  EXPECT_LE(fenetre.height() + CADRE_PROBABLE.top() + CADRE_PROBABLE.bottom(), ecran.height());
  fenetre.move(ecran.right() - 100, ecran.bottom() - 100);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  EXPECT_TRUE(ecran.contains(fenetre.frameGeometry()))
      << fenetre.frameGeometry().y() << "+" << fenetre.frameGeometry().height() << " " << ecran.height();
}

}  // namespace
}  // namespace sorvane

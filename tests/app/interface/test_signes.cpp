// The signs that open some labels: left to the fonts only where they can be
// trusted with them, drawn otherwise, and the label's words the same both ways.

#include "environnement_interface.h"
#include "interface/signes.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace sorvane {
namespace {

TEST(Signes, LaPoliceSeulementOuElleLesATous) {
  struct Cas {
    const char* nom;
    bool windows;
    QStringList familles;
    bool par_la_police;
  } cas[] = {
      {"Linux avec Noto Color Emoji", false, {"DejaVu Sans", "Noto Color Emoji"}, true},
      {"Linux avec Twemoji", false, {"twemoji"}, true},
      {"Linux sans police emoji", false, {"DejaVu Sans", "Liberation Sans"}, false},
      // Qt's Windows font engine misreads a fallback font without outlines:
      // never trusted there, whatever is installed.
      {"Windows avec Segoe UI Emoji", true, {"Segoe UI", "Segoe UI Emoji"}, false},
      {"Windows 7", true, {"Segoe UI", "Segoe UI Symbol"}, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(signes_par_la_police(c.windows, c.familles), c.par_la_police) << c.nom;
}

TEST(Signes, UneImageATailleFixeOuLeCaractere) {
  for (const bool police : {true, false}) {
    SCOPED_TRACE(police);
    auto* libelle = new QLabel;
    std::unique_ptr<QWidget> place(signer(libelle, Signe::dossier, "Vacances 2019", Signe::attention, police));
    if (police) {
      EXPECT_EQ(place.get(), libelle);
      EXPECT_EQ(libelle->text(), "📁  Vacances 2019  ⚠️");
      continue;
    }
    // The words alone in the label, the two signs as pictures no taller than
    // a line of its text: nothing a font says about a glyph sizes the row.
    EXPECT_EQ(libelle->text(), "Vacances 2019");
    const auto images = place->findChildren<QLabel*>();
    ASSERT_EQ(images.size(), 3);
    int avec_image = 0;
    for (QLabel* image : images) {
      if (image == libelle) continue;
      ASSERT_FALSE(image->pixmap().isNull());
      EXPECT_EQ(image->maximumHeight(), QFontMetrics(libelle->font()).height());
      ++avec_image;
    }
    EXPECT_EQ(avec_image, 2);
  }
}

TEST(Signes, LeBoutonPorteLImageEnIcone) {
  QPushButton bouton;
  signer(&bouton, Signe::loupe, "Analyser mon ordinateur", false);
  EXPECT_EQ(bouton.text(), "Analyser mon ordinateur");
  EXPECT_FALSE(bouton.icon().isNull());
  signer(&bouton, Signe::loupe, "Analyser mon ordinateur", true);
  EXPECT_EQ(bouton.text(), "🔍  Analyser mon ordinateur");
  EXPECT_TRUE(bouton.icon().isNull());
}

TEST(Signes, ChaqueSigneEstDessine) {
  for (const Signe signe : {Signe::loupe, Signe::repere, Signe::dossier, Signe::document, Signe::attention}) {
    const QImage image = image_signe(signe, 16, 2.0).toImage();
    EXPECT_EQ(image.size(), QSize(32, 32));
    int opaques = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaques += qAlpha(image.pixel(x, y)) > 128;
    // A picture, not an empty square: between a tenth and nine tenths covered.
    EXPECT_GT(opaques, 32 * 32 / 10) << static_cast<int>(signe);
    EXPECT_LT(opaques, 32 * 32 * 9 / 10) << static_cast<int>(signe);
  }
}

}  // namespace
}  // namespace sorvane

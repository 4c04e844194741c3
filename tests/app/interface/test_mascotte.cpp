#include "interface/mascotte.h"
#include "interface/theme.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

// The box of the pixels where the opaque blue logo was drawn.
QRect cadre_du_logo(const QImage& image) {
  QRect cadre;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 200 && c.blue() > 200 && c.red() < 60) cadre |= QRect(x, y, 1, 1);
    }
  return cadre;
}

TEST(Mascotte, TailleEnPixelsPhysiquesEtLogoCentre) {
  QImage logo(256, 256, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 255));
  const struct {
    qreal ratio;
    int cote;
    int logo;
  } cas[] = {{1.0, 100, 86}, {1.25, 125, 108}, {1.5, 150, 129}};
  for (const auto& [ratio, cote, cote_logo] : cas) {
    const QImage image = dessiner_mascotte("serein", 100, ratio, logo);
    EXPECT_EQ(image.size(), QSize(cote, cote)) << ratio;
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), ratio);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(100, 100));
    const QRect cadre = cadre_du_logo(image);
    // The outline's antialiasing may nibble one pixel at the edge.
    EXPECT_NEAR(cadre.width(), cote_logo, 1) << ratio;
    EXPECT_NEAR(cadre.center().x() + 0.5, cote / 2.0, 1.0) << ratio;
  }
}

TEST(Mascotte, HaloSeulSansLogo) {
  const QImage image = dessiner_mascotte("probleme", 100, 1.0, QImage());
  const QColor centre = image.pixelColor(50, 50);
  EXPECT_NEAR(centre.alpha(), 70, 3);
  EXPECT_EQ(centre.rgb() & 0xffffff, QColor(theme::ROUGE).rgb() & 0xffffff);
  // The corner lies beyond the radius of 56: nothing drawn there.
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_GT(image.pixelColor(50, 3).alpha(), 0);
}

// The icon's directory as the real file gives it, and the ways a file can
// fail to be one.
TEST(Mascotte, LeRepertoireDUneIcone) {
  QFile fichier(SORVANE_IMAGES "/icone.ico");
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray octets = fichier.readAll();
  const QList<ImageIco> images = images_ico(octets);
  ASSERT_EQ(images.size(), 7);
  const int cotes[] = {16, 24, 32, 48, 64, 128, 256};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(images[i].taille, QSize(cotes[i], cotes[i])) << i;
    EXPECT_GT(images[i].longueur, 0u) << i;
    EXPECT_LE(qint64{images[i].debut} + images[i].longueur, octets.size()) << i;
  }
  QByteArray curseur = octets;
  curseur[2] = 2;
  const struct {
    const char* nom;
    QByteArray entete;
  } fautifs[] = {
      {"empty", {}},
      {"header cut short", octets.left(5)},
      {"directory cut short", octets.left(6 + 16 * 6 + 8)},
      {"a cursor file", curseur},
      {"a PNG", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  for (const auto& [nom, entete] : fautifs) EXPECT_TRUE(images_ico(entete).isEmpty()) << nom;
}

// Each size decoded when asked is the one Qt's own icon reader gives.
TEST(Mascotte, LIconeDonneChaqueTailleCommeLeLecteurDeQt) {
  const QString chemin = SORVANE_IMAGES "/icone.ico";
  const QIcon icone = icone_depuis_ico(chemin);
  const QIcon reference(chemin);
  ASSERT_FALSE(icone.isNull());
  EXPECT_EQ(icone.availableSizes(), reference.availableSizes());
  for (const int cote : {16, 20, 32, 100, 256, 512}) {
    SCOPED_TRACE(cote);
    const QImage lue = icone.pixmap(QSize(cote, cote)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage attendue = reference.pixmap(QSize(cote, cote)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(lue.size(), attendue.size());
    EXPECT_EQ(lue, attendue);
    EXPECT_EQ(icone.actualSize(QSize(cote, cote)), reference.actualSize(QSize(cote, cote)));
  }
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QFile texte(dossier.filePath("icone.ico"));
  ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
  texte.write("pas une icone");
  texte.close();
  EXPECT_TRUE(icone_depuis_ico(texte.fileName()).isNull());
  EXPECT_TRUE(icone_depuis_ico(dossier.filePath("absente.ico")).isNull());
}

TEST(Mascotte, EtatsEtCouleurs) {
  EXPECT_EQ(couleur_halo("inconnu"), couleur_halo("repos"));
  EXPECT_EQ(couleur_halo("repos"), QColor(theme::TEXTE_DISCRET));
  EXPECT_EQ(couleur_halo("analyse"), QColor(theme::ACCENT));
  EXPECT_EQ(etat_mascotte(0, 0), "serein");
  EXPECT_EQ(etat_mascotte(1, 5), "probleme");
  EXPECT_EQ(etat_mascotte(0, 2), "vigilance");
}

}  // namespace
}  // namespace sorvane

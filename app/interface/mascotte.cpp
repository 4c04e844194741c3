#include "interface/mascotte.h"

#include "bridge/stockage.h"
#include "interface/theme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>

#include <cmath>
#include <optional>
#include <tuple>

namespace sorvane {

QColor couleur_halo(const QString& etat) {
  if (etat == u"analyse") return QColor(theme::ACCENT);
  if (etat == u"serein") return QColor(theme::VERT);
  if (etat == u"vigilance") return QColor(theme::ORANGE);
  if (etat == u"probleme") return QColor(theme::ROUGE);
  return QColor(theme::TEXTE_DISCRET);
}

QString etat_mascotte(int nb_problemes, int nb_vigilances) {
  if (nb_problemes > 0) return QStringLiteral("probleme");
  if (nb_vigilances > 0) return QStringLiteral("vigilance");
  return QStringLiteral("serein");
}

int cote_physique(qreal cote) { return static_cast<int>(std::nearbyint(cote)); }

const QImage& image_mascotte() {
  static const QImage logo(QDir(dossier_application()).filePath(QStringLiteral("icone.png")));
  return logo;
}

const QIcon& icone_application() {
  static const QIcon icone = [] {
    const QString chemin = QDir(dossier_application()).filePath(QStringLiteral("icone.ico"));
    return QFile::exists(chemin) ? QIcon(chemin) : QIcon();
  }();
  return icone;
}

QImage dessiner_mascotte(const QString& etat, int taille, qreal ratio, const QImage& logo) {
  const int s = cote_physique(taille * ratio);
  QImage image(s, s, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter peintre(&image);
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setRenderHint(QPainter::SmoothPixmapTransform);

  const QPointF centre(s / 2.0, s / 2.0);
  const qreal rayon = 0.56 * s;
  QColor plein = couleur_halo(etat);
  QColor eteint = plein;
  plein.setAlpha(70);
  eteint.setAlpha(0);
  QRadialGradient degrade(centre, rayon);
  degrade.setColorAt(0, plein);
  degrade.setColorAt(1, eteint);
  peintre.setPen(Qt::NoPen);
  peintre.setBrush(degrade);
  peintre.drawEllipse(centre, rayon, rayon);

  if (!logo.isNull()) {
    const int cote = cote_physique(0.86 * s);
    const QImage reduit = logo.scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QRectF cadre((s - reduit.width()) / 2.0, (s - reduit.height()) / 2.0, reduit.width(), reduit.height());
    peintre.drawImage(cadre.topLeft(), reduit);
    QPen contour(QColor(255, 255, 255, 40));
    contour.setWidthF(1.2);
    peintre.setPen(contour);
    peintre.setBrush(Qt::NoBrush);
    const qreal arrondi = 0.22 * reduit.width();
    peintre.drawRoundedRect(cadre, arrondi, arrondi);
  }
  peintre.end();
  image.setDevicePixelRatio(ratio);
  return image;
}

QPixmap pixmap(const QString& etat, int taille) {
  const QScreen* ecran = QGuiApplication::primaryScreen();
  const qreal ratio = ecran ? ecran->devicePixelRatio() : 1.0;
  // The window asks for the same one twice while it builds (its block, then
  // its texts): the last one drawn is kept. An image, not a pixmap, which
  // could not outlive the application object.
  static std::optional<std::tuple<QString, int, qreal, QImage>> derniere;
  if (!derniere || std::get<0>(*derniere) != etat || std::get<1>(*derniere) != taille ||
      std::get<2>(*derniere) != ratio)
    derniere.emplace(etat, taille, ratio, dessiner_mascotte(etat, taille, ratio, image_mascotte()));
  return QPixmap::fromImage(std::get<3>(*derniere));
}

}  // namespace sorvane

#include "interface/mascotte.h"

#include "bridge/stockage.h"
#include "interface/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace sorvane {

namespace {
constexpr int ALPHA_HALO = 70;
// icone.png is a square of 256 pixels or so: anything this big is not it.
constexpr qint64 TAILLE_MAX_LOGO = 8 * 1024 * 1024;
}  // namespace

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

namespace {

// PNG said outright and nothing else tried: left to guess, Qt loads every
// image plugin it has (JPEG, GIF...) to ask each whether it reads the bytes.
QImage _lire_png(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  if (!tampon.open(QIODevice::ReadOnly)) return {};
  QImageReader lecteur(&tampon, "png");
  lecteur.setAutoDetectImageFormat(false);
  return lecteur.read();
}

}  // namespace

QImage image_mascotte() {
  // The file's bytes are what is kept, a few tens of kilobytes: the decoded
  // logo would hold a quarter of a megabyte for the rest of the run, to be
  // drawn only when the verdict changes. The window being built asks twice
  // (the mascot, the footer's mark): one decoding serves both, kept until the
  // event loop turns.
  static std::optional<QByteArray> octets;
  static QImage recente;
  if (!recente.isNull()) return recente;
  QImage image;
  if (!octets) {
    octets.emplace();
    QFile fichier(QDir(dossier_application()).filePath(QStringLiteral("icone.png")));
    if (fichier.open(QIODevice::ReadOnly)) {
      QByteArray lus = fichier.read(TAILLE_MAX_LOGO + 1);
      if (lus.size() <= TAILLE_MAX_LOGO) image = _lire_png(lus);
      if (!image.isNull()) *octets = std::move(lus);
    }
  } else if (!octets->isEmpty()) {
    image = _lire_png(*octets);
  }
  if (!image.isNull() && QCoreApplication::instance()) {
    recente = image;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { recente = QImage(); });
  }
  return image;
}

namespace {

// The window icon's sizes, read from the file's directory, each decoded only
// when a window asks for it. Decoded once and kept, the seven sizes would
// hold half a megabyte while the window managers have long taken their copy.
class IconeFichierIco : public QIconEngine {
 public:
  IconeFichierIco(QString chemin, QList<ImageIco> images) : chemin_(std::move(chemin)), images_(std::move(images)) {}

  QPixmap pixmap(const QSize& taille, QIcon::Mode mode, QIcon::State) override {
    const int indice = _indice_pour(taille);
    if (indice < 0) return {};
    QImage image = _lire(indice);
    if (image.isNull()) return {};
    if (image.width() > taille.width() || image.height() > taille.height())
      image = image.scaled(taille, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap resultat = QPixmap::fromImage(std::move(image));
    if (mode != QIcon::Normal && QApplication::style()) {
      QStyleOption option;
      option.palette = QApplication::palette();
      resultat = QApplication::style()->generatedIconPixmap(mode, resultat, &option);
    }
    return resultat;
  }

  void paint(QPainter* peintre, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = peintre->device() ? peintre->device()->devicePixelRatioF() : 1.0;
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    if (image.isNull()) return;
    image.setDevicePixelRatio(ratio);
    const QSizeF logique = image.deviceIndependentSize();
    const QPointF coin(rect.x() + (rect.width() - logique.width()) / 2.0,
                       rect.y() + (rect.height() - logique.height()) / 2.0);
    peintre->drawPixmap(coin, image);
  }

  QSize actualSize(const QSize& taille, QIcon::Mode, QIcon::State) override {
    const int indice = _indice_pour(taille);
    if (indice < 0) return {};
    const QSize trouvee = images_[indice].taille;
    return trouvee.width() > taille.width() || trouvee.height() > taille.height()
               ? trouvee.scaled(taille, Qt::KeepAspectRatio)
               : trouvee;
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> tailles;
    for (const ImageIco& image : images_) tailles.push_back(image.taille);
    return tailles;
  }
  QIconEngine* clone() const override { return new IconeFichierIco(chemin_, images_); }
  QString key() const override { return QStringLiteral("IconeFichierIco"); }

 private:
  // The smallest size that covers the one asked, else the largest there is.
  int _indice_pour(const QSize& taille) const {
    const auto couvre = [&](const QSize& t) { return t.width() >= taille.width() && t.height() >= taille.height(); };
    const auto aire = [](const QSize& t) { return t.width() * t.height(); };
    int choisie = -1;
    for (int i = 0; i < images_.size(); ++i) {
      const QSize& t = images_[i].taille;
      if (choisie < 0) {
        choisie = i;
        continue;
      }
      const QSize& c = images_[choisie].taille;
      if (couvre(t) ? (!couvre(c) || aire(t) < aire(c)) : (!couvre(c) && aire(t) > aire(c))) choisie = i;
    }
    return choisie;
  }

  // A size stored as PNG, as the icon tools write them, is read as PNG; one
  // stored as a bitmap is left to Qt's icon plugin.
  QImage _lire(int indice) const {
    const ImageIco& entree = images_[indice];
    QFile fichier(chemin_);
    if (!fichier.open(QIODevice::ReadOnly) || !fichier.seek(entree.debut)) return {};
    const QByteArray octets = fichier.read(std::min<qint64>(entree.longueur, TAILLE_MAX_LOGO));
    if (octets.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"))) return _lire_png(octets);
    QImageReader lecteur(chemin_, "ico");
    lecteur.setAutoDetectImageFormat(false);
    if (!lecteur.jumpToImage(indice)) return {};
    return lecteur.read();
  }

  QString chemin_;
  QList<ImageIco> images_;
};

}  // namespace

QList<ImageIco> images_ico(const QByteArray& entete) {
  // ICONDIR: reserved 0, type 1, count; then one 16-byte entry per image: its
  // width and height (0 standing for 256), then at 8 its length and at 12 its
  // place in the file, both little-endian.
  const auto octet = [&](qsizetype i) { return static_cast<unsigned char>(entete[i]); };
  const auto mot = [&](qsizetype i) {
    return static_cast<quint32>(octet(i)) | (static_cast<quint32>(octet(i + 1)) << 8) |
           (static_cast<quint32>(octet(i + 2)) << 16) | (static_cast<quint32>(octet(i + 3)) << 24);
  };
  if (entete.size() < 6 || octet(0) != 0 || octet(1) != 0 || octet(2) != 1 || octet(3) != 0) return {};
  const int nombre = octet(4) | (octet(5) << 8);
  QList<ImageIco> images;
  for (int i = 0; i < nombre; ++i) {
    const qsizetype debut = 6 + 16 * static_cast<qsizetype>(i);
    if (debut + 16 > entete.size()) return {};
    const int largeur = octet(debut) == 0 ? 256 : octet(debut);
    const int hauteur = octet(debut + 1) == 0 ? 256 : octet(debut + 1);
    images.push_back({QSize(largeur, hauteur), mot(debut + 12), mot(debut + 8)});
  }
  return images;
}

QIcon icone_depuis_ico(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return QIcon();
  // 6 bytes of header and at most 255 entries of 16 bytes: enough for any
  // icon file's directory.
  QList<ImageIco> images = images_ico(fichier.read(6 + 16 * 255));
  if (images.isEmpty()) return QIcon();
  return QIcon(new IconeFichierIco(chemin, std::move(images)));
}

const QIcon& icone_application() {
  static const QIcon icone = icone_depuis_ico(QDir(dossier_application()).filePath(QStringLiteral("icone.ico")));
  return icone;
}

QImage dessiner_mascotte(const QString& etat, int taille, qreal ratio, const QImage& logo) {
  const int s = cote_physique(taille * ratio);
  QImage image(s, s, QImage::Format_ARGB32);
  image.fill(Qt::transparent);

  // The halo, a fade from the state's colour at 70 out of 255 at the centre
  // to nothing at 0.56 of the side, worked out pixel by pixel: a painter's
  // gradient this many lines high is split over a pool of threads that Qt
  // starts for it and keeps for half a minute.
  const qreal centre = s / 2.0;
  const qreal rayon = 0.56 * s;
  const QRgb couleur = couleur_halo(etat).rgb() & RGB_MASK;
  for (int y = 0; y < s; ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    const qreal dy = y + 0.5 - centre;
    for (int x = 0; x < s; ++x) {
      const qreal dx = x + 0.5 - centre;
      const qreal part = std::sqrt(dx * dx + dy * dy) / rayon;
      if (part >= 1.0) continue;
      const int alpha = static_cast<int>(std::lround(ALPHA_HALO * (1.0 - part)));
      if (alpha > 0) ligne[x] = couleur | (static_cast<QRgb>(alpha) << 24);
    }
  }

  if (!logo.isNull()) {
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setRenderHint(QPainter::SmoothPixmapTransform);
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

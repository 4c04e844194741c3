#include "interface/signes.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace sorvane {

namespace {

const QString ESPACE_SIGNE = QStringLiteral("  ");

QLabel* _image_signe(Signe signe, const QWidget* voisin) {
  const int cote = QFontMetrics(voisin->font()).height();
  auto* image = new QLabel;
  image->setPixmap(image_signe(signe, cote, voisin->devicePixelRatioF()));
  image->setFixedSize(cote, cote);
  image->setStyleSheet(QStringLiteral("background: transparent;"));
  // The label beside it says everything a screen reader needs.
  image->setAccessibleName(QString());
  return image;
}

}  // namespace

QString caractere_signe(Signe signe) {
  switch (signe) {
    case Signe::loupe: return QStringLiteral("🔍");
    case Signe::repere: return QStringLiteral("📍");
    case Signe::dossier: return QStringLiteral("📁");
    case Signe::document: return QStringLiteral("📄");
    case Signe::attention: return QStringLiteral("⚠️");
  }
  return {};
}

bool signes_par_la_police(bool pour_windows, const QStringList& familles) {
  if (pour_windows) return false;
  return std::any_of(familles.begin(), familles.end(),
                     [](const QString& f) { return f.contains(QStringLiteral("emoji"), Qt::CaseInsensitive); });
}

bool signes_par_la_police() {
#ifdef Q_OS_WIN
  static const bool oui = signes_par_la_police(true, {});
#else
  static const bool oui = signes_par_la_police(false, QFontDatabase::families());
#endif
  return oui;
}

QPixmap image_signe(Signe signe, int cote, qreal rapport_pixels) {
  cote = std::max(cote, 8);
  QPixmap image(QSize(cote, cote) * rapport_pixels);
  image.setDevicePixelRatio(rapport_pixels);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal c = cote;
  switch (signe) {
    case Signe::loupe: {
      QPen trait(QColor(0xF1, 0xF0, 0xF5), c * 0.13, Qt::SolidLine, Qt::RoundCap);
      p.setPen(trait);
      p.setBrush(QColor(255, 255, 255, 40));
      p.drawEllipse(QRectF(c * 0.12, c * 0.12, c * 0.52, c * 0.52));
      trait.setWidthF(c * 0.17);
      p.setPen(trait);
      p.drawLine(QPointF(c * 0.58, c * 0.58), QPointF(c * 0.86, c * 0.86));
      break;
    }
    case Signe::repere: {
      QPainterPath goutte;
      goutte.moveTo(c * 0.5, c * 0.94);
      goutte.cubicTo(c * 0.2, c * 0.6, c * 0.16, c * 0.46, c * 0.16, c * 0.38);
      goutte.arcTo(QRectF(c * 0.16, c * 0.04, c * 0.68, c * 0.68), 180, -180);
      goutte.cubicTo(c * 0.84, c * 0.46, c * 0.8, c * 0.6, c * 0.5, c * 0.94);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF8, 0x71, 0x71));
      p.drawPath(goutte);
      p.setBrush(QColor(0x4A, 0x12, 0x1F));
      p.drawEllipse(QPointF(c * 0.5, c * 0.38), c * 0.12, c * 0.12);
      break;
    }
    case Signe::dossier: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xD9, 0x9A, 0x1E));
      p.drawRoundedRect(QRectF(c * 0.06, c * 0.2, c * 0.4, c * 0.2), c * 0.06, c * 0.06);
      p.drawRoundedRect(QRectF(c * 0.06, c * 0.28, c * 0.88, c * 0.56), c * 0.08, c * 0.08);
      p.setBrush(QColor(0xFB, 0xBF, 0x24));
      p.drawRoundedRect(QRectF(c * 0.06, c * 0.38, c * 0.88, c * 0.46), c * 0.08, c * 0.08);
      break;
    }
    case Signe::document: {
      QPainterPath page;
      page.moveTo(c * 0.2, c * 0.06);
      page.lineTo(c * 0.6, c * 0.06);
      page.lineTo(c * 0.8, c * 0.26);
      page.lineTo(c * 0.8, c * 0.94);
      page.lineTo(c * 0.2, c * 0.94);
      page.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF1, 0xF0, 0xF5));
      p.drawPath(page);
      p.setBrush(QColor(0xA8, 0xAC, 0xBD));
      p.drawPolygon(QPolygonF({QPointF(c * 0.6, c * 0.06), QPointF(c * 0.6, c * 0.26), QPointF(c * 0.8, c * 0.26)}));
      p.setPen(QPen(QColor(0x94, 0xA3, 0xB8), c * 0.06));
      for (const qreal y : {0.46, 0.6, 0.74}) p.drawLine(QPointF(c * 0.3, c * y), QPointF(c * 0.7, c * y));
      break;
    }
    case Signe::attention: {
      QPainterPath triangle;
      triangle.moveTo(c * 0.5, c * 0.08);
      triangle.lineTo(c * 0.95, c * 0.9);
      triangle.lineTo(c * 0.05, c * 0.9);
      triangle.closeSubpath();
      p.setPen(QPen(QColor(0xFB, 0xBF, 0x24), c * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(0xFB, 0xBF, 0x24));
      p.drawPath(triangle);
      p.setPen(QPen(QColor(0x0F, 0x11, 0x17), c * 0.11, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(c * 0.5, c * 0.36), QPointF(c * 0.5, c * 0.62));
      p.drawPoint(QPointF(c * 0.5, c * 0.76));
      break;
    }
  }
  return image;
}

QWidget* signer(QLabel* libelle, Signe avant, const QString& contenu, std::optional<Signe> apres, bool par_la_police) {
  if (par_la_police) {
    QString texte_signe = caractere_signe(avant) + ESPACE_SIGNE + contenu;
    if (apres) texte_signe += ESPACE_SIGNE + caractere_signe(*apres);
    libelle->setText(texte_signe);
    return libelle;
  }
  libelle->setText(contenu);
  auto* rangee = new QWidget;
  rangee->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* disposition = new QHBoxLayout(rangee);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->setSpacing(6);
  disposition->addWidget(_image_signe(avant, libelle), 0, Qt::AlignTop);
  disposition->addWidget(libelle, apres ? 0 : 1);
  if (apres) {
    disposition->addWidget(_image_signe(*apres, libelle), 0, Qt::AlignTop);
    disposition->addStretch(1);
  }
  return rangee;
}

void signer(QPushButton* bouton, Signe avant, const QString& contenu, bool par_la_police) {
  if (par_la_police) {
    bouton->setIcon(QIcon());
    bouton->setText(caractere_signe(avant) + ESPACE_SIGNE + contenu);
    return;
  }
  // The picture keeps the two spaces the text would have put between the sign
  // and the words: the style's own gap beside an icon is narrower.
  const QFontMetrics mesure(bouton->font());
  const int cote = mesure.height();
  const qreal rapport = bouton->devicePixelRatioF();
  const QSize taille(cote + mesure.horizontalAdvance(ESPACE_SIGNE), cote);
  QPixmap image(taille * rapport);
  image.setDevicePixelRatio(rapport);
  image.fill(Qt::transparent);
  QPainter(&image).drawPixmap(0, 0, image_signe(avant, cote, rapport));
  bouton->setIcon(QIcon(image));
  bouton->setIconSize(taille);
  bouton->setText(contenu);
}

}  // namespace sorvane

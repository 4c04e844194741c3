#include "interface/case_a_cocher.h"

#include "interface/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace sorvane {

namespace {

constexpr int COTE = 28;     // the widget, focus ring included
constexpr qreal BOITE = 20;  // the box itself
constexpr int ECART_TEXTE = 8;  // between the widget's box and its text, when it has one

}  // namespace

CaseACocher::CaseACocher(QWidget* parent) : QCheckBox(parent) {
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the pointer enters or leaves, which the hover outline depends on.
  setAttribute(Qt::WA_Hover);
}

QSize CaseACocher::sizeHint() const {
  if (text().isEmpty()) return {COTE, COTE};
  const QFontMetrics mesure(font());
  return {COTE + ECART_TEXTE + mesure.horizontalAdvance(text()) + 4, std::max(COTE, mesure.height() + 4)};
}

QSize CaseACocher::minimumSizeHint() const {
  // A long name is cut short rather than pushing the row wider than its window.
  if (text().isEmpty()) return sizeHint();
  return {COTE + ECART_TEXTE + QFontMetrics(font()).averageCharWidth() * 8, sizeHint().height()};
}

// The whole widget takes the click, margin included, as the style's own hit area knows nothing of
// the box painted here.
bool CaseACocher::hitButton(const QPoint& position) const { return rect().contains(position); }

void CaseACocher::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) peintre.setOpacity(0.45);
  // Alone the box is centred; with a text it stands at the left, the text
  // after it in the label colour.
  const qreal gauche = text().isEmpty() ? (width() - BOITE) / 2 : (COTE - BOITE) / 2;
  const QRectF boite(QPointF(gauche, (height() - BOITE) / 2), QSizeF(BOITE, BOITE));
  if (!text().isEmpty()) {
    peintre.setPen(palette().color(QPalette::WindowText));
    peintre.setFont(font());
    peintre.drawText(QRectF(COTE + ECART_TEXTE, 0, width() - COTE - ECART_TEXTE, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width() - COTE - ECART_TEXTE));
  }

  if (hasFocus()) {
    peintre.setPen(QPen(QColor(theme::ACCENT), 2));
    peintre.setBrush(Qt::NoBrush);
    peintre.drawRoundedRect(boite.adjusted(-3, -3, 3, 3), 8, 8);
  }
  if (!isChecked()) {
    const bool survol = isEnabled() && underMouse();
    peintre.setPen(QPen(QColor(survol ? theme::ACCENT : theme::TEXTE_DISCRET), 1.6));
    peintre.setBrush(QColor(theme::CARTE));
    peintre.drawRoundedRect(boite.adjusted(0.8, 0.8, -0.8, -0.8), 6, 6);
    return;
  }
  peintre.setPen(Qt::NoPen);
  peintre.setBrush(QColor(theme::ACCENT_BOUTON));
  peintre.drawRoundedRect(boite, 6, 6);
  QPainterPath coche;
  coche.moveTo(boite.left() + BOITE * 0.26, boite.top() + BOITE * 0.52);
  coche.lineTo(boite.left() + BOITE * 0.43, boite.top() + BOITE * 0.69);
  coche.lineTo(boite.left() + BOITE * 0.75, boite.top() + BOITE * 0.33);
  peintre.setPen(QPen(QColor(theme::BLANC), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  peintre.setBrush(Qt::NoBrush);
  peintre.drawPath(coche);
}

void sur_changement(QAbstractButton* controle, QObject* contexte, std::function<void(bool)> geste) {
  QObject::connect(controle, &QAbstractButton::toggled, contexte, std::move(geste));
}

void remettre(QAbstractButton* controle, bool cochee) {
  // The accessible state change goes out all the same: Qt sends it itself,
  // not through the blocked signal.
  const QSignalBlocker bloqueur(controle);
  // Every listener to the control's signals misses this change, not only those linked by
  // sur_changement.
  controle->setChecked(cochee);
}

}  // namespace sorvane

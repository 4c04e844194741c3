#include "interface/bloc_verdict.h"

#include "bridge/i18n.h"
#include "interface/accessibilite.h"
#include "interface/interface.h"
#include "interface/mascotte.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {
constexpr int COTE_MASCOTTE = 100;
constexpr int LARGEUR_COIN = 150;
// Ten moves a second: smooth to the eye, nothing for a slow computer.
constexpr int INTERVALLE_ATTENTE_MS = 100;
}

BlocVerdict::BlocVerdict(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("verdict"));
  // The keys come here after a result, never by Tab or a click: a ring says
  // so, its room kept while it is not drawn.
  setStyleSheet(theme::carte(objectName(), 22) +
                QStringLiteral("#verdict { border: 2px solid transparent; }") + theme::focus_cadre(objectName()));
  definir_role(this, QAccessible::Grouping);
  ombrer(this, 34, 8, 22);
  // The findings area below gives way when the window is short, never the
  // verdict.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(24, 12, 24, 12);
  rangee->setSpacing(20);

  image_ = new QLabel;
  image_->setFixedSize(120, 120);
  image_->setAlignment(Qt::AlignCenter);
  image_->setStyleSheet(QStringLiteral("background: transparent;"));
  definir_role(image_, QAccessible::Graphic);
  rangee->addWidget(image_);

  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(6);
  // Stretches rather than a layout alignment, which would lose the wrapped
  // sentence's height for its width.
  colonne->addStretch();
  phrase_ = texte({}, theme::T_VERDICT, theme::TEXTE, true);
  detail_ = texte({}, theme::T_TEXTE, theme::TEXTE_DOUX);
  progres_ = new QProgressBar;
  progres_->setObjectName(QStringLiteral("progres"));
  progres_->setStyleSheet(theme::barre_progres(progres_->objectName()));
  progres_->setFixedHeight(12);
  progres_->setFormat(QStringLiteral("%p%"));
  progres_->setTextVisible(true);
  progres_->hide();
  colonne->addWidget(phrase_);
  colonne->addWidget(detail_);
  colonne->addWidget(progres_);
  colonne->addStretch();
  rangee->addLayout(colonne, 1);

  auto* coin = new QVBoxLayout;
  dernier_scan_label_ = texte({}, theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  dernier_scan_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  dernier_scan_label_->setWordWrap(true);
  coin->addWidget(dernier_scan_label_);
  coin->addStretch();
  rangee->addLayout(coin);

  horloge_ = new QTimer(this);
  horloge_->setInterval(INTERVALLE_ATTENTE_MS);
  connect(horloge_, &QTimer::timeout, this, &BlocVerdict::_avancer_dans_le_pas);

  afficher(QStringLiteral("repos"), t("verdict.bonjour"), t("verdict.attente"));
}

void BlocVerdict::definir_dernier_scan(const QString& texte_dernier_scan) {
  dernier_scan_label_->setText(texte_dernier_scan);
  // As narrow as its text, never wider than a corner: the sentence keeps
  // the width. A wrapped label left to the layout would be squeezed instead.
  const int largeur = dernier_scan_label_->fontMetrics().horizontalAdvance(texte_dernier_scan) + 2;
  dernier_scan_label_->setFixedWidth(std::min(largeur, LARGEUR_COIN));
}

void BlocVerdict::afficher(const QString& etat, const QString& phrase, const QString& detail) {
  etat_ = etat;
  dernier_pas_.reset();
  horloge_->stop();
  attendu_.clear();
  image_->setPixmap(pixmap(etat, COTE_MASCOTTE));
  if (etat == u"analyse") {
    progres_->setRange(0, 0);
    progres_->show();
  } else {
    progres_->hide();
  }
  phrase_->setText(phrase);
  detail_->setText(detail);
  _nommer();
}

void BlocVerdict::_nommer() {
  // The halo's colour is the verdict at a glance; a screen reader says it in
  // words, with the bar that follows the analysis.
  image_->setAccessibleName(phrase_->text());
  image_->setAccessibleDescription(detail_->text());
  setAccessibleName(phrase_->text());
  setAccessibleDescription(detail_->text());
  progres_->setAccessibleName(phrase_->text());
}

void BlocVerdict::avancer(int etape, int total, const QString& libelle) {
  dernier_pas_ = Pas{etape, total, libelle};
  horloge_->stop();
  attendu_.clear();
  // A total of 0 says nothing of the progress: the bar stays busy.
  if (total > 0) {
    progres_->setRange(0, total * ECHELLE_PAS);
    progres_->setValue(std::clamp(etape, 0, total) * ECHELLE_PAS);
  }
  detail_->setText(_texte_pas());
  image_->setAccessibleDescription(detail_->text());
  setAccessibleDescription(detail_->text());
}

void BlocVerdict::attendre(int millisecondes, const QString& quoi) {
  if (!dernier_pas_ || etat_ != u"analyse") return;
  attendu_ = quoi;
  duree_attendue_ms_ = millisecondes;
  detail_->setText(_texte_pas());
  image_->setAccessibleDescription(detail_->text());
  setAccessibleDescription(detail_->text());
  const Pas& pas = *dernier_pas_;
  if (pas.total <= 0 || pas.etape < 0 || pas.etape >= pas.total || millisecondes <= 0) return;
  depuis_.start();
  horloge_->start();
}

void BlocVerdict::_avancer_dans_le_pas() {
  if (!dernier_pas_) {
    horloge_->stop();
    return;
  }
  // In step with the time the step is expected to take, and one unit short of
  // the next step: only its own progress line takes the bar there.
  const qint64 fait = std::min<qint64>(depuis_.elapsed() * ECHELLE_PAS / duree_attendue_ms_, ECHELLE_PAS - 1);
  progres_->setValue(dernier_pas_->etape * ECHELLE_PAS + static_cast<int>(fait));
  if (fait == ECHELLE_PAS - 1) horloge_->stop();
}

QString BlocVerdict::_texte_pas() const {
  if (!dernier_pas_) return t("verdict.analyse_detail");
  const Pas& pas = *dernier_pas_;
  if (attendu_.isEmpty())
    return t("verdict.progres", {{"etape", pas.etape}, {"total", pas.total}, {"libelle", pas.libelle}});
  return t("verdict.progres_attente",
           {{"etape", pas.etape}, {"total", pas.total}, {"libelle", pas.libelle}, {"attente", attendu_}});
}

void BlocVerdict::retraduire_analyse() {
  phrase_->setText(t("verdict.analyse_titre"));
  detail_->setText(_texte_pas());
  _nommer();
}

}  // namespace sorvane

#include "interface/fenetre_limite_cpu.h"

#include "bridge/i18n.h"
#include "cleaning/limite_cpu.h"
#include "interface/boites_carte.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

// "75 %" in both languages.
QString _pourcentage(int valeur) { return QString::number(valeur) + QStringLiteral(" %"); }

QPushButton* _bouton(const QString& libelle, const QString& style, const char* nom_objet) {
  auto* bouton = new QPushButton(libelle);
  bouton->setObjectName(QString::fromLatin1(nom_objet));
  bouton->setAccessibleName(libelle);
  bouton->setStyleSheet(style);
  bouton->setCursor(Qt::PointingHandCursor);
  bouton->setAutoDefault(false);
  return bouton;
}

QString _message_sans_changement(const ResultatLimiteCpu& resultat) {
  switch (resultat.issue) {
    case IssueLimiteCpu::non_reglable:
      return t("action.limiter_cpu.non_reglable");
    case IssueLimiteCpu::refusee:
      return t("action.limiter_cpu.refusee");
    case IssueLimiteCpu::deja_sans_limite:
      return t("action.limiter_cpu.deja_sans_limite");
    case IssueLimiteCpu::sans_aide_installee:
      return t("action.limiter_cpu.sans_aide_installee");
    case IssueLimiteCpu::appliquee:
    case IssueLimiteCpu::echec:
      break;
  }
  const QString message = t("action.limiter_cpu.echec");
  return resultat.erreur.isEmpty() ? message : message + QStringLiteral("\n(") + resultat.erreur + u')';
}

}  // namespace

FenetreLimiteCpu::FenetreLimiteCpu(QWidget* parent) : QDialog(parent), limite_actuelle_(limite_cpu_active()) {
  setObjectName(QStringLiteral("fenetreLimiteCpu"));
  setWindowTitle(t("action.limiter_cpu.titre_fenetre"));
  setModal(true);
  setStyleSheet(QStringLiteral("#fenetreLimiteCpu { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);
  // A record edited by hand may hold anything: the slider cannot show it.
  const int depart = std::clamp(limite_actuelle_.value_or(VALEUR_DEFAUT_LIMITE_CPU), PLANCHER_LIMITE_CPU, 100);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(14);
  colonne->addWidget(texte(t("action.limiter_cpu.titre_fenetre"), theme::T_TITRE_CARTE, theme::TEXTE, true));
  colonne->addWidget(texte(t("action.limiter_cpu.intro"), theme::T_TEXTE, theme::TEXTE_DOUX));
  if (limite_actuelle_) {
    QLabel* deja = texte(t("action.limiter_cpu.deja_active", {{"valeur", *limite_actuelle_}}), theme::T_PETIT,
                         theme::TEXTE_DISCRET);
    deja->setObjectName(QStringLiteral("dejaActive"));
    colonne->addWidget(deja);
  }

  valeur_ = texte(_pourcentage(depart), theme::T_TITRE_CARTE, theme::ACCENT, true, true);
  valeur_->setObjectName(QStringLiteral("valeur"));
  colonne->addWidget(valeur_);

  curseur_ = new QSlider(Qt::Horizontal);
  curseur_->setObjectName(QStringLiteral("curseur"));
  curseur_->setRange(PLANCHER_LIMITE_CPU, 100);
  curseur_->setValue(depart);
  curseur_->setTickPosition(QSlider::TicksBelow);
  curseur_->setTickInterval(5);
  curseur_->setCursor(Qt::PointingHandCursor);
  curseur_->setFocusPolicy(Qt::StrongFocus);
  curseur_->setAccessibleName(t("action.limiter_cpu.curseur"));
  // The style draws the tick marks and the groove's outline in shades of the
  // window colour, the handle in the button colour and the filled part in the
  // highlight: all of them lost on this background in the palette's own
  // colours. A light handle on a groove of discreet text, filled in the accent.
  QPalette palette = curseur_->palette();
  palette.setColor(QPalette::Window, QColor(theme::TEXTE_DISCRET));
  palette.setColor(QPalette::Button, QColor(theme::TEXTE));
  palette.setColor(QPalette::Highlight, QColor(theme::ACCENT));
  curseur_->setPalette(palette);
  // The style shows the keyboard's focus on the handle in a dark violet, not
  // seen here: a ring round the slider, its room kept when it is not drawn.
  curseur_->setStyleSheet(QStringLiteral("#curseur { border: 2px solid transparent; border-radius: 8px; }"
                                         "#curseur:focus { border-color: %1; }")
                              .arg(theme::ACCENT));
  connect(curseur_, &QSlider::valueChanged, this, [this](int valeur) { valeur_->setText(_pourcentage(valeur)); });
  colonne->addWidget(curseur_);

  auto* bornes = new QHBoxLayout;
  QLabel* mini =
      texte(t("action.limiter_cpu.mini", {{"valeur", PLANCHER_LIMITE_CPU}}), theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  mini->setWordWrap(false);
  bornes->addWidget(mini);
  bornes->addStretch();
  QLabel* maxi = texte(t("action.limiter_cpu.aucune_limite"), theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  maxi->setWordWrap(false);
  bornes->addWidget(maxi);
  colonne->addLayout(bornes);

  colonne->addWidget(texte(t("action.limiter_cpu.remettre_plus_tard"), theme::T_MINUSCULE, theme::TEXTE_DISCRET));
#ifndef Q_OS_WIN
  // Linux asks for the administrator's password, and forgets the cap at the
  // next start: better known before than discovered.
  colonne->addWidget(texte(t("action.limiter_cpu.autorisation"), theme::T_MINUSCULE, theme::TEXTE_DISCRET));
#endif
  colonne->addStretch();

  auto* pied = new QHBoxLayout;
  QPushButton* annuler = _bouton(t("bouton.annuler"), theme::bouton_discret() + theme::focus_bouton_discret(), "boutonAnnuler");
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  pied->addWidget(annuler);
  if (limite_actuelle_) {
    QPushButton* retirer =
        _bouton(t("action.limiter_cpu.bouton_retirer"), theme::bouton_discret() + theme::focus_bouton_discret(),
                "boutonRetirer");
    connect(retirer, &QPushButton::clicked, this, [this] { _appliquer(100); });
    pied->addWidget(retirer);
  }
  pied->addStretch();
  QPushButton* appliquer =
      _bouton(t("action.limiter_cpu.bouton_appliquer"), theme::bouton_action() + theme::focus_bouton_action(),
              "boutonAppliquer");
  appliquer->setDefault(true);
  connect(appliquer, &QPushButton::clicked, this, [this] { _appliquer(curseur_->value()); });
  pied->addWidget(appliquer);
  colonne->addLayout(pied);

  // Wrapped texts ask for their height only once their width is known: the
  // window grows to hold them all rather than cut them.
  ajuster_a_l_ecran(this, {480, std::max(320, colonne->hasHeightForWidth() ? colonne->heightForWidth(480) : 0)});
  curseur_->setFocus();
}

void FenetreLimiteCpu::_appliquer(int pourcentage) {
  const ResultatLimiteCpu resultat = definir_limite_cpu(pourcentage);
  if (!resultat.ok()) {
    // The processor is as it was: the card's button stays as it was too,
    // also when there was no limit to lift (nothing was asked, nothing done).
    avertir(this, t("action.limiter_cpu.echec_titre"), _message_sans_changement(resultat), resultat.detail);
    reject();
    return;
  }
  valeur_choisie_ = pourcentage;
  accept();
}

}  // namespace sorvane

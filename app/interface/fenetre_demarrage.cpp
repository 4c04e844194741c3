#include "interface/fenetre_demarrage.h"

#include "bridge/i18n.h"
#include "interface/boites_carte.h"
#include "interface/case_a_cocher.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvane {

FenetreDemarrage::FenetreDemarrage(QWidget* parent) : QDialog(parent), applications_(lister_demarrage()) {
  setObjectName(QStringLiteral("fenetreDemarrage"));
  setWindowTitle(t("demarrage.titre_fenetre"));
  setModal(true);
  ajuster_a_l_ecran(this, {560, 560});
  setStyleSheet(QStringLiteral("#fenetreDemarrage { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(14);
  colonne->addWidget(texte(t("demarrage.titre"), theme::T_TITRE_CARTE, theme::TEXTE, true));
  colonne->addWidget(texte(t("demarrage.intro"), theme::T_TEXTE, theme::TEXTE_DOUX));

  auto* defilement = new QScrollArea;
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setStyleSheet(theme::defilement());
  // Not a stop of the keyboard's own, which would show nothing: the list
  // scrolls to whichever of its boxes has the focus.
  defilement->setFocusPolicy(Qt::NoFocus);
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("listeDemarrage"));
  contenu->setStyleSheet(QStringLiteral("#listeDemarrage { background: transparent; }"));
  auto* liste = new QVBoxLayout(contenu);
  liste->setContentsMargins(0, 0, 0, 0);
  liste->setSpacing(4);
  for (std::size_t i = 0; i < applications_.size(); ++i) liste->addWidget(_ligne(i));
  liste->addStretch();
  defilement->setWidget(contenu);
  defilement->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement, 1);

  auto* fermer = new QPushButton(t("bouton.fermer"));
  fermer->setObjectName(QStringLiteral("boutonFermer"));
  fermer->setAccessibleName(fermer->text());
  fermer->setStyleSheet(theme::bouton_action() + theme::focus_bouton_action());
  fermer->setCursor(Qt::PointingHandCursor);
  fermer->setDefault(true);
  connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
  colonne->addWidget(fermer);
}

QWidget* FenetreDemarrage::_ligne(std::size_t indice) {
  const ApplicationDemarrage& application = applications_[indice];
  auto* ligne = new QWidget;
  auto* rangee = new QVBoxLayout(ligne);
  rangee->setContentsMargins(4, 6, 4, 6);

  auto* case_a_cocher = new QCheckBox(application.nom);
  case_a_cocher->setObjectName(QStringLiteral("caseDemarrage"));
  case_a_cocher->setChecked(application.active);
  QFont police = case_a_cocher->font();
  police.setPointSize(theme::T_TEXTE);
  case_a_cocher->setFont(police);
  // No style sheet: the box keeps the style's own drawing, check mark
  // included, whose outline comes from the window colour, too dark on this
  // background to be seen. The text keeps the palette's TEXTE.
  // The keyboard's ring is drawn in the highlight colour, a dark violet lost
  // on this background too: the main text's colour shows it.
  QPalette palette = case_a_cocher->palette();
  palette.setColor(QPalette::Window, QColor(theme::TEXTE_DISCRET));
  palette.setColor(QPalette::Highlight, QColor(theme::TEXTE));
  case_a_cocher->setPalette(palette);
  case_a_cocher->setCursor(Qt::PointingHandCursor);
  case_a_cocher->setFocusPolicy(Qt::StrongFocus);
  // The name is what a screen reader says; the command tells two entries of
  // one name apart.
  case_a_cocher->setAccessibleName(application.nom);
  case_a_cocher->setAccessibleDescription(application.commande);
  case_a_cocher->setToolTip(infobulle(application.commande));
  // A click, Space and an assistive technology's Toggle all come here, the
  // last one being no click at all.
  sur_changement(case_a_cocher, this,
                 [this, case_a_cocher, indice](bool cochee) { _changer(case_a_cocher, indice, cochee); });
  rangee->addWidget(case_a_cocher);
  return ligne;
}

void FenetreDemarrage::_changer(QCheckBox* case_a_cocher, std::size_t indice, bool cochee) {
  ApplicationDemarrage& application = applications_[indice];
  if (cochee) {
    avertir(this, t("demarrage.reactivation_titre"), t("demarrage.reactivation_message", {{"nom", application.nom}}));
    remettre(case_a_cocher, false);
    return;
  }
  if (!desactiver_demarrage(application)) {
    avertir(this, t("demarrage.echec_titre"), t("demarrage.echec_message", {{"nom", application.nom}}));
    remettre(case_a_cocher, true);
    return;
  }
  application.active = false;
  a_desactive_quelque_chose_ = true;
}

}  // namespace sorvane

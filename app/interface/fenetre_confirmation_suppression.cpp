#include "interface/fenetre_confirmation_suppression.h"

#include "bridge/i18n.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvane {

namespace {

QWidget* _ligne_recapitulatif(const ElementVolumineux& element) {
  auto* ligne = new QWidget;
  ligne->setObjectName(QStringLiteral("recapitulatif"));
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(4, 6, 4, 6);
  rangee->setSpacing(10);

  QLabel* octets = texte(formater_octets(element.octets), theme::T_PETIT, theme::TEXTE);
  octets->setWordWrap(false);
  octets->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-weight: 600;").arg(theme::TEXTE));
  octets->setFixedWidth(65);
  rangee->addWidget(octets, 0, Qt::AlignTop);

  const bool sensible = element.sensible();
  QString nom = (element.est_dossier ? QStringLiteral("📁") : QStringLiteral("📄")) + QStringLiteral("  ") +
                element.nom_affiche();
  if (sensible) nom += QStringLiteral("  ⚠️");
  QLabel* libelle = texte(nom, theme::T_PETIT, sensible ? theme::ORANGE : theme::TEXTE);
  libelle->setObjectName(QStringLiteral("nom"));
  libelle->setToolTip(infobulle(element.chemin));
  rangee->addWidget(libelle, 1);
  return ligne;
}

}  // namespace

FenetreConfirmationSuppression::FenetreConfirmationSuppression(const std::vector<ElementVolumineux>& elements,
                                                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("confirmationSuppression"));
  setWindowTitle(t("nettoyage.confirmer_titre"));
  setModal(true);
  ajuster_a_l_ecran(this, {520, 480});
  setStyleSheet(QStringLiteral("#confirmationSuppression { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  qint64 total = 0;
  int sensibles = 0;
  for (const ElementVolumineux& element : elements) {
    total += element.octets;
    if (element.sensible()) ++sensibles;
  }

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(12);
  QLabel* question = texte(t("nettoyage.confirmer_envoyer_n", {{"n", static_cast<int>(elements.size())}}),
                           theme::T_TITRE_CARTE, theme::TEXTE, true);
  question->setObjectName(QStringLiteral("question"));
  colonne->addWidget(question);
  QLabel* detail = texte(t("nettoyage.confirmer_detail", {{"taille", formater_octets(total)}}), theme::T_TEXTE,
                         theme::TEXTE_DOUX);
  detail->setObjectName(QStringLiteral("detail"));
  colonne->addWidget(detail);

  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("recapitulatifs"));
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  // A long list scrolls from the keyboard too: a stop of its own, ringed while
  // it has the focus, named by the sentence that introduces it.
  // The ring's room is kept when it is not drawn, so that nothing moves.
  defilement->setStyleSheet(theme::defilement() + theme::focus_defilement(defilement->objectName()));
  defilement->setFocusPolicy(Qt::StrongFocus);
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("contenuRecapitulatif"));
  contenu->setStyleSheet(QStringLiteral("#contenuRecapitulatif { background: transparent; }"));
  auto* liste = new QVBoxLayout(contenu);
  liste->setContentsMargins(0, 0, 0, 0);
  liste->setSpacing(2);
  for (const ElementVolumineux& element : elements) liste->addWidget(_ligne_recapitulatif(element));
  liste->addStretch();
  defilement->setWidget(contenu);
  defilement->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement, 1);
  defilement->setAccessibleName(detail->text());

  if (sensibles > 0) {
    QLabel* avertissement = texte(t("nettoyage.confirmer_sensibles", {{"n", sensibles}}), theme::T_PETIT,
                                  theme::ORANGE);
    avertissement->setObjectName(QStringLiteral("avertissementSensibles"));
    avertissement->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 10px 12px; font-weight: 600;")
            .arg(theme::ORANGE, theme::ORANGE_CLAIR));
    colonne->addWidget(avertissement);
  }

  QLabel* rappel = texte(t("nettoyage.confirmer_rappel"), theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  rappel->setObjectName(QStringLiteral("rappel"));
  colonne->addWidget(rappel);

  auto* pied = new QHBoxLayout;
  auto* annuler = new QPushButton(t("bouton.annuler"));
  annuler->setObjectName(QStringLiteral("boutonAnnuler"));
  annuler->setStyleSheet(theme::bouton_discret() + theme::focus_bouton_discret());
  annuler->setCursor(Qt::PointingHandCursor);
  annuler->setFocusPolicy(Qt::TabFocus);
  annuler->setAccessibleName(annuler->text());
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  pied->addWidget(annuler);
  pied->addStretch();
  auto* envoyer = new QPushButton(t("nettoyage.bouton_envoyer_corbeille"));
  envoyer->setObjectName(QStringLiteral("boutonEnvoyer"));
  envoyer->setStyleSheet(theme::bouton_action() + theme::focus_bouton_action());
  envoyer->setCursor(Qt::PointingHandCursor);
  envoyer->setFocusPolicy(Qt::TabFocus);
  envoyer->setAccessibleName(envoyer->text());
  envoyer->setAccessibleDescription(question->text() + u' ' + detail->text());
  connect(envoyer, &QPushButton::clicked, this, &QDialog::accept);
  pied->addWidget(envoyer);
  colonne->addLayout(pied);

  // Enter, before anything else is chosen, is the harmless answer.
  annuler->setDefault(true);
  annuler->setFocus(Qt::OtherFocusReason);
}

}  // namespace sorvane

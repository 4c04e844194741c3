#include "interface/fenetre_confirmation_suppression.h"

#include "bridge/i18n.h"
#include "interface/confirmation.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/signes.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

namespace {

QWidget* _ligne_recapitulatif(const ElementVolumineux& element) {
  auto* ligne = new QWidget;
  ligne->setObjectName(QStringLiteral("recapitulatif"));
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(4, 6, 4, 6);
  rangee->setSpacing(10);

  rangee->addWidget(taille_recapitulee(element.octets), 0, Qt::AlignTop);

  const bool sensible = element.sensible();
  QLabel* libelle = texte(QString(), theme::T_PETIT, sensible ? theme::ORANGE : theme::TEXTE);
  libelle->setObjectName(QStringLiteral("nom"));
  libelle->setToolTip(infobulle(element.chemin));
  rangee->addWidget(signer(libelle, element.est_dossier ? Signe::dossier : Signe::document, element.nom_affiche(),
                           sensible ? std::optional(Signe::attention) : std::nullopt),
                    1);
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

  QVBoxLayout* liste = liste_de_confirmation(colonne, QStringLiteral("recapitulatifs"), detail->text());
  for (const ElementVolumineux& element : elements) liste->addWidget(_ligne_recapitulatif(element));
  liste->addStretch();

  if (sensibles > 0) colonne->addWidget(avertissement_personnel(t("nettoyage.confirmer_sensibles", {{"n", sensibles}})));

  QLabel* rappel = texte(t("nettoyage.confirmer_rappel"), theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  rappel->setObjectName(QStringLiteral("rappel"));
  colonne->addWidget(rappel);

  pied_de_confirmation(this, colonne, t("nettoyage.bouton_envoyer_corbeille"), "boutonEnvoyer",
                       question->text() + u' ' + detail->text());
}

}  // namespace sorvane

/*
 * Turns a list of items into a modal question before they go to the trash. A first pass adds up
 * the sizes and counts the sensitive items, because the texts above the list need the total before
 * a row exists. The column is then filled from top to bottom, footer last. The items are read only
 * during construction, and none of them is moved or deleted here.
 */
#include "interface/fenetre_confirmation_suppression.h"

#include "bridge/i18n.h"
#include "interface/confirmation.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

namespace {

// The row shows the display name; the tooltip adds the path, which tells apart two items of the
// same name.
QWidget* _ligne_recapitulatif(const ElementVolumineux& element) {
  const LigneRecapitulee r = ligne_recapitulee(QStringLiteral("recapitulatif"), element.octets, element.est_dossier,
                                               element.nom_affiche(), element.sensible());
  r.nom->setToolTip(infobulle(element.chemin));
  return r.ligne;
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

  // Held in 64 bits: a 32-bit sum would overflow past 2,147,483,647 bytes, about 2 GiB.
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
  // Takes the spare height below the last row, so that a short list stays packed at the top.
  liste->addStretch();

  // With two sensitive items out of five, the warning is given n = 2; with none, no widget is
  // added at all.
  if (sensibles > 0) colonne->addWidget(avertissement_personnel(t("nettoyage.confirmer_sensibles", {{"n", sensibles}})));

  QLabel* rappel = texte(t("nettoyage.confirmer_rappel"), theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  rappel->setObjectName(QStringLiteral("rappel"));
  colonne->addWidget(rappel);

  pied_de_confirmation(this, colonne, t("nettoyage.bouton_envoyer_corbeille"), "boutonEnvoyer",
                       question->text() + u' ' + detail->text());
}

}  // namespace sorvane

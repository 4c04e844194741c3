#include "interface/fenetre_vider_corbeille.h"

#include "bridge/i18n.h"
#include "interface/confirmation.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorvane {

namespace {

QWidget* _ligne(const ElementCorbeille& element) {
  const LigneRecapitulee r = ligne_recapitulee(QStringLiteral("elementCorbeille"), element.octets, element.est_dossier,
                                               element.nom_affiche(), element.sensible());
  // Where it came from tells a photo folder from a download better than its
  // name does.
  const QString depuis = element.origine.isEmpty() ? t("nettoyage.vider_origine_inconnue")
                                                   : t("nettoyage.vider_origine", {{"chemin", element.origine}});
  // A path has no spaces to wrap at: it may break after each of its
  // slashes, and is read whole.
  QString coupable = depuis;
  coupable.replace(u'/', QStringLiteral("/\u200B"));
  QLabel* origine = texte(coupable, theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  origine->setObjectName(QStringLiteral("origine"));
  origine->setAccessibleName(depuis);
  if (!element.origine.isEmpty()) origine->setToolTip(infobulle(element.origine));
  r.textes->addWidget(origine);
  return r.ligne;
}

}  // namespace

FenetreViderCorbeille::FenetreViderCorbeille(const EstimationNettoyage& estimation, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("viderCorbeille"));
  setWindowTitle(t("nettoyage.vider_titre"));
  setModal(true);
  ajuster_a_l_ecran(this, {560, 520});
  setStyleSheet(QStringLiteral("#viderCorbeille { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  int sensibles = 0;
  for (const ElementCorbeille& element : estimation.corbeille)
    if (element.sensible()) ++sensibles;

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(12);
  QLabel* question = texte(t("nettoyage.vider_question", {{"n", estimation.nombre_corbeille}}), theme::T_TITRE_CARTE,
                           theme::TEXTE, true);
  question->setObjectName(QStringLiteral("question"));
  colonne->addWidget(question);
  QLabel* detail = texte(t("nettoyage.vider_detail", {{"taille", formater_octets(estimation.octets_corbeille)}}),
                         theme::T_TEXTE, theme::TEXTE_DOUX);
  detail->setObjectName(QStringLiteral("detail"));
  colonne->addWidget(detail);

  QVBoxLayout* liste = liste_de_confirmation(colonne, QStringLiteral("contenuCorbeille"), detail->text());
  for (const ElementCorbeille& element : estimation.corbeille) liste->addWidget(_ligne(element));
  if (estimation.corbeille.empty() && estimation.nombre_corbeille > 0) {
    QLabel* sans_liste = texte(t("nettoyage.vider_sans_liste", {{"n", estimation.nombre_corbeille}}), theme::T_PETIT,
                               theme::TEXTE);
    sans_liste->setObjectName(QStringLiteral("sansListe"));
    liste->addWidget(sans_liste);
  }
  liste->addStretch();

  if (sensibles > 0) colonne->addWidget(avertissement_personnel(t("nettoyage.vider_sensibles", {{"n", sensibles}})));
  if (estimation.nombre_temporaires > 0) {
    QLabel* temporaires = texte(t("nettoyage.vider_temporaires", {{"taille", formater_octets(estimation.octets_temporaires)},
                                                                 {"n", estimation.nombre_temporaires}}),
                                theme::T_PETIT, theme::TEXTE_DOUX);
    temporaires->setObjectName(QStringLiteral("temporaires"));
    colonne->addWidget(temporaires);
  }
  QLabel* rappel = texte(t("nettoyage.vider_rappel"), theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  rappel->setObjectName(QStringLiteral("rappel"));
  colonne->addWidget(rappel);

  pied_de_confirmation(this, colonne, t("nettoyage.bouton_vider"), "boutonVider",
                       question->text() + u' ' + detail->text());
}

}  // namespace sorvane

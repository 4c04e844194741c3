#include "interface/bandeau.h"
#include "interface/bandeau_detail.h"

#include "bridge/i18n.h"
#include "interface/accessibilite.h"
#include "interface/interface.h"
#include "interface/theme.h"
#include "interface/tuile_bandeau.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

// How much a line's state weighs when a tile takes its state.
int _priorite_etat_bandeau(const QString& etat) {
  if (etat == u"ALERTE") return 4;
  if (etat == u"NON EVALUE") return 3;
  if (etat == u"INFO") return 2;
  if (etat == u"OK") return 1;
  return 0;
}

}  // namespace

namespace detail {

QString _pire_etat(const std::vector<Controle>& lignes) {
  const Controle* pire = nullptr;
  for (const Controle& ligne : lignes) {
    if (ligne.etat == u"SANS OBJET") continue;
    if (!pire || _priorite_etat_bandeau(ligne.etat) > _priorite_etat_bandeau(pire->etat)) pire = &ligne;
  }
  return pire ? pire->etat : QStringLiteral("SANS OBJET");
}

}  // namespace detail

const std::array<GroupeBandeau, 4>& groupes_bandeau() {
  static const std::array<GroupeBandeau, 4> groupes{{
      {"place", "bandeau.place", {"disque_espace", "disque_sante"}},
      {"memoire", "bandeau.memoire", {"memoire", "navigateur", "programmes", "eco_navigateur"}},
      {"demarrage", "bandeau.demarrage", {"demarrage_auto", "duree_demarrage", "redemarrages", "redemarrage"}},
      {"systeme", "bandeau.systeme", {"arrets", "chaleur", "batterie", "fichiers", "paquets", "charge_globale", "attente"}},
  }};
  return groupes;
}

std::vector<Controle> lignes_du_groupe(const std::vector<Controle>& controles, const GroupeBandeau& groupe) {
  std::vector<Controle> lignes;
  for (const Controle& controle : controles) {
    const std::string cle = controle.cle.toStdString();
    if (std::find(groupe.cles_controle.begin(), groupe.cles_controle.end(), cle) != groupe.cles_controle.end())
      lignes.push_back(controle);
  }
  return lignes;
}

namespace {

QFrame* _cadre_bandeau(QHBoxLayout*& rangee) {
  auto* cadre = new QFrame;
  cadre->setObjectName(QStringLiteral("bandeau"));
  cadre->setStyleSheet(theme::carte(cadre->objectName(), 18));
  ombrer(cadre);
  auto* colonne = new QVBoxLayout(cadre);
  colonne->setContentsMargins(18, 18, 18, 14);
  colonne->setSpacing(10);
  rangee = new QHBoxLayout;
  rangee->setSpacing(10);
  colonne->addLayout(rangee);
  return cadre;
}

QString _libelle(std::string_view cle) { return t(cle); }

}  // namespace

QFrame* construire_bandeau(const std::vector<Controle>& controles, const OuvrirDetail& ouvrir_detail) {
  QHBoxLayout* rangee = nullptr;
  QFrame* cadre = _cadre_bandeau(rangee);
  for (const GroupeBandeau& groupe : groupes_bandeau()) {
    std::vector<Controle> lignes = lignes_du_groupe(controles, groupe);
    const QString etat = detail::_pire_etat(lignes);
    const std::string_view cle_libelle = groupe.cle_libelle;
    auto* tuile = new TuileBandeau(_libelle(cle_libelle), etat, [ouvrir_detail, cle_libelle, lignes] {
      if (ouvrir_detail) ouvrir_detail(cle_libelle, lignes);
    });
    tuile->setProperty("groupe", QString::fromLatin1(groupe.cle.data(), qsizetype(groupe.cle.size())));
    rangee->addWidget(tuile, 1);
  }
  return cadre;
}

QFrame* construire_bandeau_repos() {
  QHBoxLayout* rangee = nullptr;
  QFrame* cadre = _cadre_bandeau(rangee);
  for (const GroupeBandeau& groupe : groupes_bandeau()) {
    auto* tuile = new TuileBandeau(_libelle(groupe.cle_libelle), QStringLiteral("SANS OBJET"), [] {});
    tuile->setCursor(Qt::ArrowCursor);
    // Nothing to press: the keyboard passes them by, a screen reader reads the
    // word alone, the line below saying that nothing is known yet.
    tuile->setFocusPolicy(Qt::NoFocus);
    definir_role(tuile, QAccessible::StaticText);
    tuile->setAccessibleName(_libelle(groupe.cle_libelle));
    rangee->addWidget(tuile, 1);
  }
  static_cast<QVBoxLayout*>(cadre->layout())
      ->addWidget(texte(t("bandeau.pas_encore"), theme::T_PETIT, theme::TEXTE_DISCRET, false, true));
  return cadre;
}

}  // namespace sorvane

#include "environnement_interface.h"
#include "interface/bandeau.h"
#include "interface/bandeau_detail.h"
#include "interface/bilan.h"
#include "interface/bloc_verdict.h"
#include "interface/fenetre_detail_case.h"
#include "interface/theme.h"
#include "interface/tuile_bandeau.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace sorvane {
namespace {

Controle ligne(const char* cle, const char* etat, const char* point = "point") {
  Controle c;
  c.cle = cle;
  c.etat = etat;
  c.point = point;
  c.mesure = "mesure";
  return c;
}

std::vector<Controle> lignes(std::initializer_list<const char*> etats) {
  std::vector<Controle> v;
  for (const char* e : etats) v.push_back(ligne("memoire", e));
  return v;
}

TEST(Bandeau, EtatDUneTuile) {
  const struct {
    std::vector<Controle> lignes;
    const char* attendu;
  } cas[] = {
      {{}, "SANS OBJET"},
      {lignes({"SANS OBJET", "SANS OBJET"}), "SANS OBJET"},
      {lignes({"OK", "INFO", "NON EVALUE"}), "NON EVALUE"},
      {lignes({"OK", "INFO"}), "INFO"},
      {lignes({"OK", "SANS OBJET", "OK"}), "OK"},
      {lignes({"OK", "ALERTE", "NON EVALUE"}), "ALERTE"},
      {lignes({"BIZARRE", "SANS OBJET"}), "BIZARRE"},
      {lignes({"BIZARRE", "OK"}), "OK"},
  };
  for (const auto& [l, attendu] : cas) EXPECT_EQ(detail::_pire_etat(l), attendu);
}

TEST(Bandeau, LesClesDesDeuxMoteursTrouventLeurTuile) {
  const std::vector<Controle> controles{ligne("redemarrage", "ALERTE"), ligne("paquets", "NON EVALUE"),
                                        ligne("redemarrages", "OK"), ligne("fichiers", "OK"),
                                        ligne("inconnue", "ALERTE"), ligne("attente", "ALERTE"),
                                        ligne("duree_demarrage", "NON EVALUE")};
  const auto& groupes = groupes_bandeau();
  // The start-up time belongs with the startup's other lines.
  EXPECT_EQ(lignes_du_groupe(controles, groupes[2]).size(), 3u);
  EXPECT_EQ(detail::_pire_etat(lignes_du_groupe(controles, groupes[2])), "ALERTE");
  // The waiting-time line, which older engines do not write, counts in the system tile.
  EXPECT_EQ(lignes_du_groupe(controles, groupes[3]).size(), 3u);
  EXPECT_TRUE(lignes_du_groupe(controles, groupes[0]).empty());
}

// The tiles' words are looked up at run time from the table: each must be in
// the catalogue, in both languages.
TEST(Bandeau, LesMotsDesTuilesSontAuCatalogue) {
  const auto textes = textes_interface();
  for (const GroupeBandeau& groupe : groupes_bandeau()) {
    const auto texte = std::find_if(textes.begin(), textes.end(),
                                    [&](const Texte& t) { return t.cle == groupe.cle_libelle; });
    ASSERT_NE(texte, textes.end()) << groupe.cle_libelle;
    EXPECT_FALSE(texte->fr.empty()) << groupe.cle_libelle;
    EXPECT_FALSE(texte->en.empty()) << groupe.cle_libelle;
  }
}

class Tuiles : public EnvironnementUi {};

TEST_F(Tuiles, SigneCouleurEtRappelParTuile) {
  // No battery line: the system tile takes its state from the others.
  const std::vector<Controle> controles{ligne("disque_espace", "OK"), ligne("disque_sante", "NON EVALUE"),
                                        ligne("memoire", "ALERTE"), ligne("programmes", "OK"),
                                        ligne("chaleur", "OK"), ligne("charge_globale", "INFO")};
  std::string_view cle_ouverte;
  std::size_t nb_lignes = 0;
  std::unique_ptr<QFrame> bandeau(construire_bandeau(controles, [&](std::string_view cle, const auto& l) {
    cle_ouverte = cle;
    nb_lignes = l.size();
  }));
  const auto tuiles = bandeau->findChildren<TuileBandeau*>();
  ASSERT_EQ(tuiles.size(), 4);
  const struct {
    const char* etat;
    const char* signe;
    const char* couleur;
  } attendu[] = {{"NON EVALUE", "?", theme::TEXTE_DISCRET},
                 {"ALERTE", "!", theme::ROUGE},
                 {"SANS OBJET", "–", theme::TEXTE_DISCRET},
                 {"INFO", "i", theme::ACCENT}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tuiles[i]->etat(), attendu[i].etat) << i;
    EXPECT_EQ(tuiles[i]->signe()->text(), QString::fromUtf8(attendu[i].signe)) << i;
    EXPECT_TRUE(tuiles[i]->signe()->styleSheet().contains(attendu[i].couleur)) << i;
    EXPECT_EQ(tuiles[i]->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(tuiles[1]->styleSheet(), theme::tuile_bandeau("ALERTE") + theme::focus_cadre("tuile"));
  EXPECT_EQ(tuiles[1]->libelle()->text(), "Mémoire vive");

  QTest::mouseClick(tuiles[1], Qt::LeftButton);
  EXPECT_EQ(cle_ouverte, "bandeau.memoire");
  EXPECT_EQ(nb_lignes, 2u);
  QTest::mouseClick(tuiles[2], Qt::LeftButton);
  EXPECT_EQ(cle_ouverte, "bandeau.demarrage");
  EXPECT_EQ(nb_lignes, 0u);
}

TEST_F(Tuiles, LeBandeauAuReposEstInerte) {
  std::unique_ptr<QFrame> bandeau(construire_bandeau_repos());
  const auto tuiles = bandeau->findChildren<TuileBandeau*>();
  ASSERT_EQ(tuiles.size(), 4);
  for (TuileBandeau* tuile : tuiles) {
    EXPECT_EQ(tuile->etat(), "SANS OBJET");
    EXPECT_EQ(tuile->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(tuile, Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  bool pas_encore = false;
  for (QLabel* l : bandeau->findChildren<QLabel*>()) pas_encore |= l->text() == "Pas encore analysé";
  EXPECT_TRUE(pas_encore);
}

TEST_F(Tuiles, DetailDUneTuile) {
  FenetreDetailCase vide("Place", {});
  bool point_interrogation = false;
  for (QLabel* l : vide.findChildren<QLabel*>()) point_interrogation |= l->text() == "?";
  EXPECT_TRUE(point_interrogation);

  FenetreDetailCase detail("Système", {ligne("arrets", "NON EVALUE", "<b>Arrêts</b>"), ligne("batterie", "SANS OBJET")});
  const auto rangees = detail.findChildren<QFrame*>("ligne_point");
  ASSERT_EQ(rangees.size(), 2);
  QLabel* signe = rangees[0]->findChild<QLabel*>("signe");
  EXPECT_EQ(signe->toolTip(), t("bilan.non_evalue_info"));
  EXPECT_EQ(signe->cursor().shape(), Qt::WhatsThisCursor);
  EXPECT_TRUE(rangees[1]->findChild<QLabel*>("signe")->toolTip().isEmpty());
  for (QLabel* l : rangees[0]->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);

  detail.show();
  for (QPushButton* b : detail.findChildren<QPushButton*>()) b->click();
  EXPECT_FALSE(detail.isVisible());
}

TEST_F(Tuiles, LigneDeCompte) {
  std::vector<Controle> douze;
  for (int i = 0; i < 9; ++i) douze.push_back(ligne("memoire", "OK"));
  douze.push_back(ligne("memoire", "ALERTE"));
  douze.push_back(ligne("chaleur", "ALERTE"));
  douze.push_back(ligne("batterie", "SANS OBJET"));
  // The line that does not apply is not one to watch.
  EXPECT_EQ(ligne_compte_bilan(douze), "**12** points examinés — **9** conformes, **2** à surveiller, **1** sans objet");
  EXPECT_EQ(ligne_compte_bilan(lignes({"OK", "OK"})), t("bilan.resume_ok", {{"total", 2}, {"ok", 2}}));

  std::unique_ptr<QFrame> bilan(construire_carte_bilan_repliable(douze, {}));
  QPushButton* bouton = bilan->findChild<QPushButton*>("boutonBilan");
  EXPECT_EQ(bouton->text(), "Afficher les 12 contrôles");
  QFrame* carte = bilan->findChild<QFrame*>("carteBilan");
  EXPECT_TRUE(carte->isHidden());
  bouton->click();
  EXPECT_FALSE(carte->isHidden());
  bouton->click();
  EXPECT_TRUE(carte->isHidden());
  EXPECT_EQ(bouton->text(), "Afficher les 12 contrôles");
  EXPECT_EQ(carte->findChildren<QWidget*>("ligneBilan").size(), 12);
}

class Verdict : public EnvironnementUi {};

TEST_F(Verdict, ProgresDeLAnalyse) {
  BlocVerdict bloc;
  EXPECT_EQ(bloc.etat(), "repos");
  EXPECT_EQ(bloc.phrase()->text(), t("verdict.bonjour"));
  EXPECT_TRUE(bloc.progres()->isHidden());

  bloc.afficher("analyse", "titre", "detail");
  EXPECT_FALSE(bloc.progres()->isHidden());
  EXPECT_EQ(bloc.progres()->maximum(), 0);
  bloc.avancer(2, 0, "Rien");
  EXPECT_EQ(bloc.progres()->maximum(), 0);
  bloc.avancer(4, 13, "Mémoire <vive>");
  EXPECT_EQ(bloc.progres()->maximum(), 13 * BlocVerdict::ECHELLE_PAS);
  EXPECT_EQ(bloc.progres()->value(), 4 * BlocVerdict::ECHELLE_PAS);
  EXPECT_EQ(bloc.detail()->text(), "Contrôle 4 sur 13 — Mémoire <vive>");
  EXPECT_EQ(bloc.detail()->textFormat(), Qt::PlainText);
  EXPECT_FALSE(bloc.progres()->isHidden());

  bloc.afficher("serein", "Tout va bien", "rien");
  EXPECT_TRUE(bloc.progres()->isHidden());
  EXPECT_EQ(bloc.image()->pixmap().deviceIndependentSize(), QSizeF(100, 100));
}

// A long step moves the bar on at the pace it is expected to take, never as
// far as the next step, and says what is awaited; the next progress line takes
// the bar on and ends the wait.
TEST_F(Verdict, UneLongueEtapeAvanceSansDepasserLaSuivante) {
  constexpr int E = BlocVerdict::ECHELLE_PAS;
  BlocVerdict bloc;
  bloc.afficher("analyse", "titre", "detail");
  bloc.avancer(2, 13, "Programmes actifs");
  bloc.attendre(1000, "mesure de l'activite pendant 1 secondes");
  EXPECT_EQ(bloc.detail()->text(), "Contrôle 2 sur 13 — Programmes actifs (mesure de l'activite pendant 1 secondes)");
  QTest::qWait(500);
  const int milieu = bloc.progres()->value();
  EXPECT_GT(milieu, 2 * E + E / 5);
  EXPECT_LT(milieu, 2 * E + 4 * E / 5);
  QTest::qWait(900);
  EXPECT_EQ(bloc.progres()->value(), 3 * E - 1);

  bloc.avancer(3, 13, "Memoire vive");
  EXPECT_EQ(bloc.progres()->value(), 3 * E);
  EXPECT_EQ(bloc.detail()->text(), "Contrôle 3 sur 13 — Memoire vive");
  QTest::qWait(300);
  EXPECT_EQ(bloc.progres()->value(), 3 * E);

  // The last step, a wait of nothing, and one after the analysis: the bar stays.
  const std::pair<int, int> immobiles[] = {{13, 5000}, {5, 0}};
  for (const auto& [etape, ms] : immobiles) {
    bloc.avancer(etape, 13, "x");
    bloc.attendre(ms, "y");
    QTest::qWait(250);
    EXPECT_EQ(bloc.progres()->value(), etape * E) << etape;
  }
  bloc.afficher("serein", "Tout va bien", "rien");
  bloc.attendre(1000, "trop tard");
  EXPECT_EQ(bloc.detail()->text(), "rien");
}

}  // namespace
}  // namespace sorvane

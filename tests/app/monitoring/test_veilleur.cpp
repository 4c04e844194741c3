// The watcher's decisions: which component stayed busy through the whole
// measure, the language, the state file and its hour.

#include "monitoring/veilleur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace sorvane::veilleur {
namespace {

using moteur::MesureProcessus;
using Fenetre = std::vector<MesureProcessus>;

MesureProcessus m(const char* nom, double pct) { return {nom, 100, pct, pct / 4}; }

// The name alone decides, as for processes whose provenance cannot be read.
const ProcessusFantome* par_le_nom(const MesureProcessus& mesure) { return trouver_fantome(mesure.nom); }

std::vector<std::string> noms(const std::vector<ComposantBloque>& bloques) {
  std::vector<std::string> resultat;
  for (const ComposantBloque& b : bloques) resultat.emplace_back(b.composant->nom);
  return resultat;
}

TEST(ComposantsBloques, SeulsCeuxAuDessusDuSeuilDansChaqueFenetre) {
  const struct {
    const char* cas;
    std::vector<Fenetre> fenetres;
    std::vector<std::string> attendus;
  } cas[] = {
      {"aucune fenêtre", {}, {}},
      {"au-dessus partout", {{m("gnome-shell", 50)}, {m("gnome-shell", 40)}, {m("gnome-shell", 30)}}, {"gnome-shell"}},
      {"au seuil exactement", {{m("Xorg", 10.0)}, {m("Xorg", 10.0)}}, {"Xorg"}},
      {"retombé une fois", {{m("Xorg", 50)}, {m("Xorg", 9.9)}, {m("Xorg", 50)}}, {}},
      {"absent d'une fenêtre", {{m("gvfsd", 80)}, {}, {m("gvfsd", 80)}}, {}},
      {"un programme ordinaire", {{m("firefox", 99)}, {m("firefox", 99)}}, {}},
      {"la casse compte", {{m("Gnome-shell", 99)}}, {}},
      {"le plus actif des processus du nom",
       {{m("gvfsd", 1), m("gvfsd", 30)}, {m("gvfsd", 25), m("gvfsd", 2)}},
       {"gvfsd"}},
      {"le plus bloqué d'abord",
       {{m("ibus-daemon", 90), m("plasmashell", 20)}, {m("plasmashell", 60), m("ibus-daemon", 15)}},
       {"plasmashell", "ibus-daemon"}},
  };
  for (const auto& c : cas) EXPECT_EQ(noms(composants_bloques(c.fenetres, 10.0, par_le_nom)), c.attendus) << c.cas;
}

TEST(ComposantsBloques, LaValeurRetenueEstLaPlusBasseDesFenetres) {
  const auto bloques = composants_bloques({{m("xfwm4", 70)}, {m("xfwm4", 35.5)}, {m("xfwm4", 90)}}, 10.0, par_le_nom);
  ASSERT_EQ(bloques.size(), 1u);
  EXPECT_EQ(bloques[0].pct_un_coeur, 35.5);
  EXPECT_EQ(std::string(bloques[0].composant->libelle_fr), "Gestionnaire de fenetres XFCE");
}

// The name is only what a process calls itself: the judgement of each process
// decides, and several processes judged the same component count as one.
TEST(ComposantsBloques, LeJugementDeChaqueProcessusDecide) {
  const auto* indexation = trouver_fantome("tracker-miner-fs-3");
  const auto* shell = trouver_fantome("gnome-shell");
  ASSERT_TRUE(indexation && shell);
  const ComposantDe juge = [&](const MesureProcessus& mesure) -> const ProcessusFantome* {
    if (mesure.pid == 1) return indexation;  // a cut name, told by its program
    if (mesure.pid == 2) return shell;
    return nullptr;  // another account's "gnome-shell", or a copy in a download folder
  };
  const auto fenetre = [](int pid, const char* nom, double pct) { return MesureProcessus{nom, pid, pct, pct}; };
  const std::vector<Fenetre> fenetres = {
      {fenetre(1, "tracker-miner-f", 40), fenetre(3, "gnome-shell", 99), fenetre(2, "gnome-shell", 12)},
      {fenetre(3, "gnome-shell", 99), fenetre(1, "tracker-miner-f", 35), fenetre(2, "gnome-shell", 11)},
  };
  const auto bloques = composants_bloques(fenetres, 10.0, juge);
  EXPECT_EQ(noms(bloques), (std::vector<std::string>{"tracker-miner-fs-3", "gnome-shell"}));
  ASSERT_EQ(bloques.size(), 2u);
  EXPECT_EQ(bloques[1].pct_un_coeur, 11.0) << "the session's own shell, not the other account's copy";
}

TEST(Langue, CelleDeLApplicationSinonLeFrancais) {
  const struct {
    std::string contenu;
    moteur::Langue attendue;
  } cas[] = {
      {R"({"langue": "en"})", moteur::Langue::en},
      {R"({"autre": 1, "langue": "en"})", moteur::Langue::en},
      {R"({"langue": "fr"})", moteur::Langue::fr},
      {R"({"langue": "EN"})", moteur::Langue::fr},
      {R"({"langue": ["en"]})", moteur::Langue::fr},
      {R"(["en"])", moteur::Langue::fr},
      {"", moteur::Langue::fr},
      {R"({"langue": "en")", moteur::Langue::fr},
      {"{\"langue\": \"en\xff\"}", moteur::Langue::fr},
  };
  for (const auto& c : cas) EXPECT_EQ(langue_choisie(c.contenu), c.attendue) << c.contenu;
}

TEST(Etat, SeRelitTelQuEcrit) {
  const EtatNotifications etat{{"Xorg", 1754550000}, {"gnome-shell", 1754553600}};
  EXPECT_EQ(lire_etat(ecrire_etat(etat)), etat);
  EXPECT_EQ(lire_etat(ecrire_etat({})), EtatNotifications{});
}

TEST(Etat, UnFichierAbimeSeLitVide) {
  for (const std::string contenu :
       {"", "garbage", "[1, 2]", "{\"Xorg\": ", "{\"Xorg\": \"1754550000\"}", "{\"Xorg\": 1.5e9}", "\xff\xfe"})
    EXPECT_TRUE(lire_etat(contenu).empty()) << contenu;
  // The good entries of a partly odd file are kept.
  EXPECT_EQ(lire_etat(R"({"Xorg": 12, "gvfsd": null})"), (EtatNotifications{{"Xorg", 12}}));
}

TEST(Etat, UneFoisParHeureAuPlus) {
  const std::int64_t t = 1754550000;
  constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
  constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
  const EtatNotifications etat{{"gnome-shell", t}, {"Xorg", MIN}, {"gvfsd", MAX}};
  const struct {
    const char* nom;
    std::int64_t maintenant;
    bool deja;
  } cas[] = {
      {"gnome-shell", t, true},
      {"gnome-shell", t + 3599, true},
      {"gnome-shell", t + 3600, false},
      {"gnome-shell", t + 86400, false},
      // The clock set back a little: still within the hour.
      {"gnome-shell", t - 600, true},
      {"gnome-shell", t - 7200, false},
      {"Xorg", t, false},
      {"gvfsd", t, false},
      {"plasmashell", t, false},
  };
  for (const auto& c : cas) EXPECT_EQ(deja_notifie(etat, c.nom, c.maintenant), c.deja) << c.nom << " " << c.maintenant;
}

TEST(Etat, ApresUneNotificationSeulesLesEntreesDeLHeureRestent) {
  const std::int64_t t = 1754550000;
  const EtatNotifications etat{{"Xorg", t - 4000}, {"gvfsd", t - 100}, {"gnome-shell", t - 5000}};
  EXPECT_EQ(etat_apres_notification(etat, "gnome-shell", t),
            (EtatNotifications{{"gvfsd", t - 100}, {"gnome-shell", t}}));
}

TEST(Notification, NommeLeComposantDansLaLangueChoisie) {
  for (const ProcessusFantome& composant : PROCESSUS_FANTOMES) {
    const Notification fr = notification_pour(composant, moteur::Langue::fr);
    const Notification en = notification_pour(composant, moteur::Langue::en);
    EXPECT_NE(fr.corps.find("« " + std::string(composant.libelle_fr) + " »"), std::string::npos) << fr.corps;
    EXPECT_NE(en.corps.find("« " + std::string(composant.libelle_en) + " »"), std::string::npos) << en.corps;
    // The short name of the process means nothing to the user.
    EXPECT_EQ(fr.corps.find(std::string(composant.nom) + " "), std::string::npos) << fr.corps;
    EXPECT_NE(fr.corps.find("Sorvane"), std::string::npos);
    EXPECT_NE(en.corps.find("Sorvane"), std::string::npos);
  }
  EXPECT_EQ(notification_pour(PROCESSUS_FANTOMES[2], moteur::Langue::fr).titre,
            "Sorvane : un composant du système tourne en boucle");
  EXPECT_EQ(notification_pour(PROCESSUS_FANTOMES[2], moteur::Langue::en).titre,
            "Sorvane: a system component is stuck in a loop");
}

}  // namespace
}  // namespace sorvane::veilleur

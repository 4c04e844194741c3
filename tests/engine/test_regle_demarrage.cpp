#include <gtest/gtest.h>

#include <map>

#include "engine/regle_demarrage.h"
#include "engine/textes.h"

namespace {

using namespace sorvane::moteur;

constexpr std::uint64_t S = 1000000;

// A manager's units as a table: (start, active) in seconds since the kernel
// began, and what each is ordered after.
struct Table {
  std::map<std::string, TempsUnite> temps;
  std::map<std::string, std::vector<std::string>> apres;
  SourceUnites source() const {
    return {[this](const std::string& n) -> std::optional<TempsUnite> {
              const auto t = temps.find(n);
              if (t == temps.end()) return std::nullopt;
              return t->second;
            },
            [this](const std::string& n) {
              const auto a = apres.find(n);
              return a == apres.end() ? std::vector<std::string>{} : a->second;
            }};
  }
  void unite(const std::string& nom, double debut, double active, std::vector<std::string> avant = {}) {
    temps[nom] = {static_cast<std::uint64_t>(debut * S), static_cast<std::uint64_t>(active * S)};
    apres[nom] = std::move(avant);
  }
};

std::vector<std::string> noms(const std::vector<MaillonChaine>& chaine) {
  std::vector<std::string> n;
  for (const auto& m : chaine) n.push_back(std::to_string(m.niveau) + ":" + m.unite);
  return n;
}

TEST(ChaineCritique, SuitCeQuiEstDevenuActifEnDernier) {
  Table t;
  t.unite("graphical.target", 20, 20, {"multi-user.target", "gdm.service"});
  t.unite("gdm.service", 5, 6, {"basic.target"});
  t.unite("multi-user.target", 19, 19, {"NetworkManager-wait-online.service", "cups.service"});
  t.unite("NetworkManager-wait-online.service", 4, 19, {"basic.target", "absente.service"});
  t.unite("cups.service", 4, 4.5, {"basic.target"});
  t.unite("basic.target", 3, 3, {});
  const auto chaine = chaine_critique("graphical.target", t.source(), 2 * S, 30 * S);
  EXPECT_EQ(noms(chaine), (std::vector<std::string>{"0:multi-user.target",
                                                    "1:NetworkManager-wait-online.service",
                                                    "2:basic.target"}));
  // Dated as systemd-analyze prints them: a unit that took time from its start.
  EXPECT_EQ(chaine[1].depuis_us, 2 * S);
  EXPECT_EQ(chaine[1].duree_us, 15 * S);
  EXPECT_EQ(chaine[0].depuis_us, 17 * S);
  EXPECT_EQ(chaine[0].duree_us, 0u);
}

TEST(ChaineCritique, EgalitesBouclesEtUnitesHorsDuDemarrage) {
  Table t;
  // Two units active at the same moment are both shown; a unit already shown is
  // shown again where the loop comes back to it but not followed further; one
  // that became active after the start finished, or never, is no part of it.
  t.unite("graphical.target", 10, 10, {"a.service", "b.service", "tard.service", "jamais.service"});
  t.unite("a.service", 8, 9, {"c.target"});
  t.unite("b.service", 7, 9, {"c.target"});
  t.unite("c.target", 5, 5, {"a.service"});
  t.unite("tard.service", 30, 40, {});
  t.unite("jamais.service", 0, 0, {});
  const auto chaine = chaine_critique("graphical.target", t.source(), 1 * S, 12 * S);
  EXPECT_EQ(noms(chaine), (std::vector<std::string>{"0:a.service", "1:c.target", "2:a.service",
                                                    "0:b.service", "1:c.target"}));
  EXPECT_TRUE(chaine_critique("graphical.target", SourceUnites{}, 0, 12 * S).empty());
}

TEST(ChaineCritique, UneChaineSansFinSArrete) {
  Table t;
  for (int i = 0; i < 500; ++i)
    t.unite("u" + std::to_string(i) + ".service", 1000 - i - 1, 1000 - i, {"u" + std::to_string(i + 1) + ".service"});
  EXPECT_LE(chaine_critique("u0.service", t.source(), 0, 2000 * S).size(), 256u);
}

ReleveDemarrage releve(double firmware, double noyau, double graphique, double fin) {
  ReleveDemarrage r;
  r.raison = RaisonSansDemarrage::aucune;
  r.firmware_us = static_cast<std::uint64_t>(firmware * S);
  r.loader_us = r.firmware_us / 2;
  r.userspace_us = static_cast<std::uint64_t>(noyau * S);
  if (graphique > 0) r.graphique_us = static_cast<std::uint64_t>(graphique * S);
  r.fin_us = static_cast<std::uint64_t>(fin * S);
  return r;
}

TEST(RegleDemarrage, SeuilsSurLAttenteDeLEcranDeConnexion) {
  fixer_langue_du_run(Langue::fr);
  struct Cas {
    double firmware, noyau, graphique, fin;
    int gravite;  // 0: no finding
    const char* etat;
  };
  const Cas cas[] = {
      {0, 3, 59.9, 59.9, 0, "OK"},
      {10, 3, 50, 80, 2, "ALERTE"},      // the firmware counts: the person waits for it too
      {0, 3, 119.9, 130, 2, "ALERTE"},   // judged on the login screen, not the last unit
      {0, 3, 120, 120, 3, "ALERTE"},
      {0, 3, 40, 200, 0, "OK"},          // slow after the login screen: no finding
      {0, 3, 0, 59.0, 0, "OK"},          // no login screen: the whole start
      {0, 3, 0, 61.0, 2, "ALERTE"},
  };
  for (const auto& c : cas) {
    const auto r = releve(c.firmware, c.noyau, c.graphique, c.fin);
    const auto constats = regle_duree_demarrage(r);
    SCOPED_TRACE(c.graphique);
    if (c.gravite == 0) {
      EXPECT_TRUE(constats.empty());
    } else {
      ASSERT_EQ(constats.size(), 1u);
      EXPECT_EQ(constats[0].gravite, c.gravite);
      EXPECT_EQ(constats[0].regle, "R13-demarrage-lent");
    }
    EXPECT_EQ(ligne_duree_demarrage(r, constats).first, c.etat);
  }
}

TEST(RegleDemarrage, LigneDuBilan) {
  fixer_langue_du_run(Langue::fr);
  auto r = releve(11.573, 3.699, 27.281, 44);
  r.session_us = 2400000;
  EXPECT_EQ(ligne_duree_demarrage(r, {}).second,
            "56 s, dont 39 s avant l'écran de connexion, puis 2.4 s pour ouvrir la session");
  fixer_langue_du_run(Langue::en);
  EXPECT_EQ(ligne_duree_demarrage(releve(0, 2, 9.1, 9.2), {}).second, "9 s to the login screen");
  EXPECT_EQ(ligne_duree_demarrage(releve(0, 2, 0, 48), {}).second, "48 s (no graphical login screen)");
  const std::pair<RaisonSansDemarrage, const char*> raisons[] = {
      {RaisonSansDemarrage::sans_systemd, "this system does not start with systemd: the start-up time is not known"},
      {RaisonSansDemarrage::sans_bus, "the system manager (systemd) does not answer on the D-Bus bus"},
      {RaisonSansDemarrage::en_cours, "the start-up has not finished yet: services are still being started"},
  };
  for (const auto& [raison, texte] : raisons) {
    ReleveDemarrage sans;
    sans.raison = raison;
    EXPECT_TRUE(regle_duree_demarrage(sans).empty());
    EXPECT_EQ(ligne_duree_demarrage(sans, {}), (std::pair<std::string, std::string>{"NON EVALUE", texte}));
  }
  fixer_langue_du_run(Langue::fr);
}

TEST(RegleDemarrage, NommeCeQuiACouteLePlus) {
  fixer_langue_du_run(Langue::fr);
  auto r = releve(14, 3, 90, 95);
  auto maillon = [](const char* nom, double s) { return MaillonChaine{nom, 1, 1 * S, static_cast<std::uint64_t>(s * S)}; };
  r.chaine = {maillon("multi-user.target", 0), maillon("docker.service", 1.7),
              maillon("NetworkManager-wait-online.service", 16.2), maillon("dbus.service", 0.9),
              maillon("systemd-fsck@dev-sda2.service", 6.0), maillon("laptop-mode.service", 2.0)};
  const auto constats = regle_duree_demarrage(r);
  ASSERT_EQ(constats.size(), 1u);
  const std::string& e = constats[0].explication;
  EXPECT_EQ(e,
            "Au dernier démarrage, l'écran de connexion est apparu 104 s après la mise sous tension. "
            "Ce qui l'a le plus fait attendre : « NetworkManager-wait-online.service » (16.2 s), qui attend "
            "que le réseau soit prêt avant de continuer, ce qui est rarement utile sur un ordinateur portable ; "
            "le micrologiciel de l'ordinateur (BIOS/UEFI) et le chargeur de démarrage (14.0 s), avant même le "
            "lancement de Linux ; « systemd-fsck@dev-sda2.service » (6.0 s), qui vérifie le système de fichiers "
            "d'un disque ; c'est long après un arrêt brutal ou sur un grand disque dur.");
  EXPECT_EQ(constats[0].technique,
            "firmware 7.0 s + loader 7.0 s + noyau 3.0 s + espace utilisateur 92.0 s ; graphical.target a 87.0 s ; "
            "chaine : docker.service @1.0s +1.7s, NetworkManager-wait-online.service @1.0s +16.2s, "
            "dbus.service @1.0s +0.9s, systemd-fsck@dev-sda2.service @1.0s +6.0s, laptop-mode.service @1.0s +2.0s");
}

TEST(RegleDemarrage, ExplicationsDesUnites) {
  fixer_langue_du_run(Langue::en);
  const std::pair<const char*, const char*> cas[] = {
      {"NetworkManager-wait-online.service",
       "waits for the network to be ready before going on, which is rarely useful on a laptop"},
      {"systemd-networkd-wait-online.service",
       "waits for the network to be ready before going on; only sharing or server services need it"},
      {"connman-wait-online.service",
       "waits for the network to be ready before going on; only sharing or server services need it"},
      {"systemd-fsck@dev-disk-by\\x2duuid-4b1c.service",
       "checks a drive's file system; it takes long after a sudden power-off or on a large hard disk"},
      {"dev-sda2.device",
       "waits for a drive or partition to be detected; a slow drive or a partition that no longer exists makes it wait"},
      {"plymouth-quit-wait.service",
       "takes the animated boot screen away: it is not slow itself, it waits for the services started before the login screen"},
      {"snapd.seeded.service",
       "prepares the Snap applications; on a slow drive this often delays the start by several seconds"},
      {"pmlogger.service", "is a system service; `systemctl status pmlogger.service` tells what it is for"},
  };
  for (const auto& [unite, texte] : cas) EXPECT_EQ(explication_unite(unite), texte) << unite;
  fixer_langue_du_run(Langue::fr);
}

}  // namespace

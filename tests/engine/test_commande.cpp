#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/commande.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;

class Executer : public essais::EtatDeRun {
 protected:
  essais::DossierTemporaire faux;
  essais::Variable path_{"PATH", faux.texte() + "/bin"};
};

TEST_F(Executer, ProgrammeAbsentOuNonExecutable) {
  EXPECT_EQ(executer_commande({"absent"}), std::nullopt);
  EXPECT_EQ(executer_commande({}), std::nullopt);
  faux.ecrire("bin/texte", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(executer_commande({"texte"}), std::nullopt);
  EXPECT_FALSE(programme_trouve("texte"));
  faux.dossier("bin/dossier");
  EXPECT_FALSE(programme_trouve("dossier"));
}

TEST_F(Executer, StatutNonNulEstUnResultat) {
  faux.script("bin/outil", "echo \"sortie $1 $2\"; echo erreur >&2; exit 3");
  EXPECT_TRUE(programme_trouve("outil"));
  const auto r = executer_commande({"outil", "un deux", "trois"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->statut, 3);
  EXPECT_EQ(r->sortie, "sortie un deux trois\n");
  EXPECT_EQ(r->erreur, "erreur\n");
}

TEST_F(Executer, LePremierDossierDuPathGagne) {
  faux.script("bin/outil", "echo premier");
  faux.script("autre/outil", "echo second");
  const essais::Variable path("PATH", faux.texte() + "/vide:" + faux.texte() + "/bin:" +
                                          faux.texte() + "/autre");
  const auto r = executer_commande({"outil"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sortie, "premier\n");
}

TEST_F(Executer, GrosseSortieSurLesDeuxTubesSansBlocage) {
  // Fills the error pipe before writing anything on the output.
  faux.script("bin/bavard",
              "/usr/bin/head -c 1500000 /dev/zero | /usr/bin/tr '\\0' e >&2\n"
              "/usr/bin/head -c 1200000 /dev/zero | /usr/bin/tr '\\0' s");
  const auto debut = std::chrono::steady_clock::now();
  const auto r = executer_commande({"bavard"}, 10);
  ASSERT_TRUE(r.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
  EXPECT_EQ(r->erreur.size(), 1500000u);
  EXPECT_EQ(r->sortie.size(), 1200000u);
  EXPECT_EQ(r->sortie.find_first_not_of('s'), std::string::npos);
}

TEST_F(Executer, OctetsInvalidesRemplaces) {
  faux.script("bin/binaire", "printf 'a\\377b\\n'; printf '\\351t\\351' >&2");
  const auto r = executer_commande({"binaire"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sortie, "a\xEF\xBF\xBD" "b\n");
  EXPECT_EQ(r->erreur, "\xEF\xBF\xBDt\xEF\xBF\xBD");
}

bool processus_vivant(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ligne;
  if (!std::getline(stat, ligne)) return false;
  const auto fin = ligne.rfind(')');
  // A zombie waiting for its reaper is dead already.
  return fin != std::string::npos && fin + 2 < ligne.size() && ligne[fin + 2] != 'Z';
}

TEST_F(Executer, HorsDelaiRienEtLesEnfantsSontTues) {
  const std::string fichier_pid = faux.texte() + "/enfant.pid";
  faux.script("bin/lent", "/bin/sleep 30 &\necho $! > " + fichier_pid + "\n/bin/sleep 30");
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(executer_commande({"lent"}, 0.3), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));

  pid_t enfant = 0;
  std::ifstream(fichier_pid) >> enfant;
  ASSERT_GT(enfant, 0);
  bool vivant = true;
  for (int i = 0; i < 100 && vivant; ++i) {
    vivant = processus_vivant(enfant);
    if (vivant) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(vivant) << "the background child outlived the time-out";
  if (vivant) ::kill(enfant, SIGKILL);
}

TEST_F(Executer, SortieFermeeMaisProgrammeQuiTraine) {
  faux.script("bin/muet", "exec >/dev/null 2>&1\n/bin/sleep 30");
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(executer_commande({"muet"}, 0.3), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));
}

TEST_F(Executer, LocaleCEtResteDeLEnvironnement) {
  // The user's language must not reach what the engine parses; the rest of the
  // environment (HOME for journalctl, PATH for scripts) must.
  const essais::Variable tout("LC_ALL", "fr_FR.UTF-8");
  const essais::Variable langue("LANG", "fr_FR.UTF-8");
  const essais::Variable maison("HOME", "/home/essai");
  faux.script("bin/env", "echo \"$LC_ALL|$LANG|$HOME\"; /usr/bin/env | /bin/grep -c '^LC_ALL='");
  const auto r = executer_commande({"env"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sortie, "C|fr_FR.UTF-8|/home/essai\n1\n");
}

TEST_F(Executer, LeBudgetRaccourcitLeDelaiPuisPlusRienNeDemarre) {
  const std::string temoin = faux.texte() + "/lance";
  faux.script("bin/lent", "/bin/sleep 30");
  faux.script("bin/rapide", "echo oui > " + temoin);
  fixer_budget_commandes(0.5);
  const auto debut = std::chrono::steady_clock::now();
  // Its own time-out would allow 20 seconds: the budget cuts it at half a second.
  EXPECT_EQ(executer_commande({"lent"}, 20), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));
  EXPECT_EQ(budget_commandes_restant(), 0.0);
  EXPECT_EQ(executer_commande({"rapide"}, 5), std::nullopt);
  EXPECT_FALSE(essais::fs::exists(temoin)) << "a command started after the budget was spent";
}

TEST_F(Executer, ChaqueCommandeDecompteSonTemps) {
  faux.script("bin/court", "/bin/sleep 0.3; exit 3");
  fixer_budget_commandes(10);
  const auto r = executer_commande({"court"}, 5);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->statut, 3);
  EXPECT_LT(budget_commandes_restant(), 9.8);
  EXPECT_GT(budget_commandes_restant(), 5.0);
  // A program that cannot start costs nothing.
  fixer_budget_commandes(10);
  EXPECT_EQ(executer_commande({"absent"}), std::nullopt);
  EXPECT_EQ(budget_commandes_restant(), 10.0);
}

// Several commands at once: never more than asked, each result to its own index, and
// at the time-out the ones still running are killed, the ones not started left.
TEST_F(Executer, EnParalleleBorneEtCoupeAuDelai) {
  const std::string trace = faux.texte() + "/trace";
  // Each one notes when it starts and ends, in nanoseconds.
  faux.script("bin/travail",
              "echo \"d $(/bin/date +%s%N)\" >> " + trace + "\n/bin/sleep 0.2\necho \"f $(/bin/date +%s%N)\" >> " +
                  trace + "\necho \"sortie $1\"; echo \"erreur $1\" >&2; exit $1");
  std::vector<std::vector<std::string>> commandes;
  for (int i = 0; i < 6; ++i) commandes.push_back({"travail", std::to_string(i)});
  std::vector<std::pair<std::size_t, ResultatCommande>> resultats;
  const auto fin = [&](std::size_t i, ResultatCommande&& r) { resultats.emplace_back(i, std::move(r)); };
  EXPECT_EQ(executer_en_parallele(commandes, 2, 20, fin), 6u);
  ASSERT_EQ(resultats.size(), 6u);
  for (const auto& [i, r] : resultats) {
    EXPECT_EQ(r.statut, static_cast<int>(i));
    EXPECT_EQ(r.sortie, "sortie " + std::to_string(i) + "\n");
    EXPECT_EQ(r.erreur, "erreur " + std::to_string(i) + "\n");
  }
  std::vector<std::pair<long long, int>> evenements;  // (time, +1 start / -1 end)
  std::ifstream lecture(trace);
  std::string genre;
  long long quand = 0;
  while (lecture >> genre >> quand) evenements.emplace_back(quand, genre == "d" ? 1 : -1);
  std::sort(evenements.begin(), evenements.end());
  int ensemble = 0, plus = 0;
  for (const auto& [t, delta] : evenements) plus = std::max(plus, ensemble += delta);
  EXPECT_EQ(evenements.size(), 12u);
  EXPECT_LE(plus, 2);
  EXPECT_EQ(plus, 2) << "never two at once";

  const std::string fichier_pid = faux.texte() + "/lent.pid";
  faux.script("bin/lent", "echo $$ > " + fichier_pid + "\nexec /bin/sleep 30");
  faux.script("bin/rapide", "echo vite");
  resultats.clear();
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(executer_en_parallele({{"rapide"}, {"lent"}, {"rapide"}, {"rapide"}}, 1, 0.5, fin), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));
  ASSERT_EQ(resultats.size(), 1u);
  EXPECT_EQ(resultats[0].first, 0u);
  pid_t lent = 0;
  std::ifstream(fichier_pid) >> lent;
  ASSERT_GT(lent, 0);
  EXPECT_FALSE(processus_vivant(lent));
  // Cut at its limit, the whole limit came off the budget.
  EXPECT_LE(budget_commandes_restant(), BUDGET_COMMANDES - 0.5);
}

TEST_F(Executer, EntreeStandardVide) {
  // A command that reads its input must not wait for the engine's own terminal.
  faux.script("bin/lecteur", "/bin/cat; echo fin");
  const auto r = executer_commande({"lecteur"}, 5);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sortie, "fin\n");
}

}  // namespace

#include <gtest/gtest.h>

#include <chrono>

#include "engine/regles_journal.h"
#include "engine/regles_journal_detail.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
using essais::DossierTemporaire;
using essais::Variable;

// A fixture tree for the system files and a PATH that holds only fake commands.
class Journal : public essais::EtatDeRun {
 protected:
  DossierTemporaire arbre;
  DossierTemporaire faux;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable path_{"PATH", faux.texte()};

  static std::vector<std::string> regles(const std::vector<Constat>& constats) {
    std::vector<std::string> r;
    for (const auto& c : constats) r.push_back(c.regle + "/" + std::to_string(c.gravite));
    return r;
  }
};

// ---- R3 ----

struct CasR3 {
  Langue langue;
  bool requis;
  double jours;
  std::vector<Constat> attendus;
};

class JugerRedemarrage : public essais::EtatDeRunParam<CasR3> {};

TEST_P(JugerRedemarrage, Cas) {
  fixer_langue_du_run(GetParam().langue);
  const auto c = juger_redemarrage(GetParam().requis, GetParam().jours);
  ASSERT_EQ(c.size(), GetParam().attendus.size());
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].gravite, GetParam().attendus[i].gravite);
    EXPECT_EQ(c[i].regle, GetParam().attendus[i].regle);
    EXPECT_EQ(c[i].titre, GetParam().attendus[i].titre);
    EXPECT_EQ(c[i].technique, GetParam().attendus[i].technique);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerRedemarrage,
    ::testing::Values(
        CasR3{Langue::en, true, 30.0,
              {{3, "R3-redemarrage-requis", "An update is waiting for a restart to take effect", "",
                "", "reboot-required detecte, uptime 30.0 j", ""}}},
        CasR3{Langue::en, false, 9.99, {}},
        CasR3{Langue::en, false, 10.0,
              {{2, "R3-uptime-eleve", "Your computer has not been restarted in 10.0 days", "", "",
                "uptime 10.0 j", ""}}},
        CasR3{Langue::fr, false, 12.35,
              {{2, "R3-uptime-eleve", "Votre ordinateur n'a pas ete redemarre depuis 12.35 jours",
                "", "", "uptime 12.35 j", ""}}}));

TEST_F(Journal, RedemarrageRequisParFichierOuParCommande) {
  EXPECT_FALSE(redemarrage_requis());
  faux.script("needs-restarting", "[ \"$1\" = -r ] && exit 1; exit 0");
  EXPECT_TRUE(redemarrage_requis());
  faux.script("needs-restarting", "exit 0");
  EXPECT_FALSE(redemarrage_requis());
  arbre.ecrire("var/run/reboot-required", "");
  EXPECT_TRUE(redemarrage_requis());
}

TEST_F(Journal, RegleRedemarrageSansCumul) {
  faux.script("needs-restarting", "exit 1");
  EXPECT_EQ(regles(regle_redemarrage(30.0)), std::vector<std::string>{"R3-redemarrage-requis/3"});
}

// ---- R4 ----

TEST(CompterJournal, StatutsZeroEtUnSeulement) {
  EXPECT_EQ(_compter_journal(std::nullopt), std::nullopt);
  EXPECT_EQ(_compter_journal(ResultatCommande{1, "", ""}), 0);
  EXPECT_EQ(_compter_journal(ResultatCommande{0, "a\n\n  \nb\nc", ""}), 3);
  EXPECT_EQ(_compter_journal(ResultatCommande{2, "a\n", ""}), std::nullopt);
  EXPECT_EQ(_compter_journal(ResultatCommande{-9, "a\n", ""}), std::nullopt);
}

TEST_F(Journal, JournalctlDepuisPasseLesBonsArguments) {
  EXPECT_EQ(_journalctl_depuis(14, MOTIF_THERMIQUE), std::nullopt);
  // Answers only to the exact expected command line.
  faux.script("journalctl",
              "[ \"$*\" = '-k --since=-14days -g thermal.*throttl|throttl.*thermal|temperature "
              "above threshold --no-pager -q -o cat' ] || exit 2\n"
              "printf 'CPU0: Core temperature above threshold\\n\\nCPU1: x\\n'");
  EXPECT_EQ(_journalctl_depuis(14, MOTIF_THERMIQUE), 2);
  faux.script("journalctl", "echo '-- No entries --' >&2; exit 1");
  EXPECT_EQ(_journalctl_depuis(14, MOTIF_THERMIQUE), 0);
  faux.script("journalctl", "echo 'No journal files were found.' >&2; exit 1");
  EXPECT_EQ(_journalctl_depuis(3, "x"), 0);
  faux.script("journalctl", "exit 4");
  EXPECT_EQ(_journalctl_depuis(3, "x"), std::nullopt);
}

struct CasR4 {
  std::optional<int> bridages;
  std::optional<Frequence> frequence;
  std::vector<std::string> techniques;
};

class JugerBridage : public essais::EtatDeRunParam<CasR4> {};

TEST_P(JugerBridage, Seuils) {
  std::vector<std::string> techniques;
  for (const auto& c : juger_bridage(GetParam().bridages, GetParam().frequence))
    techniques.push_back(c.regle + " " + c.technique);
  EXPECT_EQ(techniques, GetParam().techniques);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerBridage,
    ::testing::Values(
        CasR4{std::nullopt, std::nullopt, {}},
        CasR4{4, std::nullopt, {}},
        CasR4{5, std::nullopt,
              {"R4-bridage-thermique journal noyau, motif thermique : 5 sur 14 j"}},
        CasR4{0, Frequence{"2040000", "3400000"}, {}},
        CasR4{0, Frequence{"2000000", "3400000"},
              {"R4-frequence-basse 2000000 kHz / 3400000 kHz = 59.0%"}},
        CasR4{7, Frequence{"1200000", "3400000"},
              {"R4-bridage-thermique journal noyau, motif thermique : 7 sur 14 j",
               "R4-frequence-basse 1200000 kHz / 3400000 kHz = 35.0%"}},
        CasR4{0, Frequence{"1200000", "0"}, {}},
        CasR4{0, Frequence{"1.2", "3400000"}, {}},
        CasR4{0, Frequence{"1200000", "max"}, {}}));

using TextesBridage = essais::EtatDeRun;

TEST_F(TextesBridage, ExplicationsEtAction) {
  fixer_langue_du_run(Langue::en);
  const auto c = juger_bridage(6, Frequence{"1200000", "3400000"});
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].explication,
            "The system journal recorded 6 thermal-protection event(s) over the last 14 days. This "
            "is a protection mechanism: when the machine gets too hot, it throttles itself.");
  EXPECT_EQ(c[1].explication,
            "The processor is running at 35.0% of its maximum speed. This happens when the machine "
            "is protecting itself from heat, or when the power mode is too conservative.");
  EXPECT_EQ(c[1].action,
            "Check the power mode (your desktop's power manager, or `powerprofilesctl set "
            "performance`), and the device's ventilation.");
}

TEST_F(Journal, RegleBridageLitLaFrequenceDuPremierProcesseur) {
  arbre.ecrire("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "1200000\n");
  arbre.ecrire("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n");
  faux.script("journalctl", "printf 'a\\nb\\nc\\nd\\n'");
  const auto r = regle_bridage();
  EXPECT_EQ(r.nb_bridages, 4);  // below the finding, still counted for the cooling rule
  EXPECT_EQ(regles(r.constats), std::vector<std::string>{"R4-frequence-basse/2"});
}

TEST_F(Journal, RegleBridageSansJournalNiFrequence) {
  arbre.ecrire("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "");
  arbre.ecrire("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000");
  const auto r = regle_bridage();
  EXPECT_EQ(r.nb_bridages, 0);
  EXPECT_TRUE(r.constats.empty());
}

// ---- R5 ----

TEST(AnalyserDemarrages, ListeJson) {
  const auto d = _analyser_demarrages(
      R"([{"index":-2,"boot_id":"a","first_entry":1,"last_entry":1700000000123456},)"
      R"({"index":-1},{"last_entry":5},"bizarre",{"index":0,"last_entry":1765000000000000}])");
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->size(), 5u);
  EXPECT_EQ((*d)[0].index, -2);
  EXPECT_EQ((*d)[0].derniere_entree_us, 1700000000123456.0);
  EXPECT_EQ((*d)[1].derniere_entree_us, std::nullopt);
  EXPECT_EQ((*d)[2].index, std::nullopt);
  EXPECT_EQ(_analyser_demarrages("pas du json"), std::nullopt);
  EXPECT_EQ(_analyser_demarrages(R"({"index":0})"), std::nullopt);
}

struct CasR5 {
  Langue langue;
  int nb;
  int gravite;
  const char* titre;
  const char* explication;
};

class JugerArrets : public essais::EtatDeRunParam<CasR5> {};

TEST_P(JugerArrets, Seuils) {
  fixer_langue_du_run(GetParam().langue);
  const auto c = juger_arrets(GetParam().nb);
  if (GetParam().gravite == 0) {
    EXPECT_TRUE(c.empty());
    return;
  }
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].regle, "R5-plantages");
  EXPECT_EQ(c[0].gravite, GetParam().gravite);
  EXPECT_EQ(c[0].titre, GetParam().titre);
  EXPECT_EQ(c[0].explication, GetParam().explication);
  EXPECT_EQ(c[0].technique,
            "sessions sans extinction propre sur 30 j : " + std::to_string(GetParam().nb));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerArrets,
    ::testing::Values(
        CasR5{Langue::en, 0, 0, "", ""},
        CasR5{Langue::en, 1, 2, "An abnormal shutdown was detected",
              "1 unexpected shutdown(s) over the past month."},
        CasR5{Langue::fr, 2, 2, "Un arret anormal a ete detecte",
              "2 arret(s) inattendu(s) au cours du dernier mois."},
        CasR5{Langue::en, 3, 3, "Your computer has shut down or restarted abruptly several times",
              "3 abnormal shutdown(s) were detected over the past month (sessions with no clean "
              "shutdown trace in the system journal). This often happens due to overheating or a "
              "power issue."}));

long long microsecondes_il_y_a(int jours) {
  const auto t = std::chrono::system_clock::now() - std::chrono::hours(24 * jours);
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

TEST_F(Journal, RegleArretsJournalIllisible) {
  auto illisible = [] {
    const auto r = regle_arrets();
    return !r.nb_plantages && r.journal_illisible && r.constats.empty();
  };
  EXPECT_TRUE(illisible());  // no journalctl
  faux.script("journalctl", "exit 1");
  EXPECT_TRUE(illisible());
  faux.script("journalctl", "printf '  \\n'");
  EXPECT_TRUE(illisible());
  faux.script("journalctl", "echo 'pas du json'");
  EXPECT_TRUE(illisible());
}

TEST_F(Journal, RegleArretsSeulLeDemarrageCourant) {
  faux.script("journalctl", "echo '[{\"index\":0,\"last_entry\":" +
                                std::to_string(microsecondes_il_y_a(0)) + "}]'");
  const auto r = regle_arrets();
  EXPECT_EQ(r.nb_plantages, 0);
  EXPECT_FALSE(r.journal_illisible);
  EXPECT_TRUE(r.constats.empty());
}

TEST_F(Journal, RegleArretsCompteLesSessionsSansExtinctionPropre) {
  // -4: 31 days old, never looked at; -3 and -1: clean; -2: abrupt; 0: current.
  const std::string liste =
      "[{\"index\":-4,\"last_entry\":" + std::to_string(microsecondes_il_y_a(31)) +
      "},{\"index\":-3,\"last_entry\":" + std::to_string(microsecondes_il_y_a(20)) +
      "},{\"index\":-2,\"last_entry\":" + std::to_string(microsecondes_il_y_a(10)) +
      "},{\"index\":-1,\"last_entry\":" + std::to_string(microsecondes_il_y_a(2)) +
      "},{\"index\":0,\"last_entry\":" + std::to_string(microsecondes_il_y_a(0)) + "}]";
  faux.ecrire("liste.json", liste);
  faux.script("journalctl",
              "motif='Reached target (Power-Off|Reboot|Shutdown)|System is powering down|Started "
              "Reboot'\n"
              "case \"$*\" in\n"
              "  '--list-boots -o json --no-pager') /bin/cat " + faux.texte() + "/liste.json ;;\n"
              "  \"-b -3 -g $motif --no-pager -q -o cat\") echo 'Reached target Power-Off.' ;;\n"
              "  \"-b -1 -g $motif --no-pager -q -o cat\") echo 'System is powering down.'; exit 1 ;;\n"
              "  \"-b -2 -g $motif --no-pager -q -o cat\") printf '\\n'; exit 1 ;;\n"
              "  *) echo \"$*\" >> " + faux.texte() + "/inattendu; exit 2 ;;\n"
              "esac");
  fixer_langue_du_run(Langue::en);
  const auto r = regle_arrets();
  EXPECT_EQ(r.nb_plantages, 1);
  EXPECT_FALSE(r.journal_illisible);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].gravite, 2);
  EXPECT_EQ(r.constats[0].explication, "1 unexpected shutdown(s) over the past month.");
  EXPECT_FALSE(essais::fs::exists(faux.chemin() / "inattendu"));
}

}  // namespace

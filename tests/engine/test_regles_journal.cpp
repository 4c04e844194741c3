/*
 * Checks three rules that turn machine state into findings: a restart that is due or overdue (R3),
 * heat throttling and a low processor speed cap (R4), and abrupt shutdowns (R5). Tables of plain
 * values go to the juger_ and compter_ functions to pin thresholds and wording. Fixture tests then
 * run redemarrage_requis and the regle_ functions against a temporary tree and fake commands,
 * named by SORVANE_RACINE and PATH, so a test lays its files down before the call that reads them.
 * Journal content is handed over as hand-built ReleveJournal values. Much of the checking is about
 * keeping a count of zero apart from a count that could not be made.
 */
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
  // The two folders must stay declared before the two variables: members are initialised in
  // declaration order, and racine_ and path_ take their values from arbre.texte() and
  // faux.texte().
  DossierTemporaire arbre;
  DossierTemporaire faux;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable path_{"PATH", faux.texte()};

  // Flattens each finding to rule/severity, such as "R3-redemarrage-requis/3", so that one
  // comparison checks the number of findings, their order, their rules and their severities.
  static std::vector<std::string> regles(const std::vector<Constat>& constats) {
    std::vector<std::string> r;
    for (const auto& c : constats) r.push_back(c.regle + "/" + std::to_string(c.gravite));
    return r;
  }
};

// Gives microseconds since the epoch, counting a day as 24 hours. The clock is read again at each
// call, so two calls with the same argument differ slightly; the tests keep their moments whole
// days away from the limits for that reason.
double microsecondes_il_y_a(int jours) {
  const auto t = std::chrono::system_clock::now() - std::chrono::hours(24 * jours);
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
}

// ---- R3 ----

struct CasR3 {
  Langue langue;
  bool requis;
  double jours;
  // An empty list means that no finding may come out.
  std::vector<Constat> attendus;
};

class JugerRedemarrage : public essais::EtatDeRunParam<CasR3> {};

TEST_P(JugerRedemarrage, Cas) {
  // The language has to be set before the judging call, because the titles compared below are
  // already worded in what it returns.
  fixer_langue_du_run(GetParam().langue);
  const auto c = juger_redemarrage(GetParam().requis, GetParam().jours);
  // Fatal on a mismatch, so the loop never indexes past the end of the expected list. The strings
  // left empty in the table rows are not compared.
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
  // The fake answers 1 only when its first argument is -r, so the true result below also proves
  // that the option is passed.
  faux.script("needs-restarting", "[ \"$1\" = -r ] && exit 1; exit 0");
  EXPECT_TRUE(redemarrage_requis());
  faux.script("needs-restarting", "exit 0");
  EXPECT_FALSE(redemarrage_requis());
  // The file is empty, so its presence alone counts. It also outweighs the command, which still
  // answers 0 at this point.
  arbre.ecrire("var/run/reboot-required", "");
  EXPECT_TRUE(redemarrage_requis());
}

// The files each family leaves, the modules of the running kernel, and dnf5's own
// needs-restarting: one case each, on a machine where nothing else says so.
struct CasRedemarrage {
  // Becomes the suffix of the test name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* nom;
  std::vector<std::string> fichiers;  // below the root
  std::vector<std::string> dossiers;
  // Must not be null, since the test reads its first character to decide whether to create the
  // command.
  const char* dnf;  // body of a fake dnf; empty: none
  bool requis;
};

class RedemarrageRequis : public essais::EtatDeRunParam<CasRedemarrage> {
 protected:
  // Same declaration order as in Journal, for the same reason. GoogleTest builds a new fixture
  // object per case, so the files of one row cannot influence the next.
  DossierTemporaire arbre;
  DossierTemporaire faux;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable path_{"PATH", faux.texte()};
};

TEST_P(RedemarrageRequis, Cas) {
  // Fixes the running kernel for all rows; the module folders in the table are to be read against
  // 6.12.10-arch1-1. The final newline must not end up in the folder name looked for, or
  // modules_presents would come out as true.
  arbre.ecrire("proc/sys/kernel/osrelease", "6.12.10-arch1-1\n");
  for (const auto& f : GetParam().fichiers) arbre.ecrire(f, "");
  for (const auto& d : GetParam().dossiers) arbre.dossier(d);
  // Without a body no dnf is created, and PATH then offers none at all.
  if (*GetParam().dnf) faux.script("dnf", GetParam().dnf);
  EXPECT_EQ(redemarrage_requis(), GetParam().requis);
}

// With modules, what counts is whether the running kernel still has its folder, under usr/lib or
// lib: a newer kernel beside it changes nothing. With dnf, the exit status alone cannot decide, as
// dnf5_redemarrage and dnf_sans_la_commande both end with 1 and expect opposite answers; what they
// print is the difference. The first fake also ends with 2 unless it is called with exactly -C
// needs-restarting -r.
INSTANTIATE_TEST_SUITE_P(
    Cas, RedemarrageRequis,
    ::testing::Values(
        CasRedemarrage{"rien", {}, {}, "", false},
        CasRedemarrage{"opensuse", {"run/reboot-needed"}, {}, "", true},
        CasRedemarrage{"debian_sous_run", {"run/reboot-required"}, {}, "", true},
        // Arch after a kernel update: the new kernel's modules only.
        CasRedemarrage{"modules_remplaces", {}, {"usr/lib/modules/6.12.11-arch1-1/kernel"}, "",
                       true},
        CasRedemarrage{"modules_presents", {},
                       {"usr/lib/modules/6.12.11-arch1-1", "lib/modules/6.12.10-arch1-1"}, "",
                       false},
        // No modules folder at all: a kernel built whole, a container.
        CasRedemarrage{"sans_modules", {}, {"usr/lib"}, "", false},
        CasRedemarrage{"dnf5_redemarrage",
                       {},
                       {},
                       "[ \"$*\" = '-C needs-restarting -r' ] || exit 2\n"
                       "echo 'Core libraries or services have been updated since boot-up:'\n"
                       "echo '  * kernel'; echo\n"
                       "echo 'Reboot is required to fully utilize these updates.'; exit 1",
                       true},
        CasRedemarrage{"dnf5_rien",
                       {},
                       {},
                       "echo 'No core libraries or services have been updated since boot-up.'\n"
                       "echo 'Reboot should not be necessary.'; exit 0",
                       false},
        // dnf without the plugin: an unknown command ends with 1 too.
        CasRedemarrage{"dnf_sans_la_commande",
                       {},
                       {},
                       "echo 'No such command: needs-restarting. Please use /usr/bin/dnf --help' "
                       ">&2; exit 1",
                       false}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST_F(Journal, RegleRedemarrageSansCumul) {
  // 30 days would be enough for the uptime finding by itself, so a single result shows that the
  // required restart suppresses it on the full path too, from the command to the finding.
  faux.script("needs-restarting", "exit 1");
  EXPECT_EQ(regles(regle_redemarrage(30.0)), std::vector<std::string>{"R3-redemarrage-requis/3"});
}

// ---- R4 ----

struct CasR4 {
  // No value means that no count could be made, which is distinct from a count of 0.
  std::optional<int> bridages;
  // Two texts in kHz, the cap first and the hardware maximum second, kept as read so that the
  // judging function has to cope with malformed ones.
  std::optional<Frequence> frequence;
  // Rule and technique joined by a space, in the order the findings are expected.
  std::vector<std::string> techniques;
};

class JugerBridage : public essais::EtatDeRunParam<CasR4> {};

TEST_P(JugerBridage, Seuils) {
  std::vector<std::string> techniques;
  for (const auto& c : juger_bridage(GetParam().bridages, GetParam().frequence))
    techniques.push_back(c.regle + " " + c.technique);
  EXPECT_EQ(techniques, GetParam().techniques);
}

// Throttling is reported from 5 events on, not at 4. A cap of 2040000 over 3400000 is exactly 60%
// and passes, while 2000000 is 58.8% and is reported. The percentage is rounded to a whole number
// and then printed with one decimal, hence 59.0%, and 35.0% for 35.29%. When both findings apply,
// the thermal one comes first. A zero maximum or a text that is not a whole number gives no
// finding, which also avoids a division by zero.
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
  // Fatal, because both findings are indexed below: 6 events is past the limit of 5, and the cap
  // is about 35% of the maximum.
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

// One second in microseconds, the unit of the journal instants. Its long long type also keeps the
// products with day counts below from overflowing an int.
constexpr long long SECONDE = 1'000'000;

struct CasEpisodes {
  const char* nom;
  // Microseconds, in any order: the function cannot rely on sorted input.
  std::vector<long long> instants;
  // Lower bound of the period, in the same unit as instants.
  long long depuis;
  int episodes;
};

class CompterEpisodes : public ::testing::TestWithParam<CasEpisodes> {};

TEST_P(CompterEpisodes, Cas) {
  EXPECT_EQ(compter_episodes(GetParam().instants, GetParam().depuis), GetParam().episodes);
}

// An episode's window is counted from its first line, not from the latest one. In fenetre, the
// line at FENETRE_EPISODE_US - 1 joins the episode begun at 0, yet the line one microsecond later
// opens a second one. In desordre, taken by time, the instants are 100 s, 900 s and 900 s + 5 µs,
// so two episodes. In avant_la_periode, the line at 10 s falls before the 20 s bound and the two
// near 50 s make one.
INSTANTIATE_TEST_SUITE_P(
    Cas, CompterEpisodes,
    ::testing::Values(
        CasEpisodes{"aucun", {}, 0, 0},
        // Four processors write one episode within microseconds, Core and Package lines.
        CasEpisodes{"quatre_processeurs", {1000 * SECONDE, 1000 * SECONDE + 1, 1000 * SECONDE + 2,
                                           1000 * SECONDE + 3, 1000 * SECONDE + 20000},
                    0, 1},
        // The kernel repeats a processor's line every five minutes at most.
        CasEpisodes{"cinq_minutes_plus_tard", {1000 * SECONDE, 1300 * SECONDE, 1300 * SECONDE + 4},
                    0, 2},
        CasEpisodes{"fenetre", {0, FENETRE_EPISODE_US - 1, FENETRE_EPISODE_US}, 0, 2},
        CasEpisodes{"desordre", {900 * SECONDE, 100 * SECONDE, 900 * SECONDE + 5}, 0, 2},
        // Only the last 14 days: the lines before `depuis` are not counted.
        CasEpisodes{"avant_la_periode", {10 * SECONDE, 50 * SECONDE, 50 * SECONDE + 1},
                    20 * SECONDE, 1}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST_F(Journal, PlafondLePlusBasDesPolitiques) {
  const std::string cpufreq = arbre.texte() + "/cpufreq";
  // Writes one policy folder. The present speed is fixed at 400000 so that reading it by mistake
  // would show: against 4600000 it is under 9% and would raise a finding.
  auto politique = [&](const std::string& nom, const char* plafond, const char* maximale) {
    arbre.ecrire("cpufreq/" + nom + "/scaling_max_freq", plafond);
    arbre.ecrire("cpufreq/" + nom + "/cpuinfo_max_freq", maximale);
    arbre.ecrire("cpufreq/" + nom + "/scaling_cur_freq", "400000\n");
  };
  // The folder does not exist yet, and that has to give no value instead of an error.
  EXPECT_EQ(_plafond_le_plus_bas(cpufreq), std::nullopt);
  // Idle at its lowest speed, no cap: the present speed is no measure.
  politique("policy0", "4600000\n", "4600000\n");
  politique("policy1", "4600000\n", "4600000\n");
  auto f = _plafond_le_plus_bas(cpufreq);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->plafond, "4600000");
  EXPECT_TRUE(juger_bridage(0, f).empty());
  // big.LITTLE: the clusters' own maxima; the lowest ratio wins, not the lowest speed.
  politique("policy4", "1800000\n", "2208000\n");
  // The expected winner: 1000000 / 1800000 is about 56%, against 82% for policy4 and 100% for
  // policy0 and policy1.
  politique("policy10", "1000000\n", "1800000\n");
  // This policy and the next must be skipped: one cap is not a number, and the other has a maximum
  // of 0. That second cap, 900000, is the lowest in the tree, so a choice by speed would pick it.
  politique("policy2", "abc\n", "1800000\n");
  politique("policy3", "900000\n", "0\n");
  // A plain file among the policy folders, which the scan has to pass over.
  arbre.ecrire("cpufreq/boost", "1\n");
  f = _plafond_le_plus_bas(cpufreq);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->plafond + "/" + f->maximale, "1000000/1800000");
}

TEST_F(Journal, RegleBridageSansJournalLitLePlafond) {
  arbre.ecrire("sys/devices/system/cpu/cpufreq/policy0/scaling_max_freq", "1200000\n");
  arbre.ecrire("sys/devices/system/cpu/cpufreq/policy0/cpuinfo_max_freq", "3400000\n");
  // Full present speed beside a low cap: the finding below can only come from the cap.
  arbre.ecrire("sys/devices/system/cpu/cpufreq/policy0/scaling_cur_freq", "3400000\n");
  // With neither a journal nor processor counters, the count falls back to 0 and journal_illisible
  // tells that it is no real count. The speed cap is judged all the same.
  const auto r = regle_bridage(std::nullopt, std::chrono::system_clock::now());
  EXPECT_EQ(r.nb_bridages, 0);
  EXPECT_TRUE(r.journal_illisible);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].technique, "1200000 kHz / 3400000 kHz = 35.0%");
}

// The x86 thermal_throttle group of each processor, as the kernel lays it out: the
// core's counters, the package's (the same on each processor of the package) and
// the power-limit notices, which are no heat.
void processeurs_thermiques(const DossierTemporaire& arbre, const std::vector<long long>& coeurs,
                            long long paquet, long long limite_puissance = 0) {
  // Relative to the tree's root, as ecrire expects; the reading side gets the full path.
  const std::string cpu = "sys/devices/system/cpu/";
  for (std::size_t i = 0; i < coeurs.size(); ++i) {
    const std::string d = cpu + "cpu" + std::to_string(i) + "/thermal_throttle/";
    arbre.ecrire(d + "core_throttle_count", std::to_string(coeurs[i]) + "\n");
    // The durations differ from the counts used by the tests, so a duration taken for a count
    // would change the result.
    arbre.ecrire(d + "core_throttle_max_time_ms", "120\n");
    arbre.ecrire(d + "core_throttle_total_time_ms", "4000\n");
    arbre.ecrire(d + "core_power_limit_count", std::to_string(limite_puissance) + "\n");
    arbre.ecrire(d + "package_throttle_count", std::to_string(paquet) + "\n");
    arbre.ecrire(d + "package_throttle_max_time_ms", "300\n");
    arbre.ecrire(d + "package_throttle_total_time_ms", "9000\n");
    arbre.ecrire(d + "package_power_limit_count", std::to_string(limite_puissance) + "\n");
    arbre.ecrire(cpu + "cpu" + std::to_string(i) + "/topology/physical_package_id", "0\n");
  }
  // A range such as 0-3 for four processors. coeurs must hold at least one entry, since size() - 1
  // is unsigned and would wrap around on an empty list.
  arbre.ecrire(cpu + "online", "0-" + std::to_string(coeurs.size() - 1) + "\n");
  arbre.ecrire(cpu + "possible", "0-" + std::to_string(coeurs.size() - 1) + "\n");
  // These two folders start with cpu like the processor folders but have no number, so a scan by
  // prefix alone would take them in.
  arbre.dossier(cpu + "cpuidle");
  arbre.dossier(cpu + "cpufreq");
}

TEST_F(Journal, CompteursDeBridageDuProcesseur) {
  struct Cas {
    std::vector<long long> coeurs;
    long long paquet;
    long long limite_puissance;
    // The highest single counter, not a sum: {2, 7, 0, 1} with a package count of 3 gives 7, and
    // all-zero cores with a package count of 4 give 4. The third case expects 0, not an absent
    // value: the counters exist, and the 900 power-limit notices are left out.
    std::optional<long long> attendu;
  };
  for (const Cas& c : {Cas{{2, 7, 0, 1}, 3, 0, 7}, Cas{{0, 0, 0, 0}, 4, 0, 4},
                       Cas{{0, 0}, 0, 900, 0}}) {
    // A new tree for each case; in a shared one, cpu2 and cpu3 of the four-processor cases would
    // still be there for the two-processor one.
    DossierTemporaire a;
    processeurs_thermiques(a, c.coeurs, c.paquet, c.limite_puissance);
    EXPECT_EQ(compteurs_bridage(a.texte() + "/sys/devices/system/cpu"), c.attendu) << c.paquet;
  }
  // AMD, ARM, virtual machines: no counters at all; an unreadable counter is no count.
  DossierTemporaire sans;
  sans.ecrire("sys/devices/system/cpu/cpu0/topology/core_id", "0\n");
  sans.ecrire("sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "beaucoup\n");
  EXPECT_EQ(compteurs_bridage(sans.texte() + "/sys/devices/system/cpu"), std::nullopt);
}

TEST_F(Journal, SansJournalLeProcesseurCompteDepuisLeDemarrage) {
  fixer_langue_du_run(Langue::en);
  // 216000 seconds of uptime divided by 86400 gives the 2.5 days expected in the texts below.
  arbre.ecrire("proc/uptime", "216000.00 400000.00\n");
  processeurs_thermiques(arbre, {1, 6, 0, 2}, 5);
  const auto maintenant = std::chrono::system_clock::now();
  // The caller's reason for having no journal must come back unchanged in the result, even though
  // the processor's counters supply the number.
  auto r = regle_bridage(std::nullopt, maintenant, RaisonJournal::droits);
  EXPECT_EQ(r.nb_bridages, 6);
  EXPECT_TRUE(r.journal_illisible);
  EXPECT_TRUE(r.depuis_demarrage);
  EXPECT_EQ(r.raison, RaisonJournal::droits);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].explication,
            "The processor counted 6 thermal-protection event(s) since the last start, 2.5 days "
            "ago. This is a protection mechanism: when the machine gets too hot, it throttles "
            "itself.");
  EXPECT_EQ(r.constats[0].technique, "compteurs thermal_throttle : 6 depuis le demarrage (2.5 j)");
  // A journal that covers the 14 days keeps its own count, as it always did.
  ReleveJournal journal;
  // The counters in the tree still say 6, so the 0 expected below shows that a persistent journal
  // takes precedence over them.
  journal.persistant = true;
  r = regle_bridage(journal, maintenant);
  EXPECT_EQ(r.nb_bridages, 0);
  EXPECT_FALSE(r.depuis_demarrage);
  EXPECT_FALSE(r.journal_illisible);
  // Kept in memory since a start 3 days ago: the counters, and the reason the journal
  // could not count.
  journal.persistant = false;
  journal.demarrages = std::vector<DemarrageJournal>{
      {"courant", microsecondes_il_y_a(3), microsecondes_il_y_a(0)}};
  // No reason is passed this time: the rule itself finds that 3 days of journal do not cover 14
  // and sets incomplet.
  r = regle_bridage(journal, maintenant);
  EXPECT_TRUE(r.depuis_demarrage);
  EXPECT_EQ(r.raison, RaisonJournal::incomplet);
}

TEST_F(Journal, RegleBridageCompteLesEpisodesDesQuatorzeJours) {
  const auto maintenant = std::chrono::system_clock::now();
  const long long us =
      std::chrono::duration_cast<std::chrono::microseconds>(maintenant.time_since_epoch()).count();
  ReleveJournal journal;
  journal.persistant = true;
  // Each day gets four lines one microsecond apart, as four processors would write them. Five of
  // the days lie within the 14, just enough for the finding; without grouping, the count would be
  // 20.
  for (int jour : {20, 13, 9, 5, 3, 1})
    for (int cpu = 0; cpu < 4; ++cpu)
      journal.bridages_us.push_back(us - jour * 86400 * SECONDE + cpu);
  const auto r = regle_bridage(journal, maintenant);
  EXPECT_EQ(r.nb_bridages, 5);  // 24 lines, 6 episodes, one of them 20 days old
  EXPECT_FALSE(r.journal_illisible);
  EXPECT_EQ(regles(r.constats), std::vector<std::string>{"R4-bridage-thermique/2"});
}

TEST_F(Journal, UnJournalEnMemoireNeCouvreQueLeDemarrageCourant) {
  const auto maintenant = std::chrono::system_clock::now();
  // A journal whose single start is the running one, so how far back it reaches depends on jours
  // alone. The entries hold the id, the first moment and the last moment.
  auto demarre_il_y_a = [&](int jours) {
    ReleveJournal journal;  // no /var/log/journal: kept in memory
    journal.demarrages = std::vector<DemarrageJournal>{
        {"courant", microsecondes_il_y_a(jours), microsecondes_il_y_a(0)}};
    return journal;
  };
  // Started 3 days ago: nothing is known of the 11 days before.
  auto bridage = regle_bridage(demarre_il_y_a(3), maintenant);
  auto arrets = regle_arrets(demarre_il_y_a(3), maintenant);
  EXPECT_TRUE(bridage.journal_illisible);
  EXPECT_TRUE(arrets.journal_illisible);
  // No value, not 0: a short journal without any crash in it must not pass for a clean month.
  EXPECT_EQ(arrets.nb_plantages, std::nullopt);
  // Started 20 days ago: the 14 days are all there, not the 30.
  bridage = regle_bridage(demarre_il_y_a(20), maintenant);
  arrets = regle_arrets(demarre_il_y_a(20), maintenant);
  // Each rule measures the journal against its own period, 14 days for throttling and 30 for
  // shutdowns, so the same 20 days satisfy one and not the other.
  EXPECT_FALSE(bridage.journal_illisible);
  EXPECT_TRUE(arrets.journal_illisible);
  // Running for 40 days: a clean record.
  arrets = regle_arrets(demarre_il_y_a(40), maintenant);
  EXPECT_FALSE(arrets.journal_illisible);
  EXPECT_EQ(arrets.nb_plantages, 0);
  // A journal kept on disk with only the running start: no start ended in the month.
  ReleveJournal disque = demarre_il_y_a(3);
  // The same 3-day list gave no answer when kept in memory. On disk, earlier starts would have
  // left entries, so their absence means that there were none to count.
  disque.persistant = true;
  arrets = regle_arrets(disque, maintenant);
  EXPECT_EQ(arrets.nb_plantages, 0);
  EXPECT_FALSE(arrets.journal_illisible);
}

// ---- R5 ----

struct CasR5 {
  Langue langue;
  int nb;
  // 0 stands for no finding at all; the two texts of that row are then not read.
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
  // This text is the same in both languages, so a single expected string serves all rows.
  EXPECT_EQ(c[0].technique,
            "sessions sans extinction propre sur 30 j : " + std::to_string(GetParam().nb));
}

// One or two abrupt ends give severity 2 with a short text; from three on, severity 3 comes with
// another title and a longer explanation. The number is put into the text in each case.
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

TEST(CompterPlantages, DemarragesDuMoisSansFinPropre) {
  // Start a last wrote 31 days ago, one day outside this limit, so it is left out although its id
  // is not in propres.
  const double limite = microsecondes_il_y_a(30);
  const std::set<std::string, std::less<>> propres = {"b", "d", "e"};
  // a: 31 days old, not looked at; b, d: clean; c: abrupt; "": no id; e: current.
  const std::vector<DemarrageJournal> demarrages = {
      {"a", std::nullopt, microsecondes_il_y_a(31)}, {"b", std::nullopt, microsecondes_il_y_a(20)},
      {"c", std::nullopt, microsecondes_il_y_a(10)}, {"", std::nullopt, microsecondes_il_y_a(8)},
      {"f", std::nullopt, std::nullopt},             {"d", std::nullopt, microsecondes_il_y_a(2)},
      {"e", std::nullopt, microsecondes_il_y_a(0)}};
  // Only c is left. Start f has no last moment, so it cannot be placed within the month and is not
  // counted.
  EXPECT_EQ(compter_plantages(demarrages, propres, limite), 1);
  // The running start is never counted, clean end or not.
  EXPECT_EQ(compter_plantages({{"z", std::nullopt, microsecondes_il_y_a(0)}}, {}, limite), 0);
  // An empty list counts as 0 here. Telling an unknown list from an empty one is the work of
  // regle_arrets, not of this function.
  EXPECT_EQ(compter_plantages({}, {}, limite), 0);
}

TEST_F(Journal, RegleArretsJournalIllisible) {
  // All three signs have to agree: no count, the flag raised, and no finding made out of missing
  // data.
  auto illisible = [](const std::optional<ReleveJournal>& journal) {
    const auto r = regle_arrets(journal, std::chrono::system_clock::now());
    return !r.nb_plantages && r.journal_illisible && r.constats.empty();
  };
  EXPECT_TRUE(illisible(std::nullopt));
  ReleveJournal sans_liste;  // the list of starts could not be had
  // Being persistent is not enough for this rule, which needs the list of starts. regle_bridage
  // differs: it accepts a persistent journal without that list.
  sans_liste.persistant = true;
  EXPECT_TRUE(illisible(sans_liste));
}

TEST_F(Journal, RegleArretsSurLesDemarragesDuReleve) {
  ReleveJournal journal;
  journal.persistant = true;
  // Oldest first, with the running start last. a1 has no clean end and counts, b2 is in
  // extinctions_propres, and c3 is still running, so the result is 1. The first moments can be
  // absent because the journal is persistent.
  journal.demarrages = std::vector<DemarrageJournal>{
      {"a1", std::nullopt, microsecondes_il_y_a(9)},
      {"b2", std::nullopt, microsecondes_il_y_a(2)},
      {"c3", std::nullopt, microsecondes_il_y_a(0)}};
  journal.extinctions_propres = {"b2"};
  fixer_langue_du_run(Langue::en);
  const auto r = regle_arrets(journal, std::chrono::system_clock::now());
  EXPECT_EQ(r.nb_plantages, 1);
  EXPECT_FALSE(r.journal_illisible);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].explication, "1 unexpected shutdown(s) over the past month.");
}

}  // namespace

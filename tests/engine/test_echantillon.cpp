#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/echantillon.h"
#include "engine/echantillon_detail.h"
#include "engine/nombres.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;

// A child that spins on the processor until killed, or for 30 s at most.
pid_t lancer_boucle() {
  const pid_t boucle = ::fork();
  if (boucle == 0) {
    ::alarm(30);
    ::execl("/bin/sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return boucle;
}

// 52 fields as the kernel writes them; utime and stime are kernel fields 14 and 15.
std::string ligne_stat(const std::string& pid, const std::string& nom, long long utime,
                       long long stime) {
  return pid + " (" + nom + ") S 1 1 1 0 -1 4194560 100 0 0 0 " + std::to_string(utime) + " " +
         std::to_string(stime) + " 0 0 20 0 1 0 100 1000 10 18446744073709551615 0 0 0 0 0 0 0 "
         "0 0 0 0 0 17 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

TEST(AnalyserStat, NomEtTicks) {
  struct Cas {
    std::string ligne;
    std::optional<std::pair<std::string, long long>> attendu;
  };
  const std::vector<Cas> cas = {
      {ligne_stat("1873", "gnome-shell", 1200, 34), std::make_pair("gnome-shell", 1234LL)},
      {ligne_stat("2", "(sd-pam)", 1, 1), std::make_pair("(sd-pam)", 2LL)},
      {ligne_stat("3", "Web Content", 5, 6), std::make_pair("Web Content", 11LL)},
      {ligne_stat("4", "a) b (c", 7, 0), std::make_pair("a) b (c", 7LL)},
      // A name that is no UTF-8 comes out readable; the times after it are still found.
      {ligne_stat("11", "caf\xc3", 2, 2), std::make_pair("caf\xef\xbf\xbd", 4LL)},
      {"5 (court) S 1 2 3", std::nullopt},
      {"6 sans parenthese S 1 1 1 0 -1 0 0 0 0 0 1 2 0 0", std::nullopt},
      {"7 (x) S 1 1 1 0 -1 0 0 0 0 0 un deux 0 0", std::nullopt},
      {"8 (fin)", std::nullopt},
      // Times the kernel cannot write: signed, or past the type once added.
      {ligne_stat("9", "signe", -5, 3), std::nullopt},
      {ligne_stat("10", "enorme", 9223372036854775807LL, 1), std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(_analyser_stat(c.ligne), c.attendu) << c.ligne;
}

// The shape of a running kernel's /proc/stat (6.1, two processors): the aggregate
// line, one line per processor, then the interrupt and context counters.
std::string proc_stat(const std::string& agregat) {
  return "cpu  " + agregat + "\n"
         "cpu0 1044011 164958 117656 87442 1293 0 166 17612 0 0\n"
         "cpu1 1074867 146786 132326 55910 5204 0 759 17305 0 0\n"
         "intr 8549169 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 4 0 0 0 0 2868 820 0 "
         "248 1 500809 0 13110 7557 0 10270 25623 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         "ctxt 9216551\nbtime 1797380965\nprocesses 126150\nprocs_running 12\n"
         "procs_blocked 0\nsoftirq 3221892 0 650458 4 21223 500771 0 15 680522 0 1368899\n";
}

TEST(StatMachine, LigneAgregee) {
  struct Cas {
    std::string texte;
    std::optional<TempsMachine> attendu;
  };
  const std::vector<Cas> cas = {
      // user nice system idle iowait irq softirq steal guest guest_nice: the guests are
      // inside user and nice already; idle and iowait are not busy.
      {proc_stat("2118879 311745 249982 143353 6497 0 926 34917 5000 7"),
       TempsMachine{2118879 + 311745 + 249982 + 926 + 34917,
                    2118879 + 311745 + 249982 + 143353 + 6497 + 926 + 34917}},
      // Kernels before 2.6: four figures, no iowait.
      {"cpu  100 0 50 850\ncpu0 100 0 50 850\n", TempsMachine{150, 1000}},
      {"cpu0 1 2 3 4 5\n", std::nullopt},
      {"cpu  1 2 3\n", std::nullopt},
      {"cpu  1 2 x 4 5\n", std::nullopt},
      {"cpu  1 2 -3 4 5\n", std::nullopt},
      {"cpu  9223372036854775807 1 1 1 1\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cas) {
    const auto obtenu = _analyser_stat_machine(c.texte);
    ASSERT_EQ(obtenu.has_value(), c.attendu.has_value()) << c.texte;
    if (obtenu) {
      EXPECT_EQ(obtenu->occupe, c.attendu->occupe) << c.texte;
      EXPECT_EQ(obtenu->total, c.attendu->total) << c.texte;
    }
  }
  // What processes' own times add up to: user, nice and system, never the
  // interrupts nor a hypervisor's theft.
  EXPECT_EQ(_analyser_stat_machine(proc_stat("2118879 311745 249982 143353 6497 0 926 34917 5000 7"))->processus,
            2118879 + 311745 + 249982);
}

TEST(StatMachine, ChargeEntreDeuxLectures) {
  // Two processors over 8 s at 100 ticks a second: 1600 ticks in all. A build of
  // short-lived compilers kept them 97 % busy, which no pair of snapshots sees.
  EXPECT_EQ(charge_machine(TempsMachine{1000, 5000}, TempsMachine{2552, 6600}), 97.0);
  EXPECT_EQ(charge_machine(TempsMachine{1000, 5000}, TempsMachine{1003, 6600}), 0.2);
  // No time between them (a wait of 0), counters going back, or a reading missing.
  EXPECT_EQ(charge_machine(TempsMachine{1000, 5000}, TempsMachine{1000, 5000}), std::nullopt);
  EXPECT_EQ(charge_machine(TempsMachine{1000, 5000}, TempsMachine{900, 5100}), std::nullopt);
  EXPECT_EQ(charge_machine(TempsMachine{1000, 5000}, TempsMachine{1200, 5100}), std::nullopt);
  EXPECT_EQ(charge_machine(std::nullopt, TempsMachine{1000, 5000}), std::nullopt);
}

Instantane instantane(std::initializer_list<TempsProcessus> p) { return Instantane(p); }

TEST(CalculerMesures, SeuilTriEtCoeurs) {
  // 100 ticks per second over 10 s: 1 tick = 0.1 % of one processor.
  const auto a = instantane({{1, "a", 0}, {2, "b", 0}, {3, "c", 0}, {4, "d", 0}, {5, "e", 100},
                             {7, "parti", 0}, {9, "f", 0}});
  const auto b = instantane({{1, "a", 5}, {2, "b", 6}, {3, "c", 1000}, {4, "d", 2500},
                             {5, "e", 50}, {6, "nouveau", 9000}, {9, "f", 1000}});
  const auto m = calculer_mesures(a, b, 10.0, 100, 4);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].nom, "d");
  EXPECT_EQ(m[0].pct_un_coeur, 250.0);  // several busy threads exceed one processor
  EXPECT_EQ(m[0].pct_machine, 62.5);
  // Equal values keep the order of the second snapshot.
  EXPECT_EQ(m[1].pid, 3);
  EXPECT_EQ(m[2].pid, 9);
  EXPECT_EQ(m[2].pct_un_coeur, 100.0);
  EXPECT_EQ(m[2].pct_machine, 25.0);
  // 0.5 exactly is not kept; 0.6 is.
  EXPECT_EQ(m[3].nom, "b");
  EXPECT_EQ(m[3].pct_un_coeur, 0.6);
}

// The fields past the times: parent, flags, children's times and start time,
// as the kernel writes them; a line that stops early keeps what it has.
TEST(AnalyserStat, ParentEnfantsDemarrageEtNoyau) {
  const auto t = _analyser_stat_complet(
      "4242 (make) R 4100 4242 4100 34816 4242 4194304 900 7000 0 0 120 30 4500 800 20 0 1 0 "
      "987654 12000000 900 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->nom, "make");
  EXPECT_EQ(t->ticks, 150);
  EXPECT_EQ(t->parent, 4100);
  EXPECT_EQ(t->ticks_enfants, 5300);
  EXPECT_EQ(t->demarrage, 987654);
  EXPECT_FALSE(t->noyau);
  // A kernel worker, flags PF_KTHREAD | PF_WQ_WORKER | PF_NOFREEZE, its name
  // naming the work it does.
  const auto k = _analyser_stat_complet("3187 (kworker/u16:2+flush-259:0) I 2 0 0 0 -1 69238880 0 0 0 0 0 812 0 0 "
                                        "20 0 1 0 5022 0 0 18446744073709551615 0 0 0 0 0 0 0 2147483647 0 0 0 0 17 "
                                        "6 0 0 0 0 0\n");
  ASSERT_TRUE(k.has_value());
  EXPECT_TRUE(k->noyau);
  EXPECT_EQ(k->nom, "kworker/u16:2+flush-259:0");
  EXPECT_EQ(k->parent, 2);
  const auto court = _analyser_stat_complet("5 (x) S 1 1 1 0 -1 0 0 0 0 0 7 8");
  ASSERT_TRUE(court.has_value());
  EXPECT_EQ(court->ticks, 15);
  EXPECT_EQ(court->demarrage, -1);
  EXPECT_EQ(court->ticks_enfants, 0);
}

// A program born within the wait is measured whole, and only when its start
// time proves it was born after the first snapshot was begun; one under a
// reused number is a new program, not the old one's difference.
TEST(CalculerMesures, NesPendantLAttente) {
  // 100 ticks per second over 1 s: 1 tick = 1 % of one processor.
  const auto t = [](int pid, const char* nom, long long ticks, long long demarrage) {
    TempsProcessus p{pid, nom, ticks};
    p.demarrage = demarrage;
    return p;
  };
  const auto a = instantane({t(1, "ancien", 100, 50), t(4, "reutilise", 500, 20)});
  const auto b = instantane({t(1, "ancien", 130, 50), t(2, "ne", 87, 1001), t(3, "rate", 95, 10),
                             t(4, "nouveau", 60, 1500)});
  struct Cas {
    std::optional<long long> debut_a;
    std::vector<std::pair<std::string, double>> attendu;
  };
  const Cas cas[] = {
      {1000, {{"ne", 87.0}, {"nouveau", 60.0}, {"ancien", 30.0}}},
      // Born before: part of its time fell before the wait, nothing can be told.
      {1200, {{"nouveau", 60.0}, {"ancien", 30.0}}},
      {std::nullopt, {{"ancien", 30.0}}},
  };
  for (const Cas& c : cas) {
    std::vector<std::pair<std::string, double>> obtenu;
    for (const auto& m : calculer_mesures(a, b, 1.0, 100, 2, c.debut_a)) obtenu.emplace_back(m.nom, m.pct_un_coeur);
    EXPECT_EQ(obtenu, c.attendu) << c.debut_a.value_or(-1);
  }
}

// A program that ended within the wait is gone from the second snapshot: its
// parent's collected children times still tell what it used, less what it
// had used before the wait.
TEST(CalculerTermines, LesEnfantsRecueillisParLeurParent) {
  const auto t = [](int pid, const char* nom, long long ticks, int parent, long long enfants) {
    TempsProcessus p{pid, nom, ticks};
    p.parent = parent;
    p.ticks_enfants = enfants;
    p.demarrage = pid;
    return p;
  };
  // 100 ticks a second over 10 s: 10 ticks = 1 % of one processor.
  // cc1 ran under gcc, both gone since: make collected gcc with cc1 inside it,
  // and what both had used before the wait is not the wait's.
  const auto a = instantane({t(10, "make", 5, 1, 1000), t(11, "gcc", 20, 10, 0), t(12, "cc1", 300, 11, 0),
                             t(20, "bash", 1, 1, 0), t(30, "quitte", 50, 1, 0)});
  const auto b = instantane({t(10, "make", 8, 1, 1000 + 20 + 300 + 4000), t(20, "bash", 1, 1, 200),
                             t(40, "ne", 10, 20, 0)});
  const auto termines = calculer_termines(a, b, 10.0, 100, 35);
  ASSERT_EQ(termines.parents.size(), 2u);
  EXPECT_EQ(termines.parents[0].nom, "make");
  EXPECT_DOUBLE_EQ(termines.parents[0].pct_un_coeur, 400.0);
  EXPECT_EQ(termines.parents[1].nom, "bash");
  EXPECT_DOUBLE_EQ(termines.parents[1].pct_un_coeur, 20.0);
  EXPECT_DOUBLE_EQ(termines.pct_un_coeur, 420.0);
  // Alive at the end: make's 3 ticks, bash's none, the newborn's 10.
  EXPECT_DOUBLE_EQ(termines.pct_processus_mesures, 1.3);
}

// On this machine: a busy loop started after the first snapshot, and one that
// starts and ends within the wait, collected by this test as its parent.
TEST(CalculerMesures, UneBoucleLanceeApresLePremierInstantane) {
  const long clk = ::sysconf(_SC_CLK_TCK);
  timespec maintenant{};
  ASSERT_EQ(::clock_gettime(CLOCK_BOOTTIME, &maintenant), 0);
  const long long debut = maintenant.tv_sec * clk + maintenant.tv_nsec / (1'000'000'000L / clk);
  const Instantane a = _echantillon_cpu("/proc");
  const auto t1 = std::chrono::steady_clock::now();
  const pid_t boucle = lancer_boucle();
  ASSERT_GT(boucle, 0);
  const pid_t courte = ::fork();
  if (courte == 0) {
    ::execl("/bin/sh", "sh", "-c", "ulimit -t 1; while :; do :; done", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(courte, 0);
  int statut = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(courte, &statut, 0, &usage), courte);  // ended by its one second of processor
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Instantane b = _echantillon_cpu("/proc");
  const double ecoule = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  ::kill(boucle, SIGKILL);
  ::waitpid(boucle, &statut, 0);
  const auto trouve = [&](const std::vector<MesureProcessus>& mesures) {
    return std::find_if(mesures.begin(), mesures.end(), [&](const auto& m) { return m.pid == boucle; });
  };
  const auto dans_b = std::find_if(b.begin(), b.end(), [&](const auto& t) { return t.pid == boucle; });
  ASSERT_NE(dans_b, b.end());
  const auto avec = calculer_mesures(a, b, ecoule, clk, 1, debut);
  ASSERT_NE(trouve(avec), avec.end()) << "the loop born within the wait is not measured";
  // All of its time, however busy the machine kept it from running.
  EXPECT_DOUBLE_EQ(trouve(avec)->pct_un_coeur, arrondir(pct_de_ticks(dans_b->ticks, ecoule, clk), 1));
  const auto sans = calculer_mesures(a, b, ecoule, clk, 1);
  EXPECT_EQ(trouve(sans), sans.end());
  // The short one is gone, and counted under this test, which collected it:
  // what the kernel says it used, to the tick.
  const auto termines = calculer_termines(a, b, ecoule, clk, debut);
  const auto moi = std::find_if(termines.parents.begin(), termines.parents.end(),
                                [](const auto& p) { return p.pid == ::getpid(); });
  ASSERT_NE(moi, termines.parents.end());
  const double secondes = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  EXPECT_NEAR(moi->pct_un_coeur, secondes / ecoule * 100.0, pct_de_ticks(3, ecoule, clk));
}

TEST(CalculerMesures, UneAttenteNulleNeDivisePasParZero) {
  const auto m = calculer_mesures(instantane({{1, "x", 0}}), instantane({{1, "x", 1}}), 0.0, 100, 1);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].pct_un_coeur, 10.0);
}

class Echantillon : public ::testing::Test {
 protected:
  essais::DossierTemporaire arbre;
  essais::Variable racine_{"SORVANE_RACINE", arbre.texte()};
};

TEST_F(Echantillon, LitChaqueProcessusDeProc) {
  arbre.ecrire("proc/10/stat", ligne_stat("10", "Web Content", 70, 30));
  arbre.ecrire("proc/9/stat", ligne_stat("9", "bash", 1, 2));
  arbre.ecrire("proc/11/stat", "11 (abime");
  arbre.ecrire("proc/12/stat", ligne_stat("12", "nom\xFF", 0, 0));
  arbre.dossier("proc/13");  // ended since the listing: no stat
  arbre.ecrire("proc/self/stat", ligne_stat("1", "self", 0, 0));
  arbre.ecrire("proc/meminfo", "MemTotal: 1 kB");
  const auto i = _echantillon_cpu(arbre.texte() + "/proc");
  ASSERT_EQ(i.size(), 3u);
  EXPECT_EQ(i[0].pid, 9);
  EXPECT_EQ(i[1].pid, 10);
  EXPECT_EQ(i[1].nom, "Web Content");
  EXPECT_EQ(i[1].ticks, 100);
  EXPECT_EQ(i[2].nom, "nom\xEF\xBF\xBD");
}

TEST_F(Echantillon, LitLaTeteDeProcStat) {
  arbre.ecrire("proc/stat", proc_stat("2118879 311745 249982 143353 6497 0 926 34917 0 0"));
  const auto lu = _lire_stat_machine(arbre.texte() + "/proc/stat");
  ASSERT_TRUE(lu.has_value());
  EXPECT_EQ(lu->total, 2866299);
  // A first line past the head read is not the kernel's; nor is a fifo, never waited on.
  arbre.ecrire("proc/stat", "cpu  " + std::string(600, '1') + " 2 3 4 5\n");
  EXPECT_EQ(_lire_stat_machine(arbre.texte() + "/proc/stat"), std::nullopt);
  ASSERT_EQ(::mkfifo((arbre.texte() + "/proc/fifo").c_str(), 0600), 0);
  EXPECT_EQ(_lire_stat_machine(arbre.texte() + "/proc/fifo"), std::nullopt);
  EXPECT_EQ(_lire_stat_machine(arbre.texte() + "/proc/absent"), std::nullopt);
}

TEST(StatMachine, CeQueLeNoyauEcrit) {
  const auto avant = _lire_stat_machine("/proc/stat");
  ASSERT_TRUE(avant.has_value());
  EXPECT_GT(avant->total, avant->occupe);
}

TEST_F(Echantillon, SansProcNiAttente) {
  EXPECT_TRUE(_echantillon_cpu(arbre.texte() + "/proc").empty());
  EXPECT_TRUE(echantillonner_processeur(0).empty());
  EXPECT_EQ(echantillonner(0).charge_machine_pct, std::nullopt);
  EXPECT_THROW(echantillonner_processeur(-1), std::invalid_argument);
}

// What the probes after the wait read from the second snapshot: each folder's
// owner, the resident pages, the program link.
TEST_F(Echantillon, LeSecondInstantaneLitLesProprietaires) {
  arbre.ecrire("proc/9/stat", ligne_stat("9", "bash", 1, 2));
  std::filesystem::create_symlink("/usr/bin/bash (deleted)", arbre.chemin() / "proc/9/exe");
  arbre.ecrire("proc/10/stat", "10 (court) S 1 1 1 0 -1 0 0 0 0 0 3 4\n");
  // A kernel thread (PF_KTHREAD in field 9) runs no program file.
  arbre.ecrire("proc/11/stat", "11 (kworker/0:1) I 2 0 0 0 -1 69238880 0 0 0 0 5 6\n");
  std::filesystem::create_symlink("/usr/bin/bash", arbre.chemin() / "proc/11/exe");
  const auto sans = _echantillon_cpu(arbre.texte() + "/proc");
  ASSERT_EQ(sans.size(), 3u);
  EXPECT_EQ(sans[0].proprietaire, -1);
  EXPECT_EQ(sans[0].programme, std::nullopt);
  EXPECT_EQ(sans[0].pages_residentes, 10);
  EXPECT_EQ(sans[1].pages_residentes, -1);  // a line that stops before field 24
  const auto avec = _echantillon_cpu(arbre.texte() + "/proc", {.details = true});
  ASSERT_EQ(avec.size(), 3u);
  for (const auto& p : avec) EXPECT_EQ(p.proprietaire, static_cast<long long>(::geteuid()));
  EXPECT_EQ(avec[0].programme, "/usr/bin/bash (deleted)");  // as the link reads
  EXPECT_EQ(avec[1].programme, std::nullopt);
  EXPECT_TRUE(avec[2].noyau);
  EXPECT_EQ(avec[2].programme, std::nullopt);
}

// The first snapshot keeps its files open for the second only as far as the
// descriptors allow; the second reads every process all the same.
TEST_F(Echantillon, LesFichiersGardesRestentDansLaLimite) {
  for (int pid = 100; pid < 140; ++pid) arbre.ecrire("proc/" + std::to_string(pid) + "/stat",
                                                     ligne_stat(std::to_string(pid), "p", pid, 0));
  rlimit avant{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &avant), 0);
  // 128 are left for the rest of the run: 12 may be kept.
  rlimit basse = avant;
  basse.rlim_cur = std::min<rlim_t>(avant.rlim_max, 140);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &basse), 0);
  const std::size_t gardables = _fichiers_gardables();
  std::size_t gardes = 0;
  Instantane b;
  {
    FichiersStat fichiers;
    const auto a = _echantillon_cpu(arbre.texte() + "/proc", {.garder = &fichiers});
    gardes = fichiers.ouverts.size();
    b = _echantillon_cpu(arbre.texte() + "/proc", {.relire = &fichiers});
    EXPECT_EQ(a.size(), 40u);
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &avant), 0);
  EXPECT_EQ(gardables, basse.rlim_cur - 128);
  EXPECT_EQ(gardes, std::min<std::size_t>(gardables, 40));
  ASSERT_EQ(b.size(), 40u);
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].ticks, static_cast<long long>(100 + i));
}

// On this machine: the kept files read again give the times of that moment, a
// process ended in between is not there, one born since is.
TEST(EchantillonReel, LesFichiersGardesSontRelusAJour) {
  const pid_t boucle = lancer_boucle();
  ASSERT_GT(boucle, 0);
  const pid_t courte = ::fork();
  if (courte == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(courte, 0);
  const auto ticks_de = [](const Instantane& i, pid_t pid) -> std::optional<long long> {
    const auto t = std::find_if(i.begin(), i.end(), [&](const auto& x) { return x.pid == pid; });
    return t == i.end() ? std::nullopt : std::optional(t->ticks);
  };
  FichiersStat fichiers;
  const Instantane a = _echantillon_cpu("/proc", {.garder = &fichiers});
  ASSERT_TRUE(ticks_de(a, boucle).has_value());
  ASSERT_TRUE(std::any_of(fichiers.ouverts.begin(), fichiers.ouverts.end(),
                          [&](const auto& f) { return f.first == boucle; }));
  int statut = 0;
  ::kill(courte, SIGKILL);
  ::waitpid(courte, &statut, 0);
  const pid_t nee = ::fork();
  if (nee == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(nee, 0);
  // However busy the machine, until the loop has been given a tick more.
  std::optional<long long> frais;
  for (int essai = 0; essai < 1000; ++essai) {
    frais = ticks_de(_echantillon_cpu("/proc"), boucle);
    if (frais && *frais > *ticks_de(a, boucle)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Instantane b = _echantillon_cpu("/proc", {.relire = &fichiers, .details = true});
  ::kill(boucle, SIGKILL);
  ::waitpid(boucle, &statut, 0);
  ::kill(nee, SIGKILL);
  ::waitpid(nee, &statut, 0);
  ASSERT_TRUE(frais && *frais > *ticks_de(a, boucle));
  ASSERT_TRUE(ticks_de(b, boucle).has_value());
  EXPECT_GE(*ticks_de(b, boucle), *frais);
  if (nee != courte) {
    EXPECT_FALSE(ticks_de(b, courte).has_value());
  }
  EXPECT_TRUE(ticks_de(b, nee).has_value());
  const auto moi = std::find_if(b.begin(), b.end(), [](const auto& t) { return t.pid == ::getpid(); });
  ASSERT_NE(moi, b.end());
  EXPECT_EQ(moi->proprietaire, static_cast<long long>(::geteuid()));
}

}  // namespace

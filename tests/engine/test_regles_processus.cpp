/*
 * Checks the engine's processor and memory rules by running its functions on hand-made measures
 * and comparing the rule identifiers, numbers and exact texts they return. The process half goes
 * from thresholds, to where a component's program lies, to kernel threads, whose time is handed on
 * to a memory rule. The memory half goes from parsing the text of the proc files, to judging an
 * EtatMemoire, to the whole rule reading a temporary tree. Texts depend on the run's language, so
 * the text tests set it before they judge. One test reads the real /proc, and skips when no kernel
 * thread is visible there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/regles_processus.h"
#include "engine/echantillon_detail.h"
#include "engine/regles_processus_detail.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
using sorvane::OrigineProgramme;

// pct is a share of one core and may pass 100, while machine is the share of the whole computer.
// The kernel mark is not set here: a test that needs a kernel thread sets it on the result.
MesureProcessus mesure(const std::string& nom, int pid, double pct, double machine = 0.0) {
  return MesureProcessus{nom, pid, pct, machine};
}

// One row of the threshold table. regles and pids run in parallel, one entry for each expected
// finding, and both are empty when nothing must be reported.
struct CasR1 {
  const char* nom;
  std::vector<MesureProcessus> mesures;
  std::vector<std::string> regles;  // identifiers of the findings, in order
  std::vector<int> pids;
};

class JugerProcessus : public essais::EtatDeRunParam<CasR1> {};

// The findings are compared as whole lists, so an extra one, a missing one or a change of order
// fails the row.
TEST_P(JugerProcessus, Seuils) {
  const auto constats = juger_processus(GetParam().mesures, Langue::fr);
  std::vector<std::string> regles;
  std::vector<int> pids;
  for (const auto& c : constats) {
    regles.push_back(c.regle);
    // The number is read back from the technical line: 5 is the length of "(PID ", and stoi stops
    // at the closing bracket. A change in the form of that line breaks this test as well as the
    // text ones.
    pids.push_back(std::stoi(c.technique.substr(c.technique.find("(PID ") + 5)));
  }
  EXPECT_EQ(regles, GetParam().regles);
  EXPECT_EQ(pids, GetParam().pids);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JugerProcessus,
    ::testing::Values(
        CasR1{"fantome_au_seuil", {mesure("gnome-shell", 1, 10.0)}, {"R1-processus-bloque"}, {1}},
        CasR1{"fantome_sous_le_seuil", {mesure("gnome-shell", 1, 9.9)}, {}, {}},
        CasR1{"casse_exacte", {mesure("xorg", 1, 50.0)}, {"R1-gros-consommateur"}, {1}},
        CasR1{"temporaire_au_seuil", {mesure("apt", 1, 20.0)}, {"R1-activite-normale"}, {1}},
        CasR1{"temporaire_jamais_gros", {mesure("apt", 1, 60.0)}, {"R1-activite-normale"}, {1}},
        CasR1{"temporaire_sous_le_seuil", {mesure("updatedb", 1, 19.9)}, {}, {}},
        CasR1{"inconnu_au_seuil", {mesure("ffmpeg", 1, 45.0)}, {"R1-gros-consommateur"}, {1}},
        CasR1{"inconnu_sous_le_seuil", {mesure("ffmpeg", 1, 44.9)}, {}, {}},
        CasR1{"un_seul_par_nom",
              {mesure("java", 7, 80.0), mesure("java", 8, 50.0)}, {"R1-gros-consommateur"}, {7}},
        CasR1{"deux_programmes_dans_l_ordre",
              {mesure("java", 7, 90.0), mesure("blender", 3, 46.0)},
              {"R1-gros-consommateur", "R1-gros-consommateur"}, {7, 3}},
        CasR1{"le_plus_actif_du_nom_decide",
              {mesure("gvfsd", 4, 9.0), mesure("gvfsd", 5, 30.0)}, {}, {}}),
    [](const auto& p) { return std::string(p.param.nom); });

using ToutesLesMesures = essais::EtatDeRun;

// A desktop component is told by where its program lies, not by its name: the
// engine reads where only for the processes that bear a component's name.
TEST_F(ToutesLesMesures, UnComposantReconnuParSonProgramme) {
  struct Cas {
    const char* nom;
    OrigineProgramme origine;
    double pct;
    bool wayland;
    std::vector<std::string> regles;
    const char* action;  // the action key of the finding, or nothing
  };
  using O = OrigineProgramme;
  // The same name and load give different results as the origin changes. An unknown origin still
  // counts as the component; only a program found elsewhere loses that standing, and then needs
  // 45.0 instead of 10.0: silent at 12.0, reported at 50.0 as any unknown program. The Wayland
  // flag changes the advice for gnome-shell, which holds the session there, while Xorg and gvfsd
  // get the session advice without it.
  const Cas cas[] = {
      {"gnome-shell", O::systeme, 12.0, false, {"R1-processus-bloque"}, "R1.bloque.action"},
      {"gnome-shell", O::inconnue, 12.0, false, {"R1-processus-bloque"}, "R1.bloque.action"},
      // A copy run from a scratch folder is an unknown program.
      {"gnome-shell", O::ailleurs, 12.0, false, {}, nullptr},
      {"gnome-shell", O::ailleurs, 50.0, false, {"R1-gros-consommateur"}, "R1.inconnu.action"},
      // What holds the session is never said to be safe to close.
      {"gnome-shell", O::systeme, 12.0, true, {"R1-processus-bloque"}, "R1.bloque.action_session"},
      {"Xorg", O::systeme, 12.0, false, {"R1-processus-bloque"}, "R1.bloque.action_session"},
      {"gvfsd", O::inconnue, 12.0, false, {"R1-processus-bloque"}, "R1.bloque.action_session"},
      {"plasmashell", O::systeme, 12.0, true, {"R1-processus-bloque"}, "R1.bloque.action_session"},
      {"ibus-daemon", O::systeme, 12.0, false, {"R1-processus-bloque"}, "R1.bloque.action"},
  };
  for (const Cas& c : cas) {
    // Records each process whose origin the engine asks for. The second measure, ffmpeg, is there
    // to prove that an ordinary name triggers no lookup.
    std::vector<int> demandes;
    const auto constats = juger_processus(
        {mesure(c.nom, 77, c.pct), mesure("ffmpeg", 78, 1.0)}, Langue::fr,
        [&](const MesureProcessus& m) {
          demandes.push_back(m.pid);
          return c.origine;
        },
        c.wayland);
    std::vector<std::string> regles;
    for (const auto& constat : constats) regles.push_back(constat.regle);
    EXPECT_EQ(regles, c.regles) << c.nom << " " << static_cast<int>(c.origine);
    // Holds for the rows without a finding too: the origin is asked once, for 77 alone, whatever
    // the verdict.
    EXPECT_EQ(demandes, std::vector<int>{77}) << "only a component's name is looked up";
    // A null key marks a row that expects no finding, so there is no element 0 to read.
    if (c.action) {
      // ASSERT and not EXPECT, because the next line indexes the list and must not run on an empty
      // one.
      ASSERT_EQ(constats.size(), 1u);
      EXPECT_EQ(constats[0].action, T(c.action)) << c.nom;
    }
  }
}

// A name may hold "(PID n)" to send a close to another program: the line keeps
// the engine's number the only one of its kind.
TEST_F(ToutesLesMesures, UnNomNeFabriquePasDeNumero) {
  const auto constats = juger_processus({mesure("sh (PID 5927)", 1234, 99.0, 49.5)}, Langue::fr);
  ASSERT_EQ(constats.size(), 1u);
  // The name's own "(PID" comes out in lower case in the technical line, which leaves a single
  // match for a case-sensitive search.
  EXPECT_EQ(constats[0].technique, "sh (pid 5927) (PID 1234) : 99.0% d'un coeur, 49.5% machine");
  // The explanation names the program as it is.
  EXPECT_NE(constats[0].explication.find("« sh (PID 5927) »"), std::string::npos);
  // A reader that takes the first "(PID" finds the engine's.
  const auto premier = constats[0].technique.find("(PID ");
  EXPECT_EQ(std::stoi(constats[0].technique.substr(premier + 5)), 1234);
}



// The kernel's own threads, as the kernel names them: what each says the
// machine is doing.
TEST(TravailNoyau, DitParLeNomDuFil) {
  using W = TravailNoyau;
  // Two of the groups depend on more than the start of the name. A kworker is told by the work
  // named after its "+" or "-": flush and kblockd mean the disk, events means nothing in
  // particular, and a bare "kworker/1:2" says nothing either.
  const std::pair<std::string_view, W> cas[] = {
      {"kswapd0", W::memoire},
      {"kcompactd0", W::memoire},
      {"khugepaged", W::memoire},
      {"jbd2/nvme0n1p2-8", W::disque},
      {"kworker/u16:2+flush-259:0", W::disque},
      {"kworker/u16:2-flush-8:0", W::disque},
      {"kworker/3:1H-kblockd", W::disque},
      {"irq/125-iwlwifi", W::peripherique},
      {"ksoftirqd/3", W::peripherique},
      {"kworker/0:0-events", W::autre},
      {"kworker/1:2", W::autre},
      {"rcu_preempt", W::autre},
  };
  // The name is streamed on failure because one loop covers the whole table.
  for (const auto& [nom, travail] : cas) EXPECT_EQ(travail_du_fil(nom), travail) << nom;
}

// A kernel thread can never be closed: it is no program to report, and its
// time goes to what it says of the machine, the memory here.
TEST_F(ToutesLesMesures, UnFilDuNoyauNEstPasUnProgramme) {
  // Builds a measure marked as a kernel thread. The mark, not the name, is what keeps it out of
  // the findings on programs.
  auto fil = [](const char* nom, int pid, double pct) {
    MesureProcessus m = mesure(nom, pid, pct);
    m.noyau = true;
    return m;
  };
  // kswapd0 at 64.0 is well above the 45.0 mark of an unknown program, so it would be reported if
  // the kernel mark were ignored. ffmpeg at 50.0 shows that ordinary programs in the same list are
  // still judged.
  const std::vector<MesureProcessus> mesures = {fil("kswapd0", 120, 64.0), fil("kcompactd0", 121, 9.0),
                                                fil("jbd2/sda1-8", 400, 12.5), fil("ksoftirqd/0", 14, 4.0),
                                                mesure("ffmpeg", 900, 50.0)};
  std::vector<std::string> regles;
  // Keeps what stands before " (" in the technical line, which is the program's name, and not the
  // rule identifier that the variable's name suggests.
  for (const auto& c : juger_processus(mesures, Langue::fr)) regles.push_back(c.technique.substr(0, c.technique.find(" (")));
  EXPECT_EQ(regles, std::vector<std::string>{"ffmpeg"});
  const auto noyau = activite_noyau(mesures);
  ASSERT_EQ(noyau.size(), 2u);  // the interrupts' 4 % is below the mark
  EXPECT_EQ(noyau[0].travail, TravailNoyau::memoire);
  // Threads doing the same kind of work are added up: 64.0 for kswapd0 and 9.0 for kcompactd0 make
  // 73.0. The group carries the name of kswapd0, the busier of the two.
  EXPECT_DOUBLE_EQ(noyau[0].pct_un_coeur, 73.0);
  EXPECT_EQ(noyau[0].nom, "kswapd0");
  EXPECT_EQ(noyau[1].travail, TravailNoyau::disque);
  // The second argument is the list of findings already made; empty here, so the memory finding is
  // free to appear.
  const auto constats = juger_recuperation_memoire(noyau, {});
  ASSERT_EQ(constats.size(), 1u);
  EXPECT_EQ(constats[0].regle, "R2-memoire-recuperee");
  EXPECT_EQ(constats[0].gravite, 2);
  EXPECT_NE(constats[0].explication.find("73.0% d'un coeur du processeur a liberer de la memoire vive (kswapd0)"),
            std::string::npos)
      << constats[0].explication;
  // Said once: a memory already reported full needs no second finding.
  EXPECT_TRUE(juger_recuperation_memoire(noyau, {{3, "R2-memoire-saturee", "", "", "", "", ""}}).empty());
  // Disk work alone, 12.5 here, says nothing about memory and gives no finding.
  EXPECT_TRUE(juger_recuperation_memoire({noyau[1]}, {}).empty());
}

// The kernel threads of this very machine: kthreadd and its workers are told
// from programs by the flags of their stat line, whatever their names.
TEST(TravailNoyau, LesFilsDuNoyauDeCetteMachine) {
  // Both kinds are counted so that the test cannot pass merely because the loop met nothing.
  int fils = 0, programmes = 0;
  for (const auto& entree : std::filesystem::directory_iterator("/proc")) {
    const std::string nom = entree.path().filename().string();
    // Only the all-digit entries of /proc are processes; the others, such as "meminfo", are passed
    // over.
    if (nom.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream flux(entree.path() / "stat");
    std::string ligne;
    // A process may end between the listing of the directory and this read. That is normal on a
    // live machine, so the entry is skipped and not counted as a failure.
    if (!std::getline(flux, ligne)) continue;
    const auto t = _analyser_stat_complet(ligne);
    if (!t) continue;
    std::ifstream cmdline(entree.path() / "cmdline");
    // peek reports the end at once on an empty command line, and also when the file could not be
    // opened. A process that is no kernel thread but has an empty line, such as a zombie, is
    // therefore left out of both counts.
    const bool sans_ligne = cmdline.peek() == std::ifstream::traits_type::eof();
    if (t->noyau) {
      ++fils;
      // A kernel thread has no command line and descends from kthreadd.
      EXPECT_TRUE(sans_ligne) << ligne;
      // kthreadd is process 2 and its own parent is 0; the threads it starts have 2 as parent.
      EXPECT_TRUE(t->parent == 2 || t->parent == 0) << ligne;
    } else if (!sans_ligne) {
      ++programmes;
    }
  }
  // In a container, /proc may show only the container's own processes, and then there is nothing
  // to check.
  if (fils == 0) GTEST_SKIP() << "no kernel thread visible in this /proc";
  // At least one ordinary program must be seen: this test is itself running.
  EXPECT_GT(programmes, 0);
  std::ifstream kthreadd("/proc/2/stat");
  std::string ligne;
  // The name is checked first because number 2 may belong to an ordinary program where processes
  // have their own numbering.
  if (std::getline(kthreadd, ligne) && ligne.find("(kthreadd)") != std::string::npos) {
    EXPECT_TRUE(_analyser_stat_complet(ligne)->noyau);
  }
}

TEST_F(ToutesLesMesures, JugeesMemeAuDelaDeLaVingtCinquieme) {
  std::vector<MesureProcessus> mesures;
  // Each measure has its own name, or the rule of one finding per name would merge them. Loads go
  // from 60.0 down to 31.0, and those for i from 0 to 15 reach the 45.0 mark, hence 16.
  for (int i = 0; i < 30; ++i) mesures.push_back(mesure("p" + std::to_string(i), i, 60.0 - i));
  EXPECT_EQ(juger_processus(mesures, Langue::fr).size(), 16u);  // 60.0 down to 45.0
}

// The expected Constat lists severity, rule, title, explanation, action, technical line and place,
// in that order.
struct CasTextesR1 {
  Langue langue;
  MesureProcessus mesure;
  Constat attendu;
};

class TextesR1 : public essais::EtatDeRunParam<CasTextesR1> {};

TEST_P(TextesR1, TitreExplicationActionTechnique) {
  // The run's language is set as well as passed to the call, so that both agree for every text
  // compared.
  fixer_langue_du_run(GetParam().langue);
  const auto constats = juger_processus({GetParam().mesure}, GetParam().langue);
  ASSERT_EQ(constats.size(), 1u);
  const Constat& c = constats[0];
  const Constat& a = GetParam().attendu;
  EXPECT_EQ(c.gravite, a.gravite);
  EXPECT_EQ(c.regle, a.regle);
  EXPECT_EQ(c.titre, a.titre);
  EXPECT_EQ(c.explication, a.explication);
  EXPECT_EQ(c.action, a.action);
  EXPECT_EQ(c.technique, a.technique);
  // A finding on a process names no place, so this is checked against a constant for every row.
  EXPECT_EQ(c.ou, "");
}

// One row for each kind of finding, with component findings in both languages. The explanation
// uses the component's display name, "GNOME shell", while the technical line keeps the process
// name. The technical line stays in French even in an English run, and for normal activity it
// leaves out the machine share: apt is given 6.3 and the line does not show it.
INSTANTIATE_TEST_SUITE_P(
    Langues, TextesR1,
    ::testing::Values(
        CasTextesR1{Langue::en, mesure("gnome-shell", 1873, 35.2, 4.4),
                    {3, "R1-processus-bloque", "A system component is stuck in a loop",
                     "The « GNOME shell » component is using 35.2% of a processor core when it "
                     "should be doing nothing. It is what makes your computer heat up.",
                     "This component can be closed safely: it will restart on its own if your "
                     "system needs it.",
                     "gnome-shell (PID 1873) : 35.2% d'un coeur, 4.4% machine", ""}},
        CasTextesR1{Langue::fr, mesure("kwin_wayland", 900, 12.0, 3.0),
                    {3, "R1-processus-bloque", "Un composant du systeme tourne en boucle",
                     "Le composant « Gestionnaire de fenetres KDE » occupe 12.0% d'un coeur du "
                     "processeur alors qu'il ne devrait rien faire. C'est lui qui fait chauffer "
                     "votre ordinateur.",
                     "Ce composant peut etre ferme sans risque : il redemarrera tout seul si votre "
                     "systeme en a besoin.",
                     "kwin_wayland (PID 900) : 12.0% d'un coeur, 3.0% machine", ""}},
        CasTextesR1{Langue::en, mesure("apt", 42, 25.0, 6.3),
                    {1, "R1-activite-normale", "Your computer is busy, and that is normal",
                     "A apt is running. That is what is using your processor right now. Nothing "
                     "is broken.",
                     "Leave the computer on and wait: this usually finishes on its own.",
                     "apt (PID 42) : 25.0% d'un coeur", ""}},
        CasTextesR1{Langue::fr, mesure("Web Content", 5, 102.5, 25.6),
                    {2, "R1-gros-consommateur", "Un programme consomme beaucoup de processeur",
                     "Le programme « Web Content » occupe 102.5% d'un coeur du processeur. Si vous "
                     "vous en servez activement (jeu, montage, calcul), c'est normal. Sinon, il "
                     "vaut la peine de le fermer.",
                     "Si vous ne reconnaissez pas ce nom ou ne vous en servez plus, fermez-le "
                     "depuis le moniteur systeme.",
                     "Web Content (PID 5) : 102.5% d'un coeur, 25.6% machine", ""}}),
    [](const auto& p) { return "cas" + std::to_string(p.index); });

// ---- R2 ----

TEST(AnalyserMemoire, MeminfoEtZram) {
  // Lines that do not parse must be ignored without spoiling the others: a value that is no
  // number, a line without a colon, a swap row with "trois" for its size or with no used column.
  // Blanks around a key are dropped, so the indented MemAvailable counts.
  const auto e = _analyser_memoire(
      "MemTotal:       16000000 kB\nMemAvailable:    1992295 kB\nCommitted_AS: abc kB\n"
      "Committed_AS:   8000000 kB\n  MemAvailable  :  1992294 kB\nSansDeuxPoints 5\n",
      "Filename\tType\tSize\tUsed\tPriority\n"
      "/dev/zram0  partition  2000000  1400000  100\n"
      "/dev/zram1  partition  2000000  1400000  100\n"
      "/swapfile   file       8000000  8000000  -2\n"
      "/dev/zram2  partition  trois   1  100\n"
      "/dev/zram3  partition  5\n");
  EXPECT_EQ(e.disponible_ko, 1992294);  // a later line replaces an earlier one
  EXPECT_EQ(e.engage_ko, 8000000);
  // zram0 and zram1 are summed, 2000000 each, and kept apart from /swapfile: zram lives in memory,
  // and the swap rule looks only at disks.
  EXPECT_EQ(e.zram_taille_ko, 4000000);
  EXPECT_EQ(e.zram_utilise_ko, 2800000);
  EXPECT_EQ(e.echange_disque_taille_ko, 8000000);
  EXPECT_EQ(e.echange_disque_utilise_ko, 8000000);
}

TEST(AnalyserMemoire, EchangeSurPartitionEtFichier) {
  // As Debian's installer leaves it (a partition of an encrypted LVM) beside a file.
  const auto e = _analyser_memoire(
      "", "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
          "/dev/dm-2                               partition\t999420\t\t260\t\t-2\n"
          "/swapfile                               file\t\t2097148\t\t0\t\t-3\n");
  // 999420 + 2097148: partitions and files both count as disk swap, and columns may be separated
  // by runs of tabs as well as spaces.
  EXPECT_EQ(e.echange_disque_taille_ko, 3096568);
  EXPECT_EQ(e.echange_disque_utilise_ko, 260);
  EXPECT_EQ(e.zram_taille_ko, 0);
}

TEST(AnalyserMemoire, TaillesHorsBornes) {
  // Summed, sizes past the type stay at its bound; a signed one is no size.
  const auto e = _analyser_memoire(
      "", "Filename Type Size Used Priority\n"
          "/a partition 9223372036854775807 1 -2\n"
          "/b partition 9223372036854775807 1 -2\n"
          "/c partition -5 -5 -2\n");
  EXPECT_EQ(e.echange_disque_taille_ko, std::numeric_limits<long long>::max());
  // The two valid rows give 1 + 1. The row with -5 adds nothing, neither to the size nor to the
  // amount used.
  EXPECT_EQ(e.echange_disque_utilise_ko, 2);
}

// Both counters are needed: if either is absent, unreadable or negative the result is empty, not a
// pair half filled with zeros.
TEST(AnalyserVmstat, CompteursDEchange) {
  const auto c = _analyser_vmstat(
      "nr_free_pages 1000000\npgpgin 7142961\npgpgout 7986576\npswpin 1203\npswpout 88412\n"
      "pgmajfault 3506\n");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->entrees, 1203);
  EXPECT_EQ(c->sorties, 88412);
  // A kernel without swap support has neither line.
  EXPECT_EQ(_analyser_vmstat("nr_free_pages 1000000\npgpgin 7142961\n"), std::nullopt);
  EXPECT_EQ(_analyser_vmstat("pswpin x\npswpout 3\n"), std::nullopt);
  EXPECT_EQ(_analyser_vmstat("pswpin -9223372036854775808\npswpout 3\n"), std::nullopt);
}

// The two differences are added: 80 pages in and 700 out make 780. A missing reading gives 0,
// since nothing can be compared. A counter that went down, 5 to 1, counts as 0 and does not cancel
// the 4 of the other. A sum past the type stays at its maximum.
TEST(PagesEchangees, DifferenceDesDeuxLectures) {
  EXPECT_EQ(pages_echangees_entre(CompteursEchange{100, 200}, CompteursEchange{180, 900}), 780);
  EXPECT_EQ(pages_echangees_entre(CompteursEchange{100, 200}, CompteursEchange{100, 200}), 0);
  EXPECT_EQ(pages_echangees_entre(std::nullopt, CompteursEchange{1, 1}), 0);
  EXPECT_EQ(pages_echangees_entre(CompteursEchange{5, 5}, CompteursEchange{1, 9}), 4);
  const long long max = std::numeric_limits<long long>::max();
  EXPECT_EQ(pages_echangees_entre(CompteursEchange{0, 0}, CompteursEchange{max, max}), max);
}

// The first line of the swaps text is skipped whatever it holds, so a device written there is not
// counted.
TEST(AnalyserMemoire, LaPremiereLigneDesSwapsEstUnTitre) {
  const auto e = _analyser_memoire("", "/dev/zram0 partition 100 90 5\n");
  EXPECT_EQ(e.zram_taille_ko, 0);
}

constexpr long long GIO_EN_KIO = 1024 * 1024;  // kB in one GiB

// The values of etat are, in order: available and committed memory, zram size and used, disk swap
// size and used, all in kB, then the pages moved during the wait. Those left out at the end are
// zero.
struct CasR2 {
  const char* nom;
  EtatMemoire etat;
  double ram_totale;
  double ram_libre;
  double pct_libre;
  // True only in the row whose total is unknown, where the percentage is a plain 0 and not a
  // rounded share.
  bool pct_entier;
  std::vector<std::string> regles;
};

class JugerMemoire : public essais::EtatDeRunParam<CasR2> {};

TEST_P(JugerMemoire, Seuils) {
  const auto& c = GetParam();
  const auto r = juger_memoire(c.etat, c.ram_totale);
  // Exact equality on doubles works because the engine rounds these figures: 1992295 kB becomes
  // 1.9, and 1.9 out of 16.0 becomes 12.0.
  EXPECT_EQ(r.ram_libre_go, c.ram_libre);
  EXPECT_EQ(r.pct_ram_libre, c.pct_libre);
  EXPECT_EQ(r.pct_entier, c.pct_entier);
  std::vector<std::string> regles;
  for (const auto& k : r.constats) regles.push_back(k.regle);
  EXPECT_EQ(regles, c.regles);
}

// Saturation starts below 12 %, judged on the rounded share: 1.8 out of 16.0 is 11.25, so 11. Disk
// swap is reported only when commitment exceeds the RAM, and then on one of two signs: pages moved
// during the wait, or swap in use with less than 20 % free. 10486 kB is the smallest step that
// shows as 0.01 GB, making 16.01 against 16.0. Compression starts at 70 %: 2800000 out of 4000000
// reaches it, 2779000 gives 69.475 and does not. Findings come in the order saturation, swap,
// compression.
INSTANTIATE_TEST_SUITE_P(
    Cas, JugerMemoire,
    ::testing::Values(
        // 1.9 / 16.0 is 11.875, which rounds to 12: not saturated.
        CasR2{"arrondi_a_douze", {1992295, 0, 0, 0}, 16.0, 1.9, 12.0, false, {}},
        CasR2{"onze", {1887437, 0, 0, 0}, 16.0, 1.8, 11.0, false, {"R2-memoire-saturee"}},
        CasR2{"meminfo_absent", {0, 0, 0, 0}, 7.6, 0.0, 0.0, false, {"R2-memoire-saturee"}},
        CasR2{"total_inconnu", {0, 40 * GIO_EN_KIO, 0, 0}, 0.0, 0.0, 0.0, true, {}},
        // Memory promised beyond the RAM, as any browser does: nothing goes to a disk.
        CasR2{"engage_au_dessus_sans_echange", {8 * GIO_EN_KIO, 20 * GIO_EN_KIO, 0, 0}, 16.0, 8.0, 50.0, false,
              {}},
        // A disk swap with old pages in it while memory is plentiful.
        CasR2{"echange_disque_dormant", {8 * GIO_EN_KIO, 20 * GIO_EN_KIO, 0, 0, 2 * GIO_EN_KIO, GIO_EN_KIO}, 16.0, 8.0, 50.0,
              false, {}},
        // Pages moving to or from the disk swap during the sampling wait.
        CasR2{"engage_egal_au_total", {8 * GIO_EN_KIO, 16 * GIO_EN_KIO, 0, 0, 2 * GIO_EN_KIO, GIO_EN_KIO, 50}, 16.0, 8.0,
              50.0, false, {}},
        CasR2{"engage_un_centieme_au_dessus", {8 * GIO_EN_KIO, 16 * GIO_EN_KIO + 10486, 0, 0, 2 * GIO_EN_KIO, 0, 1},
              16.0, 8.0, 50.0, false, {"R2-swap-actif"}},
        // zram moves pages into memory, compressed, not onto a disk.
        CasR2{"zram_seul_en_mouvement", {GIO_EN_KIO, 20 * GIO_EN_KIO, 4000000, 100000, 0, 0, 5000}, 16.0, 1.0,
              6.0, false, {"R2-memoire-saturee"}},
        // A disk swap in use and less than a fifth of the memory left.
        CasR2{"echange_utilise_dix_neuf", {1992295, 12 * GIO_EN_KIO, 0, 0, 2 * GIO_EN_KIO, 4096}, 10.0, 1.9,
              19.0, false, {"R2-swap-actif"}},
        CasR2{"echange_utilise_vingt", {2 * GIO_EN_KIO, 12 * GIO_EN_KIO, 0, 0, 2 * GIO_EN_KIO, 4096}, 10.0, 2.0, 20.0,
              false, {}},
        CasR2{"echange_vide_dix_neuf", {1992295, 12 * GIO_EN_KIO, 0, 0, 2 * GIO_EN_KIO, 0}, 10.0, 1.9, 19.0,
              false, {}},
        CasR2{"zram_soixante_dix", {8 * GIO_EN_KIO, 0, 4000000, 2800000}, 16.0, 8.0, 50.0, false,
              {"R2-compression-memoire"}},
        CasR2{"zram_soixante_neuf", {8 * GIO_EN_KIO, 0, 4000000, 2779000}, 16.0, 8.0, 50.0, false, {}},
        CasR2{"tout_a_la_fois", {GIO_EN_KIO / 10, 20 * GIO_EN_KIO, 100, 100, 1000, 500}, 16.0, 0.1, 1.0, false,
              {"R2-memoire-saturee", "R2-swap-actif", "R2-compression-memoire"}}),
    [](const auto& p) { return std::string(p.param.nom); });

struct CasTextesR2 {
  Langue langue;
  EtatMemoire etat;
  double ram_totale;
  std::vector<Constat> attendus;
};

class TextesR2 : public essais::EtatDeRunParam<CasTextesR2> {};

TEST_P(TextesR2, TextesEtLignesTechniques) {
  // juger_memoire takes no language, so the run's language must be set before the call.
  fixer_langue_du_run(GetParam().langue);
  const auto constats = juger_memoire(GetParam().etat, GetParam().ram_totale).constats;
  // Stops here if the counts differ, because the loop reads both lists by the same index.
  ASSERT_EQ(constats.size(), GetParam().attendus.size());
  for (std::size_t i = 0; i < constats.size(); ++i) {
    const auto& c = constats[i];
    const auto& a = GetParam().attendus[i];
    EXPECT_EQ(c.gravite, a.gravite);
    EXPECT_EQ(c.regle, a.regle);
    EXPECT_EQ(c.titre, a.titre);
    EXPECT_EQ(c.explication, a.explication);
    EXPECT_EQ(c.action, a.action);
    EXPECT_EQ(c.technique, a.technique);
  }
}

// The first row sets off two rules at once: 891290 kB is 0.85 GB, 11 % of 7.6, and 9.0 GB are
// committed with disk swap in use. The second has half its memory free, so only the zram share of
// 70 % is reported.
INSTANTIATE_TEST_SUITE_P(
    Langues, TextesR2,
    ::testing::Values(
        CasTextesR2{Langue::en, {891290, 9 * GIO_EN_KIO, 0, 0, 2000000, 2000000}, 7.6,
                    {{3, "R2-memoire-saturee", "Your computer has run out of working memory (RAM)",
                      "Only 0.85 GB of memory are actually available out of 7.6 GB. When it fills "
                      "up, the system falls back on the disk (swap), which is far slower.",
                      "Close the programs and browser tabs you are not using. If the problem keeps "
                      "coming back, adding memory would fix it for good.",
                      "RAM disponible 0.85 Go / 7.6 Go (11.0%)", ""},
                     {2, "R2-swap-actif", "Your computer is falling back on the disk, low on RAM",
                      "Open programs are asking for 9.0 GB while the computer only has 7.6 GB of "
                      "working memory. The system moves the overflow onto the disk, which slows "
                      "everything down.",
                      "Close a few programs, or restart the session for a clean start.",
                      "Commit 9.0 Go > RAM physique 7.6 Go", ""}}},
        CasTextesR2{Langue::fr, {4 * GIO_EN_KIO, 0, 4000000, 2800000}, 8.0,
                    {{2, "R2-compression-memoire",
                      "Le systeme compresse la memoire vive en permanence",
                      "La mémoire compressée (zram/zswap) est utilisée à 70.0%. Faute de RAM libre, "
                      "le systeme passe son temps a compresser et decompresser des donnees.",
                      "Meme remede : fermer des programmes, ou redemarrer la session.",
                      "zram : 2800000 Ko / 4000000 Ko (70.0%)", ""}}}),
    [](const auto& p) { return "cas" + std::to_string(p.index); });

// Gives each test its own tree, from which the engine reads proc/meminfo, proc/swaps and
// proc/vmstat in place of the machine's files.
class RegleMemoire : public essais::EtatDeRun {
 protected:
  essais::DossierTemporaire arbre;
  // Must stay declared after arbre: members are built in order, and this one needs the path of the
  // finished tree.
  essais::Variable racine_{"SORVANE_RACINE", arbre.texte()};
};

TEST_F(RegleMemoire, LitMeminfoEtSwapsDansLArbre) {
  arbre.ecrire("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 524288 kB\n");
  arbre.ecrire("proc/swaps", "Filename Type Size Used Priority\n/dev/zram0 partition 1000 800 100\n");
  // 524288 kB is 0.5 GB, and 0.5 out of 7.6 is 6.58 %, rounded to 7. zram is 800 out of 1000,
  // above its mark of 70 %.
  const auto r = regle_memoire(7.6, 0);
  EXPECT_EQ(r.ram_libre_go, 0.5);
  EXPECT_EQ(r.pct_ram_libre, 7.0);
  ASSERT_EQ(r.constats.size(), 2u);
  EXPECT_EQ(r.constats[0].regle, "R2-memoire-saturee");
  EXPECT_EQ(r.constats[1].regle, "R2-compression-memoire");
}

TEST_F(RegleMemoire, LesPagesEchangeesPendantLAttenteDecident) {
  arbre.ecrire("proc/meminfo", "MemAvailable: 4194304 kB\nCommitted_AS: 10000000 kB\n");
  // The swap has a size but nothing in it, so only pages in movement can set off the swap rule.
  arbre.ecrire("proc/swaps", "Filename Type Size Used Priority\n/dev/sda3 partition 1000 0 -2\n");
  arbre.ecrire("proc/vmstat", "pgpgin 5\npswpin 10\npswpout 20\n");
  // The first reading must be taken before vmstat is rewritten; the two readings stand for the two
  // ends of the sampling wait.
  const auto avant = lire_compteurs_echange();
  arbre.ecrire("proc/vmstat", "pgpgin 5\npswpin 10\npswpout 64\n");
  const auto pages = pages_echangees_entre(avant, lire_compteurs_echange());
  EXPECT_EQ(pages, 44);
  // With the same files and no page moved there is no finding: 4 GB of 7.6 are free, about 53 %.
  // The 44 pages alone make the difference in the next call.
  EXPECT_TRUE(regle_memoire(7.6, 0).constats.empty());
  const auto r = regle_memoire(7.6, pages);
  ASSERT_EQ(r.constats.size(), 1u);
  // 10000000 kB is 9.54 GB, above the 7.6 of RAM, which the rule requires besides the moving
  // pages.
  EXPECT_EQ(r.constats[0].technique, "Commit 9.54 Go > RAM physique 7.6 Go");
}

}  // namespace

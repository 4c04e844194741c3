/*
 * Checks how answers from journalctl become what is kept about past starts: boots that ended
 * cleanly, times of throttling lines, and the list of boots. The parsers are fed text built by
 * entree(), one JSON object per line, while the steps that judge a finished command get a
 * ResultatCommande holding its status, output and error text. The LireJournal tests run
 * lire_journal against a shell script named journalctl, reached through a replaced PATH.
 * Throughout, an absent optional means no usable answer and is kept apart from an empty reading.
 */
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <chrono>
#include <fstream>

#include "engine/journal_systeme.h"
#include "engine/journal_systeme_detail.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;

// One line of `journalctl -o json --output-fields=MESSAGE,_PID,_TRANSPORT,_SYSTEMD_UNIT`
// in the form systemd 252 writes it (keys in any order, numbers as strings).
std::string entree(const std::string& message, const std::string& champs,
                   const std::string& boot = "8b1bf0b8105a4bff9b608e1896c257b4",
                   long long temps = 1794916126363727) {
  // message goes in raw, so the caller supplies its JSON quotes, a byte array or null. champs
  // lands just before the closing brace and must bring its own leading comma. The final newline
  // lets several entries be joined into one output.
  return "{\"_BOOT_ID\":\"" + boot + "\",\"MESSAGE\":" + message +
         ",\"__REALTIME_TIMESTAMP\":\"" + std::to_string(temps) +
         "\",\"__CURSOR\":\"s=be1f;i=3b\",\"__MONOTONIC_TIMESTAMP\":\"2730097252\"" + champs + "}\n";
}

const std::string PID1 = ",\"_PID\":\"1\",\"_TRANSPORT\":\"journal\"";
const std::string LOGIND = ",\"_PID\":\"596\",\"_TRANSPORT\":\"journal\","
                           "\"_SYSTEMD_UNIT\":\"systemd-logind.service\"";
const std::string NOYAU = ",\"_TRANSPORT\":\"kernel\"";
// Same transport as logind, and the wording can match PID 1's, so only _PID and the unit tell this
// writer apart.
const std::string SESSION = ",\"_PID\":\"1402\",\"_TRANSPORT\":\"journal\","
                            "\"_SYSTEMD_UNIT\":\"user@1000.service\"";
const std::string PROGRAMME = ",\"_PID\":\"4000\",\"_TRANSPORT\":\"syslog\","
                              "\"_SYSTEMD_UNIT\":\"session-2.scope\"";

// Which entries are a clean end, and which a throttling line, by their wording and
// by who wrote them.
struct CasEntree {
  const char* nom;
  std::string message;  // as JSON
  std::string champs;
  bool propre;
  bool bridage;
};

class AnalyserEntrees : public ::testing::TestWithParam<CasEntree> {};

TEST_P(AnalyserEntrees, Cas) {
  // Each row is parsed alone, so a size of 1 or 0 says whether that one entry was taken. A row
  // that is false on both counts must leave both collections empty.
  const auto r = _analyser_entrees(entree(GetParam().message, GetParam().champs));
  EXPECT_EQ(r.extinctions_propres.size(), GetParam().propre ? 1u : 0u);
  EXPECT_EQ(r.bridages_us.size(), GetParam().bridage ? 1u : 0u);
  if (GetParam().bridage) {
    // This is the default temps of entree(). It is written as a JSON string and must come back as
    // the same integer, in microseconds.
    EXPECT_EQ(r.bridages_us[0], 1794916126363727);
  }
}

// Several rows share a wording and change only the writer: "System is rebooting." counts from
// logind's unit, but not from session-2.scope, nor from an entry that merely carries the
// identifier systemd-logind. The lambda turns nom into the test's name, so a new row needs a
// unique nom made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, AnalyserEntrees,
    ::testing::Values(
        // systemd 252
        CasEntree{"cible_reboot_252", "\"Reached target reboot.target - System Reboot.\"", PID1,
                  true, false},
        CasEntree{"cible_poweroff_252", "\"Reached target poweroff.target - System Power Off.\"",
                  PID1, true, false},
        CasEntree{"cible_shutdown_252", "\"Reached target shutdown.target - System Shutdown.\"",
                  PID1, true, false},
        CasEntree{"cible_halt_252", "\"Reached target halt.target - System Halt.\"", PID1, true,
                  false},
        CasEntree{"cible_kexec_252", "\"Reached target kexec.target - Reboot via kexec.\"", PID1,
                  true, false},
        // systemd 248 and before
        CasEntree{"ancienne_reboot", "\"Reached target Reboot.\"", PID1, true, false},
        CasEntree{"ancienne_power_off", "\"Reached target Power-Off.\"", PID1, true, false},
        CasEntree{"ancienne_shutdown", "\"Reached target Shutdown.\"", PID1, true, false},
        CasEntree{"ancienne_started", "\"Started Power-Off.\"", PID1, true, false},
        CasEntree{"casse_ignoree", "\"REACHED TARGET REBOOT.TARGET - SYSTEM REBOOT.\"", PID1, true,
                  false},
        // logind
        CasEntree{"logind_reboot", "\"System is rebooting.\"", LOGIND, true, false},
        CasEntree{"logind_motif", "\"System is powering down (maintenance).\"", LOGIND, true,
                  false},
        CasEntree{"logind_halt", "\"System is halting.\"", LOGIND, true, false},
        CasEntree{"logind_autre_cible", "\"System is shutting down.\"", LOGIND, true, false},
        // Not a shutdown: the user's manager at a logout, a program, other targets.
        CasEntree{"deconnexion", "\"Reached target shutdown.target - Shutdown.\"", SESSION, false,
                  false},
        CasEntree{"programme", "\"System is rebooting.\"", PROGRAMME, false, false},
        CasEntree{"logind_usurpe", "\"System is rebooting.\"",
                  ",\"_PID\":\"4000\",\"SYSLOG_IDENTIFIER\":\"systemd-logind\"", false, false},
        CasEntree{"cible_graphique", "\"Reached target graphical.target - Graphical Interface.\"",
                  PID1, false, false},
        CasEntree{"demarrage_du_service", "\"Starting systemd-reboot.service - System Reboot...\"",
                  PID1, false, false},
        // Thermal lines of the kernel, current and older wording, and what is not one.
        CasEntree{"bridage_recent",
                  "\"CPU3: Core temperature is above threshold, cpu clock is throttled (total "
                  "events = 12)\"",
                  NOYAU, false, true},
        CasEntree{"bridage_ancien",
                  "\"mce: CPU2: Package temperature above threshold, cpu clock throttled (total "
                  "events = 23)\"",
                  NOYAU, false, true},
        CasEntree{"retour_a_la_normale", "\"CPU3: Core temperature/speed normal (total events = 12)\"",
                  NOYAU, false, false},
        CasEntree{"bridage_hors_noyau",
                  "\"CPU3: Core temperature is above threshold, cpu clock is throttled\"", PID1,
                  false, false},
        // Not valid UTF-8: journalctl gives the bytes.
        CasEntree{"octets", "[82,101,97,99,104,101,100,32,116,97,114,103,101,116,32,82,101,98,111,"
                            "111,116,46,32,255]",
                  PID1, true, false},
        CasEntree{"message_nul", "null", PID1, false, false}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST(AnalyserEntrees, UnMoisDeLignes) {
  // Boot aaaa ends with two matching entries, from logind and from PID 1, and must count once.
  // Between the good entries sit plain text, an empty line, a JSON array and an object without
  // _BOOT_ID; each is skipped without losing what follows. Boot bbbb has only throttling lines, so
  // it gives the times 100 and 101 but no clean end.
  const std::string sortie =
      entree("\"System is rebooting.\"", LOGIND, "aaaa") +
      entree("\"Reached target reboot.target - System Reboot.\"", PID1, "aaaa") +
      "pas du json\n\n[1,2]\n{\"MESSAGE\":\"Reached target Reboot.\",\"_PID\":\"1\"}\n" +
      entree("\"CPU0: Core temperature is above threshold, cpu clock is throttled\"", NOYAU,
             "bbbb", 100) +
      entree("\"CPU1: Core temperature is above threshold, cpu clock is throttled\"", NOYAU,
             "bbbb", 101) +
      entree("\"Reached target Power-Off.\"", PID1, "cccc");
  const auto r = _analyser_entrees(sortie);
  EXPECT_EQ(r.extinctions_propres, (std::set<std::string, std::less<>>{"aaaa", "cccc"}));
  EXPECT_EQ(r.bridages_us, (std::vector<long long>{100, 101}));
}

TEST(MotifsJournal, MemesCorrespondancesQueLeJournal) {
  // The patterns go to journalctl as they are (PCRE2) and are read again here (RE2):
  // both must accept their syntax.
  for (auto motif : {MOTIF_EXTINCTION_PROPRE, MOTIF_THERMIQUE}) {
    const RE2 re{std::string(motif)};
    EXPECT_TRUE(re.ok()) << motif;
    // Matching ignores case on both sides: journalctl is given --case-sensitive=false, and the
    // casse_ignoree row expects a message in capitals to match. The check looks at every
    // character, so an escape such as \S would fail it too.
    for (char c : motif) EXPECT_FALSE(c >= 'A' && c <= 'Z') << "capital letter in " << motif;
  }
}

TEST(ReleveDe, StatutsDuJournal) {
  EXPECT_EQ(_releve_de(std::nullopt), std::nullopt);
  // Status 1 with nothing on the error output is how a search without a match ends. It gives a
  // reading that is present but empty, whereas the same status with an error text, as below, gives
  // none.
  const auto vide = _releve_de(ResultatCommande{1, "", ""});
  ASSERT_TRUE(vide.has_value());
  EXPECT_TRUE(vide->extinctions_propres.empty());
  EXPECT_EQ(_releve_de(ResultatCommande{1, "", "Failed to open journal: Permission denied\n"}),
            std::nullopt);
  EXPECT_EQ(_releve_de(ResultatCommande{1, "", "journalctl: unrecognized option '-g'\n"}),
            std::nullopt);
  EXPECT_EQ(_releve_de(ResultatCommande{-9, "", ""}), std::nullopt);
  // Not the journal's JSON: no answer, rather than every start read as a crash.
  EXPECT_EQ(_releve_de(ResultatCommande{0, "System is rebooting.\n", ""}), std::nullopt);
  // With status 0, text on the error output is only a warning: the entry that was read still
  // counts.
  const auto r = _releve_de(
      ResultatCommande{0, entree("\"System is rebooting.\"", LOGIND, "aaaa"),
                       "Journal file x.journal~ is truncated, ignoring file.\n"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->extinctions_propres.size(), 1u);
}

TEST(JournalLisible, UnMessageDuPid1) {
  // The same line is used twice: accepted with status 0, and refused further down with status 2,
  // so a good line does not make up for a failed command.
  const std::string ligne =
      "{\"__REALTIME_TIMESTAMP\":\"1797333925235742\",\"_BOOT_ID\":\"2af2\",\"_PID\":\"1\"}\n";
  EXPECT_TRUE(_journal_lisible(ResultatCommande{0, ligne, ""}));
  // A user outside the reader groups: a clean, empty answer.
  EXPECT_FALSE(_journal_lisible(ResultatCommande{0, "", ""}));
  EXPECT_FALSE(_journal_lisible(
      ResultatCommande{1, "", "No journal files were opened due to insufficient permissions.\n"}));
  // No journal files at all.
  EXPECT_FALSE(_journal_lisible(ResultatCommande{0, "-- No entries --\n", ""}));
  // Valid JSON is not enough: the entry has to come from PID 1 itself.
  EXPECT_FALSE(_journal_lisible(ResultatCommande{0, "{\"_PID\":\"2\"}\n", ""}));
  EXPECT_FALSE(_journal_lisible(ResultatCommande{2, ligne, ""}));
  EXPECT_FALSE(_journal_lisible(std::nullopt));
}

TEST(AnalyserDemarrages, ListeJson) {
  // Every element keeps its place, even the string "bizarre", so five elements give five records.
  // A missing boot_id, or one that is a number, becomes an empty string, and a missing time stays
  // absent.
  const auto d = _analyser_demarrages(
      R"([{"index":-2,"boot_id":"8b1b","first_entry":1,"last_entry":1700000000123456},)"
      R"({"index":-1},{"last_entry":5},"bizarre",{"index":0,"boot_id":7,"last_entry":1765000000000000}])");
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->size(), 5u);
  EXPECT_EQ((*d)[0].boot_id, "8b1b");
  EXPECT_EQ((*d)[0].premiere_entree_us, 1.0);
  // The times are held as doubles. A present-day count of microseconds is below 2^53, about
  // 9.0e15, so the comparison can be exact.
  EXPECT_EQ((*d)[0].derniere_entree_us, 1700000000123456.0);
  EXPECT_EQ((*d)[1].derniere_entree_us, std::nullopt);
  EXPECT_EQ((*d)[2].boot_id, "");
  EXPECT_EQ((*d)[4].boot_id, "");
  EXPECT_EQ(_analyser_demarrages("pas du json"), std::nullopt);
  // An object at the top level is refused, since only an array is a list of starts.
  EXPECT_EQ(_analyser_demarrages(R"({"index":0})"), std::nullopt);
  EXPECT_EQ(_demarrages_de(ResultatCommande{0, "", ""}), std::nullopt);
  EXPECT_EQ(_demarrages_de(ResultatCommande{1, "[]", ""}), std::nullopt);
  // An empty array is a real answer with no starts in it, unlike the empty output two lines up.
  EXPECT_EQ(_demarrages_de(ResultatCommande{0, "[]", ""})->size(), 0u);
}

TEST(Couvre, HistoireGardeeOuDemarrageAssezAncien) {
  ReleveJournal j;
  EXPECT_FALSE(couvre(j, 100.0));
  // The oldest known entry is at 150, so the reading covers 150 itself but not 100. Start b has no
  // first entry, and that unknown must not pass for an early one.
  j.demarrages = std::vector<DemarrageJournal>{{"a", 150.0, 900.0}, {"b", std::nullopt, 950.0}};
  EXPECT_FALSE(couvre(j, 100.0));
  EXPECT_TRUE(couvre(j, 150.0));
  j.demarrages.reset();
  // With the list gone, the persistant flag alone is enough.
  j.persistant = true;
  EXPECT_TRUE(couvre(j, 100.0));
}

class LireJournal : public essais::EtatDeRun {
 protected:
  // The folders are declared before the variables because members are initialised in that order
  // and each variable takes its folder's path.
  essais::DossierTemporaire arbre;
  essais::DossierTemporaire faux;
  essais::Variable racine_{"SORVANE_RACINE", arbre.texte()};
  essais::Variable path_{"PATH", faux.texte()};
};

TEST_F(LireJournal, TroisQuestionsQuelQueSoitLeNombreDeDemarrages) {
  const auto maintenant = std::chrono::system_clock::now();
  EXPECT_EQ(lire_journal(maintenant), std::nullopt);  // no journalctl
  const std::string appels = faux.texte() + "/appels";
  faux.ecrire("mois.json", entree("\"System is rebooting.\"", LOGIND, "aaaa"));
  // The script logs its arguments, then answers by what they contain; the month's search falls to
  // the last branch. PATH holds only the faux folder, hence the full path to cat.
  faux.script("journalctl",
              "printf '%s\\n' \"$*\" >> " + appels + "\n"
              "case \"$*\" in\n"
              "  *' -n 1 '*) echo '{\"_PID\":\"1\"}' ;;\n"
              "  *--list-boots*) echo '[{\"boot_id\":\"aaaa\",\"first_entry\":5}]' ;;\n"
              "  *) /bin/cat " + faux.texte() + "/mois.json ;;\n"
              "esac");
  auto r = lire_journal(maintenant);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->extinctions_propres.size(), 1u);
  ASSERT_TRUE(r->demarrages.has_value());
  EXPECT_EQ(r->demarrages->size(), 1u);
  EXPECT_FALSE(r->persistant);  // one start, and no /var/log/journal
  // The log is read before the second lire_journal call, which appends to the same file. The
  // failed fourth getline therefore proves that one call asks exactly three questions.
  std::ifstream f(appels);
  std::string essai, mois, liste, reste;
  std::getline(f, essai);
  std::getline(f, mois);
  std::getline(f, liste);
  EXPECT_FALSE(std::getline(f, reste));
  EXPECT_EQ(liste, "-q --no-pager --list-boots -o json");
  // Only this folder changes between the two calls; the script still lists a single start, so the
  // folder alone turns persistant on.
  arbre.dossier("var/log/journal");
  r = lire_journal(maintenant);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->persistant);
  EXPECT_EQ(essai, "-q --no-pager -n 1 -o json --output-fields=_PID _PID=1");
  // 31 days are 2678400 seconds. A clock at 1800000000 gives --since=@1797321600, with any
  // fraction of a second dropped.
  const long long depuis =
      std::chrono::duration_cast<std::chrono::seconds>(maintenant.time_since_epoch()).count() -
      31 * 86400;
  // journalctl reads + as "or", so the search takes PID 1, logind or the kernel, the writers that
  // _analyser_entrees accepts. One -g carries both patterns joined by |.
  EXPECT_EQ(mois, "-q --no-pager --since=@" + std::to_string(depuis) +
                      " -o json --output-fields=MESSAGE,_PID,_TRANSPORT,_SYSTEMD_UNIT _PID=1 + "
                      "_SYSTEMD_UNIT=systemd-logind.service + _TRANSPORT=kernel -g " +
                      std::string(MOTIF_EXTINCTION_PROPRE) + "|" + std::string(MOTIF_THERMIQUE) +
                      " --case-sensitive=false");
}

TEST_F(LireJournal, IllisibleSansMessageDuPid1) {
  const std::string temoin = faux.texte() + "/mois";
  // What a user outside the reader groups gets: their own messages, none of PID 1.
  faux.script("journalctl",
              "case \"$*\" in\n"
              "  *' -n 1 '*) exit 0 ;;\n"
              "  *) touch " + temoin + "; exit 0 ;;\n"
              "esac");
  // The trial question succeeds with no output, which must give no reading at all. An empty
  // reading would look like a month without a clean shutdown.
  EXPECT_EQ(lire_journal(std::chrono::system_clock::now()), std::nullopt);
  EXPECT_FALSE(essais::fs::exists(temoin)) << "the month was asked of an unreadable journal";
}

}  // namespace

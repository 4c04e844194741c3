#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/echantillon_detail.h"
#include "engine/regle_navigateur.h"
#include "engine/regle_navigateur_detail.h"
#include "engine/reel/racine_debian.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
using essais::DossierTemporaire;
using essais::Variable;

TEST(EcoChromium, EtatDuReglage) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  for (const Cas& c : {
           Cas{R"({"performance_tuning":{"high_efficiency_mode":{"state":0}}})", "inactif"},
           Cas{R"({"high_efficiency_mode" : { "enabled": true, "state" :  2 }})", "actif"},
           Cas{R"({"high_efficiency_mode":{"state":1}})", "actif"},
           Cas{R"({"high_efficiency_mode_enabled": false})", "inactif"},
           Cas{R"({"high_efficiency_mode_enabled":true})", "actif"},
           // The object form wins over the older boolean.
           Cas{R"({"high_efficiency_mode_enabled":true,"high_efficiency_mode":{"state":0}})",
               "inactif"},
           // A nested object between the name and "state" is not the setting.
           Cas{R"({"high_efficiency_mode":{"x":{"y":1},"state":0}})", "inconnu"},
           Cas{R"({"browser":{"window_placement":{}}})", "inconnu"},
           Cas{"", "inconnu"}}) {
    EXPECT_EQ(_eco_chromium_texte(c.texte), c.attendu) << c.texte;
  }
}

TEST(EcoFirefox, EtatDuReglage) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  for (const Cas& c : {Cas{R"(user_pref("browser.tabs.unloadOnLowMemory", false);)", "inactif"},
                       Cas{R"(user_pref("browser.tabs.unloadOnLowMemory", true);)", "actif"},
                       Cas{"user_pref('browser.tabs.unloadOnLowMemory',\n  true);", "actif"},
                       Cas{R"(user_pref("browser.tabs.unloadOnLowMemoryX", false);)", "inconnu"},
                       Cas{R"(user_pref("browser.tabs.warnOnClose", false);)", "inconnu"}}) {
    EXPECT_EQ(_eco_firefox_texte(c.texte), c.attendu) << c.texte;
  }
}

// A settings file is written by another program and may be huge or hostile: the
// search must stay linear.
TEST(EcoChromium, GrosFichierSansBlocage) {
  std::string texte = R"({"high_efficiency_mode":{)";
  texte.reserve(6'000'000);
  while (texte.size() < 3'000'000) texte += R"("a":"b", "state" : x, )";
  texte += R"(}, "high_efficiency_mode"  :  {)";
  while (texte.size() < 6'000'000) texte += "  \t ";
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(_eco_chromium_texte(texte), "inconnu");
  std::string prefs;
  while (prefs.size() < 4'000'000) prefs += "browser.tabs.unloadOnLowMemory\"' ,\"' ,";
  EXPECT_EQ(_eco_firefox_texte(prefs), "inconnu");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));
}

void dater(const essais::fs::path& fichier, long secondes) {
  const utimbuf temps{secondes, secondes};
  ASSERT_EQ(::utime(fichier.c_str(), &temps), 0);
}

TEST(EconomieMemoire, LeFichierModifieEnDernierDecide) {
  DossierTemporaire profil;
  const std::vector<std::string> un{profil.texte()};
  EXPECT_EQ(_economie_memoire_chromium({profil.texte() + "/absent"}).eco, "non_evalue");
  EXPECT_EQ(_economie_memoire_chromium(un).eco, "non_evalue");
  profil.ecrire("Preferences", R"({"high_efficiency_mode":{"state":0}})");  // not one level down
  EXPECT_EQ(_economie_memoire_chromium(un).origine, OrigineEco::sans_profil);
  dater(profil.ecrire("Default/Preferences", R"({"high_efficiency_mode":{"state":2}})"), 2000000000);
  dater(profil.ecrire("Profile 1/Preferences", R"({"high_efficiency_mode":{"state":0}})"), 1000000000);
  profil.dossier("Profile 2/Preferences");  // a folder, not a settings file
  EXPECT_EQ(_economie_memoire_chromium(un).eco, "actif");
  dater(profil.chemin() / "Profile 1/Preferences", 2100000000);
  EXPECT_EQ(_economie_memoire_chromium(un).eco, "inactif");
  // A hidden folder is not a profile, however recent.
  dater(profil.ecrire(".cache/Preferences", R"({"high_efficiency_mode":{"state":2}})"), 2200000000);
  EXPECT_EQ(_economie_memoire_chromium(un).eco, "inactif");

  DossierTemporaire firefox;
  firefox.ecrire("abc.default/prefs.js", R"(user_pref("browser.tabs.unloadOnLowMemory", false);)");
  EXPECT_EQ(_economie_memoire_firefox({firefox.texte()}, std::nullopt).eco, "inactif");
  EXPECT_EQ(_economie_memoire_firefox(un, std::nullopt).origine, OrigineEco::sans_profil);
}

// A setting the profile leaves is the browser's own default for its version; a
// file that could not be read is never taken for a state.
TEST(EconomieMemoire, OrigineDeLEtat) {
  DossierTemporaire maison;
  const std::vector<std::string> firefox{maison.texte() + "/.mozilla/firefox",
                                         maison.texte() + "/.config/mozilla/firefox"};
  const std::vector<std::string> chromium{maison.texte() + "/.config/chromium"};
  const auto attendre = [](const EtatEconomie& e, const char* eco, OrigineEco origine) {
    EXPECT_EQ(e.eco, eco);
    EXPECT_EQ(e.origine, origine);
  };
  attendre(_economie_memoire_firefox(firefox, "115.18.0"), "non_evalue", OrigineEco::sans_profil);
  // Firefox writes prefs.js with only what differs from its defaults.
  maison.ecrire(".config/mozilla/firefox/k3v9q2xs.default-esr/prefs.js",
                "// Mozilla User Preferences\n\nuser_pref(\"browser.startup.couldRestoreSession.count\", 1);\n");
  attendre(_economie_memoire_firefox(firefox, "115.18.0"), "inactif", OrigineEco::defaut);
  attendre(_economie_memoire_firefox(firefox, "128.5.1"), "inactif", OrigineEco::defaut);
  attendre(_economie_memoire_firefox(firefox, "9999.0"), "inconnu", OrigineEco::defaut_inconnu);
  attendre(_economie_memoire_firefox(firefox, std::nullopt), "inconnu", OrigineEco::defaut_inconnu);
  // The older layout's profile, written last, decides.
  dater(maison.ecrire(".mozilla/firefox/abcd1234.default-release/prefs.js",
                      R"(user_pref("browser.tabs.unloadOnLowMemory", true);)"),
        2100000000);
  attendre(_economie_memoire_firefox(firefox, "115.18.0"), "actif", OrigineEco::profil);

  attendre(_economie_memoire_chromium(chromium), "non_evalue", OrigineEco::sans_profil);
  maison.ecrire(".config/chromium/Local State", R"({"browser":{}})");
  attendre(_economie_memoire_chromium(chromium), "inconnu", OrigineEco::defaut_inconnu);
}

TEST(EconomieMemoire, UnReglageIllisibleNEstPasEvalue) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  DossierTemporaire maison;
  const auto prefs = maison.ecrire(".mozilla/firefox/abcd1234.default-release/prefs.js",
                                   R"(user_pref("browser.tabs.unloadOnLowMemory", true);)");
  essais::fs::permissions(prefs, essais::fs::perms::none);
  const auto e = _economie_memoire_firefox({maison.texte() + "/.mozilla/firefox"}, "115.18.0");
  EXPECT_EQ(e.eco, "non_evalue");
  EXPECT_EQ(e.origine, OrigineEco::illisible);
}

TEST(EconomieMemoire, VersionEtDefautDeFirefox) {
  struct Cas {
    const char* ini;
    std::optional<std::string> version;
  };
  for (const Cas& c : {
           Cas{"[App]\nVendor=Mozilla\nName=Firefox\nRemotingName=firefox-esr\nVersion=153.9.0\n", "153.9.0"},
           Cas{"; comment\r\n[Gecko]\r\nVersion=1\r\n[App]\r\nVersion = 128.5.1esr \r\n", "128.5.1esr"},
           Cas{"[Gecko]\nVersion=153.9.0\n", std::nullopt},
           Cas{"[App]\nVersion=\n", std::nullopt},
           Cas{"", std::nullopt},
       }) {
    EXPECT_EQ(_version_application(c.ini), c.version) << c.ini;
  }
  struct CasDefaut {
    const char* version;
    std::optional<bool> actif;
  };
  for (const CasDefaut& c : {CasDefaut{"115.18.0", false}, CasDefaut{"128.5.1esr", false},
                             CasDefaut{"153.9.0", false}, CasDefaut{"154.0", std::nullopt},
                             CasDefaut{"x", std::nullopt}, CasDefaut{"", std::nullopt},
                             CasDefaut{"99999999999999999999.1", std::nullopt}}) {
    EXPECT_EQ(_defaut_firefox(c.version), c.actif) << c.version;
  }
}

TEST(EtatLocal, ReglageDuNavigateurEnJson) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      // As Chromium 156 writes it: compact, on one line.
      {R"({"autofill":{"ablation_seed":"V3UZ7UI1XF0="},)"
       R"("performance_tuning":{"high_efficiency_mode":{"state":2}},"profile":{"info_cache":{}}})",
       "actif"},
      {R"({"performance_tuning":{"high_efficiency_mode":{"state":0},)"
       R"("battery_saver_mode":{"state":2}}})",
       "inactif"},
      // Nested objects before "state" (the old pattern stopped at the first brace).
      {R"({"performance_tuning":{"high_efficiency_mode":{"aggressiveness":{"x":1},"state":0}}})",
       "inactif"},
      {R"({"performance_tuning":{"high_efficiency_mode":{"enabled":true}}})", "actif"},
      {R"({"performance_tuning":{"high_efficiency_mode":{"state":"2"}}})", "inconnu"},
      // The setting elsewhere than its place, or never changed.
      {R"({"high_efficiency_mode":{"state":2}})", "inconnu"},
      {R"({"performance_tuning":{}})", "inconnu"},
      {R"({"performance_tuning":{"high_efficiency_mode":{"state":2})", "inconnu"},
      {"[1,2]", "inconnu"},
      {"", "inconnu"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(_eco_etat_local(c.texte), c.attendu) << c.texte;
  }
  // Deep nesting from a hostile file: no stack to exhaust.
  std::string profond(200000, '[');
  profond += std::string(200000, ']');
  EXPECT_EQ(_eco_etat_local(profond), "inconnu");
  EXPECT_EQ(_eco_etat_local(std::string(500000, '[')), "inconnu");
}

// Local State, beside the profiles, settles it before any Preferences; across the
// packagings' folders the newest file decides.
TEST(EconomieMemoire, EtatLocalPuisPreferences) {
  DossierTemporaire maison;
  const std::vector<std::string> dossiers{
      maison.texte() + "/.config/chromium", maison.texte() + "/snap/chromium/common/chromium",
      maison.texte() + "/.var/app/org.chromium.Chromium/config/chromium"};
  dater(maison.ecrire(".config/chromium/Default/Preferences",
                      R"({"high_efficiency_mode":{"state":2}})"),
        1000000000);
  EXPECT_EQ(_economie_memoire_chromium(dossiers).eco, "actif");
  dater(maison.ecrire("snap/chromium/common/chromium/Local State",
                      R"({"performance_tuning":{"high_efficiency_mode":{"state":0}}})"),
        1500000000);
  EXPECT_EQ(_economie_memoire_chromium(dossiers).eco, "inactif");
  dater(maison.ecrire(".var/app/org.chromium.Chromium/config/chromium/Local State",
                      R"({"performance_tuning":{"high_efficiency_mode":{"state":2}}})"),
        1600000000);
  EXPECT_EQ(_economie_memoire_chromium(dossiers).eco, "actif");
  // A newest Local State that never holds the setting leaves it to Preferences.
  dater(maison.ecrire(".config/chromium/Local State", R"({"browser":{}})"), 1700000000);
  dater(maison.ecrire(".config/chromium/Default/Preferences",
                      R"({"high_efficiency_mode":{"state":0}})"),
        1000000000);
  EXPECT_EQ(_economie_memoire_chromium(dossiers).eco, "inactif");
}

struct CasProportion {
  Langue langue;
  long long pct;
  const char* attendu;
};

class Proportion : public essais::EtatDeRunParam<CasProportion> {};

TEST_P(Proportion, Phrase) {
  fixer_langue_du_run(GetParam().langue);
  EXPECT_EQ(_proportion(GetParam().pct), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, Proportion,
    ::testing::Values(CasProportion{Langue::en, 60, "more than half"}, CasProportion{Langue::en, 59, "half"},
                      CasProportion{Langue::en, 45, "half"}, CasProportion{Langue::en, 44, "a third"},
                      CasProportion{Langue::en, 30, "a third"}, CasProportion{Langue::en, 29, "a quarter"},
                      CasProportion{Langue::en, 22, "a quarter"}, CasProportion{Langue::en, 21, "21%"},
                      CasProportion{Langue::fr, 75, "plus de la moitie"}, CasProportion{Langue::fr, 50, "la moitie"},
                      CasProportion{Langue::fr, 33, "un tiers"}, CasProportion{Langue::fr, 25, "un quart"},
                      CasProportion{Langue::fr, 3, "3%"}));

MesureNavigateur navigateur(const char* cle, const char* nom, const char* reglage, int pages,
                            long long mo, long long pct, const char* eco, int nb = 12) {
  return MesureNavigateur{cle, nom, reglage, nb, pages, mo, pct, eco};
}

using JugerNavigateurs = essais::EtatDeRun;

TEST_F(JugerNavigateurs, FirefoxEnAnglais) {
  fixer_langue_du_run(Langue::en);
  const auto c = juger_navigateurs(
      {navigateur("firefox", "Mozilla Firefox", "about:performance", 9, 3120, 40, "inconnu")}, 20.0);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].gravite, 2);
  EXPECT_EQ(c[0].regle, "R10-navigateur-gourmand");
  EXPECT_EQ(c[0].titre, "Your web browser is using a third of your working memory (RAM)");
  EXPECT_EQ(c[0].explication,
            "Mozilla Firefox alone is using 3.0 GB, or a third of your computer's working memory. "
            "It currently has 9 pages loaded in memory. This is a common reason a computer becomes "
            "slow over the course of the day.");
  EXPECT_EQ(c[0].action,
            "Close the tabs you are not using: the memory is freed up immediately. You can also "
            "check memory saving in Mozilla Firefox's settings (about:performance).");
  EXPECT_EQ(c[0].technique,
            "firefox : 12 processus, 9 pages chargees, 3120 Mo = 40% de la RAM, economie "
            "memoire=inconnu");
}

TEST_F(JugerNavigateurs, BraveEnFrancaisSansPage) {
  const auto c = juger_navigateurs(
      {navigateur("brave", "Brave", "brave://settings/system", 0, 9000, 61, "inactif", 3)}, 14.0);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].gravite, 3);
  EXPECT_EQ(c[0].titre, "Votre navigateur Internet occupe plus de la moitie de la memoire vive");
  EXPECT_EQ(c[0].explication,
            "Brave utilise a lui seul 8.8 Go, soit plus de la moitie de la memoire vive de votre "
            "ordinateur. C'est une cause frequente d'un ordinateur qui devient lent au fil de la "
            "journee.");
  EXPECT_EQ(c[0].action,
            "Fermez d'abord les onglets dont vous ne vous servez plus : la memoire est rendue "
            "immediatement. Ensuite, ouvrez les reglages de Brave (brave://settings/system) et "
            "activez l'economie de memoire.");
}

// Memory saving off in the browser the line judges, with too little memory
// for the finding above: a good-to-know finding tells where the setting is.
TEST_F(JugerNavigateurs, EconomieCoupeeSansConstatDeMemoire) {
  fixer_langue_du_run(Langue::en);
  auto firefox = navigateur("firefox", "Mozilla Firefox", "about:performance", 2, 800, 10, "inactif");
  firefox.origine_eco = OrigineEco::defaut;
  firefox.version = "128.5.1";
  auto brave = navigateur("brave", "Brave", "brave://settings/system", 1, 700, 9, "inactif");
  brave.origine_eco = OrigineEco::profil;
  const struct {
    const char* cas;
    std::vector<MesureNavigateur> mesures;
    std::vector<std::string> regles;
  } cas[] = {
      {"the default of Firefox", {firefox}, {"R10-economie-memoire"}},
      {"a first browser with enough memory has its finding alone",
       {[&] { auto f = firefox; f.pct_ram = 40; return f; }()}, {"R10-navigateur-gourmand"}},
      {"only the first browser is judged", {navigateur("chrome", "Google Chrome", "chrome://settings/performance", 1, 900, 11, "actif"), brave}, {}},
      {"unread is not off", {[&] { auto f = firefox; f.eco = "inconnu"; return f; }()}, {}},
  };
  for (const auto& c : cas) {
    std::vector<std::string> regles;
    for (const auto& constat : juger_navigateurs(c.mesures, 50.0)) regles.push_back(constat.regle);
    EXPECT_EQ(regles, c.regles) << c.cas;
  }
  const auto defaut = juger_navigateurs({firefox}, 50.0);
  ASSERT_EQ(defaut.size(), 1u);
  EXPECT_EQ(defaut[0].gravite, 1);
  EXPECT_EQ(defaut[0].titre, "Good to know: memory saving is off in Mozilla Firefox");
  EXPECT_NE(defaut[0].explication.find("the default of Mozilla Firefox 128.5.1"), std::string::npos);
  EXPECT_EQ(defaut[0].ou, "type about:config in the address bar, then set browser.tabs.unloadOnLowMemory to true");
  EXPECT_NE(defaut[0].action.find(defaut[0].ou), std::string::npos);
  EXPECT_EQ(defaut[0].technique, "firefox : economie memoire=inactif, reglage d'origine 128.5.1");
  fixer_langue_du_run(Langue::fr);
  const auto profil = juger_navigateurs({brave}, 50.0);
  ASSERT_EQ(profil.size(), 1u);
  EXPECT_EQ(profil[0].ou, "brave://settings/system, Economiseur de memoire");
  EXPECT_EQ(profil[0].technique, "brave : economie memoire=inactif, reglage du profil");
}

TEST_F(JugerNavigateurs, SeuilGraviteEtConseilActif) {
  fixer_langue_du_run(Langue::en);
  const auto c = juger_navigateurs(
      {navigateur("chrome", "Google Chrome", "chrome://settings/performance", 4, 5000, 35, "actif"),
       navigateur("firefox", "Mozilla Firefox", "about:performance", 2, 4000, 31, "inconnu"),
       navigateur("opera", "Opera", "opera://settings", 1, 3000, 29, "inactif")},
      15.0);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].gravite, 2);
  EXPECT_EQ(c[0].technique.rfind("chrome : ", 0), 0u);
  EXPECT_EQ(c[0].action,
            "Memory saving is already turned on in Google Chrome, and that is not enough on its "
            "own: the only thing that frees up memory right away is closing the tabs you are not "
            "using.");
  EXPECT_EQ(c[1].technique.rfind("firefox : ", 0), 0u);
}

// ---- the scan of /proc ----

// Firefox's children as /proc shows them: the program, -contentproc, its
// arguments, and its type last.
std::string firefox_enfant(const std::string& programme, int id, const std::string& type) {
  std::string ligne = programme + '\0' + "-contentproc" + '\0';
  if (type == "tab") ligne += "-childID" + std::string(1, '\0') + std::to_string(id) + '\0' + "-isForBrowser" + '\0';
  for (const char* arg : {"-prefsLen", "31120", "-prefMapSize", "244362", "-parentBuildID", "20261202012535",
                          "-greomni", "/usr/lib/firefox-esr/omni.ja", "-appomni",
                          "/usr/lib/firefox-esr/browser/omni.ja", "-appDir", "/usr/lib/firefox-esr/browser",
                          "{3f0b2c1e-8d4a-4a51-9a0e-5c2f7b9d1e60}", "2190", "true"})
    ligne += std::string(arg) + '\0';
  return ligne + type + '\0';
}

// A Chromium child rewrites its command line into one argument.
std::string chromium_enfant(const std::string& arguments) {
  return "/usr/lib/chromium/chromium " + arguments +
         " --crashpad-handler-pid=2310 --enable-crash-reporter=,built on Debian GNU/Linux 12 (bookworm) "
         "--change-stack-guard-on-fork=enable --shared-files=v8_context_snapshot_data:100 "
         "--field-trial-handle=3,i,1288372538212346512,9361237263546122938,262144" +
         std::string(1, '\0');
}

TEST(ProcessusDePages, SelonLaLigneDeCommandeEtLeNom) {
  using N = std::optional<std::string_view>;
  struct Cas {
    const char* cle;
    std::string cmdline;
    N nom;
    std::optional<bool> pages;
  };
  const std::string ff = "/usr/lib/firefox-esr/firefox-esr";
  for (const Cas& c : {
           Cas{"firefox", ff + '\0', N("firefox-esr"), false},
           Cas{"firefox", firefox_enfant(ff, 3, "tab"), N("Isolated Web Co"), true},
           Cas{"firefox", firefox_enfant(ff, 4, "tab"), N("Privileged Cont"), true},
           Cas{"firefox", firefox_enfant(ff, 5, "tab"), N("file:// Content"), true},
           // Spares started ahead of need, extensions and service workers hold no page.
           Cas{"firefox", firefox_enfant(ff, 6, "tab"), N("Web Content"), false},
           Cas{"firefox", firefox_enfant(ff, 7, "tab"), N("WebExtensions"), false},
           Cas{"firefox", firefox_enfant(ff, 8, "tab"), N("Isolated Servic"), false},
           Cas{"firefox", firefox_enfant(ff, 0, "socket"), N("Socket Process"), false},
           Cas{"firefox", firefox_enfant(ff, 0, "rdd"), N("RDD Process"), false},
           Cas{"firefox", firefox_enfant(ff, 0, "utility"), N("Utility Process"), false},
           // Rewritten into one argument, the type is still last.
           Cas{"firefox", ff + " -contentproc -isForBrowser -prefsLen 3 {x} 2190 true tab", N("Isolated Web Co"), true},
           // What cannot be told: a tab process without a known name, a child without its type.
           Cas{"firefox", firefox_enfant(ff, 9, "tab"), std::nullopt, std::nullopt},
           Cas{"firefox", firefox_enfant(ff, 9, "tab"), N("firefox-esr"), std::nullopt},
           Cas{"firefox", ff + '\0' + "-contentproc" + '\0', N("Web Content"), std::nullopt},
           Cas{"firefox", "", N("Web Content"), std::nullopt},
           Cas{"chromium", std::string("/usr/lib/chromium/chromium\0--enable-features=X\0", 44), N("chromium"), false},
           Cas{"chromium", chromium_enfant("--type=renderer --lang=fr --renderer-client-id=7"), N("chromium"), true},
           Cas{"chromium", chromium_enfant("--type=renderer --extension-process --renderer-client-id=5"), N("chromium"), false},
           Cas{"chromium", chromium_enfant("--type=gpu-process --gpu-preferences=WAAAAAAAAAAgAAAEAAAAAAAAAAAAAAAAAABgAAEAAAA"), N("chromium"), false},
           Cas{"chromium", chromium_enfant("--type=utility --utility-sub-type=network.mojom.NetworkService"), N("chromium"), false},
           Cas{"chromium", chromium_enfant("--type=zygote --no-zygote-sandbox"), N("chromium"), false},
           Cas{"chrome", std::string("/opt/google/chrome/chrome\0--type=renderer\0--renderer-client-id=9\0", 66), std::nullopt, true},
       }) {
    EXPECT_EQ(_processus_de_pages(c.cle, c.cmdline, c.nom), c.pages) << c.cmdline << " / " << c.nom.value_or("?");
  }
}

class MesurerNavigateurs : public essais::EtatDeRun {
 protected:
  DossierTemporaire arbre;
  DossierTemporaire maison;
  Variable racine_{"SORVANE_RACINE", arbre.texte()};
  Variable home_{"HOME", maison.texte()};

  std::vector<MesureNavigateur> mesurer(double ram_totale) const {
    return mesurer_navigateurs(ram_totale, arbre.texte() + "/proc", maison.texte(), UTILISATEUR);
  }

  static constexpr long long UTILISATEUR = 1000;

  // `uid`: the real user written in status, as the kernel writes it; none: a
  // status without one.
  void processus(int pid, const std::string& cmdline, long long ko, const std::string& comm = "",
                 std::optional<long long> uid = std::nullopt) {
    const std::string d = "proc/" + std::to_string(pid);
    arbre.ecrire(d + "/cmdline", cmdline);
    if (!comm.empty()) arbre.ecrire(d + "/comm", comm + "\n");
    const std::string u = uid ? std::to_string(*uid) : std::string();
    arbre.ecrire(d + "/status", "Name:\tx\n" + (uid ? "Uid:\t" + u + "\t" + u + "\t" + u + "\t" + u + "\n" : "") +
                                    "VmPeak:\t 1 kB\nVmRSS:\t  " + std::to_string(ko) + " kB\nVmRSS:\t 1 kB\n");
  }
};

// A family computer: another account's browser is that person's, not the
// user's, however large; it is not counted, nor is it the user's browser.
TEST_F(MesurerNavigateurs, SeulsLesProcessusDeLUtilisateur) {
  const std::string chrome("/opt/google/chrome/chrome\0", 26);
  const std::string page("/opt/google/chrome/chrome\0--type=renderer\0", 42);
  processus(10, chrome, 2048, "chrome", UTILISATEUR);
  processus(11, page, 1024, "chrome", UTILISATEUR);
  processus(20, chrome, 4000000, "chrome", 1001);
  processus(21, page, 900000, "chrome", 1001);
  processus(30, std::string("/usr/lib/firefox-esr/firefox-esr\0", 33), 500000, "firefox-esr", 0);
  const auto mesures = mesurer(8.0);
  ASSERT_EQ(mesures.size(), 1u);
  EXPECT_EQ(mesures[0].cle, "chrome");
  EXPECT_EQ(mesures[0].nb_processus, 2);
  EXPECT_EQ(mesures[0].pages, 1);
  EXPECT_EQ(mesures[0].mo, 3);
}

TEST_F(MesurerNavigateurs, ProgrammeEtMemoireDesProcessus) {
  processus(1, std::string("/opt/google/chrome/chrome\0--type=renderer\0", 42), 100);
  arbre.ecrire("proc/2/cmdline", "");
  arbre.ecrire("proc/3/status", "VmRSS: pas_un_nombre kB\n");
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/1"), "/opt/google/chrome/chrome");
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/2"), std::nullopt);
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/9"), std::nullopt);
  EXPECT_TRUE(_cmdline_contient(arbre.texte() + "/proc/1", "--type=renderer"));
  EXPECT_FALSE(_cmdline_contient(arbre.texte() + "/proc/1", "-contentproc"));
  EXPECT_FALSE(_cmdline_contient(arbre.texte() + "/proc/9", ""));
  EXPECT_EQ(_vmrss_ko(arbre.texte() + "/proc/1"), 100);
  EXPECT_EQ(_vmrss_ko(arbre.texte() + "/proc/3"), 0);
  EXPECT_EQ(_vmrss_ko(arbre.texte() + "/proc/9"), 0);
}

TEST_F(MesurerNavigateurs, AucunNavigateur) {
  processus(1, std::string("/usr/lib/chromium/chrome-sandbox\0", 33), 1000000);
  EXPECT_TRUE(mesurer(8.0).empty());
  const auto r = regle_navigateur(8.0, 50.0);
  EXPECT_TRUE(r.mesures.empty());
  EXPECT_TRUE(r.constats.empty());
}

TEST_F(MesurerNavigateurs, RegroupeParNavigateurEtTrieParMemoire) {
  // Firefox under both its program names: 4 processes, 2 of them holding pages,
  // 3620 MiB in all.
  processus(10, std::string("/usr/lib/firefox/firefox\0", 25), 2000 * 1024, "firefox");
  processus(11, firefox_enfant("/usr/lib/firefox/firefox", 4, "tab"), 1000 * 1024, "Isolated Web Co");
  processus(12, firefox_enfant("firefox", 5, "tab"), 120 * 1024, "Privileged Cont");
  // Chromium, by either of its process names: 2 processes, one renderer.
  processus(20, std::string("/usr/lib/chromium/chromium-browser\0--type=renderer\0", 51), 600 * 1024);
  processus(21, std::string("chromium\0", 9), 400 * 1024 + 512);
  processus(30, std::string("/usr/bin/firefox-esr\0", 21), 500 * 1024);
  maison.ecrire(".mozilla/firefox/x.default/prefs.js",
                R"(user_pref("browser.tabs.unloadOnLowMemory", false);)");
  maison.ecrire(".config/chromium/Default/Preferences", R"({"high_efficiency_mode":{"state":3}})");

  const auto m = mesurer(7.7);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].cle, "firefox");
  EXPECT_EQ(m[0].nom, "Mozilla Firefox");
  EXPECT_EQ(m[0].nb_processus, 4);
  EXPECT_EQ(m[0].pages, 2);
  EXPECT_TRUE(m[0].pages_connues);
  EXPECT_EQ(m[0].mo, 3620);
  EXPECT_EQ(m[0].pct_ram, 46);
  EXPECT_EQ(m[0].eco, "inactif");
  EXPECT_EQ(m[1].cle, "chromium");
  EXPECT_EQ(m[1].nb_processus, 2);
  EXPECT_EQ(m[1].pages, 1);
  EXPECT_EQ(m[1].mo, 1000);  // 1000.5 MiB: the tie goes to the even number
  EXPECT_EQ(m[1].pct_ram, 13);
  EXPECT_EQ(m[1].eco, "actif");

  EXPECT_EQ(mesurer(0.0)[0].pct_ram, 0);

  // From the processes of the sampling's second snapshot, with the program
  // links it read, the same; a kernel thread there runs no program and is not
  // looked at.
  std::filesystem::create_symlink("/usr/lib/firefox/firefox", arbre.chemin() / "proc/10/exe");
  std::filesystem::create_symlink("/usr/lib/chromium/chromium-browser (deleted)", arbre.chemin() / "proc/20/exe");
  processus(40, std::string("/usr/lib/firefox/firefox\0", 25), 1024, "firefox");
  for (int pid : {10, 11, 12, 20, 21, 30, 40})
    arbre.ecrire("proc/" + std::to_string(pid) + "/stat",
                 std::to_string(pid) + " (p) S 1 1 1 0 -1 " + (pid == 40 ? "2097152" : "0") + " 0 0 0 0 1 1\n");
  const auto parcourus = mesurer(7.7);
  const auto vus = sorvane::moteur::detail::_echantillon_cpu(arbre.texte() + "/proc", {.details = true});
  ASSERT_EQ(vus.size(), 7u);
  const auto depuis = mesurer_navigateurs(7.7, arbre.texte() + "/proc", maison.texte(), UTILISATEUR, &vus);
  ASSERT_EQ(parcourus.size(), 2u);
  EXPECT_EQ(parcourus[0].nb_processus, 5);  // the walk counts the fixture's "kernel thread"
  ASSERT_EQ(depuis.size(), 2u);
  for (std::size_t i = 0; i < depuis.size(); ++i) {
    EXPECT_EQ(depuis[i].cle, m[i].cle);
    EXPECT_EQ(depuis[i].nb_processus, m[i].nb_processus);
    EXPECT_EQ(depuis[i].pages, m[i].pages);
    EXPECT_EQ(depuis[i].mo, m[i].mo);
    EXPECT_EQ(depuis[i].eco, m[i].eco);
  }
}

TEST(NavigateurDuProgramme, ParNomOuParEmballage) {
  struct Cas {
    const char* programme;
    std::optional<std::string> cle;
  };
  for (const Cas& c :
       {Cas{"/usr/lib/firefox-esr/firefox-esr", "firefox"}, Cas{"firefox-esr", "firefox"},
        Cas{"/opt/firefox/firefox-bin", "firefox"},
        Cas{"/snap/chromium/2890/usr/lib/chromium-browser/chrome", "chromium"},
        Cas{"/opt/google/chrome/chrome", "chrome"}, Cas{"/app/extra/chrome", "chrome"},
        Cas{"/usr/lib/chromium/chrome-sandbox", std::nullopt},
        Cas{"/opt/vivaldi/vivaldi-bin", "vivaldi"}, Cas{"", std::nullopt}}) {
    EXPECT_EQ(_navigateur_du_programme(c.programme), c.cle) << c.programme;
  }
}

// The forms real browsers leave in /proc: children's command lines joined into
// one argument, the exe link, smaps_rollup.
TEST_F(MesurerNavigateurs, FormesReellesDesProcessus) {
  const std::string renderer =
      "/usr/lib/chromium/chromium --type=renderer --crashpad-handler-pid=0 "
      "--enable-crash-reporter=,built on "
      "Debian GNU/Linux 12 (bookworm) --lang=fr --renderer-client-id=7";
  processus(40, renderer + std::string(1, '\0'), 202000);
  // The program's path with a space, its arguments apart: kept whole.
  processus(41, std::string("/opt/My Browsers/brave\0--flag\0", 31), 1000);
  processus(42, "/opt/My Browsers/brave", 1000);
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/40"), "/usr/lib/chromium/chromium");
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/41"), "/opt/My Browsers/brave");
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/42"), "/opt/My");
  // The exe link names the program when it can be read, replaced or not.
  essais::fs::create_symlink("/opt/My Browsers/brave", arbre.chemin() / "proc/42/exe");
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/42"), "/opt/My Browsers/brave");
  processus(43, "Web Content", 1000);
  essais::fs::create_symlink("/usr/lib/firefox-esr/firefox-esr (deleted)",
                             arbre.chemin() / "proc/43/exe");
  EXPECT_EQ(_programme_processus(arbre.texte() + "/proc/43"), "/usr/lib/firefox-esr/firefox-esr");

  EXPECT_EQ(_memoire_ko(arbre.texte() + "/proc/40"), 202000);  // no smaps_rollup: VmRSS
  arbre.ecrire(
      "proc/40/smaps_rollup",
      "55d0c0a4e000-7ffd8e9f5000 ---p 00000000 00:00 0                          [rollup]\n"
      "Rss:              202000 kB\nPss:              100123 kB\nPss_Dirty:         50000 kB\n");
  EXPECT_EQ(_memoire_ko(arbre.texte() + "/proc/40"), 100123);
  arbre.ecrire("proc/41/smaps_rollup", "Rss: 1 kB\nPss_Anon: 5 kB\n");
  EXPECT_EQ(_memoire_ko(arbre.texte() + "/proc/41"), 1000);
  EXPECT_EQ(_pss_ko("Pss:  x kB\n"), std::nullopt);
}

TEST_F(MesurerNavigateurs, EgalitesDansLOrdreDuTableau) {
  processus(5, std::string("opera\0", 6), 1024);
  processus(6, std::string("msedge\0", 7), 1024);
  const auto m = mesurer(8.0);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].cle, "msedge");
  EXPECT_EQ(m[1].cle, "opera");
  // No profile of its own: not evaluated, never taken for a state.
  EXPECT_EQ(m[1].eco, "non_evalue");
  EXPECT_EQ(m[1].origine_eco, OrigineEco::sans_profil);
}

// One blank tab: Firefox runs about a dozen processes and Chromium half as many,
// and each shows one page.
TEST_F(MesurerNavigateurs, UnOngletVideEstUnePage) {
  const std::string ff = "/usr/lib/firefox-esr/firefox-esr";
  int pid = 100;
  processus(pid++, ff + '\0', 400 * 1024, "firefox-esr");
  processus(pid++, firefox_enfant(ff, 0, "forkserver"), 10 * 1024, "forkserver");
  processus(pid++, firefox_enfant(ff, 0, "socket"), 20 * 1024, "Socket Process");
  processus(pid++, firefox_enfant(ff, 1, "tab"), 90 * 1024, "Privileged Cont");
  processus(pid++, firefox_enfant(ff, 2, "tab"), 80 * 1024, "WebExtensions");
  processus(pid++, firefox_enfant(ff, 0, "rdd"), 20 * 1024, "RDD Process");
  for (int i = 0; i < 3; ++i) processus(pid++, firefox_enfant(ff, 0, "utility"), 20 * 1024, "Utility Process");
  for (int i = 0; i < 3; ++i) processus(pid++, firefox_enfant(ff, 3 + i, "tab"), 30 * 1024, "Web Content");
  processus(pid++, firefox_enfant(ff, 6, "tab"), 30 * 1024, "Inference");
  processus(200, std::string("/usr/lib/chromium/chromium\0", 27), 300 * 1024, "chromium");
  processus(201, chromium_enfant("--type=zygote --no-zygote-sandbox"), 50 * 1024, "chromium");
  processus(202, chromium_enfant("--type=gpu-process"), 100 * 1024, "chromium");
  processus(203, chromium_enfant("--type=utility --utility-sub-type=network.mojom.NetworkService"), 50 * 1024, "chromium");
  processus(204, chromium_enfant("--type=renderer --extension-process"), 60 * 1024, "chromium");
  processus(205, chromium_enfant("--type=renderer --renderer-client-id=7"), 70 * 1024, "chromium");
  const auto m = mesurer(8.0);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].cle, "firefox");
  EXPECT_EQ(m[0].nb_processus, 13);
  EXPECT_EQ(m[0].pages, 1);
  EXPECT_TRUE(m[0].pages_connues);
  EXPECT_EQ(m[1].cle, "chromium");
  EXPECT_EQ(m[1].nb_processus, 6);
  EXPECT_EQ(m[1].pages, 1);
  EXPECT_TRUE(m[1].pages_connues);

  // A child whose role cannot be read: the count is of processes, in both languages.
  processus(pid++, firefox_enfant(ff, 9, "tab"), 30 * 1024);
  const auto sans_nom = mesurer(8.0);
  EXPECT_FALSE(sans_nom[0].pages_connues);
  auto gros = sans_nom[0];
  gros.pct_ram = 40;
  fixer_langue_du_run(Langue::en);
  auto c = juger_navigateurs({gros}, 50.0);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NE(c[0].explication.find(" It is running 14 processes right now. "), std::string::npos) << c[0].explication;
  EXPECT_EQ(c[0].explication.find("pages"), std::string::npos);
  EXPECT_NE(c[0].technique.find("14 processus, ? pages chargees"), std::string::npos) << c[0].technique;
  fixer_langue_du_run(Langue::fr);
  c = juger_navigateurs({gros}, 50.0);
  EXPECT_NE(c[0].explication.find(" Il fait tourner 14 processus en ce moment. "), std::string::npos);
}

// Debian's firefox-esr, fetched at test time: its program folder tells its
// version, seen through the process's root, and that version's own default
// decides for a profile of the XDG layout that leaves the setting.
TEST_F(MesurerNavigateurs, FirefoxEsrDeDebian) {
  const auto& racine = sorvane::essais::preparer_racine("firefox.py", SORVANE_RACINE_FIREFOX, "defaut-unloadOnLowMemory");
  if (racine.statut == 77) GTEST_SKIP() << "paquet firefox-esr inaccessible (apt-get download)";
  ASSERT_EQ(racine.statut, 0) << "firefox.py installer a echoue";
  const std::string dossier = *racine.dossier;
  std::ifstream ini(dossier + "/usr/lib/firefox-esr/application.ini");
  const std::string texte((std::istreambuf_iterator<char>(ini)), {});
  const auto version = _version_application(texte);
  ASSERT_TRUE(version.has_value());
  std::ifstream defaut_flux(dossier + "/defaut-unloadOnLowMemory");
  std::string defaut;
  defaut_flux >> defaut;
  // The table of defaults agrees with what the package ships.
  ASSERT_NE(defaut, "absent");
  EXPECT_EQ(_defaut_firefox(*version), std::optional<bool>(defaut == "true")) << *version;

  const std::string ff = "/usr/lib/firefox-esr/firefox-esr";
  processus(2190, ff + '\0', 400 * 1024, "firefox-esr");
  processus(2250, firefox_enfant(ff, 1, "tab"), 90 * 1024, "Isolated Web Co");
  for (int pid : {2190, 2250}) {
    essais::fs::create_symlink(ff, arbre.chemin() / ("proc/" + std::to_string(pid) + "/exe"));
    essais::fs::create_directory_symlink(dossier, arbre.chemin() / ("proc/" + std::to_string(pid) + "/root"));
  }
  // A new profile as Firefox ESR makes it under ~/.config/mozilla/firefox.
  const std::string profils = ".config/mozilla/firefox/";
  maison.ecrire(profils + "profiles.ini",
                "[Install3B6073811A6ABF12]\nDefault=k3v9q2xs.default-esr\nLocked=1\n\n[Profile0]\n"
                "Name=default-esr\nIsRelative=1\nPath=k3v9q2xs.default-esr\nDefault=1\n\n"
                "[General]\nStartWithLastProfile=1\nVersion=2\n");
  maison.ecrire(profils + "installs.ini", "[3B6073811A6ABF12]\nDefault=k3v9q2xs.default-esr\nLocked=1\n");
  maison.ecrire(profils + "k3v9q2xs.default-esr/times.json", R"({"created":1765870000000,"firstUse":null})");
  maison.ecrire(profils + "k3v9q2xs.default-esr/prefs.js",
                "// Mozilla User Preferences\n\n// DO NOT EDIT THIS FILE.\n\n"
                "user_pref(\"app.normandy.first_run\", false);\n"
                "user_pref(\"browser.startup.couldRestoreSession.count\", 1);\n");
  const auto m = mesurer(8.0);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].version, *version);
  EXPECT_EQ(m[0].origine_eco, OrigineEco::defaut);
  EXPECT_EQ(m[0].eco, defaut == "true" ? "actif" : "inactif");
  EXPECT_EQ(m[0].pages, 1);
}

}  // namespace

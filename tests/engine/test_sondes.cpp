#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "engine/sondes.h"
#include "engine/sondes_detail.h"
#include "outils.h"
#include "tests/support/enfant_borne.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
using essais::DossierTemporaire;
using essais::Variable;

class Sondes : public ::testing::Test {
 protected:
  DossierTemporaire arbre;
  Variable racine_{"SORVANE_RACINE", arbre.texte() + "/"};
};

TEST_F(Sondes, LireRendLeTexteRogneOuRien) {
  arbre.ecrire("a", "  valeur \xFF\n\n");
  arbre.ecrire("vide", "");
  arbre.dossier("dossier");
  EXPECT_EQ(lire_fichier(arbre.texte() + "/a"), "valeur \xEF\xBF\xBD");
  EXPECT_EQ(lire_fichier(arbre.texte() + "/vide"), "");
  EXPECT_EQ(lire_fichier(arbre.texte() + "/absent"), std::nullopt);
  EXPECT_EQ(lire_fichier(arbre.texte() + "/dossier"), std::nullopt);
  // Callers treat an empty file like a missing one.
  EXPECT_EQ(lire_systeme("/vide"), std::nullopt);
  EXPECT_EQ(lire_systeme("/a"), "valeur \xEF\xBF\xBD");
}

// A fifo under the root would hold the run for ever and a device would fill its
// memory: neither is read. A file past its bound is refused whole, never cut.
TEST_F(Sondes, LireNeLitQueDesFichiersOrdinairesEtBornes) {
  const std::string fifo = arbre.texte() + "/proc/meminfo";
  arbre.dossier("proc");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Were the read to wait on the fifo, a writer comes after a while to let it
  // go, and says so.
  std::atomic<bool> fini{false}, debloque{false};
  std::thread gardien([&] {
    for (int i = 0; i < 100 && !fini; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fini) return;
    debloque = true;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  EXPECT_EQ(lire_systeme("/proc/meminfo"), std::nullopt);
  fini = true;
  gardien.join();
  EXPECT_FALSE(debloque);

  std::filesystem::create_symlink("/dev/zero", arbre.chemin() / "proc" / "cpuinfo");
  EXPECT_TRUE(sorvane::dans_un_enfant([] { return !lire_systeme("/proc/cpuinfo"); }));

  arbre.ecrire("dix", "0123456789");
  arbre.ecrire("onze", "0123456789A");
  EXPECT_EQ(lire_fichier(arbre.texte() + "/dix", 10), "0123456789");
  EXPECT_EQ(lire_fichier(arbre.texte() + "/onze", 10), std::nullopt);
}

TEST(NomHotePourFichier, UneSeuleComposanteSansDanger) {
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";  // 80 bytes of "é"
  const std::pair<std::string, std::string> cas[] = {
      {"atelier-pc", "atelier-pc"},
      {"../../evil", ".__.__evil"},
      {"..", "._"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {"x\ny\tz\x7F\x1B[31m", "x_y_z__[31m"},
      {"\xC2\x85nom", "_nom"},
      {"", "inconnu"},
      {accents, accents.substr(0, 64)},
      {"a" + accents, "a" + accents.substr(0, 62)},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(nom_hote_pour_fichier(nom), attendu) << nom;
}

TEST_F(Sondes, ArbreVideDonneLesReplis) {
  EXPECT_EQ(ram_totale_go(), 0.0);
  EXPECT_FALSE(est_portable());
  EXPECT_EQ(uptime_secondes(), 0.0);
  EXPECT_EQ(lire_nom_modele(), std::make_pair(std::string("inconnu"), std::string("inconnu")));
  EXPECT_EQ(lire_processeur(), "inconnu");
  EXPECT_EQ(lire_nom_systeme(), "Linux");
  EXPECT_EQ(age_machine_ans(std::chrono::system_clock::now()), std::nullopt);
}

TEST_F(Sondes, LitLesFaitsDeLaMachine) {
  arbre.ecrire("proc/meminfo", "MemFree:  1 kB\nMemTotal:       16307724 kB\nMemTotal: 1 kB\n");
  arbre.ecrire("proc/uptime", "1067041.79 4172307.27\n");
  arbre.ecrire("proc/cpuinfo",
               "processor\t: 0\nvendor_id\t: GenuineIntel\nModel Name\t: Intel(R) Core(TM) "
               "i5-8250U CPU @ 1.60GHz \nmodel name\t: autre\n");
  arbre.ecrire("sys/class/dmi/id/sys_vendor", "LENOVO\n");
  arbre.ecrire("sys/class/dmi/id/product_name", "  \n");
  arbre.ecrire("sys/class/power_supply/AC/online", "1");
  arbre.ecrire("sys/class/power_supply/BAT1/present", "1");
  arbre.ecrire("sys/class/power_supply/BAT1/type", "Battery\n");
  EXPECT_EQ(ram_totale_go(), 15.6);
  EXPECT_DOUBLE_EQ(uptime_secondes(), 1067041.79);
  EXPECT_EQ(lire_processeur(), "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
  EXPECT_EQ(lire_nom_modele(), std::make_pair(std::string("LENOVO"), std::string("inconnu")));
  EXPECT_TRUE(est_portable());
}

TEST_F(Sondes, ReplisSurDesValeursIllisibles) {
  arbre.ecrire("proc/meminfo", "MemTotal: beaucoup kB\n");
  arbre.ecrire("proc/uptime", "longtemps 12\n");
  arbre.ecrire("sys/class/power_supply/ACAD/online", "1");
  EXPECT_EQ(ram_totale_go(), 0.0);
  EXPECT_EQ(uptime_secondes(), 0.0);
  EXPECT_FALSE(est_portable());
}

TEST(BatterieOrdinateur, TypePorteeEtPresence) {
  struct Cas {
    const char* type;
    const char* portee;  // "" when the driver declares none
    const char* present;
    bool batterie;
  };
  for (const Cas& c : {Cas{"Battery", "", "1", true}, Cas{"Battery", "System", "1", true},
                       Cas{"Battery", "Unknown", "", true}, Cas{"Battery", "", "0", false},
                       Cas{"Battery", "Device", "1", false}, Cas{"Mains", "", "1", false},
                       Cas{"UPS", "", "1", false}, Cas{"", "", "", false}}) {
    EXPECT_EQ(_batterie_ordinateur(c.type, c.portee, c.present), c.batterie)
        << c.type << "/" << c.portee << "/" << c.present;
  }
}

TEST_F(Sondes, BatteriesDeLOrdinateurDansLOrdreDesNoms) {
  for (const char* nom : {"BAT1", "BAT0", "CMB0"})
    arbre.ecrire(std::string("sys/class/power_supply/") + nom + "/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/BAT2/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/BAT2/present", "0\n");
  arbre.ecrire("sys/class/power_supply/hid-00:11:22:33:44:55-battery/type", "Battery\n");
  arbre.ecrire("sys/class/power_supply/hid-00:11:22:33:44:55-battery/scope", "Device\n");
  const std::string classe = arbre.texte() + "/sys/class/power_supply/";
  EXPECT_EQ(batteries_ordinateur(),
            (std::vector<std::string>{classe + "BAT0", classe + "BAT1", classe + "CMB0"}));
}

TEST(BoucheTrou, ValeursDuMicrologiciel) {
  for (const char* valeur :
       {"To Be Filled By O.E.M.", "to be filled by o.e.m.", " System Product Name ",
        "Default string", "O.E.M.", "System manufacturer"})
    EXPECT_TRUE(_valeur_bouche_trou(valeur)) << valeur;
  for (const char* valeur : {"LENOVO", "20L7S02M00", "OEM Computers Ltd", "Default"})
    EXPECT_FALSE(_valeur_bouche_trou(valeur)) << valeur;
}

TEST_F(Sondes, ModeleBoucheTrouInconnu) {
  arbre.ecrire("sys/class/dmi/id/sys_vendor", "To Be Filled By O.E.M.\n");
  arbre.ecrire("sys/class/dmi/id/product_name", "System Product Name\n");
  EXPECT_EQ(lire_nom_modele(), std::make_pair(std::string("inconnu"), std::string("inconnu")));
}

TEST(Processeur, NomSelonLArchitecture) {
  struct Cas {
    const char* cpuinfo;
    std::string arbre;
    const char* attendu;
  };
  const Cas cas[] = {
      {"processor\t: 0\nmodel name\t: AMD Ryzen 5 5600U with Radeon Graphics\n", "",
       "AMD Ryzen 5 5600U with Radeon Graphics"},
      // 32-bit ARM: the chip.
      {"processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nHardware\t: BCM2835\nModel\t\t: "
       "Raspberry Pi 3 Model B Rev 1.2\n",
       "", "ARMv7 Processor rev 4 (v7l)"},
      {"processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2835\nRevision\t: c03114\nModel\t\t: "
       "Raspberry Pi 4 Model B Rev 1.4\n",
       "", "BCM2835"},
      {"processor\t: 0\nCPU part\t: 0xd08\nModel\t\t: Raspberry Pi 4 Model B Rev 1.4\n", "",
       "Raspberry Pi 4 Model B Rev 1.4"},
      // 64-bit ARM boards without either line: the device tree, NUL-terminated.
      {"processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd03\n",
       std::string("Pine64 PinePhone (1.2)\0", 23), "Pine64 PinePhone (1.2)"},
      {"processor\t: 0\n", "", "inconnu"},
      {"model name\t: To Be Filled By O.E.M.\n", "", "inconnu"},
      {"model name\t:\n", std::string("\0", 1), "inconnu"},
  };
  for (const Cas& c : cas) EXPECT_EQ(_processeur(c.cpuinfo, c.arbre), c.attendu) << c.cpuinfo;
}

// A machine of many processors writes a block for each: the first one's name
// is read from the head of the file, anything else from the whole of it.
TEST_F(Sondes, ProcesseurDUnFichierDeNombreuxBlocs) {
  const auto bloc = [](int n, const std::string& modele) {
    return "processor\t: " + std::to_string(n) + "\nvendor_id\t: GenuineIntel\n" + modele +
           "flags\t\t: " + std::string(1500, 'f') + "\n\n";
  };
  const auto blocs = [&](const std::string& premier, const std::string& autres) {
    std::string texte = bloc(0, premier);
    for (int n = 1; n < 16; ++n) texte += bloc(n, autres);
    return texte;
  };
  struct Cas {
    std::string cpuinfo;
    std::string attendu;
  };
  const Cas cas[] = {
      {blocs("model name\t: Intel(R) Xeon(R) Platinum 8481C\n", "model name\t: autre\n"),
       "Intel(R) Xeon(R) Platinum 8481C"},
      // The first name past the head, after a long line.
      {blocs("bugs\t\t: " + std::string(5000, 'b') + "\nmodel name\t: Loin\n", "model name\t: autre\n"), "Loin"},
      // A placeholder first: the chip named at the end of the file.
      {blocs("model name\t: To Be Filled By O.E.M.\n", "") + "Hardware\t: BCM2835\n", "BCM2835"},
  };
  for (const Cas& c : cas) {
    arbre.ecrire("proc/cpuinfo", c.cpuinfo);
    EXPECT_EQ(lire_processeur(), c.attendu);
  }
}

TEST_F(Sondes, ProcesseurDeLArbreDesPeripheriques) {
  arbre.ecrire("proc/cpuinfo", "processor\t: 0\nCPU part\t: 0xd03\n");
  arbre.ecrire("proc/device-tree/model", std::string("Radxa ROCK Pi 4B\0", 17));
  EXPECT_EQ(lire_processeur(), "Radxa ROCK Pi 4B");
  arbre.ecrire("sys/firmware/devicetree/base/model", std::string("Radxa ROCK 4SE\0", 15));
  EXPECT_EQ(lire_processeur(), "Radxa ROCK 4SE");
}

TEST(DossierBureau, LigneDeUserDirs) {
  struct Cas {
    const char* texte;
    std::optional<std::string> attendu;
  };
  const char* entete =
      "# This file is written by xdg-user-dirs-update\n# XDG_DESKTOP_DIR=\"$HOME/Faux\"\n";
  const Cas cas[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
       "/home/u/Bureau"},
      {"XDG_DESKTOP_DIR=\"/srv/bureau partage\"\n", "/srv/bureau partage"},
      {"  XDG_DESKTOP_DIR = \"$HOME/Mon\\\"Bureau\\\\x\"\n", "/home/u/Mon\"Bureau\\x"},
      {"XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", "/home/u/B"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DESKTOP_DIR=\"$HOMEX/a\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"relatif\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=$HOME/Bureau\n", std::nullopt},
      {"XDG_DESKTOP_DIRX=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau", "/home/u/Bureau"},
      {"", std::nullopt},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(_dossier_bureau(std::string(entete) + c.texte, "/home/u/"), c.attendu) << c.texte;
}

TEST(DossierBureau, RapportSurLeBureauDeLUtilisateur) {
  DossierTemporaire maison;
  Variable home("HOME", maison.texte());
  Variable config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(dossier_bureau(), maison.texte() + "/Desktop");
  maison.ecrire(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  EXPECT_EQ(dossier_bureau(), maison.texte() + "/Bureau");
  Variable ailleurs("XDG_CONFIG_HOME", maison.texte() + "/conf");
  EXPECT_EQ(dossier_bureau(), maison.texte() + "/Desktop");
  maison.ecrire("conf/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(dossier_bureau(), maison.texte() + "/Schreibtisch");
}

TEST_F(Sondes, DateDeDemarrageEstMaintenantMoinsLUptime) {
  arbre.ecrire("proc/uptime", "90.5 1\n");
  const Instant maintenant = std::chrono::system_clock::now();
  EXPECT_EQ(maintenant - date_boot(maintenant), std::chrono::milliseconds(90500));
}

TEST(NomSysteme, PrettyName) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  for (const Cas& c :
       {Cas{"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian",
            "Debian GNU/Linux 12 (bookworm)"},
        Cas{"PRETTY_NAME=Arch Linux", "Arch Linux"},
        Cas{"PRETTY_NAME='Fedora 41'", "'Fedora 41'"},
        Cas{"PRETTY_NAME=\"a=b\"", "a=b"},
        Cas{"PRETTY_NAME=\"premier\"\n# commentaire\nPRETTY_NAME=\"second\"", "second"},
        Cas{"NAME=Debian\nID=debian", "Linux"}, Cas{"pas de signe egal", "Linux"}}) {
    EXPECT_EQ(_nom_systeme(c.texte), c.attendu) << c.texte;
  }
}

TEST_F(Sondes, NomSystemeLuDansLArbre) {
  arbre.ecrire("etc/os-release", "PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\n");
  EXPECT_EQ(lire_nom_systeme(), "Ubuntu 24.04.1 LTS");
}

TEST(DateMicrologiciel, TroisFormesAcceptees) {
  struct Cas {
    const char* texte;
    std::optional<Date> attendu;
  };
  auto d = [](int a, int m, int j) { return std::optional<Date>(Date{a, m, j}); };
  for (const Cas& c : {Cas{"03/15/2019", d(2019, 3, 15)}, Cas{"2019-03-15", d(2019, 3, 15)},
                       Cas{"3/5/2019", d(2019, 3, 5)}, Cas{"2019-3-5", d(2019, 3, 5)},
                       Cas{"03/15/19", d(2019, 3, 15)}, Cas{"12/31/69", d(1969, 12, 31)},
                       Cas{"01/01/68", d(2068, 1, 1)}, Cas{" 03/15/2019\n", d(2019, 3, 15)},
                       Cas{"15.03.2019", std::nullopt}, Cas{"15/03/2019", std::nullopt},
                       Cas{"02/30/2020", std::nullopt}, Cas{"02/29/2020", d(2020, 2, 29)},
                       Cas{"03/15/2019 x", std::nullopt}, Cas{"", std::nullopt},
                       Cas{"03/15/219", std::nullopt}}) {
    const auto r = _date_micrologiciel(c.texte);
    ASSERT_EQ(r.has_value(), c.attendu.has_value()) << c.texte;
    if (r) {
      EXPECT_EQ(r->annee, c.attendu->annee) << c.texte;
      EXPECT_EQ(r->mois, c.attendu->mois) << c.texte;
      EXPECT_EQ(r->jour, c.attendu->jour) << c.texte;
    }
  }
}

Instant instant_local(int annee, int mois, int jour, int heure, int minute, int seconde) {
  std::tm tm{};
  tm.tm_year = annee - 1900;
  tm.tm_mon = mois - 1;
  tm.tm_mday = jour;
  tm.tm_hour = heure;
  tm.tm_min = minute;
  tm.tm_sec = seconde;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TEST(AgeEnAnnees, JoursEntiersSur365Virgule25) {
  const Instant maintenant = instant_local(2026, 12, 15, 10, 0, 0);
  // 2557 whole days: 7.000... years.
  EXPECT_EQ(_age_en_annees(Date{2019, 12, 15}, maintenant), 7.0);
  EXPECT_EQ(_age_en_annees(Date{2026, 12, 15}, maintenant), 0.0);
  // 18 days and 23 hours count as 18 days (0.049 years), not 19 (0.052).
  EXPECT_EQ(_age_en_annees(Date{2026, 11, 27}, instant_local(2026, 12, 15, 23, 0, 0)), 0.0);
  EXPECT_EQ(_age_en_annees(Date{2026, 11, 26}, instant_local(2026, 12, 15, 0, 30, 0)), 0.1);
}

TEST_F(Sondes, AgeMachineMemeValeurPourLesDeuxFormes) {
  const Instant maintenant = instant_local(2026, 12, 15, 10, 0, 0);
  arbre.ecrire("sys/class/dmi/id/bios_date", "03/15/2019\n");
  const auto us = age_machine_ans(maintenant);
  arbre.ecrire("sys/class/dmi/id/bios_date", "2019-03-15");
  EXPECT_EQ(age_machine_ans(maintenant), us);
  EXPECT_EQ(us, 7.8);
  arbre.ecrire("sys/class/dmi/id/bios_date", "15.03.2019");
  EXPECT_EQ(age_machine_ans(maintenant), std::nullopt);
}

TEST(FormesDeDate, HeureLocaleDuRapport) {
  // Declared first, so that it runs after TZ is put back.
  struct Retablir {
    ~Retablir() { ::tzset(); }
  } retablir_apres_fuseau;
  const Variable fuseau("TZ", "UTC0");
  ::tzset();
  const Instant instant = std::chrono::system_clock::from_time_t(1765704667);  // 2025-12-14 09:31:07
  EXPECT_EQ(date_analyse(instant), "Sunday 14 December 2025 09:31:07");
  EXPECT_EQ(horodatage_fichier(instant), "2025-12-14_0931");
  EXPECT_EQ(date_texte(instant), "14/12/2025 a 09:31");
  EXPECT_EQ(date_iso(instant), "2025-12-14T09:31:07");
  EXPECT_EQ(date_iso(instant + std::chrono::microseconds(345678)), "2025-12-14T09:31:07.345678");
  EXPECT_EQ(date_iso(instant + std::chrono::microseconds(5)), "2025-12-14T09:31:07.000005");
}

TEST(GestionnairePaquets, LePremierTrouveDansLOrdre) {
  DossierTemporaire faux;
  const Variable path("PATH", faux.texte() + "/a:" + faux.texte() + "/b");
  EXPECT_EQ(gestionnaire_paquets(), std::nullopt);
  faux.script("b/zypper", "exit 0");
  EXPECT_EQ(gestionnaire_paquets(), "zypper");
  faux.script("b/pacman", "exit 0");
  EXPECT_EQ(gestionnaire_paquets(), "pacman");
  faux.script("a/dnf", "exit 0");
  faux.ecrire("b/apt", "not executable");
  EXPECT_EQ(gestionnaire_paquets(), "dnf");
  faux.script("b/apt", "exit 0");
  EXPECT_EQ(gestionnaire_paquets(), "apt");
}

}  // namespace

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <sstream>

#include "engine/paquets_dpkg.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;
using namespace sorvane::moteur::detail;
namespace fs = std::filesystem;
using Genre = LigneVerification::Genre;

// ---- what dpkg prints and keeps ----

TEST(LigneVerification, CommeDpkgLesEcrit) {
  struct Cas {
    const char* ligne;
    std::optional<Genre> genre;
    const char* chemin;
  };
  // Lines of dpkg --verify --verify-format=rpm, as root and as an ordinary account.
  const Cas cas[] = {
      {"??5??????   /usr/bin/sorvane-essai", Genre::altere, "/usr/bin/sorvane-essai"},
      {"missing     /usr/share/doc/sorvane-essai/LISEZMOI", Genre::manquant,
       "/usr/share/doc/sorvane-essai/LISEZMOI"},
      {"missing     /var/lib/polkit-1/localauthority (Permission denied)", Genre::manquant_illisible,
       "/var/lib/polkit-1/localauthority"},
      {"?????????   /usr/bin/sudo", Genre::illisible, "/usr/bin/sudo"},
      {"missing     /usr/share/a (b) c", Genre::manquant, "/usr/share/a (b) c"},
      // Configuration files are the administrator's to change.
      {"??5?????? c /etc/ssh/ssh_config", std::nullopt, ""},
      {"missing   c /etc/debuginfod/elfutils.urls", std::nullopt, ""},
      {"????????? c /etc/default/cacerts", std::nullopt, ""},
      {".........   /usr/bin/x", std::nullopt, ""},
      {"dpkg: warning: pas une ligne de fichier", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cas) {
    const auto l = _ligne_verification(c.ligne);
    EXPECT_EQ(l.has_value(), c.genre.has_value()) << c.ligne;
    if (!l || !c.genre) continue;
    EXPECT_EQ(l->genre, *c.genre) << c.ligne;
    EXPECT_EQ(l->chemin, c.chemin) << c.ligne;
  }
}

TEST(PaquetsInstalles, CommeDpkgQueryLesListe) {
  // dpkg-query -W with FORMAT_PAQUETS: the packages of every state, the files of each.
  const std::string liste =
      "libc6:amd64\t2.36-9\t12\tii \n /.\n /usr\n /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "libc6:i386\t2.36-9\t\tii \n /usr/lib/i386-linux-gnu/libc.so.6\n"
      "retire\t1\t4\trc \n /etc/retire.conf\n"
      "jamais\t\t\tun \n"
      "dpkg\t1.21.22\tx\tii \n /usr/bin/dpkg\n"
      "moitie\t3\t1\tiF \n /usr/bin/moitie\n"
      "pas une ligne\n"
      // A damaged database: sizes no disk holds, held at a terabyte.
      "enorme\t1\t9223372036854775807\tii \n"
      "negatif\t1\t-5\tii \n";
  const auto paquets = _paquets_installes(liste);
  ASSERT_EQ(paquets.size(), 6u);
  EXPECT_EQ(paquets[4].taille_ko, 1LL << 30);
  EXPECT_EQ(paquets[5].taille_ko, 0);
  EXPECT_EQ(paquets[0].nom, "libc6:amd64");
  EXPECT_EQ(paquets[0].version, "2.36-9");
  EXPECT_EQ(paquets[0].taille_ko, 12);
  EXPECT_EQ(paquets[0].fichiers,
            (std::vector<std::string_view>{"/usr", "/usr/lib/x86_64-linux-gnu/libc.so.6"}));
  EXPECT_EQ(paquets[1].nom, "libc6:i386");
  EXPECT_EQ(paquets[2].nom, "dpkg");
  EXPECT_EQ(paquets[2].taille_ko, 0);
  EXPECT_EQ(paquets[3].nom, "moitie");
  EXPECT_TRUE(_paquets_installes("").empty());
}

TEST(OrdreDeVerification, ReprendLaOuLOnSEstArreteEtGardeCeQuiNAPasChange) {
  const long long maintenant = 1'000'000;
  const std::vector<PaquetInstalle> paquets = {
      {"jamais", "1", 1, {}}, {"frais", "1", 1, {}}, {"vieux", "1", 1, {}},
      {"mis_a_jour", "2", 1, {}}, {"touche", "1", 1, {}}, {"ancien", "1", 1, {}}};
  RegistrePaquets registre;
  registre["frais"] = {maintenant - 60, "1", {}, {}};
  registre["vieux"] = {maintenant - 2 * 86400, "1", {}, {}};
  registre["mis_a_jour"] = {maintenant - 60, "1", {}, {}};
  registre["touche"] = {maintenant - 600, "1", {}, {}};
  registre["ancien"] = {maintenant - 3 * 86400, "1", {}, {}};
  registre["disparu"] = {maintenant - 60, "1", {}, {}};
  const auto ordre = _a_verifier(paquets, registre, maintenant,
                                 [](const PaquetInstalle& p, long long) { return p.nom != "touche"; });
  std::vector<std::string> noms;
  for (std::size_t i : ordre) noms.push_back(paquets[i].nom);
  // Never verified first, then the oldest checks; a fresh and unchanged one waits.
  EXPECT_EQ(noms, (std::vector<std::string>{"jamais", "ancien", "vieux", "touche", "mis_a_jour"}));
  // A check dated in the future (a clock set back) is not trusted.
  registre["frais"].quand = maintenant + 3600;
  EXPECT_EQ(_a_verifier(paquets, registre, maintenant, [](auto&, long long) { return true; }).size(), 5u);
}

TEST(OrdreDeVerification, UnControlePasseDUnJourGardeSonResultatEnAttendantSonTour) {
  const long long maintenant = 10'000'000;
  const long long jour = 86400;
  struct Cas {
    const char* nom;
    const char* version;           // installed now
    std::optional<long long> age;  // of its last check, at version "1"; none: never checked
    bool inchange;                 // its files, as `inchange` answers
    enum { garde, ancien, a_faire } attendu;
  };
  const Cas cas[] = {
      {"frais", "1", 60, true, Cas::garde},
      {"frais_touche", "1", 60, false, Cas::a_faire},
      {"d_hier", "1", jour + 60, true, Cas::ancien},
      {"d_avant_hier", "1", 2 * jour, true, Cas::ancien},
      {"de_la_semaine", "1", 7 * jour, true, Cas::ancien},
      {"d_hier_touche", "1", jour + 60, false, Cas::a_faire},
      {"d_hier_mis_a_jour", "2", jour + 60, true, Cas::a_faire},
      {"jamais", "1", std::nullopt, true, Cas::a_faire},
      // A check dated ahead of the clock (a clock set back) is not trusted.
      {"du_futur", "1", -3600, true, Cas::a_faire},
  };
  std::vector<PaquetInstalle> paquets;
  RegistrePaquets registre;
  for (const auto& c : cas) {
    paquets.push_back({c.nom, c.version, 1, {}});
    if (c.age) registre[c.nom] = {maintenant - *c.age, "1", {}, {}};
  }
  const auto inchange = [&](const PaquetInstalle& p, long long) {
    for (const auto& c : cas)
      if (p.nom == c.nom) return c.inchange;
    return false;
  };
  std::vector<std::size_t> anciens{99};
  const auto ordre = _a_verifier(paquets, registre, maintenant, inchange, &anciens);
  const auto noms = [&](const std::vector<std::size_t>& indices) {
    std::vector<std::string> n;
    for (std::size_t i : indices) n.push_back(paquets[i].nom);
    return n;
  };
  // The oldest check first among those past their day, as among the others.
  EXPECT_EQ(noms(anciens), (std::vector<std::string>{"de_la_semaine", "d_avant_hier", "d_hier"}));
  EXPECT_EQ(noms(ordre), (std::vector<std::string>{"jamais", "d_hier_touche", "d_hier_mis_a_jour",
                                                   "frais_touche", "du_futur"}));
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    const bool dans_ordre = std::count(ordre.begin(), ordre.end(), i) == 1;
    const bool dans_anciens = std::count(anciens.begin(), anciens.end(), i) == 1;
    EXPECT_EQ(dans_ordre, cas[i].attendu == Cas::a_faire) << cas[i].nom;
    EXPECT_EQ(dans_anciens, cas[i].attendu == Cas::ancien) << cas[i].nom;
  }
}

TEST(Lots, ConsecutifsEtDeTaillesVoisines) {
  std::vector<PaquetInstalle> paquets;
  std::vector<std::size_t> ordre;
  for (std::size_t i = 0; i < 300; ++i) {
    paquets.push_back({"p" + std::to_string(i), "1", i == 7 ? 100000 : 10, {}});
    ordre.push_back(299 - i);
  }
  const auto lots = _lots(paquets, ordre, 4);
  std::vector<std::size_t> a_plat;
  for (const auto& lot : lots) {
    EXPECT_FALSE(lot.empty());
    EXPECT_LE(lot.size(), 64u);
    a_plat.insert(a_plat.end(), lot.begin(), lot.end());
  }
  EXPECT_EQ(a_plat, ordre);  // every package once, in the order asked
  // The large one alone: it does not hold others up.
  for (const auto& lot : lots) {
    if (std::find(lot.begin(), lot.end(), 7u) != lot.end()) {
      EXPECT_EQ(lot.size(), 1u);
    }
  }
  EXPECT_TRUE(_lots(paquets, {}, 4).empty());
  // Packages alike: several lots per process, so that the processes end together.
  paquets[7].taille_ko = 10;
  EXPECT_GE(_lots(paquets, ordre, 4).size(), 4u * 4);
  // Sizes whose sum overflows: each such package alone, every one kept.
  const std::vector<PaquetInstalle> enormes = {{"a", "1", LLONG_MAX - 1, {}}, {"b", "1", LLONG_MAX - 1, {}},
                                               {"c", "1", 10, {}}};
  EXPECT_EQ(_lots(enormes, {0, 1, 2}, 2), (std::vector<std::vector<std::size_t>>{{0}, {1}, {2}}));
}

TEST(Registre, RelitCeQuIlAEcritEtRienDAutre) {
  RegistrePaquets registre;
  registre["libc6:amd64"] = {1700000000, "2.36-9", {"/usr/lib/a b", "/usr/lib/c\td"}, {"/etc/x"}};
  registre["bash"] = {1700000001, "5.2", {}, {}};
  const std::string texte = _ecrire_registre(registre, "/racine");
  const auto relu = _lire_registre(texte, "/racine");
  ASSERT_EQ(relu.size(), 2u);
  const auto& libc = relu.at("libc6:amd64");
  EXPECT_EQ(libc.quand, 1700000000);
  EXPECT_EQ(libc.version, "2.36-9");
  EXPECT_EQ(libc.alteres, (std::vector<std::string>{"/usr/lib/a b", "/usr/lib/c\td"}));
  EXPECT_EQ(libc.illisibles, (std::vector<std::string>{"/etc/x"}));
  // Another root's record, another format, damaged lines: nothing taken from them.
  EXPECT_TRUE(_lire_registre(texte, "").empty());
  EXPECT_TRUE(_lire_registre("autre chose\n" + texte, "/racine").empty());
  const auto abime = _lire_registre(texte + "P\tpas-un-nombre\tx\t1\nA\t/orphelin\nP\t5\n\x01\n",
                                    "/racine");
  EXPECT_EQ(abime.size(), 2u);
  EXPECT_EQ(abime.at("bash").alteres.size(), 0u);
  // What a line cannot hold is not written, so that the record reads back the same
  // however often it is read and written again: that package is verified again.
  RegistrePaquets illisible = registre;
  illisible["version\r"] = {1, "1\r\r", {}, {}};
  illisible["nom\ttab"] = {1, "1", {}, {}};
  illisible["chemin"] = {1, "1", {"/a\nb"}, {}};
  illisible["retour"] = {1, "1", {}, {"/a\r"}};
  const std::string ecrit = _ecrire_registre(illisible, "/racine");
  EXPECT_EQ(ecrit, texte);
  EXPECT_EQ(_ecrire_registre(_lire_registre(ecrit, "/racine"), "/racine"), ecrit);
  // Written by hand with a carriage return at the end: the reading drops it, and
  // what is written again reads back as it was written.
  const std::string cr = texte + "P\t7\tedite\t2\r\r\r\n";
  const std::string reecrit = _ecrire_registre(_lire_registre(cr, "/racine"), "/racine");
  EXPECT_EQ(_ecrire_registre(_lire_registre(reecrit, "/racine"), "/racine"), reecrit);
}

TEST(Processus, BornesParLesCoeursEtLeDisque) {
  EXPECT_EQ(processus_de_verification(1, std::nullopt), 1u);
  EXPECT_EQ(processus_de_verification(0, false), 1u);
  EXPECT_EQ(processus_de_verification(4, false), 4u);
  EXPECT_EQ(processus_de_verification(64, false), 8u);
  EXPECT_EQ(processus_de_verification(16, true), 2u);
  EXPECT_EQ(processus_de_verification(1, true), 1u);
}

// ---- the check itself, over a dpkg database of the fixture's own ----

// A database with four packages (dpkg-query lists them in name order) and their files, read by the real dpkg-query, and a
// dpkg that answers for each package what a file of the fixture says, notes what it
// was asked, and hangs on the packages told to.
class VerificationDpkgEssai : public essais::EtatDeRun {
 protected:
  essais::DossierTemporaire racine;
  essais::DossierTemporaire cache;
  essais::DossierTemporaire outils;
  const std::string journal = outils.texte() + "/appels";
  const long long debut = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();

  void SetUp() override {
    EtatDeRun::SetUp();
    std::string status;
    for (const char* nom : {"a", "b", "lent", "z"}) {
      status += std::string("Package: ") + nom +
                "\nStatus: install ok installed\nPriority: optional\nInstalled-Size: 1000\n"
                "Maintainer: Essai <essai@example.org>\nArchitecture: all\nVersion: 1\n"
                "Description: paquet d'essai\n\n";
      const std::string f = std::string("/usr/share/") + nom + "/fichier";
      racine.ecrire(f.substr(1), nom);
      racine.ecrire(std::string("var/lib/dpkg/info/") + nom + ".list",
                    std::string("/usr\n/usr/share\n/usr/share/") + nom + "\n" + f + "\n");
      racine.ecrire(std::string("var/lib/dpkg/info/") + nom + ".md5sums",
                    "0123456789abcdef0123456789abcdef  " + f.substr(1) + "\n");
    }
    racine.ecrire("var/lib/dpkg/status", status);
    racine.dossier("var/lib/dpkg/updates");
    if (const char* reel = "/usr/bin/dpkg-query"; fs::exists(reel))
      fs::create_symlink(reel, outils.chemin() / "dpkg-query");
    outils.script("dpkg", "echo \"$*\" >> " + journal +
                              "\nfor p do\n  case \"$p\" in -*) continue;; esac\n"
                              "  [ -f " + outils.texte() + "/pendre-$p ] && exec /bin/sleep 30\n"
                              "  [ -f " + outils.texte() + "/sortie-$p ] && /bin/cat " +
                              outils.texte() + "/sortie-$p\ndone\nexit 0");
  }

  VerificationDpkg verification(long long maintenant, std::size_t simultanes = 1) const {
    VerificationDpkg v;
    v.commande = {outils.texte() + "/dpkg", "--root=" + racine.texte(), "--verify-format=rpm",
                  "--verify"};
    v.requete = {outils.texte() + "/dpkg-query", "--root=" + racine.texte()};
    v.racine = racine.texte();
    v.registre = cache.texte() + "/sorvane";
    v.maintenant = maintenant;
    v.simultanes = simultanes;
    v.delai = 1.5;
    return v;
  }

  std::vector<std::string> appels() const {
    std::vector<std::string> lignes;
    std::ifstream flux(journal);
    for (std::string l; std::getline(flux, l);) {
      const std::size_t fin = l.find("--verify ");
      lignes.push_back(fin == std::string::npos ? l : l.substr(fin + 9));
    }
    std::error_code e;
    fs::remove(journal, e);
    return lignes;
  }
};

TEST_F(VerificationDpkgEssai, CoupeeAuDelaiPuisPoursuivieEnsuiteSansRefaireLeReste) {
  outils.ecrire("pendre-lent", "");
  outils.ecrire("sortie-b", "??5??????   /usr/share/b/fichier\n");
  BilanDpkg bilan = verifier_avec_dpkg(verification(debut + 2));
  EXPECT_TRUE(bilan.lance);
  EXPECT_EQ(bilan.nb_paquets, 4);
  EXPECT_EQ(bilan.nb_verifies, 2);  // a and b; cut while on "lent", z never reached
  EXPECT_EQ(bilan.alteres, 1);
  EXPECT_EQ(appels(), (std::vector<std::string>{"a", "b", "lent"}));

  // The next analysis goes on from there: b's altered file is still counted, from
  // the record, without hashing b again.
  fs::remove(outils.chemin() / "pendre-lent");
  bilan = verifier_avec_dpkg(verification(debut + 3));
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 1);
  EXPECT_EQ(appels(), (std::vector<std::string>{"lent", "z"}));
  bilan = verifier_avec_dpkg(verification(debut + 4));
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 1);
  EXPECT_TRUE(appels().empty());

  // A check older than a day, files changed since the check, a new version: hashed
  // again; z, checked and unchanged, is not.
  const std::string fichier = cache.texte() + "/sorvane/paquets-verifies";
  std::stringstream texte;
  texte << std::ifstream(fichier).rdbuf();
  RegistrePaquets registre = _lire_registre(texte.str(), racine.texte());
  ASSERT_EQ(registre.size(), 4u);
  registre["a"].quand = debut + 4 - 2 * 86400;
  registre["b"].quand = debut - 5;  // before its files were written
  registre["lent"].version = "0.9";
  std::ofstream(fichier, std::ios::trunc) << _ecrire_registre(registre, racine.texte());
  fs::remove(outils.chemin() / "sortie-b");
  bilan = verifier_avec_dpkg(verification(debut + 5, 2));
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 0);
  auto demandes = appels();
  std::string ensemble;
  for (const auto& d : demandes) ensemble += d + " ";
  EXPECT_EQ(ensemble.find('z'), std::string::npos) << ensemble;
  for (const char* nom : {"a", "b", "lent"}) EXPECT_NE(ensemble.find(nom), std::string::npos) << nom;
}

TEST_F(VerificationDpkgEssai, PasseLeJourRehacheParTranchesSansRienPerdre) {
  // Checked a day and more ago, after their files were written, at their version:
  // a the oldest, then b, lent, z. b and z had an altered file then.
  const long long verifie = debut + 100;
  RegistrePaquets registre;
  registre["a"] = {verifie - 30, "1", {}, {}};
  registre["b"] = {verifie - 20, "1", {"/usr/share/b/fichier"}, {}};
  registre["lent"] = {verifie - 10, "1", {}, {}};
  registre["z"] = {verifie, "1", {"/usr/share/z/fichier"}, {}};
  fs::create_directories(cache.chemin() / "sorvane");
  const std::string fichier = cache.texte() + "/sorvane/paquets-verifies";
  std::ofstream(fichier) << _ecrire_registre(registre, racine.texte());
  const long long jour_apres = verifie + 86400 + 60;

  // Nothing changed or new: the slice alone, oldest first, cut on "lent"; z is
  // not reached and keeps its last result, b is hashed again and found sound.
  outils.ecrire("pendre-lent", "");
  VerificationDpkg v = verification(jour_apres);
  v.tranche_anciens = 0.5;
  BilanDpkg bilan = verifier_avec_dpkg(v);
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 1);
  EXPECT_EQ(appels(), (std::vector<std::string>{"a", "b", "lent"}));

  // The next analysis takes up the ones not reached, first.
  fs::remove(outils.chemin() / "pendre-lent");
  v.maintenant = jour_apres + 1;
  bilan = verifier_avec_dpkg(v);
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 0);
  EXPECT_EQ(appels(), (std::vector<std::string>{"lent", "z"}));
  v.maintenant = jour_apres + 2;
  EXPECT_EQ(verifier_avec_dpkg(v).nb_verifies, 4);
  EXPECT_TRUE(appels().empty());

  // A day later again, one package updated meanwhile: it is hashed first, within
  // the whole limit; the slice, none at all here, leaves the others' results.
  std::stringstream texte;
  texte << std::ifstream(fichier).rdbuf();
  registre = _lire_registre(texte.str(), racine.texte());
  ASSERT_EQ(registre.size(), 4u);
  for (auto& [nom, p] : registre) p.quand = verifie;
  registre["z"].alteres = {"/usr/share/z/fichier"};
  registre["lent"].version = "0.9";
  std::ofstream(fichier, std::ios::trunc) << _ecrire_registre(registre, racine.texte());
  v.tranche_anciens = 0;
  v.maintenant = jour_apres + 3;
  bilan = verifier_avec_dpkg(v);
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 1);
  EXPECT_EQ(appels(), (std::vector<std::string>{"lent"}));
}

TEST_F(VerificationDpkgEssai, ChaqueFichierUneFoisLesDossiersAPart) {
  // As an ordinary account sees them: a closed folder and a file in it, a file
  // closed to it, a folder deleted with its file, and a file two packages share
  // (Multi-Arch).
  racine.ecrire("var/lib/dpkg/info/a.list",
                "/usr\n/usr/share\n/usr/share/a\n/usr/share/a/fichier\n/var\n/var/lib\n"
                "/var/lib/ferme\n/var/lib/ferme/f\n/usr/lib\n/usr/lib/commun\n/usr/share/doc\n"
                "/usr/share/doc/a\n/usr/share/doc/a/copyright\n");
  racine.ecrire("var/lib/dpkg/info/b.list",
                "/usr\n/usr/lib\n/usr/lib/commun\n/var\n/var/lib\n/var/lib/ferme\n/var/lib/ferme/f\n");
  racine.ecrire("var/lib/dpkg/info/a.md5sums",
                "0123456789abcdef0123456789abcdef  usr/share/a/fichier\n"
                "0123456789abcdef0123456789abcdef  var/lib/ferme/f\n"
                "0123456789abcdef0123456789abcdef  usr/lib/commun\n"
                "0123456789abcdef0123456789abcdef  usr/share/doc/a/copyright\n");
  racine.ecrire("var/lib/dpkg/info/b.md5sums",
                "0123456789abcdef0123456789abcdef  usr/lib/commun\n"
                "0123456789abcdef0123456789abcdef  var/lib/ferme/f\n");
  outils.ecrire("sortie-a",
                "missing     /var/lib/ferme (Permission denied)\n"
                "missing     /var/lib/ferme/f (Permission denied)\n"
                "?????????   /usr/share/a/fichier\n"
                "missing     /usr/share/doc/a\n"
                "missing     /usr/share/doc/a/copyright\n"
                "??5??????   /usr/lib/commun\n");
  outils.ecrire("sortie-b",
                "??5??????   /usr/lib/commun\n"
                "missing     /var/lib/ferme/f (Permission denied)\n");
  const BilanDpkg bilan = verifier_avec_dpkg(verification(debut + 2, 4));
  EXPECT_TRUE(bilan.lance);
  EXPECT_EQ(bilan.nb_verifies, 4);
  EXPECT_EQ(bilan.alteres, 2);  // the shared file once, the deleted one
  EXPECT_EQ(bilan.illisibles, 2);
}

TEST_F(VerificationDpkgEssai, LeRegistreNeSuitAucunLien) {
  // The record's folder made a link to another folder, then the record itself a
  // link: neither is followed, neither target is written to.
  essais::DossierTemporaire ailleurs;
  fs::create_symlink(ailleurs.chemin(), cache.chemin() / "sorvane");
  EXPECT_EQ(verifier_avec_dpkg(verification(debut + 2)).nb_verifies, 4);
  EXPECT_TRUE(fs::is_empty(ailleurs.chemin()));
  EXPECT_EQ(verifier_avec_dpkg(verification(debut + 2)).nb_verifies, 4);
  EXPECT_EQ(appels().size(), 8u) << "a record was kept through the link";
  fs::remove(cache.chemin() / "sorvane");
  fs::create_directory(cache.chemin() / "sorvane");
  const fs::path cible = ailleurs.ecrire("cible", "sorvane-paquets-verifies 1\n");
  fs::create_symlink(cible, cache.chemin() / "sorvane" / "paquets-verifies");
  appels();
  EXPECT_EQ(verifier_avec_dpkg(verification(debut + 2)).nb_verifies, 4);
  EXPECT_EQ(appels().size(), 4u) << "the link was read as a record";
  std::stringstream contenu;
  contenu << std::ifstream(cible).rdbuf();
  EXPECT_EQ(contenu.str(), "sorvane-paquets-verifies 1\n");
  // Replaced by a record of our own (renamed over the link, never through it).
  EXPECT_FALSE(fs::is_symlink(cache.chemin() / "sorvane" / "paquets-verifies"));
}

TEST_F(VerificationDpkgEssai, RegarderLesFichiersEstDansLeDelaiAussi) {
  EXPECT_EQ(verifier_avec_dpkg(verification(debut + 2)).nb_verifies, 4);
  appels();
  // No time left even to look at the files: nothing is counted as checked, nothing
  // is started, and the record keeps what it knew.
  VerificationDpkg v = verification(debut + 3);
  v.delai = 1e-9;
  const BilanDpkg bilan = verifier_avec_dpkg(v);
  EXPECT_EQ(bilan.nb_paquets, 4);
  EXPECT_EQ(bilan.nb_verifies, 0);
  EXPECT_TRUE(appels().empty());
  EXPECT_EQ(verifier_avec_dpkg(verification(debut + 4)).nb_verifies, 4);
  EXPECT_TRUE(appels().empty());
}

TEST_F(VerificationDpkgEssai, SansDpkgQueryRienNEstLance) {
  VerificationDpkg v = verification(debut + 2);
  v.requete = {outils.texte() + "/absent"};
  EXPECT_FALSE(verifier_avec_dpkg(v).lance);
  v.requete.clear();
  EXPECT_FALSE(verifier_avec_dpkg(v).lance);
  EXPECT_TRUE(appels().empty());
}

}  // namespace

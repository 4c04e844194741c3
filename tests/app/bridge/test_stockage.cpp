#include "bridge/erreur.h"
#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "bridge/stockage_detail.h"
#include "support/enfant_borne.h"
#include "support/environnement.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>

namespace sorvane {
namespace {

double maintenant() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class Stockage : public EnvironnementIsole {
 protected:
  // A file of the reports folder, modified `age` seconds ago.
  QString deposer(const QString& nom, const QByteArray& contenu, double age = 0) {
    const QString chemin = rapports() + "/" + nom;
    ecrire(chemin, contenu);
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    const auto ms = static_cast<qint64>((maintenant() - age) * 1000);
    EXPECT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime));
    return chemin;
  }

  QString message_echec(double pas_avant) {
    try {
      lire_dernier_rapport(pas_avant);
    } catch (const ErreurAnalyse& e) {
      return e.message();
    }
    return "aucune erreur";
  }
};

const QString PAS_DE_RESULTAT = QString::fromUtf8(
    "L'analyse n'a pas produit de résultat.\n\nCela arrive si l'analyse a été interrompue. Réessayez.");

TEST_F(Stockage, DossierDesDonneesSuitXdgDataHome) {
  EXPECT_EQ(detail::_dossier_donnees_app(), donnees() + "/Sorvane");
  EXPECT_EQ(dossier_rapports(), donnees() + "/Sorvane/Rapports");
  EXPECT_TRUE(QFileInfo(rapports()).isDir());
  qputenv("XDG_DATA_HOME", "");
  EXPECT_EQ(detail::_dossier_donnees_app(), home() + "/.local/share/Sorvane");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(detail::_dossier_donnees_app(), home() + "/.local/share/Sorvane");
}

TEST_F(Stockage, DossierDesReglagesDansUnDossierApplicationInscriptible) {
  EXPECT_EQ(dossier_donnees(), application());
  EXPECT_FALSE(QFileInfo::exists(application() + "/.sonde_ecriture"));
  EXPECT_FALSE(QFileInfo::exists(home() + "/AppData"));
  // A probe left by an earlier crash is accepted and cleared.
  ecrire(application() + "/.sonde_ecriture", "x");
  EXPECT_EQ(dossier_donnees(), application());
  EXPECT_FALSE(QFileInfo::exists(application() + "/.sonde_ecriture"));
  // So is a link left there: what it names is neither created nor touched.
  ecrire(racine() + "/existant", "à garder");
  for (const QString& cible : {racine() + "/cree-par-le-lien", racine() + "/existant"}) {
    ASSERT_TRUE(QFile::link(cible, application() + "/.sonde_ecriture"));
    EXPECT_EQ(dossier_donnees(), application());
    EXPECT_FALSE(QFileInfo(application() + "/.sonde_ecriture").isSymLink());
  }
  EXPECT_FALSE(QFileInfo::exists(racine() + "/cree-par-le-lien"));
  EXPECT_EQ(lire(racine() + "/existant"), "à garder");
}

TEST_F(Stockage, DossierDesReglagesDeRepliQuandLApplicationNePeutPasEcrire) {
  // Nothing can be created under /proc, not even by root.
  definir_dossier_application("/proc/sorvane-absent");
  const std::pair<const char*, QString> cas[] = {
      {nullptr, home() + "/.config/sorvane"},
      {"", home() + "/.config/sorvane"},
      // Relative: not a place the variable may name.
      {"relatif/config", home() + "/.config/sorvane"},
      {"/ailleurs/", "/ailleurs/sorvane"},
  };
  for (const auto& [xdg, attendu] : cas) {
    const QString config = xdg && xdg[0] == '/' ? racine() + xdg : QString::fromUtf8(xdg ? xdg : "");
    if (xdg) qputenv("XDG_CONFIG_HOME", config.toUtf8());
    else qunsetenv("XDG_CONFIG_HOME");
    const QString dossier = xdg && xdg[0] == '/' ? racine() + attendu : attendu;
    EXPECT_EQ(dossier_donnees(), dossier) << (xdg ? xdg : "(absente)");
    EXPECT_TRUE(QFileInfo(dossier).isDir());
  }
  // No folder named after Windows in a Linux home.
  EXPECT_FALSE(QFileInfo::exists(home() + "/AppData"));
}

TEST_F(Stockage, DossierDesReglagesDeRepliSurUnDossierEnLectureSeule) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  QFile::setPermissions(application(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(dossier_donnees(), home() + "/.config/sorvane");
  EXPECT_FALSE(QFileInfo::exists(application() + "/.sonde_ecriture"));
  QFile::setPermissions(application(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The settings an earlier version left in ~/AppData/Local/Sorvane.
class AnciensReglages : public EnvironnementIsole {
 protected:
  QString ancien() const { return home() + "/AppData/Local/Sorvane"; }
  QString nouveau() const { return home() + "/.config/sorvane"; }

  // A file dated `age` seconds ago.
  void deposer(const QString& chemin, const QByteArray& contenu, int age) {
    ecrire(chemin, contenu);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
  }
  static QDateTime date(const QString& chemin) {
    return QFileInfo(chemin).fileTime(QFileDevice::FileModificationTime);
  }
};

TEST_F(AnciensReglages, SontDeplacesOctetPourOctetEtLeDossierWindowsDisparait) {
  const std::pair<const char*, QByteArray> fichiers[] = {
      {"langue.json", R"({"langue": "en"})"},
      {"parametres_pro.json", "{\n  \"nom_entreprise\": \"Atelier Éloïse\",\n  \"chemin_logo\": \"\"\n}"},
      {"limite_cpu.json", R"({"limite": 60})"},
  };
  std::map<QString, QDateTime> avant;
  for (const auto& [nom, contenu] : fichiers) {
    deposer(ancien() + "/" + nom, contenu, 3600);
    avant[nom] = date(ancien() + "/" + nom);
  }
  migrer_anciens_reglages();
  for (const auto& [nom, contenu] : fichiers) {
    EXPECT_EQ(lire(nouveau() + "/" + nom), contenu) << nom;
    EXPECT_EQ(date(nouveau() + "/" + nom), avant[nom]) << nom;
  }
  EXPECT_FALSE(QFileInfo::exists(home() + "/AppData"));
  // Read there from now on; a second start has nothing left to do.
  EXPECT_EQ(charger_langue(), "en");
  definir_langue("fr");
  migrer_anciens_reglages();
  EXPECT_EQ(lire(nouveau() + "/langue.json"), R"({"langue": "fr"})");
  EXPECT_EQ(lire(nouveau() + "/limite_cpu.json"), R"({"limite": 60})");
}

TEST_F(AnciensReglages, CeQuiNEstPasAEuxResteALaMemePlace) {
  deposer(ancien() + "/langue.json", R"({"langue": "en"})", 60);
  // A logo the settings name by its path keeps that path; a sibling of the
  // Windows-named folder keeps its parents.
  deposer(ancien() + "/logo.png", "png", 60);
  deposer(home() + "/AppData/Local/Autre/a.txt", "a", 60);
  migrer_anciens_reglages();
  EXPECT_EQ(lire(nouveau() + "/langue.json"), R"({"langue": "en"})");
  EXPECT_FALSE(QFileInfo::exists(ancien() + "/langue.json"));
  EXPECT_EQ(lire(ancien() + "/logo.png"), "png");
  EXPECT_EQ(lire(home() + "/AppData/Local/Autre/a.txt"), "a");
  EXPECT_FALSE(QFileInfo::exists(nouveau() + "/logo.png"));
}

// The same file at both places: the more recent one is kept at the new place,
// and the other is never destroyed unless it is the older copy being replaced.
TEST_F(AnciensReglages, UnFichierPlusRecentNEstJamaisRemplace) {
  struct Cas {
    const char* nom;
    int age_ancien;
    int age_nouveau;
    const char* reste_nouveau;
    bool ancien_reste;
  };
  const Cas cas[] = {
      {"le nouveau est plus récent", 3600, 60, R"({"langue": "fr"})", true},
      {"même date", 60, 60, R"({"langue": "fr"})", true},
      {"l'ancien est plus récent", 60, 3600, R"({"langue": "en"})", false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    deposer(ancien() + "/langue.json", R"({"langue": "en"})", c.age_ancien);
    deposer(nouveau() + "/langue.json", R"({"langue": "fr"})", c.age_nouveau);
    if (c.age_ancien == c.age_nouveau) {
      QFile f(ancien() + "/langue.json");
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(date(nouveau() + "/langue.json"), QFileDevice::FileModificationTime));
    }
    migrer_anciens_reglages();
    EXPECT_EQ(lire(nouveau() + "/langue.json"), c.reste_nouveau);
    EXPECT_EQ(QFileInfo::exists(ancien() + "/langue.json"), c.ancien_reste);
    if (c.ancien_reste) {
      EXPECT_EQ(lire(ancien() + "/langue.json"), R"({"langue": "en"})");
    }
    QDir(home()).removeRecursively();
  }
}

// A link anywhere, at either end, is never followed: what it points to is
// neither read, moved nor written, and the link itself stays.
TEST_F(AnciensReglages, AucunLienNEstSuivi) {
  const QString ailleurs = racine() + "/ailleurs";
  struct Cas {
    const char* nom;
    std::function<void()> preparer;
    QString reste;  // the link, still there
  };
  const Cas cas[] = {
      {"le fichier est un lien",
       [&] {
         ASSERT_TRUE(QDir().mkpath(ancien()));
         ASSERT_TRUE(QFile::link(ailleurs + "/langue.json", ancien() + "/langue.json"));
       },
       ancien() + "/langue.json"},
      {"le dossier ancien est un lien",
       [&] {
         ASSERT_TRUE(QDir().mkpath(home() + "/AppData/Local"));
         ASSERT_TRUE(QFile::link(ailleurs, ancien()));
       },
       ancien()},
      {"un dossier parent est un lien",
       [&] {
         ASSERT_TRUE(QDir().mkpath(ailleurs + "/Local/Sorvane"));
         deposer(ailleurs + "/Local/Sorvane/limite_cpu.json", "{}", 60);
         ASSERT_TRUE(QDir().mkpath(home()));
         ASSERT_TRUE(QFile::link(ailleurs, home() + "/AppData"));
       },
       home() + "/AppData"},
      {"la place nouvelle est un lien",
       [&] {
         deposer(ancien() + "/langue.json", R"({"langue": "en"})", 60);
         ASSERT_TRUE(QDir().mkpath(nouveau()));
         ASSERT_TRUE(QFile::link(ailleurs + "/langue.json", nouveau() + "/langue.json"));
       },
       nouveau() + "/langue.json"},
      {"le dossier nouveau est un lien",
       [&] {
         deposer(ancien() + "/langue.json", R"({"langue": "en"})", 60);
         ASSERT_TRUE(QDir().mkpath(home() + "/.config"));
         ASSERT_TRUE(QFile::link(ailleurs, nouveau()));
       },
       nouveau()},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    deposer(ailleurs + "/langue.json", R"({"langue": "secret"})", 3600);
    c.preparer();
    migrer_anciens_reglages();
    EXPECT_TRUE(QFileInfo(c.reste).isSymLink());
    EXPECT_EQ(lire(ailleurs + "/langue.json"), R"({"langue": "secret"})");
    EXPECT_EQ(QDir(ailleurs).entryList(QDir::Files | QDir::Hidden), QStringList{"langue.json"});
    // What could not move is still where it was.
    if (c.reste.startsWith(nouveau())) {
      EXPECT_EQ(lire(ancien() + "/langue.json"), R"({"langue": "en"})");
    }
    QDir(home()).removeRecursively();
    QDir(ailleurs).removeRecursively();
  }
}

// Settings on another file system than the home folder: copied, dated like
// the original, then the original removed; nothing half-written stays.
TEST_F(AnciensReglages, VersUnAutreSystemeDeFichiers) {
  QTemporaryDir ailleurs(QStringLiteral("/dev/shm/sorvane-reglages-XXXXXX"));
  ASSERT_TRUE(ailleurs.isValid());
  struct stat a {}, b {};
  ASSERT_EQ(::stat(home().toUtf8().constData(), &a), 0);
  ASSERT_EQ(::stat(ailleurs.path().toUtf8().constData(), &b), 0);
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the home's file system here";
  qputenv("XDG_CONFIG_HOME", ailleurs.path().toUtf8());
  deposer(ancien() + "/parametres_pro.json", "{\n  \"nom_entreprise\": \"Atelier\"\n}", 3600);
  const QDateTime avant = date(ancien() + "/parametres_pro.json");
  migrer_anciens_reglages();
  const QString cible = ailleurs.path() + "/sorvane/parametres_pro.json";
  EXPECT_EQ(lire(cible), "{\n  \"nom_entreprise\": \"Atelier\"\n}");
  EXPECT_EQ(date(cible), avant);
  EXPECT_EQ(QDir(ailleurs.path() + "/sorvane").entryList(QDir::Files | QDir::Hidden),
            QStringList{"parametres_pro.json"});
  EXPECT_FALSE(QFileInfo::exists(home() + "/AppData"));
}

TEST_F(Stockage, PrendLeRapportLePlusRecentDeCetteAnalyse) {
  const double debut = maintenant() - 1;
  deposer("Diagnostic-pc-2026-12-15_0900.json", R"({"n": 1})", 0.5);
  deposer("Diagnostic-pc-2026-12-15_0901.json", "\xEF\xBB\xBF{\"n\": 2}", 0.1);
  deposer("autre.json", R"({"n": 3})");
  deposer("Diagnostic-pc.JSON", R"({"n": 4})");
  const RapportLu lu = lire_dernier_rapport(debut);
  EXPECT_EQ(lu.document.dump(), R"({"n":2})");
  EXPECT_EQ(lu.chemin_txt, rapports() + "/Diagnostic-pc-2026-12-15_0901.txt");
}

TEST_F(Stockage, UnRapportPlusAncienQueLAnalyseNEstJamaisPris) {
  EXPECT_EQ(message_echec(maintenant() - 1), PAS_DE_RESULTAT);
  deposer("Diagnostic-pc-2026-12-15_0900.json", R"({"n": 1})", 3);
  EXPECT_EQ(message_echec(maintenant() - 1), PAS_DE_RESULTAT);
}

TEST_F(Stockage, UnRapportIllisibleDonneSonMessage) {
  // Cut short, nested past any document, larger than any document.
  const QByteArray illisibles[] = {
      R"({"Constats": [)",
      R"({"Mesures": )" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}",
      R"({"Machine": {"NomPC": ")" + QByteArray(TAILLE_MAX_RAPPORT, 'x') + "\"}}",
  };
  for (const QByteArray& contenu : illisibles) {
    deposer("Diagnostic-pc-2026-12-15_0900.json", contenu);
    EXPECT_TRUE(message_echec(maintenant() - 1).startsWith(QString::fromUtf8("Le rapport n'a pas pu être lu.\n(")))
        << contenu.left(40).toStdString();
  }
}

TEST_F(Stockage, LaPurgeGardeLesVingtPlusRecentsDeChaqueSorte) {
  for (int i = 0; i < 25; ++i) {
    const QString base = QString("Diagnostic-pc-%1").arg(i, 2, 10, QChar('0'));
    deposer(base + ".json", "{}", 100 - i);  // the higher the number, the newer
    deposer(base + ".txt", "", 200 - i);
  }
  deposer("dernier.json", "{}", 500);
  deposer("historique.json", "[]", 500);
  deposer("notes.txt", "", 500);
  purger_anciens_rapports();
  QDir d(rapports());
  const QStringList documents = d.entryList({"Diagnostic-*.json"}, QDir::Files, QDir::Name);
  const QStringList textes = d.entryList({"Diagnostic-*.txt"}, QDir::Files, QDir::Name);
  ASSERT_EQ(documents.size(), 20);
  ASSERT_EQ(textes.size(), 20);
  EXPECT_EQ(documents.first(), "Diagnostic-pc-05.json");
  EXPECT_EQ(textes.first(), "Diagnostic-pc-05.txt");
  for (const char* garde : {"dernier.json", "historique.json", "notes.txt"}) EXPECT_TRUE(d.exists(garde)) << garde;
}

TEST_F(Stockage, InstantaneEtHistoriqueGardentLeDocumentTelQuel) {
  const QByteArray document = R"({
  "Machine": {
    "NomPC": "atelier",
    "RamTotaleGo": 16.0,
    "AgeMachineAns": null,
    "DateAnalyse": {
      "DateTime": "Tuesday 15 December 2026 09:31:07"
    }
  },
  "Mesures": [],
  "Constats": [
    {
      "Gravite": 3,
      "Regle": "R6-disque-plein",
      "Titre": "Disque presque plein « / »"
    },
    {
      "Gravite": 2,
      "Regle": "R1-processus-bloque"
    },
    {
      "Gravite": 3,
      "Regle": "R6-disque-plein"
    },
    {
      "Gravite": 1
    }
  ],
  "Traitement": {},
  "Score": {
    "Problemes": 2,
    "Ratio": 0.85
  }
})";
  mettre_a_jour_historique(Json::parse(document));
  EXPECT_EQ(lire(rapports() + "/dernier.json"), document);
  EXPECT_EQ(lire(rapports() + "/historique.json"), QByteArray(R"([
  {
    "date": "Tuesday 15 December 2026 09:31:07",
    "problemes": 2,
    "vigilances": 1,
    "regles": [
      "R1-processus-bloque",
      "R6-disque-plein"
    ]
  }
])"));
}

TEST_F(Stockage, UnHistoriqueAbimeRepartDeZeroUnBonGrandit) {
  const Json sans_date = Json::parse(R"({"Machine": {"NomPC": "pc"}, "Constats": []})");
  for (const QByteArray& abime : {QByteArray(R"({"a": 1})"), QByteArray("n'importe quoi"), QByteArray("")}) {
    ecrire(rapports() + "/historique.json", abime);
    mettre_a_jour_historique(sans_date);
    const Json historique = lire_json(rapports() + "/historique.json");
    ASSERT_TRUE(historique.is_array());
    ASSERT_EQ(historique.size(), 1u);
    EXPECT_EQ(historique[0].dump(), R"({"date":"","problemes":0,"vigilances":0,"regles":[]})");
    // Kept beside it, never lost.
    EXPECT_EQ(lire(rapports() + "/historique.json.illisible"), abime);
    QFile::remove(rapports() + "/historique.json.illisible");
  }
  Json cent = Json::array();
  for (int i = 0; i < 100; ++i) cent.push_back(Json{{"date", std::to_string(i)}});
  ecrire_json(rapports() + "/historique.json", cent);
  mettre_a_jour_historique(sans_date);
  EXPECT_EQ(lire_json(rapports() + "/historique.json").size(), 101u);
}

QByteArray imbrique(int niveaux) { return QByteArray(niveaux, '[') + QByteArray(niveaux, ']'); }

// Something is at the path, a link included.
bool present(const QString& chemin) {
  struct stat infos {};
  return ::lstat(QFile::encodeName(chemin).constData(), &infos) == 0;
}

TEST_F(Stockage, UnHistoriqueTropImbriqueEstGardeACoteEtLAnalyseEnregistree) {
  const QByteArray profond = imbrique(200'000);
  ecrire(rapports() + "/historique.json", profond);
  const Json document = Json::parse(R"({"Machine": {"DateAnalyse": {"DateTime": "lundi"}}, "Constats": []})");
  EXPECT_TRUE(dans_un_enfant([&] {
    mettre_a_jour_historique(document);
    return true;
  }));
  EXPECT_EQ(lire_json(rapports() + "/dernier.json"), document);
  const Json historique = lire_json(rapports() + "/historique.json", TAILLE_MAX_HISTORIQUE);
  ASSERT_EQ(historique.size(), 1u);
  EXPECT_EQ(historique[0]["date"], "lundi");
  EXPECT_EQ(lire(rapports() + "/historique.json.illisible"), profond);
}

// A fifo would block the start for ever, a link to /dev/zero would fill the
// memory, a document nested 200,000 deep would overflow the stack: each is
// set aside and read as nothing, and the application goes on.
TEST_F(Stockage, AucunFichierStockeNArreteLApplication) {
  const auto fifo = [](const QString& chemin) { ASSERT_EQ(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0); };
  const auto zero = [](const QString& chemin) { ASSERT_TRUE(QFile::link("/dev/zero", chemin)); };
  const auto profond = [](const QString& chemin) {
    ecrire(chemin, R"({"Machine": {"NomPC": )" + imbrique(200'000) + "}}");
  };
  const auto trop_gros = [](const QString& chemin) {
    ecrire(chemin, R"({"Machine": {"NomPC": ")" + QByteArray(TAILLE_MAX_RAPPORT, 'x') + "\"}}");
  };
  const std::function<bool()> sans_instantane = [] { return !charger_dernier_rapport(); };
  const std::function<bool()> sans_dernier_scan = [] { return !lire_dernier_scan(); };
  struct Cas {
    QString fichier;
    std::function<void(const QString&)> poser;
    std::function<bool()> relu_comme_rien;
  };
  QDir().mkpath(rapports());
  const QString instantane = rapports() + "/dernier.json";
  const QString dernier_scan = donnees() + "/Sorvane/dernier_scan.json";
  const Cas cas[] = {
      {instantane, fifo, sans_instantane},        {instantane, zero, sans_instantane},
      {instantane, profond, sans_instantane},     {instantane, trop_gros, sans_instantane},
      {dernier_scan, fifo, sans_dernier_scan},    {dernier_scan, zero, sans_dernier_scan},
      {dernier_scan, profond, sans_dernier_scan},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier.toStdString());
    const QString a_cote = c.fichier + ".illisible";
    QFile::remove(c.fichier);
    QFile::remove(a_cote);
    c.poser(c.fichier);
    const bool regulier = QFileInfo(c.fichier).isFile() && !QFileInfo(c.fichier).isSymLink();
    const QByteArray avant = regulier ? lire(c.fichier) : QByteArray();
    EXPECT_TRUE(dans_un_enfant(c.relu_comme_rien));
    EXPECT_FALSE(present(c.fichier));
    EXPECT_TRUE(present(a_cote));
    if (regulier) {
      EXPECT_EQ(lire(a_cote), avant);
    }
  }
  // The link was moved, never what it points to; the next analysis is stored.
  EXPECT_TRUE(QFileInfo("/dev/zero").exists());
  mettre_a_jour_historique(Json::parse(R"({"Constats": []})"));
  EXPECT_TRUE(charger_dernier_rapport());
}

TEST_F(Stockage, UnLienOuUnFifoALaPlaceDeLInstantaneNEstPasSuivi) {
  const QString cible = racine() + "/ailleurs.json";
  ecrire(cible, "{}");
  ASSERT_TRUE(QDir().mkpath(rapports()));
  ASSERT_TRUE(QFile::link(cible, rapports() + "/dernier.json"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(rapports() + "/historique.json").constData(), 0600), 0);
  EXPECT_TRUE(dans_un_enfant([] {
    mettre_a_jour_historique(Json::parse(R"({"Constats": []})"));
    return true;
  }));
  EXPECT_EQ(lire(cible), "{}");
  EXPECT_TRUE(QFileInfo(rapports() + "/dernier.json.illisible").isSymLink());
  EXPECT_FALSE(QFileInfo(rapports() + "/dernier.json").isSymLink());
  EXPECT_EQ(lire_json(rapports() + "/historique.json").size(), 1u);
}

// A link left at the place of a file the application keeps (by a program of
// the user's, or a restored backup) is set aside and the file written in its
// place: what it points to is never written.
TEST_F(Stockage, LesFichiersGardesNeSEcriventJamaisATraversUnLien) {
  struct Cas {
    const char* nom;
    std::function<QString()> chemin;
    std::function<void()> ecrire;
  };
  const Cas cas[] = {
      {"dernier_scan.json", [this] { return donnees() + "/Sorvane/dernier_scan.json"; }, [] { enregistrer_dernier_scan(); }},
      {"langue.json", [] { return chemin_fichier_langue(); }, [] { definir_langue(langue_courante()); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString chemin = c.chemin();
    const QString cible = racine() + "/cible-" + c.nom;
    ecrire(cible, "précieux");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chemin).path()));
    QFile::remove(chemin);
    ASSERT_TRUE(QFile::link(cible, chemin));
    c.ecrire();
    EXPECT_EQ(lire(cible), "précieux");
    EXPECT_FALSE(QFileInfo(chemin).isSymLink());
    EXPECT_TRUE(QFileInfo(chemin).isFile());
    EXPECT_TRUE(QFileInfo(chemin + ".illisible").isSymLink());
  }
}

TEST_F(Stockage, UnInstantaneImpossibleAEcrireRemonte) {
  QDir().mkpath(rapports() + "/dernier.json/bloque");  // a folder in the file's place
  EXPECT_THROW(mettre_a_jour_historique(Json::object()), std::runtime_error);
}

TEST_F(Stockage, RechargeLeDernierResultat) {
  EXPECT_FALSE(charger_dernier_rapport());
  deposer("dernier.json", R"({"Constats": [{"Gravite": 3, "Regle": "R3-uptime-eleve"}]})");
  auto rapport = charger_dernier_rapport();
  ASSERT_TRUE(rapport);
  EXPECT_EQ(rapport->constats.size(), 1u);
  EXPECT_FALSE(rapport->chemin_txt);

  deposer("Diagnostic-pc-2026-12-15_0931.txt", "", 100);
  deposer("Diagnostic-pc-2026-12-14_2359.txt", "", 0);
  rapport = charger_dernier_rapport();
  ASSERT_TRUE(rapport);
  EXPECT_EQ(rapport->chemin_txt, rapports() + "/Diagnostic-pc-2026-12-15_0931.txt");

  for (const QByteArray& abime : {QByteArray("{"), QByteArray(R"({"Constats": [1]})"), QByteArray("[]")}) {
    deposer("dernier.json", abime);
    EXPECT_FALSE(charger_dernier_rapport()) << abime.toStdString();
  }
}

// The window asks only whether there is a last result: nothing read, no
// folder made, and nothing offered that could not even be opened.
TEST_F(Stockage, LaPresenceDuDernierResultatSeVoitSansLeLire) {
  const QString instantane = rapports() + "/dernier.json";
  EXPECT_FALSE(dernier_rapport_present());
  EXPECT_FALSE(QFileInfo::exists(rapports())) << "the check made the folder";
  const QString cible = racine() + "/ailleurs.json";
  ecrire(cible, R"({"Constats": []})");
  struct Cas {
    const char* nom;
    std::function<void()> poser;
    bool present;
  };
  const Cas cas[] = {
      {"a report", [&] { ecrire(instantane, R"({"Constats": []})"); }, true},
      // Offered: only reading it says it is not a report.
      {"not JSON", [&] { ecrire(instantane, "{"); }, true},
      {"empty", [&] { ecrire(instantane, ""); }, false},
      {"over the bound", [&] { ecrire(instantane, QByteArray(TAILLE_MAX_RAPPORT + 1, ' ')); }, false},
      {"a link to a report", [&] { ASSERT_TRUE(QFile::link(cible, instantane)); }, false},
      {"a fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(instantane).constData(), 0600), 0); }, false},
      {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(instantane)); }, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QDir(instantane).removeRecursively();
    QFile::remove(instantane);
    ASSERT_TRUE(QDir().mkpath(rapports()));
    c.poser();
    EXPECT_EQ(dernier_rapport_present(), c.present);
  }
}

TEST_F(Stockage, DernierScanEnregistreEtRelu) {
  EXPECT_FALSE(lire_dernier_scan());
  const double avant = maintenant();
  enregistrer_dernier_scan();
  const QByteArray contenu = lire(donnees() + "/Sorvane/dernier_scan.json");
  EXPECT_TRUE(QRegularExpression(R"(^\{"horodatage": \d+\.\d+\}$)").match(QString::fromLatin1(contenu)).hasMatch())
      << contenu.toStdString();
  const auto lu = lire_dernier_scan();
  ASSERT_TRUE(lu);
  EXPECT_NEAR(*lu, avant, 5.0);
}

TEST_F(Stockage, DernierScanToleresLesFichiersAbimes) {
  const std::pair<QByteArray, std::optional<double>> cas[] = {
      {R"({"horodatage": 1754550000.25})", 1754550000.25},
      {R"({"horodatage": 1754550000})", 1754550000.0},
      {R"({"horodatage": " 12.5 "})", 12.5},
      {R"({"horodatage": "abc"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"horodatage": null})", std::nullopt},
      {R"({"horodatage": true})", std::nullopt},
      {R"([1754550000])", std::nullopt},
      {"\xEF\xBB\xBF{\"horodatage\": 3.5}", 3.5},
      {"pas du json", std::nullopt},
  };
  for (const auto& [contenu, attendu] : cas) {
    ecrire(donnees() + "/Sorvane/dernier_scan.json", contenu);
    EXPECT_EQ(lire_dernier_scan(), attendu) << contenu.toStdString();
  }
}

}  // namespace
}  // namespace sorvane

#include "bridge/i18n.h"
#include "bridge/moteur.h"
#include "bridge/travaux.h"
#include "support/environnement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <cerrno>
#include <sys/types.h>

#include <tuple>
#include <vector>

namespace sorvane {
namespace {

using namespace std::chrono_literals;

// A report document as an engine writes it, for the fake engines below.
const char* const DOCUMENT = R"({
  "Machine": {"NomPC": "faux", "DateAnalyse": {"DateTime": "Tuesday 15 December 2026 10:00:00"}},
  "Mesures": [],
  "Systeme": {"RamLibreGo": 3.25},
  "Constats": [
    {"Gravite": 2, "Regle": "R2-swap-actif", "Titre": "Mémoire", "Technique": "swap"},
    {"Gravite": 3, "Regle": "R1-processus-bloque", "Technique": "yes (PID 4242) : 99.0% d'un coeur"}
  ],
  "Controles": [{"Cle": "memoire", "Point": "Mémoire vive", "Etat": "ALERTE", "Mesure": "3.25 Go"}],
  "Produit": {"Nom": "Sorvane", "Editeur": "Kestrova"},
  "Traitement": {"Auto": 1, "Assistee": 1, "Manuelle": 0, "NonDefinie": 0, "ReglesADefinir": []},
  "Score": {"Problemes": 1, "Vigilances": 1, "Infos": 0}
})";

class Moteur : public EnvironnementIsole {
 protected:
  void TearDown() override {
    definir_langue("fr");
    EnvironnementIsole::TearDown();
  }

  // The engine of the temporary application folder: a shell script that gets
  // the real command line ($3 is the output folder).
  void moteur(const QByteArray& corps, QFileDevice::Permissions droits = QFileDevice::ReadOwner |
                                                                           QFileDevice::WriteOwner |
                                                                           QFileDevice::ExeOwner) {
    const QString chemin = application() + "/sorvane_linux";
    ecrire(chemin, "#!/bin/sh\n" + corps);
    QFile::setPermissions(chemin, droits);
  }

  // Shell lines that write the document as the engine names it.
  QByteArray ecrire_document(const QByteArray& contenu = DOCUMENT) {
    ecrire(racine_documents() + "/modele.json", contenu);
    return "cp '" + racine_documents().toUtf8() + "/modele.json' \"$3/Diagnostic-faux-2026-12-15_1000.json\"\n"
           "printf 'texte' > \"$3/Diagnostic-faux-2026-12-15_1000.txt\"\n";
  }

  QString racine_documents() const { return home() + "/modeles"; }

  QString echec(std::chrono::milliseconds delai = DELAI_MAX_ANALYSE) {
    try {
      analyser({}, delai);
    } catch (const ErreurAnalyse& e) {
      return e.message();
    }
    return "aucune erreur";
  }
};

TEST_F(Moteur, RelaieLesLignesDeProgresEtRendLeRapport) {
  moteur("echo \"$@\" > '" + home().toUtf8() + "/arguments'\n"
         "printf 'PROGRES|1|13|Identification de la machine\\r\\n'\n"
         "printf 'PROGRES|3|13|Memoire vive\\n'\n"
         "printf 'PROGRES|4|13|A|B\\n'\n"
         "printf 'PROGRES|5|13\\n'\n"
         "printf 'PROGRES|x|13|Pas un nombre\\n'\n"
         "printf 'PROGRES|99999999999|13|Trop grand\\n'\n"
         "printf 'Autre chose\\n'\n"
         "printf 'PROGRES| 6 |13|Espaces\\r'\n"
         "printf 'PROGRES|7|13|Caf\\303\\251 \\377\\n'\n" +
         ecrire_document() +
         "printf 'Rapport enregistre : %s\\n' \"$3/Diagnostic-faux-2026-12-15_1000.txt\"\n"
         "printf 'PROGRES|13|13|Assemblage du bilan'\n");
  std::vector<std::tuple<int, int, QString>> recus;
  const Rapport rapport = analyser([&](int e, int t, const QString& l) { recus.emplace_back(e, t, l); });

  const std::vector<std::tuple<int, int, QString>> attendus = {
      {1, 13, "Identification de la machine"}, {3, 13, "Memoire vive"}, {4, 13, "A|B"}, {6, 13, "Espaces"},
      {7, 13, QString::fromUtf8("Café \xEF\xBF\xBD")}, {13, 13, "Assemblage du bilan"}};
  EXPECT_EQ(recus, attendus);
  EXPECT_EQ(lire(home() + "/arguments").trimmed(),
            "--sans-pause --dossier-sortie " + rapports().toUtf8() + " --langue fr");

  ASSERT_EQ(rapport.constats.size(), 2u);
  EXPECT_EQ(rapport.constats[1].pid_processus(), 4242);
  ASSERT_EQ(rapport.controles.size(), 1u);
  EXPECT_EQ(rapport.controles[0].point, QString::fromUtf8("Mémoire vive"));
  EXPECT_EQ(rapport.chemin_txt, rapports() + "/Diagnostic-faux-2026-12-15_1000.txt");
  EXPECT_EQ(lire_json(rapports() + "/dernier.json"), Json::parse(DOCUMENT));
  EXPECT_EQ(lire_json(rapports() + "/historique.json").size(), 1u);
}

// A long step's expected length and what it waits for, read after its
// progress line; a length that no analysis could take is no such line.
TEST_F(Moteur, RelaieLesAttentesDesLonguesEtapes) {
  moteur("printf 'PROGRES|2|13|Programmes actifs\\n'\n"
         "printf 'ATTENTE|8000|mesure de l'\\''activite pendant 8 secondes\\n'\n"
         "printf 'ATTENTE|0|rien\\n'\n"
         "printf 'ATTENTE|-5|negatif\\n'\n"
         "printf 'ATTENTE|999999999|plus long que toute analyse\\n'\n"
         "printf 'ATTENTE|x|pas un nombre\\n'\n"
         "printf 'ATTENTE|20000\\n'\n"
         "printf 'ATTENTE|20000|a|b\\n'\n" +
         ecrire_document());
  std::vector<std::pair<int, QString>> recues;
  int progres = 0;
  analyser([&](int, int, const QString&) { ++progres; }, DELAI_MAX_ANALYSE,
           [&](int ms, const QString& quoi) { recues.emplace_back(ms, quoi); });
  EXPECT_EQ(progres, 1);
  const std::vector<std::pair<int, QString>> attendues = {
      {8000, "mesure de l'activite pendant 8 secondes"}, {0, "rien"}, {20000, "a|b"}};
  EXPECT_EQ(recues, attendues);
}

TEST_F(Moteur, LesLignesArriventPendantQueLeMoteurTravaille) {
  definir_langue("en");
  moteur("printf 'PROGRES|1|13|Identifying the machine\\n'\nsleep 1\n" + ecrire_document());
  QElapsedTimer horloge;
  horloge.start();
  qint64 premiere = -1;
  analyser([&](int, int, const QString&) {
    if (premiere < 0) premiere = horloge.elapsed();
  });
  EXPECT_GE(horloge.elapsed(), 1000);
  EXPECT_GE(premiere, 0);
  EXPECT_LT(premiere, 800);
}

TEST_F(Moteur, LaLangueDeLInterfacePasseAuMoteur) {
  definir_langue("en");
  moteur("echo \"$@\" > '" + home().toUtf8() + "/arguments'\n" + ecrire_document());
  analyser();
  EXPECT_TRUE(lire(home() + "/arguments").trimmed().endsWith("--langue en"));
}

const QString SANS_RESULTAT = QString::fromUtf8(
    "L'analyse n'a pas produit de résultat.\n\nCela arrive si l'analyse a été interrompue. Réessayez.");

TEST_F(Moteur, ChaqueEchecDonneSonMessage) {
  const QByteArray ligne_250(250, 'x');
  struct Cas {
    QByteArray script;
    QString message;
  };
  const Cas cas[] = {
      {"exit 0\n", SANS_RESULTAT},
      {"exit 2\n", "L'analyse s'est interrompue.\n\ncode 2"},
      {"echo '  ... Identification de la machine' >&2\necho 'PROGRES|1|13|Identification de la machine'\n"
       "echo '  ... Mesure de l'\\''activite des programmes' >&2\necho 'erreur: boom' >&2\nexit 1\n",
       "L'analyse s'est interrompue.\n\n... Identification de la machine"},
      {"printf ' \\n\\n%s\\nsuite\\n' '" + ligne_250 + "' >&2\nexit 1\n",
       "L'analyse s'est interrompue.\n\n" + QString(200, 'x')},
      {"printf '   \\n' >&2\nkill -11 $$\n", "L'analyse s'est interrompue.\n\ncode -11"},
      {ecrire_document() + "exit 3\n", "L'analyse s'est interrompue.\n\ncode 3"},
  };
  for (const Cas& c : cas) {
    moteur(c.script);
    EXPECT_EQ(echec(), c.message) << c.script.toStdString();
  }
  // A failed run left its files but touched neither the snapshot nor the history.
  EXPECT_TRUE(QFileInfo::exists(rapports() + "/Diagnostic-faux-2026-12-15_1000.json"));
  EXPECT_FALSE(QFileInfo::exists(rapports() + "/dernier.json"));
  EXPECT_FALSE(QFileInfo::exists(rapports() + "/historique.json"));
}

TEST_F(Moteur, UnAncienRapportNeRemplaceJamaisCeluiQuiManque) {
  ecrire(rapports() + "/Diagnostic-faux-2026-12-15_0900.json", DOCUMENT);
  QFile ancien(rapports() + "/Diagnostic-faux-2026-12-15_0900.json");
  ASSERT_TRUE(ancien.open(QIODevice::ReadWrite));
  ancien.setFileTime(QDateTime::currentDateTime().addSecs(-3), QFileDevice::FileModificationTime);
  ancien.close();
  moteur("exit 0\n");
  EXPECT_EQ(echec(), SANS_RESULTAT);
}

TEST_F(Moteur, UnRapportIllisibleEstSignale) {
  moteur(ecrire_document("{\"Constats\": ["));
  EXPECT_TRUE(echec().startsWith(QString::fromUtf8("Le rapport n'a pas pu être lu.\n(")));
}

// A run whose document cannot be shown leaves the last good result as it was:
// the snapshot byte for byte, the history without a new entry.
TEST_F(Moteur, UnDocumentInutilisableNeRemplacePasLeDernierBon) {
  moteur(ecrire_document());
  analyser();
  const QByteArray dernier = lire(rapports() + "/dernier.json");
  const QByteArray historique = lire(rapports() + "/historique.json");
  ASSERT_FALSE(dernier.isEmpty());
  ASSERT_FALSE(historique.isEmpty());

  const QByteArray mauvais[] = {
      "{\"Constats\": [",                                  // cut short
      "[]",                                                  // not an object
      "{\"Constats\": [42]}",                               // a finding that is not one
      "{\"Constats\": [{\"Gravite\": \"grave\", \"Regle\": \"R1-x\"}]}",  // an unreadable severity
  };
  for (const QByteArray& document : mauvais) {
    SCOPED_TRACE(document.toStdString());
    moteur(ecrire_document(document));
    const QString message = echec();
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Le rapport n'a pas pu être lu.\n("))) << message.toStdString();
    EXPECT_EQ(lire(rapports() + "/dernier.json"), dernier);
    EXPECT_EQ(lire(rapports() + "/historique.json"), historique);
    EXPECT_TRUE(charger_dernier_rapport().has_value()) << "the good result can still be shown again";
  }
}

TEST_F(Moteur, UnMoteurAbsentOuQuiNePeutDemarrer) {
  EXPECT_EQ(echec(), QString::fromUtf8(
                         "Le fichier sorvane_linux est introuvable.\nIl doit rester dans le même dossier que "
                         "l'application."));
  moteur("exit 0\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_TRUE(echec().startsWith("Impossible de lancer l'analyse.\n(")) << echec().toStdString();
  ecrire(application() + "/sorvane_linux", "#!/chemin/absent/sh\n");
  QFile::setPermissions(application() + "/sorvane_linux", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(echec(), "Le moteur d'analyse (sorvane_linux) n'a pas pu etre lance.\nL'analyse ne peut pas "
                     "fonctionner sans lui.");
}

TEST_F(Moteur, UnMoteurTropLentEstTueALEcheance) {
  // The shell's child keeps the output open after the shell is killed: the
  // run must end with the engine all the same.
  moteur("echo 'PROGRES|1|13|Identification' \necho '  ... bloque' >&2\n" + ecrire_document() + "sleep 5\nexit 0\n");
  QElapsedTimer horloge;
  horloge.start();
  EXPECT_EQ(echec(1s), QString::fromUtf8("L'analyse a pris trop de temps.\nRéessayez."));
  EXPECT_LT(horloge.elapsed(), 4000);
  EXPECT_FALSE(QFileInfo::exists(rapports() + "/dernier.json"));
}

TEST(CommandeMoteur, FormesLinuxEtWindows) {
  const CommandeMoteur linux_ = commande_moteur("/app/sorvane_linux", "/d/Rapports", "en", false);
  EXPECT_EQ(linux_.programme, "/app/sorvane_linux");
  EXPECT_EQ(linux_.arguments, (QStringList{"--sans-pause", "--dossier-sortie", "/d/Rapports", "--langue", "en"}));
  const CommandeMoteur windows = commande_moteur("C:/app/Sorvane.ps1", "C:/d/Rapports", "fr", true, "C:\\Windows\\System32");
  // The system's own Windows PowerShell, never one found on PATH or in the current folder.
  EXPECT_EQ(windows.programme, "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_EQ(commande_moteur("C:/app/Sorvane.ps1", "C:/d/Rapports", "fr", true, "").programme, "");
  EXPECT_EQ(windows.arguments, (QStringList{"-ExecutionPolicy", "Bypass", "-NoProfile", "-File", "C:/app/Sorvane.ps1",
                                            "-SansPause", "-DossierSortie", "C:/d/Rapports", "-Langue", "fr"}));
}

// The worker and its registry.

class Travail : public Moteur {
 protected:
  bool attendre(const std::function<bool()>& condition, int ms = 10'000) {
    QElapsedTimer horloge;
    horloge.start();
    while (!condition() && horloge.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
  }
};

TEST_F(Travail, LeTravailleurEmetLeRapportPuisDisparait) {
  moteur("echo 'PROGRES|1|2|Un'\necho 'PROGRES|2|2|Deux'\n" + ecrire_document());
  QPointer<AnalyseThread> travail = new AnalyseThread;
  QSignalSpy reussi(travail.data(), &AnalyseThread::reussi);
  QSignalSpy echoue(travail.data(), &AnalyseThread::echoue);
  QSignalSpy progres(travail.data(), &AnalyseThread::progres);
  garder_en_vie(travail);
  EXPECT_EQ(travaux_en_cours(), 1u);
  travail->start();
  ASSERT_TRUE(reussi.wait(10'000));
  EXPECT_EQ(echoue.count(), 0);
  ASSERT_EQ(progres.count(), 2);
  EXPECT_EQ(progres.at(1), (QList<QVariant>{2, 2, "Deux"}));
  EXPECT_EQ(qvariant_cast<Rapport>(reussi.at(0).at(0)).constats.size(), 2u);
  EXPECT_TRUE(attendre([&] { return travail.isNull(); }));
  EXPECT_EQ(travaux_en_cours(), 0u);
}

TEST_F(Travail, UnEchecImprevuEstEnveloppe) {
  // A snapshot that cannot be written, after the engine succeeded: a folder in
  // the file's place.
  QDir().mkpath(rapports() + "/dernier.json/bloque");
  moteur(ecrire_document());
  auto* travail = new AnalyseThread;
  QSignalSpy echoue(travail, &AnalyseThread::echoue);
  garder_en_vie(travail);
  travail->start();
  ASSERT_TRUE(echoue.wait(10'000));
  EXPECT_TRUE(echoue.at(0).at(0).toString().startsWith("Une erreur inattendue est survenue.\n("));
  EXPECT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
}

TEST_F(Travail, UnTravailleurDetacheNeLivreRienEtFinitQuandMeme) {
  moteur("sleep 1\n" + ecrire_document());
  QPointer<AnalyseThread> travail = new AnalyseThread;
  int livres = 0;
  QObject fenetre;
  QObject::connect(travail, &AnalyseThread::reussi, &fenetre, [&] { ++livres; });
  QObject::connect(travail, &AnalyseThread::echoue, &fenetre, [&] { ++livres; });
  garder_en_vie(travail);
  travail->start();
  QElapsedTimer horloge;
  horloge.start();
  detacher(travail);
  EXPECT_LT(horloge.elapsed(), 100);
  EXPECT_TRUE(attendre([&] { return travail.isNull(); }));
  EXPECT_EQ(livres, 0);
  EXPECT_EQ(travaux_en_cours(), 0u);
  // The engine ran to its end all the same.
  EXPECT_TRUE(QFileInfo::exists(rapports() + "/dernier.json"));

  detacher(nullptr);
  AnalyseThread jamais_lance;
  QObject::connect(&jamais_lance, &AnalyseThread::echoue, &fenetre, [&] { ++livres; });
  detacher(&jamais_lance);
  emit jamais_lance.echoue("encore relié");
  EXPECT_EQ(livres, 1);
}

TEST_F(Travail, QuitterPendantUneAnalyseArreteLeMoteurSansAbandonner) {
  const QString fichier_pid = home() + "/pid";
  moteur("echo $$ > '" + fichier_pid.toUtf8() + "'\nexec sleep 60\n");
  QPointer<AnalyseThread> travail = new AnalyseThread;
  QSignalSpy echoue(travail.data(), &AnalyseThread::echoue);
  garder_en_vie(travail);
  travail->start();
  ASSERT_TRUE(attendre([&] { return !lire(fichier_pid).isEmpty(); }));
  const pid_t pid = lire(fichier_pid).trimmed().toInt();
  ASSERT_GT(pid, 0);

  QElapsedTimer horloge;
  horloge.start();
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();  // quitting emits aboutToQuit, which stops the workers
  EXPECT_LT(horloge.elapsed(), 5000);
  EXPECT_TRUE(travail.isNull());
  EXPECT_EQ(travaux_en_cours(), 0u);
  EXPECT_EQ(echoue.count(), 0);
  errno = 0;
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace sorvane

#include "bridge/moteur.h"
#include "bridge/stockage.h"
#include "support/environnement.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace sorvane {
namespace {

// PowerShell 7 where the installer puts it, when this machine has it.
QString pwsh() {
  const QString trouve = QStandardPaths::findExecutable(QStringLiteral("pwsh"));
  if (!trouve.isEmpty()) return trouve;
  // The account's own home: the test's HOME is a scratch folder by then.
  const passwd* compte = getpwuid(getuid());
  if (!compte) return {};
  const QString outil = QDir(QString::fromLocal8Bit(compte->pw_dir)).filePath(QStringLiteral(".dotnet/tools/pwsh"));
  return QFileInfo(outil).isExecutable() ? outil : QString();
}

class MoteurWindows : public EnvironnementIsole {};

// The Windows engine script of the build, started with the arguments the
// application gives it, on a simulated worn machine (every reading of the
// system answered by tests/app/windows/machine_simulee.ps1); its document then
// goes through the code that reads the Linux engine's.
TEST_F(MoteurWindows, LeModeleLitLeDocumentDuScript) {
  const QString programme = pwsh();
  if (programme.isEmpty())
    GTEST_SKIP() << "pwsh absent : scripts/installer.sh l'installe quand dotnet est present";
  const QString script = QDir(SORVANE_DOSSIER_SCRIPTS).filePath(QStringLiteral("Sorvane.ps1"));
  const QString essais = QStringLiteral(SORVANE_ESSAIS_WINDOWS);

  CommandeMoteur commande = commande_moteur(script, dossier_rapports(), QStringLiteral("fr"), true);
  ASSERT_EQ(commande.programme, "powershell");
  // The same arguments, the script run through the simulation.
  const qsizetype fichier = commande.arguments.indexOf(QStringLiteral("-File"));
  ASSERT_GE(fichier, 0);
  commande.arguments.insert(fichier + 1, QDir(essais).filePath(QStringLiteral("lancer_simule.ps1")));
  commande.arguments.insert(fichier + 3, QDir(essais).filePath(QStringLiteral("situations/usee.json")));

  const double pas_avant = static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 1;
  QProcess processus;
  processus.start(programme, commande.arguments);
  ASSERT_TRUE(processus.waitForFinished(120'000));
  ASSERT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();

  int lignes = 0;
  std::vector<LigneAttente> attentes;
  for (const QString& ligne : QString::fromUtf8(processus.readAllStandardOutput()).split(u'\n')) {
    if (const auto attente = lire_ligne_attente(ligne)) attentes.push_back(*attente);
    const auto progres = lire_ligne_progres(ligne);
    if (!progres) continue;
    ++lignes;
    EXPECT_EQ(progres->etape, lignes);
    EXPECT_EQ(progres->total, 13);
  }
  EXPECT_EQ(lignes, 13);
  // The sampling wait is announced as the Linux engine announces it.
  ASSERT_EQ(attentes.size(), 1u);
  EXPECT_EQ(attentes[0].millisecondes, 8000);
  EXPECT_EQ(attentes[0].quoi, QStringLiteral("mesure de l'activite pendant 8 secondes"));

  const RapportLu lu = lire_dernier_rapport(pas_avant);
  const Rapport rapport = Rapport::depuis_json(lu.document);
  EXPECT_TRUE(QFileInfo(lu.chemin_txt).isFile());
  EXPECT_EQ(rapport.machine["NomPC"], "ATELIER-07");
  EXPECT_FALSE(rapport.tout_va_bien());

  auto trouver = [&](const char* regle) -> const Constat* {
    for (const Constat& c : rapport.constats)
      if (c.regle == regle) return &c;
    return nullptr;
  };
  const Constat* programme_lourd = trouver("R1-gros-consommateur");
  ASSERT_NE(programme_lourd, nullptr);
  EXPECT_EQ(programme_lourd->nom_processus(), "GameHelper");
  EXPECT_EQ(programme_lourd->pid_processus(), 7001);
  const Constat* navigateur = trouver("R10-navigateur-gourmand");
  ASSERT_NE(navigateur, nullptr);
  EXPECT_EQ(navigateur->navigateur(), "chrome");
  for (const char* regle : {"R2-memoire-saturee", "R3-redemarrage-requis", "R4-bridage-thermique", "R5-plantages",
                            "R6-disque-plein", "R6-disque-sante", "R7-batterie-usee", "R8-demarrage-charge",
                            "R9-refroidissement-physique"})
    EXPECT_NE(trouver(regle), nullptr) << regle;

  // An application of six processes: the card finds its main process, its
  // count and the program file whose icon it shows in the list beside the
  // processes.
  const Constat* application = trouver("R14-application-gourmande");
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->nom_processus(), "Discord");
  EXPECT_EQ(application->pid_processus(), 8100);
  EXPECT_FALSE(application->processus_contredit);
  EXPECT_EQ(application->processus_application, 6);
  EXPECT_EQ(application->icone_application,
            QStringLiteral("C:\\Users\\Lea\\AppData\\Local\\Discord\\app-1.0.9175\\Discord.exe"));
  bool navigateur_compte = false;
  for (const Constat& c : rapport.constats)
    if (c.regle == u"R14-application-gourmande" && c.nom_processus() == u"chrome")
      navigateur_compte = c.onglets_application == 3;
  EXPECT_TRUE(navigateur_compte);
  ASSERT_FALSE(rapport.applications.empty());
  EXPECT_EQ(rapport.applications.front()["Nom"], "GameHelper.exe");
  const Constat* demarrage = trouver("R13-demarrage-lent");
  ASSERT_NE(demarrage, nullptr);
  EXPECT_EQ(demarrage->gravite, 3);

  ASSERT_EQ(rapport.controles.size(), 14u);
  QStringList cles;
  for (const Controle& c : rapport.controles) cles << c.cle;
  EXPECT_TRUE(cles.contains("redemarrages"));
  EXPECT_TRUE(cles.contains("fichiers"));
  // The line the startup tile takes, after the programs started at login.
  ASSERT_TRUE(cles.contains("duree_demarrage"));
  EXPECT_EQ(cles.indexOf("duree_demarrage"), cles.indexOf("demarrage_auto") + 1);
  EXPECT_EQ(rapport.problemes().size(), lu.document["Score"]["Problemes"].get<std::size_t>());
}

}  // namespace
}  // namespace sorvane

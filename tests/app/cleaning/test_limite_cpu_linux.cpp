// The processor limit on Linux against a fixture cpufreq tree: this project's
// helper run for real (the tests' build of it, and the shipped one where it
// matters that it reads no setting), and the backend through a fake pkexec
// that records its call and then runs it, and a fake cpupower, standing for
// the system's; fakes planted on the user's search path are never run.

#include "actions/programmes_systeme.h"
#include "cleaning/limite_cpu.h"
#include "cleaning/limite_cpu_fichier.h"
#include "environnement_cleaning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace sorvane {
namespace {

using Appels = std::vector<QStringList>;

// A cpufreq tree below the session's fixture root, as the kernel lays it out.
class ArbreCpufreq : public EnvironnementSession {
 protected:
  QString dossier(int numero) const {
    return systeme() + "/sys/devices/system/cpu/cpufreq/policy" + QString::number(numero);
  }
  void politique(int numero, long long max, long long min = 400000, std::optional<long long> reglage = {}) {
    ecrire(dossier(numero) + "/cpuinfo_max_freq", QByteArray::number(max) + "\n");
    ecrire(dossier(numero) + "/cpuinfo_min_freq", QByteArray::number(min) + "\n");
    ecrire(dossier(numero) + "/scaling_max_freq", QByteArray::number(reglage.value_or(max)) + "\n");
    ecrire(dossier(numero) + "/scaling_min_freq", QByteArray::number(min) + "\n");
  }
  QByteArray plafond(int numero) const { return lire(dossier(numero) + "/scaling_max_freq").trimmed(); }
  QString enregistrement() const { return application() + "/limite_cpu.json"; }
};

// The helper

class Aide : public ArbreCpufreq {
 protected:
  // Runs the helper as pkexec would, with SORVANE_RACINE left in place.
  int lancer(const QStringList& arguments, QByteArray* erreurs = nullptr) {
    QProcess aide;
    aide.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    aide.start(SORVANE_AIDE_LIMITE_CPU, arguments);
    EXPECT_TRUE(aide.waitForFinished(10000));
    if (erreurs) *erreurs = aide.readAllStandardError();
    return aide.exitStatus() == QProcess::NormalExit ? aide.exitCode() : -1;
  }
};

TEST_F(Aide, EcritLePlafondDeChaquePolitique) {
  politique(0, 4600000);
  politique(1, 4600000);
  politique(4, 2000000, 1200000);  // a small core that cannot go as low
  struct Cas {
    const char* pourcentage;
    const char *p0, *p4;
  };
  for (const Cas& c : {Cas{"50", "2300000", "1200000"}, Cas{"75", "3450000", "1500000"},
                       Cas{"100", "4600000", "2000000"}}) {
    EXPECT_EQ(lancer({c.pourcentage}), 0) << c.pourcentage;
    EXPECT_EQ(plafond(0), c.p0) << c.pourcentage;
    EXPECT_EQ(plafond(1), c.p0) << c.pourcentage;
    EXPECT_EQ(plafond(4), c.p4) << c.pourcentage;
  }
}

TEST_F(Aide, UnArgumentDouteuxNeToucheRien) {
  politique(0, 4600000);
  const QStringList mauvais[] = {{}, {"49"}, {"101"}, {"30"}, {"-60"}, {"+60"}, {"60 "}, {"6e1"}, {"60.5"},
                                 {""}, {"60", "70"}, {"/etc/passwd"}, {"75;reboot"}};
  for (const QStringList& arguments : mauvais) {
    QByteArray erreurs;
    EXPECT_EQ(lancer(arguments, &erreurs), 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(erreurs.startsWith("usage")) << erreurs.toStdString();
    EXPECT_EQ(plafond(0), "4600000");
  }
}

TEST_F(Aide, SansCpufreqRienAFaire) {
  EXPECT_EQ(lancer({"75"}), 3);
  // Folders that are no policy do not count.
  ecrire(systeme() + "/sys/devices/system/cpu/cpufreq/boost", "1\n");
  ecrire(systeme() + "/sys/devices/system/cpu/cpufreq/policyX/cpuinfo_max_freq", "4600000\n");
  ecrire(systeme() + "/sys/devices/system/cpu/cpufreq/policy0/cpuinfo_max_freq", "0\n");
  EXPECT_EQ(lancer({"75"}), 3);
  EXPECT_EQ(lire(systeme() + "/sys/devices/system/cpu/cpufreq/policyX/cpuinfo_max_freq"), "4600000\n");
}

TEST_F(Aide, JamaisAuTraversDUnLienNiDeFichierCree) {
  politique(0, 4600000);
  politique(1, 4600000);
  // Run as root, it must not write a number into whatever a link names.
  const QString cible = racine() + "/precieux";
  ecrire(cible, "precieux\n");
  QFile::remove(dossier(1) + "/scaling_max_freq");
  ASSERT_TRUE(QFile::link(cible, dossier(1) + "/scaling_max_freq"));
  QByteArray erreurs;
  EXPECT_EQ(lancer({"60"}, &erreurs), 1);
  EXPECT_EQ(lire(cible), "precieux\n");
  EXPECT_EQ(plafond(0), "2760000") << "the other policies are done all the same";
  EXPECT_TRUE(erreurs.contains("policy1/scaling_max_freq")) << erreurs.toStdString();

  // A policy without the file: none is made.
  QFile::remove(dossier(1) + "/scaling_max_freq");
  EXPECT_EQ(lancer({"60"}), 1);
  EXPECT_FALSE(QFile::exists(dossier(1) + "/scaling_max_freq"));

  // A policy's folder that is a link: its file is not written either.
  const QString ailleurs = racine() + "/ailleurs";
  ecrire(ailleurs + "/cpuinfo_max_freq", "4600000\n");
  ecrire(ailleurs + "/scaling_max_freq", "4600000\n");
  QDir(dossier(1)).removeRecursively();
  ASSERT_TRUE(QFile::link(ailleurs, dossier(1)));
  EXPECT_EQ(lancer({"50"}, &erreurs), 1);
  EXPECT_EQ(lire(ailleurs + "/scaling_max_freq"), "4600000\n");
  EXPECT_EQ(plafond(0), "2300000");
}

// The helper as the package installs it reads no setting of its environment:
// run by sudo with the environment kept, or from a root shell, it works on
// this machine's own files. Checked on its file, and run as nobody with a
// fixture root it could write to, so that what it does instead cannot touch
// this machine (an ordinary account may not write the kernel's files).
class AideInstallee : public ArbreCpufreq {};

TEST_F(AideInstallee, NeNommeAucuneVariable) {
  const QByteArray programme = lire(SORVANE_AIDE_INSTALLEE);
  ASSERT_FALSE(programme.isEmpty());
  EXPECT_FALSE(programme.contains("SORVANE_RACINE"));
}

TEST_F(AideInstallee, IgnoreLaRacineDEssai) {
  if (::geteuid() == 0) GTEST_SKIP() << "as root it would write this machine's own files: run as nobody";
  politique(0, 4600000);
  QProcess aide;
  aide.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  aide.start(SORVANE_AIDE_INSTALLEE, {"75"});
  ASSERT_TRUE(aide.waitForFinished(10000));
  EXPECT_EQ(plafond(0), "4600000") << "the fixture root was used";
  // This machine's own cpufreq, which nobody may not write, or none at all.
  EXPECT_TRUE(aide.exitCode() == 1 || aide.exitCode() == 3) << aide.readAllStandardError().toStdString();
}

// The backend

class LimiteLinux : public ArbreCpufreq {
 protected:
  void SetUp() override {
    ArbreCpufreq::SetUp();
    path_des_seules_commandes();
  }
  // This project's helper, installed beside the application: a copy, as a
  // package installs it, not a link that leads back into the build tree.
  void installer_aide() { ASSERT_TRUE(QFile::copy(SORVANE_AIDE_LIMITE_CPU, application() + "/sorvane_limite_cpu")); }
  QString aide() const { return application() + "/sorvane_limite_cpu"; }
  // pkexec that records its call, then runs it as the administrator would.
  QString pkexec(const QString& suite = QStringLiteral("exec \"$@\"")) { return faux_programme("pkexec", suite); }
  // cpupower that records its call and sets every policy's cap, as the real one.
  QString cpupower() {
    return faux_programme("cpupower",
                          "max=${3%kHz}\nfor f in \"$SORVANE_RACINE\"/sys/devices/system/cpu/cpufreq/policy*/"
                          "scaling_max_freq; do echo \"$max\" > \"$f\"; done");
  }
};

TEST_F(LimiteLinux, ParLAideDuProjet) {
  politique(0, 4600000);
  politique(1, 3200000);
  installer_aide();
  pkexec();
  struct Cas {
    int pourcentage;
    const char *p0, *p1;
    std::optional<int> active;
  };
  for (const Cas& c : {Cas{50, "2300000", "1600000", 50}, Cas{75, "3450000", "2400000", 75},
                       Cas{100, "4600000", "3200000", std::nullopt}}) {
    SCOPED_TRACE(c.pourcentage);
    QFile::remove(journal());
    const ResultatLimiteCpu r = definir_limite_cpu(c.pourcentage);
    EXPECT_EQ(r.issue, IssueLimiteCpu::appliquee) << r.erreur.toStdString();
    EXPECT_EQ(appels(), (Appels{{"pkexec", aide(), QString::number(c.pourcentage)}})) << "one authorisation";
    EXPECT_EQ(plafond(0), c.p0);
    EXPECT_EQ(plafond(1), c.p1);
    EXPECT_EQ(limite_cpu_active(), c.active);
    if (c.active) {
      EXPECT_EQ(lire(enregistrement()), "{\"pourcentage\": " + QByteArray::number(*c.active) + "}");
    } else {
      EXPECT_FALSE(QFile::exists(enregistrement())) << "100 forgets the limit";
    }
  }
}

TEST_F(LimiteLinux, ParCpupowerQuandIlEstInstalle) {
  for (int i = 0; i < 4; ++i) politique(i, 4600000);
  installer_aide();
  pkexec();
  const QString programme = cpupower();
  ASSERT_TRUE(definir_limite_cpu(60).ok());
  EXPECT_EQ(appels(), (Appels{{"pkexec", programme, "frequency-set", "--max", "2760000kHz"},
                              {"cpupower", "frequency-set", "--max", "2760000kHz"}}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plafond(i), "2760000") << i;
  EXPECT_EQ(limite_cpu_active(), 60);
  EXPECT_EQ(definir_limite_cpu(75).issue, IssueLimiteCpu::appliquee);
  EXPECT_EQ(limite_cpu_active(), 75) << "a new value replaces the old";
}

TEST_F(LimiteLinux, RefusOuEchecLaissentToutCommeAvant) {
  struct Cas {
    const char* nom;
    const char* pkexec;  // none: no pkexec at all
    bool cpupower_muet;  // a cpupower that says it did but changes nothing
    IssueLimiteCpu issue;
    const char* erreur;
  };
  const Cas cas[] = {
      {"fenêtre fermée", "echo 'Error executing command as another user: Request dismissed' >&2; exit 126", false,
       IssueLimiteCpu::refusee, ""},
      {"non autorisé", "echo 'Error executing command as another user: Not authorized' >&2; exit 127", false,
       IssueLimiteCpu::refusee, ""},
      {"sans pkexec", nullptr, false, IssueLimiteCpu::echec, "pkexec : programme introuvable"},
      {"écriture refusée", "echo 'scaling_max_freq : Invalid argument' >&2; exit 1", false, IssueLimiteCpu::echec,
       "scaling_max_freq : Invalid argument"},
      {"rien n'a changé", "exec \"$@\"", true, IssueLimiteCpu::echec,
       "la vitesse maximale du processeur n'a pas changé"},
  };
  installer_aide();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    politique(0, 4600000, 400000, 3450000);
    ecrire(enregistrement(), R"({"pourcentage": 75})");
    QFile::remove(commandes() + "/pkexec");
    QFile::remove(commandes() + "/cpupower");
    if (c.pkexec) pkexec(c.pkexec);
    if (c.cpupower_muet) faux_programme("cpupower");
    const ResultatLimiteCpu r = definir_limite_cpu(60);
    EXPECT_EQ(r.issue, c.issue);
    EXPECT_EQ(r.erreur, c.erreur);
    EXPECT_EQ(plafond(0), "3450000");
    EXPECT_EQ(limite_cpu_active(), 75) << "the limit in force is still the old one";
  }
}

TEST_F(LimiteLinux, SansCpufreqNiValeurHorsBornesAucuneCommande) {
  installer_aide();
  pkexec();
  cpupower();
  EXPECT_FALSE(limite_cpu_reglable());
  EXPECT_EQ(definir_limite_cpu(75).issue, IssueLimiteCpu::non_reglable);
  EXPECT_EQ(definir_limite_cpu(100).issue, IssueLimiteCpu::non_reglable);
  EXPECT_EQ(limite_cpu_active(), std::nullopt);

  politique(0, 4600000);
  EXPECT_TRUE(limite_cpu_reglable());
  for (const int hors : {49, 30, 0, -75, 101, 120, 2147483647}) {
    const ResultatLimiteCpu r = definir_limite_cpu(hors);
    EXPECT_EQ(r.issue, IssueLimiteCpu::echec) << hors;
    EXPECT_FALSE(r.erreur.isEmpty()) << hors;
  }
  EXPECT_EQ(appels(), Appels{}) << "nothing out of range ever reaches a command";
  EXPECT_EQ(plafond(0), "4600000");
  EXPECT_FALSE(QFile::exists(enregistrement()));

  // Neither cpupower able to serve nor the helper: said, and nothing run.
  politique(1, 3200000);
  QFile::remove(aide());
  const ResultatLimiteCpu sans_aide = definir_limite_cpu(60);
  EXPECT_EQ(sans_aide.issue, IssueLimiteCpu::sans_aide_installee);
  EXPECT_EQ(sans_aide.erreur, "");
  EXPECT_EQ(appels(), Appels{});
}

TEST_F(LimiteLinux, RienDuPathNEstLanceEnRoot) {
  politique(0, 4600000);
  politique(1, 4600000);
  installer_aide();
  // The system's, and what anything running as the user put first on PATH.
  pkexec();
  const QString programme = cpupower();
  for (const char* nom : {"pkexec", "cpupower", "systemctl"}) planter(nom);

  ASSERT_TRUE(definir_limite_cpu(60).ok());
  EXPECT_EQ(appels(), (Appels{{"pkexec", programme, "frequency-set", "--max", "2760000kHz"},
                              {"cpupower", "frequency-set", "--max", "2760000kHz"}}));

  // Without the system's cpupower, the installed helper; never the planted one.
  QFile::remove(journal());
  QFile::remove(programme);
  ASSERT_TRUE(definir_limite_cpu(75).ok());
  EXPECT_EQ(appels(), (Appels{{"pkexec", aide(), "75"}}));

  // Without the system's pkexec, nothing at all.
  QFile::remove(journal());
  QFile::remove(commandes() + "/pkexec");
  const ResultatLimiteCpu sans_pkexec = definir_limite_cpu(100);
  EXPECT_EQ(sans_pkexec.issue, IssueLimiteCpu::echec);
  EXPECT_EQ(sans_pkexec.erreur, "pkexec : programme introuvable");
  EXPECT_EQ(appels(), Appels{});
}

TEST_F(LimiteLinux, UneAideQueSonUtilisateurPeutChangerNEstPasLanceeEnRoot) {
  // Only the fake system programs count as root's: the helper beside the
  // application is then what it is in a build tree or a home, a file its
  // user (or anyone, in /tmp) may change between the check and the password.
  programmes_systeme_dans(commandes(), commandes());
  installer_aide();
  ASSERT_EQ(chemin_de_confiance(aide().toStdString()), std::nullopt) << "this test's folders are root's alone";
  pkexec();
  politique(0, 4600000);
  politique(1, 3200000);  // two maxima: cpupower cannot serve
  const QString programme = cpupower();
  const ResultatLimiteCpu r = definir_limite_cpu(60);
  EXPECT_EQ(r.issue, IssueLimiteCpu::sans_aide_installee);
  EXPECT_EQ(appels(), Appels{}) << "no password asked for nothing";
  EXPECT_EQ(plafond(0), "4600000");

  // One maximum: the system's cpupower serves.
  politique(1, 4600000);
  ASSERT_TRUE(definir_limite_cpu(60).ok());
  EXPECT_EQ(appels().front(), (QStringList{"pkexec", programme, "frequency-set", "--max", "2760000kHz"}));
}

TEST_F(LimiteLinux, SansLimiteARetirerRienNEstDemande) {
  installer_aide();
  pkexec();
  cpupower();
  politique(0, 4600000);
  politique(1, 3200000);
  struct Cas {
    const char* nom;
    const char* enregistrement;  // none: no record
  };
  // Left from before a restart, the record limits nothing and goes too.
  for (const Cas& c : {Cas{"rien d'enregistré", nullptr}, Cas{"enregistrement périmé", R"({"pourcentage": 60})"}}) {
    SCOPED_TRACE(c.nom);
    if (c.enregistrement) ecrire(enregistrement(), c.enregistrement);
    const ResultatLimiteCpu r = definir_limite_cpu(100);
    EXPECT_EQ(r.issue, IssueLimiteCpu::deja_sans_limite);
    EXPECT_EQ(r.erreur, "");
    EXPECT_EQ(appels(), Appels{});
    EXPECT_FALSE(QFile::exists(enregistrement()));
  }
  // Capped by something else: 100 gives the maximum back, with the password.
  politique(1, 3200000, 400000, 1600000);
  EXPECT_EQ(definir_limite_cpu(100).issue, IssueLimiteCpu::appliquee);
  EXPECT_EQ(appels(), (Appels{{"pkexec", aide(), "100"}}));
  EXPECT_EQ(plafond(1), "3200000");
}

TEST_F(LimiteLinux, UnEnregistrementSansPlafondNeLimiteRien) {
  politique(0, 4600000);
  // Left from before the last restart, or by the Windows build on a shared
  // drive: the processor runs at full speed.
  ecrire(enregistrement(), R"({"pourcentage": 60})");
  EXPECT_EQ(limite_cpu_active(), std::nullopt);
  // Capped by something else (firmware, a power profile): not this limit.
  QFile::remove(enregistrement());
  politique(0, 4600000, 400000, 3000000);
  EXPECT_EQ(limite_cpu_active(), std::nullopt);
  ecrire(enregistrement(), R"({"pourcentage": 60})");
  EXPECT_EQ(limite_cpu_active(), 60);
}

// The record

class Enregistrement : public EnvironnementIsole {
 protected:
  QString chemin() const { return application() + "/limite_cpu.json"; }
};

TEST_F(Enregistrement, LeFichierEstDansLeDossierDesReglages) { EXPECT_EQ(chemin_limite_cpu(), chemin()); }

// A link left at the record's place is set aside: what it names keeps its
// content.
TEST_F(Enregistrement, UnLienALaPlaceDuFichierNEstPasSuivi) {
  ecrire(racine() + "/precieux", "à garder");
  ASSERT_TRUE(QFile::link(racine() + "/precieux", chemin()));
  enregistrer_limite_cpu(chemin(), 50);
  EXPECT_EQ(lire(racine() + "/precieux"), "à garder");
  EXPECT_FALSE(QFileInfo(chemin()).isSymLink());
  EXPECT_EQ(lire(chemin()), QByteArray(R"({"pourcentage": 50})"));
}

TEST_F(Enregistrement, EcritureSousCentEffacementACentEtAuDela) {
  enregistrer_limite_cpu(chemin(), 50);
  EXPECT_EQ(lire(chemin()), QByteArray(R"({"pourcentage": 50})"));
  enregistrer_limite_cpu(chemin(), 75);
  EXPECT_EQ(lire(chemin()), QByteArray(R"({"pourcentage": 75})"));
  enregistrer_limite_cpu(chemin(), 120);
  EXPECT_FALSE(QFile::exists(chemin()));
  // Nothing recorded and nothing to remove: still nothing, and no complaint.
  enregistrer_limite_cpu(chemin(), 100);
  EXPECT_FALSE(QFile::exists(chemin()));
  EXPECT_EQ(QDir(application()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  EXPECT_EQ(lire_limite_cpu(chemin()), std::nullopt) << "absent";
  ecrire(chemin(), R"({"pourcentage": 75})");
  EXPECT_EQ(lire_limite_cpu(chemin()), 75);
}

}  // namespace
}  // namespace sorvane

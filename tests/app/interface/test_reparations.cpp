// The fix buttons against real child processes and fake system commands: what
// the user is asked, what runs, and what the button says afterwards.

#include "environnement_interface.h"
#include "interface/textes_carte.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

#include <unistd.h>

namespace sorvane {
namespace {

using Appels = std::vector<QStringList>;
using Genre = BoiteCarte::Genre;

const QString PRECISION_TRAVAIL_EN_COURS = QStringLiteral(
    "Ce programme contient peut-être un travail en cours : par précaution, enregistrez-le avant de continuer.");
const QString CONFIRMATION_REDEMARRAGE = QStringLiteral(
    "Votre ordinateur redémarrera dans 60 secondes.\n\nEnregistrez votre travail maintenant.\nVous pourrez encore "
    "annuler.");

void attendu_intact(QPushButton* bouton, const QString& libelle) {
  EXPECT_EQ(bouton->text(), libelle);
  EXPECT_TRUE(bouton->isEnabled());
}

void attendu_marque(QPushButton* bouton, const QString& libelle) {
  EXPECT_EQ(bouton->text(), QStringLiteral("✓  ") + libelle);
  EXPECT_FALSE(bouton->isEnabled());
}

// A close marks its button once the program has gone, the window running
// meanwhile.
void attendu_ferme(QPushButton* bouton, int millisecondes = 10000) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return bouton->text() != QStringLiteral("Fermeture en cours…"); }, millisecondes));
  attendu_marque(bouton, "Fermé");
}

// Words a Linux user must never read.
const char* const MOTS_DE_WINDOWS[] = {"Windows", "Gestionnaire des tâches", "Fin de tâche", "taskmgr", "powercfg"};

void sans_mot_de_windows(const QString& texte) {
  for (const char* mot : MOTS_DE_WINDOWS)
    EXPECT_FALSE(texte.contains(QString::fromUtf8(mot), Qt::CaseInsensitive)) << mot << " in " << texte.toStdString();
}

TEST(TextesCarte, ChaquePlateformeLesSiens) {
  // Windows keeps its own words.
  EXPECT_EQ(precision_fermeture("R1-processus-bloque", true),
            "Windows le relancera tout seul s'il en a besoin.\nAucune donnée ne sera perdue.");
  EXPECT_EQ(precision_fermeture("R1-gros-consommateur", true),
            "Ce programme n'a pas de fenêtre visible, mais par précaution : s'il correspond à un travail en cours, "
            "enregistrez-le avant de continuer.");
  EXPECT_EQ(titre_guide_memoire(true), "Avant d'ouvrir le Gestionnaire des tâches");
  const QStringList guide_windows = guide_memoire(true);
  ASSERT_EQ(guide_windows.size(), 5);
  EXPECT_EQ(guide_windows[3], "3.  Faites un clic droit dessus, puis « Fin de tâche ».");
  EXPECT_EQ(guide_windows[4],
            "⚠️  Si un nom ne vous dit rien, mieux vaut ne pas y toucher : beaucoup de composants Windows ont des noms "
            "techniques mais sont nécessaires au bon fonctionnement de l'ordinateur.");

  // Linux names its own tools, and never Windows'.
  EXPECT_EQ(precision_fermeture("R1-processus-bloque", false),
            "Votre système le relancera tout seul s'il en a besoin.\nAucune donnée ne sera perdue.");
  EXPECT_EQ(precision_fermeture("R1-gros-consommateur", false), PRECISION_TRAVAIL_EN_COURS);
  EXPECT_FALSE(precision_fermeture("R1-gros-consommateur", false).contains("fenêtre"))
      << "whether it has a window is not known on Linux";
  EXPECT_EQ(titre_guide_memoire(false), "Avant d'ouvrir le moniteur système");
  const QStringList guide_linux = guide_memoire(false);
  ASSERT_EQ(guide_linux.size(), 5);
  EXPECT_EQ(guide_linux[3], "3.  Faites un clic droit dessus, puis « Terminer le processus ».");
  for (const QString& texte : QStringList{precision_fermeture("R1-processus-bloque", false),
                                          precision_fermeture("R1-gros-consommateur", false), titre_guide_memoire(false),
                                          echec_plan_alimentation(false)} +
                                  guide_linux)
    sans_mot_de_windows(texte);
  // What both forms share stays the same.
  EXPECT_EQ(guide_linux[0], guide_windows[0]);
  EXPECT_EQ(guide_linux[2], guide_windows[2]);
}

// A card about a `sleep 60` this test started.
class Fermeture : public EnvironnementCartes {
 protected:
  void SetUp() override {
    EnvironnementCartes::SetUp();
    ASSERT_TRUE(enfant_.demarre());
  }

  QString technique(const QString& nom) const {
    return nom + QStringLiteral(" (PID %1) : 99.0% d'un coeur, 49.5% machine").arg(enfant_.pid());
  }
  QString enfant_nom_technique(const QString& nom, const QString& reste) const {
    return nom + QStringLiteral(" (PID %1)").arg(enfant_.pid()) + reste;
  }
  bool vivant() { return enfant_.vivant(); }
  bool tue() { return enfant_.tue(); }

  Dormeur enfant_;
};

// An application as a whole: its main process is closed with the same checks,
// and the card says what closes with it before anything is pressed.
TEST_F(Fermeture, LApplicationEntiere) {
  Constat c = constat("R14-application-gourmande", "ASSISTEE",
                      enfant_nom_technique("sleep", QStringLiteral(" : 120.0% d'un coeur, 0.5 Go, 3 processus")));
  c.processus_application = 3;
  CarteConstat carte(c);
  auto* ensemble = carte.findChild<QLabel*>(QStringLiteral("fermetureApplication"));
  ASSERT_NE(ensemble, nullptr);
  EXPECT_EQ(ensemble->text(),
            "Fermer l'application ferme ses 3 processus, avec toutes ses fenêtres et tous ses onglets ouverts.");
  // A browser says how many of its loaded pages close.
  Constat navigateur = c;
  navigateur.onglets_application = 9;
  CarteConstat carte_navigateur(navigateur);
  EXPECT_EQ(carte_navigateur.findChild<QLabel*>(QStringLiteral("fermetureApplication"))->text(),
            "Fermer l'application ferme ses 3 processus et ses 9 pages chargées, avec toutes ses fenêtres.");
  QPushButton* bouton = bouton_de(carte);
  const auto refus = cliquer(bouton, {false});
  ASSERT_EQ(refus.size(), 1u);
  EXPECT_EQ(refus[0].message, "Fermer le programme « sleep » ?\n\nToutes ses fenêtres et tous ses onglets se fermeront "
                              "avec lui : enregistrez d'abord le travail en cours.");
  EXPECT_TRUE(vivant());
  EXPECT_EQ(cliquer(bouton, {true}).size(), 1u);
  attendu_ferme(bouton);
  EXPECT_TRUE(tue());
}

// What may close with an application, in both languages: its windows where
// the screen could count them, its loaded pages where a browser's were counted.
TEST_F(Fermeture, LesFenetresQuiSeFermentAvecLApplication) {
  Constat c = constat("R14-application-gourmande", "ASSISTEE",
                      enfant_nom_technique("sleep", QStringLiteral(" : 120.0% d'un coeur, 0.5 Go, 14 processus")));
  c.processus_application = 14;
  c.pids_application = {enfant_.pid()};
  struct Cas {
    std::optional<int> fenetres;
    std::optional<int> onglets;
    const char* langue;
    const char* texte;
  };
  const Cas cas[] = {
      {3, std::nullopt, "fr", "Fermer l'application ferme ses 14 processus, et sans doute 3 fenêtres avec eux."},
      {1, std::nullopt, "fr", "Fermer l'application ferme ses 14 processus, et sans doute 1 fenêtre avec eux."},
      {3, 5, "fr", "Fermer l'application ferme ses 14 processus, et sans doute 3 fenêtres et 5 pages chargées avec eux."},
      {1, 1, "fr", "Fermer l'application ferme ses 14 processus, et sans doute 1 fenêtre et 1 page chargée avec eux."},
      {3, std::nullopt, "en", "Closing the application closes its 14 processes; 3 windows may close with them."},
      {1, 5, "en", "Closing the application closes its 14 processes; 1 window and 5 loaded pages may close with them."},
      // No window seen, or no count: nothing said of them, as before.
      {0, std::nullopt, "fr",
       "Fermer l'application ferme ses 14 processus, avec toutes ses fenêtres et tous ses onglets ouverts."},
      {std::nullopt, 5, "fr",
       "Fermer l'application ferme ses 14 processus et ses 5 pages chargées, avec toutes ses fenêtres."},
      {std::nullopt, 1, "fr",
       "Fermer l'application ferme ses 14 processus et sa page chargée, avec toutes ses fenêtres."},
      {std::nullopt, 1, "en",
       "Closing the application closes its 14 processes and its one loaded page, with all its windows."},
  };
  for (const Cas& cas_ : cas) {
    definir_langue(cas_.langue);
    Constat demande = c;
    demande.onglets_application = cas_.onglets;
    std::vector<qint64> comptees;
    CarteConstat::definir_compter_fenetres([&](const Constat& de) {
      comptees = de.pids_application;
      return cas_.fenetres;
    });
    CarteConstat carte(demande);
    EXPECT_EQ(carte.findChild<QLabel*>(QStringLiteral("fermetureApplication"))->text(), cas_.texte);
    EXPECT_EQ(comptees, c.pids_application);
  }
  definir_langue("fr");
  // A program gone since the analysis, or one under a reused number, has no
  // windows of the application's to count.
  bool compte = false;
  CarteConstat::definir_compter_fenetres([&](const Constat&) {
    compte = true;
    return 3;
  });
  CarteConstat::definir_examiner_fermeture(
      [](const QString&, std::optional<qint64>, std::optional<qint64>) { return VerdictFermeture::deja_ferme; });
  CarteConstat carte(c);
  EXPECT_FALSE(compte);
  EXPECT_EQ(carte.findChild<QLabel*>(QStringLiteral("fermetureApplication"))->text(),
            "Fermer l'application ferme ses 14 processus, avec toutes ses fenêtres et tous ses onglets ouverts.");
}

TEST_F(Fermeture, RefuseeRienNeChangeAccepteeLeProgrammeEstFerme) {
  CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE", technique("sleep")));
  QPushButton* bouton = bouton_de(carte);

  const auto refus = cliquer(bouton, {false});
  ASSERT_EQ(refus.size(), 1u);
  EXPECT_EQ(refus[0].genre, Genre::question);
  EXPECT_EQ(refus[0].titre, "Confirmer");
  EXPECT_EQ(refus[0].message, "Fermer le programme « sleep » ?\n\n" + PRECISION_TRAVAIL_EN_COURS);
  EXPECT_EQ(refus[0].libelle_oui, "Fermer ce programme");
  EXPECT_TRUE(vivant());
  attendu_intact(bouton, "Voir comment faire");

  EXPECT_EQ(cliquer(bouton, {true}).size(), 1u);
  attendu_ferme(bouton);
  EXPECT_TRUE(enfant_.tue_par(SIGTERM));
}

TEST_F(Fermeture, UnComposantBloqueEstAnnonceCommeRelance) {
  CarteConstat carte(constat("R1-processus-bloque", "AUTO", technique("sleep"), {}, 3));
  const auto boites = cliquer(bouton_de(carte), {false});
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0].message,
            "Fermer le programme « sleep » ?\n\nVotre système le relancera tout seul s'il en a besoin.\nAucune "
            "donnée ne sera perdue.");
}

// A shell child standing for a program that does something when asked to end.
class Programme {
 public:
  explicit Programme(const QString& script) {
    processus_.start("/bin/sh", {"-c", script});
    processus_.waitForStarted();
    QThread::msleep(150);  // its trap is set
  }
  ~Programme() {
    processus_.kill();
    processus_.waitForFinished();
  }
  qint64 pid() const { return processus_.processId(); }
  // Ended within `millisecondes` (an event loop may have seen its end already).
  bool fini(int millisecondes = 1000) {
    return processus_.state() == QProcess::NotRunning || processus_.waitForFinished(millisecondes);
  }
  QString technique() const { return QStringLiteral("sh (PID %1) : 99.0% d'un coeur, 49.5% machine").arg(pid()); }
  QProcess& processus() { return processus_; }

 private:
  QProcess processus_;
};

TEST_F(Fermeture, LeProgrammeFinitSonTravailAvantDEtreDitFerme) {
  // It takes a second to write its file once asked to end.
  const QString fichier = racine() + "/session-enregistree";
  Programme programme("trap '/bin/sleep 1; echo fini > \"" + fichier +
                      "\"; exit 0' TERM; while :; do /bin/sleep 0.05; done");
  CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE", programme.technique()));
  QPushButton* bouton = bouton_de(carte);

  QElapsedTimer horloge;
  horloge.start();
  cliquer(bouton, {true});
  EXPECT_LT(horloge.elapsed(), 500) << "the click never waits for the program";
  EXPECT_EQ(bouton->text(), "Fermeture en cours…");
  EXPECT_FALSE(bouton->isEnabled());
  // The window keeps answering meanwhile.
  int battements = 0;
  QTimer pouls;
  QObject::connect(&pouls, &QTimer::timeout, [&] { ++battements; });
  pouls.start(50);
  attendu_ferme(bouton);
  EXPECT_GT(battements, 10);
  EXPECT_TRUE(QFile::exists(fichier)) << "closed before it had written its file";
  EXPECT_EQ(lire(fichier), "fini\n");
  EXPECT_TRUE(programme.fini());
  EXPECT_EQ(programme.processus().exitStatus(), QProcess::NormalExit) << "it ended on its own, not forced";
}

TEST_F(Fermeture, UnProgrammeQuiIgnoreLaDemandeEstForceApresLAttente) {
  Programme programme("trap '' TERM; while :; do /bin/sleep 0.05; done");
  CarteConstat carte(constat("R1-processus-bloque", "AUTO", programme.technique(), {}, 3));
  QPushButton* bouton = bouton_de(carte);
  QElapsedTimer horloge;
  horloge.start();
  cliquer(bouton, {true});
  EXPECT_FALSE(programme.processus().waitForFinished(300));
  EXPECT_EQ(bouton->text(), "Fermeture en cours…");
  attendu_ferme(bouton, static_cast<int>((DELAI_FERMETURE + DELAI_APRES_FORCAGE).count()) + 2000);
  EXPECT_GE(horloge.elapsed(), DELAI_FERMETURE.count()) << "given its time before being forced";
  ASSERT_TRUE(programme.fini());
  EXPECT_EQ(programme.processus().exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(programme.processus().exitCode(), SIGKILL);
}

TEST_F(Fermeture, UneCarteRemplaceePendantLAttenteFermeQuandMeme) {
  // A new analysis replaces the cards while a close is still waiting.
  Programme programme("trap '' TERM; while :; do /bin/sleep 0.05; done");
  auto carte = std::make_unique<CarteConstat>(constat("R1-processus-bloque", "AUTO", programme.technique(), {}, 3));
  cliquer(bouton_de(*carte), {true});
  carte.reset();
  const bool fini = QTest::qWaitFor([&] { return programme.processus().state() == QProcess::NotRunning; },
                                    static_cast<int>(DELAI_FERMETURE.count()) + 3000);
  EXPECT_TRUE(fini);
  EXPECT_EQ(programme.processus().exitCode(), SIGKILL);
}

TEST_F(Fermeture, UnProgrammeDejaPartiOuRemplaceCompteCommeFerme) {
  // A report read back later: the number now belongs to another program. The
  // card shows it closed, with nothing to click.
  CarteConstat remplace(constat("R1-gros-consommateur", "ASSISTEE", technique("firefox")));
  attendu_marque(bouton_de(remplace), "Fermé");
  EXPECT_TRUE(cliquer(bouton_de(remplace)).empty());
  EXPECT_TRUE(vivant()) << "another program's number is left alone";

  // Ended while the card stood: no question, no error.
  CarteConstat parti(constat("R1-gros-consommateur", "ASSISTEE", technique("sleep")));
  attendu_intact(bouton_de(parti), "Voir comment faire");
  ASSERT_TRUE(enfant_.arreter());
  EXPECT_TRUE(cliquer(bouton_de(parti)).empty());
  attendu_marque(bouton_de(parti), "Fermé");
}

// A program may call itself "sh (PID n)", n being another program of the user
// (here a shell too, so that the name matches): the close reaches the program
// the engine measured, never the other.
TEST_F(Fermeture, UnNomQuiImiteLeNumeroNeFermeQueLuiMeme) {
  Programme victime("while :; do /bin/sleep 0.05; done");
  const QString nom = QStringLiteral("sh (PID %1)").arg(victime.pid()).left(15);
  ASSERT_EQ(nom, QStringLiteral("sh (PID %1)").arg(victime.pid())) << "the number must fit in a short name";
  const QString dossier = racine() + "/faux";
  ASSERT_TRUE(QDir().mkpath(dossier));
  ASSERT_TRUE(QFile::link("/bin/sh", dossier + "/" + nom));
  // The line as an older engine wrote it, and as this one writes it.
  for (const QString& ecrit : {nom, QStringLiteral("sh (pid %1)").arg(victime.pid())}) {
    SCOPED_TRACE(ecrit.toStdString());
    QProcess imposteur;
    imposteur.start(dossier + "/" + nom, {"-c", "while :; do :; done"});
    ASSERT_TRUE(imposteur.waitForStarted());
    CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE",
                               ecrit + QStringLiteral(" (PID %1) : 99.0% d'un coeur, 49.5% machine")
                                           .arg(imposteur.processId())));
    const auto boites = cliquer(bouton_de(carte), {true});
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].message, "Fermer le programme « " + ecrit + " » ?\n\n" + PRECISION_TRAVAIL_EN_COURS);
    attendu_ferme(bouton_de(carte));
    // The card's own wait may already have seen it end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return imposteur.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(imposteur.exitCode(), SIGTERM);
    EXPECT_FALSE(victime.fini(300)) << "the other program was closed";
  }
}

// A reused number: the finding's program ended and a later one, of the same
// name and user, now bears its number. It started after the analysis, so the
// card shows the finding's program closed and never signals the newcomer.
TEST_F(Fermeture, UnNumeroReprisApresLAnalyseNEstJamaisSignale) {
  Constat c = constat("R1-gros-consommateur", "ASSISTEE", technique("sleep"));
  c.date_analyse = QDateTime::currentSecsSinceEpoch() - 3600;
  CarteConstat carte(c);
  attendu_marque(bouton_de(carte), "Fermé");
  EXPECT_TRUE(cliquer(bouton_de(carte)).empty());
  EXPECT_EQ(fermer_programme("sleep", enfant_.pid(), c.date_analyse).en_attente, std::nullopt);
  EXPECT_TRUE(vivant());

  // The same program, reported by an analysis made after it started.
  c.date_analyse = QDateTime::currentSecsSinceEpoch();
  CarteConstat meme(c);
  attendu_intact(bouton_de(meme), "Voir comment faire");
  cliquer(bouton_de(meme), {true});
  attendu_ferme(bouton_de(meme));
  EXPECT_TRUE(enfant_.tue_par(SIGTERM));
}

TEST_F(Fermeture, UnComposantQuiPorteLaSessionMeneAuRedemarrage) {
  faux_programme("shutdown");
  struct Cas {
    const char* nom;
    const char* session;
    bool redemarrage;
  };
  const Cas cas[] = {
      {"Xorg", "x11", true},
      {"Xwayland", "wayland", true},
      {"gnome-shell", "wayland", true},
      {"kwin_wayland", "wayland", true},
      {"gnome-shell", "x11", false},
      {"ibus-daemon", "wayland", false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.nom) + " / " + c.session);
    QFile::remove(journal());
    qputenv("XDG_SESSION_TYPE", c.session);
    // The desktop's own programs cannot be started here: what /proc would say
    // of them stands in, judged as the machine's would be.
    CarteConstat::definir_examiner_fermeture([&](const QString& nom, std::optional<qint64>, std::optional<qint64>) {
      const EtatProcessus etat{nom, 'R', 1};
      return juger_fermeture(nom, {etat, static_cast<qint64>(::getuid()), OrigineProgramme::systeme, std::nullopt},
                             static_cast<qint64>(::getuid()), std::nullopt, qgetenv("XDG_SESSION_TYPE") == "wayland");
    });
    CarteConstat carte(constat("R1-processus-bloque", "AUTO", technique(c.nom), {}, 3));
    const auto boites = cliquer(
        bouton_de(carte), c.redemarrage ? std::initializer_list<bool>{true, true} : std::initializer_list<bool>{true});
    ASSERT_FALSE(boites.empty());
    // Under another name the child is never closed either way: only the path
    // taken differs.
    EXPECT_TRUE(vivant());
    if (c.redemarrage) {
      EXPECT_TRUE(boites[0].message.startsWith(QString("« ") + c.nom + " » fait fonctionner tout l'affichage"));
      EXPECT_TRUE(boites[0].message.endsWith("\n\n" + CONFIRMATION_REDEMARRAGE));
      EXPECT_EQ(boites[0].libelle_oui, "Redémarrer");
      EXPECT_EQ(appels(), (Appels{{"shutdown", "-r", "+1"}}));
      attendu_marque(bouton_de(carte), "Redémarrage en cours");
    } else {
      EXPECT_EQ(boites[0].libelle_oui, "Fermer ce programme");
      EXPECT_TRUE(appels().empty());
      attendu_marque(bouton_de(carte), "Fermé");
    }
  }
  // The sound server, the message bus, the desktop's shell, panel and window
  // manager are never closed either: a restart, said in their own words.
  for (const char* nom : {"pipewire", "dbus-daemon", "plasmashell", "xfce4-panel", "mutter"}) {
    QFile::remove(journal());
    CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE", technique(nom)));
    const auto boites = cliquer(bouton_de(carte), {false});
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_TRUE(boites[0].message.startsWith(QString("« ") + nom + " » fait partie de ce qui fait tenir votre session"));
    EXPECT_EQ(boites[0].libelle_oui, "Redémarrer");
    EXPECT_TRUE(appels().empty());
  }
  EXPECT_TRUE(vivant());
}

// Run again as an unprivileged user by the test list: only then can the
// system refuse.
TEST_F(Fermeture, LeProgrammeDUnAutreCompteNAPasDeBouton) {
  if (::geteuid() == 0) GTEST_SKIP() << "process 1 is this user's own";
  QFile stat("/proc/1/stat");
  ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
  const QString ligne = QString::fromUtf8(stat.readAll());
  const QString nom = ligne.mid(ligne.indexOf('(') + 1, ligne.lastIndexOf(')') - ligne.indexOf('(') - 1);
  CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE", nom + " (PID 1) : 50.0% d'un coeur"));
  EXPECT_EQ(bouton_de(carte), nullptr);
  EXPECT_EQ(carte.findChild<QPushButton*>(), nullptr);
}

// Restart

class Redemarrage : public EnvironnementCartes {};

TEST_F(Redemarrage, SelonLesReponsesEtLeSysteme) {
  struct Cas {
    const char* nom;
    const char* shutdown;  // the fake's script; none: no shutdown at all
    std::initializer_list<bool> reponses;
    std::size_t questions;
    Appels appels;
    const char* erreur;  // the start of the error box's text, if one is expected
    const char* texte;   // the button's text afterwards
    bool actif;
  };
  const Cas cas[] = {
      {"refusé", "", {false}, 1, {}, nullptr, "Réparer", true},
      {"laissé", "", {true, true}, 2, {{"shutdown", "-r", "+1"}}, nullptr, "✓  Redémarrage en cours", false},
      {"annulé", "", {true, false}, 2, {{"shutdown", "-r", "+1"}, {"shutdown", "-c"}}, nullptr, "Annulé", true},
      {"refusé par le système",
       "echo 'Failed to talk to logind' >&2; exit 1",
       {true},
       1,
       {{"shutdown", "-r", "+1"}},
       "Le redémarrage n'a pas pu être programmé.\n(Failed to talk to logind)",
       "Réparer",
       true},
      {"sans shutdown",
       nullptr,
       {true},
       1,
       {},
       "Le redémarrage n'a pas pu être programmé.\n(shutdown",
       "Réparer",
       true},
      // The restart then still comes, and the user must know it.
      {"annulation refusée",
       "[ \"$1\" = -c ] && exit 1; exit 0",
       {true, false},
       2,
       {{"shutdown", "-r", "+1"}, {"shutdown", "-c"}},
       "L'annulation a échoué : l'ordinateur va redémarrer.",
       "✓  Redémarrage en cours",
       false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QFile::remove(journal());
    QFile::remove(commandes() + "/shutdown");
    if (c.shutdown) faux_programme("shutdown", c.shutdown);
    CarteConstat carte(constat("R3-uptime-eleve", "AUTO"));
    const auto boites = cliquer(bouton_de(carte), c.reponses);

    std::size_t questions = 0;
    for (const BoiteCarte& b : boites) questions += b.genre == Genre::question;
    EXPECT_EQ(questions, c.questions);
    ASSERT_FALSE(boites.empty());
    EXPECT_EQ(boites[0].titre, "Confirmer");
    EXPECT_EQ(boites[0].message, CONFIRMATION_REDEMARRAGE);
    EXPECT_EQ(boites[0].libelle_oui, "Redémarrer");
    if (c.questions == 2) {
      EXPECT_EQ(boites[1].titre, "Redémarrage programmé");
      EXPECT_EQ(boites[1].message, "Le redémarrage aura lieu dans une minute.");
      EXPECT_EQ(boites[1].libelle_oui, "Laisser redémarrer");
    }
    EXPECT_EQ(appels(), c.appels);
    if (c.erreur) {
      ASSERT_EQ(boites.back().genre, Genre::erreur);
      EXPECT_EQ(boites.back().titre, "Erreur");
      EXPECT_TRUE(boites.back().message.startsWith(c.erreur)) << boites.back().message.toStdString();
    } else {
      EXPECT_NE(boites.back().genre, Genre::erreur);
    }
    EXPECT_EQ(bouton_de(carte)->text(), c.texte);
    EXPECT_EQ(bouton_de(carte)->isEnabled(), c.actif);
  }
}

TEST_F(Redemarrage, ApresUneAnnulationUnNouveauClicRedemandeTout) {
  faux_programme("shutdown");
  CarteConstat carte(constat("R3-uptime-eleve", "AUTO"));
  cliquer(bouton_de(carte), {true, false});
  ASSERT_EQ(bouton_de(carte)->text(), "Annulé");
  const auto boites = cliquer(bouton_de(carte), {true, true});
  ASSERT_EQ(boites.size(), 2u);
  EXPECT_EQ(boites[0].message, CONFIRMATION_REDEMARRAGE);
  attendu_marque(bouton_de(carte), "Redémarrage en cours");
}

// Browser settings

class Navigateur : public EnvironnementCartes {};

TEST_F(Navigateur, OuvreLaPageDuNavigateurNomme) {
  struct Cas {
    const char* technique;
    const char* programme;
    const char* adresse;
  };
  const Cas cas[] = {
      {"firefox : 3.1 Go sur 8 onglets", "firefox", "about:performance"},
      {"chromium : 2.0 Go", "chromium", "chrome://settings/performance"},
      {"brave : 2.0 Go", "brave-browser", "brave://settings/system"},
      // No browser named: Edge's page, as on Windows.
      {"navigateur inconnu", "microsoft-edge", "edge://settings/system"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.technique);
    QFile::remove(journal());
    faux_programme(c.programme);
    CarteConstat carte(constat("R10-navigateur-gourmand", "ASSISTEE", c.technique));
    EXPECT_TRUE(cliquer(bouton_de(carte)).empty()) << "nothing is asked before opening a page";
    EXPECT_EQ(attendre_appels(1), (Appels{{c.programme, c.adresse}}));
    attendu_marque(bouton_de(carte), "Fenêtre ouverte");
    QFile::remove(commandes() + "/" + c.programme);
  }
}

TEST_F(Navigateur, SansNavigateurLAdresseEstDonneeACopier) {
  faux_programme("xdg-open");  // of no use for a browser's inside
  CarteConstat carte(constat("R10-navigateur-gourmand", "ASSISTEE", "firefox : 3.1 Go"));
  const auto boites = cliquer(bouton_de(carte));
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0].genre, Genre::adresse);
  EXPECT_EQ(boites[0].titre, "À copier dans votre navigateur");
  EXPECT_EQ(boites[0].message,
            "Ouvrez votre navigateur, cliquez dans la barre d'adresse tout en haut, et collez ceci :\n\n"
            "about:performance");
  EXPECT_EQ(QApplication::clipboard()->text(), "about:performance");
  EXPECT_TRUE(appels().empty());
  attendu_intact(bouton_de(carte), "Voir comment faire");
}

// Memory

class Memoire : public Fermeture {
 protected:
  void candidat(qint64 mo) {
    CarteConstat::definir_lister_gourmands([this, mo](int limite) {
      EXPECT_EQ(limite, 3);
      return std::vector<ProcessusGourmand>{{"sleep", enfant_.pid(), mo}, {"autre", 1, 10}};
    });
  }
  void aucun_candidat() {
    CarteConstat::definir_lister_gourmands([](int) { return std::vector<ProcessusGourmand>{}; });
  }
};

TEST_F(Memoire, LePremierCandidatEstProposeAFermer) {
  candidat(512);
  CarteConstat carte(constat("R2-memoire-saturee", "ASSISTEE"));
  QPushButton* bouton = bouton_de(carte);

  const auto refus = cliquer(bouton, {false});
  ASSERT_EQ(refus.size(), 1u) << "declined: no guide either";
  EXPECT_EQ(refus[0].titre, "Confirmer");
  EXPECT_EQ(refus[0].message,
            "« sleep » utilise 512 Mo de mémoire à lui seul.\n\nSi vous êtes en train de vous en servir, "
            "enregistrez votre travail avant de continuer : fermer ce programme maintenant pourrait faire perdre "
            "ce qui n'est pas encore enregistré.");
  EXPECT_EQ(refus[0].libelle_oui, "Fermer « sleep »");
  EXPECT_TRUE(vivant());
  attendu_intact(bouton, "Voir comment faire");

  cliquer(bouton, {true});
  attendu_ferme(bouton);
  EXPECT_TRUE(tue());
}

TEST_F(Memoire, SansCandidatLeGuidePuisLeMoniteur) {
  aucun_candidat();
  struct Cas {
    const char* nom;
    QStringList programmes;
    Appels appels;
    bool ouvert;
  };
  const Cas cas[] = {
      {"moniteur GNOME", {"gnome-system-monitor", "xfce4-taskmanager"}, {{"gnome-system-monitor"}}, true},
      {"terminal avec htop", {"x-terminal-emulator", "htop"}, {{"x-terminal-emulator", "-e", "htop"}}, true},
      {"terminal sans htop", {"x-terminal-emulator"}, {}, false},
      {"rien", {}, {}, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QDir(commandes()).removeRecursively();
    QDir().mkpath(commandes());
    QFile::remove(journal());
    for (const QString& p : c.programmes) faux_programme(p);
    CarteConstat carte(constat("R2-swap-actif", "ASSISTEE"));
    const auto boites = cliquer(bouton_de(carte));
    ASSERT_FALSE(boites.empty());
    EXPECT_EQ(boites[0].genre, Genre::notice);
    EXPECT_EQ(boites[0].titre, "Avant d'ouvrir le moniteur système");
    EXPECT_EQ(boites[0].message, guide_memoire(false).join("\n\n"));
    for (const BoiteCarte& b : boites) {
      sans_mot_de_windows(b.titre);
      sans_mot_de_windows(b.message);
    }
    EXPECT_EQ(attendre_appels(c.appels.size()), c.appels);
    if (c.ouvert) {
      EXPECT_EQ(boites.size(), 1u);
      attendu_marque(bouton_de(carte), "Ouvert");
    } else {
      ASSERT_EQ(boites.size(), 2u);
      EXPECT_EQ(boites[1].genre, Genre::notice);
      EXPECT_EQ(boites[1].titre, "Moniteur système introuvable");
      attendu_intact(bouton_de(carte), "Voir comment faire");
    }
  }
}

// Power plan and fast startup

class Systeme : public EnvironnementCartes {};

TEST_F(Systeme, PlanAlimentation) {
  const Appels profil = {{"powerprofilesctl", "set", "balanced"}};
  struct Cas {
    const char* nom;
    const char* powerprofilesctl;  // the fake's script; none: absent
    const char* reglages;          // a power settings program present, or none
    bool reponse;
    const char* message;  // the question's catalogue key
    const char* libelle;  // its accepting label
    Appels appels;
    const char* marque;      // the button's mark, or none
    std::optional<BoiteCarte> suite;  // the box after the question
  };
  const Cas cas[] = {
      {"refusé", "", "gnome-control-center", false, "action.plan_alimentation.message", "Remettre sur Équilibré", {},
       nullptr, std::nullopt},
      {"profil réglé", "", "gnome-control-center", true, "action.plan_alimentation.message", "Remettre sur Équilibré",
       profil, "Fait", std::nullopt},
      {"profil refusé par le système", "echo 'Failed to activate profile' >&2; exit 1", "gnome-control-center", true,
       "action.plan_alimentation.message", "Remettre sur Équilibré", profil, nullptr,
       BoiteCarte{Genre::erreur, "Erreur", "Le profil d'énergie n'a pas pu être changé.\n(Failed to activate profile)",
                  {}, {}}},
      {"réglages ouverts", nullptr, "xfce4-power-manager-settings", true, "action.plan_alimentation.message_reglages",
       "Ouvrir les réglages", {{"xfce4-power-manager-settings"}}, "Réglages ouverts", std::nullopt},
      {"réglages refusés", nullptr, "gnome-control-center", false, "action.plan_alimentation.message_reglages",
       "Ouvrir les réglages", {}, nullptr, std::nullopt},
      {"rien", nullptr, nullptr, true, "action.plan_alimentation.message_reglages", "Ouvrir les réglages", {}, nullptr,
       BoiteCarte{Genre::notice, "Réglages d'énergie introuvables",
                  "Les réglages d'énergie n'ont pas pu être ouverts sur cet ordinateur. Vous les trouverez dans les "
                  "paramètres du système.",
                  {}, {}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QDir(commandes()).removeRecursively();
    QDir().mkpath(commandes());
    QFile::remove(journal());
    if (c.powerprofilesctl) faux_programme("powerprofilesctl", c.powerprofilesctl);
    if (c.reglages) faux_programme(c.reglages);
    CarteConstat carte(constat("R4-frequence-basse", "ASSISTEE"));
    const auto boites = cliquer(bouton_de(carte), {c.reponse});
    ASSERT_FALSE(boites.empty());
    EXPECT_EQ(boites[0].titre, t("action.plan_alimentation.titre"));
    EXPECT_EQ(boites[0].message, t(c.message));
    EXPECT_EQ(boites[0].libelle_oui, c.libelle);
    sans_mot_de_windows(boites[0].message);
    ASSERT_EQ(boites.size(), c.suite ? 2u : 1u);
    if (c.suite) {
      EXPECT_EQ(boites[1].genre, c.suite->genre);
      EXPECT_EQ(boites[1].titre, c.suite->titre);
      EXPECT_EQ(boites[1].message, c.suite->message);
    }
    EXPECT_EQ(attendre_appels(c.appels.size()), c.appels);
    QTest::qWait(100);
    EXPECT_EQ(appels(), c.appels) << "nothing else runs";
    if (c.marque)
      attendu_marque(bouton_de(carte), c.marque);
    else
      attendu_intact(bouton_de(carte), "Voir comment faire");
  }
}

TEST_F(Systeme, PlanAlimentationEnAnglais) {
  definir_langue("en");
  CarteConstat avec(constat("R4-frequence-basse", "ASSISTEE"));
  faux_programme("powerprofilesctl");
  auto boites = cliquer(bouton_de(avec), {true});
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0].message,
            "Your system's power profile will be set back to \"Balanced\".\n\nThis only changes processor speed — not "
            "your files or open programs.");
  attendu_marque(bouton_de(avec), "Done");

  QFile::remove(commandes() + "/powerprofilesctl");
  faux_programme("gnome-control-center");
  CarteConstat sans(constat("R4-frequence-basse", "ASSISTEE"));
  boites = cliquer(bouton_de(sans), {true});
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0].libelle_oui, "Open settings");
  attendu_marque(bouton_de(sans), "Settings opened");
}

TEST_F(Systeme, DemarrageRapide) {
  // The system's systemctl, by its full path: pkexec would look a bare name up
  // on the user's search path.
  const QString systemctl = faux_programme("systemctl");
  const Appels masquage = {
      {"pkexec", systemctl, "mask", "hibernate.target", "hybrid-sleep.target", "suspend-then-hibernate.target"}};
  struct Cas {
    const char* nom;
    const char* pkexec;  // none: no pkexec at all
    bool reponse;
    Appels appels;
    const char* erreur;
  };
  const Cas cas[] = {
      {"refusé", "", false, {}, nullptr},
      {"accepté", "", true, masquage, nullptr},
      {"mot de passe refusé", "echo 'Error executing command as another user: Request dismissed' >&2; exit 126", true,
       masquage, "La désactivation a échoué.\n(Error executing command as another user: Request dismissed)"},
      {"sans pkexec", nullptr, true, {}, "La désactivation a échoué.\n(pkexec : programme introuvable)"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QFile::remove(journal());
    QFile::remove(commandes() + "/pkexec");
    if (c.pkexec) faux_programme("pkexec", c.pkexec);
    // The Windows fake restart: on Linux abnormal shutdowns get no such button.
    CarteConstat carte(constat("R3-faux-redemarrage", "MANUELLE"));
    const auto boites = cliquer(bouton_de(carte), {c.reponse});
    ASSERT_FALSE(boites.empty());
    EXPECT_EQ(boites[0].titre, "Confirmer la désactivation");
    EXPECT_EQ(boites[0].message, t("action.desactiver_hibernation.message"));
    EXPECT_EQ(boites[0].libelle_oui, "Désactiver");
    EXPECT_EQ(appels(), c.appels);
    if (c.erreur) {
      ASSERT_EQ(boites.size(), 2u);
      EXPECT_EQ(boites[1].genre, Genre::erreur);
      EXPECT_EQ(boites[1].message, c.erreur);
    } else {
      EXPECT_EQ(boites.size(), 1u);
    }
    if (c.reponse && !c.erreur)
      attendu_marque(bouton_de(carte), "Désactivé");
    else
      attendu_intact(bouton_de(carte), "Désactiver le démarrage rapide");
  }
}

// The boxes a person sees, without answers given in advance.

class VraiesBoites : public EnvironnementCartes {
 protected:
  void SetUp() override {
    EnvironnementCartes::SetUp();
    repondre_aux_boites_carte({});
  }

  // Runs `reponse` on the next modal box, from inside its event loop.
  static void au_prochain_modal(std::function<void(QMessageBox*)> reponse) {
    auto* minuterie = new QTimer;
    minuterie->setInterval(20);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, reponse] {
      if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        minuterie->stop();
        minuterie->deleteLater();
        reponse(boite);
      }
    });
    minuterie->start();
  }
};

TEST_F(VraiesBoites, EchapRefuseEtLAdresseSeSelectionne) {
  faux_programme("shutdown");
  CarteConstat redemarrage(constat("R3-uptime-eleve", "AUTO"));
  QString libelle_defaut;
  au_prochain_modal([&](QMessageBox* boite) {
    libelle_defaut = boite->defaultButton()->text();
    QTest::keyClick(boite, Qt::Key_Escape);
  });
  bouton_de(redemarrage)->click();
  EXPECT_EQ(libelle_defaut, "Redémarrer");
  EXPECT_TRUE(appels().empty());
  attendu_intact(bouton_de(redemarrage), "Réparer");

  CarteConstat navigateur(constat("R10-navigateur-gourmand", "ASSISTEE", "<b>firefox</b> : 3.1 Go"));
  Qt::TextInteractionFlags drapeaux;
  Qt::TextFormat format = Qt::AutoText;
  QString message;
  au_prochain_modal([&](QMessageBox* boite) {
    drapeaux = boite->textInteractionFlags();
    format = boite->textFormat();
    message = boite->text();
    boite->defaultButton()->click();
  });
  bouton_de(navigateur)->click();
  EXPECT_TRUE(message.endsWith("\n\nabout:performance"));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_TRUE(drapeaux.testFlag(Qt::TextSelectableByMouse));
  attendu_intact(bouton_de(navigateur), "Voir comment faire");
}

TEST_F(VraiesBoites, LEchecEstLaBoiteCritiqueEnTexteBrut) {
  faux_programme("shutdown", "echo '<b>refus</b>' >&2; exit 1");
  CarteConstat carte(constat("R3-uptime-eleve", "AUTO"));
  QString titre, message;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icone = QMessageBox::NoIcon;
  au_prochain_modal([&](QMessageBox* boite) {
    boite->defaultButton()->click();  // "Redémarrer"
    au_prochain_modal([&](QMessageBox* erreur) {
      titre = erreur->windowTitle();
      message = erreur->text();
      format = erreur->textFormat();
      icone = erreur->icon();
      erreur->button(QMessageBox::Ok)->click();
    });
  });
  bouton_de(carte)->click();
  EXPECT_EQ(titre, "Erreur");
  EXPECT_EQ(message, "Le redémarrage n'a pas pu être programmé.\n(<b>refus</b>)");
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(icone, QMessageBox::Critical);
  attendu_intact(bouton_de(carte), "Réparer");
}

}  // namespace
}  // namespace sorvane

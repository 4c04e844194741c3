// The fix buttons against real child processes and fake system commands: what
// the user is asked, what runs, and what the button says afterwards.

#include "environnement_interface.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace sorvane {
namespace {

using Appels = std::vector<QStringList>;
using Genre = BoiteCarte::Genre;

const QString PRECISION_SANS_FENETRE = QStringLiteral(
    "Ce programme n'a pas de fenêtre visible, mais par précaution : s'il correspond à un travail en cours, "
    "enregistrez-le avant de continuer.");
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
  bool vivant() { return enfant_.vivant(); }
  bool tue() { return enfant_.tue(); }

  Dormeur enfant_;
};

TEST_F(Fermeture, RefuseeRienNeChangeAccepteeLeProgrammeEstFerme) {
  CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE", technique("sleep")));
  QPushButton* bouton = bouton_de(carte);

  const auto refus = cliquer(bouton, {false});
  ASSERT_EQ(refus.size(), 1u);
  EXPECT_EQ(refus[0].genre, Genre::question);
  EXPECT_EQ(refus[0].titre, "Confirmer");
  EXPECT_EQ(refus[0].message, "Fermer le programme « sleep » ?\n\n" + PRECISION_SANS_FENETRE);
  EXPECT_EQ(refus[0].libelle_oui, "Fermer ce programme");
  EXPECT_TRUE(vivant());
  attendu_intact(bouton, "Voir comment faire");

  EXPECT_EQ(cliquer(bouton, {true}).size(), 1u);
  EXPECT_TRUE(tue());
  attendu_marque(bouton, "Fermé");
}

TEST_F(Fermeture, UnComposantBloqueEstAnnonceCommeRelance) {
  CarteConstat carte(constat("R1-processus-bloque", "AUTO", technique("sleep"), {}, 3));
  const auto boites = cliquer(bouton_de(carte), {false});
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0].message,
            "Fermer le programme « sleep » ?\n\nWindows le relancera tout seul s'il en a besoin.\nAucune donnée "
            "ne sera perdue.");
}

TEST_F(Fermeture, UnProgrammeDejaPartiOuRemplaceCompteCommeFerme) {
  // A report read back later: the number now belongs to another program.
  CarteConstat remplace(constat("R1-gros-consommateur", "ASSISTEE", technique("firefox")));
  EXPECT_EQ(cliquer(bouton_de(remplace), {true}).size(), 1u);
  EXPECT_TRUE(vivant()) << "another program's number is left alone";
  attendu_marque(bouton_de(remplace), "Fermé");

  CarteConstat parti(constat("R1-gros-consommateur", "ASSISTEE", technique("sleep")));
  ASSERT_TRUE(enfant_.arreter());
  const auto boites = cliquer(bouton_de(parti), {true});
  ASSERT_EQ(boites.size(), 1u) << "no error for a program that has ended";
  attendu_marque(bouton_de(parti), "Fermé");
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
      {"plasmashell", "wayland", false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.nom) + " / " + c.session);
    QFile::remove(journal());
    qputenv("XDG_SESSION_TYPE", c.session);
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
}

// Run again as an unprivileged user by the test list: only then can the
// system refuse.
TEST_F(Fermeture, UnRefusDuSystemeEstMontreEtLeBoutonReste) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may signal any process";
  QFile stat("/proc/1/stat");
  ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
  const QString ligne = QString::fromUtf8(stat.readAll());
  const QString nom = ligne.mid(ligne.indexOf('(') + 1, ligne.lastIndexOf(')') - ligne.indexOf('(') - 1);
  CarteConstat carte(constat("R1-gros-consommateur", "ASSISTEE", nom + " (PID 1) : 50.0% d'un coeur"));

  const auto boites = cliquer(bouton_de(carte), {true});
  ASSERT_EQ(boites.size(), 2u);
  EXPECT_EQ(boites[1].genre, Genre::erreur);
  EXPECT_EQ(boites[1].titre, "Erreur");
  EXPECT_TRUE(boites[1].message.startsWith("La fermeture a échoué.\n(")) << boites[1].message.toStdString();
  EXPECT_TRUE(boites[1].message.endsWith(")"));
  attendu_intact(bouton_de(carte), "Voir comment faire");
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
  EXPECT_TRUE(tue());
  attendu_marque(bouton, "Fermé");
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
    EXPECT_EQ(boites[0].titre, "Avant d'ouvrir le Gestionnaire des tâches");
    EXPECT_TRUE(boites[0].message.startsWith("Voici comment trouver ce qui consomme le plus :\n\n1.  "));
    EXPECT_EQ(boites[0].message.count("\n\n"), 4);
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
  CarteConstat carte(constat("R4-frequence-basse", "ASSISTEE"));
  QPushButton* bouton = bouton_de(carte);
  faux_programme("gnome-control-center");

  const auto refus = cliquer(bouton, {false});
  ASSERT_EQ(refus.size(), 1u);
  EXPECT_EQ(refus[0].titre, t("action.plan_alimentation.titre"));
  EXPECT_EQ(refus[0].message, t("action.plan_alimentation.message"));
  EXPECT_EQ(refus[0].libelle_oui, "Remettre sur Équilibré");
  QTest::qWait(200);
  EXPECT_TRUE(appels().empty());
  attendu_intact(bouton, "Voir comment faire");

  QFile::remove(commandes() + "/gnome-control-center");
  const auto sans = cliquer(bouton, {true});
  ASSERT_EQ(sans.size(), 2u);
  EXPECT_EQ(sans[1].genre, Genre::notice);
  EXPECT_EQ(sans[1].titre, "Réglages d'énergie introuvables");
  attendu_intact(bouton, "Voir comment faire");

  faux_programme("xfce4-power-manager-settings");
  EXPECT_EQ(cliquer(bouton, {true}).size(), 1u);
  EXPECT_EQ(attendre_appels(1), (Appels{{"xfce4-power-manager-settings"}}));
  attendu_marque(bouton, "Fait");
}

TEST_F(Systeme, DemarrageRapide) {
  const Appels masquage = {
      {"pkexec", "systemctl", "mask", "hibernate.target", "hybrid-sleep.target", "suspend-then-hibernate.target"}};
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
    CarteConstat carte(constat("R5-plantages", "MANUELLE"));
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

TEST_F(Systeme, LesFenetresANaitreNeFontRien) {
  for (const char* regle : {"R8-demarrage-charge", "R4-bridage-thermique"}) {
    SCOPED_TRACE(regle);
    CarteConstat carte(constat(regle, "AUTO"));
    EXPECT_TRUE(cliquer(bouton_de(carte)).empty());
    attendu_intact(bouton_de(carte), "Réparer");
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

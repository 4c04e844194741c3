// The Linux autostart list and its switching off, on a sandboxed home and
// XDG_CONFIG_HOME and a fixture system folder: small entries of the tests'
// own, then the real ones of Debian's desktops.

#include "cleaning/demarrage.h"
#include "engine/reel/racine_debian.h"
#include "engine/regles_materiel.h"
#include "environnement_cleaning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

namespace sorvane {
namespace {

using Liste = std::vector<ApplicationDemarrage>;

// Writes small .desktop files into a sandboxed user folder and a fixture system folder, then
// checks what lister_demarrage() returns and what switching an entry off or back on leaves on
// disk. The tests list first and pass an entry from that list to desactiver_demarrage(), whose
// _chemin tells which file is meant. They list again afterwards, because an entry's state and path
// can change with the switch. Expected files are compared as raw bytes, so a change in where the
// mark goes or in line endings fails here.
class Demarrage : public EnvironnementSession {
 protected:
  // Both helpers overwrite a file already there, which the tests use to replace an entry between
  // two steps. A same-named file in the two folders sets up the case where the user's copy hides
  // the system's.
  void utilisateur(const QString& nom, const QByteArray& texte) { ecrire(autostart_utilisateur() + "/" + nom, texte); }
  void systeme(const QString& nom, const QByteArray& texte) { ecrire(autostart_systeme() + "/" + nom, texte); }

  // The one entry of that name, or a failure.
  static ApplicationDemarrage une(const Liste& liste, const QString& nom) {
    // Counting before finding makes a duplicate name fail as well as a missing one. The check is
    // an EXPECT because a fatal ASSERT cannot be used in a function that returns a value; on a
    // miss the caller therefore goes on with an empty entry.
    const auto trouvees = std::count_if(liste.begin(), liste.end(), [&](const auto& a) { return a.nom == nom; });
    EXPECT_EQ(trouvees, 1) << nom.toStdString();
    const auto it = std::find_if(liste.begin(), liste.end(), [&](const auto& a) { return a.nom == nom; });
    return it == liste.end() ? ApplicationDemarrage{} : *it;
  }
};

TEST_F(Demarrage, CeQueVoitLUtilisateur) {
  // Same file name in both folders: the user's file wins whole, so the list must show its name and
  // its command and no trace of "Systeme".
  systeme("double.desktop", "[Desktop Entry]\nType=Application\nName=Systeme\nExec=double\n");
  utilisateur("double.desktop", "[Desktop Entry]\nType=Application\nName=Utilisateur\nExec=double --moi\n");
  systeme("seul.desktop", "[Desktop Entry]\nType=Application\nName=Seul\nExec=seul\n");
  // Upper-case TRUE here and capitalised False in the next entry check that the values are read
  // without regard to case.
  utilisateur("cache.desktop", "[Desktop Entry]\nName=Cache\nExec=cache\nHidden=TRUE\n");
  // Switched off by the GNOME key alone, with no Hidden line: this must count as off too.
  utilisateur("eteint.desktop", "[Desktop Entry]\nName=Eteint\nExec=eteint\nX-GNOME-Autostart-enabled=False\n");
  utilisateur("visible.desktop", "[Desktop Entry]\nName=Visible\nExec=visible\nHidden=false\n");
  // Without a Name the entry is still listed, as "sans-nom". The file's base name and the command
  // are the same text here, so this case does not tell which of the two is used.
  utilisateur("sans-nom.desktop", "[Desktop Entry]\nExec=sans-nom\n");
  // Never offered: a part of the desktop, a session phase, another desktop's,
  // one a user service starts instead, one whose program is not installed.
  systeme("gsd-power.desktop",
          "[Desktop Entry]\nName=Power\nExec=/usr/libexec/gsd-power\nX-GNOME-Autostart-Phase=Initialization\n");
  // Nothing in this file's keys sets it apart from an ordinary program: it is left out for the
  // command it runs, unlike the three entries after it, which are left out for a key they hold.
  systeme("applet.desktop", "[Desktop Entry]\nName=Reseau\nExec=nm-applet\n");
  systeme("kde.desktop", "[Desktop Entry]\nName=KDE\nExec=kde\nOnlyShowIn=KDE;\n");
  systeme("systemd.desktop", "[Desktop Entry]\nName=Unite\nExec=unite\nX-GNOME-HiddenUnderSystemd=true\n");
  systeme("absent.desktop", "[Desktop Entry]\nName=Absent\nExec=absent\nTryExec=absent\n");
  // A program its package ships switched off: shown, as not starting.
  systeme("livre.desktop", "[Desktop Entry]\nName=Livre\nExec=livre\nHidden=true\n");

  const Liste liste = lister_demarrage();
  QStringList noms;
  for (const auto& a : liste) noms << a.nom;
  // The order is part of the check: the user's folder first, then the system's, each by file name
  // and not by displayed name. "Utilisateur" comes second because its file is double.desktop,
  // between cache.desktop and eteint.desktop.
  EXPECT_EQ(noms, (QStringList{"Cache", "Utilisateur", "Eteint", "sans-nom", "Visible", "Livre", "Seul"}));

  const ApplicationDemarrage double_ = une(liste, "Utilisateur");
  EXPECT_EQ(double_.commande, "double --moi");
  EXPECT_EQ(double_._chemin, autostart_utilisateur() + "/double.desktop");
  EXPECT_TRUE(double_.active);
  EXPECT_EQ(une(liste, "Seul")._chemin, autostart_systeme() + "/seul.desktop");
  EXPECT_FALSE(une(liste, "Cache").active);
  EXPECT_FALSE(une(liste, "Eteint").active);
  // A system file that carries Hidden=true itself stays in the list as off, whereas the entries
  // left out above do not appear at all.
  EXPECT_FALSE(une(liste, "Livre").active);
  EXPECT_TRUE(une(liste, "Visible").active);
  EXPECT_TRUE(une(liste, "sans-nom").active);
}

// With neither folder present the list is empty, and reading it must not create the user's folder
// as a side effect.
TEST_F(Demarrage, DossiersAbsentsListeVide) {
  EXPECT_TRUE(lister_demarrage().empty());
  EXPECT_FALSE(QFileInfo::exists(autostart_utilisateur())) << "listing creates nothing";
}

TEST_F(Demarrage, SansXdgConfigHomeLeDossierDeLaMaison) {
  // A nullopt removes the variable rather than setting it to an empty text, so the path has to
  // fall back on .config below the home folder.
  variables_.definir("XDG_CONFIG_HOME", std::nullopt);
  systeme("a.desktop", "[Desktop Entry]\nName=A\nExec=a\n");
  const Liste liste = lister_demarrage();
  ASSERT_EQ(liste.size(), 1u);
  ASSERT_TRUE(desactiver_demarrage(liste[0]));
  EXPECT_TRUE(QFile::exists(home() + "/.config/autostart/a.desktop"));
  // The helper still names the folder under the sandbox's former XDG_CONFIG_HOME, which is not the
  // one below home(). Its absence shows that the copy was written in one place and not in both.
  EXPECT_FALSE(QFileInfo::exists(autostart_utilisateur()));
}

TEST_F(Demarrage, DesactiverUneEntreeDuSystemeCopieChezLUtilisateur) {
  // The text ends with a line break and has a single group, so the expected copy is these bytes
  // with the mark simply added at the end.
  const QByteArray original =
      "[Desktop Entry]\nType=Application\nName=Dropbox\nName[fr]=Dropbox\nExec=dropbox start -i\n";
  systeme("dropbox.desktop", original);
  const Liste avant = lister_demarrage();
  ASSERT_EQ(avant.size(), 1u);
  ASSERT_TRUE(avant[0].active);

  // The user's folder does not exist yet: made with its parents.
  ASSERT_TRUE(desactiver_demarrage(avant[0]));
  EXPECT_EQ(lire(autostart_utilisateur() + "/dropbox.desktop"), original + "Hidden=true\n");
  EXPECT_EQ(lire(autostart_systeme() + "/dropbox.desktop"), original) << "the other accounts keep it";

  const Liste apres = lister_demarrage();
  // Still one entry although two files now exist: the user's copy hides the system file, and the
  // entry's path moves to the copy.
  ASSERT_EQ(apres.size(), 1u);
  EXPECT_EQ(apres[0].nom, "Dropbox");
  EXPECT_FALSE(apres[0].active);
  EXPECT_EQ(apres[0]._chemin, autostart_utilisateur() + "/dropbox.desktop");
}

TEST_F(Demarrage, DesactiverUnFichierDeLUtilisateur) {
  struct Cas {
    const char* nom;
    QByteArray texte;
    QByteArray attendu;
  };
  // Each case gives the file before and the exact bytes after. An existing Hidden line is
  // rewritten where it stands; otherwise the mark becomes the last line of the [Desktop Entry]
  // group. In the third case that means after the blank line and just before the next group's
  // header, since a key belongs to the header above it. The last case holds bytes that are not
  // valid UTF-8, which a round trip through decoded text would alter.
  const Cas cas[] = {
      {"Hidden=false devient Hidden=true, sans second Hidden", "[Desktop Entry]\nName=A\nHidden=false\nExec=a\n",
       "[Desktop Entry]\nName=A\nHidden=true\nExec=a\n"},
      {"X-GNOME-Autostart-enabled reste tel quel", "[Desktop Entry]\nName=A\nExec=a\nX-GNOME-Autostart-enabled=true\n",
       "[Desktop Entry]\nName=A\nExec=a\nX-GNOME-Autostart-enabled=true\nHidden=true\n"},
      // A copied application entry: its actions' group must not take the mark.
      {"dans le groupe [Desktop Entry]",
       "[Desktop Entry]\nName=A\nExec=a %u\n\n[Desktop Action nouvelle]\nName=Nouvelle\nExec=a --new\n",
       "[Desktop Entry]\nName=A\nExec=a %u\n\nHidden=true\n[Desktop Action nouvelle]\nName=Nouvelle\nExec=a "
       "--new\n"},
      {"octets quelconques gardés", "[Desktop Entry]\nName=\xe9t\xe9\nExec=a\n",
       "[Desktop Entry]\nName=\xe9t\xe9\nExec=a\nHidden=true\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Every case reuses the same file name, so each one overwrites the result of the previous case
    // and the list keeps a single entry.
    utilisateur("a.desktop", c.texte);
    const Liste liste = lister_demarrage();
    ASSERT_EQ(liste.size(), 1u);
    ASSERT_TRUE(desactiver_demarrage(liste[0]));
    EXPECT_EQ(lire(autostart_utilisateur() + "/a.desktop"), c.attendu);
    EXPECT_FALSE(lister_demarrage()[0].active);
  }
}

TEST_F(Demarrage, UnFichierDevenuIllisibleDevientLesDeuxLignes) {
  utilisateur("parti.desktop", "[Desktop Entry]\nName=Parti\nExec=parti\n");
  const Liste liste = lister_demarrage();
  ASSERT_EQ(liste.size(), 1u);
  // Gone between the listing and the click: nothing left to read.
  ASSERT_TRUE(QFile::remove(liste[0]._chemin));
  // The entry's path is in the user's folder, so a missing file still counts as success: two lines
  // are enough to mark that name as off. A vanished system file is treated differently and gives
  // false, as UnEchecRendFauxEtNeToucheRien checks.
  ASSERT_TRUE(desactiver_demarrage(liste[0]));
  EXPECT_EQ(lire(autostart_utilisateur() + "/parti.desktop"), "[Desktop Entry]\nHidden=true\n");
}

TEST_F(Demarrage, UnFichierSansDroitDeLectureDevientLesDeuxLignes) {
  // Permission bits do not stop root from reading, so the file would be copied with its content
  // and the two-line result expected below would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  utilisateur("ferme.desktop", "[Desktop Entry]\nName=Ferme\nExec=ferme\n");
  // Write permission without read: the entry can be replaced but its content cannot be kept.
  QFile(autostart_utilisateur() + "/ferme.desktop").setPermissions(QFile::WriteOwner);
  const Liste liste = lister_demarrage();
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_TRUE(liste[0].active) << "an unreadable entry may well start";
  ASSERT_TRUE(desactiver_demarrage(liste[0]));
  // Read permission is given back first, as the test itself could not otherwise read the result.
  QFile(autostart_utilisateur() + "/ferme.desktop").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(lire(autostart_utilisateur() + "/ferme.desktop"), "[Desktop Entry]\nHidden=true\n");
}

TEST_F(Demarrage, UnLienDevientUnFichierDeLUtilisateur) {
  // Users link an application's own entry into their folder: writing through
  // the link would hide the program from the menus too.
  const QString application = racine() + "/applications/editeur.desktop";
  const QByteArray texte = "[Desktop Entry]\nName=Editeur\nExec=editeur %F\n";
  ecrire(application, texte);
  // QFile::link does not create missing parent folders, so the user's folder has to exist before
  // the link is made.
  QDir().mkpath(autostart_utilisateur());
  ASSERT_TRUE(QFile::link(application, autostart_utilisateur() + "/editeur.desktop"));
  const Liste liste = lister_demarrage();
  ASSERT_EQ(liste.size(), 1u);
  ASSERT_TRUE(desactiver_demarrage(liste[0]));
  // The link's target must keep its bytes; the mark goes into a regular file that takes the link's
  // place and starts from the target's content.
  EXPECT_EQ(lire(application), texte);
  const QFileInfo copie(autostart_utilisateur() + "/editeur.desktop");
  EXPECT_FALSE(copie.isSymLink());
  EXPECT_EQ(lire(copie.filePath()), texte + "Hidden=true\n");
  EXPECT_FALSE(lister_demarrage()[0].active);
}

TEST_F(Demarrage, UnEchecRendFauxEtNeToucheRien) {
  const QByteArray texte = "[Desktop Entry]\nName=Bloque\nExec=bloque\n";
  systeme("bloque.desktop", texte);
  // A folder of that name where the user's copy would go.
  ASSERT_TRUE(QDir().mkpath(autostart_utilisateur() + "/bloque.desktop"));
  // The folder named bloque.desktop does not count as an entry, so it does not hide the system
  // file, which is still listed and active.
  const Liste liste = lister_demarrage();
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_FALSE(desactiver_demarrage(liste[0]));
  EXPECT_EQ(lire(autostart_systeme() + "/bloque.desktop"), texte);
  EXPECT_TRUE(lister_demarrage()[0].active);

  // A system file gone between the listing and the click cannot be copied.
  systeme("parti.desktop", "[Desktop Entry]\nName=Parti\nExec=parti\n");
  // Two system entries exist by now, so this one is picked by name rather than by position. It is
  // taken before the file is removed, which leaves its path pointing at nothing.
  const ApplicationDemarrage parti = une(lister_demarrage(), "Parti");
  ASSERT_TRUE(QFile::remove(parti._chemin));
  EXPECT_FALSE(desactiver_demarrage(parti));
  EXPECT_FALSE(QFileInfo::exists(autostart_utilisateur() + "/parti.desktop"));

  // The user's settings folder cannot be made.
  systeme("c.desktop", "[Desktop Entry]\nName=C\nExec=c\n");
  ecrire(racine() + "/fichier", "");
  // The variable now points at a regular file, so no autostart folder can be made below it. This
  // comes last because the change holds for the rest of the test.
  variables_.definir("XDG_CONFIG_HOME", racine() + "/fichier");
  EXPECT_FALSE(desactiver_demarrage(une(lister_demarrage(), "C")));
}

// Switched off here, switched back on from here: the place is left exactly as
// it was, compared byte for byte, whatever it held.
TEST_F(Demarrage, RallumerRemetToutCommeAvant) {
  const QString application = racine() + "/applications/editeur.desktop";
  struct Cas {
    const char* nom;
    std::function<void()> preparer;
    QString fichier;  // the entry's place in the user's folder
  };
  // The lambdas capture by reference and run one at a time inside the loop, after the folders have
  // been emptied, so no case sees the files of another.
  const Cas cas[] = {
      {"copie d'une entrée du système",
       [&] { systeme("dropbox.desktop", "[Desktop Entry]\nName=Dropbox\nExec=dropbox start -i\n"); },
       "dropbox.desktop"},
      {"fichier de l'utilisateur, octets et droits quelconques",
       [&] {
         // Gathers what a rewrite could easily normalise: a comment before the group, bytes that
         // are not UTF-8, doubled spaces, a Hidden line with spaces around its parts, and no final
         // line break. The permissions set next must come back too.
         utilisateur("a.desktop", "# copie\n[Desktop Entry]\nName=\xe9t\xe9\nExec=a  --x\n Hidden = false\n\n# fin sans saut de ligne");
         QFile(autostart_utilisateur() + "/a.desktop").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
       },
       "a.desktop"},
      {"fichier de l'utilisateur qui cache une entrée du système",
       [&] {
         // Here the user's file existed before. Switching back on must restore it, not delete it,
         // or the system entry would show through with its other command.
         systeme("b.desktop", "[Desktop Entry]\nName=B\nExec=b\n");
         utilisateur("b.desktop", "[Desktop Entry]\nName=B\nExec=b --mien\n");
       },
       "b.desktop"},
      {"lien vers l'entrée d'une application",
       [&] {
         ecrire(application, "[Desktop Entry]\nName=Editeur\nExec=editeur %F\n");
         QDir().mkpath(autostart_utilisateur());
         // A failed ASSERT leaves the lambda but not the test. The loop then finds an empty list
         // and stops at its own check that one entry is present.
         ASSERT_TRUE(QFile::link(application, autostart_utilisateur() + "/editeur.desktop"));
       },
       "editeur.desktop"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Clears the entries of the previous case, and with them whatever was kept beside them in the
    // user's folder.
    QDir(autostart_utilisateur()).removeRecursively();
    QDir(autostart_systeme()).removeRecursively();
    c.preparer();
    const QString place = autostart_utilisateur() + "/" + c.fichier;
    // QFileInfo caches what it reads, so the state, link target and permissions are all taken from
    // it before anything is switched off. The state afterwards is read through a new object.
    const QFileInfo avant(place);
    // exists() follows a link and is false when its target is missing, hence the separate test for
    // the link itself.
    const bool existait = avant.exists() || avant.isSymLink();
    // For a link this stays empty, since reading the path would give the target's bytes; the link
    // is compared by its target instead.
    const QByteArray octets = existait && !avant.isSymLink() ? lire(place) : QByteArray();
    const QString lien = avant.symLinkTarget();
    const auto droits = avant.permissions();
    const QByteArray systeme_avant = lire(autostart_systeme() + "/" + c.fichier);

    const Liste liste = lister_demarrage();
    ASSERT_EQ(liste.size(), 1u);
    ASSERT_TRUE(liste[0].active);
    ASSERT_TRUE(desactiver_demarrage(liste[0]));
    const Liste eteinte = lister_demarrage();
    ASSERT_FALSE(eteinte[0].active);
    // The entry comes from the second listing: for a system entry the first one still points at
    // the system file, while the copy to undo is in the user's folder.
    ASSERT_EQ(reactiver_demarrage(eteinte[0]), Reactivation::faite);

    const QFileInfo apres(place);
    // In the first case nothing was in the user's folder before, so the copy has to be gone. In
    // the others a file or a link has to be back.
    EXPECT_EQ(apres.exists() || apres.isSymLink(), existait);
    EXPECT_EQ(apres.isSymLink(), !lien.isEmpty());
    if (apres.isSymLink()) {
      EXPECT_EQ(apres.symLinkTarget(), lien);
    } else if (existait) {
      EXPECT_EQ(lire(place), octets);
      EXPECT_EQ(apres.permissions(), droits);
    }
    if (!lien.isEmpty()) {
      EXPECT_EQ(lire(application), "[Desktop Entry]\nName=Editeur\nExec=editeur %F\n");
    }
    EXPECT_EQ(lire(autostart_systeme() + "/" + c.fichier), systeme_avant);
    // The record kept beside the entry must go once it has been used, as must the means of undoing
    // twice.
    EXPECT_FALSE(QFileInfo::exists(place + ".sorvane-retour"));
    const Liste rallumee = lister_demarrage();
    ASSERT_EQ(rallumee.size(), 1u);
    EXPECT_TRUE(rallumee[0].active);
    // Once back on, a second tick has nothing of Sorvane's to undo.
    EXPECT_EQ(reactiver_demarrage(rallumee[0]), Reactivation::pas_par_sorvane);
  }
}

// What Sorvane did not switch off, or what was changed since, is someone
// else's choice: left as it is.
TEST_F(Demarrage, RallumerNeToucheQueCeQueSorvaneAEteint) {
  // Hidden by the user's own file, with no earlier call to desactiver_demarrage(): being off is
  // not enough for an entry to be switched back on.
  utilisateur("conky.desktop", "[Desktop Entry]\nName=Conky\nExec=conky\nHidden=true\n");
  EXPECT_EQ(reactiver_demarrage(une(lister_demarrage(), "Conky")), Reactivation::pas_par_sorvane);
  EXPECT_EQ(lire(autostart_utilisateur() + "/conky.desktop"), "[Desktop Entry]\nName=Conky\nExec=conky\nHidden=true\n");

  systeme("skype.desktop", "[Desktop Entry]\nName=Skype\nExec=skypeforlinux\n");
  ASSERT_TRUE(desactiver_demarrage(une(lister_demarrage(), "Skype")));
  // The desktop's own settings rewrote the copy since.
  const QByteArray modifie = "[Desktop Entry]\nName=Skype\nExec=skypeforlinux --silent\nHidden=true\n";
  // The file still says Hidden=true but its Exec line differs from what was written when it was
  // switched off. That difference alone must make the undo refuse, or the newer command would be
  // lost.
  utilisateur("skype.desktop", modifie);
  EXPECT_EQ(reactiver_demarrage(une(lister_demarrage(), "Skype")), Reactivation::pas_par_sorvane);
  EXPECT_EQ(lire(autostart_utilisateur() + "/skype.desktop"), modifie);

  // A link put in place of Sorvane's file is not followed nor replaced.
  systeme("zoom.desktop", "[Desktop Entry]\nName=Zoom\nExec=zoom\n");
  ASSERT_TRUE(desactiver_demarrage(une(lister_demarrage(), "Zoom")));
  const QString copie = autostart_utilisateur() + "/zoom.desktop";
  const QString ailleurs = racine() + "/ailleurs.desktop";
  // The target gets exactly the bytes of the switched-off copy, so comparing content would find no
  // change. What must be noticed is that the place now holds a link.
  ecrire(ailleurs, lire(copie));
  ASSERT_TRUE(QFile::remove(copie));
  ASSERT_TRUE(QFile::link(ailleurs, copie));
  EXPECT_EQ(reactiver_demarrage(une(lister_demarrage(), "Zoom")), Reactivation::pas_par_sorvane);
  EXPECT_TRUE(QFileInfo(copie).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(ailleurs));
}

// Debian's real entries

class DemarrageDebian : public Demarrage {
 protected:
  // The base set-up runs first because the sandbox has to exist before it is adjusted. The status
  // is checked before dossier is dereferenced: 77 skips the test, any other non-zero value fails
  // it, and in both cases the test body does not run.
  void SetUp() override {
    Demarrage::SetUp();
    const auto& debian = essais::racine_debian(SORVANE_RACINE_DEBIAN);
    if (debian.statut == 77) GTEST_SKIP() << "paquets Debian inaccessibles (apt-get download)";
    ASSERT_EQ(debian.statut, 0) << "autostart.py installer a echoue";
    racine_debian_ = QString::fromStdString(*debian.dossier);
    // Programs are looked for below the root only.
    path_des_seules_commandes();
  }

  // Chooses a package set and a desktop separately, so the same set can be listed under two
  // desktops. It has to be called before listing or counting, as both depend on these variables.
  void session(const QString& paquets, const QString& bureau) {
    variables_.definir("SORVANE_RACINE", racine_debian_ + "/" + paquets);
    variables_.definir("XDG_CURRENT_DESKTOP", bureau);
  }

  // Gives file names instead of displayed names, in the order of the list, so that expected values
  // do not depend on the wording of the packages' Name lines.
  static QStringList actives(const Liste& liste) {
    QStringList noms;
    for (const auto& a : liste)
      if (a.active) noms << QFileInfo(a._chemin).fileName();
    return noms;
  }

  // What the engine counts for rule R8 in the same session.
  static int compte_du_moteur() { return moteur::regle_demarrage_auto().nb_demarrage; }

  // Parent of the package sets: session() appends a set's name to it to get the root for that
  // session.
  QString racine_debian_;
};

TEST_F(DemarrageDebian, UnBureauDOrigineNOffreRienAEteindre) {
  struct Cas {
    const char* paquets;
    const char* bureau;
    QStringList offertes;
  };
  // The user's folder is empty here, so all that is offered comes from the packages. The EXTRAS
  // set appears twice to show the effect of the desktop: hplip-systray.desktop is offered under
  // XFCE and not under GNOME.
  const Cas cas[] = {
      {"GNOME", "GNOME", {}},
      {"GNOME", "ubuntu:GNOME", {}},
      {"KDE", "KDE", {}},
      {"XFCE", "XFCE", {}},
      {"EXTRAS", "GNOME",
       {"blueman.desktop", "org.gnome.DejaDup.Monitor.desktop", "snap-userd-autostart.desktop"}},
      {"EXTRAS", "XFCE",
       {"blueman.desktop", "hplip-systray.desktop", "org.gnome.DejaDup.Monitor.desktop",
        "snap-userd-autostart.desktop"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.paquets) + " / " + c.bureau);
    session(c.paquets, c.bureau);
    const Liste liste = lister_demarrage();
    EXPECT_EQ(actives(liste), c.offertes);
    // What starts is what the engine counts; XFCE's clipboard manager, shipped
    // switched off, is listed besides, unticked.
    EXPECT_EQ(static_cast<int>(actives(liste).size()), compte_du_moteur());
    QStringList eteintes;
    for (const auto& a : liste)
      if (!a.active) eteintes << QFileInfo(a._chemin).fileName();
    // Both the desktop and the package set must be XFCE: the EXTRAS set under the same desktop
    // does not hold that file and expects nothing switched off.
    EXPECT_EQ(eteintes, std::string(c.bureau) == "XFCE" && std::string(c.paquets) == "XFCE"
                            ? QStringList{"xfce4-clipman-plugin-autostart.desktop"}
                            : QStringList{});
  }
  // The stock GNOME session installs many entries: its settings daemons, the
  // keyring, the accessibility bus. None of them is the user's to switch off.
  session("GNOME", "GNOME");
  // Guards against an empty success: if the root held no files, the empty lists expected for GNOME
  // above would pass without having tested anything.
  EXPECT_GE(QDir(racine_debian_ + "/GNOME/etc/xdg/autostart").entryList({"*.desktop"}).size(), 20);
}

TEST_F(DemarrageDebian, LaListeEgaleLeCompteDuMoteurEtSuitLesChoix) {
  session("EXTRAS", "GNOME");
  utilisateur("dropbox.desktop", "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=dropbox start -i\n");
  // A command wrapped in a shell must count like any other program, both in the list and for the
  // engine.
  utilisateur("conky.desktop", "[Desktop Entry]\nType=Application\nName=Conky\nExec=sh -c \"sleep 20; conky\"\n");
  const int compte = compte_du_moteur();
  const Liste avant = lister_demarrage();
  // Three entries from the EXTRAS set under GNOME, as in the previous test, plus the two files
  // just written for the user: 3 + 2 = 5.
  EXPECT_EQ(compte, 5);
  EXPECT_EQ(std::count_if(avant.begin(), avant.end(), [](const auto& a) { return a.active; }), compte);

  // Switched off here, one fewer for the engine; the entry stays in the list,
  // unticked, under the system's name.
  const ApplicationDemarrage blueman = une(avant, "Blueman Applet");
  ASSERT_TRUE(desactiver_demarrage(blueman));
  const Liste apres = lister_demarrage();
  EXPECT_EQ(compte_du_moteur(), compte - 1);
  EXPECT_EQ(std::count_if(apres.begin(), apres.end(), [](const auto& a) { return a.active; }), compte - 1);
  // The size does not change, because the new copy replaces the system entry in the list instead
  // of adding to it.
  EXPECT_EQ(apres.size(), avant.size());
  EXPECT_FALSE(une(apres, "Blueman Applet").active);
  // The mark "Hidden=true" and its line break make 12 bytes. Cutting them from the end of the copy
  // must give back the system file exactly.
  EXPECT_EQ(lire(racine_debian_ + "/EXTRAS/etc/xdg/autostart/blueman.desktop"),
            lire(autostart_utilisateur() + "/blueman.desktop").chopped(12))
      << "the copy is the system file and its mark";
}

}  // namespace
}  // namespace sorvane

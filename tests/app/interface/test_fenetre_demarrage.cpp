// The autostart window on a sandboxed session: what it lists, what a change
// of the user's does at once, what it says when that cannot be done, and the
// card's button it marks.

#include "environnement_fenetres.h"
#include "interface/fenetre_demarrage.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace sorvane {
namespace {

using Genre = BoiteCarte::Genre;

class FenetreDemarrageTest : public EnvironnementFenetres {
 protected:
  void SetUp() override {
    EnvironnementFenetres::SetUp();
    entree_systeme("dropbox.desktop", "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=dropbox start -i\n");
    entree_systeme("skype.desktop", "[Desktop Entry]\nType=Application\nName=Skype\nExec=skypeforlinux\n");
    // Already switched off by the user.
    ecrire(autostart_utilisateur() + "/conky.desktop", "[Desktop Entry]\nName=Conky\nExec=conky\nHidden=true\n");
    // A part of the desktop: never shown, even shipped switched off.
    entree_systeme("gsd-power.desktop",
                   "[Desktop Entry]\nName=Power\nExec=/usr/libexec/gsd-power\n"
                   "X-GNOME-Autostart-Phase=Initialization\n");
    entree_systeme("gsd-a11y.desktop",
                   "[Desktop Entry]\nName=Accessibility\nExec=/usr/libexec/gsd-a11y\nHidden=true\n"
                   "X-GNOME-Autostart-Phase=Initialization\n");
    // Programs their package ships switched off: shown unticked.
    entree_systeme("orage.desktop", "[Desktop Entry]\nName=Orage\nExec=orage\nX-GNOME-Autostart-enabled=false\n");
    entree_systeme("tracker.desktop", "[Desktop Entry]\nName=Tracker\nExec=tracker daemon\nHidden=True\n");
  }

  // The list comes from a worker; the window is open meanwhile.
  static void charger(const FenetreDemarrage& fenetre) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenetre.liste_chargee(); }, 10000));
  }
  static QList<QCheckBox*> cases(const FenetreDemarrage& fenetre) {
    return fenetre.findChildren<QCheckBox*>("caseDemarrage");
  }
  static QCheckBox* case_de(const FenetreDemarrage& fenetre, const QString& nom) {
    for (QCheckBox* c : cases(fenetre))
      if (c->text() == nom) return c;
    ADD_FAILURE() << "pas de case " << nom.toStdString();
    return nullptr;
  }
};

TEST_F(FenetreDemarrageTest, UneCaseParProgrammeCocheeSIlDemarre) {
  FenetreDemarrage fenetre;
  charger(fenetre);
  EXPECT_EQ(fenetre.windowTitle(), "Programmes au démarrage");
  QStringList noms;
  for (QCheckBox* c : cases(fenetre)) noms << c->text() + (c->isChecked() ? " [x]" : " [ ]");
  EXPECT_EQ(noms, (QStringList{"Conky [ ]", "Dropbox [x]", "Orage [ ]", "Skype [x]", "Tracker [ ]"}));
  // Linux words it as Linux does: nothing about Windows.
  QStringList textes;
  for (QLabel* l : fenetre.findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.contains("Programmes qui démarrent à l'ouverture de session"));
  EXPECT_FALSE(textes.join(' ').contains("Windows"));

  QCheckBox* dropbox = case_de(fenetre, "Dropbox");
  EXPECT_EQ(dropbox->accessibleName(), "Dropbox");
  EXPECT_EQ(dropbox->accessibleDescription(), "dropbox start -i");
  noms_accessibles(fenetre);
  EXPECT_FALSE(fenetre.a_desactive_quelque_chose());
}

// A name and a command come from files anyone may write: shown as written,
// the tooltip too, which Qt would otherwise draw as HTML.
TEST_F(FenetreDemarrageTest, NomEtCommandeEnBalisesSeMontrentTelsQuels) {
  entree_systeme("balises.desktop",
                 "[Desktop Entry]\nType=Application\nName=<b>x</b>\nExec=<b>x</b> &amp; <img src=/y>\n");
  FenetreDemarrage fenetre;
  charger(fenetre);
  QCheckBox* balises = case_de(fenetre, "<b>x</b>");
  ASSERT_NE(balises, nullptr);
  EXPECT_EQ(infobulle_vue(balises->toolTip()), "<b>x</b> &amp; <img src=/y>");
}

TEST_F(FenetreDemarrageTest, DecocherDesactiveAussitot) {
  FenetreDemarrage fenetre;
  charger(fenetre);
  case_de(fenetre, "Dropbox")->click();
  EXPECT_TRUE(boites().empty());
  EXPECT_FALSE(case_de(fenetre, "Dropbox")->isChecked());
  EXPECT_TRUE(fenetre.a_desactive_quelque_chose());
  EXPECT_TRUE(lire(autostart_utilisateur() + "/dropbox.desktop").endsWith("Hidden=true\n"));
  EXPECT_FALSE(QFile::exists(autostart_utilisateur() + "/skype.desktop")) << "one entry at a time";
}

TEST_F(FenetreDemarrageTest, UnEchecRecocheAvecUnSeulMessage) {
  // A folder where the user's copy would go: the entry cannot be switched off.
  ASSERT_TRUE(QDir().mkpath(autostart_utilisateur() + "/skype.desktop"));
  FenetreDemarrage fenetre;
  charger(fenetre);
  QCheckBox* skype = case_de(fenetre, "Skype");
  skype->click();
  const auto vues = boites();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].genre, Genre::notice);
  EXPECT_EQ(vues[0].titre, "Erreur");
  EXPECT_EQ(vues[0].message, "« Skype » n'a pas pu être désactivé.");
  EXPECT_TRUE(skype->isChecked());
  EXPECT_FALSE(fenetre.a_desactive_quelque_chose());
  // The others are unaffected.
  case_de(fenetre, "Dropbox")->click();
  EXPECT_TRUE(boites().empty());
  EXPECT_TRUE(fenetre.a_desactive_quelque_chose());
}

TEST_F(FenetreDemarrageTest, RecocherDonneLeMessageDeReactivationUneFois) {
  FenetreDemarrage fenetre;
  charger(fenetre);
  const QByteArray avant = lire(autostart_utilisateur() + "/conky.desktop");
  QCheckBox* conky = case_de(fenetre, "Conky");
  conky->click();
  auto vues = boites();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].titre, "Information");
  EXPECT_EQ(vues[0].message,
            "La réactivation directe n'est pas encore disponible ici.\n\nOuvrez les réglages « Applications au "
            "démarrage » de votre bureau pour réactiver « Conky ».");
  EXPECT_FALSE(conky->isChecked());
  EXPECT_FALSE(fenetre.a_desactive_quelque_chose()) << "no change";
  EXPECT_EQ(lire(autostart_utilisateur() + "/conky.desktop"), avant);

  // In English too.
  definir_langue("en");
  case_de(fenetre, "Conky")->click();
  vues = boites();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].message,
            "Turning it back on directly isn't available here yet.\n\nOpen your desktop's Startup Applications "
            "settings to turn \"Conky\" back on.");
  EXPECT_FALSE(case_de(fenetre, "Conky")->isChecked());
}

// Switched off here, then ticked again: on again at once, as it was, without
// a word; the card's button no longer counts it.
TEST_F(FenetreDemarrageTest, RecocherCeQuiAEteEteintIciLeRallume) {
  FenetreDemarrage fenetre;
  charger(fenetre);
  case_de(fenetre, "Dropbox")->click();
  ASSERT_TRUE(QFile::exists(autostart_utilisateur() + "/dropbox.desktop"));
  EXPECT_TRUE(fenetre.a_desactive_quelque_chose());
  case_de(fenetre, "Dropbox")->click();
  EXPECT_TRUE(boites().empty());
  EXPECT_TRUE(case_de(fenetre, "Dropbox")->isChecked());
  EXPECT_FALSE(QFile::exists(autostart_utilisateur() + "/dropbox.desktop"));
  EXPECT_FALSE(fenetre.a_desactive_quelque_chose());
  // Off once more, and the window opened again later: it still knows.
  case_de(fenetre, "Dropbox")->click();
  FenetreDemarrage suivante;
  charger(suivante);
  EXPECT_FALSE(case_de(suivante, "Dropbox")->isChecked());
  case_de(suivante, "Dropbox")->click();
  EXPECT_TRUE(boites().empty());
  EXPECT_FALSE(QFile::exists(autostart_utilisateur() + "/dropbox.desktop"));
}

// However many entries a session holds, the window opens at once, shows the
// list without a widget per entry, and every entry is reached by scrolling.
TEST_F(FenetreDemarrageTest, CentMilleEntreesSansFigerNiAlourdir) {
  constexpr int NOMBRE = 100000;
  std::vector<ApplicationDemarrage> entrees(NOMBRE);
  for (int i = 0; i < NOMBRE; ++i) {
    entrees[i].nom = QStringLiteral("Programme %1").arg(i, 6, 10, QLatin1Char('0'));
    entrees[i].commande = QStringLiteral("programme-%1").arg(i);
    entrees[i].active = i % 2 == 0;
    entrees[i]._chemin = autostart_systeme() + QStringLiteral("/p%1.desktop").arg(i);
  }
  // The real list is slow to read: the window is built before it comes.
  std::atomic<bool> liberer{false};
  FenetreDemarrage fenetre(nullptr, [&] {
    while (!liberer) QThread::msleep(5);
    return entrees;
  });
  EXPECT_FALSE(fenetre.liste_chargee());
  montrer(fenetre);
  liberer = true;
  charger(fenetre);
  EXPECT_EQ(fenetre.nombre_entrees(), std::size_t{NOMBRE});
  EXPECT_LE(cases(fenetre).size(), 200);
  EXPECT_EQ(cases(fenetre).front()->text(), "Programme 000000");

  // Laid out as the next turn of the event loop does.
  QApplication::processEvents();
  auto* barre = fenetre.findChild<QScrollArea*>()->verticalScrollBar();
  ASSERT_GT(barre->maximum(), NOMBRE * 20);
  for (const double part : {0.5, 1.0, 0.25}) {
    barre->setValue(static_cast<int>(barre->maximum() * part));
    QApplication::processEvents();
    // The boxes on screen show the entries at that place, in their states.
    QCheckBox* vue = nullptr;
    for (QCheckBox* c : cases(fenetre))
      if (c->visibleRegion().boundingRect().height() == c->height()) {
        vue = c;
        break;
      }
    ASSERT_NE(vue, nullptr);
    const int numero = vue->text().mid(10).toInt();
    EXPECT_NEAR(numero, (NOMBRE - 12) * part, 60) << part;
    EXPECT_EQ(vue->isChecked(), numero % 2 == 0);
    EXPECT_EQ(vue->accessibleDescription(), QStringLiteral("programme-%1").arg(numero));
  }
  // The last entry is on a box once scrolled to the end.
  barre->setValue(barre->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(case_de(fenetre, "Programme 099999"));

  // A box given to another entry acts for that entry: unticked, the very one
  // is switched off (a system entry: the user's copy is written).
  ecrire(autostart_systeme() + "/p99998.desktop", "[Desktop Entry]\nName=Programme 099998\nExec=programme\n");
  case_de(fenetre, "Programme 099998")->click();
  EXPECT_TRUE(boites().empty());
  EXPECT_TRUE(lire(autostart_utilisateur() + "/p99998.desktop").endsWith("Hidden=true\n"));
  EXPECT_TRUE(fenetre.a_desactive_quelque_chose());
}

TEST_F(FenetreDemarrageTest, AuClavierSeul) {
  FenetreDemarrage fenetre;
  charger(fenetre);
  montrer(fenetre);
  // Tab goes round the boxes in their order, then Close.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  tous_atteints_et_nommes(fenetre);
  QStringList parcours;
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    parcours << QApplication::focusWidget()->accessibleName();
  }
  EXPECT_TRUE(parcours.join(',').contains("Conky,Dropbox,Orage,Skype,Tracker,Fermer"))
      << parcours.join(',').toStdString();
  while (QApplication::focusWidget() != case_de(fenetre, "Dropbox"))
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(case_de(fenetre, "Dropbox")->isChecked());
  EXPECT_TRUE(fenetre.a_desactive_quelque_chose());
  EXPECT_TRUE(lire(autostart_utilisateur() + "/dropbox.desktop").endsWith("Hidden=true\n"));
  // Escape closes it, and what was done stays done.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(fenetre.isVisible());
  EXPECT_TRUE(fenetre.a_desactive_quelque_chose());
}

TEST_F(FenetreDemarrageTest, ListeVideTitreIntroEtFermer) {
  QDir(autostart_utilisateur()).removeRecursively();
  QDir(autostart_systeme()).removeRecursively();
  FenetreDemarrage fenetre;
  charger(fenetre);
  EXPECT_TRUE(cases(fenetre).empty());
  EXPECT_EQ(fenetre.findChildren<QPushButton*>().size(), 1u);
  EXPECT_EQ(fenetre.findChild<QPushButton*>("boutonFermer")->text(), "Fermer");
}

// The card's button

class BoutonDemarrage : public FenetreDemarrageTest {};

TEST_F(BoutonDemarrage, FaitSeulementQuandUneEntreeAEteEteinte) {
  CarteConstat carte(constat("R8-demarrage-charge", "ASSISTEE"));
  QPushButton* bouton = bouton_de(carte);
  const QString libelle = bouton->text();

  // Looked at and closed: nothing done.
  repondre_au_prochain_modal([](QWidget* modal) {
    ASSERT_TRUE(qobject_cast<FenetreDemarrage*>(modal));
    modal->findChild<QPushButton*>("boutonFermer")->click();
  });
  bouton->click();
  EXPECT_EQ(bouton->text(), libelle);
  EXPECT_TRUE(bouton->isEnabled());

  // One entry switched off, then the window closed by Escape: done all the same.
  repondre_au_prochain_modal([](QWidget* modal) {
    charger(*qobject_cast<FenetreDemarrage*>(modal));
    for (QCheckBox* c : modal->findChildren<QCheckBox*>("caseDemarrage"))
      if (c->text() == "Skype") c->click();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  bouton->click();
  EXPECT_EQ(bouton->text(), "✓  Fait");
  EXPECT_FALSE(bouton->isEnabled());
}

}  // namespace
}  // namespace sorvane

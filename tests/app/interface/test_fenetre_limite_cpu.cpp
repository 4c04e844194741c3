// The processor-limit window against a fixture cpufreq tree, this project's
// helper and a fake pkexec: where it starts, what each button applies, what it
// says when nothing could be applied, and the card's button it marks.

#include "environnement_fenetres.h"
#include "interface/fenetre_limite_cpu.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using Appels = std::vector<QStringList>;

// Each test starts from two policies with a maximum of 4000000 and no lower cap, nothing recorded,
// the helper in place and a fake pkexec that really runs what it is given. A test that needs
// another situation changes one of these before it builds the window.
class FenetreLimite : public EnvironnementFenetres {
 protected:
  void SetUp() override {
    EnvironnementFenetres::SetUp();
    politique(0, 4000000);
    politique(1, 4000000);
    installer_aide();
    pkexec();
  }

  // A limit of 60 applied earlier and still in force.
  void limite_de_60() {
    // 2400000 is 60 % of 4000000. The caps and the record must agree: a record without lowered
    // caps is read as a limit that is no longer in force.
    politique(0, 4000000, 2400000);
    politique(1, 4000000, 2400000);
    ecrire(enregistrement(), R"({"pourcentage": 60})");
  }

  // Children are found by object name, so renaming one in the window breaks these lookups.
  // valeur() needs its label to exist, while bouton() gives null for an absent button, which is
  // how tests check that a button was not made.
  static QString valeur(const FenetreLimiteCpu& f) { return f.findChild<QLabel*>("valeur")->text(); }
  static QSlider* curseur(const FenetreLimiteCpu& f) { return f.findChild<QSlider*>("curseur"); }
  static QPushButton* bouton(const FenetreLimiteCpu& f, const char* nom) { return f.findChild<QPushButton*>(nom); }
};

// With nothing in force the window proposes 75 in a range of 50 to 100, and it leaves out both the
// notice and the button that removes a limit, instead of showing them disabled.
TEST_F(FenetreLimite, SansLimiteDepartA75) {
  FenetreLimiteCpu fenetre;
  EXPECT_EQ(fenetre.limite_actuelle(), std::nullopt);
  EXPECT_EQ(valeur(fenetre), "75 %");
  EXPECT_EQ(curseur(fenetre)->value(), 75);
  EXPECT_EQ(curseur(fenetre)->minimum(), 50);
  EXPECT_EQ(curseur(fenetre)->maximum(), 100);
  EXPECT_EQ(fenetre.findChild<QLabel*>("dejaActive"), nullptr);
  EXPECT_EQ(bouton(fenetre, "boutonRetirer"), nullptr);
  noms_accessibles(fenetre);
  EXPECT_EQ(curseur(fenetre)->accessibleName(), "Vitesse maximale du processeur");
}

// The slider starts at the limit in force instead of 75. The language is chosen before the window
// is built, so that its texts are made in English.
TEST_F(FenetreLimite, AvecUneLimiteDe60) {
  limite_de_60();
  definir_langue("en");
  FenetreLimiteCpu fenetre;
  EXPECT_EQ(fenetre.limite_actuelle(), 60);
  EXPECT_EQ(valeur(fenetre), "60 %");
  EXPECT_EQ(fenetre.findChild<QLabel*>("dejaActive")->text(), "A 60% limit is already active.");
  ASSERT_NE(bouton(fenetre, "boutonRetirer"), nullptr);
  EXPECT_EQ(bouton(fenetre, "boutonRetirer")->text(), "Set back to 100%");
  noms_accessibles(fenetre);
  // The slider first, then Cancel, Set back and Apply, each named.
  montrer(fenetre);
  tous_atteints_et_nommes(fenetre);
}

// The record alone is written here; the caps from SetUp still stand at 4000000. The window must
// therefore judge by the processor's actual state and fall back to its usual start of 75.
TEST_F(FenetreLimite, UneLimiteOublieeAuRedemarrageNEstPlusEnVigueur) {
  // Recorded, but the processor runs at full speed again.
  ecrire(enregistrement(), R"({"pourcentage": 60})");
  FenetreLimiteCpu fenetre;
  EXPECT_EQ(fenetre.limite_actuelle(), std::nullopt);
  EXPECT_EQ(valeur(fenetre), "75 %");
}

// The keys take the value from 75 to 74 (one step), 64 (a page of ten), 50 (the minimum), then 51,
// and Return applies without leaving the slider.
TEST_F(FenetreLimite, AppliquerAuClavier) {
  FenetreLimiteCpu fenetre;
  montrer(fenetre);
  ASSERT_EQ(QApplication::focusWidget(), curseur(fenetre)) << "the slider takes the keys first";
  QTest::keyClick(curseur(fenetre), Qt::Key_Left);
  EXPECT_EQ(valeur(fenetre), "74 %");
  QTest::keyClick(curseur(fenetre), Qt::Key_PageDown);
  EXPECT_EQ(valeur(fenetre), "64 %");
  QTest::keyClick(curseur(fenetre), Qt::Key_Home);
  EXPECT_EQ(valeur(fenetre), "50 %") << "never below the floor";
  QTest::keyClick(curseur(fenetre), Qt::Key_Right);
  QTest::keyClick(curseur(fenetre), Qt::Key_Return);
  EXPECT_EQ(fenetre.result(), QDialog::Accepted);
  EXPECT_EQ(fenetre.valeur_choisie(), 51);
  // pkexec receives the helper by its full path and the bare percentage as the single argument.
  // The helper then writes the result: 51 % of 4000000 is 2040000, on both policies.
  EXPECT_EQ(appels(), (Appels{{"pkexec", application() + "/sorvane_limite_cpu", "51"}}));
  EXPECT_EQ(plafond(0), "2040000");
  EXPECT_EQ(plafond(1), "2040000");
  EXPECT_EQ(lire(enregistrement()), R"({"pourcentage": 51})");
}

// Going back to full speed raises the caps to their maximum and deletes the record, rather than
// writing 100 into it. Both routes report 100 as the chosen value.
TEST_F(FenetreLimite, RemettreA100ParLeCurseurOuLeBouton) {
  limite_de_60();
  {
    // The inner scope destroys the first window before the limit is set up again, so that the
    // second one is built with a limit of 60 to read.
    FenetreLimiteCpu fenetre;
    curseur(fenetre)->setValue(100);
    bouton(fenetre, "boutonAppliquer")->click();
    EXPECT_EQ(fenetre.valeur_choisie(), 100);
    EXPECT_EQ(plafond(0), "4000000");
    EXPECT_FALSE(QFile::exists(enregistrement()));
  }
  limite_de_60();
  FenetreLimiteCpu fenetre;
  curseur(fenetre)->setValue(80);  // not what this button applies
  bouton(fenetre, "boutonRetirer")->click();
  EXPECT_EQ(fenetre.result(), QDialog::Accepted);
  EXPECT_EQ(fenetre.valeur_choisie(), 100);
  EXPECT_EQ(plafond(1), "4000000");
  EXPECT_FALSE(QFile::exists(enregistrement()));
}

// The slider has moved to 90 when Escape is pressed, so this shows that moving it applies nothing
// by itself: no pkexec call, the same cap and record, and no message box either.
TEST_F(FenetreLimite, AnnulerNeChangeRien) {
  limite_de_60();
  FenetreLimiteCpu fenetre;
  montrer(fenetre);
  curseur(fenetre)->setValue(90);
  QTest::keyClick(curseur(fenetre), Qt::Key_Escape);
  EXPECT_EQ(fenetre.result(), QDialog::Rejected);
  EXPECT_EQ(fenetre.valeur_choisie(), std::nullopt);
  EXPECT_EQ(appels(), Appels{});
  EXPECT_EQ(plafond(0), "2400000");
  EXPECT_EQ(lire(enregistrement()), R"({"pourcentage": 60})");
  EXPECT_TRUE(boites().empty());
}

TEST_F(FenetreLimite, UnRefusEstDitEtRienNEstChoisi) {
  QFile::remove(commandes() + "/pkexec");
  // pkexec exits with 126 when the person dismisses the password dialog. This fake does the same
  // without running the helper, so the caps cannot change.
  pkexec("echo 'Error executing command as another user: Request dismissed' >&2; exit 126");
  FenetreLimiteCpu fenetre;
  bouton(fenetre, "boutonAppliquer")->click();
  const auto vues = boites();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].titre, "Vitesse inchangée");
  EXPECT_EQ(vues[0].message, "L'autorisation n'a pas été donnée : la vitesse du processeur n'a pas changé.");
  // A QDialog's result is Rejected until it is accepted, so this checks that the refusal did not
  // close the window as a success. The empty choice is what tells the caller that nothing was
  // applied.
  EXPECT_EQ(fenetre.result(), QDialog::Rejected);
  EXPECT_EQ(fenetre.valeur_choisie(), std::nullopt);
  EXPECT_EQ(plafond(0), "4000000");
}

TEST_F(FenetreLimite, CentSansLimiteEnPlaceNeDemandeRien) {
  // Nothing recorded, every policy at its maximum: nothing to give back, and
  // no password asked for it.
  struct Cas {
    const char* langue;
    const char* titre;
    const char* message;
  };
  const Cas cas[] = {
      {"fr", "Vitesse inchangée",
       "Aucune limite n'est en place : le processeur tourne déjà à sa vitesse maximale. Rien n'a été changé et aucun "
       "mot de passe n'a été demandé."},
      {"en", "Speed unchanged",
       "No limit is in place: the processor already runs at its top speed. Nothing was changed and no password was "
       "asked for."},
  };
  // A new window is built after each change of language. Finding exactly one box in the second
  // pass too relies on boites() handing over what was shown since it was last read.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.langue);
    definir_langue(c.langue);
    FenetreLimiteCpu fenetre;
    curseur(fenetre)->setValue(100);
    bouton(fenetre, "boutonAppliquer")->click();
    const auto vues = boites();
    ASSERT_EQ(vues.size(), 1u);
    EXPECT_EQ(vues[0].titre, c.titre);
    EXPECT_EQ(vues[0].message, c.message);
    EXPECT_EQ(appels(), Appels{});
    EXPECT_EQ(fenetre.result(), QDialog::Rejected);
    EXPECT_EQ(fenetre.valeur_choisie(), std::nullopt);
    EXPECT_EQ(plafond(0), "4000000");
  }
}

// The way to apply a limit is looked for before pkexec is called: with neither the helper nor
// cpupower there is nothing to authorise, so a box explains it and the call log stays empty.
TEST_F(FenetreLimite, SansAideInstalleeNiCpupowerCestDit) {
  QFile::remove(application() + "/sorvane_limite_cpu");
  FenetreLimiteCpu fenetre;
  bouton(fenetre, "boutonAppliquer")->click();
  const auto vues = boites();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].titre, "Vitesse inchangée");
  EXPECT_EQ(vues[0].message,
            "Limiter la vitesse du processeur demande Sorvane installé depuis son paquet, ou l'outil cpupower du "
            "système : rien n'a été changé.");
  EXPECT_EQ(appels(), Appels{}) << "no password asked for nothing";
  EXPECT_EQ(fenetre.valeur_choisie(), std::nullopt);
}

// The card's button

class BoutonLimite : public FenetreLimite {
 protected:
  // Clicks the card's button and runs `dans_la_fenetre` inside the window.
  void cliquer_avec(QPushButton* bouton, std::function<void(FenetreLimiteCpu&)> dans_la_fenetre) {
    // The answer is armed before the click because the click runs the window's modal loop and
    // returns once the window has closed. The callback must therefore close the window, here
    // through one of its buttons.
    repondre_au_prochain_modal([dans_la_fenetre](QWidget* modal) {
      auto* fenetre = qobject_cast<FenetreLimiteCpu*>(modal);
      ASSERT_TRUE(fenetre);
      dans_la_fenetre(*fenetre);
    });
    bouton->click();
  }
};

// One button goes through a cancel, a refusal and a success in turn. The first two must leave it
// as it was, or the next step could not click it again.
TEST_F(BoutonLimite, SelonCeQuiAEteApplique) {
  CarteConstat carte(constat("R4-bridage-thermique", "ASSISTEE"));
  QPushButton* b = bouton_de(carte);
  const QString libelle = b->text();

  cliquer_avec(b, [](FenetreLimiteCpu& f) { bouton(f, "boutonAnnuler")->click(); });
  EXPECT_EQ(b->text(), libelle);
  EXPECT_TRUE(b->isEnabled());

  QFile::remove(commandes() + "/pkexec");
  pkexec("exit 126");
  cliquer_avec(b, [](FenetreLimiteCpu& f) { bouton(f, "boutonAppliquer")->click(); });
  EXPECT_EQ(boites().size(), 1u);
  EXPECT_EQ(b->text(), libelle) << "a refusal leaves the button as it was";
  EXPECT_TRUE(b->isEnabled());

  QFile::remove(commandes() + "/pkexec");
  pkexec();
  cliquer_avec(b, [](FenetreLimiteCpu& f) {
    curseur(f)->setValue(60);
    bouton(f, "boutonAppliquer")->click();
  });
  // The mark carries the value read back from the window, 60, and the button is disabled so that
  // the same finding is not handled twice.
  EXPECT_EQ(b->text(), "✓  Réduit à 60 %");
  EXPECT_FALSE(b->isEnabled());
}

// Asking for 100 with no limit in place shows one box and ends without a chosen value, which the
// card must treat like a cancel and not as a return to 100 %.
TEST_F(BoutonLimite, RienARetirerLaisseLeBouton) {
  CarteConstat carte(constat("R4-bridage-thermique", "ASSISTEE"));
  const QString libelle = bouton_de(carte)->text();
  cliquer_avec(bouton_de(carte), [](FenetreLimiteCpu& f) {
    curseur(f)->setValue(100);
    bouton(f, "boutonAppliquer")->click();
  });
  EXPECT_EQ(boites().size(), 1u);
  EXPECT_EQ(appels(), Appels{});
  EXPECT_EQ(bouton_de(carte)->text(), libelle) << "nothing was done";
  EXPECT_TRUE(bouton_de(carte)->isEnabled());
}

// Both buttons lead to the same mark. The slider has to be at 100 for the apply button; the remove
// button ignores it.
TEST_F(BoutonLimite, RemisA100) {
  limite_de_60();
  for (const char* nom : {"boutonRetirer", "boutonAppliquer"}) {
    SCOPED_TRACE(nom);
    CarteConstat carte(constat("R4-bridage-thermique", "ASSISTEE"));
    cliquer_avec(bouton_de(carte), [nom](FenetreLimiteCpu& f) {
      curseur(f)->setValue(100);
      bouton(f, nom)->click();
    });
    EXPECT_EQ(bouton_de(carte)->text(), "✓  Remis à 100 %");
    // The pass has just removed the limit. It is put back for the next one, since the remove
    // button exists only while a limit is in force.
    limite_de_60();
  }
}

TEST_F(BoutonLimite, SansCpufreqDitEtNOuvrePas) {
  // Taking away the whole tree leaves no policy to limit. The card then answers with a box instead
  // of opening a window whose slider would have nothing to act on.
  QDir(systeme() + "/sys").removeRecursively();
  CarteConstat carte(constat("R4-bridage-thermique", "ASSISTEE"));
  const QString libelle = bouton_de(carte)->text();
  bouton_de(carte)->click();  // no window: no modal answer needed
  const auto vues = boites();
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].titre, "Vitesse inchangée");
  EXPECT_EQ(vues[0].message,
            "Cet ordinateur ne permet pas de limiter la vitesse de son processeur : rien n'a été changé.");
  EXPECT_EQ(bouton_de(carte)->text(), libelle);
  EXPECT_TRUE(bouton_de(carte)->isEnabled());
  EXPECT_EQ(appels(), Appels{});
}

}  // namespace
}  // namespace sorvane

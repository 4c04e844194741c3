// The monitoring card against a system of the test: its two states, the
// switch both ways, a failed activation with and without detail, the language,
// the keyboard, and in the main window the closing notice and a first window
// that never waits for the service manager.

#include "bridge/travaux.h"
#include "environnement_interface.h"
#include "interface/carte_surveillance.h"
#include "interface/fenetre_principale.h"
#include "interface/theme.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

namespace sorvane {
namespace {

// What the card takes for the system: a switch it turns, or refuses to, and a
// question that can be held back.
struct FauxSysteme {
  std::atomic<bool> active{false};
  std::atomic<bool> activation_reussie{true};
  std::atomic<bool> desactivation_reussie{true};
  std::atomic<bool> retenir{false};
  std::atomic<int> questions{0};
  std::atomic<int> activations{0};
  std::atomic<int> desactivations{0};
  std::atomic<int> enregistre{-1};  // what the disk records: -1 nothing, 0 off, 1 on
  std::atomic<bool> veilleur{true};  // the watcher program in its place
  QString detail;  // set before the card asks
};

// Every modal box that opens while it lives: its title and text, then closed.
class Boites {
 public:
  Boites() {
    minuterie_.setInterval(10);
    QObject::connect(&minuterie_, &QTimer::timeout, [this] {
      auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!boite) return;
      vues.push_back({boite->windowTitle(), boite->text()});
      boite->accept();
    });
    minuterie_.start();
  }

  std::vector<std::pair<QString, QString>> vues;

 private:
  QTimer minuterie_;
};

class CarteSurveillanceEssai : public EnvironnementUi {
 protected:
  void SetUp() override {
    EnvironnementUi::SetUp();
    FauxSysteme* s = &systeme_;
    CarteSurveillance::definir_operations(
        {[s] {
           ++s->questions;
           while (s->retenir) QThread::msleep(5);
           return s->active.load();
         },
         [s] {
           ++s->activations;
           if (s->activation_reussie) s->active = true;
           return s->activation_reussie.load();
         },
         [s] {
           ++s->desactivations;
           if (s->desactivation_reussie) s->active = false;
           return !s->active;
         },
         [s] { return s->detail; },
         [s] { return s->enregistre < 0 ? std::nullopt : std::optional<bool>(s->enregistre == 1); },
         [s] { return s->veilleur.load(); }});
  }

  void TearDown() override {
    systeme_.retenir = false;
    arreter_travaux(std::chrono::seconds(10));
    EnvironnementUi::TearDown();
  }

  static bool repondue(const CarteSurveillance& carte) {
    return QTest::qWaitFor([&] { return !carte.occupee(); }, 10000);
  }

  // A card shown once the system has answered.
  std::unique_ptr<CarteSurveillance> carte() {
    auto c = std::make_unique<CarteSurveillance>();
    c->show();
    EXPECT_TRUE(repondue(*c));
    return c;
  }

  static void attendu(const CarteSurveillance& c, bool active) {
    EXPECT_EQ(c.active(), active);
    EXPECT_EQ(c.titre()->text(), t("surveillance.titre"));
    EXPECT_EQ(c.detail()->text(), active ? t("surveillance.active") : t("surveillance.disponible"));
    EXPECT_EQ(c.bouton()->text(), active ? t("surveillance.bouton_desactiver") : t("surveillance.bouton_activer"));
    EXPECT_EQ(c.bouton()->styleSheet(), active ? theme::bouton_discret() + theme::focus_bouton_discret()
                                               : theme::bouton_action() + theme::focus_bouton_action());
    EXPECT_TRUE(c.bouton()->isEnabled());
    EXPECT_EQ(c.bouton()->accessibleName(), c.bouton()->text());
    EXPECT_EQ(c.accessibleName(), c.titre()->text());
  }

  FauxSysteme systeme_;
};

TEST_F(CarteSurveillanceEssai, SOuvreDansLEtatDuSysteme) {
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active);
    systeme_.active = active;
    CarteSurveillance c;
    // Nothing to press before the system has answered.
    EXPECT_EQ(c.active(), std::nullopt);
    EXPECT_FALSE(c.bouton()->isEnabled());
    EXPECT_EQ(c.objectName(), "carteSurveillance");
    ASSERT_TRUE(repondue(c));
    attendu(c, active);
  }
}

// With monitoring on, the very first frame shows it on, from what the disk
// records, while the system is still being asked; its answer confirms it, or
// corrects a record gone stale.
TEST_F(CarteSurveillanceEssai, LaPremiereImageMontreLEtatEnregistre) {
  for (const bool systeme_actif : {true, false}) {
    SCOPED_TRACE(systeme_actif ? "confirmé" : "corrigé");
    systeme_.active = systeme_actif;
    systeme_.enregistre = 1;
    systeme_.retenir = true;
    CarteSurveillance c;
    c.show();
    const QImage premiere = c.grab().toImage();
    EXPECT_TRUE(c.occupee());
    attendu(c, true);
    // The discreet button, not the accent's action button, is what is drawn.
    const QColor fond_bouton = premiere.pixelColor(c.bouton()->geometry().center());
    EXPECT_NE(fond_bouton, QColor(theme::ACCENT_BOUTON));
    systeme_.retenir = false;
    ASSERT_TRUE(repondue(c));
    attendu(c, systeme_actif);
  }
}

// A toggle asks the system what it is now and acts on that, not on what the
// card shows: here a record that says off while the timer runs.
TEST_F(CarteSurveillanceEssai, UnBasculementRedemandeAuSysteme) {
  systeme_.active = true;
  systeme_.enregistre = 0;
  systeme_.retenir = true;
  CarteSurveillance c;
  attendu(c, false);
  c.bouton()->click();
  EXPECT_FALSE(c.bouton()->isEnabled());
  systeme_.retenir = false;
  ASSERT_TRUE(repondue(c));
  EXPECT_EQ(systeme_.activations, 0);
  EXPECT_EQ(systeme_.desactivations, 1);
  attendu(c, false);
}

TEST_F(CarteSurveillanceEssai, ActiverPuisDesactiver) {
  auto c = carte();
  c->bouton()->click();
  EXPECT_FALSE(c->bouton()->isEnabled());
  ASSERT_TRUE(repondue(*c));
  EXPECT_EQ(systeme_.activations, 1);
  attendu(*c, true);

  c->bouton()->click();
  ASSERT_TRUE(repondue(*c));
  EXPECT_EQ(systeme_.desactivations, 1);
  attendu(*c, false);
}

TEST_F(CarteSurveillanceEssai, UnArretRefuseLaisseLaCarteActiveSansMessage) {
  systeme_.active = true;
  systeme_.desactivation_reussie = false;
  auto c = carte();
  Boites boites;
  c->bouton()->click();
  ASSERT_TRUE(repondue(*c));
  QTest::qWait(100);
  EXPECT_TRUE(boites.vues.empty());
  attendu(*c, true);
}

TEST_F(CarteSurveillanceEssai, UnEchecDActivationDitSaCauseEtSonDetailSIlYEnAUn) {
  // The watcher's file is named missing only when it is: a scheduler that
  // refused gets the other text, with its own words when it gave some.
  const struct {
    bool veilleur;
    const char* detail;
    QString message;
  } cas[] = {
      {true, "", t("surveillance.echec_message")},
      {true, "ERREUR : Accès refusé.", t("surveillance.echec_message") + QString::fromUtf8("\n\nERREUR : Accès refusé.")},
      {false, "", t("surveillance.indisponible_message")},
      {false, "Script veilleur introuvable : C:\\Sorvane\\Surveillance.ps1",
       t("surveillance.indisponible_message") + "\n\nScript veilleur introuvable : C:\\Sorvane\\Surveillance.ps1"},
  };
  systeme_.activation_reussie = false;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.detail);
    systeme_.veilleur = c.veilleur;
    systeme_.detail = QString::fromUtf8(c.detail);
    auto carte_ = carte();
    Boites boites;
    carte_->bouton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boites.vues.empty(); }, 10000));
    EXPECT_EQ(boites.vues.size(), 1u);
    EXPECT_EQ(boites.vues[0].first, t("surveillance.indisponible_titre"));
    EXPECT_EQ(boites.vues[0].second, c.message);
    ASSERT_TRUE(repondue(*carte_));
    attendu(*carte_, false);
  }
  EXPECT_NE(t("surveillance.echec_message"), t("surveillance.indisponible_message"));
  // On Linux the texts name neither Windows nor its script.
  for (const char* cle : {"surveillance.indisponible_message", "surveillance.echec_message"}) {
    EXPECT_FALSE(t(cle).contains("Surveillance.ps1")) << cle;
    EXPECT_FALSE(t(cle).contains("Windows")) << cle;
  }
  EXPECT_TRUE(t("surveillance.indisponible_message").contains("Surveillance-Linux"));
  EXPECT_TRUE(t("surveillance.echec_message").contains("systemd"));
}

TEST_F(CarteSurveillanceEssai, LeChangementDeLangueRetraduitEtRedemande) {
  systeme_.active = true;
  auto c = carte();
  const int questions = systeme_.questions;
  definir_langue("en");
  c->retraduire();
  // The known state, at once in the new language.
  EXPECT_EQ(c->titre()->text(), "Continuous monitoring");
  EXPECT_EQ(c->detail()->text(), QString::fromUtf8("Active — you'll be notified if a problem comes up."));
  EXPECT_EQ(c->bouton()->text(), "Turn off");
  ASSERT_TRUE(repondue(*c));
  EXPECT_EQ(systeme_.questions, questions + 1);
  attendu(*c, true);
}

TEST_F(CarteSurveillanceEssai, AuClavierLeFocusRevientAuBouton) {
  auto c = carte();
  c->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(c.get()));
  c->bouton()->setFocus();
  ASSERT_TRUE(c->bouton()->hasFocus());
  QTest::keyClick(c->bouton(), Qt::Key_Space);
  ASSERT_TRUE(repondue(*c));
  EXPECT_EQ(systeme_.activations, 1);
  EXPECT_EQ(c->active(), true);
  EXPECT_TRUE(c->bouton()->hasFocus());
}

TEST_F(CarteSurveillanceEssai, LaPremiereFenetreNAttendPasLeGestionnaireDeServices) {
  systeme_.active = true;
  systeme_.retenir = true;
  FenetrePrincipale f;
  f.show();
  // The window is up and usable while the question waits.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.bouton()->isEnabled());
  EXPECT_TRUE(f.carte_surveillance()->occupee());
  EXPECT_FALSE(f.carte_surveillance()->bouton()->isEnabled());
  systeme_.retenir = false;
  ASSERT_TRUE(repondue(*f.carte_surveillance()));
  attendu(*f.carte_surveillance(), true);
  // Its texts given while the question waited asked nothing more: each
  // question is one more systemctl run beside the first frame.
  EXPECT_EQ(systeme_.questions, 1);
}

TEST_F(CarteSurveillanceEssai, LAvisDeFermetureSeulementQuandLaSurveillanceResteActive) {
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active);
    systeme_.active = active;
    FenetrePrincipale f;
    f.show();
    ASSERT_TRUE(repondue(*f.carte_surveillance()));
    Boites boites;
    f.close();
    if (active) {
      ASSERT_EQ(boites.vues.size(), 1u);
      EXPECT_EQ(boites.vues[0].first, t("surveillance.fermeture_titre"));
      EXPECT_EQ(boites.vues[0].second, t("surveillance.fermeture_message"));
    } else {
      EXPECT_TRUE(boites.vues.empty());
    }
    EXPECT_FALSE(f.isVisible());
  }
  // On Linux the notice speaks of the desktop's notifications.
  for (const char* langue : {"fr", "en"}) {
    definir_langue(langue);
    EXPECT_FALSE(t("surveillance.fermeture_message").contains("Windows")) << langue;
  }
}

}  // namespace
}  // namespace sorvane

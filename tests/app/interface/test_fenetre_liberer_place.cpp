// The free-space window drawn off screen, its slow work replaced by
// operations the test lets through one at a time; then the full-disk card's
// fix button, which opens it on a home of the test's own.

#include "bridge/travaux.h"
#include "cleaning/nettoyage_detail.h"
#include "environnement_interface.h"
#include "interface/fenetre_confirmation_suppression.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/fenetre_vider_corbeille.h"
#include "interface/ligne_element.h"
#include "interface/theme.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvane {
namespace {

constexpr qint64 MIO = 1024 * 1024;
constexpr qint64 GIO = 1024 * MIO;

// Holds a fake operation on its worker until the test lets it through.
struct Porte {
  void ouvrir() {
    const std::lock_guard<std::mutex> verrou(mutex);
    ouverte = true;
    condition.notify_all();
  }
  void attendre() {
    std::unique_lock<std::mutex> verrou(mutex);
    condition.wait_for(verrou, std::chrono::seconds(30), [this] { return ouverte; });
  }

  std::mutex mutex;
  std::condition_variable condition;
  bool ouverte = false;
};

// What the window's four operations answer, each behind its gate, and the
// items the window asked to move.
struct Operations {
  std::shared_ptr<Porte> estimation = std::make_shared<Porte>();
  std::shared_ptr<Porte> analyse = std::make_shared<Porte>();
  std::shared_ptr<Porte> nettoyage = std::make_shared<Porte>();
  std::shared_ptr<Porte> envoi = std::make_shared<Porte>();
  // The estimates answered one after the other, the last one again.
  std::vector<EstimationNettoyage> estimations{{350 * MIO, 3, 0, 0, {}}};
  std::vector<ElementVolumineux> elements;
  ResultatNettoyage resultat_nettoyage{3, 350 * MIO, 0};
  ResultatNettoyage resultat_envoi;
  std::shared_ptr<std::vector<std::vector<ElementVolumineux>>> envois =
      std::make_shared<std::vector<std::vector<ElementVolumineux>>>();
  // What each clean was asked to empty.
  std::shared_ptr<std::vector<EstimationNettoyage>> confirmees = std::make_shared<std::vector<EstimationNettoyage>>();
  std::shared_ptr<std::atomic<int>> estimations_demandees = std::make_shared<std::atomic<int>>(0);

  OperationsNettoyage pour_la_fenetre() const {
    OperationsNettoyage o;
    o.estimer = [porte = estimation, liste = estimations, demandees = estimations_demandees] {
      // Each estimate answers for the moment it was asked, whenever it ends.
      const int rang = (*demandees)++;
      porte->attendre();
      return liste.at(std::min<std::size_t>(static_cast<std::size_t>(rang), liste.size() - 1));
    };
    o.analyser = [porte = analyse, liste = elements](int) {
      porte->attendre();
      return liste;
    };
    o.nettoyer = [porte = nettoyage, resultat = resultat_nettoyage, confirmees = confirmees](const EstimationNettoyage& e) {
      confirmees->push_back(e);
      porte->attendre();
      return resultat;
    };
    o.envoyer = [porte = envoi, resultat = resultat_envoi, envois = envois](const std::vector<ElementVolumineux>& e) {
      envois->push_back(e);
      porte->attendre();
      return resultat;
    };
    return o;
  }

  void tout_ouvrir() const {
    for (const auto& porte : {estimation, analyse, nettoyage, envoi}) porte->ouvrir();
  }
};

bool attendre(const std::function<bool()>& condition, int millisecondes = 10000) {
  const QDeadlineTimer limite(millisecondes);
  while (!condition()) {
    if (limite.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

QString texte_de(const QWidget& fenetre, const char* nom) {
  const auto* label = fenetre.findChild<QLabel*>(nom);
  return label ? label->text() : QStringLiteral("<absent %1>").arg(nom);
}

QPushButton* bouton(const QWidget& fenetre, const char* nom) { return fenetre.findChild<QPushButton*>(nom); }

class FenetreLibererPlaceTest : public EnvironnementUi {
 protected:
  void SetUp() override {
    EnvironnementUi::SetUp();
    repondre_aux_boites_carte([this](const BoiteCarte& boite) {
      boites_.push_back(boite);
      return false;
    });
    const QString h = home();
    ops_.elements = {
        {h + "/Videos/Vacances 2019", 6 * GIO, true},
        {h + "/Downloads/ubuntu.iso", 4'700'000'000, false},
        {h + "/Pictures/Photos mariage", 2 * GIO, true},
    };
    ops_.resultat_envoi = {2, 6 * GIO + 4'700'000'000, 0};
  }

  void TearDown() override {
    // No worker of a test outlives it.
    ops_.tout_ouvrir();
    EXPECT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
    repondre_aux_boites_carte({});
    EnvironnementUi::TearDown();
  }

  // Both first results delivered.
  void remplir(FenetreLibererPlace& fenetre) {
    ops_.estimation->ouvrir();
    ops_.analyse->ouvrir();
    ASSERT_TRUE(attendre([&] { return fenetre.lignes().size() == ops_.elements.size(); }));
    ASSERT_TRUE(attendre([&] { return bouton(fenetre, "boutonNettoyer")->isEnabled(); }));
    // Rows added to a shown window show on the next turn of the event loop;
    // until then the keyboard passes them by.
    ASSERT_TRUE(attendre([&] {
      return !fenetre.isVisible() || std::all_of(fenetre.lignes().begin(), fenetre.lignes().end(),
                                                 [](const LigneElement* l) { return l->isVisible(); });
    }));
  }

  void cocher(FenetreLibererPlace& fenetre, std::initializer_list<int> rangs) {
    for (int rang : rangs) fenetre.lignes().at(static_cast<std::size_t>(rang))->case_a_cocher()->click();
  }

  Operations ops_;
  std::vector<BoiteCarte> boites_;
};

const QString ESTIMATION_350 = QStringLiteral(
    "Fichiers temporaires : 350 Mo (3 élément(s)) à libérer, sans toucher à vos documents ou photos.\nCorbeille : "
    "vide.");
const QString TROIS_TROUVES = QStringLiteral(
    "3 éléments trouvés, représentant 12.4 Go au total. Cochez ce que vous voulez supprimer.");

// The estimate and the list come in either order; until they do, the window
// says it is looking, and nothing can be done.
TEST_F(FenetreLibererPlaceTest, LEstimationEtLaListeArriventDansUnOrdreOuLAutre) {
  for (const bool estimation_d_abord : {true, false}) {
    SCOPED_TRACE(estimation_d_abord ? "estimation d'abord" : "liste d'abord");
    Operations ops = ops_;
    ops.estimation = std::make_shared<Porte>();
    ops.analyse = std::make_shared<Porte>();
    FenetreLibererPlace fenetre(nullptr, ops.pour_la_fenetre());
    EXPECT_EQ(texte_de(fenetre, "estimation"), "Calcul de ce qui peut être libéré…");
    EXPECT_EQ(texte_de(fenetre, "sousTitre"), "Recherche des plus gros dossiers et fichiers en cours…");
    EXPECT_FALSE(bouton(fenetre, "boutonNettoyer")->isEnabled());
    EXPECT_FALSE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
    EXPECT_TRUE(fenetre.lignes().empty());

    const auto premiere = estimation_d_abord ? ops.estimation : ops.analyse;
    const auto seconde = estimation_d_abord ? ops.analyse : ops.estimation;
    premiere->ouvrir();
    if (estimation_d_abord) {
      ASSERT_TRUE(attendre([&] { return texte_de(fenetre, "estimation") == ESTIMATION_350; }));
      EXPECT_TRUE(fenetre.lignes().empty());
    } else {
      ASSERT_TRUE(attendre([&] { return fenetre.lignes().size() == 3; }));
      EXPECT_EQ(texte_de(fenetre, "estimation"), "Calcul de ce qui peut être libéré…");
    }
    seconde->ouvrir();
    ASSERT_TRUE(attendre([&] { return fenetre.lignes().size() == 3 && bouton(fenetre, "boutonNettoyer")->isEnabled(); }));

    EXPECT_EQ(texte_de(fenetre, "estimation"), ESTIMATION_350);
    EXPECT_EQ(texte_de(fenetre, "sousTitre"), TROIS_TROUVES);
    // Nothing ticked in advance, not even the largest item.
    for (const LigneElement* ligne : fenetre.lignes()) EXPECT_FALSE(ligne->coche()) << ligne->element().chemin.toStdString();
    EXPECT_EQ(fenetre.lignes().front()->element(), ops.elements.front());
    EXPECT_EQ(texte_de(fenetre, "selection"), "Rien de sélectionné");
    EXPECT_FALSE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
    ops.tout_ouvrir();
  }
}

TEST_F(FenetreLibererPlaceTest, RienANettoyerEtAucunGrosElement) {
  ops_.estimations = {EstimationNettoyage{}};
  ops_.elements.clear();
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  ops_.estimation->ouvrir();
  ops_.analyse->ouvrir();
  ASSERT_TRUE(attendre([&] { return travaux_en_cours() == 0; }));
  QTest::qWait(20);
  EXPECT_EQ(texte_de(fenetre, "estimation"), "Rien à nettoyer de ce côté pour le moment.");
  EXPECT_EQ(texte_de(fenetre, "sousTitre"), "Aucun gros élément trouvé dans vos dossiers habituels.");
  EXPECT_FALSE(bouton(fenetre, "boutonNettoyer")->isEnabled());
  EXPECT_FALSE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
}

TEST_F(FenetreLibererPlaceTest, LaLigneDeSelectionSuitLesCases) {
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  fenetre.show();
  remplir(fenetre);
  cocher(fenetre, {0, 2});
  EXPECT_EQ(texte_de(fenetre, "selection"), "2 élément(s) sélectionné(s) — 8.0 Go à envoyer à la Corbeille");
  EXPECT_TRUE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
  cocher(fenetre, {0, 2});
  EXPECT_EQ(texte_de(fenetre, "selection"), "Rien de sélectionné");
  EXPECT_FALSE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
  // A click on the row's name ticks it as well.
  QLabel* nom = fenetre.lignes().at(1)->findChild<QLabel*>("nom");
  QTest::mouseClick(nom, Qt::LeftButton);
  EXPECT_TRUE(fenetre.lignes().at(1)->coche());
  EXPECT_EQ(texte_de(fenetre, "selection"), "1 élément(s) sélectionné(s) — 4.4 Go à envoyer à la Corbeille");
}

QStringList noms_recapitules(const QDialog& confirmation) {
  QStringList noms;
  for (const QLabel* nom : confirmation.findChildren<QLabel*>("nom")) noms << nom->text();
  return noms;
}

// Every chosen item by name, the ones that look personal in orange with a
// warning sign, and the count of those in the orange box.
TEST_F(FenetreLibererPlaceTest, LaConfirmationNommeChaqueElementEtAvertitDesDonneesPersonnelles) {
  {
    FenetreConfirmationSuppression confirmation(ops_.elements);
    EXPECT_EQ(confirmation.windowTitle(), "Vérifiez avant de continuer");
    EXPECT_EQ(texte_de(confirmation, "question"), "Envoyer 3 élément(s) à la Corbeille ?");
    EXPECT_EQ(texte_de(confirmation, "detail"),
              "Voici exactement ce qui sera envoyé à la Corbeille (12.4 Go). Cette place ne revient qu'une fois la "
              "Corbeille vidée :");
    EXPECT_EQ(noms_recapitules(confirmation),
              (QStringList{"📁  Vacances 2019", "📄  ubuntu.iso", "📁  Photos mariage  ⚠️"}));
    const QList<QLabel*> noms = confirmation.findChildren<QLabel*>("nom");
    EXPECT_TRUE(noms.at(2)->styleSheet().contains(theme::ORANGE));
    EXPECT_FALSE(noms.at(0)->styleSheet().contains(theme::ORANGE));
    EXPECT_EQ(texte_de(confirmation, "avertissementSensibles"),
              "⚠️  1 élément(s) ci-dessus pourraient contenir des photos, vidéos ou documents personnels. Vérifiez "
              "bien les noms avant de continuer.");
    EXPECT_EQ(texte_de(confirmation, "rappel"),
              "Rien n'est supprimé définitivement : tout part dans la Corbeille, vous pouvez annuler en cas d'erreur.");
  }
  {
    FenetreConfirmationSuppression confirmation({ops_.elements.at(1)});
    EXPECT_EQ(texte_de(confirmation, "question"), "Envoyer 1 élément(s) à la Corbeille ?");
    EXPECT_EQ(confirmation.findChild<QLabel*>("avertissementSensibles"), nullptr);
  }
}

// Enter, Escape and Cancel all leave everything where it is.
TEST_F(FenetreLibererPlaceTest, LaConfirmationNAccepteQueSonBoutonDEnvoi) {
  for (const auto& [nom, touche] : {std::pair{"Entrée", Qt::Key_Return}, std::pair{"Échap", Qt::Key_Escape}}) {
    SCOPED_TRACE(nom);
    FenetreConfirmationSuppression confirmation(ops_.elements);
    confirmation.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&confirmation));
    QTest::keyClick(confirmation.focusWidget() ? confirmation.focusWidget() : &confirmation, touche);
    EXPECT_EQ(confirmation.result(), QDialog::Rejected);
    EXPECT_FALSE(confirmation.isVisible());
  }
  FenetreConfirmationSuppression confirmation(ops_.elements);
  confirmation.show();
  bouton(confirmation, "boutonEnvoyer")->click();
  EXPECT_EQ(confirmation.result(), QDialog::Accepted);
}

// Twenty-five items do not fit: the keyboard reaches the list, which says
// what it holds, and scrolls it down to the last one.
TEST_F(FenetreLibererPlaceTest, UneLongueConfirmationSeParcourtAuClavier) {
  std::vector<ElementVolumineux> elements;
  for (int i = 0; i < 25; ++i)
    elements.push_back({home() + QStringLiteral("/Downloads/archive-%1.zip").arg(i), (30 - i) * MIO, false});
  FenetreConfirmationSuppression confirmation(elements);
  confirmation.show();
  confirmation.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&confirmation));
  ASSERT_EQ(QApplication::focusWidget(), bouton(confirmation, "boutonAnnuler"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), bouton(confirmation, "boutonEnvoyer"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto* liste = qobject_cast<QScrollArea*>(QApplication::focusWidget());
  ASSERT_NE(liste, nullptr);
  EXPECT_EQ(liste->accessibleName(), texte_de(confirmation, "detail"));
  QScrollBar* barre = liste->verticalScrollBar();
  ASSERT_TRUE(attendre([barre] { return barre->maximum() > 0; }));
  for (int i = 0; i < 30 && barre->value() < barre->maximum(); ++i) QTest::keyClick(liste, Qt::Key_PageDown);
  EXPECT_EQ(barre->value(), barre->maximum());
  QTest::keyClick(liste, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), bouton(confirmation, "boutonAnnuler"));
}

TEST_F(FenetreLibererPlaceTest, AnnulerLaConfirmationNeDeplaceRienEtGardeLaSelection) {
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  fenetre.show();
  remplir(fenetre);
  cocher(fenetre, {0, 1});
  repondre_au_prochain_modal([](QWidget* modal) { bouton(*modal, "boutonAnnuler")->click(); });
  bouton(fenetre, "boutonEnvoyer")->click();

  EXPECT_TRUE(ops_.envois->empty());
  EXPECT_TRUE(fenetre.isVisible());
  EXPECT_TRUE(fenetre.lignes().at(0)->coche());
  EXPECT_TRUE(fenetre.lignes().at(1)->coche());
  EXPECT_TRUE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
  EXPECT_EQ(travaux_en_cours(), 0u);
}

struct CasEnvoi {
  const char* nom;
  ResultatNettoyage resultat;
  const char* message;
  int fin;
};

const char* const PLACE_PAS_ENCORE =
    "\nLe disque n'a encore rien gagné : cette place revient quand la Corbeille est vidée. « Nettoyer maintenant » "
    "vous le propose, en vous montrant d'abord tout ce qu'elle contient.";
const char* const RAPPEL =
    "\n\nUn regret ? Ouvrez la Corbeille dans votre gestionnaire de fichiers : vous pouvez restaurer n'importe quel "
    "élément d'un clic droit.";

// The chosen items go in list order, on a worker; the window then says what
// went to the trash, that none of it is freed until the trash is emptied, and
// what could not go. It stays open, the trash's contents and the list worked
// out again, and ends accepted only when something did go.
TEST_F(FenetreLibererPlaceTest, LEnvoiSeFaitAPartDitQueRienNEstEncoreLibereEtResteOuverte) {
  const CasEnvoi cas[] = {
      {"un échec sur trois", {2, 0, 1, 0, 0, 0, 8 * GIO},
       "2 élément(s) envoyé(s) à la Corbeille (8.0 Go).", QDialog::Accepted},
      {"tout a échoué", {0, 0, 3}, "0 élément(s) envoyé(s) à la Corbeille (0 o).", QDialog::Rejected},
      // A disk mounted in a chosen folder since the scan: the folder stays,
      // said plainly, and is no failure.
      {"un élément devenu un point de montage", {2, 0, 0, 1, 0, 0, 8 * GIO},
       "2 élément(s) envoyé(s) à la Corbeille (8.0 Go).", QDialog::Accepted},
  };
  for (const CasEnvoi& c : cas) {
    SCOPED_TRACE(c.nom);
    Operations ops = ops_;
    ops.envoi = std::make_shared<Porte>();
    ops.envois = std::make_shared<std::vector<std::vector<ElementVolumineux>>>();
    ops.estimations_demandees = std::make_shared<std::atomic<int>>(0);
    ops.resultat_envoi = c.resultat;
    // After the move the trash holds the folder just sent.
    ElementCorbeille vacances{home() + "/.local/share/Trash", "Vacances 2019", home() + "/Videos/Vacances 2019",
                              6 * GIO, true, 1, 2};
    ops.estimations = {{350 * MIO, 3, 0, 0, {}}, {350 * MIO, 3, 6 * GIO, 1, {vacances}}};
    boites_.clear();
    FenetreLibererPlace fenetre(nullptr, ops.pour_la_fenetre());
    QSignalSpy fin(&fenetre, &QDialog::finished);
    fenetre.show();
    remplir(fenetre);
    cocher(fenetre, {2, 0, 1});
    repondre_au_prochain_modal([](QWidget* modal) { bouton(*modal, "boutonEnvoyer")->click(); });
    bouton(fenetre, "boutonEnvoyer")->click();

    // On its way: the window lives, and nothing else can start.
    ASSERT_TRUE(attendre([&] { return ops.envois->size() == 1; }));
    EXPECT_EQ(bouton(fenetre, "boutonEnvoyer")->text(), "Envoi à la Corbeille…");
    EXPECT_FALSE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
    EXPECT_FALSE(bouton(fenetre, "boutonNettoyer")->isEnabled());
    for (const LigneElement* ligne : fenetre.lignes()) EXPECT_FALSE(ligne->case_a_cocher()->isEnabled());
    EXPECT_TRUE(fin.isEmpty());

    ops.envoi->ouvrir();
    ASSERT_TRUE(attendre([&] { return !boites_.empty(); }));
    EXPECT_EQ(ops.envois->front(), ops.elements);
    ASSERT_EQ(boites_.size(), 1u);
    EXPECT_EQ(boites_[0].titre, "Terminé");
    QString attendu = QString::fromUtf8(c.message);
    if (c.resultat.fichiers_supprimes > 0) attendu += QString::fromUtf8(PLACE_PAS_ENCORE);
    if (c.resultat.erreurs > 0)
      attendu += QStringLiteral("\n%1 élément(s) n'ont pas pu être supprimés.").arg(c.resultat.erreurs);
    if (c.resultat.sur_autre_systeme > 0)
      attendu += QStringLiteral("\n1 élément(s) laissé(s) en place : ils se trouvent sur un autre disque ou partage, "
                                "branché à cet endroit.");
    EXPECT_EQ(boites_[0].message, attendu + QString::fromUtf8(RAPPEL));

    // Still open: the estimate is worked out again and shows the trash that
    // now holds the folder; the clean, enabled again, is the way to empty it.
    EXPECT_TRUE(fin.isEmpty());
    EXPECT_TRUE(fenetre.isVisible());
    ASSERT_TRUE(attendre([&] { return bouton(fenetre, "boutonNettoyer")->isEnabled(); }));
    EXPECT_EQ(*ops.estimations_demandees, 2);
    EXPECT_EQ(texte_de(fenetre, "estimation"),
              "Fichiers temporaires : 350 Mo (3 élément(s)) à libérer.\nCorbeille : 6.0 Go (1 élément(s)), vidée "
              "seulement après vous avoir montré ce qu'elle contient.");
    EXPECT_EQ(bouton(fenetre, "boutonNettoyer")->text(), "Nettoyer maintenant");
    EXPECT_EQ(bouton(fenetre, "boutonEnvoyer")->text(), "Envoyer à la Corbeille");
    ASSERT_TRUE(attendre([&] { return fenetre.lignes().size() == ops.elements.size(); }));
    for (const LigneElement* ligne : fenetre.lignes()) EXPECT_FALSE(ligne->coche());

    bouton(fenetre, "boutonFermer")->click();
    ASSERT_EQ(fin.size(), 1);
    EXPECT_EQ(fin.front().front().toInt(), c.fin);
    ops.tout_ouvrir();
  }
}

// A move made before the first estimate and scan have come: what they bring,
// begun before the move, is the trash and the list as they were; only what
// is worked out after the move is shown, and offered to the clean.
TEST_F(FenetreLibererPlaceTest, SeulesLEstimationEtLaListeDApresLEnvoiComptent) {
  const ElementCorbeille vacances{home() + "/.local/share/Trash", "Vacances 2019", home() + "/Videos/Vacances 2019",
                                  6 * GIO, true, 1, 2};
  ops_.estimations = {{350 * MIO, 3, 0, 0, {}}, {350 * MIO, 3, 6 * GIO, 1, {vacances}}};
  ops_.resultat_envoi = {1, 0, 0, 0, 0, 0, 6 * GIO};
  ops_.envoi->ouvrir();
  auto analyses = std::make_shared<std::atomic<int>>(0);
  OperationsNettoyage operations = ops_.pour_la_fenetre();
  // The first scan waits for the move; the one after it finds two items.
  operations.analyser = [porte = ops_.analyse, liste = ops_.elements, analyses](int) {
    if ((*analyses)++ == 0) porte->attendre();
    return (*analyses == 1) ? liste : std::vector<ElementVolumineux>(liste.begin() + 1, liste.end());
  };
  FenetreLibererPlace fenetre(nullptr, operations);
  fenetre.show();
  ops_.analyse->ouvrir();
  ASSERT_TRUE(attendre([&] { return fenetre.lignes().size() == 3; }));
  ops_.analyse = std::make_shared<Porte>();
  cocher(fenetre, {0});
  repondre_au_prochain_modal([](QWidget* modal) { bouton(*modal, "boutonEnvoyer")->click(); });
  bouton(fenetre, "boutonEnvoyer")->click();
  ASSERT_TRUE(attendre([&] { return !boites_.empty(); }));
  // Both estimates, the one begun at the opening and the one after the move,
  // now answer in either order.
  ops_.estimation->ouvrir();
  ASSERT_TRUE(attendre([&] { return *ops_.estimations_demandees == 2 && travaux_en_cours() == 0; }));
  QTest::qWait(50);
  EXPECT_EQ(texte_de(fenetre, "estimation"),
            "Fichiers temporaires : 350 Mo (3 élément(s)) à libérer.\nCorbeille : 6.0 Go (1 élément(s)), vidée "
            "seulement après vous avoir montré ce qu'elle contient.");
  EXPECT_EQ(fenetre.lignes().size(), 2u);
}

struct CasEstimation {
  const char* nom;
  EstimationNettoyage estimation;
  const char* texte;
};

// The temporary files and the trash apart, each with its size and count; the
// promise to leave documents and photos alone only when nothing but
// temporary files would go.
TEST_F(FenetreLibererPlaceTest, LEstimationSepareTemporairesEtCorbeille) {
  const ElementCorbeille photos{"/t", "Photos", "/h/Pictures/Photos", 2 * GIO, true, 1, 2};
  const CasEstimation cas[] = {
      {"temporaires seuls", {350 * MIO, 3, 0, 0, {}},
       "Fichiers temporaires : 350 Mo (3 élément(s)) à libérer, sans toucher à vos documents ou photos.\nCorbeille : "
       "vide."},
      {"temporaires et corbeille", {350 * MIO, 3, 2 * GIO, 1, {photos}},
       "Fichiers temporaires : 350 Mo (3 élément(s)) à libérer.\nCorbeille : 2.0 Go (1 élément(s)), vidée seulement "
       "après vous avoir montré ce qu'elle contient."},
      {"corbeille seule", {0, 0, 2 * GIO, 1, {photos}},
       "Fichiers temporaires : rien à libérer.\nCorbeille : 2.0 Go (1 élément(s)), vidée seulement après vous avoir "
       "montré ce qu'elle contient."},
      {"rien", {}, "Rien à nettoyer de ce côté pour le moment."},
  };
  for (const CasEstimation& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(texte_estimation(c.estimation), QString::fromUtf8(c.texte));
  }
}

// The emptying's confirmation: all the trash holds, largest first as given,
// where each came from, what looks personal in orange with its count, the
// temporary files that go with it; Cancel has the focus and Enter.
TEST_F(FenetreLibererPlaceTest, LaConfirmationDuVidageMontreToutCeQueLaCorbeilleContient) {
  const QString h = home();
  const EstimationNettoyage estimation{
      12 * MIO,
      2,
      6 * GIO + 700 * MIO + 10,
      3,
      {{h + "/.local/share/Trash", "Vacances 2019", h + "/Pictures/Vacances 2019", 6 * GIO, true, 1, 2},
       {h + "/.local/share/Trash", "ubuntu.iso", h + "/Downloads/ubuntu.iso", 700 * MIO, false, 1, 3},
       {h + "/.local/share/Trash", "sauvegarde.ab", "", 10, false, 1, 4}}};
  FenetreViderCorbeille vider(estimation);
  EXPECT_EQ(vider.windowTitle(), "Vider la Corbeille ?");
  EXPECT_EQ(texte_de(vider, "question"), "Supprimer définitivement 3 élément(s) de la Corbeille ?");
  EXPECT_EQ(texte_de(vider, "detail"),
            "6.7 Go seront libérés. Voici tout ce que la Corbeille contient, du plus gros au plus petit, avec "
            "l'endroit d'où chaque élément venait :");
  QStringList noms;
  QStringList origines;
  for (const QLabel* l : vider.findChildren<QLabel*>("nom")) noms << l->text();
  for (const QLabel* l : vider.findChildren<QLabel*>("origine")) origines << l->accessibleName();
  // A folder of the pictures is personal whatever its name; a name says so
  // wherever it came from.
  EXPECT_EQ(noms, (QStringList{"📁  Vacances 2019  ⚠️", "📄  ubuntu.iso", "📄  sauvegarde.ab  ⚠️"}));
  EXPECT_EQ(origines, (QStringList{"Venait de : " + h + "/Pictures/Vacances 2019", "Venait de : " + h +
                                   "/Downloads/ubuntu.iso", "Origine inconnue"}));
  EXPECT_TRUE(vider.findChildren<QLabel*>("nom").at(0)->styleSheet().contains(theme::ORANGE));
  EXPECT_FALSE(vider.findChildren<QLabel*>("nom").at(1)->styleSheet().contains(theme::ORANGE));
  EXPECT_EQ(texte_de(vider, "avertissementSensibles"),
            "⚠️  2 élément(s) ci-dessus pourraient contenir des photos, vidéos ou documents personnels. Une fois la "
            "Corbeille vidée, ils ne pourront plus être récupérés.");
  EXPECT_EQ(texte_de(vider, "temporaires"), "Les fichiers temporaires (12 Mo, 2 élément(s)) seront supprimés aussi.");
  EXPECT_EQ(texte_de(vider, "rappel"), "Vider la Corbeille est définitif. Rien d'autre que cette liste n'est touché.");

  for (const auto& [nom, touche] : {std::pair{"Entrée", Qt::Key_Return}, std::pair{"Échap", Qt::Key_Escape}}) {
    SCOPED_TRACE(nom);
    FenetreViderCorbeille dialogue(estimation);
    dialogue.show();
    dialogue.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogue));
    ASSERT_EQ(QApplication::focusWidget(), bouton(dialogue, "boutonAnnuler"));
    EXPECT_TRUE(bouton(dialogue, "boutonAnnuler")->isDefault());
    QTest::keyClick(QApplication::focusWidget(), touche);
    EXPECT_EQ(dialogue.result(), QDialog::Rejected);
  }
}

// The clean with something in the trash asks first: cancelled, nothing runs;
// confirmed, the clean is handed exactly the list that was shown.
TEST_F(FenetreLibererPlaceTest, LeNettoyageNeVideLaCorbeilleQuApresSaConfirmation) {
  const ElementCorbeille photos{home() + "/.local/share/Trash", "Photos", home() + "/Pictures/Photos", 2 * GIO, true, 7, 8};
  ops_.estimations = {{350 * MIO, 3, 2 * GIO, 1, {photos}}};
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  fenetre.show();
  remplir(fenetre);

  QStringList vus;
  repondre_au_prochain_modal([&vus](QWidget* modal) {
    for (const QLabel* l : modal->findChildren<QLabel*>("nom")) vus << l->text();
    bouton(*modal, "boutonAnnuler")->click();
  });
  bouton(fenetre, "boutonNettoyer")->click();
  EXPECT_EQ(vus, QStringList{"📁  Photos  ⚠️"});
  QTest::qWait(20);
  EXPECT_TRUE(ops_.confirmees->empty());
  EXPECT_EQ(bouton(fenetre, "boutonNettoyer")->text(), "Nettoyer maintenant");
  EXPECT_TRUE(bouton(fenetre, "boutonNettoyer")->isEnabled());

  repondre_au_prochain_modal([](QWidget* modal) { bouton(*modal, "boutonVider")->click(); });
  bouton(fenetre, "boutonNettoyer")->click();
  ops_.nettoyage->ouvrir();
  ASSERT_TRUE(attendre([&] { return bouton(fenetre, "boutonNettoyer")->text() == "Fait"; }));
  ASSERT_EQ(ops_.confirmees->size(), 1u);
  EXPECT_EQ(ops_.confirmees->front(), ops_.estimations.front());
}

// The three ways a user leaves the window.
const std::pair<const char*, std::function<void(FenetreLibererPlace&)>> MANIERES_DE_FERMER[] = {
    {"bouton Fermer", [](FenetreLibererPlace& f) { bouton(f, "boutonFermer")->click(); }},
    {"Échap", [](FenetreLibererPlace& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    {"barre de titre", [](FenetreLibererPlace& f) { f.close(); }},
};

struct CasFermeture {
  const char* nom;
  bool nettoyer;
  ResultatNettoyage resultat;
  const char* libere;
  int fin;
};

// However the window is left, it ends accepted only when the clean freed
// something; the clean runs once, on a worker, and shows what left the disk.
TEST_F(FenetreLibererPlaceTest, LaFermetureDitSiQuelqueChoseAEteLibere) {
  const CasFermeture cas[] = {
      {"sans nettoyage", false, {}, "", QDialog::Rejected},
      {"nettoyage qui libère", true, {3, 350 * MIO, 0}, "✓  350 Mo libérés.", QDialog::Accepted},
      // What failed is said too.
      {"nettoyage qui ne libère rien", true, {0, 0, 1}, "✓  0 o libérés.\n1 élément(s) n'ont pas pu être supprimés.",
       QDialog::Rejected},
      // What was left in place is said, reason by reason, after what was
      // freed; never as freed, never as a failure.
      {"nettoyage qui laisse des éléments en place", true, {2, 350 * MIO, 0, 1, 2, 4},
       "✓  350 Mo libérés.\n1 élément(s) laissé(s) en place : ils se trouvent sur un autre disque ou partage, "
       "branché à cet endroit.\n2 élément(s) laissé(s) en place : un programme ouvert s'en sert encore.\n4 "
       "élément(s) laissé(s) en place : trop récents, ou qui ne sont pas à vous.",
       QDialog::Accepted},
      {"nettoyage qui laisse tout en place", true, {0, 0, 0, 0, 3, 0},
       "✓  0 o libérés.\n3 élément(s) laissé(s) en place : un programme ouvert s'en sert encore.", QDialog::Rejected},
  };
  for (const CasFermeture& c : cas) {
    for (const auto& [maniere, fermer] : MANIERES_DE_FERMER) {
      SCOPED_TRACE(std::string(c.nom) + ", " + maniere);
      Operations ops = ops_;
      ops.nettoyage = std::make_shared<Porte>();
      ops.resultat_nettoyage = c.resultat;
      FenetreLibererPlace fenetre(nullptr, ops.pour_la_fenetre());
      QSignalSpy fin(&fenetre, &QDialog::finished);
      fenetre.show();
      remplir(fenetre);
      if (c.nettoyer) {
        cocher(fenetre, {0});
        bouton(fenetre, "boutonNettoyer")->click();
        EXPECT_EQ(bouton(fenetre, "boutonNettoyer")->text(), "Nettoyage en cours…");
        EXPECT_FALSE(bouton(fenetre, "boutonNettoyer")->isEnabled());
        // The trash is not emptied while something could be on its way in.
        EXPECT_FALSE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
        ops.nettoyage->ouvrir();
        ASSERT_TRUE(attendre([&] { return bouton(fenetre, "boutonNettoyer")->text() == "Fait"; }));
        EXPECT_FALSE(bouton(fenetre, "boutonNettoyer")->isEnabled());
        EXPECT_TRUE(bouton(fenetre, "boutonEnvoyer")->isEnabled());
        EXPECT_EQ(texte_de(fenetre, "estimation"), QString::fromUtf8(c.libere));
        EXPECT_EQ(fenetre.nettoyage_auto_fait(), c.resultat.octets_liberes > 0);
      }
      fermer(fenetre);
      ASSERT_EQ(fin.size(), 1);
      EXPECT_EQ(fin.front().front().toInt(), c.fin);
      EXPECT_FALSE(fenetre.isVisible());
      ops.tout_ouvrir();
    }
  }
}

// Closing never waits: the workers go on alone and what they bring changes
// nothing any more.
TEST_F(FenetreLibererPlaceTest, FermerPendantQueLesTravauxTournent) {
  {
    FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
    QSignalSpy fin(&fenetre, &QDialog::finished);
    fenetre.show();
    bouton(fenetre, "boutonFermer")->click();
    EXPECT_EQ(fin.size(), 1);
    EXPECT_EQ(fenetre.result(), QDialog::Rejected);
    EXPECT_EQ(travaux_en_cours(), 2u);
    ops_.estimation->ouvrir();
    ops_.analyse->ouvrir();
    ASSERT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
    QTest::qWait(20);
    EXPECT_EQ(texte_de(fenetre, "estimation"), "Calcul de ce qui peut être libéré…");
    EXPECT_TRUE(fenetre.lignes().empty());
  }
  // A window destroyed while its clean runs (the application quitting): the
  // worker ends alone.
  Operations ops = ops_;
  ops.nettoyage = std::make_shared<Porte>();
  auto fenetre = std::make_unique<FenetreLibererPlace>(nullptr, ops.pour_la_fenetre());
  remplir(*fenetre);
  bouton(*fenetre, "boutonNettoyer")->click();
  fenetre.reset();
  ops.nettoyage->ouvrir();
  EXPECT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
}

struct CasFermetureEnCours {
  const char* nom;
  bool envoi;  // the move of chosen items, else the automatic clean
  ResultatNettoyage resultat;
  const char* message;
  int fin;
};

// Closed while the clean or a move runs, however, the window stays with its
// progress in sight and its Close button saying so; when the work ends, the
// user reads what it freed and what failed, and the window ends accepted
// exactly when something was freed.
TEST_F(FenetreLibererPlaceTest, FermerPendantLeNettoyageAttendEtDitCeQuiAEteFait) {
  const CasFermetureEnCours cas[] = {
      {"nettoyage qui libère", false, {3, 350 * MIO, 1, 0, 2, 0},
       "✓  350 Mo libérés.\n1 élément(s) n'ont pas pu être supprimés.\n2 élément(s) laissé(s) en place : un "
       "programme ouvert s'en sert encore.",
       QDialog::Accepted},
      {"nettoyage qui ne libère rien", false, {0, 0, 1}, "✓  0 o libérés.\n1 élément(s) n'ont pas pu être supprimés.",
       QDialog::Rejected},
      {"envoi", true, {2, 0, 1, 0, 0, 0, 8 * GIO},
       "2 élément(s) envoyé(s) à la Corbeille (8.0 Go).\nLe disque n'a encore rien gagné : cette place revient quand "
       "la Corbeille est vidée. « Nettoyer maintenant » vous le propose, en vous montrant d'abord tout ce qu'elle "
       "contient.\n1 élément(s) n'ont pas pu être supprimés.\n\nUn regret ? Ouvrez la Corbeille dans votre "
       "gestionnaire de fichiers : vous pouvez restaurer n'importe quel élément d'un clic droit.",
       QDialog::Accepted},
  };
  for (const CasFermetureEnCours& c : cas) {
    for (const auto& [maniere, fermer] : MANIERES_DE_FERMER) {
      SCOPED_TRACE(std::string(c.nom) + ", " + maniere);
      Operations ops = ops_;
      ops.nettoyage = std::make_shared<Porte>();
      ops.envoi = std::make_shared<Porte>();
      ops.envois = std::make_shared<std::vector<std::vector<ElementVolumineux>>>();
      (c.envoi ? ops.resultat_envoi : ops.resultat_nettoyage) = c.resultat;
      boites_.clear();
      FenetreLibererPlace fenetre(nullptr, ops.pour_la_fenetre());
      QSignalSpy fin(&fenetre, &QDialog::finished);
      fenetre.show();
      remplir(fenetre);
      if (c.envoi) {
        cocher(fenetre, {0, 1});
        repondre_au_prochain_modal([](QWidget* modal) { bouton(*modal, "boutonEnvoyer")->click(); });
        bouton(fenetre, "boutonEnvoyer")->click();
        ASSERT_TRUE(attendre([&] { return ops.envois->size() == 1; }));
      } else {
        bouton(fenetre, "boutonNettoyer")->click();
      }

      fermer(fenetre);
      fermer(fenetre);  // twice: still one wait, one outcome
      QTest::qWait(20);
      EXPECT_TRUE(fin.isEmpty());
      EXPECT_TRUE(fenetre.isVisible());
      QPushButton* fermeture = bouton(fenetre, "boutonFermer");
      EXPECT_EQ(fermeture->text(), "Nettoyage en cours…");
      EXPECT_EQ(fermeture->accessibleName(), "Nettoyage en cours…");
      EXPECT_FALSE(fermeture->isEnabled());
      EXPECT_TRUE(boites_.empty());

      (c.envoi ? ops.envoi : ops.nettoyage)->ouvrir();
      ASSERT_TRUE(attendre([&] { return !fin.isEmpty(); }));
      ASSERT_EQ(boites_.size(), 1u);
      EXPECT_EQ(boites_[0].titre, "Terminé");
      EXPECT_EQ(boites_[0].message, QString::fromUtf8(c.message));
      EXPECT_EQ(fin.size(), 1);
      EXPECT_EQ(fin.front().front().toInt(), c.fin);
      EXPECT_FALSE(fenetre.isVisible());
      ops.tout_ouvrir();
    }
  }
}

// The free-space window draws its hints and its card as the rest of the
// application does: the estimate and the selection stay discreet, whatever
// they say, and the card is flat.
TEST_F(FenetreLibererPlaceTest, IndicationsDiscretesEtCarteSansOmbre) {
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  fenetre.show();
  const auto discrets = [&] {
    for (const char* nom : {"estimation", "selection"}) {
      const QString style = fenetre.findChild<QLabel*>(nom)->styleSheet();
      EXPECT_TRUE(style.contains(theme::TEXTE_DISCRET)) << nom << ' ' << style.toStdString();
      EXPECT_FALSE(style.contains(theme::TEXTE_DOUX)) << nom;
    }
  };
  discrets();
  EXPECT_EQ(fenetre.findChild<QFrame*>("carteAuto")->graphicsEffect(), nullptr);
  remplir(fenetre);
  cocher(fenetre, {0});
  discrets();
  bouton(fenetre, "boutonNettoyer")->click();
  ops_.nettoyage->ouvrir();
  ASSERT_TRUE(attendre([&] { return bouton(fenetre, "boutonNettoyer")->text() == "Fait"; }));
  discrets();
}

// A screen reader hears each row's name and size, and the keyboard reaches
// every box and button in reading order.
TEST_F(FenetreLibererPlaceTest, ClavierSeulEtNomsAccessibles) {
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  fenetre.show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  remplir(fenetre);
  QStringList noms;
  for (const LigneElement* ligne : fenetre.lignes()) noms << ligne->case_a_cocher()->accessibleName();
  EXPECT_EQ(noms, (QStringList{"Vacances 2019, 6.0 Go", "ubuntu.iso, 4.4 Go",
                               "Photos mariage, 2.0 Go, données personnelles ?"}));
  for (const QPushButton* b : fenetre.findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
    EXPECT_EQ(b->accessibleName(), b->text());
  }

  QPushButton* nettoyer = bouton(fenetre, "boutonNettoyer");
  nettoyer->setFocus();
  // What has the focus, by the name a screen reader gives it.
  const auto foyer = [] {
    const QWidget* w = QApplication::focusWidget();
    return w ? w->accessibleName() + u'|' + w->objectName() : QStringLiteral("<personne>");
  };
  ASSERT_EQ(foyer(), "Nettoyer maintenant|boutonNettoyer");
  tous_atteints_et_nommes(fenetre);
  QStringList parcours;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    parcours << foyer();
  }
  // The list itself is no stop of its own: it scrolls to the box that has the
  // focus. The send button, disabled, is passed by.
  EXPECT_EQ(parcours, (QStringList{"Vacances 2019, 6.0 Go|case", "ubuntu.iso, 4.4 Go|case",
                                   "Photos mariage, 2.0 Go, données personnelles ?|case", "Fermer|boutonFermer",
                                   "Nettoyer maintenant|boutonNettoyer"}));

  // Space ticks a box; the send button then joins the way round.
  QTest::keyClick(fenetre.lignes().at(1)->case_a_cocher(), Qt::Key_Space);
  EXPECT_TRUE(fenetre.lignes().at(1)->coche());
  EXPECT_EQ(bouton(fenetre, "boutonEnvoyer")->accessibleDescription(),
            "1 élément(s) sélectionné(s) — 4.4 Go à envoyer à la Corbeille");
  bouton(fenetre, "boutonFermer")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), bouton(fenetre, "boutonEnvoyer"));
  repondre_au_prochain_modal([](QWidget* modal) {
    QPushButton* annuler = bouton(*modal, "boutonAnnuler");
    EXPECT_EQ(modal->focusWidget(), annuler);
    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : annuler, Qt::Key_Space);
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(ops_.envois->empty());  // the focused answer was Cancel

  // The clean, from the keyboard too.
  nettoyer->setFocus();
  QTest::keyClick(nettoyer, Qt::Key_Space);
  EXPECT_EQ(nettoyer->text(), "Nettoyage en cours…");
}

// Twenty-five rows do not fit: the list scrolls to the box the keyboard
// reaches, down to the last.
TEST_F(FenetreLibererPlaceTest, LaListeDefileAvecLeClavier) {
  ops_.elements.clear();
  for (int i = 0; i < 25; ++i)
    ops_.elements.push_back({home() + QStringLiteral("/Downloads/archive-%1.zip").arg(i), (30 - i) * MIO, false});
  FenetreLibererPlace fenetre(nullptr, ops_.pour_la_fenetre());
  fenetre.show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  remplir(fenetre);
  QScrollBar* barre = fenetre.findChild<QScrollArea*>("liste")->verticalScrollBar();
  ASSERT_TRUE(attendre([barre] { return barre->maximum() > 0; }));
  EXPECT_EQ(barre->value(), 0);
  bouton(fenetre, "boutonNettoyer")->setFocus();
  for (int i = 0; i < 25; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), fenetre.lignes().back()->case_a_cocher());
  EXPECT_EQ(barre->value(), barre->maximum());
}

// Enter on a box never empties the trash: the clean, final, goes only by its
// own button. With items ticked Enter asks to send them, which its
// confirmation, Cancel first, still holds back.
TEST_F(FenetreLibererPlaceTest, EntreeSurUneCaseNeVideJamaisLaCorbeille) {
  for (const bool coche : {false, true}) {
    SCOPED_TRACE(coche ? "une case cochée" : "rien de coché");
    Operations ops = ops_;
    ops.envois = std::make_shared<std::vector<std::vector<ElementVolumineux>>>();
    FenetreLibererPlace fenetre(nullptr, ops.pour_la_fenetre());
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    remplir(fenetre);
    QCheckBox* boite = fenetre.lignes().at(1)->case_a_cocher();
    boite->setFocus(Qt::TabFocusReason);
    if (coche) QTest::keyClick(boite, Qt::Key_Space);
    bool confirmation_ouverte = false;
    // A responder left waiting would answer a later test's box.
    if (coche)
      repondre_au_prochain_modal([&confirmation_ouverte](QWidget* modal) {
        confirmation_ouverte = qobject_cast<FenetreConfirmationSuppression*>(modal) != nullptr;
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
      });
    QTest::keyClick(boite, Qt::Key_Return);
    QTest::qWait(50);

    EXPECT_EQ(bouton(fenetre, "boutonNettoyer")->text(), "Nettoyer maintenant");
    EXPECT_TRUE(bouton(fenetre, "boutonNettoyer")->isEnabled());
    EXPECT_EQ(confirmation_ouverte, coche);
    EXPECT_TRUE(ops.envois->empty());
    EXPECT_TRUE(fenetre.isVisible());
    EXPECT_EQ(boite->isChecked(), coche);
    ops.tout_ouvrir();
  }
}

#ifndef Q_OS_WIN
// Linux has a Trash in the file manager, no Recycle Bin on a Desktop.
TEST_F(FenetreLibererPlaceTest, SousLinuxRienNeNommeWindowsNiSaCorbeille) {
  for (const char* langue : {"fr", "en"}) {
    SCOPED_TRACE(langue);
    definir_langue(langue);
    boites_.clear();
    Operations ops = ops_;
    ops.envoi = std::make_shared<Porte>();
    ops.envoi->ouvrir();
    FenetreLibererPlace fenetre(nullptr, ops.pour_la_fenetre());
    fenetre.show();
    remplir(fenetre);
    QStringList textes;
    const auto relever = [&textes](const QWidget& w) {
      for (const QLabel* l : w.findChildren<QLabel*>()) textes << l->text();
      for (const QPushButton* b : w.findChildren<QPushButton*>()) textes << b->text() << b->accessibleDescription();
    };
    relever(fenetre);
    relever(FenetreConfirmationSuppression(ops.elements));
    relever(FenetreViderCorbeille(EstimationNettoyage{
        10, 1, 20, 1, {{"/t", "a", "/home/u/Videos/a", 20, false, 1, 2}}}));
    relever(FenetreViderCorbeille(EstimationNettoyage{0, 0, 20, 1, {}}));
    cocher(fenetre, {1});
    repondre_au_prochain_modal([](QWidget* modal) { bouton(*modal, "boutonEnvoyer")->click(); });
    bouton(fenetre, "boutonEnvoyer")->click();
    ASSERT_TRUE(attendre([&] { return !boites_.empty(); }));
    textes << boites_.front().message;
    for (const QString& texte : textes)
      for (const char* mot : {"Windows", "Recycle", "Bureau", "Desktop"})
        EXPECT_FALSE(texte.contains(QString::fromUtf8(mot))) << texte.toStdString();
  }
}
#endif

// The full-disk card's button opens the window on the machine's own
// operations, here on the test's home; it says "Fait" only when something left
// the disk.
class ReparerDisquePlein : public EnvironnementUi {
 protected:
  void TearDown() override {
    EXPECT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
    EnvironnementUi::TearDown();
  }
};

TEST_F(ReparerDisquePlein, FaitSeulementQuandLeNettoyageALibereQuelqueChose) {
  for (const bool corbeille_pleine : {true, false}) {
    SCOPED_TRACE(corbeille_pleine ? "corbeille pleine" : "rien à libérer");
    const QString corbeille = detail::_dossier_corbeille();
    ASSERT_TRUE(corbeille.startsWith(home() + u'/'));
    if (corbeille_pleine) {
      ecrire(corbeille + "/files/vieux.iso", QByteArray(4096, 'x'));
      ecrire(corbeille + "/info/vieux.iso.trashinfo", "[Trash Info]\nPath=/tmp/vieux.iso\n");
    }
    CarteConstat carte(constat("R6-disque-plein", "AUTO", "/ : 97% utilisé", {}, 3));
    QPushButton* reparer = bouton_de(carte);
    ASSERT_NE(reparer, nullptr);
    ASSERT_EQ(reparer->text(), "Réparer");

    FenetreLibererPlace* ouverte = nullptr;
    QStringList listes;
    repondre_au_prochain_modal([&ouverte, &listes](QWidget* modal) {
      ouverte = qobject_cast<FenetreLibererPlace*>(modal);
      if (!ouverte) {
        modal->close();
        return;
      }
      auto* pilote = new QTimer(ouverte);
      pilote->setInterval(20);
      QObject::connect(pilote, &QTimer::timeout, ouverte, [fenetre = ouverte, &listes] {
        // The trash is emptied only through its confirmation, which lists it.
        if (auto* vider = qobject_cast<FenetreViderCorbeille*>(QApplication::activeModalWidget())) {
          for (const QLabel* l : vider->findChildren<QLabel*>()) listes << (l->accessibleName().isEmpty() ? l->text() : l->accessibleName());
          bouton(*vider, "boutonVider")->click();
          return;
        }
        QPushButton* nettoyer = bouton(*fenetre, "boutonNettoyer");
        const bool rien = texte_de(*fenetre, "estimation") == "Rien à nettoyer de ce côté pour le moment.";
        // Clicked from the event loop, not from this timer's own turn: a
        // timer does not fire again while its slot runs, and the click opens
        // the trash's confirmation, which this timer answers.
        if (nettoyer->isEnabled())
          QMetaObject::invokeMethod(nettoyer, &QPushButton::click, Qt::QueuedConnection);
        else if (rien || nettoyer->text() == "Fait")
          bouton(*fenetre, "boutonFermer")->click();
      });
      pilote->start();
    });
    reparer->click();

    EXPECT_NE(ouverte, nullptr);
    if (corbeille_pleine) {
      EXPECT_EQ(reparer->text(), "✓  Fait");
      EXPECT_FALSE(reparer->isEnabled());
      EXPECT_FALSE(QFile::exists(corbeille + "/files/vieux.iso"));
      EXPECT_TRUE(listes.contains("📄  vieux.iso")) << listes.join(u'|').toStdString();
      EXPECT_TRUE(listes.contains("Venait de : /tmp/vieux.iso")) << listes.join(u'|').toStdString();
    } else {
      EXPECT_EQ(reparer->text(), "Réparer");
      EXPECT_TRUE(reparer->isEnabled());
    }
    EXPECT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
  }
}

}  // namespace
}  // namespace sorvane

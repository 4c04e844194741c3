// The main window from the keyboard alone: where Tab goes on the idle screen
// and through results, and the keys that push its buttons, tiles and summary
// rows doing what a click does.

#include "environnement_principale.h"
#include "interface/bloc_verdict.h"
#include "interface/carte_constat.h"
#include "interface/tuile_bandeau.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace sorvane {
namespace {

// One finding of each kind of button (action, secondary, none) and a summary
// whose rows lead to cards, to the browser's explanation, or nowhere.
const auto RESULTATS = document_essai(
    {{1, "R10-navigateur-gourmand", "Navigateur", "ASSISTEE"},
     {2, "R3-uptime-eleve", "Redémarrage conseillé", "AUTO"},
     {2, "R6-disque-sante", "Santé du disque", "MANUELLE"},
     {3, "R6-disque-plein", "Disque plein", "AUTO"}},
    {{"disque_espace", "ALERTE"}, {"memoire", "OK"}, {"navigateur", "INFO"}, {"eco_navigateur", "OK"},
     {"redemarrage", "ALERTE"}, {"batterie", "SANS OBJET"}, {"charge_globale", "NON EVALUE"}});

constexpr Qt::Key TOUCHES[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};

class Clavier : public EnvironnementPrincipale {
 protected:
  QFrame* bandeau() { return qobject_cast<QFrame*>(fenetre().elements().front()); }
  QWidget* bilan() { return fenetre().elements().back(); }
  QPushButton* bouton_bilan() { return bilan()->findChild<QPushButton*>("boutonBilan"); }
  QWidget* ligne(const char* point) {
    for (QWidget* l : bilan()->findChildren<QWidget*>("ligneBilan"))
      if (l->accessibleName().startsWith(QString::fromUtf8(point) + u',')) return l;
    return nullptr;
  }
  std::vector<QPushButton*> boutons_des_cartes() {
    std::vector<QPushButton*> v;
    for (QWidget* w : fenetre().elements())
      if (auto* carte = qobject_cast<CarteConstat*>(w))
        if (QPushButton* b = bouton_de(*carte)) v.push_back(b);
    return v;
  }

  // The keyboard on `cible`, as a user gets there: with the focus first.
  static void presser(QWidget* cible, Qt::Key touche) {
    // A box that has just closed may leave no window active.
    QApplication::setActiveWindow(cible->window());
    cible->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), cible);
    QTest::keyClick(cible, touche);
  }
};

TEST_F(Clavier, TourDeLEcranDeRepos) {
  for (const bool avec_dernier : {false, true}) {
    SCOPED_TRACE(avec_dernier);
    fenetre_.reset();
    if (avec_dernier) ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(RESULTATS.dump()));
    FenetrePrincipale& f = fenetre();
    // The analyse button has the keys from the start; the idle tiles, which do
    // nothing, are passed by.
    ASSERT_EQ(QApplication::focusWidget(), f.bouton());
    std::vector<QWidget*> attendu{f.bouton()};
    if (avec_dernier) attendu.push_back(f.bouton_dernier_scan());
    attendu.push_back(f.carte_surveillance()->bouton());
    attendu.push_back(f.bouton_langue());
    EXPECT_EQ(tour_au_clavier(), attendu);
  }
}

TEST_F(Clavier, TourDesResultatsDeHautEnBas) {
  FenetrePrincipale& f = avec_rapport(RESULTATS);
  f.bouton()->setFocus();
  const auto tuiles = bandeau()->findChildren<TuileBandeau*>();
  ASSERT_EQ(tuiles.size(), 4);
  const std::vector<QPushButton*> reparer = boutons_des_cartes();
  // Problem first, then the two to watch (one without button), then the one to know.
  ASSERT_EQ(reparer.size(), 3u);
  EXPECT_EQ(reparer[2]->accessibleDescription(), "Navigateur");

  std::vector<QWidget*> attendu{f.bouton()};
  attendu.insert(attendu.end(), tuiles.begin(), tuiles.end());
  attendu.insert(attendu.end(), reparer.begin(), reparer.end());
  attendu.push_back(bouton_bilan());
  std::vector<QWidget*> pied;
  for (QWidget* b : {f.lien_rapport(), f.bouton_exporter(), f.bouton_parametres_pro(), f.bouton_langue()})
    if (b->isVisible()) pied.push_back(b);
  EXPECT_EQ(tour_au_clavier(), [&] {
    auto v = attendu;
    v.insert(v.end(), pied.begin(), pied.end());
    return v;
  }());

  // Unfolded, the summary's rows that lead somewhere come after its button,
  // in their order; the others are read, not stopped at.
  presser(bouton_bilan(), Qt::Key_Space);
  for (const char* point : {"disque_espace", "navigateur", "eco_navigateur", "redemarrage"})
    attendu.push_back(ligne(point));
  attendu.insert(attendu.end(), pied.begin(), pied.end());
  f.bouton()->setFocus();
  EXPECT_EQ(tour_au_clavier(), attendu);
  EXPECT_EQ(ligne("memoire")->focusPolicy(), Qt::NoFocus);

  // Shift+Tab from the analyse button goes to the footer, not into the cards.
  f.bouton()->setFocus();
  QTest::keyClick(f.bouton(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), f.bouton_langue());
  // Coming back up, the area shows the row it reaches.
  for (std::size_t i = 1; i < pied.size(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), ligne("redemarrage"));
  QWidget* contenu = f.zone()->widget();
  const int haut = ligne("redemarrage")->mapTo(contenu, QPoint(0, 0)).y() - f.zone()->verticalScrollBar()->value();
  EXPECT_GE(haut, 0);
  EXPECT_LE(haut + ligne("redemarrage")->height(), f.zone()->viewport()->height());
}

TEST_F(Clavier, AnalyserAuClavier) {
  FenetrePrincipale& f = fenetre();
  // No engine in the application folder: each analysis fails at once and the
  // button comes back.
  for (Qt::Key touche : TOUCHES) {
    SCOPED_TRACE(touche);
    presser(f.bouton(), touche);
    EXPECT_TRUE(f.analyse_en_cours());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.analyse_en_cours(); }, 20000));
  }
}

// The keys end on the verdict when what held them goes (the last-result
// button hidden by the result it shows, a control disabled), never on the
// language switch, where Space would switch the language; the user's own Tab
// to it stays there.
TEST_F(Clavier, LesTouchesNeFinissentPasSurLaLangue) {
  ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(RESULTATS.dump()));
  FenetrePrincipale& f = fenetre();
  f.bouton_dernier_scan()->setFocus();
  presser(f.bouton_dernier_scan(), Qt::Key_Space);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::focusWidget(), f.verdict());
  presser(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(langue_courante(), "fr");

  // The control just before the switch disabled: Qt hands the keys on.
  f.bouton_parametres_pro()->setFocus(Qt::TabFocusReason);
  f.bouton_parametres_pro()->setEnabled(false);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::focusWidget(), f.verdict());

  f.bouton_parametres_pro()->setEnabled(true);
  f.bouton_parametres_pro()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(f.bouton_parametres_pro(), Qt::Key_Tab);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::focusWidget(), f.bouton_langue());
}

// An analysis started from the keyboard leaves the keys on the verdict while
// the button is disabled, and there again when the analysis fails.
TEST_F(Clavier, LAnalyseGardeLesTouchesSurLeVerdict) {
  FenetrePrincipale& f = fenetre();
  f.bouton()->setFocus();
  presser(f.bouton(), Qt::Key_Space);
  EXPECT_EQ(QApplication::focusWidget(), f.verdict());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.analyse_en_cours(); }, 20000));
  EXPECT_EQ(QApplication::focusWidget(), f.verdict());
}

TEST_F(Clavier, ReparerAuClavierCommeAuClic) {
  std::vector<QString> questions;
  repondre_aux_boites_carte([&](const BoiteCarte& boite) {
    questions.push_back(boite.titre + u'|' + boite.libelle_oui);
    return false;
  });
  avec_rapport(RESULTATS);
  QPushButton* redemarrer = boutons_des_cartes().at(1);
  ASSERT_EQ(redemarrer->accessibleDescription(), "Redémarrage conseillé");
  redemarrer->click();
  ASSERT_EQ(questions.size(), 1u);
  for (Qt::Key touche : TOUCHES) {
    SCOPED_TRACE(touche);
    presser(redemarrer, touche);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions.back(), questions.front());
    questions.pop_back();
  }
}

TEST_F(Clavier, LignesDuBilanAuClavier) {
  avec_rapport(RESULTATS);
  presser(bouton_bilan(), Qt::Key_Return);
  ASSERT_TRUE(ligne("disque_espace")->isVisible());
  CarteConstat* disque = fenetre()._carte_pour_point("disque_espace");
  for (Qt::Key touche : TOUCHES) {
    SCOPED_TRACE(touche);
    presser(ligne("disque_espace"), touche);
    EXPECT_TRUE(disque->styleSheet().contains("2px solid"));
    EXPECT_EQ(QApplication::focusWidget(), bouton_de(*disque)) << "taken to the card, not only shown it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disque->styleSheet().contains("2px solid"); }, 5000));

    QString titre;
    repondre_au_prochain_modal([&](QWidget* boite) {
      titre = boite->windowTitle();
      boite->close();
    });
    presser(ligne("eco_navigateur"), touche);
    EXPECT_EQ(titre, "Économie de mémoire du navigateur");
  }
  // A key held down acts once; keys with a modifier are not a press.
  presser(ligne("disque_espace"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !disque->styleSheet().contains("2px solid"); }, 5000));
  QTest::keyClick(ligne("disque_espace"), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(disque->styleSheet().contains("2px solid"));

  // A click shows the card and leaves the focus where it was.
  bouton_bilan()->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(ligne("disque_espace"), Qt::LeftButton);
  EXPECT_TRUE(disque->styleSheet().contains("2px solid"));
  EXPECT_EQ(QApplication::focusWidget(), bouton_bilan());
}

TEST_F(Clavier, TuilesAuClavierEtParLeLecteurDEcran) {
  avec_rapport(RESULTATS);
  auto* place = bandeau()->findChildren<TuileBandeau*>().front();
  const auto titre_ouvert = [&](const std::function<void()>& geste) {
    QString titre;
    repondre_au_prochain_modal([&](QWidget* dialogue) {
      titre = dialogue->windowTitle();
      dialogue->close();
    });
    geste();
    // A screen reader's press runs once the bus has had its answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !titre.isEmpty(); }, 5000));
    return titre;
  };
  for (Qt::Key touche : TOUCHES) {
    SCOPED_TRACE(touche);
    EXPECT_EQ(titre_ouvert([&] { presser(place, touche); }), "Place");
  }
  // What a screen reader offers is what it does.
  QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(place)->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_EQ(titre_ouvert([&] { actions->doAction(QAccessibleActionInterface::pressAction()); }), "Place");
}

}  // namespace
}  // namespace sorvane

// What a screen reader says of each kind of control of the main window and of
// the tile-detail dialog, by Qt's accessibility interface: its role and its
// name, following the content and the language.

#include "environnement_principale.h"
#include "interface/bloc_verdict.h"
#include "interface/carte_constat.h"
#include "interface/dialogue_client.h"
#include "interface/dialogue_parametres_pro.h"
#include "interface/fenetre_detail_case.h"
#include "interface/tuile_bandeau.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace sorvane {
namespace {

const auto RESULTATS_LUS = document_essai(
    {{3, "R6-disque-plein", "Disque plein", "AUTO"}, {2, "R3-uptime-eleve", "Redémarrage conseillé", "AUTO"},
     {1, "R10-navigateur-gourmand", "Navigateur", "ASSISTEE"}},
    {{"disque_espace", "ALERTE"}, {"memoire", "OK"}, {"navigateur", "INFO"}, {"redemarrage", "SANS OBJET"},
     {"arrets", "NON EVALUE"}, {"batterie", "ETRANGE"}});

// Finds widgets by rank in the window's list of elements: the strip of tiles comes first, the
// cards follow, the summary is last. The lookup is done again at each call, so no pointer is kept
// from a screen that has since been replaced.
class Accessibilite : public EnvironnementPrincipale {
 protected:
  // Rows keep the order of the checks in the document, so ligne(0) is disque_espace and ligne(5)
  // is batterie. A rank past the end breaks the precondition of at().
  QWidget* ligne(int rang) { return fenetre().elements().back()->findChildren<QWidget*>("ligneBilan").at(rang); }
  TuileBandeau* tuile(int rang) { return fenetre().elements().front()->findChildren<TuileBandeau*>().at(rang); }
  // The strip holds index 0, hence the 1 added: carte(0) is element 1. The cast gives null when
  // the element at that place is not a card.
  CarteConstat* carte(int rang) { return qobject_cast<CarteConstat*>(fenetre().elements().at(1 + rang)); }
};

// The widget is given as a function so that its lookup runs inside the loop, under the trace that
// names the case, and not while the table is being built.
struct Cas {
  const char* quoi;
  std::function<QWidget*()> widget;
  QAccessible::Role role;
  const char* nom;
};

TEST_F(Accessibilite, RoleEtNomDeChaqueSorteDeControle) {
  FenetrePrincipale& f = avec_rapport(RESULTATS_LUS);
  const Cas cas[] = {
      {"analyse button, without its glass", [this] { return fenetre().bouton(); }, QAccessible::Button,
       "Analyser à nouveau"},
      {"mascot: the verdict", [this] { return fenetre().verdict()->image(); }, QAccessible::Graphic,
       "1 problème trouvé"},
      {"alert tile", [this] { return tuile(0); }, QAccessible::Button, "Place, en alerte"},
      {"tile for information", [this] { return tuile(1); }, QAccessible::Button, "Mémoire vive, pour information"},
      {"tile with nothing relevant", [this] { return tuile(2); }, QAccessible::Button,
       "Démarrage, sans objet"},
      {"tile not checked", [this] { return tuile(3); }, QAccessible::Button, "Système, non vérifié"},
      {"card", [this] { return carte(0); }, QAccessible::Grouping, "À RÉPARER, Disque plein"},
      {"fix button", [this] { return bouton_de(*carte(1)); }, QAccessible::Button, "Réparer"},
      {"summary toggle", [this] { return fenetre().elements().back()->findChild<QPushButton*>(
                                           "boutonBilan"); },
       QAccessible::Button, "Afficher les 6 contrôles"},
      {"summary row leading to a card", [this] { return ligne(0); }, QAccessible::Link,
       "disque_espace, en alerte, 12 Go"},
      {"summary row leading nowhere", [this] { return ligne(1); }, QAccessible::StaticText,
       "memoire, conforme, 12 Go"},
      {"summary row in an unknown state", [this] { return ligne(5); }, QAccessible::StaticText,
       "batterie, non vérifié, 12 Go"},
      {"footer link", [this] { return fenetre().lien_rapport(); }, QAccessible::Link,
       "Voir le détail technique"},
      {"footer button", [this] { return fenetre().bouton_exporter(); }, QAccessible::Button,
       "Exporter le rapport"},
      {"language switch", [this] { return fenetre().bouton_langue(); }, QAccessible::Button, "English"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    QWidget* w = c.widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(role_lu(w), c.role);
    EXPECT_EQ(nom_lu(w), QString::fromUtf8(c.nom));
  }
  // What the mascot's sentence leaves out, and which card a fix button acts on.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(f.verdict()->image())->text(QAccessible::Description),
            "Disque plein.");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bouton_de(*carte(1)))->text(QAccessible::Description),
            "Redémarrage conseillé");
}

// A screen reader offers to press only what acts, and its press does what a
// click does, once the bus has had its answer. A row, a card or the mascot
// holds a layout and labels, none of them something to press.
TEST_F(Accessibilite, SeulCeQuiAgitSePresse) {
  avec_rapport(RESULTATS_LUS);
  fenetre().elements().back()->findChild<QPushButton*>("boutonBilan")->click();
  const auto presse = [](QWidget* w) {
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(w)->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
  };
  const std::pair<const char*, std::function<QWidget*()>> inertes[] = {
      {"summary row leading nowhere", [this] { return ligne(1); }},
      {"card", [this] { return carte(0); }},
      {"mascot", [this] { return fenetre().verdict()->image(); }},
  };
  for (const auto& [quoi, widget] : inertes) EXPECT_FALSE(presse(widget())) << quoi;

  ASSERT_TRUE(presse(ligne(0)));
  QAccessible::queryAccessibleInterface(ligne(0))->actionInterface()->doAction(
      QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([this] { return carte(0)->styleSheet().contains("2px solid"); }, 2000));
}

// The idle screen says its texts in the language chosen, switched to and fro.
TEST_F(Accessibilite, LesNomsSuiventLaLangue) {
  // No stored result is opened here, so the window stays on its idle screen for the whole test.
  FenetrePrincipale& f = fenetre();
  // Searched anew at each call: a tile pointer kept from before a language switch could dangle if
  // the strip were rebuilt.
  const auto idle_tile = [&] { return f.elements().front()->findChildren<TuileBandeau*>().front(); };
  struct Attendu {
    const char* langue;
    const char* analyser;
    const char* mascotte;
    const char* tuile;
    const char* langue_bouton;
  };
  // The third row repeats the first, which proves that French comes back whole after English. The
  // language button is named after the language it leads to, so it reads "English" while the
  // window is in French.
  const Attendu attendus[] = {
      {"fr", "Analyser mon ordinateur", "Faisons le point sur votre ordinateur", "Place", "English"},
      {"en", "Analyze my computer", "Let's check your computer's health", "Storage", "Français"},
      {"fr", "Analyser mon ordinateur", "Faisons le point sur votre ordinateur", "Place", "English"},
  };
  for (const Attendu& a : attendus) {
    SCOPED_TRACE(a.langue);
    // The button toggles, so clicking it when the row's language is already the current one would
    // move away from it.
    if (langue_courante() != QLatin1String(a.langue)) {
      f.bouton_langue()->click();
      QTest::qWait(20);
    }
    EXPECT_EQ(nom_lu(f.bouton()), a.analyser);
    EXPECT_EQ(nom_lu(f.verdict()->image()), a.mascotte);
    // The idle tiles do nothing: read as words, passed by the keyboard.
    EXPECT_EQ(nom_lu(idle_tile()), a.tuile);
    EXPECT_EQ(role_lu(idle_tile()), QAccessible::StaticText);
    EXPECT_EQ(nom_lu(f.bouton_langue()), a.langue_bouton);
  }
}

// The mascot follows the verdict as it changes: analysing, then the result.
TEST_F(Accessibilite, LaMascotteDitLeVerdictDuMoment) {
  // The verdict block is driven directly, without running an analysis, so each change of state is
  // made here and read back at once.
  BlocVerdict& verdict = *fenetre().verdict();
  verdict.afficher("analyse", t("verdict.analyse_titre"), t("verdict.analyse_detail"));
  EXPECT_EQ(nom_lu(verdict.image()), t("verdict.analyse_titre"));
  EXPECT_EQ(nom_lu(verdict.progres()), t("verdict.analyse_titre"));
  // Progress changes the description and leaves the title alone: the image must describe itself
  // with the very text the detail label shows for check 4 of 13.
  verdict.avancer(4, 13, "Memoire vive");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(verdict.image())->text(QAccessible::Description),
            verdict.detail()->text());
  verdict.afficher("serein", t("verdict.tout_va_bien"), t("verdict.rien_a_faire"));
  EXPECT_EQ(nom_lu(verdict.image()), t("verdict.tout_va_bien"));
}

// The main window, the tile-detail dialog and the export's dialogs: every
// control on the Tab key's way, each with a name.
TEST_F(Accessibilite, ToutEstAtteintEtNomme) {
  ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(RESULTATS_LUS.dump()));
  FenetrePrincipale& f = fenetre();
  f.bouton()->setFocus();
  tous_atteints_et_nommes(f);

  f.bouton_dernier_scan()->click();
  QTest::qWait(20);
  f.elements().back()->findChild<QPushButton*>("boutonBilan")->click();
  f.bouton()->setFocus();
  tous_atteints_et_nommes(f);

  std::vector<Controle> lignes(2);
  lignes[0].point = "Espace libre";
  lignes[0].etat = "OK";
  lignes[1].point = "Santé du disque";
  lignes[1].etat = "NON EVALUE";
  FenetreDetailCase detail("Place", lignes, &f);
  DialogueClient client(&f);
  DialogueParametresPro parametres(ParametresPro{"Atelier", {}}, &f);
  for (QDialog* dialogue : std::initializer_list<QDialog*>{&detail, &client, &parametres}) {
    SCOPED_TRACE(dialogue->metaObject()->className());
    dialogue->show();
    QApplication::setActiveWindow(dialogue);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialogue));
    tous_atteints_et_nommes(*dialogue);
    dialogue->hide();
  }
  // The detail's rows read as the summary's do.
  const auto rangees = detail.findChildren<QWidget*>("ligne_point");
  ASSERT_EQ(rangees.size(), 2);
  EXPECT_EQ(nom_lu(rangees[1]), "Santé du disque, non vérifié, ");
}

}  // namespace
}  // namespace sorvane

#include "bridge/moteur.h"
#include "bridge/travaux.h"
#include "environnement_interface.h"
#include "interface/bloc_verdict.h"
#include "interface/carte_constat.h"
#include "interface/carte_surveillance.h"
#include "interface/ecran.h"
#include "interface/fenetre_principale.h"
#include "interface/tuile_bandeau.h"

#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace sorvane {
namespace {

using nlohmann::ordered_json;

struct C {
  int gravite;
  const char* regle;
  const char* titre;
};

ordered_json document(const std::vector<C>& constats,
                      std::initializer_list<std::pair<const char*, const char*>> controles) {
  ordered_json d;
  d["Machine"] = {{"NomPC", "faux"}, {"DateAnalyse", {{"DateTime", "Tuesday 15 December 2026 10:00:00"}}}};
  d["Mesures"] = ordered_json::array();
  d["Systeme"] = ordered_json::object();
  d["Constats"] = ordered_json::array();
  for (const C& c : constats)
    d["Constats"].push_back({{"Gravite", c.gravite}, {"Regle", c.regle}, {"Titre", c.titre},
                             {"Explication", "pourquoi"}, {"Technique", "<h1>x (PID 12) : 99.0%"}});
  d["Controles"] = ordered_json::array();
  for (const auto& [cle, etat] : controles)
    d["Controles"].push_back({{"Cle", cle}, {"Point", cle}, {"Etat", etat}, {"Mesure", "m"}});
  d["Produit"] = {{"Nom", "Sorvane"}, {"Editeur", "Kestrova"}};
  d["Traitement"] = ordered_json::object();
  d["Score"] = ordered_json::object();
  return d;
}

const auto UN_PROBLEME_DEUX_VIGILANCES = document(
    {{2, "R2-swap-actif", "Mémoire juste"}, {3, "R6-disque-plein", "Disque plein"}, {2, "R8-demarrage-charge", "Démarrage"}},
    {{"memoire", "ALERTE"}, {"disque_espace", "ALERTE"}, {"demarrage_auto", "ALERTE"}, {"batterie", "SANS OBJET"}});

class Fenetre : public EnvironnementUi {
 protected:
  void TearDown() override {
    fenetre_.reset();
    // Every engine of the test ends before its folders go.
    arreter_travaux(std::chrono::seconds(10));
    EnvironnementUi::TearDown();
  }

  // The engine of the temporary application folder: progress, then a pause
  // until the test lets it go on, then the report. $3 is the output folder.
  void moteur(const ordered_json& doc, const QByteArray& fin = {}) {
    ecrire(home() + "/modele.json", QByteArray::fromStdString(doc.dump()));
    const QByteArray corps =
        "#!/bin/sh\n"
        "printf 'PROGRES|1|13|Identification de la machine\\n'\n"
        "printf 'PROGRES|4|13|Memoire vive\\n'\n"
        "while [ ! -f \"$HOME/continuer\" ]; do sleep 0.05; done\n" +
        (fin.isEmpty() ? QByteArray("cp \"$HOME/modele.json\" \"$3/Diagnostic-faux-2026-12-15_1000.json\"\n"
                                    "printf 'texte' > \"$3/Diagnostic-faux-2026-12-15_1000.txt\"\n")
                       : fin);
    const QString chemin = application() + "/sorvane_linux";
    ecrire(chemin, corps);
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::remove(home() + "/continuer");
  }
  void continuer() { ecrire(home() + "/continuer", ""); }

  void dernier_rapport(const ordered_json& doc) {
    ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(doc.dump()));
  }

  FenetrePrincipale& fenetre() {
    if (!fenetre_) {
      fenetre_ = std::make_unique<FenetrePrincipale>();
      fenetre_->show();
    }
    return *fenetre_;
  }

  // The window showing `doc` as the last stored result.
  FenetrePrincipale& avec_rapport(const ordered_json& doc) {
    dernier_rapport(doc);
    FenetrePrincipale& f = fenetre();
    f.bouton_dernier_scan()->click();
    return f;
  }

  bool attendre(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  std::vector<CarteConstat*> cartes() {
    std::vector<CarteConstat*> v;
    for (QWidget* w : fenetre().elements())
      if (auto* c = qobject_cast<CarteConstat*>(w)) v.push_back(c);
    return v;
  }

  void attendu_repos_ou_echec(bool pied_visible) {
    FenetrePrincipale& f = fenetre();
    EXPECT_TRUE(f.bouton()->isEnabled());
    EXPECT_EQ(f.lien_rapport()->isVisible(), pied_visible);
    EXPECT_EQ(f.bouton_exporter()->isVisible(), pied_visible);
    EXPECT_EQ(f.bouton_parametres_pro()->isVisible(), pied_visible);
  }

  std::unique_ptr<FenetrePrincipale> fenetre_;
};

TEST_F(Fenetre, ReposAnalyseResultatsPuisEchec) {
  moteur(UN_PROBLEME_DEUX_VIGILANCES);
  FenetrePrincipale& f = fenetre();
  // Idle.
  EXPECT_EQ(f.windowTitle(), "Sorvane");
  EXPECT_EQ(f.width(), 720);
  EXPECT_GE(f.height(), 480);
  EXPECT_TRUE(f.carte_surveillance()->isVisible());
  EXPECT_EQ(f.verdict()->etat(), "repos");
  EXPECT_EQ(f.verdict()->phrase()->text(), "Faisons le point sur votre ordinateur");
  EXPECT_EQ(f.verdict()->dernier_scan_label()->text(), t("app.dernier_scan_jamais"));
  EXPECT_EQ(f.bouton()->text(), "Analyser mon ordinateur");
  EXPECT_FALSE(f.bouton()->icon().isNull());
  EXPECT_FALSE(f.bouton_dernier_scan()->isVisible());
  EXPECT_TRUE(f.rassurance()->isVisible());
  ASSERT_EQ(f.elements().size(), 1u);
  EXPECT_EQ(f.elements()[0]->findChildren<TuileBandeau*>().size(), 4);
  attendu_repos_ou_echec(false);
  EXPECT_EQ(f.bouton_langue()->text(), "English");

  // Analysing.
  f.bouton()->click();
  EXPECT_FALSE(f.bouton()->isEnabled());
  EXPECT_EQ(f.bouton()->text(), "Analyse en cours");
  EXPECT_TRUE(f.bouton()->icon().isNull());
  EXPECT_EQ(f.verdict()->etat(), "analyse");
  EXPECT_TRUE(f.elements().empty());
  EXPECT_TRUE(f.rassurance()->isVisible());
  EXPECT_TRUE(f.carte_surveillance()->isVisible());
  ASSERT_TRUE(attendre([&] { return f.verdict()->progres()->value() == 4 * BlocVerdict::ECHELLE_PAS; }));
  EXPECT_EQ(f.verdict()->detail()->text(), "Contrôle 4 sur 13 — Memoire vive");
  f.bouton()->click();  // disabled: no second analysis
  EXPECT_EQ(travaux_en_cours(), 1u);

  // A switch of language keeps the analysing look.
  f.bouton_langue()->click();
  EXPECT_EQ(f.bouton()->text(), "Analyzing");
  EXPECT_EQ(f.verdict()->phrase()->text(), "Looking at your computer");
  EXPECT_EQ(f.verdict()->detail()->text(), "Check 4 of 13 — Memoire vive");
  EXPECT_TRUE(f.verdict()->progres()->isVisible());
  EXPECT_EQ(f.verdict()->progres()->value(), 4 * BlocVerdict::ECHELLE_PAS);
  EXPECT_EQ(f.bouton_langue()->text(), "Français");
  f.bouton_langue()->click();

  // Results.
  continuer();
  ASSERT_TRUE(attendre([&] { return f.bouton()->isEnabled(); }));
  EXPECT_EQ(f.bouton()->text(), "Analyser à nouveau");
  EXPECT_FALSE(f.bouton()->icon().isNull());
  EXPECT_EQ(f.verdict()->etat(), "probleme");
  EXPECT_EQ(f.verdict()->phrase()->text(), "1 problème trouvé");
  EXPECT_EQ(f.verdict()->detail()->text(), "Disque plein.");
  EXPECT_TRUE(f.verdict()->progres()->isHidden());
  EXPECT_FALSE(f.rassurance()->isVisible());
  EXPECT_FALSE(f.carte_surveillance()->isVisible());
  EXPECT_TRUE(f.lien_rapport()->isVisible());
  EXPECT_TRUE(f.bouton_exporter()->isVisible());
  EXPECT_TRUE(f.bouton_parametres_pro()->isVisible());
  EXPECT_TRUE(lire_dernier_scan().has_value());
  EXPECT_TRUE(f.verdict()->dernier_scan_label()->text().startsWith("Dernière analyse : aujourd'hui à "));
  const auto elements = f.elements();
  ASSERT_EQ(elements.size(), 5u);
  EXPECT_EQ(elements[0]->objectName(), "bandeau");
  EXPECT_EQ(elements[4]->objectName(), "bandeauBilan");
  const auto c = cartes();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0]->constat().titre, "Disque plein");
  EXPECT_EQ(c[1]->constat().titre, "Mémoire juste");
  EXPECT_EQ(c[2]->constat().titre, "Démarrage");
  // The full height where the screen holds it, else what the screen leaves
  // (the offscreen screen is 800 pixels high), wholly inside it.
  const QRect ecran = place_disponible(&f);
  const QMargins cadre = cadre_fenetre(&f);
  const int hauteur = std::min(820, ecran.height() - cadre.top() - cadre.bottom());
  ASSERT_TRUE(attendre([&] { return f.size() == QSize(720, hauteur); })) << f.height() << " " << hauteur;
  EXPECT_TRUE(ecran.contains(f.frameGeometry())) << f.frameGeometry().y();

  // Failure after a success.
  moteur(UN_PROBLEME_DEUX_VIGILANCES, "exit 2\n");
  continuer();
  f.bouton()->click();
  ASSERT_TRUE(attendre([&] { return f.bouton()->isEnabled(); }));
  EXPECT_EQ(f.verdict()->etat(), "repos");
  EXPECT_EQ(f.verdict()->phrase()->text(), "L'analyse n'a pas abouti");
  EXPECT_EQ(f.verdict()->detail()->text(), "L'analyse s'est interrompue.\n\ncode 2");
  EXPECT_EQ(f.bouton()->text(), "Analyser à nouveau");
  EXPECT_FALSE(f.bouton()->icon().isNull());
  EXPECT_TRUE(f.elements().empty());
  EXPECT_TRUE(f.carte_surveillance()->isVisible());
  attendu_repos_ou_echec(false);
  ASSERT_TRUE(f.rapport().has_value());
  EXPECT_EQ(f.rapport()->constats.size(), 3u);
}

// At its first size the idle screen shows whole, banner included, in both
// languages, with or without the last-result button.
TEST_F(Fenetre, LEcranDeReposTientEntierASaPremiereTaille) {
  for (const bool avec_dernier : {false, true})
    for (const char* langue : {"fr", "en"}) {
      SCOPED_TRACE(std::string(langue) + (avec_dernier ? " avec le dernier résultat" : ""));
      definir_langue(langue);
      if (avec_dernier) dernier_rapport(UN_PROBLEME_DEUX_VIGILANCES);
      fenetre_.reset();
      FenetrePrincipale& f = fenetre();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
      EXPECT_EQ(f.bouton_dernier_scan()->isVisible(), avec_dernier);
      EXPECT_EQ(f.width(), 720);
      EXPECT_EQ(f.zone()->verticalScrollBar()->maximum(), 0);
      QWidget* banniere = f.elements().at(0);
      EXPECT_LE(banniere->mapTo(f.zone()->viewport(), QPoint(0, banniere->height())).y(),
                f.zone()->viewport()->height());
      for (QWidget* w : std::initializer_list<QWidget*>{f.verdict(), f.bouton(), f.rassurance(),
                                                         f.carte_surveillance(), f.bouton_langue()})
        EXPECT_LE(w->mapTo(&f, QPoint(0, w->height())).y(), f.height()) << w->metaObject()->className();
    }
}

TEST_F(Fenetre, VerdictSelonLesConstats) {
  const struct {
    ordered_json doc;
    const char* etat;
    const char* phrase;
    const char* detail;
    std::size_t nb_cartes;
  } cas[] = {
      {document({}, {}), "serein", "Tout va bien", "Votre ordinateur se porte bien. Il n'y a rien à faire.", 0},
      {document({{1, "R1-activite-normale", "Rien"}}, {}), "serein", "Tout va bien",
       "Votre ordinateur se porte bien. Il n'y a rien à faire.", 1},
      {document({{2, "R2-swap-actif", "Swap"}, {2, "R8-demarrage-charge", "Démarrage"}}, {}), "vigilance",
       "2 points à surveiller", "Swap.", 2},
      {document({{2, "R2-swap-actif", "Swap"}}, {}), "vigilance", "1 point à surveiller", "Swap.", 1},
      {document({{1, "R1-activite-normale", "Rien"}, {3, "R3-redemarrage-requis", "Redémarrer"},
                 {3, "R6-disque-plein", "Plein"}},
                {}),
       "probleme", "2 problèmes trouvés", "Redémarrer.", 3},
      // Lines not checked are no points to watch; a line in alert without a
      // finding is one, and the verdict names it (no card: the banner and the
      // summary are the two elements).
      {document({}, {{"memoire", "OK"}, {"disque_sante", "NON EVALUE"}, {"batterie", "SANS OBJET"}}), "serein",
       "Tout va bien", "Votre ordinateur se porte bien. Il n'y a rien à faire.", 2},
      {document({}, {{"memoire", "OK"}, {"eco_navigateur", "ALERTE"}, {"disque_sante", "NON EVALUE"}}), "vigilance",
       "1 point à surveiller", "eco_navigateur — m.", 2},
  };
  for (const auto& [doc, etat, phrase, detail, nb_cartes] : cas) {
    FenetrePrincipale& f = avec_rapport(doc);
    EXPECT_EQ(f.verdict()->etat(), etat) << phrase;
    EXPECT_EQ(f.verdict()->phrase()->text(), QString::fromUtf8(phrase));
    EXPECT_EQ(f.verdict()->detail()->text(), QString::fromUtf8(detail));
    EXPECT_EQ(f.elements().size(), nb_cartes) << phrase;
    EXPECT_TRUE(f.bouton_exporter()->isVisible());
    // No text report beside the stored result: no link to it.
    EXPECT_FALSE(f.lien_rapport()->isVisible());
    fenetre_.reset();
  }
}

// The stored result is read when it is asked for: one found unreadable then
// takes the button away and leaves the idle screen as it was, the file set
// aside, and an analysis still runs.
TEST_F(Fenetre, UnDernierResultatIllisibleSeRetireQuandOnLeDemande) {
  moteur(UN_PROBLEME_DEUX_VIGILANCES);
  ecrire(rapports() + "/dernier.json", R"({"Constats": [1]})");
  FenetrePrincipale& f = fenetre();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_TRUE(f.bouton_dernier_scan()->isVisible());
  f.bouton_dernier_scan()->setFocus();
  f.bouton_dernier_scan()->click();
  EXPECT_FALSE(f.bouton_dernier_scan()->isVisible());
  EXPECT_FALSE(f.rapport().has_value());
  EXPECT_EQ(f.verdict()->etat(), "repos");
  EXPECT_EQ(f.verdict()->phrase()->text(), t("verdict.bonjour"));
  EXPECT_EQ(f.bouton()->text(), "Analyser mon ordinateur");
  EXPECT_FALSE(f.bouton()->icon().isNull());
  ASSERT_EQ(f.elements().size(), 1u);
  EXPECT_TRUE(QFileInfo::exists(rapports() + "/dernier.json.illisible"));
  // The keys do not end up on the language switch.
  EXPECT_NE(QApplication::focusWidget(), f.bouton_langue());
  attendu_repos_ou_echec(false);

  f.bouton()->click();
  continuer();
  ASSERT_TRUE(attendre([&] { return f.rapport().has_value(); }));
  EXPECT_FALSE(f.bouton_dernier_scan()->isVisible());
}

TEST_F(Fenetre, DernierResultatPuisAnalyse) {
  moteur(UN_PROBLEME_DEUX_VIGILANCES);
  continuer();
  FenetrePrincipale& f = avec_rapport(document({{2, "R2-swap-actif", "Ancien"}}, {{"memoire", "ALERTE"}}));
  EXPECT_FALSE(f.bouton_dernier_scan()->isVisible());
  EXPECT_EQ(f.verdict()->phrase()->text(), "1 point à surveiller");
  // Showing a stored result records no new analysis.
  EXPECT_FALSE(lire_dernier_scan().has_value());
  EXPECT_EQ(f.verdict()->dernier_scan_label()->text(), t("app.dernier_scan_jamais"));
  EXPECT_EQ(f.bouton()->text(), "Analyser à nouveau");
  EXPECT_FALSE(f.bouton()->icon().isNull());

  f.bouton()->click();
  ASSERT_TRUE(attendre([&] { return f.bouton()->isEnabled(); }));
  ASSERT_TRUE(f.rapport_avant().has_value());
  EXPECT_EQ(f.rapport_avant()->constats.front().titre, "Ancien");
  EXPECT_EQ(f.rapport()->constats.size(), 3u);
}

TEST_F(Fenetre, LeBilanMeneAuxCartes) {
  FenetrePrincipale& f = avec_rapport(document(
      {{2, "R1-gros-consommateur", "Premier"}, {3, "R10-navigateur-gourmand", "Navigateur"},
       {2, "R1-gros-consommateur", "Second"}, {1, "R11-paquets-abimes", "Paquets"}},
      {{"programmes", "ALERTE"}, {"navigateur", "ALERTE"}, {"memoire", "OK"}, {"eco_navigateur", "OK"},
       {"paquets", "OK"}}));
  // One entry per rule, where the rule first came, holding its later card.
  const auto& table = f.cartes_par_regle();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].first, "R10-navigateur-gourmand");
  EXPECT_EQ(table[1].first, "R1-gros-consommateur");
  EXPECT_EQ(table[1].second->constat().titre, "Second");
  EXPECT_EQ(f._carte_pour_point("programmes")->constat().titre, "Second");
  EXPECT_EQ(f._carte_pour_point("navigateur")->constat().titre, "Navigateur");
  EXPECT_EQ(f._carte_pour_point("paquets")->constat().titre, "Paquets");
  EXPECT_EQ(f._carte_pour_point("memoire"), nullptr);

  const auto lignes = f.elements().back()->findChildren<QWidget*>("ligneBilan");
  ASSERT_EQ(lignes.size(), 5);
  for (int i : {0, 1, 3, 4}) {
    EXPECT_NE(lignes[i]->findChild<QLabel*>("lienDetail"), nullptr) << i;
    EXPECT_EQ(lignes[i]->cursor().shape(), Qt::PointingHandCursor) << i;
  }
  EXPECT_EQ(lignes[2]->findChild<QLabel*>("lienDetail"), nullptr);
  EXPECT_NE(lignes[2]->cursor().shape(), Qt::PointingHandCursor);

  f.elements().back()->findChild<QPushButton*>("boutonBilan")->click();
  QTest::mousePress(lignes[0], Qt::LeftButton);
  CarteConstat* second = f._carte_pour_point("programmes");
  EXPECT_TRUE(second->styleSheet().contains("2px solid"));
  ASSERT_TRUE(attendre([&] { return !second->styleSheet().contains("2px solid"); }));

  // The browser's memory saving is explained, whatever its state.
  QString titre;
  repondre_au_prochain_modal([&](QWidget* boite) {
    titre = boite->windowTitle();
    boite->close();
  });
  QTest::mousePress(lignes[3], Qt::LeftButton);
  EXPECT_EQ(titre, "Économie de mémoire du navigateur");
}

// Once faded in, no item keeps the fade's effect: the summary would hide its
// card's shadow, and the card with it. The cards get their shadow back.
TEST_F(Fenetre, LeFonduNeResteSurAucunElement) {
  FenetrePrincipale& f = avec_rapport(UN_PROBLEME_DEUX_VIGILANCES);
  ASSERT_TRUE(attendre([&] {
    for (QWidget* w : f.elements())
      if (qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())) return false;
    return true;
  }));
  for (CarteConstat* carte : cartes()) EXPECT_NE(qobject_cast<QGraphicsDropShadowEffect*>(carte->graphicsEffect()), nullptr);
  EXPECT_EQ(f.elements().back()->graphicsEffect(), nullptr);
}

// Both engines' keys lead to the card that explains their line, each key's
// rules in their order whatever the order of the cards.
TEST_F(Fenetre, LesClesDesDeuxMoteursMenentAuxCartes) {
  FenetrePrincipale& f = avec_rapport(document(
      {{3, "R9-refroidissement-physique", "Poussière"}, {2, "R4-bridage-thermique", "Bridage"},
       {2, "R3-uptime-eleve", "Redémarrage"}, {1, "R11-paquets-abimes", "Paquets"}},
      {}));
  const std::pair<const char*, const char*> cas[] = {
      {"redemarrage", "Redémarrage"}, {"redemarrages", "Redémarrage"}, {"chaleur", "Bridage"},
      {"paquets", "Paquets"},         {"fichiers", "Paquets"},         {"eco_navigateur", nullptr},
      {"charge_globale", nullptr},    {"inconnue", nullptr},
  };
  for (const auto& [cle, titre] : cas) {
    CarteConstat* carte = f._carte_pour_point(cle);
    if (!titre) {
      EXPECT_EQ(carte, nullptr) << cle;
      continue;
    }
    ASSERT_NE(carte, nullptr) << cle;
    EXPECT_EQ(carte->constat().titre, QString::fromUtf8(titre)) << cle;
  }
}

// A line leads to its own finding. The wait's line borrows the card that
// accounts for it only while it is in alert: a wait that is fine is no detail of
// the processor's problem, and has no link at all.
TEST_F(Fenetre, UneLigneMeneASonPropreConstat) {
  struct Cas {
    std::vector<C> constats;
    const char* etat;
    const char* carte;
  };
  const Cas cas[] = {
      {{{3, "R1-gros-consommateur", "Processeur"}}, "OK", nullptr},
      {{{3, "R1-gros-consommateur", "Processeur"}}, "ALERTE", "R1-gros-consommateur"},
      {{{3, "R1-gros-consommateur", "Processeur"}, {2, "R12-disque-attente", "Disque"}}, "ALERTE",
       "R12-disque-attente"},
      {{{2, "R12-processeur-sature", "Attente"}}, "OK", "R12-processeur-sature"},
      {{{2, "R2-memoire-saturee", "Mémoire"}}, "NON EVALUE", nullptr},
  };
  for (const Cas& c : cas) {
    fenetre_.reset();
    FenetrePrincipale& f = avec_rapport(document(c.constats, {{"attente", c.etat}}));
    const auto lignes = f.elements().back()->findChildren<QWidget*>("ligneBilan");
    ASSERT_EQ(lignes.size(), 1);
    CarteConstat* carte = f._carte_pour_point("attente", c.etat);
    if (!c.carte) {
      EXPECT_EQ(carte, nullptr) << c.etat;
      EXPECT_EQ(lignes[0]->findChild<QLabel*>("lienDetail"), nullptr) << c.etat;
      continue;
    }
    ASSERT_NE(carte, nullptr) << c.carte;
    EXPECT_EQ(carte->constat().regle, c.carte);
    EXPECT_NE(lignes[0]->findChild<QLabel*>("lienDetail"), nullptr) << c.carte;
  }
}

TEST_F(Fenetre, FermerPendantLAnalyseNeLivreRien) {
  moteur(UN_PROBLEME_DEUX_VIGILANCES);
  FenetrePrincipale& f = fenetre();
  f.bouton()->click();
  ASSERT_TRUE(attendre([&] { return f.verdict()->progres()->value() == 4 * BlocVerdict::ECHELLE_PAS; }));
  EXPECT_TRUE(f.close());
  continuer();
  ASSERT_TRUE(attendre([] { return travaux_en_cours() == 0; }));
  QTest::qWait(50);
  EXPECT_EQ(f.verdict()->etat(), "analyse");
  EXPECT_FALSE(f.rapport().has_value());
}

TEST_F(Fenetre, ChangerDeLangueAuRepos) {
  FenetrePrincipale& f = fenetre();
  f.bouton_langue()->click();
  EXPECT_EQ(langue_courante(), "en");
  EXPECT_EQ(f.verdict()->phrase()->text(), "Let's check your computer's health");
  EXPECT_EQ(f.bouton()->text(), "Analyze my computer");
  EXPECT_FALSE(f.bouton()->icon().isNull());
  EXPECT_EQ(f.verdict()->dernier_scan_label()->text(), "No scan yet");
  EXPECT_EQ(f.rassurance()->text(), "Quick & safe · about 30 seconds");
  ASSERT_EQ(f.elements().size(), 1u);
  bool anglais = false;
  for (QLabel* l : f.elements()[0]->findChildren<QLabel*>()) anglais |= l->text() == "Not scanned yet";
  EXPECT_TRUE(anglais);
}

TEST(DernierScan, Libelle) {
  const double maintenant = 2'000'000'000.0;
  EXPECT_EQ(libelle_dernier_scan(std::nullopt, maintenant), t("app.dernier_scan_jamais"));
  EXPECT_TRUE(libelle_dernier_scan(maintenant - 86399, maintenant).startsWith("Dernière analyse : aujourd'hui à "));
  EXPECT_EQ(libelle_dernier_scan(maintenant - 86400, maintenant), "Dernière analyse : hier");
  EXPECT_EQ(libelle_dernier_scan(maintenant - 2 * 86400 + 1, maintenant), "Dernière analyse : hier");
  EXPECT_EQ(libelle_dernier_scan(maintenant - 3.9 * 86400, maintenant), "Dernière analyse : il y a 3 jours");
}

}  // namespace
}  // namespace sorvane

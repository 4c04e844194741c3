#include "environnement_interface.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_rapport_detaille.h"
#include "interface/theme.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <array>
#include <memory>

namespace sorvane {
namespace {

const Json MACHINE_COMPLETE = {
    {"NomPC", "atelier"},       {"Fabricant", "Dell Inc."},       {"Modele", "Latitude 7490"},
    {"EstPortable", true},      {"Processeur", "Intel(R) Core(TM) i5-8250U"},
    {"RamTotaleGo", 16.0},      {"AgeMachineAns", 4.2},           {"Windows", "Debian GNU/Linux 12 (bookworm)"},
    {"UptimeJours", 12.35},     {"Administrateur", false},        {"DateAnalyse", {{"DateTime", "2026-12-14T08:03:12"}}}};

Rapport rapport_de(Json machine, Json traitement = Json::object(), Json mesures = Json::array(),
                   std::optional<QString> txt = std::nullopt) {
  Json d;
  d["Machine"] = std::move(machine);
  d["Traitement"] = std::move(traitement);
  d["Mesures"] = std::move(mesures);
  Rapport r = Rapport::depuis_json(d);
  r.chemin_txt = std::move(txt);
  return r;
}

class Detail : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    path_des_seules_commandes();
    definir_langue("fr");
  }
  void TearDown() override {
    fenetre_.reset();
    ecrire(porte(), "");
    QTest::qWait(200);
    definir_langue("fr");
    EnvironnementCommandes::TearDown();
  }

  FenetreRapportDetaille& fenetre(const Rapport& r) {
    fenetre_ = std::make_unique<FenetreRapportDetaille>(r);
    fenetre_->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    fenetre_->show();
    return *fenetre_;
  }

  QLabel* etiquette(const char* rangee, const char* nom) const {
    QWidget* ligne = fenetre_->findChild<QWidget*>(rangee);
    return ligne ? ligne->findChild<QLabel*>(nom) : nullptr;
  }
  QString valeur(const char* rangee) const {
    QLabel* l = etiquette(rangee, "valeur");
    return l ? l->text() : QStringLiteral("<absente>");
  }

  QString porte() const { return racine() + "/porte"; }

  std::unique_ptr<FenetreRapportDetaille> fenetre_;
};

TEST_F(Detail, LaFenetreEtSesTroisCartes) {
  FenetreRapportDetaille& f = fenetre(rapport_de(MACHINE_COMPLETE));
  EXPECT_EQ(f.windowTitle(), "Détail technique");
  EXPECT_EQ(f.size(), QSize(620, 720));
  QStringList titres;
  for (QLabel* titre : f.findChildren<QLabel*>("titreCarte")) titres << titre->text();
  EXPECT_EQ(titres, (QStringList{"Cet ordinateur", "Ce que l'application peut faire",
                                 "Programmes les plus actifs pendant l'analyse"}));
}

TEST_F(Detail, LignesDeLaMachine) {
  Json vide_ou_nul = {{"NomPC", nullptr},     {"Fabricant", "inconnu"}, {"Modele", "inconnu"},
                      {"EstPortable", nullptr}, {"RamTotaleGo", nullptr}, {"AgeMachineAns", nullptr},
                      {"Administrateur", nullptr}, {"DateAnalyse", {{"DateTime", nullptr}}}};
  struct Cas {
    const char* nom;
    Json machine;
    std::vector<std::pair<const char*, const char*>> lignes;
  };
  const Cas cas[] = {
      {"complète",
       MACHINE_COMPLETE,
       {{"nom", "atelier (portable)"},
        {"modele", "Dell Inc. Latitude 7490"},
        {"processeur", "Intel(R) Core(TM) i5-8250U"},
        // As the document writes it: 16.0 stays 16.0.
        {"memoire", "16.0 Go"},
        {"age", "4.2 ans"},
        {"systeme", "Debian GNU/Linux 12 (bookworm)"},
        {"allume_depuis", "12.35 jour(s)"},
        {"administrateur", "Non"},
        {"date_analyse", "2026-12-14T08:03:12"}}},
      {"absente ou nulle",
       vide_ou_nul,
       {{"nom", "— (—)"},
        {"modele", "inconnu inconnu"},
        {"processeur", "—"},
        {"memoire", "— Go"},
        {"age", "— ans"},
        {"systeme", "—"},
        {"allume_depuis", "— jour(s)"},
        {"administrateur", "—"},
        {"date_analyse", "—"}}},
      {"fixe, modèle seul, administrateur",
       {{"NomPC", "bureau"}, {"EstPortable", false}, {"Fabricant", nullptr}, {"Modele", " ThinkCentre "},
        {"Administrateur", true}, {"UptimeJours", 3}, {"DateAnalyse", {{"DateTime", "Sunday 03 January 2027 18:03:44"}}}},
       {{"nom", "bureau (fixe)"},
        {"modele", "ThinkCentre"},
        {"administrateur", "Oui"},
        {"allume_depuis", "3 jour(s)"},
        // The engine's English form, read as a French reader reads a date.
        {"date_analyse", "dimanche 3 janvier 2027 à 18:03"}}},
      {"sans fabricant ni modèle", Json::object(), {{"modele", "—"}}},
      // Whatever the document holds is shown as text, never as markup.
      {"hostile", {{"Processeur", "<b>x</b>"}}, {{"processeur", "<b>x</b>"}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fenetre(rapport_de(c.machine));
    for (const auto& [rangee, attendu] : c.lignes) EXPECT_EQ(valeur(rangee), QString::fromUtf8(attendu)) << rangee;
    EXPECT_EQ(etiquette("processeur", "valeur")->textFormat(), Qt::PlainText);
  }
  definir_langue("en");
  fenetre(rapport_de(MACHINE_COMPLETE));
  EXPECT_EQ(etiquette("nom", "libelle")->text(), "Name");
  EXPECT_EQ(valeur("nom"), "atelier (laptop)");
  // Fixed French units in both languages.
  EXPECT_EQ(valeur("memoire"), "16.0 Go");
  fenetre(rapport_de({{"DateAnalyse", {{"DateTime", "Sunday 03 January 2027 18:03:44"}}}}));
  EXPECT_EQ(valeur("date_analyse"), "Sunday, January 3, 2027 at 18:03");
}

TEST_F(Detail, ComptesDeTraitementDansLeursCouleurs) {
  struct Cas {
    const char* nom;
    Json traitement;
    std::vector<const char*> valeurs;  // auto, assistee, manuelle, non_definie
  };
  const Cas cas[] = {
      {"mêlés", {{"Auto", 2}, {"Assistee", 0}, {"Manuelle", 1.0}, {"ReglesADefinir", {"R12"}}}, {"2", "0", "1", "0"}},
      {"absents", Json::object(), {"0", "0", "0", "0"}},
      {"d'un autre genre", {{"Auto", "3"}, {"Assistee", nullptr}, {"Manuelle", true}, {"NonDefinie", 4}},
       {"0", "0", "0", "4"}},
  };
  const char* rangees[] = {"auto", "assistee", "manuelle",
                           "non_definie"};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fenetre(rapport_de(MACHINE_COMPLETE, c.traitement));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(valeur(rangees[i]), c.valeurs[static_cast<std::size_t>(i)]) << rangees[i];
      const QString couleur = QString::fromLatin1(std::string_view(c.valeurs[static_cast<std::size_t>(i)]) == "0"
                                                      ? theme::TEXTE_DISCRET
                                                      : theme::TEXTE);
      for (const char* nom : {"libelle", "valeur"})
        EXPECT_TRUE(etiquette(rangees[i], nom)->styleSheet().contains("color: " + couleur + ";"))
            << rangees[i] << " " << nom << " " << etiquette(rangees[i], nom)->styleSheet().toStdString();
    }
    // The rules without treatment are not listed.
    for (QLabel* l : fenetre_->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains("R12"));
  }
}

TEST_F(Detail, DixProgrammesAuPlusEtLeursChiffres) {
  Json mesures = Json::array();
  mesures.push_back({{"Nom", "firefox"}, {"PctUnCoeur", 12.0}, {"PctMachine", 3.5}});
  mesures.push_back({{"Nom", nullptr}, {"PctUnCoeur", 0.1234567}, {"PctMachine", 1234567.0}});
  mesures.push_back({{"PctUnCoeur", "beaucoup"}});
  mesures.push_back("pas un objet");  // left out by the report's reading
  for (int i = 4; i < 25; ++i) mesures.push_back({{"Nom", "p" + std::to_string(i)}, {"PctUnCoeur", 25 - i}, {"PctMachine", 1}});
  fenetre(rapport_de(MACHINE_COMPLETE, Json::object(), mesures));
  const auto lignes = fenetre_->findChildren<QWidget*>("ligneProcessus");
  ASSERT_EQ(lignes.size(), 10);
  const std::vector<std::array<const char*, 3>> attendu = {
      {"firefox", "12%", "3.5%"}, {"—", "0.123457%", "1.23457e+06%"}, {"—", "0%", "0%"}, {"p4", "21%", "1%"},
      {"p5", "20%", "1%"},        {"p6", "19%", "1%"},               {"p7", "18%", "1%"}, {"p8", "17%", "1%"},
      {"p9", "16%", "1%"},        {"p10", "15%", "1%"}};
  for (int i = 0; i < 10; ++i) {
    const auto& a = attendu[static_cast<std::size_t>(i)];
    EXPECT_EQ(lignes[i]->findChild<QLabel*>("nomProcessus")->text(), QString::fromUtf8(a[0])) << i;
    EXPECT_EQ(lignes[i]->findChild<QLabel*>("pctUnCoeur")->text(), a[1]) << i;
    EXPECT_EQ(lignes[i]->findChild<QLabel*>("pctMachine")->text(), a[2]) << i;
  }
  EXPECT_NE(fenetre_->findChild<QWidget*>("enteteProcessus"), nullptr);
  EXPECT_EQ(fenetre_->findChild<QLabel*>("processusVide"), nullptr);

  fenetre(rapport_de(MACHINE_COMPLETE));
  EXPECT_TRUE(fenetre_->findChildren<QWidget*>("ligneProcessus").isEmpty());
  EXPECT_EQ(fenetre_->findChild<QWidget*>("enteteProcessus"), nullptr);
  ASSERT_NE(fenetre_->findChild<QLabel*>("processusVide"), nullptr);
  EXPECT_EQ(fenetre_->findChild<QLabel*>("processusVide")->text(), "Aucun programme notable pendant la mesure.");
}

TEST_F(Detail, LesApplicationsDansUneCarteDeLeur) {
  Rapport r = rapport_de(MACHINE_COMPLETE);
  r.applications = {Json{{"Nom", "Firefox ESR"}, {"PctUnCoeur", 180.0}, {"MemoireGo", 2.9}, {"NbProcessus", 14}},
                    Json{{"Nom", ""}, {"PctUnCoeur", "?"}, {"MemoireGo", 0.15}, {"NbProcessus", 2}}};
  fenetre(r);
  QStringList titres;
  for (QLabel* titre : fenetre_->findChildren<QLabel*>("titreCarte")) titres << titre->text();
  EXPECT_EQ(titres.last(), "Applications pendant l'analyse");
  const auto lignes = fenetre_->findChildren<QWidget*>("ligneApplication");
  ASSERT_EQ(lignes.size(), 2);
  QStringList premiere;
  for (QLabel* l : lignes[0]->findChildren<QLabel*>()) premiere << l->text();
  EXPECT_EQ(premiere, (QStringList{"Firefox ESR", "180%", "2.9 Go", "14"}));
  EXPECT_EQ(lignes[1]->findChild<QLabel*>("nomApplication")->text(), "—");
  // A document of an earlier engine has no such card.
  fenetre(rapport_de(MACHINE_COMPLETE));
  EXPECT_TRUE(fenetre_->findChildren<QWidget*>("ligneApplication").isEmpty());
}

TEST_F(Detail, LeLienDuRapportTexteSeulementQuandLeFichierExiste) {
  const QString txt = rapports() + "/Diagnostic-atelier-2026-12-14_0803.txt";
  struct Cas {
    const char* nom;
    std::optional<QString> chemin;
    bool lien;
  };
  ecrire(txt, "texte");
  const Cas cas[] = {
      {"présent", txt, true},
      {"chemin sans fichier", rapports() + "/Diagnostic-parti.txt", false},
      {"sans chemin", std::nullopt, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fenetre(rapport_de(MACHINE_COMPLETE, Json::object(), Json::array(), c.chemin));
    auto* lien = fenetre_->findChild<QPushButton*>("lienTxt");
    EXPECT_EQ(lien != nullptr, c.lien);
    if (lien) {
      EXPECT_EQ(lien->text(), "Ouvrir le fichier technique (.txt)");
    }
  }
}

// From the keyboard: the cards scroll, the link to the text file opens it.
TEST_F(Detail, ToutEstAtteintEtNommeAuClavier) {
  const QString txt = rapports() + "/Diagnostic-atelier-2026-12-14_0803.txt";
  ecrire(txt, "texte");
  FenetreRapportDetaille& f = fenetre(rapport_de(MACHINE_COMPLETE, Json::object(), Json::array(), txt));
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  tous_atteints_et_nommes(f);
  auto* lien = f.findChild<QPushButton*>("lienTxt");
  EXPECT_EQ(role_lu(lien), QAccessible::Link);
  EXPECT_EQ(nom_lu(lien), "Ouvrir le fichier technique (.txt)");
}

TEST_F(Detail, OuvrirLeRapportTexteNeFigePasLaFenetre) {
  const QString txt = rapports() + "/Diagnostic-atelier-2026-12-14_0803.txt";
  ecrire(txt, "texte");
  // An opener that takes its time, as one that runs the viewer itself does.
  faux_programme("xdg-open", "while [ ! -f '" + porte() + "' ]; do /bin/sleep 0.05; done");
  FenetreRapportDetaille& f = fenetre(rapport_de(MACHINE_COMPLETE, Json::object(), Json::array(), txt));
  auto* lien = f.findChild<QPushButton*>("lienTxt");
  ASSERT_NE(lien, nullptr);
  lien->click();
  // Back here while the opener still runs: the window handles events.
  EXPECT_EQ(attendre_appels(1), (std::vector<QStringList>{{"xdg-open", txt}}));
  bool servi = false;
  QTimer::singleShot(0, &f, [&servi] { servi = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return servi; }, 1000));
  ecrire(porte(), "");

  // Removed after the window was built: the link does nothing.
  QFile::remove(journal());
  QFile::remove(txt);
  lien->click();
  QTest::qWait(300);
  EXPECT_TRUE(appels().empty());
}

TEST_F(Detail, UnOuvreurEnEchecLeDit) {
  const QString txt = rapports() + "/Diagnostic-atelier-2026-12-14_0803.txt";
  ecrire(txt, "texte");
  faux_programme("xdg-open", "echo 'xdg-open: no method available' >&2; exit 3");
  FenetreRapportDetaille& f = fenetre(rapport_de(MACHINE_COMPLETE, Json::object(), Json::array(), txt));
  QString titre;
  QString message;
  repondre_au_prochain_modal([&](QWidget* modal) {
    titre = modal->windowTitle();
    if (auto* boite = qobject_cast<QMessageBox*>(modal)) message = boite->text();
    modal->close();
  });
  f.findChild<QPushButton*>("lienTxt")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !titre.isEmpty(); }, 5000));
  EXPECT_EQ(titre, "Ouverture impossible");
  EXPECT_EQ(message, "Aucun programme n'a pu ouvrir le fichier technique :\n" + txt +
                         "\n\n(xdg-open: no method available)");
}

TEST_F(Detail, LaFenetrePrincipaleOuvreUneFenetreParClic) {
  const QString txt = rapports() + "/Diagnostic-atelier-2026-12-14_0803.txt";
  ecrire(txt, "texte");
  Json d;
  d["Machine"] = MACHINE_COMPLETE;
  d["Constats"] = Json::array();
  ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(d.dump()));
  FenetrePrincipale principale;
  principale.show();
  principale.bouton_dernier_scan()->click();
  ASSERT_TRUE(principale.lien_rapport()->isVisible());
  principale.lien_rapport()->click();
  principale.lien_rapport()->click();
  const auto ouvertes = principale.findChildren<FenetreRapportDetaille*>();
  ASSERT_EQ(ouvertes.size(), 2);
  for (FenetreRapportDetaille* o : ouvertes) {
    EXPECT_TRUE(o->isWindow());
    EXPECT_TRUE(o->isVisible());
    EXPECT_TRUE(o->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(o->isModal());
    EXPECT_NE(o->findChild<QPushButton*>("lienTxt"), nullptr);
  }
  // Closed, it is gone; the other stays. Escape closes it as well as the
  // title bar does.
  QPointer<FenetreRapportDetaille> premiere = ouvertes[0];
  premiere->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return premiere.isNull(); }, 2000));
  EXPECT_EQ(principale.findChildren<FenetreRapportDetaille*>().size(), 1);
  QPointer<FenetreRapportDetaille> seconde = ouvertes[1];
  seconde->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(seconde.data()));
  QTest::keyClick(seconde.data(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return seconde.isNull(); }, 2000));
  EXPECT_TRUE(principale.isVisible());
}

}  // namespace
}  // namespace sorvane

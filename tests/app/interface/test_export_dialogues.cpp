// The footer's export and professional settings, driven from the keyboard as a
// user without a mouse would: the client dialog, the save and logo choosers,
// the settings dialog and the messages that end them.

#include "app/export/outils_export.h"
#include "bridge/travaux.h"
#include "environnement_interface.h"
#include "export/parametres_pro.h"
#include "interface/dialogue_client.h"
#include "interface/dialogue_parametres_pro.h"
#include "interface/fenetre_principale.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

namespace sorvane {
namespace {

// Answers the modal windows as they open, one answer each, in order, also
// when an answer opens another modal window from inside the first one. A
// window left without an answer is rejected and noted.
class Repondeur {
 public:
  using Reponse = std::function<void(QWidget*)>;

  explicit Repondeur(std::vector<Reponse> reponses) : reponses_(reponses.begin(), reponses.end()) { _guetter(); }
  ~Repondeur() { *vivant_ = false; }
  Repondeur(const Repondeur&) = delete;
  Repondeur& operator=(const Repondeur&) = delete;

  bool tout_servi() const { return reponses_.empty(); }
  const QStringList& imprevus() const { return imprevus_; }

 private:
  // A fresh timer each time: a timer does not fire again while its own answer
  // runs a nested modal loop.
  void _guetter() {
    QTimer::singleShot(20, [this, vivant = vivant_] {
      if (!*vivant) return;
      _guetter();
      QWidget* modal = QApplication::activeModalWidget();
      // Answered once it has the keyboard, as a person would.
      if (!modal || vus_.contains(modal) || !modal->isActiveWindow()) return;
      vus_ << modal;
      if (reponses_.empty()) {
        imprevus_ << modal->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        return;
      }
      Reponse reponse = std::move(reponses_.front());
      reponses_.pop_front();
      reponse(modal);
    });
  }

  std::deque<Reponse> reponses_;
  QList<QPointer<QWidget>> vus_;
  QStringList imprevus_;
  std::shared_ptr<bool> vivant_ = std::make_shared<bool>(true);
};

// Keys typed where the keyboard focus is, as a person types them.
void taper(const QString& texte) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // One key event per character, accented letters included.
  for (const QChar lettre : texte)
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(lettre), Qt::NoModifier);
}
void touche(Qt::Key cle) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, cle);
}

// What the desktop does once a chooser closes: the keyboard goes back to the
// window under it. The off-screen platform leaves that to the test.
void reprendre_clavier(QWidget* fenetre) {
  fenetre->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(fenetre));
}

struct Message {
  QString titre;
  QString texte;
  friend bool operator==(const Message&, const Message&) = default;
};

void PrintTo(const Message& m, std::ostream* flux) {
  *flux << '{' << m.titre.toStdString() << ", " << m.texte.toStdString() << '}';
}

class ExportDialogues : public EnvironnementUi {
 protected:
  void TearDown() override {
    fenetre_.reset();
    arreter_travaux(std::chrono::seconds(10));
    EnvironnementUi::TearDown();
  }

  FenetrePrincipale& fenetre() {
    if (!fenetre_) {
      fenetre_ = std::make_unique<FenetrePrincipale>();
      fenetre_->show();
      EXPECT_TRUE(QTest::qWaitForWindowActive(fenetre_.get()));
    }
    return *fenetre_;
  }

  // The window showing a stored report of these findings.
  FenetrePrincipale& avec_rapport(std::initializer_list<std::pair<int, const char*>> constats) {
    ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(document(constats).dump()));
    FenetrePrincipale& f = fenetre();
    f.bouton_dernier_scan()->click();
    return f;
  }

  static Json document(std::initializer_list<std::pair<int, const char*>> constats) {
    Json d;
    d["Machine"] = {{"Fabricant", "Dell Inc."}, {"Modele", "Latitude"}};
    d["Constats"] = Json::array();
    for (const auto& [gravite, regle] : constats)
      d["Constats"].push_back({{"Gravite", gravite}, {"Regle", regle}, {"Titre", std::string("Titre ") + regle}});
    return d;
  }

  // Answers a message box by noting it and pressing Enter on its button.
  Repondeur::Reponse noter() {
    return [this](QWidget* modal) {
      auto* boite = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(boite, nullptr) << modal->windowTitle().toStdString();
      messages_.push_back({boite->windowTitle(), boite->text()});
      QTest::keyClick(boite, Qt::Key_Return);
    };
  }

  // Answers the client dialog from the keyboard: the name, then Enter.
  static Repondeur::Reponse client(const QString& nom) {
    return [nom](QWidget* modal) {
      auto* d = qobject_cast<DialogueClient*>(modal);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(QApplication::focusWidget(), d->champ());
      taper(nom);
      touche(Qt::Key_Return);
    };
  }

  // Answers a file chooser with a path typed in its name field, then Enter.
  static Repondeur::Reponse fichier(const QString& chemin, std::function<void(QFileDialog*)> verifier = {}) {
    return [chemin, verifier](QWidget* modal) {
      auto* d = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(d, nullptr) << modal->windowTitle().toStdString();
      if (verifier) verifier(d);
      // The name field has the keyboard: the path replaces the name offered.
      auto* champ = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(champ, nullptr);
      ASSERT_TRUE(d->isAncestorOf(champ));
      QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
      taper(chemin);
      touche(Qt::Key_Return);
    };
  }

  static Repondeur::Reponse refuser() {
    return [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); };
  }

  bool servi(const Repondeur& r) { return QTest::qWaitFor([&] { return r.tout_servi(); }, 5000); }

  std::unique_ptr<FenetrePrincipale> fenetre_;
  std::vector<Message> messages_;
};

TEST_F(ExportDialogues, LeDialogueClientAuClavier) {
  DialogueClient d;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  EXPECT_EQ(d.windowTitle(), "Informations client");
  EXPECT_EQ(d.champ()->accessibleName(), "Nom du client (optionnel)");
  EXPECT_EQ(QApplication::focusWidget(), d.champ());
  touche(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), d.bouton_annuler());
  touche(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), d.bouton_generer());
  EXPECT_EQ(d.bouton_generer()->text(), "Générer le PDF");
  EXPECT_TRUE(d.bouton_generer()->isDefault());
  touche(Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(ExportDialogues, ExportAuClavierAvecEntrepriseEtClient) {
  // Read when the window is built.
  ecrire(application() + "/parametres_pro.json", R"({"nom_entreprise": "Atelier <Dupont> & Fils"})");
  FenetrePrincipale& f = avec_rapport({{3, "R6-disque-plein"}, {2, "R8-demarrage-charge"}});
  EXPECT_EQ(f.parametres_pro().nom_entreprise, "Atelier <Dupont> & Fils");
  const QString cible = racine() + "/client.pdf";
  Repondeur r({client("  Jeanne & <Fils>  "),
               fichier(cible,
                       [](QFileDialog* d) {
                         EXPECT_EQ(d->windowTitle(), "Exporter le rapport");
                         EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
                         EXPECT_EQ(d->nameFilters(), QStringList{"PDF (*.pdf)"});
                         ASSERT_EQ(d->selectedFiles().size(), 1);
                         EXPECT_EQ(d->selectedFiles()[0], QDir::current().filePath("rapport-sorvane.pdf"));
                       }),
               noter()});
  ASSERT_TRUE(f.bouton_exporter()->isVisible());
  f.bouton_exporter()->setFocus();
  touche(Qt::Key_Space);
  ASSERT_TRUE(servi(r));
  EXPECT_TRUE(r.imprevus().isEmpty()) << r.imprevus().join(", ").toStdString();
  EXPECT_EQ(messages_, (std::vector<Message>{{"Rapport exporté", "Enregistré : " + cible}}));
  const QString texte = texte_pdf(cible);
  EXPECT_TRUE(texte.contains("Client : Jeanne & <Fils> ")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Atelier <Dupont> & Fils"));
  // Shown alone, the report has nothing to compare with.
  EXPECT_FALSE(texte.contains("AVANT / APRÈS"));
}

// Qt's own chooser speaks the interface's language from the start and follows
// every switch of the language button; so do the standard buttons of a message
// box and the error texts Qt writes itself.
TEST_F(ExportDialogues, LeSelecteurDeFichierParleLaLangueDeLInterface) {
  struct Cas {
    bool basculer;
    const char* enregistrer;
    const char* annuler;
    const char* nom_fichier;
    const char* bouton_non;
  };
  const Cas cas[] = {
      {false, "&Enregistrer", "Annuler", "&Nom de fichier :", "&Non"},
      {true, "&Save", "Cancel", "File &name:", "&No"},
      {true, "&Enregistrer", "Annuler", "&Nom de fichier :", "&Non"},
  };
  // What the program does once its application exists.
  ASSERT_TRUE(traduire_qt());
  FenetrePrincipale& f = avec_rapport({{3, "R6-disque-plein"}});
  for (const Cas& c : cas) {
    if (c.basculer) f.bouton_langue()->click();
    QStringList boutons;
    QStringList etiquettes;
    Repondeur r({client("Jeanne"), [&](QWidget* modal) {
                   for (auto* b : modal->findChildren<QPushButton*>()) boutons << b->text();
                   for (auto* l : modal->findChildren<QLabel*>()) etiquettes << l->text();
                   QTest::keyClick(modal, Qt::Key_Escape);
                 }});
    f.bouton_exporter()->click();
    ASSERT_TRUE(servi(r));
    EXPECT_TRUE(boutons.contains(c.enregistrer)) << boutons.join(" | ").toStdString();
    EXPECT_TRUE(boutons.contains(c.annuler)) << boutons.join(" | ").toStdString();
    EXPECT_TRUE(etiquettes.contains(c.nom_fichier)) << etiquettes.join(" | ").toStdString();
    EXPECT_EQ(QMessageBox(QMessageBox::Question, "", "", QMessageBox::No).button(QMessageBox::No)->text(),
              c.bouton_non);
    reprendre_clavier(&f);
  }
}

TEST_F(ExportDialogues, AvantApresQuandUneSecondeAnalyseSuitLaPremiere) {
  // The engine of the test: the second report, as soon as asked. $3 is the
  // output folder.
  ecrire(home() + "/modele.json",
         QByteArray::fromStdString(document({{2, "R8-demarrage-charge"}, {2, "R2-swap-actif"}, {1, "R7-batterie-usee"}}).dump()));
  const QString moteur = application() + "/sorvane_linux";
  ecrire(moteur, "#!/bin/sh\ncp \"$HOME/modele.json\" \"$3/Diagnostic-faux-2026-12-15_1000.json\"\n");
  QFile::setPermissions(moteur, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  FenetrePrincipale& f = avec_rapport({{3, "R6-disque-plein"}, {2, "R8-demarrage-charge"}, {1, "R9-refroidissement"}});
  f.bouton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.analyse_en_cours(); }, 20000));
  ASSERT_TRUE(f.rapport_avant().has_value());
  const QString cible = racine() + "/avant-apres.pdf";
  Repondeur r({client("Jeanne"), fichier(cible), noter()});
  f.bouton_exporter()->click();
  ASSERT_TRUE(servi(r));
  const QString texte = texte_pdf(cible);
  for (const char* attendu :
       {"AVANT / APRÈS L'INTERVENTION 2 point(s) avant intervention → 2 point(s) après",
        "RÉSOLU PENDANT L'INTERVENTION ✓ Titre R6-disque-plein ✓ Titre R9-refroidissement APPARU DEPUIS",
        "APPARU DEPUIS • Titre R2-swap-actif • Titre R7-batterie-usee"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << " dans " << texte.toStdString();
}

TEST_F(ExportDialogues, AnnulerEchouerOuNeRienAvoirNeDitJamaisReussi) {
  const QString cible = racine() + "/rapport.pdf";
  const QString absent = racine() + "/absent/rapport.pdf";
  struct Cas {
    const char* nom;
    std::vector<Repondeur::Reponse> reponses;
    std::vector<Message> messages;
    QString ecrit;  // the file that must exist afterwards, if any
  };
  const Cas cas[] = {
      {"client annulé", {refuser()}, {}, {}},
      {"enregistrement annulé", {client("Jeanne"), refuser()}, {}, {}},
      {"dossier absent",
       {client("Jeanne"), fichier(absent), noter()},
       {{"Échec de l'export", t("export.erreur_dossier", {{"chemin", racine() + "/absent"}})}},
       {}},
      // A name of spaces is no name: the PDF has no client line.
      {"client fait d'espaces", {client("   "), fichier(cible), noter()}, {{"Rapport exporté", "Enregistré : " + cible}},
       cible},
  };
  FenetrePrincipale& f = avec_rapport({{3, "R6-disque-plein"}});
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    messages_.clear();
    QFile::remove(cible);
    Repondeur r(c.reponses);
    f._exporter_rapport();
    ASSERT_TRUE(servi(r));
    QTest::qWait(100);
    EXPECT_TRUE(r.imprevus().isEmpty()) << r.imprevus().join(", ").toStdString();
    EXPECT_EQ(messages_, c.messages);
    EXPECT_EQ(QFile::exists(cible), !c.ecrit.isEmpty());
    if (!c.ecrit.isEmpty()) {
      EXPECT_FALSE(texte_pdf(c.ecrit).contains("Client :"));
    }
  }

  // Without a report on screen: the message, and no dialog.
  fenetre_.reset();
  messages_.clear();
  Repondeur r({noter()});
  fenetre()._exporter_rapport();
  ASSERT_TRUE(servi(r));
  EXPECT_EQ(messages_, (std::vector<Message>{{"Rapport indisponible", "Relancez une analyse pour régénérer le rapport."}}));
}

TEST_F(ExportDialogues, LesParametresProAuClavier) {
  const QString image = racine() + "/logo.png";
  QImage(32, 32, QImage::Format_RGB32).save(image);
  FenetrePrincipale& f = avec_rapport({{3, "R6-disque-plein"}});
  {
    Repondeur r({[&](QWidget* modal) {
      auto* d = qobject_cast<DialogueParametresPro*>(modal);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle(), "Paramètres Pro");
      EXPECT_EQ(d->champ_entreprise()->accessibleName(), "Nom de votre entreprise (optionnel)");
      EXPECT_EQ(d->libelle_logo()->accessibleName(), "Logo (optionnel)");
      EXPECT_EQ(d->libelle_logo()->text(), "Aucun logo choisi");
      EXPECT_EQ(QApplication::focusWidget(), d->champ_entreprise());
      taper("  Réparations Éloïse  ");
      touche(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), d->bouton_logo());
      touche(Qt::Key_Space);  // the logo chooser, answered below, returns here
      reprendre_clavier(d);
      EXPECT_EQ(QApplication::focusWidget(), d->bouton_logo());
      EXPECT_EQ(infobulle_vue(d->libelle_logo()->toolTip()), image);
      touche(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), d->bouton_annuler());
      touche(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), d->bouton_enregistrer());
      touche(Qt::Key_Return);
    },
                 fichier(image, [](QFileDialog* d) {
                   EXPECT_EQ(d->windowTitle(), "Choisir un logo…");
                   EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
                   EXPECT_EQ(d->nameFilters(), QStringList{"Images (*.png *.jpg *.jpeg)"});
                 })});
    f.bouton_parametres_pro()->click();
    ASSERT_TRUE(servi(r));
    EXPECT_TRUE(r.imprevus().isEmpty()) << r.imprevus().join(", ").toStdString();
    EXPECT_EQ(f.parametres_pro(), (ParametresPro{"Réparations Éloïse", image}));
    EXPECT_EQ(lire(application() + "/parametres_pro.json"),
              ("{\n  \"nom_entreprise\": \"Réparations Éloïse\",\n  \"chemin_logo\": \"" + image + "\"\n}").toUtf8());
  }
  // The next export carries them.
  const QString cible = racine() + "/marque.pdf";
  reprendre_clavier(&f);
  Repondeur export_({client({}), fichier(cible), noter()});
  f.bouton_exporter()->click();
  ASSERT_TRUE(servi(export_));
  EXPECT_TRUE(texte_pdf(cible).contains("Réparations Éloïse Rapport de diagnostic Sorvane"));
  EXPECT_EQ(images_pdf(cible), 1);
}

TEST_F(ExportDialogues, UnLogoChoisiPuisAnnuleNeChangeRien) {
  ecrire(application() + "/parametres_pro.json", R"({"nom_entreprise": "Atelier", "chemin_logo": "/ancien.png"})");
  const QByteArray avant = lire(application() + "/parametres_pro.json");
  const QString nouveau = racine() + "/nouveau.png";
  QImage(8, 8, QImage::Format_RGB32).save(nouveau);
  FenetrePrincipale& f = fenetre();
  for (Qt::Key fin : {Qt::Key_Escape, Qt::Key_Space}) {  // Escape, or Cancel pressed
    Repondeur r({[fin, nouveau](QWidget* modal) {
      auto* d = qobject_cast<DialogueParametresPro*>(modal);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->champ_entreprise()->text(), "Atelier");
      EXPECT_EQ(infobulle_vue(d->libelle_logo()->toolTip()), "/ancien.png");
      d->champ_entreprise()->setText("Autre");
      d->bouton_logo()->click();
      EXPECT_EQ(infobulle_vue(d->libelle_logo()->toolTip()), nouveau);
      reprendre_clavier(d);
      if (fin == Qt::Key_Space) d->bouton_annuler()->setFocus();
      touche(fin);
    },
                 fichier(nouveau)});
    f._ouvrir_parametres_pro();
    ASSERT_TRUE(servi(r));
    EXPECT_EQ(f.parametres_pro(), (ParametresPro{"Atelier", "/ancien.png"}));
    EXPECT_EQ(lire(application() + "/parametres_pro.json"), avant);
  }
}

}  // namespace
}  // namespace sorvane

#include "bridge/i18n.h"
#include "bridge/rapport.h"
#include "export/export_rapport.h"
#include "export/export_rapport_detail.h"
#include "outils_export.h"
#include "support/environnement.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <QDate>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {
namespace {

struct C {
  int gravite;
  const char* regle;
  const char* titre;
  const char* explication = "Explication.";
  const char* action = "Conseil.";
  const char* technique = "technique";
};

Rapport rapport(std::initializer_list<C> constats, Json machine = {{"Fabricant", "Dell Inc."}, {"Modele", "Latitude 7490"}}) {
  Json d;
  d["Machine"] = std::move(machine);
  d["Constats"] = Json::array();
  for (const C& c : constats)
    d["Constats"].push_back({{"Gravite", c.gravite}, {"Regle", c.regle}, {"Titre", c.titre},
                             {"Explication", c.explication}, {"Action", c.action}, {"Technique", c.technique}});
  return Rapport::depuis_json(d);
}

const C DISQUE{3, "R6-disque-plein", "Disque presque plein"};
const C PROCESSUS{3, "R1-processus-bloque", "Un programme tourne à vide"};
const C BATTERIE{1, "R7-batterie-usee", "La batterie a vieilli"};
const C DEMARRAGE{2, "R8-demarrage-charge", "Démarrage chargé"};
const C MEMOIRE{2, "R2-swap-actif", "Mémoire juste"};

class Export : public EnvironnementIsole {
 protected:
  void SetUp() override {
    EnvironnementIsole::SetUp();
    definir_langue("fr");
  }
  void TearDown() override {
    definir_langue("fr");
    EnvironnementIsole::TearDown();
  }

  QString pdf(const QString& nom = QStringLiteral("rapport.pdf")) const { return racine() + "/" + nom; }

  // Exports and reads the text back.
  QString exporter(const Rapport& r, const QString& client = {}, const std::optional<Rapport>& avant = std::nullopt,
                   const QString& entreprise = {}, const QString& logo = {}) {
    exporter_pdf(r, pdf(), client, avant, entreprise, logo);
    return texte_pdf(pdf());
  }

  // A square logo, or any image in its proportions.
  QString logo(int largeur = 64, int hauteur = 64) const {
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(QColor("#7C3FD4"));
    const QString chemin = racine() + QStringLiteral("/logo-%1x%2.png").arg(largeur).arg(hauteur);
    EXPECT_TRUE(image.save(chemin));
    return chemin;
  }

  // What a folder holds besides what the test put there: leftovers of a
  // failed export.
  static QStringList contenu(const QString& dossier) {
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

TEST_F(Export, EnteteSelonEntrepriseEtLogo) {
  const QString illisible = racine() + "/pas-une-image.png";
  ecrire(illisible, "ceci n'est pas une image");
  struct Cas {
    const char* nom;
    QString entreprise;
    QString logo;
    bool titre_seul;
    int images;
  };
  const Cas cas[] = {
      {"rien", {}, {}, true, 0},
      {"entreprise seule", "Atelier Dupont", {}, false, 0},
      {"logo seul", {}, logo(), false, 1},
      {"les deux", "Atelier Dupont", logo(), false, 1},
      {"logo illisible", "Atelier Dupont", illisible, false, 0},
      {"logo illisible sans entreprise", {}, illisible, true, 0},
      {"logo absent", {}, racine() + "/absent.png", true, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString texte = exporter(rapport({DISQUE}), {}, std::nullopt, c.entreprise, c.logo);
    EXPECT_EQ(texte.contains("SORVANE — Rapport de diagnostic"), c.titre_seul);
    EXPECT_EQ(texte.contains("Rapport de diagnostic Sorvane"), !c.titre_seul);
    EXPECT_EQ(texte.contains("Atelier Dupont"), !c.entreprise.isEmpty());
    // The brand comes first; the product stays named under it and at the foot.
    if (!c.entreprise.isEmpty()) {
      EXPECT_LT(texte.indexOf("Atelier Dupont"), texte.indexOf("Rapport de diagnostic Sorvane"));
    }
    EXPECT_TRUE(texte.contains("Généré avec Sorvane"));
    EXPECT_EQ(images_pdf(pdf()), c.images);
  }
}

TEST_F(Export, UnLogoGardeSesProportionsEtUnGrandLogoNAlourditPasLeFichier) {
  const QString large = logo(4000, 1000);
  const QString html = detail::_html_entete("Atelier", QSize(48, 12));
  EXPECT_TRUE(html.contains(R"(<img src="logo_pro" width="48" height="12">)")) << html.toStdString();
  exporter_pdf(rapport({DISQUE}), pdf(), {}, std::nullopt, {}, large);
  EXPECT_EQ(images_pdf(pdf()), 1);
  const QString liste = sortie_outil(SORVANE_PDFIMAGES, {"-list", pdf()});
  // width height as embedded: at most four times the drawn size.
  EXPECT_TRUE(liste.contains(QRegularExpression("\\s192\\s+48\\s"))) << liste.toStdString();
}

TEST_F(Export, DateMachineEtClient) {
  struct Cas {
    const char* nom;
    Json machine;
    const char* attendu;
  };
  const Cas cas[] = {
      {"fabricant et modèle", {{"Fabricant", "Dell Inc."}, {"Modele", "Latitude 7490"}}, "Dell Inc. Latitude 7490"},
      {"tous deux inconnus", {{"Fabricant", "inconnu"}, {"Modele", "inconnu"}}, "Ordinateur"},
      {"modèle seul", {{"Fabricant", "inconnu"}, {"Modele", "ThinkPad"}}, "ThinkPad"},
      {"nuls", {{"Fabricant", nullptr}, {"Modele", nullptr}}, "Ordinateur"},
      {"absents", Json::object(), "Ordinateur"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString texte = exporter(rapport({DISQUE}, c.machine), "Jeanne Martin");
    // The moment of the export, not of the analysis.
    const QRegularExpression ligne("(\\d\\d)/(\\d\\d)/(\\d{4}) (\\d\\d):(\\d\\d) — " +
                                   QRegularExpression::escape(c.attendu) + " ");
    const auto trouve = ligne.match(texte);
    ASSERT_TRUE(trouve.hasMatch()) << texte.toStdString();
    EXPECT_EQ(trouve.captured(3), QDate::currentDate().toString("yyyy"));
    EXPECT_TRUE(texte.contains("Client : Jeanne Martin"));
  }
  EXPECT_FALSE(exporter(rapport({DISQUE})).contains("Client :"));
}

// Exported later, the report still says when the machine was measured, as the
// interface's reader reads a date; without a date it says nothing of it.
TEST_F(Export, DateDeLAnalyseDansLaLangueDeLInterface) {
  const Json machine = {{"DateAnalyse", {{"DateTime", "Sunday 03 January 2027 18:03:44"}}}};
  const std::pair<const char*, const char*> cas[] = {
      {"fr", "Analyse effectuée le dimanche 3 janvier 2027 à 18:03"},
      {"en", "Scan performed on Sunday, January 3, 2027 at 18:03"},
  };
  for (const auto& [langue, attendu] : cas) {
    definir_langue(langue);
    const QString texte = exporter(rapport({DISQUE}, machine));
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << texte.toStdString();
  }
  definir_langue("fr");
  EXPECT_FALSE(exporter(rapport({DISQUE})).contains("Analyse effectuée"));
}

TEST_F(Export, ConstatsDuPlusGraveAuMoinsGraveAvecLeursQuatreTextes) {
  const QString texte = exporter(rapport({
      {1, "R7-batterie-usee", "La batterie a vieilli", "Elle tient 71 % de sa charge.", "Rien d'urgent.", "usure 29 %"},
      {3, "R6-disque-plein", "Disque presque plein", "Il reste 2 Go.", "Faites de la place.", "/ : 98 %"},
      {2, "R8-demarrage-charge", "Démarrage chargé", "12 programmes démarrent.", "Désactivez-en.", "12 entrées"},
  }));
  const QStringList ordre = {"1 problème et 1 point à surveiller",
                             "À RÉPARER", "Disque presque plein", "Il reste 2 Go.", "Action : Faites de la place.", "/ : 98 %",
                             "À SURVEILLER", "Démarrage chargé", "12 programmes démarrent.", "Action : Désactivez-en.",
                             "12 entrées",
                             "BON À SAVOIR", "La batterie a vieilli", "Elle tient 71 % de sa charge.",
                             "Action : Rien d'urgent.", "usure 29 %",
                             "Généré avec Sorvane"};
  qsizetype depuis = 0;
  for (const QString& morceau : ordre) {
    const qsizetype ici = texte.indexOf(morceau, depuis);
    ASSERT_GE(ici, 0) << morceau.toStdString() << " après " << depuis << " dans " << texte.toStdString();
    depuis = ici + morceau.size();
  }
}

TEST_F(Export, SansConstatEnAnglais) {
  definir_langue("en");
  const QString texte = exporter(rapport({}));
  // The report's own headings stay French; the summary follows the interface.
  for (const char* attendu : {"SORVANE — Rapport de diagnostic", "Everything is fine", "Aucun point à signaler.",
                              "Généré avec Sorvane"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << " dans " << texte.toStdString();
  EXPECT_TRUE(exporter(rapport({DEMARRAGE})).contains("TO WATCH"));
  EXPECT_TRUE(texte.indexOf("Everything is fine") < texte.indexOf("Aucun point à signaler."));

  // The count under the summary says what was not checked and what does not
  // apply, as the application does.
  Rapport avec_lignes = rapport({});
  for (const char* etat : {"OK", "NON EVALUE", "SANS OBJET"})
    avec_lignes.controles.push_back(Controle::depuis_json(Json{{"Cle", "batterie"}, {"Etat", etat}}));
  const QString compte = exporter(avec_lignes);
  EXPECT_TRUE(compte.contains("3 examined — 1 OK, 1 not checked, 1 not applicable")) << compte.toStdString();
  EXPECT_FALSE(compte.contains("to watch"));
  definir_langue("fr");
}

TEST_F(Export, ApplicationsApresLesConstats) {
  Rapport r = rapport({PROCESSUS});
  r.applications = {Json{{"Nom", "Éditeur de texte"}, {"PctUnCoeur", 180.0}, {"MemoireGo", 2.9}, {"NbProcessus", 14}},
                    Json{{"Nom", "<b>Dolphin</b>"}, {"PctUnCoeur", 0.6}, {"MemoireGo", 0.15}, {"NbProcessus", 2}}};
  const QString texte = exporter(r);
  EXPECT_TRUE(texte.contains("Applications pendant l'analyse")) << texte.toStdString();
  EXPECT_TRUE(texte.contains(QString::fromUtf8("Éditeur de texte")));
  EXPECT_TRUE(texte.contains("<b>Dolphin</b>"));  // a name is printed as it is, never read as markup
  EXPECT_TRUE(texte.contains("2.9 Go"));
  EXPECT_LT(texte.indexOf(QString::fromUtf8("Un programme tourne à vide")), texte.indexOf("Applications pendant"));
  // A document without the list prints no heading for it.
  EXPECT_FALSE(exporter(rapport({PROCESSUS})).contains("Applications pendant"));
}

TEST_F(Export, ComparaisonAvantApres) {
  struct Cas {
    const char* nom;
    Rapport avant;
    Rapport apres;
    QStringList presents;
    QStringList absents;
  };
  const C autre_disque{2, "R6-disque-plein", "Un autre disque presque plein"};
  const Cas cas[] = {
      {"résolus et apparus",
       rapport({PROCESSUS, DISQUE, BATTERIE}),
       rapport({autre_disque, DEMARRAGE, {1, "R9-refroidissement", "Refroidissement à surveiller"}}),
       // Severities 3 and 2 only: 2 before, 2 after; the battery (1) is
       // listed as resolved all the same.
       {"AVANT / APRÈS L'INTERVENTION", "2 point(s) avant intervention → 2 point(s) après",
        "RÉSOLU PENDANT L'INTERVENTION ✓ Un programme tourne à vide ✓ La batterie a vieilli APPARU DEPUIS",
        "APPARU DEPUIS • Démarrage chargé • Refroidissement à surveiller"},
       // A rule still present through another finding is not resolved.
       {"✓ Disque presque plein", "• Un autre disque"}},
      {"mêmes règles",
       rapport({DISQUE, DEMARRAGE, BATTERIE}),
       rapport({DEMARRAGE, autre_disque, DISQUE, BATTERIE}),
       {"2 point(s) avant intervention → 3 point(s) après", "RÉSOLU PENDANT L'INTERVENTION Aucun."},
       {"APPARU DEPUIS"}},
      {"tout résolu",
       rapport({DISQUE, DEMARRAGE, MEMOIRE}),
       rapport({}),
       {"3 point(s) avant intervention → 0 point(s) après", "✓ Disque presque plein ✓ Démarrage chargé ✓ Mémoire juste",
        "Aucun point à signaler."},
       {"Aucun.", "APPARU DEPUIS"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString texte = exporter(c.apres, {}, c.avant);
    for (const QString& p : c.presents) EXPECT_TRUE(texte.contains(p)) << p.toStdString() << " dans " << texte.toStdString();
    for (const QString& a : c.absents) EXPECT_FALSE(texte.contains(a)) << a.toStdString();
    // Between the summary and the first finding.
    EXPECT_LT(texte.indexOf("AVANT / APRÈS"), texte.indexOf("Généré avec Sorvane"));
  }
  EXPECT_FALSE(exporter(rapport({DISQUE})).contains("AVANT / APRÈS"));
}

TEST_F(Export, MarquesDEmphaseEnGrasViolet) {
  struct Cas {
    const char* texte;
    const char* html;
  };
  const Cas cas[] = {
      {"Fermez << firefox >> maintenant", R"(Fermez <b style="color:#7C3FD4;">firefox</b> maintenant)"},
      {"<<Performances>> puis <<Mémoire>>",
       R"(<b style="color:#7C3FD4;">Performances</b> puis <b style="color:#7C3FD4;">Mémoire</b>)"},
      {"Il reste **2 Go** sur **64 Go**", R"(Il reste <b style="color:#7C3FD4;">2 Go</b> sur <b style="color:#7C3FD4;">64 Go</b>)"},
      // Escaped first: a marked name holding markup stays text.
      {"<< <i>&x >>", R"(<b style="color:#7C3FD4;">&lt;i&gt;&amp;x</b>)"},
      // Unclosed or split over two lines: left as typed.
      {"a < b & **non fermé", "a &lt; b &amp; **non fermé"},
      {"<<début\nfin>>", "&lt;&lt;début\nfin&gt;&gt;"},
  };
  for (const Cas& c : cas) EXPECT_EQ(detail::_vers_html(QString::fromUtf8(c.texte)), QString::fromUtf8(c.html)) << c.texte;

  // What Qt makes of it: the term bold and purple, its neighbours neither.
  QTextDocument document;
  document.setHtml(detail::_bloc_probleme(
      rapport({{3, "R1", "Titre", "Le programme << firefox >> prend **97 %**.", "Fermez <<firefox>>."}}).constats[0]));
  int termes = 0;
  for (QTextBlock bloc = document.begin(); bloc.isValid(); bloc = bloc.next())
    for (auto it = bloc.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.text() == "firefox" || f.text() == "97 %") {
        ++termes;
        EXPECT_EQ(f.charFormat().fontWeight(), QFont::Bold) << f.text().toStdString();
        EXPECT_EQ(f.charFormat().foreground().color(), QColor("#7C3FD4")) << f.text().toStdString();
      } else if (f.text().startsWith("Le programme")) {
        EXPECT_NE(f.charFormat().foreground().color(), QColor("#7C3FD4"));
      }
    }
  EXPECT_EQ(termes, 3);

  const QString texte = exporter(rapport({{3, "R1-processus-bloque", "Titre", "Le programme << firefox >> prend **97 %** d'un cœur.",
                                           "Fermez <<firefox>>."}}));
  EXPECT_TRUE(texte.contains("Le programme firefox prend 97 % d'un cœur.")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Action : Fermez firefox."));
  EXPECT_FALSE(texte.contains("<<"));
  EXPECT_FALSE(texte.contains("**"));
}

TEST_F(Export, LesTextesHostilesSImprimentTelsQuels) {
  const QString texte =
      exporter(rapport({{3, "R1-processus-bloque", "<h1>Titre</h1> & co", "Explication <img src=x>", "Action &amp; <b>",
                         "<script>alert(1)</script> (PID 12)"}},
                       {{"Fabricant", "<Acer>"}, {"Modele", "A&B \"X\""}}),
               "<i>Jeanne</i> & \"Fils\"", std::nullopt, "<b>Dupont & Fils</b> <br>", {});
  for (const char* attendu : {"<h1>Titre</h1> & co", "Explication <img src=x>", "Action : Action &amp; <b>",
                              "<script>alert(1)</script> (PID 12)", "<Acer> A&B \"X\"", "Client : <i>Jeanne</i> & \"Fils\"",
                              "<b>Dupont & Fils</b> <br>"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << " dans " << texte.toStdString();
}

TEST_F(Export, AccentsEtSignesAvecLeursPolicesIncorporees) {
  const QString texte = exporter(rapport({PROCESSUS, DISQUE, BATTERIE}), "Éloïse Çağlar", rapport({MEMOIRE, DISQUE}),
                                 "Réparations & Cie — Île-de-France", logo());
  for (const char* attendu : {"Éloïse Çağlar", "Réparations & Cie — Île-de-France", "→", "✓ Mémoire juste",
                              "• Un programme tourne à vide", "RÉSOLU PENDANT L'INTERVENTION", "À RÉPARER", "BON À SAVOIR"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << " dans " << texte.toStdString();
  const auto polices = polices_pdf(pdf());
  ASSERT_FALSE(polices.empty());

  // A name in a script whose letters join prints joined (the text then
  // holds their joined forms), while Latin letters stay apart: "office"
  // copied out of the PDF is "office", not "o" and a ligature.
  const QString arabe = QString::fromUtf8("محمد علي");
  const QString client = exporter(rapport({DISQUE}), arabe + " office");
  const qsizetype debut = client.indexOf("Client : ");
  ASSERT_GE(debut, 0) << client.toStdString();
  const QString ligne = client.mid(debut + 9, 20);
  EXPECT_TRUE(std::any_of(ligne.begin(), ligne.end(), [](QChar c) { return c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF; }))
      << ligne.toStdString();
  EXPECT_TRUE(ligne.normalized(QString::NormalizationForm_KC).contains(arabe)) << ligne.toStdString();
  EXPECT_TRUE(client.contains("office")) << client.toStdString();
  bool gras = false;
  for (const PolicePdf& p : polices) {
    EXPECT_TRUE(p.incorporee) << p.nom.toStdString();
    gras = gras || p.nom.contains("Bold");
  }
  EXPECT_TRUE(gras);
}

TEST_F(Export, UnEchecDEcritureEstSignaleEtNeLaisseRien) {
  const QString dossier = racine() + "/sortie";
  ASSERT_TRUE(QDir().mkpath(dossier));
  struct Cas {
    const char* nom;
    QString chemin;
    const char* cle;
    std::function<void()> avant;
    std::function<void()> apres;
  };
  std::unique_ptr<SansPasseDroit> sans_passe_droit;
  std::unique_ptr<DisqueBientotPlein> disque;
  const Cas cas[] = {
      {"dossier absent", racine() + "/absent/rapport.pdf", "export.erreur_dossier", {}, {}},
      {"dossier en lecture seule", dossier + "/rapport.pdf", "export.erreur_ecriture",
       [&] {
         QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         sans_passe_droit = std::make_unique<SansPasseDroit>();
         ASSERT_TRUE(sans_passe_droit->efficace());
       },
       [&] {
         sans_passe_droit.reset();
         QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
       }},
      {"disque plein", dossier + "/rapport.pdf", "export.erreur_incomplet",
       [&] { disque = std::make_unique<DisqueBientotPlein>(8192); }, [&] { disque.reset(); }},
      {"un dossier à la place du fichier", dossier, "export.erreur_ecriture", {}, {}},
  };
  const Rapport r = rapport({PROCESSUS, DISQUE, DEMARRAGE, MEMOIRE, BATTERIE});
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A report the user already had there stays whole.
    ecrire(dossier + "/rapport.pdf", "ancien rapport");
    if (c.avant) c.avant();
    QString message;
    try {
      exporter_pdf(r, c.chemin, "Client", std::nullopt, "Entreprise");
    } catch (const ErreurExport& e) {
      message = e.message();
    }
    if (c.apres) c.apres();
    const QString debut = t(c.cle, {{"chemin", "@"}}).section(u'@', 0, 0);
    EXPECT_TRUE(!message.isEmpty() && message.startsWith(debut)) << message.toStdString();
    EXPECT_EQ(lire(dossier + "/rapport.pdf"), "ancien rapport");
    EXPECT_EQ(contenu(dossier), QStringList{"rapport.pdf"});
  }
}

TEST_F(Export, DouzeConstatsSurPlusieursPagesChacunEntierEtUnFichierLeger) {
  // As long as the engine writes them: the report runs over several pages.
  std::vector<std::string> titres;
  std::vector<std::string> techniques;
  Json d;
  d["Machine"] = {{"Fabricant", "Dell Inc."}, {"Modele", "Latitude 7490"}};
  d["Constats"] = Json::array();
  for (int i = 1; i <= 12; ++i) {
    titres.push_back("Constat numéro " + std::to_string(i));
    techniques.push_back("technique-" + std::to_string(i) + "-fin");
    d["Constats"].push_back(
        {{"Gravite", 3 - i % 3},
         {"Regle", "R" + std::to_string(i)},
         {"Titre", titres.back()},
         {"Explication",
          "Il ne reste que **2,1 Go** de libre sur 237 Go. Quand le disque est plein, le système n'a plus de place "
          "pour ses fichiers temporaires et tout ralentit ; << Firefox >> et les mises à jour en souffrent d'abord."},
         {"Action", "Faites de la place : videz la corbeille et déplacez vos vidéos vers un disque externe."},
         {"Technique", techniques.back()}});
  }
  exporter_pdf(Rapport::depuis_json(d), pdf(), "Jeanne Martin", rapport({DISQUE, MEMOIRE}), "Atelier");
  EXPECT_LT(QFileInfo(pdf()).size(), 1024 * 1024);

  // pdftotext ends each page with a form feed.
  const QStringList pages = sortie_outil(SORVANE_PDFTOTEXT, {"-enc", "UTF-8", pdf(), "-"}).split(u'\f', Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 3);
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  for (std::size_t i = 0; i < titres.size(); ++i) {
    const QString titre = QString::fromStdString(titres[i]);
    const QString technique = QString::fromStdString(techniques[i]);
    int page_titre = -1;
    int page_technique = -1;
    for (int p = 0; p < pages.size(); ++p) {
      const QString texte = QString(pages[p]).replace(blancs, QStringLiteral(" "));
      // "Constat numéro 1" is also the start of "Constat numéro 12".
      if (texte.contains(QRegularExpression(QRegularExpression::escape(titre) + "(?!\\d)"))) page_titre = p;
      if (texte.contains(technique)) page_technique = p;
    }
    ASSERT_GE(page_titre, 0) << titres[i];
    // A block never leaves its first lines at the foot of one page and its
    // last on the next.
    EXPECT_EQ(page_titre, page_technique) << titres[i];
  }
  // The footer comes once, after the last finding, and every page is numbered.
  EXPECT_TRUE(pages.last().contains("Généré avec Sorvane"));
  for (int p = 0; p < pages.size(); ++p)
    EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("(^|\\s)%1\\s*$").arg(p + 1)))) << p + 1;
}

TEST_F(Export, RemplaceUnFichierExistantSansLaisserDeTrace) {
  ecrire(pdf(), "ancien");
  exporter_pdf(rapport({DISQUE}), pdf());
  EXPECT_TRUE(lire(pdf()).startsWith("%PDF-"));
  EXPECT_TRUE(texte_pdf(pdf()).contains("Disque presque plein"));
  EXPECT_EQ(contenu(racine()).filter(".partiel"), QStringList{});
  EXPECT_TRUE(QFileInfo(pdf()).permissions().testFlag(QFileDevice::ReadOwner));
}

}  // namespace
}  // namespace sorvane

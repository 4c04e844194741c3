// What a card offers for each finding, and how the card lays out its texts.

#include "environnement_interface.h"
#include "interface/choix_bouton.h"
#include "interface/theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using G = ChoixBouton::Genre;

// One line of the decision table: the finding's rule, repair kind and technical text, then the
// button expected. The platform comes last with a default, so that the Linux rows can leave it
// out.
struct CasChoix {
  const char* regle;
  const char* reparation;
  const char* technique;
  G genre;
  const char* action;
  const char* libelle;
  bool secondaire;
  bool pour_windows = false;
};

// The rule picks the action and the repair kind picks the wording: R3-uptime-eleve leads to a
// restart under AUTO and under NON DEFINIE, with a different label. Closing a program also needs a
// target read from the technical text, "name (PID number)". An empty name, a number of 0 or one
// that is not a number leaves nothing to close on Linux, and the finding gets a badge, or nothing
// at all when its kind is MANUELLE.
const CasChoix CAS_CHOIX[] = {
    // The Linux engine's rules with their repair kinds.
    {"R1-processus-bloque", "AUTO", "gnome-shell (PID 1873) : 35.2% d'un coeur, 4.4% machine", G::bouton,
     "fermer_programme", "Réparer", false},
    {"R1-gros-consommateur", "ASSISTEE", "firefox (PID 4242) : 97.5% d'un coeur, 12.2% machine", G::bouton,
     "fermer_programme", "Voir comment faire", true},
    {"R1-activite-normale", "RIEN A FAIRE", "firefox (PID 4242) : 12.0% d'un coeur", G::aucun, "", "", false},
    {"R2-memoire-saturee", "ASSISTEE", "", G::bouton, "ouvrir_gestionnaire_taches", "Voir comment faire", true},
    {"R2-swap-actif", "ASSISTEE", "", G::bouton, "ouvrir_gestionnaire_taches", "Voir comment faire", true},
    {"R2-compression-memoire", "ASSISTEE", "", G::bouton, "ouvrir_gestionnaire_taches", "Voir comment faire", true},
    {"R3-redemarrage-requis", "AUTO", "", G::badge, "", "", false},
    {"R3-uptime-eleve", "AUTO", "", G::bouton, "redemarrer", "Réparer", false},
    {"R4-bridage-thermique", "MANUELLE", "", G::bouton, "limiter_cpu", "Réduire la charge du processeur", false},
    {"R4-frequence-basse", "ASSISTEE", "", G::bouton, "plan_alimentation", "Voir comment faire", true},
    // Linux has no fast startup to turn off: the advice stays alone.
    {"R5-plantages", "MANUELLE", "", G::aucun, "", "", false},
    {"R6-disque-plein", "AUTO", "", G::bouton, "liberer_disque", "Réparer", false},
    {"R6-disque-limite", "AUTO", "", G::bouton, "liberer_disque", "Réparer", false},
    {"R6-disque-sante", "MANUELLE", "", G::aucun, "", "", false},
    {"R7-batterie-usee", "MANUELLE", "", G::aucun, "", "", false},
    {"R9-refroidissement-physique", "MANUELLE", "", G::aucun, "", "", false},
    {"R8-demarrage-charge", "ASSISTEE", "", G::bouton, "ouvrir_demarrage", "Voir comment faire", true},
    {"R10-navigateur-gourmand", "ASSISTEE", "firefox : 3.1 Go", G::bouton, "reglages_navigateur", "Voir comment faire",
     true},
    {"R11-paquets-abimes", "ASSISTEE", "", G::badge, "", "", false},
    // A browser page guides, whatever the kind says.
    {"R10-navigateur-gourmand", "AUTO", "chrome : 2.0 Go", G::bouton, "reglages_navigateur", "Réparer", true},
    // Cases no treatment was chosen for stay visible.
    {"R99-inconnue", "NON DEFINIE", "", G::badge, "", "", false},
    {"R3-uptime-eleve", "NON DEFINIE", "", G::bouton, "redemarrer", "⚠ Pas encore pris en charge", false},
    // A kind this application does not know.
    {"R6-disque-plein", "PLUS TARD", "", G::bouton, "liberer_disque", "Faire de la place", false},
    {"R99-inconnue", "PLUS TARD", "", G::badge, "", "", false},
    // A close with nothing to close.
    {"R1-processus-bloque", "AUTO", "35.2% d'un coeur", G::badge, "", "", false},
    {"R1-processus-bloque", "MANUELLE", "35.2% d'un coeur", G::aucun, "", "", false},
    {"R1-gros-consommateur", "ASSISTEE", "(PID 12) : 50.0% d'un coeur", G::badge, "", "", false},
    {"R1-gros-consommateur", "ASSISTEE", "firefox (PID abc) : 50.0%", G::badge, "", "", false},
    {"R1-gros-consommateur", "ASSISTEE", "firefox (PID 0) : 50.0%", G::badge, "", "", false},
    // Windows closes by name when the number is missing.
    {"R1-gros-consommateur", "ASSISTEE", "firefox (PID abc) : 50.0%", G::bouton, "fermer_programme",
     "Voir comment faire", true, true},
    {"R1-gros-consommateur", "ASSISTEE", "(PID 12) : 50.0%", G::badge, "", "", false, true},
    // On Windows abnormal shutdowns lead to turning fast startup off.
    {"R5-plantages", "MANUELLE", "", G::bouton, "desactiver_hibernation", "Désactiver le démarrage rapide", false,
     true},
};

// Runs the table through choisir_bouton. The platform is an argument, not a build setting, so the
// Windows rows are tested on Linux too.
TEST(Choix, ParRegleEtGenreDeReparation) {
  for (const CasChoix& cas : CAS_CHOIX) {
    // Several rows share a rule and a kind and differ in the technical text or the platform, so
    // all four go into the trace that identifies a failing row.
    SCOPED_TRACE(std::string(cas.regle) + " / " + cas.reparation + " / " + cas.technique +
                 (cas.pour_windows ? " / Windows" : ""));
    // No closing verdict is passed, so what is tested here is the choice made from the finding
    // alone.
    const ChoixBouton choix = choisir_bouton(constat(cas.regle, cas.reparation, cas.technique), cas.pour_windows);
    EXPECT_EQ(choix.genre, cas.genre);
    EXPECT_EQ(choix.action, QString::fromUtf8(cas.action));
    EXPECT_EQ(choix.libelle, QString::fromUtf8(cas.libelle));
    EXPECT_EQ(choix.secondaire, cas.secondaire);
  }
}

// What a close would do now decides whether the card offers it: a program
// already gone shows closed, another account's gets nothing, and one that
// holds the session keeps a button whose handler offers a restart.
TEST(ChoixBouton, SelonCeQueFeraitLaFermeture) {
  using V = VerdictFermeture;
  // Named locals because the table below keeps references to them: they must stay alive until the
  // loop has ended. One is the finding repaired outright, the other the one that only guides, so
  // both button styles meet the verdicts.
  const Constat bloque = constat("R1-processus-bloque", "AUTO", "gnome-shell (PID 1873) : 35.2% d'un coeur");
  const Constat gros = constat("R1-gros-consommateur", "ASSISTEE", "firefox (PID 4242) : 97.5% d'un coeur");
  struct Cas {
    const Constat& constat;
    // Empty when nobody has asked what a close would do; the choice then falls back on the rule
    // and the repair kind, as in the table above.
    std::optional<V> verdict;
    ChoixBouton attendu;
  };
  // An already closed program overrides the repair kind: for firefox "Voir comment faire",
  // secondary, becomes "Fermé", not secondary. An empty pair of braces is a default choice,
  // meaning that the card offers nothing. A program that holds the session keeps the same button
  // as one that can be closed.
  const Cas cas[] = {
      {bloque, V::fermer, {G::bouton, "fermer_programme", "Réparer", false}},
      {bloque, V::tient_la_session, {G::bouton, "fermer_programme", "Réparer", false}},
      {gros, V::tient_la_session, {G::bouton, "fermer_programme", "Voir comment faire", true}},
      {bloque, V::deja_ferme, {G::ferme, "fermer_programme", "Fermé", false}},
      {gros, V::deja_ferme, {G::ferme, "fermer_programme", "Fermé", false}},
      {bloque, V::autre_utilisateur, {}},
      {gros, V::autre_utilisateur, {}},
      {gros, std::nullopt, {G::bouton, "fermer_programme", "Voir comment faire", true}},
  };
  // A failing row prints its rule and the verdict as a number, with -1 for no verdict.
  for (const Cas& c : cas)
    EXPECT_EQ(choisir_bouton(c.constat, false, c.verdict), c.attendu)
        << c.constat.regle.toStdString() << " " << (c.verdict ? static_cast<int>(*c.verdict) : -1);
  // Only a close looks at it.
  const Constat memoire = constat("R2-memoire-saturee", "ASSISTEE", "RAM disponible 0.85 Go");
  // The same verdict that turns a close into "Fermé" leaves the memory finding with its ordinary
  // button.
  EXPECT_EQ(choisir_bouton(memoire, false, V::deja_ferme).genre, G::bouton);
}

class Carte : public EnvironnementCartes {};

// Fills the card's texts with markup and checks three things in turn: style and margins, the text
// of each label with its format, then the vertical order once the card is laid out.
TEST_F(Carte, DisposeLesTextesEnTexteBrut) {
  // Markup is put in the technical text, the place, the title, the explanation and the advice, so
  // a label that interpreted it would show a different text or format.
  Constat c = constat("R1-gros-consommateur", "ASSISTEE", "<h1>x (PID 4242) : 97.5% d'un coeur, 12.2% machine",
                      "Moniteur <b>systeme</b>", 3);
  c.titre = "<h1>x consomme";
  c.explication = "Le programme <<firefox>> & co";
  c.action = "Fermez <i>le</i>";
  CarteConstat carte(c);

  EXPECT_EQ(carte.objectName(), "carte");
  EXPECT_EQ(carte.styleSheet(), theme::carte("carte", 18));
  const QMargins marges = carte.layout()->contentsMargins();
  EXPECT_EQ(marges, QMargins(24, 20, 24, 20));
  EXPECT_EQ(carte.layout()->spacing(), 12);

  // Looks a label up by its object name and gives null when there is none, hence the ASSERT on the
  // first use.
  auto label = [&](const char* nom) { return carte.findChild<QLabel*>(nom); };
  ASSERT_NE(label("pastille"), nullptr);
  EXPECT_EQ(label("pastille")->text(), "À RÉPARER");
  EXPECT_EQ(label("pastille")->styleSheet(), theme::pastille(3));
  EXPECT_EQ(label("titre")->text(), "<h1>x consomme");
  EXPECT_EQ(label("technique")->text(), c.technique);
  EXPECT_EQ(label("ou")->text(), "📍  Moniteur <b>systeme</b>");
  EXPECT_TRUE(label("ou")->styleSheet().contains("italic"));
  EXPECT_TRUE(label("conseil")->styleSheet().contains(QString("background: ") + theme::FOND));
  // Only the two rich labels read markup, and they escape the engine's text.
  for (QLabel* l : carte.findChildren<QLabel*>()) {
    // Compared as pointers: these two widgets are the exceptions, and any other label in the card
    // must be plain text.
    if (l == label("explication") || l == label("conseil")) {
      EXPECT_EQ(l->textFormat(), Qt::RichText);
      // The advice was given as "Fermez <i>le</i>". Finding the tag unchanged in the label's
      // source would mean that Qt reads it as italics instead of showing it.
      EXPECT_FALSE(l->text().contains("<i>"));
    } else {
      EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    }
  }
  // The explanation ends in "& co", so its source must hold the escaped form.
  EXPECT_TRUE(label("explication")->text().contains("&amp; co"));
  // Top to bottom: header, explanation, advice, place, technical line, button.
  carte.resize(640, carte.sizeHint().height());
  // Positions are read just after this, so the card is shown and its layout forced to run; before
  // that the geometries would not be the final ones.
  carte.show();
  carte.layout()->activate();
  QWidget* ordre[] = {label("pastille"), label("titre"),     label("explication"), label("conseil"),
                      label("ou"),       label("technique"), bouton_de(carte)};
  // Starts at 1 because each widget is compared with the one before it. The tops must strictly
  // increase, so two parts on the same row would fail.
  for (std::size_t i = 1; i < std::size(ordre); ++i)
    EXPECT_LT(ordre[i - 1]->geometry().top(), ordre[i]->geometry().top()) << i;
  EXPECT_GT(bouton_de(carte)->geometry().left(), carte.width() / 2) << "the button sits at the right";
}

// Inside the main window, whose sheet gives every widget the page colour, the
// place line must show the card under it, not a dark strip.
TEST_F(Carte, LaLigneDuLieuLaisseVoirLaCarte) {
  QWidget fenetre;
  // A sheet set on the window reaches its descendants too, so a label without a background of its
  // own would be painted in the page colour over the card.
  fenetre.setStyleSheet(QString("QWidget { background: %1; }").arg(theme::FOND));
  auto* colonne = new QVBoxLayout(&fenetre);
  // Created without a parent; adding it to the column gives it to the window, which deletes it
  // when the test ends.
  auto* carte = new CarteConstat(constat("R7-batterie-usee", "MANUELLE", "usure 29 %", "Batterie", 2));
  colonne->addWidget(carte);
  fenetre.resize(640, 400);
  fenetre.show();
  // Lets the pending layout and show events run, so that the label sizes used below are settled
  // before the picture is taken.
  QApplication::processEvents();
  const QImage image = fenetre.grab().toImage();
  // The picture counts physical pixels while widget positions are logical ones. At a ratio of 2,
  // the point (100, 50) is read at (200, 100); without the product the wrong spot would be
  // sampled.
  const qreal ratio = image.devicePixelRatio();
  for (const char* nom : {"ou", "technique", "titre"}) {
    const QLabel* label = carte->findChild<QLabel*>(nom);
    ASSERT_NE(label, nullptr) << nom;
    // The right end of the line, past its short text.
    const QPoint point = label->mapTo(&fenetre, QPoint(label->width() - 4, label->height() / 2));
    // The spot is 4 pixels from the label's right edge, at half its height, where only background
    // should be. Comparing names compares red, green and blue, and leaves out the alpha channel.
    EXPECT_EQ(image.pixelColor(point * ratio).name(), QColor(theme::CARTE).name()) << nom;
  }
}

// The rule and the repair kind stay the same in the three cards, so the change in wording and
// style can come from the severity alone.
TEST_F(Carte, PastilleParGravite) {
  const std::pair<int, const char*> cas[] = {{3, "À RÉPARER"}, {2, "À SURVEILLER"}, {1, "BON À SAVOIR"}};
  for (const auto& [gravite, libelle] : cas) {
    CarteConstat carte(constat("R7-batterie-usee", "MANUELLE", {}, {}, gravite));
    QLabel* pastille = carte.findChild<QLabel*>("pastille");
    EXPECT_EQ(pastille->text(), libelle);
    EXPECT_EQ(pastille->styleSheet(), theme::pastille(gravite));
  }
}

// Four findings for the four looks: an action button, a secondary button that guides, a disabled
// badge, and no button at all.
TEST_F(Carte, BoutonBadgeOuRien) {
  CarteConstat action(constat("R3-uptime-eleve", "AUTO"));
  ASSERT_NE(bouton_de(action), nullptr);
  EXPECT_EQ(bouton_de(action)->text(), "Réparer");
  EXPECT_EQ(bouton_de(action)->styleSheet(), theme::bouton_action() + theme::focus_bouton_action());
  EXPECT_EQ(bouton_de(action)->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(bouton_de(action)->isEnabled());

  // The repair kind is AUTO, like the restart above, yet the style is the secondary one: the
  // browser rule decides it, not the kind.
  CarteConstat guide(constat("R10-navigateur-gourmand", "AUTO", "firefox : 3.1 Go"));
  EXPECT_EQ(bouton_de(guide)->styleSheet(), theme::bouton_secondaire() + theme::focus_bouton_secondaire());

  CarteConstat badge(constat("R11-paquets-abimes", "ASSISTEE"));
  EXPECT_EQ(bouton_de(badge), nullptr);
  // The badge is a push button too, but bouton_de does not return it, so it is looked up by its
  // own name. Being disabled, it cannot be pressed.
  auto* b = badge.findChild<QPushButton*>("badgeNonPrisEnCharge");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(), "⚠  Pas encore pris en charge");
  EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(b->styleSheet().contains(QString("1px dashed ") + theme::TEXTE_DISCRET));

  // Looks for push buttons of whatever name, so a badge would be caught as well as an action
  // button.
  CarteConstat rien(constat("R7-batterie-usee", "MANUELLE"));
  EXPECT_TRUE(rien.findChildren<QPushButton*>().isEmpty());
  EXPECT_EQ(rien.findChild<QLabel*>("ou"), nullptr) << "no place given, no pin line";
}

}  // namespace
}  // namespace sorvane

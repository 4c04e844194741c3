#include "environnement_interface.h"
#include "interface/boites_carte.h"
#include "interface/case_a_cocher.h"
#include "interface/fenetre_limite_cpu.h"
#include "interface/interface.h"
#include "interface/interface_detail.h"
#include "interface/theme.h"

#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sorvane {
namespace {

TEST(Accentuer, MarquesEtEchappement) {
  const QString c = "#123456";
  const QString b = "<b style=\"color: #123456;\">";
  const struct {
    const char* entree;
    QString attendu;
  } cas[] = {
      {"**12** points", b + "12</b> points"},
      {"Cliquez sur << Fermer >> en haut", "Cliquez sur " + b + "Fermer</b> en haut"},
      {"<<Firefox>> et **3**", b + "Firefox</b> et " + b + "3</b>"},
      {"a < b & c", "a &lt; b &amp; c"},
      {"<h1>x</h1> \"l'a\"", "&lt;h1&gt;x&lt;/h1&gt; &quot;l&#39;a&quot;"},
      {"**jamais fermé", "**jamais fermé"},
      {"**a\nb**", "**a\nb**"},
      {"<< <b> >>", b + "&lt;b&gt;</b>"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(detail::_accentuer(QString::fromUtf8(entree), c), attendu) << entree;
}

TEST(Libelles, LeTexteSimpleNInterpreteJamaisDeBalises) {
  std::unique_ptr<QLabel> simple(texte("<h1>x", theme::T_TEXTE, theme::TEXTE));
  EXPECT_EQ(simple->textFormat(), Qt::PlainText);
  std::unique_ptr<QLabel> riche(texte_riche("<h1>x **1**", theme::T_TEXTE, theme::TEXTE));
  EXPECT_EQ(riche->textFormat(), Qt::RichText);
  EXPECT_FALSE(riche->text().contains("<h1>"));
  EXPECT_TRUE(riche->text().contains(QString("color: ") + theme::ACCENT));
}

TEST(Libelles, UneInfobulleMontreSonTexteTelQuel) {
  for (const QString& texte : {QString("<b>x</b>"), QString("/home/a/&amp; <img src=x>"), QString("/tmp/simple")})
    EXPECT_EQ(infobulle_vue(infobulle(texte)), texte) << texte.toStdString();
  EXPECT_TRUE(infobulle({}).isEmpty());
}

// A Linux desktop entry may name its icon by a file; a Windows report names
// the program file, whose icon only the shell draws, and never for a file that
// is not there.
TEST(Icones, SelonCeQueLeRapportNomme) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString image = dossier.filePath(QStringLiteral("appli.png"));
  QImage carre(16, 16, QImage::Format_ARGB32);
  carre.fill(Qt::red);
  ASSERT_TRUE(carre.save(image));
  EXPECT_TRUE(icone_programme({}).isNull());
  EXPECT_FALSE(icone_programme(image).isNull());
  EXPECT_TRUE(icone_programme(dossier.filePath(QStringLiteral("absent.exe"))).isNull());
  EXPECT_TRUE(icone_programme(dossier.filePath(QStringLiteral("absent.EXE"))).isNull());
}

TEST(Styles, EtatsSansCouleurEtTuiles) {
  EXPECT_TRUE(theme::pastille(0).contains(QString("color: ") + theme::TEXTE_DISCRET));
  EXPECT_TRUE(theme::pastille(4).contains(QString("background: ") + theme::FOND));
  EXPECT_EQ(theme::tuile_bandeau("NON EVALUE"), theme::tuile_bandeau("OK"));
  EXPECT_EQ(theme::tuile_bandeau("SANS OBJET"), theme::tuile_bandeau("OK"));
  EXPECT_TRUE(theme::tuile_bandeau("ALERTE").contains(QString("solid ") + theme::ROUGE));
  EXPECT_EQ(theme::bilan_icone("INCONNU"), "?");
  EXPECT_STREQ(theme::bilan_couleur("INCONNU"), theme::TEXTE_DISCRET);
}

class Confirmation : public EnvironnementUi {};

TEST_F(Confirmation, SeulLeBoutonQuiNommeLActionAccepte) {
  repondre_au_prochain_modal([](QWidget* boite) {
    for (QPushButton* b : boite->findChildren<QPushButton*>())
      if (b->text() == "Redémarrer") b->click();
  });
  EXPECT_TRUE(demander_confirmation(nullptr, "Titre", "Message", "Redémarrer"));

  repondre_au_prochain_modal([](QWidget* boite) {
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(boite, &echap);
  });
  EXPECT_FALSE(demander_confirmation(nullptr, "Titre", "Message", "Redémarrer"));

  repondre_au_prochain_modal([](QWidget* boite) { boite->close(); });
  EXPECT_FALSE(demander_confirmation(nullptr, "Titre", "Message", "Redémarrer"));
}

TEST_F(Confirmation, LesMessagesSontDuTexteSimple) {
  Qt::TextFormat format = Qt::RichText;
  repondre_au_prochain_modal([&](QWidget* boite) {
    format = static_cast<QMessageBox*>(boite)->textFormat();
    boite->close();
  });
  informer(nullptr, "Titre", "<h1>/home/x");
  EXPECT_EQ(format, Qt::PlainText);
}

// Inside the main window, whose sheet gives every widget the page colour, the
// boxes' buttons must still look like buttons: the one that acts in the
// accent colour, the others on the card colour.
TEST_F(Confirmation, LesBoutonsDesBoitesOntLeurPropreFond) {
  QWidget fenetre;
  fenetre.setStyleSheet(QString("QWidget { background: %1; }").arg(theme::FOND));
  fenetre.resize(400, 300);
  fenetre.show();
  struct Cas {
    const char* nom;
    std::function<void()> ouvrir;
    std::size_t boutons;
  };
  const Cas cas[] = {
      {"confirmation", [&] { demander_confirmation(&fenetre, "Confirmer", "Fermer ?", "Fermer ce programme"); }, 2},
      {"notice", [&] { informer(&fenetre, "Titre", "Message"); }, 1},
      {"échec", [&] { signaler_echec(&fenetre, "La fermeture a échoué.", "refus"); }, 1},
      {"adresse", [&] { proposer_adresse(&fenetre, "about:performance"); }, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<std::pair<QString, QColor>> fonds;
    QString defaut;
    repondre_au_prochain_modal([&](QWidget* boite) {
      QTest::qWait(50);
      const QImage image = boite->grab().toImage();
      const qreal ratio = image.devicePixelRatio();
      for (QPushButton* b : boite->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        const QRect r(b->mapTo(boite, QPoint(0, 0)), b->size());
        fonds.emplace_back(b->text(), image.pixelColor(QPoint(r.left() + 8, r.center().y()) * ratio));
        if (b->isDefault()) defaut = b->text();
      }
      boite->close();
    });
    c.ouvrir();
    ASSERT_EQ(fonds.size(), c.boutons);
    EXPECT_FALSE(defaut.isEmpty());
    for (const auto& [texte, fond] : fonds) {
      EXPECT_NE(fond.name(), QColor(theme::FOND).name()) << texte.toStdString();
      EXPECT_EQ(fond.name(), QColor(texte == defaut ? theme::ACCENT_BOUTON : theme::CARTE).name()) << texte.toStdString();
    }
  }
}

// Every control as drawn, on the page or the card it stands on: its shape
// reaches 3:1 against that background, and so does what the keyboard's focus
// adds to it.
double luminance(QColor c) {
  const auto lineaire = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lineaire(c.redF()) + 0.7152 * lineaire(c.greenF()) + 0.0722 * lineaire(c.blueF());
}
double contraste(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Contraste : public EnvironnementUi {};

TEST_F(Contraste, ChaqueControleSeVoitSurSonFondEtMontreSonFocus) {
  struct Cas {
    const char* nom;
    const char* fond;
    std::function<QWidget*()> faire;
    // Where the control's own shape is measured, away from its text.
    std::function<QRect(QWidget*)> forme;
  };
  const auto case_a = [](bool cochee) {
    return [cochee]() -> QWidget* {
      auto* c = new CaseACocher;
      c->setText("Dropbox");
      c->setChecked(cochee);
      c->setFocusPolicy(Qt::StrongFocus);
      return c;
    };
  };
  const auto boite = [](QWidget*) { return QRect(0, 0, 28, 28); };
  const auto bouton = [](const QString& style) {
    return [style]() -> QWidget* {
      auto* b = new QPushButton("Appliquer");
      b->setStyleSheet(style);
      return b;
    };
  };
  // The filled or outlined edge at the left, before the text.
  const auto bord = [](QWidget* w) { return QRect(0, w->height() / 2 - 2, 8, 4); };
  const Cas cas[] = {
      {"case décochée", theme::FOND, case_a(false), boite},
      {"case décochée sur une carte", theme::CARTE, case_a(false), boite},
      {"case cochée", theme::FOND, case_a(true), boite},
      {"case cochée sur une carte", theme::CARTE, case_a(true), boite},
      {"bouton d'action", theme::FOND, bouton(theme::bouton_action() + theme::focus_bouton_action()), bord},
      {"bouton d'action sur une carte", theme::CARTE, bouton(theme::bouton_action() + theme::focus_bouton_action()),
       bord},
      {"bouton secondaire sur une carte", theme::CARTE,
       bouton(theme::bouton_secondaire() + theme::focus_bouton_secondaire()), bord},
      {"curseur du processeur", theme::FOND,
       []() -> QWidget* {
         auto* fenetre = new FenetreLimiteCpu;
         auto* curseur = fenetre->findChild<QSlider*>("curseur");
         curseur->setParent(nullptr);
         delete fenetre;
         return curseur;
       },
       [](QWidget* w) { return w->rect(); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QWidget page;
    page.setObjectName("page");
    page.setStyleSheet(QStringLiteral("#page { background: %1; }").arg(c.fond));
    auto* colonne = new QVBoxLayout(&page);
    QWidget* controle = c.faire();
    auto* autre = new QPushButton("autre");
    colonne->addWidget(controle);
    colonne->addWidget(autre);
    page.resize(360, 160);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    const QColor fond(c.fond);

    autre->setFocus();
    QApplication::processEvents();
    // Taken from the page, whose background shows around the control.
    const QImage sans = page.grab(controle->geometry()).toImage();
    controle->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(controle->hasFocus());
    const QImage avec = page.grab(controle->geometry()).toImage();

    double forme = 0;
    const QRect zone = c.forme(controle) & QRect(QPoint(), sans.size() / sans.devicePixelRatio());
    for (int y = zone.top(); y <= zone.bottom(); ++y)
      for (int x = zone.left(); x <= zone.right(); ++x) forme = std::max(forme, contraste(sans.pixelColor(x, y), fond));
    EXPECT_GE(forme, 3.0);

    double focus = 0;
    for (int y = 0; y < avec.height(); ++y)
      for (int x = 0; x < avec.width(); ++x)
        if (avec.pixel(x, y) != sans.pixel(x, y)) focus = std::max(focus, contraste(avec.pixelColor(x, y), fond));
    EXPECT_GE(focus, 3.0) << "the focus does not show";
  }
}

}  // namespace
}  // namespace sorvane

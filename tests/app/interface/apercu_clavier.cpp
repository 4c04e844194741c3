// The main window with the keyboard's focus on each kind of control in turn,
// saved as pictures, to see that the focus shows on the dark page; not a test.
//
//   apercu_clavier DOSSIER [fr|en] [surveillance]
//
// With "surveillance", monitoring is on instead (its timer enabled in the
// units on disk, a service manager that takes two seconds to say so): the
// main window's first frame and the one after the answer are saved, as
// surveillance-premiere-image.png and surveillance-confirmee.png.

#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "interface/carte_constat.h"
#include "interface/carte_surveillance.h"
#include "interface/fenetre_principale.h"
#include "interface/theme.h"
#include "interface/tuile_bandeau.h"
#include "monitoring/surveillance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const char* const RAPPORT = R"json({
 "Machine": {"NomPC": "atelier", "DateAnalyse": {"DateTime": "Tuesday 15 December 2026 10:00:00"}},
 "Mesures": [], "Systeme": {},
 "Constats": [
  {"Gravite": 3, "Regle": "R6-disque-plein", "Titre": "Le disque est presque plein", "Explication": "Il reste 3 Go.",
   "Action": "Faites de la place.", "Technique": "/ : 3.1 Go libres", "Reparation": "AUTO"},
  {"Gravite": 2, "Regle": "R8-demarrage-charge", "Titre": "Beaucoup de programmes au démarrage",
   "Explication": "Sept programmes.", "Action": "Retirez ceux qui ne servent pas.", "Technique": "7 entrées",
   "Reparation": "ASSISTEE"}],
 "Controles": [
  {"Cle": "disque_espace", "Point": "Espace libre sur le disque", "Etat": "ALERTE", "Mesure": "3.1 Go libres (4%)"},
  {"Cle": "memoire", "Point": "Mémoire vive", "Etat": "OK", "Mesure": "41 % utilisée"},
  {"Cle": "demarrage_auto", "Point": "Programmes au démarrage", "Etat": "ALERTE", "Mesure": "7 programmes"},
  {"Cle": "batterie", "Point": "Batterie", "Etat": "SANS OBJET", "Mesure": "Ordinateur fixe"}],
 "Produit": {"Nom": "Sorvane", "Editeur": "Kestrova"}, "Traitement": {}, "Score": {}
})json";

}  // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
  QTemporaryDir dossier;
  qputenv("HOME", (dossier.path() + "/home").toUtf8());
  qputenv("XDG_CONFIG_HOME", (dossier.path() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (dossier.path() + "/donnees").toUtf8());
  definir_dossier_application(dossier.path() + "/application");
  QDir().mkpath(dossier.path() + "/donnees/Sorvane/Rapports");
  QFile dernier(dossier.path() + "/donnees/Sorvane/Rapports/dernier.json");
  if (dernier.open(QIODevice::WriteOnly)) dernier.write(RAPPORT);
  dernier.close();

  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  const QString sortie = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  definir_langue(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("fr"));
  if (argc > 3 && QString::fromLocal8Bit(argv[3]) == u"surveillance") {
    const QString unites = dossier.path() + "/config/systemd/user";
    QDir().mkpath(unites + "/timers.target.wants");
    QFile minuterie(unites + "/sorvane-surveillance.timer");
    if (minuterie.open(QIODevice::WriteOnly)) minuterie.write("[Timer]\n");
    minuterie.close();
    QFile::link(unites + "/sorvane-surveillance.timer", unites + "/timers.target.wants/sorvane-surveillance.timer");
    CarteSurveillance::definir_operations({[] {
                                             QThread::msleep(2000);
                                             return true;
                                           },
                                           [] { return true; }, [] { return false; }, [] { return QString(); },
                                           [] { return etat_enregistre(); }, [] { return true; }});
    FenetrePrincipale fenetre;
    fenetre.show();
    (void)QTest::qWaitForWindowExposed(&fenetre, 2000);
    QTest::qWait(50);
    fenetre.screen()->grabWindow(fenetre.winId()).save(sortie + "/surveillance-premiere-image.png");
    (void)QTest::qWaitFor([&] { return !fenetre.carte_surveillance()->occupee(); }, 10000);
    QTest::qWait(100);
    fenetre.screen()->grabWindow(fenetre.winId()).save(sortie + "/surveillance-confirmee.png");
    return 0;
  }
  CarteSurveillance::definir_operations(
      {[] { return false; }, [] { return false; }, [] { return true; }, [] { return QString(); },
       [] { return std::optional<bool>(false); }, [] { return true; }});

  FenetrePrincipale fenetre;
  fenetre.show();
  QApplication::setActiveWindow(&fenetre);
  // Without a window manager the window may never be told it is active.
  (void)QTest::qWaitForWindowActive(&fenetre, 2000);
  QTest::qWait(300);
  const auto photo = [&](QWidget* foyer, const QString& nom) {
    if (foyer) foyer->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    // What the screen shows, effects included, not a fresh rendering.
    fenetre.screen()->grabWindow(fenetre.winId()).save(sortie + "/" + nom + ".png");
  };
  photo(fenetre.bouton(), "repos-analyser");
  photo(fenetre.bouton_dernier_scan(), "repos-dernier");
  photo(fenetre.carte_surveillance()->bouton(), "repos-surveillance");
  photo(fenetre.bouton_langue(), "repos-langue");

  fenetre.bouton_dernier_scan()->click();
  QTest::qWait(900);
  fenetre.elements().back()->findChild<QPushButton*>("boutonBilan")->click();
  const auto tuiles = fenetre.elements().front()->findChildren<TuileBandeau*>();
  photo(tuiles.at(0), "resultats-tuile-alerte");
  photo(tuiles.at(1), "resultats-tuile");
  photo(fenetre.bouton(), "resultats-analyser");
  const auto cartes = fenetre.findChildren<CarteConstat*>();
  for (int i = 0; i < cartes.size(); ++i)
    photo(cartes.at(i)->findChild<QPushButton*>("boutonReparer"), QStringLiteral("resultats-reparer-%1").arg(i));
  photo(fenetre.elements().back()->findChild<QPushButton*>("boutonBilan"), "resultats-bilan");
  photo(fenetre.elements().back()->findChildren<QWidget*>("ligneBilan").at(0), "resultats-ligne");
  photo(fenetre.bouton_exporter(), "resultats-exporter");
  return 0;
}

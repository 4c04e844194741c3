// Every window on the screen the X server gives (run by ecrans_xvfb.sh at
// laptop sizes with a panel): the main window with a stored result, the
// free-space window, the detailed report and the other dialogs, each shown in
// turn as the application opens it. Each must lie wholly inside the room the
// desktop leaves (panels excluded), its title bar's room included, and be no
// smaller than its layout needs (the layout scrolls rather than clips). Prints
// one line per window, exits 1 if any is out of place.
//
//   essai_ecrans [folder for pictures of the main, free-space and detail windows]
//
// The session is the one the environment names (HOME, XDG_DATA_HOME with a
// stored result, XDG_CONFIG_HOME, SORVANE_RACINE).

#include "bridge/i18n.h"
#include "bridge/travaux.h"
#include "interface/carte_surveillance.h"
#include "interface/dialogue_client.h"
#include "interface/dialogue_parametres_pro.h"
#include "interface/ecran.h"
#include "interface/fenetre_confirmation_suppression.h"
#include "interface/fenetre_demarrage.h"
#include "interface/fenetre_detail_case.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/fenetre_limite_cpu.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_rapport_detaille.h"
#include "interface/fenetre_vider_corbeille.h"
#include "interface/theme.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

using namespace sorvane;

bool en_place(QWidget& fenetre, const QString& nom, const QString& photos, const QString& photo) {
  if (!QTest::qWaitForWindowExposed(&fenetre)) {
    std::printf("%s : jamais montrée\n", qPrintable(nom));
    return false;
  }
  // Animations and late layouts settle first.
  QTest::qWait(700);
  const QRect disponible = place_disponible(&fenetre);
  // Without a window manager there is no frame: the room a title bar would
  // take is counted all the same, below the window's corner as a window
  // manager would put its frame.
  QRect cadre = fenetre.frameGeometry();
  if (cadre == fenetre.geometry()) cadre = QRect(fenetre.pos(), fenetre.size().grownBy(CADRE_PROBABLE));
  const QSize besoin = fenetre.minimumSizeHint();
  const bool dedans = disponible.contains(cadre);
  const bool entiere = fenetre.width() >= besoin.width() && fenetre.height() >= besoin.height();
  std::printf("%s : %dx%d+%d+%d dans %dx%d+%d+%d, au moins %dx%d%s%s\n", qPrintable(nom), cadre.width(),
              cadre.height(), cadre.x(), cadre.y(), disponible.width(), disponible.height(), disponible.x(),
              disponible.y(), besoin.width(), besoin.height(), dedans ? "" : " — DÉBORDE",
              entiere ? "" : " — COUPÉE");
  if (!photos.isEmpty() && !photo.isEmpty()) {
    // The whole screen, so that the panel's room shows beside the window.
    fenetre.screen()->grabWindow(0).save(QDir(photos).filePath(photo));
  }
  std::fflush(stdout);
  return dedans && entiere;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  definir_langue(QStringLiteral("fr"));
  const QString photos = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const QString taille = QStringLiteral("%1x%2").arg(QGuiApplication::primaryScreen()->size().width())
                             .arg(QGuiApplication::primaryScreen()->size().height());
  bool tout_va_bien = true;
  CarteSurveillance::definir_operations({[] { return false; }, [] { return false; }, [] { return true; },
                                         [] { return QString(); }, [] { return std::optional<bool>(false); }, [] { return true; }});

  FenetrePrincipale principale;
  // Where a window manager with a panel on top would put a new window.
  principale.move(place_disponible(&principale).topLeft() + QPoint(0, 20));
  principale.show();
  principale.bouton_dernier_scan()->click();
  tout_va_bien &= en_place(principale, QStringLiteral("principale"), photos, "principale-" + taille + ".png");

  OperationsNettoyage operations;
  const QString home = qEnvironmentVariable("HOME");
  operations.estimer = [] { return EstimationNettoyage{qint64(350) * 1024 * 1024, 4, 0, 0, {}}; };
  operations.analyser = [home](int) {
    std::vector<ElementVolumineux> elements;
    for (int i = 0; i < 25; ++i)
      elements.push_back({home + QStringLiteral("/Vidéos/Vacances %1").arg(2000 + i), qint64(25 - i) << 28, i % 3 == 0});
    return elements;
  };
  operations.nettoyer = [](const EstimationNettoyage&) { return ResultatNettoyage{}; };
  operations.envoyer = [](const std::vector<ElementVolumineux>&) { return ResultatNettoyage{}; };
  {
    FenetreLibererPlace liberer(&principale, operations);
    liberer.show();
    tout_va_bien &= en_place(liberer, QStringLiteral("liberer_place"), photos, "liberer-place-" + taille + ".png");
  }

  principale.lien_rapport()->click();
  FenetreRapportDetaille* detail = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<FenetreRapportDetaille*>(w)) detail = d;
  if (detail) {
    tout_va_bien &= en_place(*detail, QStringLiteral("rapport_detaille"), photos, "detail-" + taille + ".png");
    detail->close();
  } else {
    std::printf("rapport_detaille : jamais ouverte\n");
    tout_va_bien = false;
  }

  // The others, one at a time over the main window, as their buttons open them.
  const std::vector<ElementVolumineux> choisis(8, ElementVolumineux{home + "/Photos/Mariage", qint64(3) << 30, true});
  EstimationNettoyage corbeille{qint64(200) << 20, 40, qint64(3) << 30, 30, {}};
  for (int i = 0; i < 30; ++i) {
    ElementCorbeille element;
    element.corbeille = home + "/.local/share/Trash";
    element.nom = QStringLiteral("Ancien document %1.odt").arg(i).toUtf8();
    element.origine = home + "/Documents/" + QString::fromUtf8(element.nom);
    element.octets = qint64(30 - i) << 24;
    corbeille.corbeille.push_back(element);
  }
  const std::pair<const char*, std::function<QDialog*()>> autres[] = {
      {"demarrage", [&] { return new FenetreDemarrage(&principale); }},
      {"limite_cpu", [&] { return new FenetreLimiteCpu(&principale); }},
      {"detail_case", [&] { return new FenetreDetailCase("Système", principale.rapport()->controles, &principale); }},
      {"parametres_pro", [&] { return new DialogueParametresPro(ParametresPro{}, &principale); }},
      {"client", [&] { return new DialogueClient(&principale); }},
      {"confirmation_suppression", [&] { return new FenetreConfirmationSuppression(choisis, &principale); }},
      {"vider_corbeille", [&] { return new FenetreViderCorbeille(corbeille, &principale); }},
  };
  for (const auto& [nom, ouvrir] : autres) {
    QDialog* dialogue = ouvrir();
    dialogue->show();
    tout_va_bien &= en_place(*dialogue, QString::fromLatin1(nom), {}, {});
    delete dialogue;
  }
  arreter_travaux();
  return tout_va_bien ? 0 : 1;
}

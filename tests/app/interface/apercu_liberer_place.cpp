// The free-space window on a home made up for it, to look at it as a user
// would; not a test. It saves what is on screen and quits:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" apercu_liberer_place OUT.png [--langue en]
//       [--coche | --confirmation | --termine | --vider | --nettoye | --clavier | --laisses | --ferme-pendant |
//        --ferme-apres]
//
// --coche ticks three items, --confirmation opens the confirmation for them,
// --termine sends them and shows the closing message, --vider sends them too
// and then opens the trash's emptying confirmation, --nettoye runs the
// automatic clean, --clavier leaves the keyboard focus on the second row (with
// --confirmation, on the confirmation's list). The last three run a clean of
// a few seconds that leaves things in place and fails once: --laisses shows
// its outcome in the window; --ferme-pendant closes the window while it runs
// and shows the wait, --ferme-apres the outcome told once it has ended.

#include "bridge/i18n.h"
#include "cleaning/nettoyage_detail.h"
#include "interface/boites_carte.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/ligne_element.h"
#include "interface/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <QThread>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 MIO = 1024 * 1024;

// Holes only: a home of many gigabytes that takes no room.
void fichier(const QString& chemin, qint64 octets) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile f(chemin);
  if (f.open(QIODevice::WriteOnly)) f.resize(octets);
}

void peupler(const QString& home) {
  fichier(home + "/Downloads/ubuntu-24.04-desktop-amd64.iso", 5980 * MIO);
  fichier(home + "/Downloads/Setup_Jeu_Aventure_2023.exe", 850 * MIO);
  fichier(home + "/Downloads/archive_factures_2022.zip", 120 * MIO);
  for (int i = 0; i < 6; ++i) fichier(home + QStringLiteral("/Videos/Vacances Bretagne 2019/clip%1.mp4").arg(i), 540 * MIO);
  fichier(home + "/Pictures/Photos mariage Julie/album.tar", 1900 * MIO);
  fichier(home + "/Documents/Sauvegarde téléphone Maman/sauvegarde.ab", 2300 * MIO);
  fichier(home + "/Desktop/Montage du court-métrage/rushes.mov", 1150 * MIO);
  fichier(home + "/Videos/Enregistrement de la réunion du conseil municipal du 14 mars, version complète.mp4",
          730 * MIO);
  fichier(home + "/Documents/these-finale.pdf", 48 * MIO);
  fichier(home + "/Documents/.cache-logiciel/index.db", 300 * MIO);
  const QString corbeille = sorvane::detail::_dossier_corbeille();
  fichier(corbeille + "/files/vieux-film.mkv", 1240 * MIO);
  QDir().mkpath(corbeille + "/info");
  QFile fiche(corbeille + "/info/vieux-film.mkv.trashinfo");
  if (fiche.open(QIODevice::WriteOnly))
    fiche.write("[Trash Info]\nPath=" + QFile::encodeName(home).toPercentEncoding("/") +
                "/Downloads/vieux-film.mkv\nDeletionDate=2026-11-02T10:00:00\n");
}

// Saves the screen under the widget's window, and under `aussi`'s, then ends
// every event loop.
void capturer(QWidget* fenetre, const QString& sortie, QWidget* aussi = nullptr) {
  QWidget* haut = fenetre->window();
  QRect cadre = haut->frameGeometry();
  if (aussi) cadre = cadre.united(aussi->window()->frameGeometry());
  const QPixmap image = haut->screen()->grabWindow(0, cadre.x(), cadre.y(), cadre.width(), cadre.height());
  std::printf("%s: %s (%dx%d)\n", image.save(sortie) ? "enregistré" : "échec", qPrintable(sortie), image.width(),
              image.height());
  QCoreApplication::exit(0);
}

// Runs `action` once `pret` holds, polling the event loop.
void quand(const std::function<bool()>& pret, const std::function<void()>& action) {
  auto* minuterie = new QTimer;
  minuterie->setInterval(50);
  QObject::connect(minuterie, &QTimer::timeout, [minuterie, pret, action] {
    if (!pret()) return;
    minuterie->stop();
    minuterie->deleteLater();
    action();
  });
  minuterie->start();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
  QTemporaryDir bac;
  const QString home = bac.filePath("home");
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_DATA_HOME", bac.filePath("donnees").toUtf8());
  qunsetenv("TEMP");
  QDir().mkpath(home);

  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: %s SORTIE.png [--langue en] [--coche|--confirmation|--termine|--nettoye|--clavier]\n",
                 argv[0]);
    return 2;
  }
  const QString sortie = arguments.at(1);
  const qsizetype langue = arguments.indexOf(QStringLiteral("--langue"));
  if (langue > 0 && langue + 1 < arguments.size()) definir_langue(arguments.at(langue + 1));
  peupler(home);

  const bool lent = arguments.contains(QStringLiteral("--laisses")) ||
                    arguments.contains(QStringLiteral("--ferme-pendant")) ||
                    arguments.contains(QStringLiteral("--ferme-apres"));
  OperationsNettoyage operations;
  if (lent)
    operations.nettoyer = [](const EstimationNettoyage&) {
      QThread::sleep(3);
      return ResultatNettoyage{2, 1240 * MIO, 1, 1, 2, 0};
    };
  FenetreLibererPlace fenetre(nullptr, operations);
  fenetre.move(40, 40);
  fenetre.show();
  const auto prete = [&fenetre] {
    return !fenetre.lignes().empty() && fenetre.findChild<QPushButton*>("boutonNettoyer")->isEnabled();
  };
  const auto cocher = [&fenetre] {
    for (const int rang : {0, 2, 3}) fenetre.lignes().at(rang)->case_a_cocher()->setChecked(true);
  };
  const auto plus_tard = [](int ms, std::function<void()> action) { QTimer::singleShot(ms, std::move(action)); };

  if (arguments.contains(QStringLiteral("--vider"))) {
    // The move's message answered, the estimate worked out again, then the
    // clean pressed: its confirmation lists what was just sent.
    repondre_aux_boites_carte([](const BoiteCarte&) { return false; });
    quand(prete, [&] {
      cocher();
      quand([] { return QApplication::activeModalWidget() != nullptr; },
            [&] { QApplication::activeModalWidget()->findChild<QPushButton*>("boutonEnvoyer")->click(); });
      fenetre.findChild<QPushButton*>("boutonEnvoyer")->click();
      quand([&] { return fenetre.findChild<QLabel*>("estimation")->text().contains(QStringLiteral("(4 ")) &&
                         fenetre.findChild<QPushButton*>("boutonNettoyer")->isEnabled(); },
            [&] {
              quand([&fenetre] { return QApplication::activeModalWidget() && QApplication::activeModalWidget() != &fenetre; },
                    [&] { plus_tard(600, [&] { capturer(QApplication::activeModalWidget(), sortie); }); });
              QMetaObject::invokeMethod(fenetre.findChild<QPushButton*>("boutonNettoyer"), &QPushButton::click,
                                        Qt::QueuedConnection);
            });
    });
  } else if (arguments.contains(QStringLiteral("--confirmation")) || arguments.contains(QStringLiteral("--termine"))) {
    const bool termine = arguments.contains(QStringLiteral("--termine"));
    quand(prete, [&, termine] {
      cocher();
      quand([] { return QApplication::activeModalWidget() != nullptr; }, [&, termine] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!termine) {
          if (arguments.contains(QStringLiteral("--clavier")))
            modal->findChild<QWidget*>(QStringLiteral("recapitulatifs"))->setFocus(Qt::TabFocusReason);
          plus_tard(600, [modal, &sortie] { capturer(modal, sortie); });
          return;
        }
        modal->findChild<QPushButton*>("boutonEnvoyer")->click();
        quand([modal] { return QApplication::activeModalWidget() && QApplication::activeModalWidget() != modal; },
              [&] { plus_tard(600, [&] { capturer(QApplication::activeModalWidget(), sortie); }); });
      });
      fenetre.findChild<QPushButton*>("boutonEnvoyer")->click();
    });
  } else if (lent) {
    quand(prete, [&] {
      fenetre.findChild<QPushButton*>("boutonNettoyer")->click();
      if (arguments.contains(QStringLiteral("--laisses"))) {
        quand([&] { return fenetre.findChild<QPushButton*>("boutonNettoyer")->text() == t("nettoyage.auto_fait"); },
              [&] { plus_tard(600, [&] { capturer(&fenetre, sortie); }); });
        return;
      }
      // Closed as a user would, by Escape, while the clean runs.
      plus_tard(300, [&] { fenetre.reject(); });
      if (arguments.contains(QStringLiteral("--ferme-pendant"))) {
        plus_tard(900, [&] { capturer(&fenetre, sortie); });
        return;
      }
      quand([&fenetre] { return QApplication::activeModalWidget() && QApplication::activeModalWidget() != &fenetre; },
            [&] { plus_tard(600, [&] { capturer(&fenetre, sortie, QApplication::activeModalWidget()); }); });
    });
  } else {
    quand(prete, [&] {
      if (arguments.contains(QStringLiteral("--coche"))) cocher();
      if (arguments.contains(QStringLiteral("--clavier"))) {
        fenetre.activateWindow();
        fenetre.lignes().at(1)->case_a_cocher()->setFocus(Qt::TabFocusReason);
      }
      if (arguments.contains(QStringLiteral("--nettoye"))) {
        fenetre.findChild<QPushButton*>("boutonNettoyer")->click();
        quand([&] { return !fenetre.findChild<QPushButton*>("boutonNettoyer")->isEnabled() &&
                           fenetre.findChild<QPushButton*>("boutonNettoyer")->text() != t("nettoyage.auto_en_cours"); },
              [&] { plus_tard(600, [&] { capturer(&fenetre, sortie); }); });
        return;
      }
      plus_tard(600, [&] { capturer(&fenetre, sortie); });
    });
  }
  return application.exec();
}

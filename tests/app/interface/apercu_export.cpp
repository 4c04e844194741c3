// The export as a repairer goes through it, to look at what it makes: the
// main window runs a real analysis with the engine of the given application
// folder, its detailed report window opens, the PDF is exported through the
// client dialog and the save dialog, a second analysis follows while the
// window stays open, and the PDF is exported again with its before/after
// comparison. The dialogs, the detail window and the messages are grabbed as
// they show. Not a test; scripts/captures_export.sh runs it.
//
//   apercu_export <application folder> <output folder> [fr|en]
//
// The application folder holds sorvane_linux, and parametres_pro.json when
// the header should carry a company. Writes rapport-1.pdf, rapport-2.pdf and
// one PNG per window into the output folder.

#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "bridge/travaux.h"
#include "interface/dialogue_client.h"
#include "interface/dialogue_parametres_pro.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_rapport_detaille.h"
#include "interface/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using namespace sorvane;

QString sortie;

void capturer(QWidget* fenetre, const QString& nom) {
  const QString chemin = QDir(sortie).filePath(nom + QStringLiteral(".png"));
  fenetre->grab().save(chemin);
  std::printf("%s\n", qPrintable(chemin));
}

// Lets the event loop run until `fini` holds, or `limite_ms` has gone by.
bool attendre(const std::function<bool()>& fini, int limite_ms) {
  QElapsedTimer horloge;
  horloge.start();
  // Asleep between looks: the engine measures this program too.
  while (!fini() && horloge.elapsed() < limite_ms) {
    QEventLoop boucle;
    QTimer::singleShot(50, &boucle, &QEventLoop::quit);
    boucle.exec();
  }
  return fini();
}

// Runs `reponse` on the next modal window once it is drawn; the response may
// itself open another one, answered by the next call.
void au_prochain_modal(std::function<void(QWidget*)> reponse) {
  auto* minuterie = new QTimer;
  minuterie->setInterval(20);
  QObject::connect(minuterie, &QTimer::timeout, [minuterie, reponse] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    minuterie->stop();
    minuterie->deleteLater();
    QTimer::singleShot(300, modal, [modal, reponse] { reponse(modal); });
  });
  minuterie->start();
}

// The export: the client's name typed, the target chosen, the message noted.
void exporter(FenetrePrincipale& fenetre, const QString& client, const QString& cible, const QString& nom) {
  au_prochain_modal([=](QWidget* modal) {
    auto* dialogue = qobject_cast<DialogueClient*>(modal);
    if (!dialogue) return;
    dialogue->champ()->setText(client);
    capturer(dialogue, nom + QStringLiteral("-client"));
    au_prochain_modal([=](QWidget* suivant) {
      auto* choix = qobject_cast<QFileDialog*>(suivant);
      if (!choix) return;
      // Typed in its name field, as a person would: a whole path goes there.
      if (auto* champ = choix->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) champ->setText(cible);
      capturer(choix, nom + QStringLiteral("-fichier"));
      au_prochain_modal([=](QWidget* message) {
        capturer(message, nom + QStringLiteral("-message"));
        if (auto* boite = qobject_cast<QMessageBox*>(message))
          std::printf("%s : %s\n", qPrintable(boite->windowTitle()), qPrintable(boite->text()));
        message->close();
      });
      // As the dialog's own button does.
      static_cast<QDialog*>(choix)->accept();
    });
    dialogue->bouton_generer()->click();
  });
  QElapsedTimer horloge;
  horloge.start();
  fenetre._exporter_rapport();
  std::printf("export, dialogues compris : %lld ms\n", static_cast<long long>(horloge.elapsed()));
}

bool analyser(FenetrePrincipale& fenetre) {
  fenetre.bouton()->click();
  // The engine's own time-out, and a little more.
  if (!attendre([&] { return !fenetre.analyse_en_cours(); }, 200000)) return false;
  attendre([] { return false; }, 1500);  // the results fade in
  return fenetre.rapport().has_value();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Each line as it comes: the analyses take minutes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 3) {
    std::fprintf(stderr, "apercu_export <dossier application> <dossier sortie> [fr|en]\n");
    return 2;
  }
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(theme::palette_sombre());
  definir_dossier_application(QString::fromLocal8Bit(argv[1]));
  sortie = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir().mkpath(sortie);
  definir_langue(argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("fr"));

  int code = 0;
  {
    FenetrePrincipale fenetre;
    fenetre.show();
    attendre([] { return false; }, 500);
    if (!analyser(fenetre)) {
      std::fprintf(stderr, "la première analyse a échoué\n");
      return 1;
    }
    capturer(&fenetre, QStringLiteral("fenetre-1"));

    fenetre.lien_rapport()->click();
    if (auto* detail = fenetre.findChild<FenetreRapportDetaille*>()) {
      attendre([] { return false; }, 500);
      capturer(detail, QStringLiteral("detail"));
      // Then its end: the programs' card.
      if (auto* zone = detail->findChild<QScrollArea*>()) {
        zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
        attendre([] { return false; }, 300);
        capturer(detail, QStringLiteral("detail-bas"));
      }
      detail->close();
    }

    au_prochain_modal([](QWidget* modal) {
      capturer(modal, QStringLiteral("parametres"));
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    fenetre._ouvrir_parametres_pro();

    exporter(fenetre, QStringLiteral("Jeanne Martin"), QDir(sortie).filePath(QStringLiteral("rapport-1.pdf")),
             QStringLiteral("export-1"));
    if (!analyser(fenetre)) {
      std::fprintf(stderr, "la seconde analyse a échoué\n");
      code = 1;
    } else {
      capturer(&fenetre, QStringLiteral("fenetre-2"));
      exporter(fenetre, QStringLiteral("Jeanne Martin"), QDir(sortie).filePath(QStringLiteral("rapport-2.pdf")),
               QStringLiteral("export-2"));
    }
  }
  arreter_travaux();
  return code;
}

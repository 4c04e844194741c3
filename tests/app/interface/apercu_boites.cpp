// Pictures of the boxes the fix buttons open, to look at them as a user
// would: a window of sample cards, then each box grabbed as it opens and
// declined. Nothing is closed, set or opened on the machine.
//
//   apercu_boites [output folder] [fr|en]
//
// Writes cartes.png and one picture per box into the folder (default
// /tmp/sorvane-boites).

#include "bridge/i18n.h"
#include "bridge/rapport.h"
#include "interface/carte_constat.h"
#include "interface/theme.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

using sorvane::Constat;

Constat exemple(int gravite, const char* regle, const char* reparation, const char* titre, const char* explication,
                const char* action, const char* ou, const char* technique) {
  Constat c;
  c.gravite = gravite;
  c.regle = regle;
  c.reparation = reparation;
  c.titre = QString::fromUtf8(titre);
  c.explication = QString::fromUtf8(explication);
  c.action = QString::fromUtf8(action);
  c.ou = QString::fromUtf8(ou);
  c.technique = QString::fromUtf8(technique);
  return c;
}

// Grabs the next box once it is drawn, saves it under `nom`, declines it, then
// runs `ensuite` (the next box of the same click, if any).
void capturer(const QString& dossier, const QString& nom, std::function<void()> ensuite = {}) {
  auto* minuterie = new QTimer;
  minuterie->setInterval(20);
  QObject::connect(minuterie, &QTimer::timeout, [=] {
    auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!boite) return;
    minuterie->stop();
    minuterie->deleteLater();
    QTimer::singleShot(300, boite, [=] {
      const QString chemin = QDir(dossier).filePath(nom + QStringLiteral(".png"));
      std::printf("%s\n", qPrintable(chemin));
      boite->grab().save(chemin);
      boite->reject();
      if (ensuite) ensuite();
    });
  });
  minuterie->start();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
  QApplication application(argc, argv);
  application.setStyle(QStringLiteral("Fusion"));
  application.setPalette(theme::palette_sombre());
  const QStringList arguments = application.arguments();
  const QString dossier = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("/tmp/sorvane-boites");
  QDir().mkpath(dossier);
  // The language file goes to a home of its own, never the real one.
  QTemporaryDir maison;
  qputenv("HOME", maison.path().toUtf8());
  definir_langue(arguments.size() > 2 ? arguments.at(2) : QStringLiteral("fr"));
  // No program of the machine may start: the memory guide then ends on its
  // notice, and the power fix on opening the settings.
  qputenv("PATH", maison.path().toUtf8());
  CarteConstat::definir_lister_gourmands([](int) { return std::vector<ProcessusGourmand>{}; });

  // The main window's page, whose sheet reaches every widget, and its
  // scrolling findings area.
  QWidget fenetre;
  fenetre.setStyleSheet(QStringLiteral("QWidget { background: %1; }").arg(theme::FOND));
  auto* zone = new QScrollArea;
  zone->setWidgetResizable(true);
  zone->setFrameShape(QFrame::NoFrame);
  zone->setStyleSheet(theme::defilement());
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(28, 24, 28, 24);
  colonne->setSpacing(18);
  const Constat exemples[] = {
      exemple(3, "R1-processus-bloque", "AUTO", "Un composant du systeme tourne en boucle",
              "Le composant « Indexation des fichiers (GNOME) » occupe 35.2% d'un coeur du processeur alors qu'il ne "
              "devrait rien faire.",
              "Ce composant peut etre ferme sans risque : il redemarrera tout seul si votre systeme en a besoin.",
              "Moniteur systeme > Processus", "tracker-miner-f (PID 4242) : 35.2% d'un coeur, 4.4% machine"),
      exemple(2, "R1-gros-consommateur", "ASSISTEE", "Un programme consomme beaucoup de processeur",
              "Le programme « blender » occupe 97.5% d'un coeur du processeur.",
              "Si vous ne reconnaissez pas ce nom ou ne vous en servez plus, fermez-le depuis le moniteur systeme.",
              "", "blender (PID 4343) : 97.5% d'un coeur, 12.2% machine"),
      exemple(3, "R2-memoire-saturee", "ASSISTEE", "La memoire vive (RAM) de votre ordinateur est saturee",
              "Il ne reste que 0.85 Go de memoire reellement disponible sur 7.6 Go.",
              "Fermez les programmes et les onglets de navigateur dont vous ne vous servez pas.", "",
              "RAM disponible 0.85 Go / 7.6 Go (11.0%)"),
      exemple(2, "R4-frequence-basse", "ASSISTEE", "Le processeur tourne au ralenti",
              "Il travaille bien en dessous de sa vitesse normale.", "Remettez le mode d'energie sur Equilibre.", "",
              "1.2 GHz / 3.4 GHz"),
      exemple(3, "R5-plantages", "MANUELLE", "Votre ordinateur s'est eteint ou a redemarre brutalement plusieurs fois",
              "4 arret(s) anormaux ont ete detectes au cours du dernier mois.",
              "Si cela se reproduit, faites verifier le refroidissement et l'alimentation de la machine.", "",
              "sessions sans extinction propre sur 30 j : 4"),
  };
  std::vector<CarteConstat*> cartes;
  for (const Constat& c : exemples) {
    cartes.push_back(new CarteConstat(c));
    colonne->addWidget(cartes.back());
  }
  zone->setWidget(contenu);
  auto* page = new QVBoxLayout(&fenetre);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(zone);
  fenetre.resize(theme::FENETRE_L, theme::FENETRE_H);
  fenetre.show();

  QTimer::singleShot(500, &fenetre, [&] {
    const QString langue = langue_courante();
    contenu->grab().save(QDir(dossier).filePath(QStringLiteral("cartes-%1.png").arg(langue)));
    const auto bouton = [&](std::size_t i) { return cartes[i]->findChild<QPushButton*>(QStringLiteral("boutonReparer")); };
    capturer(dossier, QStringLiteral("fermeture-bloque-") + langue);
    bouton(0)->click();
    capturer(dossier, QStringLiteral("fermeture-consommateur-") + langue);
    bouton(1)->click();
    capturer(dossier, QStringLiteral("guide-memoire-") + langue,
             [=] { capturer(dossier, QStringLiteral("moniteur-introuvable-") + langue); });
    bouton(2)->click();
    capturer(dossier, QStringLiteral("plan-alimentation-") + langue);
    bouton(3)->click();
    application.quit();
  });
  return application.exec();
}

// A window of sample finding cards, to look at them as a user would.

#include "bridge/rapport.h"
#include "interface/carte_constat.h"
#include "interface/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

sorvane::Constat exemple(int gravite, const char* regle, const char* reparation, const char* titre, const char* explication,
                const char* action, const char* ou, const char* technique) {
  sorvane::Constat c;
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

}  // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
  QApplication application(argc, argv);
  application.setStyle(QStringLiteral("Fusion"));
  application.setPalette(theme::palette_sombre());

  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("contenu"));
  contenu->setStyleSheet(QStringLiteral("#contenu { background: %1; }").arg(theme::FOND));
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(28, 24, 28, 24);
  colonne->setSpacing(18);
  const Constat exemples[] = {
      exemple(3, "R1-processus-bloque", "AUTO", "Un composant du bureau tourne à vide",
              "« Interface GNOME » occupe 35 % d'un cœur sans raison apparente.", "Fermez-le : il repart de lui-même.",
              "Moniteur systeme, ou depuis l'application.", "gnome-shell (PID 1873) : 35.2% d'un coeur, 4.4% machine"),
      exemple(2, "R10-navigateur-gourmand", "ASSISTEE", "Votre navigateur prend beaucoup de mémoire",
              "Firefox utilise 3,1 Go de mémoire, surtout pour des onglets ouverts en arrière-plan.",
              "Fermez les onglets inutiles, ou activez la mise en veille des onglets dans <<Performances>>.",
              "Fermez un onglet avec la croix en haut de la fenetre ; le reglage se trouve dans les parametres du "
              "navigateur.",
              "firefox : 3.1 Go, 24 onglets"),
      exemple(2, "R11-paquets-abimes", "ASSISTEE", "Des fichiers du système ont changé",
              "3 fichiers installés ne correspondent plus à leur paquet.", "Réinstallez les paquets concernés.", "",
              "<h1>debsums</h1> : 3 fichiers alteres"),
      exemple(1, "R7-batterie-usee", "MANUELLE", "La batterie a vieilli",
              "Elle ne tient plus que 71 % de sa charge d'origine.", "Rien d'urgent : pensez à la remplacer.", "",
              "usure 29 %"),
  };
  for (const Constat& c : exemples) colonne->addWidget(new CarteConstat(c));
  colonne->addStretch();

  QScrollArea zone;
  zone.setStyleSheet(theme::defilement());
  zone.setWidgetResizable(true);
  zone.setWidget(contenu);
  zone.resize(theme::FENETRE_L, 1000);
  zone.move(0, 0);
  zone.show();
  // "--bas" shows the end of the list.
  if (application.arguments().contains(QStringLiteral("--bas")))
    QTimer::singleShot(300, &zone, [&zone] { zone.ensureVisible(0, zone.widget()->height(), 0, 0); });
  return application.exec();
}

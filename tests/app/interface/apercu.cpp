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
  // An application as a whole, with its menu icon, and a slow start.
  Constat gourmande = exemple(
      2, "R14-application-gourmande", "ASSISTEE", "Une application occupe beaucoup l'ordinateur",
      "« Firefox ESR » a utilisé 180.0 % d'un cœur et 2.9 Go à travers 14 processus pendant la mesure. Aucun de ses "
      "processus ne dépasse seul le seuil, mais ensemble ils ralentissent l'ordinateur.",
      "Si vous ne vous servez pas de « Firefox ESR » en ce moment, fermez-la : toutes ses fenêtres et tous ses onglets "
      "se fermeront avec elle. Sinon, fermez les fenêtres ou onglets dont vous n'avez plus besoin.",
      "Ouvrez le moniteur systeme pour voir ce qui consomme.",
      "firefox-esr (PID 4567) : 180.0% d'un coeur, 2.9 Go, 14 processus (app-gnome-firefox\\x2desr-4567.scope)");
  gourmande.icone_application = QStringLiteral("firefox-esr");
  gourmande.processus_application = 14;
  const Constat demarrage = exemple(
      2, "R13-demarrage-lent", "MANUELLE", "L'ordinateur met longtemps à démarrer",
      "Au dernier démarrage, l'écran de connexion est apparu 74 s après la mise sous tension. Ce qui l'a le plus fait "
      "attendre : « NetworkManager-wait-online.service » (16.2 s), qui attend que le réseau soit prêt avant de "
      "continuer, ce qui est rarement utile sur un ordinateur portable.",
      "Sorvane ne change rien au démarrage. Une personne à l'aise avec un terminal peut désactiver un service inutile "
      "avec `sudo systemctl disable <service>` ; ne désactivez jamais un service dont vous ne connaissez pas le rôle.",
      "Terminal : `systemd-analyze critical-chain` montre ce qui fait attendre ; le micrologiciel se règle dans le "
      "BIOS/UEFI.",
      "firmware 0.2 s + loader 11.4 s + noyau 3.7 s + espace utilisateur 58.9 s ; graphical.target a 58.9 s");
  colonne->addWidget(new CarteConstat(gourmande));
  colonne->addWidget(new CarteConstat(demarrage));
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

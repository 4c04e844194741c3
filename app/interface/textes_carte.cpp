#include "interface/textes_carte.h"

namespace sorvane {

QString precision_fermeture(const QString& regle, bool pour_windows) {
  if (regle == u"R1-processus-bloque")
    return pour_windows
               ? QStringLiteral("Windows le relancera tout seul s'il en a besoin.\nAucune donnée ne sera perdue.")
               : QStringLiteral("Votre système le relancera tout seul s'il en a besoin.\nAucune donnée ne sera perdue.");
  // The main process of an application takes its windows and tabs along.
  if (regle == u"R14-application-gourmande")
    return QStringLiteral(
        "Toutes ses fenêtres et tous ses onglets se fermeront avec lui : enregistrez d'abord le travail en cours.");
  // On Windows the engine reports only programs without a window here; on
  // Linux any program that keeps a core busy, windowed or not.
  return pour_windows ? QStringLiteral(
                            "Ce programme n'a pas de fenêtre visible, mais par précaution : s'il correspond à un "
                            "travail en cours, enregistrez-le avant de continuer.")
                      : QStringLiteral(
                            "Ce programme contient peut-être un travail en cours : par précaution, enregistrez-le "
                            "avant de continuer.");
}

QString titre_guide_memoire(bool pour_windows) {
  return pour_windows ? QStringLiteral("Avant d'ouvrir le Gestionnaire des tâches")
                      : QStringLiteral("Avant d'ouvrir le moniteur système");
}

QStringList guide_memoire(bool pour_windows) {
  const QString deux = QStringLiteral(
      "2.  Regardez les premiers noms de la liste. Si vous reconnaissez un programme que vous n'utilisez plus (jeu, "
      "navigateur avec beaucoup d'onglets...), c'est probablement lui le responsable.");
  if (pour_windows)
    return {
        QStringLiteral("Voici comment trouver ce qui consomme le plus :"),
        QStringLiteral("1.  Une fois la fenêtre ouverte, cliquez sur le mot « Mémoire » en haut d'une colonne : la "
                       "liste se trie du plus gourmand au moins gourmand."),
        deux,
        QStringLiteral("3.  Faites un clic droit dessus, puis « Fin de tâche »."),
        QStringLiteral("⚠️  Si un nom ne vous dit rien, mieux vaut ne pas y toucher : beaucoup de composants Windows "
                       "ont des noms techniques mais sont nécessaires au bon fonctionnement de l'ordinateur."),
    };
  // System monitors open on their resources graph as often as on the list.
  return {
      QStringLiteral("Voici comment trouver ce qui consomme le plus :"),
      QStringLiteral("1.  Une fois la fenêtre ouverte, affichez la liste des processus, puis cliquez sur le mot "
                     "« Mémoire » en haut d'une colonne : la liste se trie du plus gourmand au moins gourmand."),
      deux,
      QStringLiteral("3.  Faites un clic droit dessus, puis « Terminer le processus »."),
      QStringLiteral("⚠️  Si un nom ne vous dit rien, mieux vaut ne pas y toucher : beaucoup d'éléments du système "
                     "ont des noms techniques mais sont nécessaires au bon fonctionnement de l'ordinateur."),
  };
}

QString echec_plan_alimentation(bool pour_windows) {
  return pour_windows ? QStringLiteral("Le plan d'alimentation n'a pas pu être changé.")
                      : QStringLiteral("Le profil d'énergie n'a pas pu être changé.");
}

}  // namespace sorvane

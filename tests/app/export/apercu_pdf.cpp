// A sample PDF report for looking at it as a client would: a report like a
// laptop's, a before/after comparison, a company name and, when given, a logo.
//
//   apercu_pdf <target.pdf> [logo image] [number of findings]
//
// A number of findings above four repeats the sample ones, so that the
// report runs over several pages and its page breaks can be looked at.

#include "bridge/rapport.h"
#include "export/export_rapport.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

using sorvane::Json;

Json constat(int gravite, const char* regle, const char* titre, const char* explication, const char* action,
             const char* technique) {
  return {{"Gravite", gravite}, {"Regle", regle},         {"Titre", titre},
          {"Explication", explication}, {"Action", action}, {"Technique", technique}};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "apercu_pdf <cible.pdf> [logo] [nombre de constats]\n");
    return 2;
  }
  Json apres;
  apres["Machine"] = {{"Fabricant", "Dell Inc."}, {"Modele", "Latitude 7490"}};
  apres["Constats"] = {
      constat(3, "R2-memoire-saturee", "La mémoire vive (RAM) de votre ordinateur est saturée",
              "Il ne reste que **0.62 Go** de mémoire réellement disponible sur 7.6 Go. Quand elle est pleine, le "
              "système se rabat sur le disque (swap), bien plus lent.",
              "Fermez les programmes et les onglets de navigateur dont vous ne vous servez pas. Si le problème revient "
              "sans arrêt, ajouter de la mémoire réglerait la situation durablement.",
              "RAM disponible 0.62 Go / 7.6 Go (8.0%)"),
      constat(2, "R10-navigateur-gourmand", "Votre navigateur prend beaucoup de mémoire",
              "<< Firefox >> utilise 3,1 Go de mémoire, surtout pour des onglets ouverts en arrière-plan.",
              "Fermez les onglets inutiles, ou activez la mise en veille des onglets dans <<Performances>>.",
              "firefox : 3.1 Go, 24 onglets"),
      constat(2, "R8-demarrage-charge", "Beaucoup de programmes se lancent au démarrage",
              "**8** programmes démarrent avec votre session et ralentissent son ouverture.",
              "Désactivez ceux dont vous n'avez pas besoin dès l'allumage.", "8 entrées XDG autostart"),
      constat(1, "R7-batterie-usee", "La batterie a vieilli", "Elle ne tient plus que 60 % de sa charge d'origine.",
              "Rien d'urgent : pensez à la remplacer quand l'autonomie vous gêne.", "usure 40.0 %"),
  };
  const std::size_t voulus = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
  const Json exemples = apres["Constats"];
  for (std::size_t i = apres["Constats"].size(); i < voulus; ++i) apres["Constats"].push_back(exemples[i % exemples.size()]);
  Json avant = apres;
  avant["Constats"].push_back(constat(3, "R6-disque-plein", "Le disque système est presque plein",
                                      "Il ne reste que **2.1 Go** de libre.", "Faites de la place.", "/ : 98.1 %"));
  avant["Constats"].push_back(constat(3, "R1-processus-bloque", "Un programme tourne à vide",
                                      "<< tracker-miner-fs >> occupe 97 % d'un cœur.", "Fermez-le.",
                                      "tracker-miner-fs (PID 1873) : 97.5% d'un coeur"));
  avant["Constats"].erase(1);
  try {
    sorvane::exporter_pdf(sorvane::Rapport::depuis_json(apres), QString::fromLocal8Bit(argv[1]),
                          QStringLiteral("Jeanne Martin"), sorvane::Rapport::depuis_json(avant),
                          QStringLiteral("Atelier Dupont — Dépannage informatique"),
                          argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
  } catch (const sorvane::ErreurExport& e) {
    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    return 1;
  }
  return 0;
}

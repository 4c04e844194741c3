// Cost of the PDF report a repairer hands to a client: a report of twelve
// findings with a before/after comparison, written to a file, with and
// without a logo. The file's size is reported beside the time. The very first
// export of a process also loads the fonts: it is timed once, before the
// repeated runs.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "bridge/rapport.h"
#include "export/export_rapport.h"

namespace {

using sorvane::Json;

// Twelve findings as long as the engine writes them, with their marks.
sorvane::Rapport rapport_douze() {
  Json d;
  d["Machine"] = {{"NomPC", "atelier"}, {"Fabricant", "Dell Inc."}, {"Modele", "Latitude 7490"}};
  d["Constats"] = Json::array();
  for (int i = 0; i < 12; ++i)
    d["Constats"].push_back(
        {{"Gravite", 3 - i % 3},
         {"Regle", "R" + std::to_string(i + 1) + "-regle"},
         {"Titre", "Constat numéro " + std::to_string(i + 1) + " : le disque système est presque plein"},
         {"Explication",
          "Il ne reste que **2,1 Go** de libre sur 237 Go. Quand le disque est plein, le système n'a plus de place "
          "pour ses fichiers temporaires et tout ralentit ; << Firefox >> et les mises à jour en souffrent d'abord."},
         {"Action",
          "Faites de la place : videz la corbeille, supprimez les fichiers temporaires et déplacez vos vidéos vers un "
          "disque externe. Ouvrez << Faire de la place >> pour être guidé."},
         {"Technique", "/ : 98.1 % utilisés, 2.1 Go libres sur 237.0 Go (ext4, /dev/nvme0n1p2)"}});
  return sorvane::Rapport::depuis_json(d);
}

struct Contexte {
  QTemporaryDir dossier;
  sorvane::Rapport rapport = rapport_douze();
  sorvane::Rapport avant = rapport_douze();
  QString logo;

  Contexte() {
    avant.constats.resize(9);
    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    peintre.setBrush(QColor("#7C3FD4"));
    peintre.drawEllipse(16, 16, 480, 480);
    peintre.end();
    logo = dossier.filePath("logo.png");
    image.save(logo);
  }

  qint64 exporter(bool avec_logo, const QString& nom) const {
    const QString chemin = dossier.filePath(nom);
    sorvane::exporter_pdf(rapport, chemin, QStringLiteral("Jeanne Martin"), avant, QStringLiteral("Atelier Dupont"),
                          avec_logo ? logo : QString());
    return QFileInfo(chemin).size();
  }
};

Contexte* contexte = nullptr;

void BM_export_pdf(benchmark::State& etat) {
  const bool avec_logo = etat.range(0) != 0;
  qint64 octets = 0;
  for (auto _ : etat) octets = contexte->exporter(avec_logo, QStringLiteral("rapport.pdf"));
  etat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(BM_export_pdf)->Arg(0)->Arg(1)->ArgName("logo")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  Contexte c;
  contexte = &c;
  QElapsedTimer chrono;
  chrono.start();
  const qint64 octets = c.exporter(false, QStringLiteral("premier.pdf"));
  std::printf("premier export du processus (polices chargées) : %lld ms, %lld octets\n",
              static_cast<long long>(chrono.elapsed()), static_cast<long long>(octets));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

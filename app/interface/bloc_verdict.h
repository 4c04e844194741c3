#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

namespace sorvane {

// The top of the main window: the mascot and one sentence, with the progress of
// a running analysis and the time of the last one in the corner.
class BlocVerdict : public QFrame {
  Q_OBJECT

 public:
  // The bar's units per step: it moves on within a step while the step is
  // awaited, as far as just short of the next one.
  static constexpr int ECHELLE_PAS = 100;

  explicit BlocVerdict(QWidget* parent = nullptr);

  void definir_dernier_scan(const QString& texte_dernier_scan);
  void afficher(const QString& etat, const QString& phrase, const QString& detail);
  // The texts of the analysing look again, in the active language, keeping the
  // bar where it is.
  void retraduire_analyse();

  const QString& etat() const { return etat_; }
  QLabel* image() const { return image_; }
  QLabel* phrase() const { return phrase_; }
  QLabel* detail() const { return detail_; }
  QProgressBar* progres() const { return progres_; }
  QLabel* dernier_scan_label() const { return dernier_scan_label_; }

 public slots:
  void avancer(int etape, int total, const QString& libelle);
  // The step just begun is expected to take `millisecondes`, waiting for `quoi`
  // (the engine's words): the bar moves on at that pace, never as far as the
  // next step, and the line says what is awaited.
  void attendre(int millisecondes, const QString& quoi);

 private:
  struct Pas {
    int etape;
    int total;
    QString libelle;
  };

  // What a screen reader says of the mascot: the sentence and the line below.
  void _nommer();
  QString _texte_pas() const;
  void _avancer_dans_le_pas();

  QString etat_;
  std::optional<Pas> dernier_pas_;
  QString attendu_;  // what the step under way waits for, in the engine's words
  int duree_attendue_ms_ = 0;
  QElapsedTimer depuis_;
  QTimer* horloge_;
  QLabel* image_;
  QLabel* phrase_;
  QLabel* detail_;
  QProgressBar* progres_;
  QLabel* dernier_scan_label_;
};

}  // namespace sorvane
